/*
 * Turns a project and the host's menus into the plain text that --list and --list-menus print.
 * ListProject writes the classification systems, then each group through ListGroup, then the
 * elements through ListElements, all straight to the given stream. DefinitionText describes a
 * definition by spelling the API enum values as words, with defaults, options and values rendered
 * through ValueDisplayText so they read as the host shows them. Element values are resolved to
 * their definition and group by a linear search over the project. Where nothing matches, the
 * output shows "?" or an unknown-property line instead of failing. PrintSessionReport does not use
 * the project at all.
 */
#include "Listing.hpp"

#include <ostream>
#include <sstream>
#include <string>

#include "ForvaneHost/DisplayText.hpp"

namespace fvcli {
namespace {

// The words of the project file, so that a listing reads like the file.
const char* ValueTypeWord(std::int32_t type) {
  // Any type other than these five prints "undefined", so an unexpected number still yields a
  // word.
  switch (type) {
    case API_VariantInteger: return "integer";
    case API_VariantReal: return "real";
    case API_VariantString: return "string";
    case API_VariantBoolean: return "boolean";
    case API_VariantGuid: return "guid";
    default: return "undefined";
  }
}

const char* CollectionWord(std::int32_t collection) {
  switch (collection) {
    case API_SingleCollection: return "single";
    case API_ListCollection: return "list";
    case API_SingleChoiceCollection: return "singleChoice";
    case API_MultipleChoiceCollection: return "multipleChoice";
    default: return "unknown collection";
  }
}

const char* MeasureWord(std::int32_t measure) {
  switch (measure) {
    case API_MeasureDefault: return "default";
    case API_MeasureLength: return "length";
    case API_MeasureArea: return "area";
    case API_MeasureVolume: return "volume";
    case API_MeasureAngle: return "angle";
    default: return "unknown measure";
  }
}

// Writes each item through `show`, with ", " between items and nothing before the first or after
// the last; with no items it writes nothing.
template <class Items, class Show>
void Joined(std::ostream& out, const Items& items, Show show) {
  bool first = true;
  for (const auto& item : items) {
    if (!first) out << ", ";
    first = false;
    show(item);
  }
}

void ListItems(const std::vector<fvhost::ClassificationItem>& items, int depth, std::ostream& out) {
  for (const auto& item : items) {
    // Two blanks per level of depth. ListClassificationSystems starts at depth 2, so top-level
    // items sit at four blanks, under their system's two.
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << item.id << "  " << item.name << "\n";
    ListItems(item.children, depth + 1, out);
  }
}

void ListDefault(const fvhost::Definition& definition, std::ostream& out) {
  // An expression takes precedence over any default, so a definition with expressions never shows
  // its default value.
  if (definition.hasExpression) {
    out << "; expressions ";
    Joined(out, definition.expressions, [&](const std::string& e) { out << "\"" << e << "\""; });
  } else if (definition.defaultValue.status == API_ValueNull) {
    out << "; default null";
  } else if (definition.defaultValue.status == API_ValueUndefined) {
    out << "; no default";
  } else {
    out << "; default \"" << fvhost::ValueDisplayText(definition, definition.defaultValue) << "\"";
  }
}

void DescribeDefinition(const fvhost::Definition& definition, std::ostream& out) {
  out << ValueTypeWord(definition.valueType) << ", "
      << MeasureWord(definition.measureType) << ", " << CollectionWord(definition.collectionType) << ", "
      << (definition.definitionType == API_StaticDefinition ? "static" : "custom");
  if (!definition.options.empty()) {
    out << "; options ";
    Joined(out, definition.options, [&](const fvhost::Option& o) { out << "\"" << OptionText(definition, o) << "\""; });
  }
  ListDefault(definition, out);
  out << "; available for ";
  // An empty availability list means every element; Joined then adds nothing after it.
  if (definition.availableFor.empty()) out << "every element";
  Joined(out, definition.availableFor, [&](const std::string& id) { out << id; });
}

const fvhost::Definition* FindDefinition(const fvhost::Project& project, const fvhost::Guid& guid) {
  // Returns the first definition with that guid, or null; ListElement calls this once per value,
  // so a listing scans all definitions for each value it prints.
  for (const auto& d : project.definitions)
    if (d.guid == guid) return &d;
  return nullptr;
}

void ListElement(const fvhost::Project& project, const fvhost::Element& element, std::ostream& out) {
  out << "  " << fvhost::GuidText(element.guid) << "  " << element.type << " [";
  Joined(out, element.classifications, [&](const std::string& id) { out << id; });
  out << "]";
  // A null link guid means the element is not linked, and nothing is printed for it.
  if (!element.link.IsNull()) out << " linked to " << fvhost::GuidText(element.link);
  out << "\n";
  for (const auto& value : element.values) {
    const fvhost::Definition* definition = FindDefinition(project, value.definition);
    // A value whose definition is not in the project is still listed, by its definition guid,
    // rather than dropped.
    if (definition == nullptr) {
      out << "    (unknown property " << fvhost::GuidText(value.definition) << ")\n";
      continue;
    }
    out << "    " << GroupName(project, definition->group) << "/" << definition->name << " = "
        << fvhost::ValueDisplayText(*definition, value.value) << "\n";
  }
}

}  // namespace

// Wraps the option's key in a property value as if that option were chosen: a single guid value,
// or a one-item list for a multiple-choice definition. ValueDisplayText then renders the option
// exactly as it renders a chosen value of this definition.
std::string OptionText(const fvhost::Definition& definition, const fvhost::Option& option) {
  fvhost::Value key;
  key.type = API_VariantGuid;
  key.guid = option.key;
  fvhost::PropertyValue chosen;
  if (definition.collectionType == API_MultipleChoiceCollection)
    chosen.list.push_back(key);
  else
    chosen.single = key;
  return fvhost::ValueDisplayText(definition, chosen);
}

std::string DefinitionText(const fvhost::Definition& definition) {
  std::ostringstream text;
  DescribeDefinition(definition, text);
  return text.str();
}

std::string GroupName(const fvhost::Project& project, const fvhost::Guid& group) {
  for (const auto& g : project.groups)
    if (g.guid == group) return g.name;
  // "?" when no group has the guid, as for a definition whose group is missing from the project.
  return "?";
}

void ListClassificationSystems(const fvhost::Project& project, std::ostream& out) {
  out << "Classification systems:\n";
  for (const auto& system : project.classificationSystems) {
    out << "  " << system.name << " (version " << system.version << ")\n";
    ListItems(system.items, 2, out);
  }
}

void ListGroup(const fvhost::Project& project, const fvhost::Group& group, std::ostream& out) {
  out << "  " << group.name << "\n";
  for (const auto& definition : project.definitions)
    if (definition.group == group.guid) out << "    " << definition.name << ": " << DefinitionText(definition) << "\n";
}

void ListElements(const fvhost::Project& project, std::ostream& out) {
  out << "Elements:\n";
  for (const auto& element : project.elements) ListElement(project, *element, out);
}

void ListProject(const fvhost::Project& project, std::ostream& out) {
  ListClassificationSystems(project, out);
  out << "Property groups:\n";
  for (const auto& group : project.groups) ListGroup(project, group, out);
  ListElements(project, out);
}

void ListMenus(const fvhost::Host& host, std::ostream& out) {
  for (const auto& menu : host.menus()) {
    out << menu.title << "\n";
    for (const auto& item : menu.items) {
      out << "  " << item.text;
      if (!item.icon.empty()) out << "  (icon " << item.icon << ")";
      out << "\n";
    }
  }
}

void PrintSessionReport(const std::vector<std::string>& lines, std::ostream& out, const std::string& indent) {
  out << "Session Report:\n";
  // "(empty)" stands for an empty report so that the heading is not left alone.
  if (lines.empty()) out << indent << "(empty)\n";
  for (const auto& line : lines) out << indent << line << "\n";
}

}  // namespace fvcli
