/*
 * Builds the two texts of the interactive listing. ProjectSummary only counts: classification
 * items, the definitions of each group, the elements holding values in each group, and the
 * elements of each type. GroupWhole prints one group through ListGroup and then every element
 * value whose definition belongs to that group. Both match values to definitions by the GuidText
 * of the guid, so their maps are keyed by text. Groups are numbered from 1 in the order of
 * project.groups in both functions, so a number read from the summary picks the same group in
 * GroupWhole.
 */
#include "InteractiveListing.hpp"

#include <map>
#include <set>
#include <sstream>

#include "ForvaneHost/DisplayText.hpp"
#include "Listing.hpp"

namespace fvcli {
namespace {

// Counts items at every depth by adding each level's size and then recursing into each item's
// children. For two root items, one of which has three children, the count is 2 + 3 = 5.
std::size_t ItemCount(const std::vector<fvhost::ClassificationItem>& items) {
  std::size_t count = items.size();
  for (const auto& item : items) count += ItemCount(item.children);
  return count;
}

// The group of each definition, by the definition's guid.
std::map<std::string, fvhost::Guid> GroupsOfDefinitions(const fvhost::Project& project) {
  std::map<std::string, fvhost::Guid> groups;
  // emplace keeps the first definition when two share the same guid text.
  for (const auto& definition : project.definitions) groups.emplace(fvhost::GuidText(definition.guid), definition.group);
  return groups;
}

}  // namespace

std::string Count(std::size_t n, const std::string& thing) {
  // Only exactly 1 drops the plural: 0 gives "0 items".
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

std::string ProjectSummary(const fvhost::Project& project) {
  std::ostringstream out;
  out << "Classification systems:";
  if (project.classificationSystems.empty()) out << " none";
  out << "\n";
  for (const auto& system : project.classificationSystems)
    out << "  " << system.name << " (version " << system.version << "): " << Count(ItemCount(system.items), "item")
        << "\n";

  const auto groupOf = GroupsOfDefinitions(project);
  // A set per group, so an element holding several values of one group counts once towards "values
  // on N elements".
  std::map<std::string, std::set<const fvhost::Element*>> holders;  // by group guid
  for (const auto& element : project.elements)
    for (const auto& value : element->values)
      if (const auto found = groupOf.find(fvhost::GuidText(value.definition)); found != groupOf.end())
        holders[fvhost::GuidText(found->second)].insert(element.get());
  out << "Property groups:";
  if (project.groups.empty()) out << " none";
  out << "\n";
  for (std::size_t i = 0; i < project.groups.size(); ++i) {
    const auto& group = project.groups[i];
    std::size_t definitions = 0;
    // Definitions are matched to the group by comparing guids directly, one scan of all
    // definitions per group.
    for (const auto& definition : project.definitions) definitions += definition.group == group.guid ? 1 : 0;
    const auto held = holders.find(fvhost::GuidText(group.guid));
    out << "  " << i + 1 << ") " << group.name << ": " << Count(definitions, "definition") << ", values on "
        << Count(held == holders.end() ? 0 : held->second.size(), "element") << "\n";
  }

  std::vector<std::pair<std::string, std::size_t>> types;  // in the order they first appear
  for (const auto& element : project.elements) {
    // A linear search keeps the types in the order they first appear: types Wall, Slab, Wall count
    // as (2 Wall, 1 Slab).
    auto type = types.begin();
    while (type != types.end() && type->first != element->type) ++type;
    if (type == types.end())
      types.emplace_back(element->type, 1);
    else
      ++type->second;
  }
  out << "Elements: " << project.elements.size();
  for (std::size_t i = 0; i < types.size(); ++i)
    out << (i == 0 ? " (" : ", ") << types[i].second << " " << types[i].first << (i + 1 == types.size() ? ")" : "");
  out << "\n";
  return out.str();
}

std::string GroupWhole(const fvhost::Project& project, std::size_t number) {
  // Zero, or a number past the last group, gives an empty string, which is how a caller tells that
  // no group was named.
  if (number < 1 || number > project.groups.size()) return {};
  const fvhost::Group& group = project.groups[number - 1];
  std::ostringstream out;
  ListGroup(project, group, out);
  std::map<std::string, const fvhost::Definition*> inGroup;
  for (const auto& definition : project.definitions)
    if (definition.group == group.guid) inGroup.emplace(fvhost::GuidText(definition.guid), &definition);
  std::ostringstream values;
  for (const auto& element : project.elements)
    for (const auto& value : element->values)
      if (const auto found = inGroup.find(fvhost::GuidText(value.definition)); found != inGroup.end())
        values << "    " << fvhost::GuidText(element->guid) << "  " << element->type << ": " << found->second->name
               << " = " << fvhost::ValueDisplayText(*found->second, value.value) << "\n";
  // The values go into a stream of their own first, so that "none" can be chosen before any of
  // them is printed.
  out << "  Values that elements hold in it:" << (values.str().empty() ? " none\n" : "\n") << values.str();
  return out.str();
}

}  // namespace fvcli
