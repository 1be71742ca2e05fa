/*
 * Keeps a lazily built index beside each Project, so that guids, group names and classification
 * ids map to places in its lists without a walk. The index has three parts (elements, properties,
 * classification items). Each part is made when first asked for and made again when its list
 * counts no longer match. A lookup that finds a place holding another guid drops the part and
 * tries once more. Copies of a project share the index until a change goes through OwnIndex or
 * OwnProperties, which copy what is shared first. Removing a group only marks places; Settle later
 * compacts the lists.
 */
#include "Lookup.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "Convert.hpp"
#include "Corbane/Memory.hpp"

namespace fvhost::lookup {
namespace {

// Text keys, looked up by view without making a string.
struct TextHash {
  using is_transparent = void;
  // With is_transparent and std::equal_to<> below, TextMap::find accepts a std::string_view, as
  // ItemGuid and AvailableFor use it.
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

template <class T>
using GuidMap = std::unordered_map<Guid, T, GuidHash>;
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
using Places = std::vector<std::size_t>;

// Marks an item entry with no parent, i.e. a top-level item of its system; the walk in
// MakeAvailable stops at it.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A lasting empty list, so DefinitionsOf can return a reference for a group that has no
// definitions.
const Places& NoPlaces() {
  static const Places none;
  return none;
}

}  // namespace

// Rebuilt, not edited: Elements makes a new one whenever the element count differs, so an instance
// is never changed after it is made.
struct ElementPart {
  std::size_t count = 0;
  GuidMap<std::size_t> byGuid;
};

// A flat, depth-first copy of every classification tree; `parent` indexes into `entries`, letting
// a walk climb from an item to its system's top level.
struct ItemPart {
  struct Entry {
    Guid guid;
    std::string id;
    std::size_t parent = kNone;
  };
  std::size_t systemCount = 0;
  std::vector<Entry> entries;  // every item, systems in order, each before its children
  TextMap<std::size_t> byId;
  GuidMap<std::size_t> byGuid;
};

// The one part that is edited in place (RemoveGroup, DefinitionReplaced), so it is held non-const
// and copied by OwnProperties before any change.
struct PropertyPart {
  std::size_t groupCount = 0;
  std::size_t definitionCount = 0;
  GuidMap<std::size_t> groups;
  TextMap<std::size_t> groupsByName;
  GuidMap<std::size_t> definitions;
  // Each list is kept sorted and without repeats by InsertPlace and ErasePlace, once entries are
  // added that way.
  GuidMap<Places> byGroup;
  Places forEvery;       // definitions without availability items
  TextMap<Places> byItem;  // item id -> the definitions available for it
  // Places removed since the lists last settled (sized when the first goes).
  bool removing = false;
  std::vector<bool> removedGroups;
  std::vector<bool> removedDefinitions;
  // The records add-ons are handed, by place, each made when first asked for;
  // a definition's availability guids are those of `recordItems`.
  std::vector<std::shared_ptr<const API_PropertyDefinition>> definitionRecords;
  std::shared_ptr<const ItemPart> recordItems;
  std::vector<std::shared_ptr<const API_PropertyGroup>> groupRecords;
  // What elements may carry, by their items (joined by line feeds), with `availableItems`.
  TextMap<std::shared_ptr<const Available>> available;
  std::shared_ptr<const ItemPart> availableItems;
};

// Copying an Index copies these three pointers only, so a copy still shares its parts until one is
// replaced or copied.
struct Index {
  std::shared_ptr<const ElementPart> elements;
  std::shared_ptr<PropertyPart> properties;
  std::shared_ptr<const ItemPart> items;
};

namespace {

// Makes the index on first use through a const project, so the Project's index member must be
// assignable from const.
Index& IndexOf(const Project& project) {
  if (!project.index) {
    Corbane::OwnerScope hostMemory(Corbane::HostOwner);  // the index outlives an add-on's call
    project.index = std::make_shared<Index>();
  }
  return *project.index;
}

// The project's own index, no longer shared with its copies.
Index& OwnIndex(Project& project) {
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  // A copy of the project holds the same Index; cloning it here keeps that copy's parts untouched
  // by what the caller changes next.
  if (project.index && project.index.use_count() > 1) project.index = std::make_shared<Index>(*project.index);
  return IndexOf(project);
}

// Keeps the list sorted and unique: inserting 3 into {1,4} gives {1,3,4}; inserting 4 again leaves
// it alone.
void InsertPlace(Places& places, std::size_t place) {
  const auto at = std::lower_bound(places.begin(), places.end(), place);
  if (at == places.end() || *at != place) places.insert(at, place);
}

void ErasePlace(Places& places, std::size_t place) {
  const auto at = std::lower_bound(places.begin(), places.end(), place);
  if (at != places.end() && *at == place) places.erase(at);
}

// Every item id of a definition once (a list may name one twice).
template <class Each>
void EachItemOnce(const std::vector<std::string>& ids, Each each) {
  // An id counts only where it first appears: for {"A","B","A"} the third is skipped because "A"
  // is found before it.
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) == ids.begin() + static_cast<std::ptrdiff_t>(i))
      each(ids[i]);
}

// A definition with no availability items applies to every element, so it goes to forEvery rather
// than to any byItem list.
void AddAvailability(PropertyPart& part, const std::vector<std::string>& ids, std::size_t place) {
  if (ids.empty()) {
    InsertPlace(part.forEvery, place);
    return;
  }
  EachItemOnce(ids, [&](const std::string& id) { InsertPlace(part.byItem[id], place); });
}

void RemoveAvailability(PropertyPart& part, const std::vector<std::string>& ids, std::size_t place) {
  if (ids.empty()) {
    ErasePlace(part.forEvery, place);
    return;
  }
  EachItemOnce(ids, [&](const std::string& id) {
    const auto list = part.byItem.find(id);
    if (list != part.byItem.end()) ErasePlace(list->second, place);
  });
}

// Made under the host owner, as all parts are, because the part may outlive the add-on call that
// first asked for it.
std::shared_ptr<const ElementPart> MakeElements(const Project& project) {
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  auto part = std::make_shared<ElementPart>();
  part->count = project.elements.size();
  part->byGuid.reserve(part->count);
  for (std::size_t i = 0; i < part->count; ++i) part->byGuid.emplace(project.elements[i]->guid, i);
  return part;
}

std::shared_ptr<PropertyPart> MakeProperties(const Project& project) {
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  auto part = std::make_shared<PropertyPart>();
  part->groupCount = project.groups.size();
  part->definitionCount = project.definitions.size();
  part->groups.reserve(part->groupCount);
  part->groupsByName.reserve(part->groupCount);
  for (std::size_t i = 0; i < part->groupCount; ++i) {
    part->groups.emplace(project.groups[i].guid, i);
    // emplace leaves an existing key alone, so for two groups of one name the earlier place stays,
    // matching a front-to-back walk.
    part->groupsByName.emplace(project.groups[i].name, i);  // the first of a name, as a walk finds it
  }
  part->definitions.reserve(part->definitionCount);
  for (std::size_t i = 0; i < part->definitionCount; ++i) {
    const fvhost::Definition& d = project.definitions[i];
    part->definitions.emplace(d.guid, i);
    part->byGroup[d.group].push_back(i);
    AddAvailability(*part, d.availableFor, i);
  }
  return part;
}

void AddItems(ItemPart& part, const std::vector<ClassificationItem>& items, std::size_t parent) {
  for (const auto& item : items) {
    const std::size_t place = part.entries.size();
    part.entries.push_back({item.guid, item.id, parent});
    part.byId.emplace(item.id, place);  // the first of an id, as a walk finds it
    part.byGuid.emplace(item.guid, place);
    // Recursion puts each item right before its children, so a parent's place is always lower than
    // its children's.
    AddItems(part, item.children, place);
  }
}

std::shared_ptr<const ItemPart> MakeItems(const Project& project) {
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  auto part = std::make_shared<ItemPart>();
  part->systemCount = project.classificationSystems.size();
  for (const auto& system : project.classificationSystems) AddItems(*part, system.items, kNone);
  return part;
}

const ElementPart& Elements(const Project& project) {
  Index& index = IndexOf(project);
  // Only the count is checked; a list reordered at the same size passes here, and Element's guid
  // check catches it.
  if (!index.elements || index.elements->count != project.elements.size()) index.elements = MakeElements(project);
  return *index.elements;
}

const PropertyPart& Properties(const Project& project) {
  Index& index = IndexOf(project);
  if (!index.properties || index.properties->groupCount != project.groups.size() ||
      index.properties->definitionCount != project.definitions.size())
    index.properties = MakeProperties(project);
  return *index.properties;
}

const ItemPart& Items(const Project& project) {
  Index& index = IndexOf(project);
  // Only the number of systems is compared; edits inside a system need ItemsChanged to drop the
  // part.
  if (!index.items || index.items->systemCount != project.classificationSystems.size()) index.items = MakeItems(project);
  return *index.items;
}

// Properties first makes the part current, so the clone below is of an up-to-date part, caches
// included.
PropertyPart& OwnProperties(Project& project) {
  Properties(project);
  Index& index = OwnIndex(project);
  if (index.properties.use_count() > 1) {
    Corbane::OwnerScope hostMemory(Corbane::HostOwner);
    index.properties = std::make_shared<PropertyPart>(*index.properties);
  }
  return *index.properties;
}

}  // namespace

