/*
 * Maps a definition's type codes to the words that records carry, and back again. Each reverse
 * lookup tries every code in a range through the matching forward function, so a word maps back
 * only to a code whose forward word it is.
 */
#include "common/TypeWords.hpp"

#include "Forvane/Records.hpp"

namespace quarnel {

const char* ValueTypeWord(Int32 valueType) noexcept {
  switch (valueType) {
    case API_VariantInteger: return "Integer";
    case API_VariantReal: return "Double";
    case API_VariantString: return "String";
    case API_VariantBoolean: return "Boolean";
    default: return "";
  }
}

const char* MeasureWord(Int32 measureType) noexcept {
  switch (measureType) {
    case API_MeasureDefault: return "Default";
    case API_MeasureLength: return "Length";
    case API_MeasureArea: return "Area";
    case API_MeasureVolume: return "Volume";
    case API_MeasureAngle: return "Angle";
    default: return "";
  }
}

const char* CollectionWord(Int32 collectionType) noexcept {
  switch (collectionType) {
    // Collection words come from the header's shared constants, so code that compares against
    // those constants sees the same text.
    case API_SingleCollection: return singleValueWord;
    case API_SingleChoiceCollection: return singleChoiceWord;
    case API_ListCollection: return listWord;
    case API_MultipleChoiceCollection: return multipleChoiceWord;
    default: return "";
  }
}

namespace {

// The code in [first, last] whose word is `word`, or 0.
Int32 CodeOfWord(std::string_view word, const char* (*wordOf)(Int32) noexcept, Int32 first, Int32 last) noexcept {
  // The forward functions give "" for a code without a word, so without this check an empty word
  // would match any such code in the range.
  if (word.empty()) return 0;
  for (Int32 code = first; code <= last; ++code)
    if (word == wordOf(code)) return code;
  return 0;
}

}  // namespace

Int32 ValueTypeOfWord(std::string_view word) noexcept {
  // Only the codes from API_VariantInteger through API_VariantBoolean are tried, both ends
  // included.
  return CodeOfWord(word, ValueTypeWord, API_VariantInteger, API_VariantBoolean);
}
Int32 MeasureOfWord(std::string_view word) noexcept {
  return CodeOfWord(word, MeasureWord, API_MeasureDefault, API_MeasureAngle);
}
Int32 CollectionOfWord(std::string_view word) noexcept {
  return CodeOfWord(word, CollectionWord, API_SingleCollection, API_MultipleChoiceCollection);
}

}  // namespace quarnel
