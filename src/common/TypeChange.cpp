/*
 * Decides whether a saved value fits a definition's new kind, and applies the exact conversions.
 * ConversionBetween gives the Conversion that Convert then carries out. Kept tells the caller
 * whether the value is restored at all.
 */
#include "common/TypeChange.hpp"

#include "Forvane/Records.hpp"

namespace quarnel {

namespace {

bool IsChoice(Corbane::Int32 collectionType) noexcept {
  return collectionType == API_SingleChoiceCollection || collectionType == API_MultipleChoiceCollection;
}

Conversion Refused(Fit why) noexcept { return Conversion{why}; }

}  // namespace

Conversion ConversionBetween(const ValueKind& saved, const ValueKind& now) noexcept {
  Conversion conversion;
  if (IsChoice(saved.collectionType) || IsChoice(now.collectionType)) {
    if (saved.collectionType == now.collectionType) return conversion;
    // Between choice kinds, only a single choice turning into a multiple choice converts; a choice
    // becoming a plain kind, or the reverse, is refused.
    if (saved.collectionType != API_SingleChoiceCollection || now.collectionType != API_MultipleChoiceCollection)
      return Refused(Fit::Collection);
    conversion.choiceToMultiple = true;
  } else {
    conversion.singleToList =
        saved.collectionType == API_SingleCollection && now.collectionType == API_ListCollection;
    // The checks run collection first, then value type, then measure, so the first difference
    // decides the Fit. For example, an Integer single value of Length saved and a Double list of
    // Area now passes the first two checks and is refused as Measure.
    if (saved.collectionType != now.collectionType && !conversion.singleToList) return Refused(Fit::Collection);
    conversion.integerToReal = saved.valueType == API_VariantInteger && now.valueType == API_VariantReal;
    if (saved.valueType != now.valueType && !conversion.integerToReal) return Refused(Fit::ValueType);
    if (saved.measureType != now.measureType) return Refused(Fit::Measure);
  }
  if (conversion.integerToReal || conversion.singleToList || conversion.choiceToMultiple)
    conversion.fit = Fit::Converted;
  return conversion;
}

void Convert(API_PropertyValue& value, const Conversion& conversion) {
  const auto toReal = [](API_Variant& item) {
    item.doubleValue = static_cast<double>(item.intValue);
    item.intValue = 0;
    item.type = API_VariantReal;
  };
  if (conversion.integerToReal) {
    toReal(value.singleVariant);
    for (API_Variant& item : value.listVariant) toReal(item);
  }
  // A cleared or undefined value gets no list item.
  if (conversion.singleToList && value.variantStatus == API_ValueNormal) {
    value.listVariant.Clear();
    value.listVariant.Push(value.singleVariant);
  }
}

}  // namespace quarnel
