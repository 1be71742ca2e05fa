// What the snapshot saved for a definition that the re-import no longer has:
// nothing can take it back, so the Session Report names it, with what it was,
// for a person to carry over by hand.
#pragma once

#include "Corbane/Corbane.hpp"
#include "Forvane/Records.hpp"
#include "common/RowKey.hpp"

namespace quarnel {

// The definitions whose group the restore could not fetch: each has a line
// of its own, and what was saved for it is not said to be gone as well.
class Unplaced {
 public:
  void Add(const API_Guid& groupGuid, const Corbane::UniString& definitionName);
  // Whether what was saved under `key` may belong to one of them: by group
  // and definition name, the group's name looked up among all groups; by the
  // definition's name alone where even that fails.
  bool Holds(const RowKey& key, const Corbane::UniString& definitionName);

 private:
  void Resolve();

  struct Definition {
    API_Guid groupGuid;
    Corbane::UniString name;
  };
  Corbane::Array<Definition> definitions_;
  bool resolved_ = true;
  Corbane::HashTable<RowKey, bool> keys_;
  Corbane::HashTable<Corbane::UniString, bool> names_;
};

// One line for each saved expression, option set and default value whose key
// is not in `met` (the restore found no definition for it), unless it may
// belong to an unplaced definition. True when it wrote any line.
bool ReportSavedButGone(const Corbane::HashTable<RowKey, bool>& met, Unplaced& unplaced);

}  // namespace quarnel
