// The words of a definition's value type, measure and collection, as data
// file records carry them and report lines name them, and the word of a
// value left undefined.
#pragma once

#include <string_view>

#include "Corbane/Corbane.hpp"

namespace quarnel {

using Corbane::Int32;

// The words of a record, by the definition's codes; "" for a code without a word.
const char* ValueTypeWord(Int32 valueType) noexcept;
const char* MeasureWord(Int32 measureType) noexcept;
const char* CollectionWord(Int32 collectionType) noexcept;

// The codes back from the words; 0 for a word that names none.
Int32 ValueTypeOfWord(std::string_view word) noexcept;
Int32 MeasureOfWord(std::string_view word) noexcept;
Int32 CollectionOfWord(std::string_view word) noexcept;

inline constexpr const char* singleValueWord = "SingleValue";
inline constexpr const char* singleChoiceWord = "SingleValueFromCollection";
inline constexpr const char* listWord = "ListValue";
inline constexpr const char* multipleChoiceWord = "MultipleValuesFromCollection";
// The unquoted value field of a value the user left undefined.
inline constexpr std::string_view undefinedValueWord = "Undefined";

}  // namespace quarnel
