// The values a step does not keep, counted by group, property and reason.
// After the step's own line for each value, one line for every count of two
// or more, in the order they were first met, so that a report of a thousand
// lines says in a few which properties lost what, for example
//   Import Property Values: 800 values of Pset_X:BarPitch not restored: the
//   property is not in the new configuration
#pragma once

#include "Corbane/Corbane.hpp"
#include "common/RowKey.hpp"

namespace quarnel {

class LossSummary {
 public:
  // `step` begins each line ("Import Property Values"), `notKept` follows the
  // names ("not restored").
  LossSummary(const char* step, const char* notKept) noexcept : step_(step), notKept_(notKept) {}

  // `reason` is a fixed text that outlives the summary.
  void Count(const Corbane::UniString& group, const Corbane::UniString& property, const char* reason);
  // The lines, once the step's own lines are written.
  void Report() const;

 private:
  struct Entry {
    Corbane::UniString group;
    Corbane::UniString property;
    const char* reason = "";
    Corbane::UIndex count = 0;
  };
  const char* step_;
  const char* notKept_;
  Corbane::Array<Entry> entries_;
  Corbane::HashTable<RowKey, Corbane::Array<Corbane::UIndex>> places_;  // by group and property
};

}  // namespace quarnel
