/*
 * Counts each lost value under its group, property and reason, and reports those counts
 * afterwards: Count fills the entries and their index, and Report reads them.
 */
#include "common/LossSummary.hpp"

#include <cstring>

#include "host/Report.hpp"

namespace quarnel {

using Corbane::UIndex;
using Corbane::UniString;

void LossSummary::Count(const UniString& group, const UniString& property, const char* reason) {
  const RowKey key(group, property);
  Corbane::Array<UIndex>* places = places_.GetPtr(key);
  if (places == nullptr) {
    places_.Add(key, Corbane::Array<UIndex>());
    places = places_.GetPtr(key);
  }
  // Reasons are compared by their text, so equal texts from different literals share one entry.
  for (const UIndex place : *places)
    if (std::strcmp(entries_[place].reason, reason) == 0) {
      ++entries_[place].count;
      return;
    }
  places->Push(entries_.GetSize());
  entries_.Push(Entry{group, property, reason, 1});
}

void LossSummary::Report() const {
  for (const Entry& entry : entries_) {
    // A single loss already has the step's own line, so it gets no summary line.
    if (entry.count < 2) continue;
    const UniString count = UniString::Printf("%u", static_cast<unsigned>(entry.count));
    quarnel::Report(FvErr_NoError, step_, ": ", Shown(count), " values of ", Name(entry.group), ":",
                    Name(entry.property), " ", notKept_, ": ", entry.reason);
  }
}

}  // namespace quarnel
