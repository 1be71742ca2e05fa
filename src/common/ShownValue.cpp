/*
 * Builds the text a report line shows for a value. A null or undefined status takes precedence
 * over everything else. Otherwise ShownItems gathers each item's text with its stored unit and
 * quotes the joined result. Show walks the single variant or the list and turns each item into
 * text through a function the caller passes in. The two ShownValue overloads differ only in how a
 * choice item becomes text: one looks up the definition's options, the other takes the saved
 * option texts.
 */
#include "common/ShownValue.hpp"

#include <charconv>

#include "common/OptionText.hpp"
#include "host/Report.hpp"

namespace quarnel {

using Corbane::Int32;
using Corbane::UniString;

const char* StoredUnit(Int32 valueType, Int32 measureType) noexcept {
  if (valueType != API_VariantReal) return "";
  switch (measureType) {
    case API_MeasureLength: return " m";
    case API_MeasureArea: return " m\xC2\xB2";
    case API_MeasureVolume: return " m\xC2\xB3";
    case API_MeasureAngle: return " rad";
    default: return "";
  }
}

UniString ItemText(const API_Variant& item, Int32 valueType) {
  switch (valueType) {
    case API_VariantInteger: return UniString::Printf("%d", item.intValue);
    case API_VariantReal: {
      char text[32];
      // std::to_chars without a format writes the shortest text that reads back to the same
      // double, and 32 bytes hold any such text.
      const std::to_chars_result end = std::to_chars(text, text + sizeof text, item.doubleValue);
      return UniString(text, static_cast<Corbane::UIndex>(end.ptr - text), Corbane::CC_Default);
    }
    case API_VariantBoolean: return UniString(item.boolValue ? "True" : "False");
    case API_VariantString: return item.uniStringValue;
    default: return UniString();
  }
}

const char* StatusText(Int32 variantStatus) noexcept {
  switch (variantStatus) {
    case API_ValueNull: return "(cleared)";
    case API_ValueUndefined: return "(undefined)";
    default: return "";
  }
}

void ShownItems::Add(const UniString& item) {
  // The separator goes only before the second and later items, and the unit after each item, so
  // 2.75 and 3 of a length give "2.75 m; 3 m".
  if (any_) items_ += "; ";
  any_ = true;
  items_ += item;
  items_ += unit_;
}

UniString ShownItems::Quoted() const { return QuotedText(items_); }

namespace {

bool IsNested(Int32 collectionType) noexcept {
  return collectionType == API_ListCollection || collectionType == API_MultipleChoiceCollection;
}

bool IsChoice(Int32 collectionType) noexcept {
  return collectionType == API_SingleChoiceCollection || collectionType == API_MultipleChoiceCollection;
}

template <class ItemOf>
UniString Show(const API_PropertyValue& value, const ValueKind& kind, ItemOf itemOf) {
  if (const char* status = StatusText(value.variantStatus); *status != '\0') return UniString(status);
  ShownItems shown(kind.valueType, kind.measureType);
  // Single values and single choices carry one item in singleVariant; lists and multiple choices
  // carry theirs in listVariant.
  if (!IsNested(kind.collectionType)) {
    shown.Add(itemOf(value.singleVariant));
  } else {
    for (const API_Variant& item : value.listVariant) shown.Add(itemOf(item));
  }
  return shown.Quoted();
}

}  // namespace

UniString ShownValue(const API_PropertyDefinition& definition, const API_PropertyValue& value) {
  const ValueKind kind{definition.collectionType, definition.valueType, definition.measureType};
  return Show(value, kind, [&definition](const API_Variant& item) {
    if (!IsChoice(definition.collectionType)) return ItemText(item, definition.valueType);
    for (const API_SingleEnumerationVariant& option : definition.possibleEnumValues)
      if (option.keyVariant.guidValue == item.guidValue) return OptionDisplayText(option);
    // A chosen key that matches no option shows as an empty item.
    return UniString();
  });
}

UniString ShownValue(const API_PropertyValue& value, const ValueKind& kind,
                     const Corbane::Array<UniString>* choiceTexts) {
  if (choiceTexts == nullptr || !IsChoice(kind.collectionType))
    return Show(value, kind, [&kind](const API_Variant& item) { return ItemText(item, kind.valueType); });
  // The status check is repeated here because this path does not go through Show.
  if (const char* status = StatusText(value.variantStatus); *status != '\0') return UniString(status);
  ShownItems shown(kind.valueType, kind.measureType);
  for (const UniString& text : *choiceTexts) shown.Add(text);
  return shown.Quoted();
}

}  // namespace quarnel
