// One data file row as the import reads it: its four texts, what form of
// value it holds, the kind of definition it was written from, and how a
// report line shows it.
#pragma once

#include <string_view>

#include "Corbane/Corbane.hpp"
#include "Forvane/Records.hpp"
#include "common/Narrow.hpp"
#include "common/TypeChange.hpp"

namespace quarnel {

// The texts as the data file holds them, 8-bit in the default character code,
// and read in that form: words and numbers are plain ASCII, the same in both
// forms, and only a string value or a choice text that is not plain ASCII is
// turned into text. A short text then needs no block of its own, and a row
// that takes over a removed row's storage needs none at all.
struct RowTexts {
  Bytes valueType;
  Bytes measure;
  Bytes collection;
  Bytes valueText;
  bool valueQuoted = false;
  bool taken = false;         // a definition of the element took the row
  Corbane::UIndex order = 0;  // the row's place among the element's rows in the file
};

// An unquoted empty field is a value the user cleared, the bare word
// Undefined a value left undefined, anything else a value.
enum class ValueForm { Cleared, Undefined, Value };
ValueForm FormOf(const RowTexts& row) noexcept;

// The kind of definition the row was written from, by its words.
ValueKind KindOf(const RowTexts& row) noexcept;
// Whether its value field holds the items of a list or a multiple choice.
bool IsNestedRow(const RowTexts& row) noexcept;

// One item of the row's value, read by the row's value type word into the
// variant field that word names, then made into `valueType` as `conversion`
// says; false when the text does not read as such a value.
bool ReadItem(API_Variant& item, const RowTexts& row, std::string_view text, const Conversion& conversion,
              Corbane::Int32 valueType);

// The row's value as a report line shows it.
UniString ShownValue(const RowTexts& row);

}  // namespace quarnel
