/*
 * Writes a Session Report line for each setting the snapshot saved whose definition the restore
 * did not meet. Unplaced gathers the definitions whose group could not be fetched. The first Holds
 * call after an Add resolves their group guids to names with one GetPropertyGroups call, so they
 * match by group and definition name, or by definition name alone when the guid is not among the
 * groups. ReportSavedButGone walks savedDefinitions in snapshot order, skips keys that were met or
 * are unplaced, and names each remaining key once, with its expressions, option set and default
 * value.
 */
#include "expressions/SavedButGone.hpp"

#include "common/ShownValue.hpp"
#include "expressions/SnapshotStore.hpp"
#include "host/HostApi.hpp"
#include "host/Report.hpp"

namespace quarnel {

using Corbane::Array;
using Corbane::HashTable;
using Corbane::UniString;

namespace {

void ReportExpressions(const SavedDefinition& saved, const Array<UniString>& texts) {
  Report(FvErr_NoError, "Import Expressions and Option Sets: property ", Name(saved.groupName), ":",
         Name(saved.definitionName), " is not in the new configuration; ",
         texts.GetSize() == 1 ? "expression " : "expressions ", Shown(QuotedTexts(texts)), " not restored");
}

void ReportOptionSet(const SavedDefinition& saved, const Array<API_SingleEnumerationVariant>& options) {
  const UniString count = UniString::Printf("%u", static_cast<unsigned>(options.GetSize()));
  Report(FvErr_NoError, "Import Expressions and Option Sets: property ", Name(saved.groupName), ":",
         Name(saved.definitionName), " is not in the new configuration; option set of ", Name(count),
         options.GetSize() == 1 ? " option" : " options", " not restored");
}

void ReportDefaultValue(const SavedDefinition& saved, const API_PropertyValue& value) {
  const ValueKind kind{saved.collectionType, saved.valueType, saved.measureType};
  Report(FvErr_NoError, "Import Default Values: property ", Name(saved.groupName), ":", Name(saved.definitionName),
         " is not in the new configuration; default value ",
         Shown(ShownValue(value, kind, savedDefaultChoices.GetPtr(saved.key))), " not restored");
}

}  // namespace

void Unplaced::Add(const API_Guid& groupGuid, const UniString& definitionName) {
  definitions_.Push({groupGuid, definitionName});
  // Makes the next Holds resolve again so this definition is matched. resolved_ starts true, so
  // without an Add, Holds never calls the host.
  resolved_ = false;
}

bool Unplaced::Holds(const RowKey& key, const UniString& definitionName) {
  if (!resolved_) Resolve();
  return keys_.ContainsKey(key) || names_.ContainsKey(definitionName);
}

void Unplaced::Resolve() {
  resolved_ = true;
  Array<API_PropertyGroup> groups;
  HashTable<API_Guid, UniString> groupNames;
  // When this call fails, groupNames stays empty and every pending definition falls through to the
  // name-only match below.
  if (host::GetPropertyGroups(groups) == FvErr_NoError)
    for (const API_PropertyGroup& group : groups) groupNames.Add(group.guid, group.name);
  for (const Definition& definition : definitions_) {
    if (const UniString* groupName = groupNames.GetPtr(definition.groupGuid))
      keys_.Add(RowKey(*groupName, definition.name), true);
    else
      names_.Add(definition.name, true);
  }
  // Cleared so that a later Resolve does not look these definitions up again; keys_ and names_
  // keep what was gathered.
  definitions_.Clear();
}

bool ReportSavedButGone(const HashTable<RowKey, bool>& met, Unplaced& unplaced) {
  bool reported = false;
  // Two groups of one name give one key twice; its settings are named once.
  HashTable<RowKey, bool> named;
  for (const SavedDefinition& saved : savedDefinitions) {
    if (met.ContainsKey(saved.key) || unplaced.Holds(saved.key, saved.definitionName)) continue;
    // The first entry under a key already reports all three tables for that key, so a second entry
    // with the same key would only repeat those lines.
    if (!named.Add(saved.key, true)) continue;
    if (const Array<UniString>* texts = savedExpressions.GetPtr(saved.key)) {
      ReportExpressions(saved, *texts);
      reported = true;
    }
    if (const Array<API_SingleEnumerationVariant>* options = savedOptionSets.GetPtr(saved.key)) {
      ReportOptionSet(saved, *options);
      reported = true;
    }
    if (const API_PropertyValue* value = savedDefaultValues.GetPtr(saved.key)) {
      ReportDefaultValue(saved, *value);
      reported = true;
    }
  }
  return reported;
}

}  // namespace quarnel