// The second attempt runs on a freshly built part, so a stale place can cost at most one rebuild
// per call.
std::optional<std::size_t> Element(const Project& project, const Guid& guid) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ElementPart& part = Elements(project);
    const auto found = part.byGuid.find(guid);
    if (found == part.byGuid.end()) return std::nullopt;
    // A match at the stored place proves the part still fits; a different guid there means the
    // list was reordered without a count change.
    if (project.elements[found->second]->guid == guid) return found->second;
    IndexOf(project).elements.reset();
  }
  return std::nullopt;
}

std::optional<std::size_t> Definition(const Project& project, const Guid& guid) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const PropertyPart& part = Properties(project);
    const auto found = part.definitions.find(guid);
    if (found == part.definitions.end()) return std::nullopt;
    if (project.definitions[found->second].guid == guid) return found->second;
    IndexOf(project).properties.reset();
  }
  return std::nullopt;
}

const fvhost::Definition* FindDefinition(const Project& project, const Guid& guid) {
  auto place = Definition(project, guid);
  return place ? &project.definitions[*place] : nullptr;
}

const Group* FindGroup(const Project& project, const Guid& guid) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const PropertyPart& part = Properties(project);
    const auto found = part.groups.find(guid);
    if (found == part.groups.end()) return nullptr;
    if (project.groups[found->second].guid == guid) return &project.groups[found->second];
    IndexOf(project).properties.reset();
  }
  return nullptr;
}

