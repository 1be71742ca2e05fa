/*
 * Turns a data file row's text fields back into values. FormOf decides whether the value field is
 * cleared, undefined or a value, and KindOf and IsNestedRow read the row's type words. ReadItem
 * parses one item into an API_Variant, and ShownValue builds the quoted text shown for a row.
 * Numbers are read exactly: all of their text must be the number.
 */
#include "values/RowValue.hpp"

#include <charconv>
#include <iterator>
#include <system_error>

#include "common/ShownValue.hpp"
#include "common/TypeWords.hpp"
#include "values/DataFile.hpp"

namespace quarnel {

namespace {

// strtovalue reads 16-bit text; plain ASCII widens unit by unit on the stack.
bool ReadInteger(std::string_view text, Int32& number) {
  Corbane::UniChar wide[32];
  // The stack buffer takes at most 31 units and keeps one for the terminator: for "42", wide[0..1]
  // hold the digits and wide[2] ends them. Longer or non-ASCII text is widened into a UniString
  // instead.
  if (text.size() < std::size(wide) && IsAscii(text)) {
    for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
    wide[text.size()] = 0;
    return Corbane::strtovalue(wide, number, Corbane::STV_Decimal, false);
  }
  return Corbane::strtovalue(Widen(text).GetData(), number, Corbane::STV_Decimal, false);
}

// The stored double itself, in the stored unit: no scaling, no locale.
bool ReadReal(std::string_view text, double& number) noexcept {
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, number);
  // The whole text must be the number, so "1.5x" stops at x and is refused, and empty text fails
  // outright.
  return read.ec == std::errc() && read.ptr == end;
}

bool ReadByWord(API_Variant& item, Int32 wordType, std::string_view text) {
  switch (wordType) {
    case API_VariantInteger: return ReadInteger(text, item.intValue);
    case API_VariantReal: return ReadReal(text, item.doubleValue);
    // Only the exact word True reads as true; any other text, "true" included, is false and still
    // accepted.
    case API_VariantBoolean: item.boolValue = text == "True"; return true;
    case API_VariantString: item.uniStringValue = Widen(text); return true;
    // A type word without a parser leaves the item untouched and succeeds.
    default: return true;
  }
}

}  // namespace

ValueForm FormOf(const RowTexts& row) noexcept {
  // A quoted value is a value even when empty, so an empty quoted text is never Cleared.
  if (row.valueQuoted) return ValueForm::Value;
  if (row.valueText.empty()) return ValueForm::Cleared;
  if (std::string_view(row.valueText) == undefinedValueWord) return ValueForm::Undefined;
  return ValueForm::Value;
}

ValueKind KindOf(const RowTexts& row) noexcept {
  return ValueKind{CollectionOfWord(row.collection), ValueTypeOfWord(row.valueType), MeasureOfWord(row.measure)};
}

bool IsNestedRow(const RowTexts& row) noexcept {
  const Int32 collection = CollectionOfWord(row.collection);
  return collection == API_ListCollection || collection == API_MultipleChoiceCollection;
}

bool ReadItem(API_Variant& item, const RowTexts& row, std::string_view text, const Conversion& conversion,
              Int32 valueType) {
  item.type = valueType;
  // The text is parsed by the row's own type word, while the item's type is the one passed in.
  // With integerToReal, the number read into intValue moves to doubleValue and intValue is zeroed.
  if (!ReadByWord(item, ValueTypeOfWord(row.valueType), text)) return false;
  if (conversion.integerToReal) {
    item.doubleValue = static_cast<double>(item.intValue);
    item.intValue = 0;
  }
  return true;
}

UniString ShownValue(const RowTexts& row) {
  switch (FormOf(row)) {
    case ValueForm::Cleared: return UniString(StatusText(API_ValueNull));
    case ValueForm::Undefined: return UniString(StatusText(API_ValueUndefined));
    case ValueForm::Value: break;
  }
  const ValueKind kind = KindOf(row);
  ShownItems shown(kind.valueType, kind.measureType);
  Array<Bytes> items;
  Corbane::UIndex count = 0;
  // A list or multiple-choice row whose value cannot be split is shown as one item, like any other
  // row.
  if (!IsNestedRow(row) || !SplitNestedRecord(row.valueText, items, count)) {
    shown.Add(Widen(row.valueText));
    return shown.Quoted();
  }
  for (Corbane::UIndex i = 0; i < count; ++i) shown.Add(Widen(items[i]));
  return shown.Quoted();
}

}  // namespace quarnel
