// What a value (or a default value) saved from one kind of definition can
// become on the re-imported definition of another kind: the same value, an
// exact conversion, or nothing. Only conversions that hold every value of the
// old kind exactly are made: an integer to a real (every 32-bit integer is
// exactly a double), a single value to a list of that one item, a single
// choice to a multiple choice of that one option. A measure is part of the
// kind: a length never comes back as the same number of radians.
#pragma once

#include "Corbane/Types.hpp"
#include "Forvane/Records.hpp"

namespace quarnel {

struct ValueKind {
  Corbane::Int32 collectionType = 0;
  Corbane::Int32 valueType = 0;
  Corbane::Int32 measureType = 0;
};

enum class Fit {
  Same,        // as it was
  Converted,   // as the conversion says
  Collection,  // its collection type changed in a way no value survives
  ValueType,   // its value type changed so
  Measure,     // its measure type changed
};

struct Conversion {
  Fit fit = Fit::Same;
  bool integerToReal = false;     // each integer item becomes the real of the same number
  bool singleToList = false;      // the single value becomes a list of that one item
  bool choiceToMultiple = false;  // the choice becomes a multiple choice of that one option

  bool Kept() const noexcept { return fit == Fit::Same || fit == Fit::Converted; }
};

// Pure. Choices are found again by their options' shown values, so their
// value type and measure do not count.
Conversion ConversionBetween(const ValueKind& saved, const ValueKind& now) noexcept;

// A whole saved value made into one of the new kind, as `conversion` says.
// Not for a choice made a multiple choice, whose option is found by its text.
void Convert(API_PropertyValue& value, const Conversion& conversion);

}  // namespace quarnel
