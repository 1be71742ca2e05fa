// Finding things in a project through its index (Project::index): elements,
// definitions and groups by guid, groups by name, classification items by id
// or guid, a group's definitions and the definitions an element may carry.
//
// Each part of the index (elements; groups and definitions; classification
// items) is made from the project the first time it is asked for, in one
// pass, and then answers in constant time: a miss is a miss, with no scan.
// Copies of a project share its index; the host's own changes keep it (a
// shared part is copied before it is changed). A part whose list no longer
// has the size it was made for, or whose hit does not check out, is made
// again, so that a project changed directly without dropping its index is
// still answered rightly where that can be told cheaply.
//
// Deleting a group leaves its place (and its definitions' places) in the
// lists until the project settles: the index forgets them at once, and
// Settle removes them, and their element values, in one pass. Everything that
// walks the lists settles first, so a command that deletes many groups takes
// time in proportion to the project, not to its square.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Forvane/Records.hpp"
#include "ForvaneHost/Model.hpp"

namespace fvhost::lookup {

std::optional<std::size_t> Element(const Project& project, const Guid& guid);
std::optional<std::size_t> Definition(const Project& project, const Guid& guid);
const Group* FindGroup(const Project& project, const Guid& guid);
const Group* FindGroupByName(const Project& project, const std::string& name);
const fvhost::Definition* FindDefinition(const Project& project, const Guid& guid);
// The places of a group's definitions, in project order (empty for an unknown
// group); valid until the next lookup or change.
const std::vector<std::size_t>& DefinitionsOf(const Project& project, const Guid& group);

// The guid of the item with `id`, or null when no system holds it.
const Guid* ItemGuid(const Project& project, std::string_view id);
// The id of the item with `guid`, or null.
const std::string* ItemId(const Project& project, const Guid& guid);

// The definitions an element may carry: those for every element, and those
// for one of its classification items or an item above one (an id that no
// system holds still matches itself). Made once for each list of items that
// elements have, and valid until the next change of the project.
struct Available {
  std::vector<std::size_t> places;  // in project order
  std::vector<bool> allows;         // by place
};
std::shared_ptr<const Available> AvailableFor(const Project& project, const fvhost::Element& element);

// The records that add-ons are handed, made once and then copied: the
// definition at `place`, and a group of the project.
const API_PropertyDefinition& DefinitionRecord(const Project& project, std::size_t place);
const API_PropertyGroup& GroupRecord(const Project& project, const Group& group);

// The host's changes, which keep the index.
// Removes the group and its definitions from the index; the lists keep them until Settle.
void RemoveGroup(Project& project, const Guid& group);
// Applies the removals: the lists lose the removed groups, their definitions
// and every element value of those; nothing happens when there are none.
void Settle(Project& project);
// After the definition at `place` was replaced: its group and its items may have changed.
void DefinitionReplaced(Project& project, std::size_t place, const Guid& groupBefore,
                        const std::vector<std::string>& itemsBefore);

// After the lists were changed directly: the parts they concern are made again when next asked.
void PropertiesChanged(Project& project);  // groups or definitions
void ItemsChanged(Project& project);       // classification systems
void Forget(Project& project);             // anything

}  // namespace fvhost::lookup
