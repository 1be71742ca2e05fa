/*
 * Turns one data file row into the host value of its definition. Fill decides by the row's form,
 * hands list and multiple-choice rows to FillItems, finds choice options again by their shown
 * value through OptionShowing, and reads every other item with ReadItem. Each failure is told to
 * the Problems sink before false is returned. items_ and optionText_ keep their storage from row
 * to row.
 */
#include "values/ValueFill.hpp"

#include "common/OptionText.hpp"
#include "values/DataFile.hpp"

namespace quarnel {

bool ValueFill::Fill(API_PropertyValue& value, const RowTexts& row, const API_PropertyDefinition& definition,
                     const Conversion& conversion, Problems& problems) {
  // Cleared and Undefined rows set only the status and succeed whatever the definition.
  switch (FormOf(row)) {
    case ValueForm::Cleared: value.variantStatus = API_ValueNull; return true;
    case ValueForm::Undefined: value.variantStatus = API_ValueUndefined; return true;
    case ValueForm::Value: break;
  }
  if (IsNestedRow(row)) return FillItems(value, row, definition, conversion, problems);
  if (definition.collectionType == API_SingleChoiceCollection || conversion.choiceToMultiple) {
    const API_SingleEnumerationVariant* option = OptionShowing(definition, row.valueText);
    if (option == nullptr) {
      problems.OptionGone(row.valueText);
      return false;
    }
    // With choiceToMultiple the option's key becomes the list's only item rather than the single
    // value.
    if (conversion.choiceToMultiple)
      value.listVariant.Push(option->keyVariant);
    else
      value.singleVariant = option->keyVariant;
    return true;
  }
  // With singleToList the text is read into a new list item, giving a one-item list.
  API_Variant& item = conversion.singleToList ? value.listVariant.PushNew() : value.singleVariant;
  if (ReadItem(item, row, row.valueText, conversion, definition.valueType)) return true;
  problems.Unreadable();
  return false;
}

bool ValueFill::FillItems(API_PropertyValue& value, const RowTexts& row, const API_PropertyDefinition& definition,
                          const Conversion& conversion, Problems& problems) {
  Corbane::UIndex count = 0;
  if (!SplitNestedRecord(row.valueText, items_, count)) {
    problems.Unreadable();
    return false;
  }
  // A list item that does not read ends the whole fill. A choice option that is gone is only
  // reported and skipped.
  for (Corbane::UIndex i = 0; i < count; ++i) {
    if (definition.collectionType == API_ListCollection) {
      if (!ReadItem(value.listVariant.PushNew(), row, items_[i], conversion, definition.valueType)) {
        problems.Unreadable();
        return false;
      }
    } else if (const API_SingleEnumerationVariant* option = OptionShowing(definition, items_[i])) {
      value.listVariant.Push(option->keyVariant);
    } else {
      problems.OptionGone(items_[i]);  // the other choices are still set
    }
  }
  // For example, three options with one gone give two keys and true. All gone gives false. An
  // empty nested field gives an empty list and true.
  return count == 0 || !value.listVariant.IsEmpty();
}

const API_SingleEnumerationVariant* ValueFill::OptionShowing(const API_PropertyDefinition& definition,
                                                             std::string_view text) {
  const API_SingleEnumerationVariant* found = nullptr;
  // ASCII text is compared without widening. The loop does not stop at a match, so the last
  // matching option wins.
  if (IsAscii(text)) {
    for (const API_SingleEnumerationVariant& option : definition.possibleEnumValues)
      if (IsAsciiText(OptionDisplayText(option, optionText_), text)) found = &option;
    return found;
  }
  const UniString wide = Widen(text);
  for (const API_SingleEnumerationVariant& option : definition.possibleEnumValues)
    if (OptionDisplayText(option, optionText_) == wide) found = &option;
  return found;
}

}  // namespace quarnel
