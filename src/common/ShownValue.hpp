// How a report line shows a value that is not kept, the same in every line:
// in double quotes (QuotedText), each item as the data file carries it, a
// number in its stored unit, which the line names ("2.75 m", "0.5 rad"), the
// items of a list or a multiple choice joined by "; ". A value the user
// cleared or left undefined shows as (cleared) or (undefined).
#pragma once

#include "Corbane/Corbane.hpp"
#include "Forvane/Records.hpp"
#include "common/TypeChange.hpp"

namespace quarnel {

// The unit of a stored number of this kind (" m", " m²", " m³", " rad"), ""
// for a value that is no number of a measure.
const char* StoredUnit(Corbane::Int32 valueType, Corbane::Int32 measureType) noexcept;

// An item as the data file carries it: an integer in decimal, a real as the
// shortest text that reads back to it, a boolean as True or False, a text
// as it is; "" for anything else.
Corbane::UniString ItemText(const API_Variant& item, Corbane::Int32 valueType);

// (cleared) or (undefined) for a value of that status, "" for a known value.
const char* StatusText(Corbane::Int32 variantStatus) noexcept;

// Gathers a value's items and shows them.
class ShownItems {
 public:
  ShownItems(Corbane::Int32 valueType, Corbane::Int32 measureType) noexcept
      : unit_(StoredUnit(valueType, measureType)) {}
  void Add(const Corbane::UniString& item);
  Corbane::UniString Quoted() const;

 private:
  const char* unit_;
  Corbane::UniString items_;
  bool any_ = false;
};

// A value of a definition at hand: a choice by its option's shown value.
Corbane::UniString ShownValue(const API_PropertyDefinition& definition, const API_PropertyValue& value);
// A value whose definition is gone, of the kind it had; the texts of the
// options a multiple choice chose stand in for its keys.
Corbane::UniString ShownValue(const API_PropertyValue& value, const ValueKind& kind,
                              const Corbane::Array<Corbane::UniString>* choiceTexts);

}  // namespace quarnel
