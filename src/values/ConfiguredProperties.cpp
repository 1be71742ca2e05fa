/*
 * Answers whether a group and property name pair is among the host's IFC property definitions. The
 * first question lists every definition into keys_ once. complete_ records whether the listing and
 * every group lookup succeeded, so a missing key counts as NotConfigured only then, and as Unknown
 * otherwise.
 */
#include "values/ConfiguredProperties.hpp"

#include "host/HostApi.hpp"
#include "host/IfcGroup.hpp"

namespace quarnel {

ConfiguredProperties::Presence ConfiguredProperties::Of(const RowKey& key) {
  if (!listed_) List();
  if (keys_.ContainsKey(key)) return Presence::Configured;
  return complete_ ? Presence::NotConfigured : Presence::Unknown;
}

void ConfiguredProperties::List() {
  // Set first, so a listing that fails is not tried again.
  listed_ = true;
  Corbane::Array<API_PropertyDefinition> definitions;
  complete_ = host::GetPropertyDefinitions(APINullGuid, definitions) == FvErr_NoError;
  Corbane::HashTable<API_Guid, UniString> groupNames;
  RowKey key;
  for (const API_PropertyDefinition& definition : definitions) {
    if (!groupNames.ContainsKey(definition.groupGuid)) {
      API_PropertyGroup group;
      group.guid = definition.groupGuid;
      if (host::GetPropertyGroup(group) != FvErr_NoError) {
        complete_ = false;  // the group's properties stay unknown
        continue;
      }
      groupNames.Add(definition.groupGuid, group.name);
    }
    const UniString& groupName = groupNames.Get(definition.groupGuid);
    if (!IsIfcGroupName(groupName)) continue;
    SetRowKey(key, groupName, definition.name);
    keys_.Add(key, true);
  }
}

}  // namespace quarnel