// As in MakeProperties, a duplicated name yields the group at the first place that bears it.
const Group* FindGroupByName(const Project& project, const std::string& name) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const PropertyPart& part = Properties(project);
    const auto found = part.groupsByName.find(name);
    if (found == part.groupsByName.end()) return nullptr;
    if (project.groups[found->second].name == name) return &project.groups[found->second];
    IndexOf(project).properties.reset();
  }
  return nullptr;
}

const std::vector<std::size_t>& DefinitionsOf(const Project& project, const Guid& group) {
  const PropertyPart& part = Properties(project);
  const auto found = part.byGroup.find(group);
  return found == part.byGroup.end() ? NoPlaces() : found->second;
}

const Guid* ItemGuid(const Project& project, std::string_view id) {
  const ItemPart& part = Items(project);
  const auto found = part.byId.find(id);
  return found == part.byId.end() ? nullptr : &part.entries[found->second].guid;
}

const std::string* ItemId(const Project& project, const Guid& guid) {
  const ItemPart& part = Items(project);
  const auto found = part.byGuid.find(guid);
  return found == part.byGuid.end() ? nullptr : &part.entries[found->second].id;
}

namespace {

// For each classification, its id and all of its ancestors' ids are collected: an element classed
// "A.1" under "A" gets definitions available for either. An id not among the items is kept as it
// is.
std::shared_ptr<const Available> MakeAvailable(const Project& project, const PropertyPart& part, const ItemPart& items,
                                               const std::vector<std::string>& classifications) {
  std::vector<std::string_view> ids;
  for (const auto& id : classifications) {
    const auto found = items.byId.find(id);
    if (found == items.byId.end()) ids.push_back(id);
    for (std::size_t at = found == items.byId.end() ? kNone : found->second; at != kNone; at = items.entries[at].parent)
      ids.push_back(items.entries[at].id);
  }
  auto available = std::make_shared<Available>();
  std::vector<std::size_t>& places = available->places;
  // Places from several ids may repeat, hence the sort and unique below; allows then gives a
  // per-definition yes or no by place.
  places = part.forEvery;
  for (std::string_view id : ids)
    if (const auto found = part.byItem.find(id); found != part.byItem.end())
      places.insert(places.end(), found->second.begin(), found->second.end());
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  available->allows.assign(project.definitions.size(), false);
  for (std::size_t place : places) available->allows[place] = true;
  return available;
}

}  // namespace

std::shared_ptr<const Available> AvailableFor(const Project& project, const fvhost::Element& element) {
  Properties(project);
  Items(project);
  const Index& index = *project.index;
  PropertyPart& part = *index.properties;
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  // The cached answers were made against one items part; once that part is replaced, every entry
  // may be wrong and is dropped.
  if (part.availableItems != index.items) {
    part.available.clear();
    part.availableItems = index.items;
  }
  const auto& ids = element.classifications;
  std::string joined;
  // One id is the key as it stands; several are each followed by a line feed, e.g. {"A","B"} gives
  // "A\nB\n", and none gives an empty key.
  if (ids.size() != 1)
    for (const auto& id : ids) joined += id + '\n';
  const std::string_view key = ids.size() == 1 ? std::string_view(ids.front()) : std::string_view(joined);
  auto found = part.available.find(key);
  if (found == part.available.end())
    found = part.available.emplace(std::string(key), MakeAvailable(project, part, *index.items, ids)).first;
  return found->second;
}

const API_PropertyDefinition& DefinitionRecord(const Project& project, std::size_t place) {
  Properties(project);
  Items(project);
  const Index& index = *project.index;
  PropertyPart& part = *index.properties;
  // Records hold item guids taken from the items part, so a new items part or a changed definition
  // count discards all of them.
  if (part.recordItems != index.items || part.definitionRecords.size() != part.definitionCount) {
    Corbane::OwnerScope hostMemory(Corbane::HostOwner);
    part.definitionRecords.assign(part.definitionCount, nullptr);
    part.recordItems = index.items;
  }
  auto& record = part.definitionRecords[place];
  if (!record) {
    Corbane::OwnerScope hostMemory(Corbane::HostOwner);
    record = std::make_shared<const API_PropertyDefinition>(convert::ToApi(project, project.definitions[place]));
  }
  return *record;
}

const API_PropertyGroup& GroupRecord(const Project& project, const Group& group) {
  Properties(project);
  PropertyPart& part = *project.index->properties;
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  if (part.groupRecords.size() != part.groupCount) part.groupRecords.assign(part.groupCount, nullptr);
  // The place comes from the address, so `group` must be an element of project.groups itself, not
  // a copy.
  auto& record = part.groupRecords[static_cast<std::size_t>(&group - project.groups.data())];
  if (!record) record = std::make_shared<const API_PropertyGroup>(convert::ToApi(group));
  return *record;
}

// Marks the group and its definitions as removed and drops them from the lookup maps, leaving the
// lists untouched until Settle compacts them.
void RemoveGroup(Project& project, const Guid& group) {
  PropertyPart& part = OwnProperties(project);
  const auto found = part.groups.find(group);
  if (found == part.groups.end()) return;
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  if (!part.removing) {
    // Made whole before anything changes, so that running out of memory leaves the part as it was.
    std::vector<bool> groups(part.groupCount, false);
    std::vector<bool> definitions(part.definitionCount, false);
    part.removedGroups = std::move(groups);
    part.removedDefinitions = std::move(definitions);
    part.removing = true;
  }
  const std::size_t place = found->second;
  part.removedGroups[place] = true;
  part.groups.erase(found);
  const auto byName = part.groupsByName.find(project.groups[place].name);
  // Only erased if this group was the one the name mapped to; an earlier group of the same name
  // keeps its entry.
  if (byName != part.groupsByName.end() && byName->second == place) part.groupsByName.erase(byName);
  const auto definitions = part.byGroup.find(group);
  if (definitions == part.byGroup.end()) return;
  for (std::size_t d : definitions->second) {
    part.removedDefinitions[d] = true;
    part.definitions.erase(project.definitions[d].guid);
  }
  part.byGroup.erase(definitions);
}

namespace {

// Keeps, in order, the entries whose place is not marked.
template <class T>
void KeepUnmarked(std::vector<T>& list, const std::vector<bool>& marked) {
  // Compacts in one pass: with marks {no,yes,no}, [a,b,c] becomes [a,c], order kept.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!marked[i]) {
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

}  // namespace

// Does nothing unless a removal is pending on the properties part; Host::project calls it before
// handing out the lists.
void Settle(Project& project) {
  if (!project.index || !project.index->properties || !project.index->properties->removing) return;
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  // Held locally so the removed-place marks remain reachable while OwnIndex may swap the project's
  // index for a copy.
  const std::shared_ptr<PropertyPart> part = project.index->properties;
  std::unordered_set<Guid, GuidHash> gone;
  for (std::size_t i = 0; i < project.definitions.size(); ++i)
    if (part->removedDefinitions[i]) gone.insert(project.definitions[i].guid);
  // Everything that allocates comes first, so that running out of memory
  // leaves the project unsettled but whole: the elements that hold a value of
  // a removed definition are copied without those values, and only they.
  const auto isGone = [&](const ElementValue& v) { return gone.count(v.definition) != 0; };
  // Elements are shared pointers to const, so a changed one is replaced by a fresh copy and other
  // project copies keep their originals.
  std::vector<std::pair<std::size_t, std::shared_ptr<const fvhost::Element>>> changed;
  if (!gone.empty())
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
      const auto& values = project.elements[i]->values;
      if (std::none_of(values.begin(), values.end(), isGone)) continue;
      auto copy = std::make_shared<fvhost::Element>(*project.elements[i]);
      std::erase_if(copy->values, isGone);
      changed.emplace_back(i, std::move(copy));
    }
  Index& own = OwnIndex(project);
  KeepUnmarked(project.groups, part->removedGroups);
  KeepUnmarked(project.definitions, part->removedDefinitions);
  for (auto& [place, element] : changed) project.elements[place] = std::move(element);
  // Dropping the part also ends `removing`, since the next Properties call builds a new part where
  // it starts false.
  own.properties.reset();  // the places have moved: made again when next asked
}

// Updates the part for one definition edited at `place`: groupBefore and itemsBefore are what it
// held before the edit, used to take its old entries out.
void DefinitionReplaced(Project& project, std::size_t place, const Guid& groupBefore,
                        const std::vector<std::string>& itemsBefore) {
  const fvhost::Definition& now = project.definitions[place];
  PropertyPart& part = OwnProperties(project);
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  // Only that definition's record is dropped; the others still describe their unchanged
  // definitions.
  if (place < part.definitionRecords.size()) part.definitionRecords[place] = nullptr;
  const bool regrouped = now.group != groupBefore;
  const bool reavailable = now.availableFor != itemsBefore;
  if (regrouped) {
    const auto before = part.byGroup.find(groupBefore);
    if (before != part.byGroup.end()) ErasePlace(before->second, place);
    InsertPlace(part.byGroup[now.group], place);
  }
  if (reavailable) {
    RemoveAvailability(part, itemsBefore, place);
    AddAvailability(part, now.availableFor, place);
    // Every cached Available may include or lack this definition, so all of them go once its
    // availability changes.
    part.available.clear();
  }
}

void PropertiesChanged(Project& project) {
  // Through OwnIndex, so copies that share the index keep their properties part; with no index
  // there is nothing to drop.
  if (project.index) OwnIndex(project).properties.reset();
}

void ItemsChanged(Project& project) {
  if (project.index) OwnIndex(project).items.reset();
}

// Drops this project's hold only; copies sharing the index keep using it.
void Forget(Project& project) { project.index.reset(); }

}  // namespace fvhost::lookup
