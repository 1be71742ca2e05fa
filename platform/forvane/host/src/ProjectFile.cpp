// Reading the project file: the JSON tree is checked and turned into the
// model in one pass; the first fault stops the reading with its place.
#include "ForvaneHost/ProjectFile.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>

#include "ForvaneHost/Fault.hpp"
#include "ProjectFileJson.hpp"
#include "ProjectFileWords.hpp"

namespace fvhost {
namespace {

using projectjson::ReadFault;
using projectjson::Place;
using Json = projectjson::Value;
using Kind = projectjson::Value::Kind;
namespace words = projectwords;

std::string PlaceText(Place p) { return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column); }

// Strings are quoted, numbers keep their literal text, booleans are spelled out, and any other
// kind is given by its kind name.
std::string Describe(const Json& v) {
  switch (v.kind) {
    case Kind::String: return "the string " + Quoted(v.text);
    case Kind::Number: return "the number " + v.text;
    case Kind::Boolean: return v.boolean ? "true" : "false";
    default: return projectjson::KindName(v.kind);
  }
}

// The first key not in `allowed` throws at that key's own place, and the message lists every
// allowed key in the given order. A misspelt key is therefore reported as unknown instead of
// surfacing later as a missing one.
void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed, const std::string& what) {
  for (const auto& m : object.members) {
    if (std::find(allowed.begin(), allowed.end(), m.key) != allowed.end()) continue;
    std::string list;
    for (std::string_view word : allowed) {
      if (!list.empty()) list += ", ";
      list += word;
    }
    throw ReadFault(m.keyPlace, "unknown key " + Quoted(m.key) + " in " + what + " (allowed: " + list + ")");
  }
}

void NeedKind(const Json& v, Kind kind, std::string_view key) {
  if (!v.Is(kind))
    throw ReadFault(v.place, Quoted(std::string(key)) + " must be " + projectjson::KindName(kind) + ", not " +
                             projectjson::KindName(v.kind));
}

const Json& NeedObject(const Json& v, const std::string& what) {
  if (!v.Is(Kind::Object)) throw ReadFault(v.place, what + " must be an object, not " + projectjson::KindName(v.kind));
  return v;
}

// A missing key has no place of its own, so the fault points at the object that lacks it.
const Json& Need(const Json& object, std::string_view key, const std::string& what) {
  const Json* v = object.Find(key);
  if (!v) throw ReadFault(object.place, what + " needs " + Quoted(std::string(key)));
  return *v;
}

std::string NeedText(const Json& object, std::string_view key, const std::string& what) {
  const Json& v = Need(object, key, what);
  NeedKind(v, Kind::String, key);
  return v.text;
}

// An absent key and an empty string both read as "", but a present key of another kind is a fault.
std::string OptionalText(const Json& object, std::string_view key) {
  const Json* v = object.Find(key);
  if (!v) return {};
  NeedKind(*v, Kind::String, key);
  return v->text;
}

// The result is null when the key is absent and throws when the key is present but not an array.
const Json* OptionalArray(const Json& object, std::string_view key) {
  const Json* v = object.Find(key);
  if (v) NeedKind(*v, Kind::Array, key);
  return v;
}

// An absent key gives `fallback`; a present one must be a string and one of the table's words, and
// the fault lists them all.
std::int32_t WordCode(const Json& object, std::string_view key, std::span<const words::Word> table,
                      std::int32_t fallback) {
  const Json* v = object.Find(key);
  if (!v) return fallback;
  NeedKind(*v, Kind::String, key);
  std::int32_t code = fallback;
  if (!words::CodeFor(table, v->text, code))
    throw ReadFault(v->place, "unknown " + std::string(key) + " " + Quoted(v->text) + " (allowed: " +
                              words::WordList(table) + ")");
  return code;
}

// This works on the literal text, so "3.0" and "1e3" count as not whole even though their values
// are whole.
bool IsWholeNumber(const std::string& literal) { return literal.find_first_of(".eE") == std::string::npos; }

// One value of a definition's type, as the file writes it.
Value ReadTyped(const Json& v, std::int32_t valueType) {
  Value out;
  out.type = valueType;
  switch (valueType) {
    // The kind, the literal form, a full parse and the 32-bit range must all hold. For example,
    // 2147483648 parses but is out of range, 1e2 fails IsWholeNumber, and the string "5" fails the
    // kind test.
    case API_VariantInteger: {
      std::int64_t number = 0;
      const char* end = v.text.data() + v.text.size();
      // A number past the 64-bit range leaves `number` as it was: only the error tells.
      const auto parsed = std::from_chars(v.text.data(), end, number);
      const bool whole = v.Is(Kind::Number) && IsWholeNumber(v.text) && parsed.ec == std::errc() &&
                         parsed.ptr == end && number >= INT32_MIN && number <= INT32_MAX;
      if (!whole) throw ReadFault(v.place, "expected an integer (from -2147483648 to 2147483647), not " + Describe(v));
      out.intValue = static_cast<std::int32_t>(number);
      break;
    }
    case API_VariantReal: {
      if (!v.Is(Kind::Number)) throw ReadFault(v.place, "expected a number, not " + Describe(v));
      const char* end = v.text.data() + v.text.size();
      // A literal such as 1e400 overflows the double: from_chars reports it out of range and the
      // read stops here.
      const auto result = std::from_chars(v.text.data(), end, out.realValue);
      if (result.ec != std::errc() || result.ptr != end || !std::isfinite(out.realValue))
        throw ReadFault(v.place, "the number " + v.text + " is out of range");
      break;
    }
    case API_VariantString:
      if (!v.Is(Kind::String)) throw ReadFault(v.place, "expected a string, not " + Describe(v));
      out.text = v.text;
      break;
    case API_VariantBoolean:
      if (!v.Is(Kind::Boolean)) throw ReadFault(v.place, "expected true or false, not " + Describe(v));
      out.boolValue = v.boolean;
      break;
    // Only the four scalar types can be written in the file; any other value type stops the
    // reading.
    default:
      throw ReadFault(v.place, "a value of an unknown type");
  }
  return out;
}

// The reader is used once: Read moves project_ out. Sections are read in dependency order:
// classification items must be known before definitions and elements name them, and groups and
// definitions before element values refer to them by name.
class ProjectReader {
 public:
  Project Read(const Json& root) {
    NeedObject(root, "the project");
    CheckKeys(root, {"format", "version", "classificationSystems", "propertyGroups", "elements"}, "the project");
    ReadHeader(root);
    if (const Json* systems = OptionalArray(root, "classificationSystems"))
      for (const Json& s : systems->items) ReadSystem(s);
    if (const Json* groups = OptionalArray(root, "propertyGroups"))
      for (const Json& g : groups->items) ReadGroup(g);
    if (const Json* elements = OptionalArray(root, "elements"))
      for (const Json& e : elements->items) ReadElement(e);
    return std::move(project_);
  }

 private:
  // The version is compared as literal text, so 1.0 is refused even though it equals 1.
  static void ReadHeader(const Json& root) {
    const Json& format = Need(root, "format", "the project");
    if (!format.Is(Kind::String) || format.text != "forvane-project")
      throw ReadFault(format.place, "\"format\" must be \"forvane-project\" (this is not a project file)");
    const Json& version = Need(root, "version", "the project");
    if (!version.Is(Kind::Number))
      throw ReadFault(version.place, "\"version\" must be the number 1, not " + Describe(version));
    if (version.text != "1")
      throw ReadFault(version.place, "this host reads project files of version 1 only, and this one is version " +
                                         version.text);
  }

  // A guid as written, or a new one where the file leaves it out.
  Guid ReadGuid(const Json* v) {
    // A generated guid is not recorded in guidPlaces_; only guids written in the file are checked
    // for repeats.
    if (!v) return NewGuid();
    NeedKind(*v, Kind::String, "guid");
    Guid guid;
    if (!ParseGuid(v->text, guid) || guid.IsNull())
      throw ReadFault(v->place, "malformed guid " + Quoted(v->text) + " (expected 8-4-4-4-12 hexadecimal digits, not all zero)");
    // The key is the text of the parsed guid, so two spellings that parse to the same guid
    // collide. Systems, items, groups, definitions, option keys and elements all share this one
    // set.
    const auto [seen, added] = guidPlaces_.emplace(GuidText(guid), v->place);
    if (!added) throw ReadFault(v->place, "duplicate guid " + Quoted(v->text) + " (first at " + PlaceText(seen->second) + ")");
    return guid;
  }

  void ReadSystem(const Json& v) {
    const std::string what = "a classification system";
    NeedObject(v, what);
    CheckKeys(v, {"guid", "name", "version", "items"}, what);
    ClassificationSystem system;
    system.guid = ReadGuid(v.Find("guid"));
    system.name = NeedText(v, "name", what);
    // System names must differ; each new system is compared against those already read.
    for (const auto& other : project_.classificationSystems)
      if (other.name == system.name)
        throw ReadFault(Need(v, "name", what).place, "duplicate classification system " + Quoted(system.name));
    system.version = OptionalText(v, "version");
    if (const Json* items = OptionalArray(v, "items"))
      for (const Json& item : items->items) system.items.push_back(ReadItem(item));
    project_.classificationSystems.push_back(std::move(system));
  }

  // Item ids are unique across all systems and depths, because itemPlaces_ belongs to the reader,
  // not to one system. Children are read recursively, depth first.
  ClassificationItem ReadItem(const Json& v) {
    const std::string what = "a classification item";
    NeedObject(v, what);
    CheckKeys(v, {"guid", "id", "name", "children"}, what);
    ClassificationItem item;
    item.guid = ReadGuid(v.Find("guid"));
    item.id = NeedText(v, "id", what);
    // NeedText has already required the key; it is looked up again only for its place.
    const Json& id = Need(v, "id", what);
    if (item.id.empty()) throw ReadFault(id.place, "a classification item needs a non-empty \"id\"");
    const auto [seen, added] = itemPlaces_.emplace(item.id, id.place);
    if (!added)
      throw ReadFault(id.place, "duplicate classification item " + Quoted(item.id) + " (first at " + PlaceText(seen->second) + ")");
    // The name falls back to the id only when the key is absent; a present name, even an empty
    // one, is kept.
    item.name = v.Find("name") ? OptionalText(v, "name") : item.id;
    if (const Json* children = OptionalArray(v, "children"))
      for (const Json& child : children->items) item.children.push_back(ReadItem(child));
    return item;
  }

  // The id may come from any system at any depth, but its system must have been read already,
  // which holds because systems come first in Read.
  void CheckItem(const Json& v) const {
    if (!v.Is(Kind::String)) throw ReadFault(v.place, "a classification item id must be a string, not " + Describe(v));
    if (!itemPlaces_.count(v.text)) throw ReadFault(v.place, "unknown classification item " + Quoted(v.text));
  }

  void ReadGroup(const Json& v) {
    const std::string what = "a property group";
    NeedObject(v, what);
    CheckKeys(v, {"guid", "name", "description", "groupType", "definitions"}, what);
    Group group;
    group.guid = ReadGuid(v.Find("guid"));
    group.name = NeedText(v, "name", what);
    const Json& name = Need(v, "name", what);
    if (group.name.empty()) throw ReadFault(name.place, "a property group needs a non-empty \"name\"");
    if (groupsByName_.count(group.name)) throw ReadFault(name.place, "duplicate property group " + Quoted(group.name));
    group.description = OptionalText(v, "description");
    group.groupType = WordCode(v, "groupType", words::kDefinitionTypes, API_CustomDefinition);
    groupsByName_[group.name] = group.guid;
    // A copy goes into the project, so the local `group` stays valid for ReadDefinition even if
    // the groups vector grows later.
    project_.groups.push_back(group);
    if (const Json* definitions = OptionalArray(v, "definitions"))
      for (const Json& d : definitions->items) ReadDefinition(d, group);
  }

  // Names must be unique only within their group. definitions_ maps (group name, definition name)
  // to the definition's place, taken as the list's size just before the push.
  void ReadDefinition(const Json& v, const Group& group) {
    const std::string what = "a property definition";
    NeedObject(v, what);
    CheckKeys(v,
              {"guid", "name", "description", "definitionType", "collectionType", "valueType", "measureType",
               "options", "default", "availableFor", "editable"},
              what);
    Definition d;
    d.guid = ReadGuid(v.Find("guid"));
    d.group = group.guid;
    d.name = NeedText(v, "name", what);
    const Json& name = Need(v, "name", what);
    if (d.name.empty()) throw ReadFault(name.place, "a property definition needs a non-empty \"name\"");
    if (!definitions_.emplace(std::make_pair(group.name, d.name), project_.definitions.size()).second)
      throw ReadFault(name.place, "duplicate property definition " + Quoted(d.name) + " in group " + Quoted(group.name));
    d.description = OptionalText(v, "description");
    // Collection and value types are read before options and the default, because both are parsed
    // according to these types.
    d.definitionType = WordCode(v, "definitionType", words::kDefinitionTypes, API_CustomDefinition);
    d.collectionType = WordCode(v, "collectionType", words::kCollectionTypes, API_SingleCollection);
    d.valueType = WordCode(v, "valueType", words::kValueTypes, API_VariantString);
    d.measureType = WordCode(v, "measureType", words::kMeasureTypes, API_MeasureDefault);
    ReadOptions(v, d);
    ReadDefault(v.Find("default"), d);
    if (const Json* items = OptionalArray(v, "availableFor"))
      for (const Json& item : items->items) {
        CheckItem(item);
        d.availableFor.push_back(item.text);
      }
    if (const Json* editable = v.Find("editable")) {
      NeedKind(*editable, Kind::Boolean, "editable");
      d.editable = editable->boolean;
    }
    project_.definitions.push_back(std::move(d));
  }

  // A choice collection requires options. An option may be an object with an optional key, or a
  // bare value that gets a new key. Display values must all differ, because choices in defaults
  // and element values are found by display value alone.
  void ReadOptions(const Json& v, Definition& d) {
    const Json* options = OptionalArray(v, "options");
    if (!options) {
      if (words::IsChoice(d.collectionType)) throw ReadFault(v.place, "a choice definition needs \"options\"");
      return;
    }
    for (const Json& entry : options->items) {
      Option o;
      if (entry.Is(Kind::Object)) {
        CheckKeys(entry, {"key", "value", "nonLocalized"}, "an option");
        o.key = ReadGuid(entry.Find("key"));
        o.display = ReadTyped(Need(entry, "value", "an option"), d.valueType);
        // A present "nonLocalized" key sets the flag, and its value must be a string.
        if (entry.Find("nonLocalized")) {
          o.hasNonLocalized = true;
          o.nonLocalized = OptionalText(entry, "nonLocalized");
        }
      } else {
        o.key = ReadGuid(nullptr);
        o.display = ReadTyped(entry, d.valueType);
      }
      for (const Option& earlier : d.options)
        if (earlier.display == o.display)
          throw ReadFault(entry.place, "duplicate option in " + Quoted(d.name) + " (choices are found by their display value)");
      d.options.push_back(std::move(o));
    }
  }

  // An option's key, found by its display value as the file writes it.
  static Value ChoiceKey(const Json& v, const Definition& d) {
    const Value display = ReadTyped(v, d.valueType);
    for (const Option& o : d.options)
      if (o.display == display) {
        Value key;
        key.type = API_VariantGuid;
        key.guid = o.key;
        return key;
      }
    std::string list;
    for (const Option& o : d.options) list += (list.empty() ? "" : ", ") + OptionText(o.display);
    throw ReadFault(v.place, OptionText(display) + " is not an option of " + Quoted(d.name) + " (options: " + list + ")");
  }

  // Reals use to_chars' shortest round-trip form, which fits in 32 characters; string-typed and
  // other displays are quoted.
  static std::string OptionText(const Value& display) {
    switch (display.type) {
      case API_VariantInteger: return std::to_string(display.intValue);
      case API_VariantReal: {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, display.realValue);
        return std::string(buffer, r.ptr);
      }
      case API_VariantBoolean: return display.boolValue ? "true" : "false";
      default: return Quoted(display.text);
    }
  }

  // A value of the definition's collection: one value or option, or an array of them.
  static void ReadValuePart(const Json& given, const Definition& d, PropertyValue& out) {
    // `single` is blanked first, so a list collection leaves it blank and fills only `list`.
    out.single = words::BlankValue(d);
    const bool choice = words::IsChoice(d.collectionType);
    if (!words::IsList(d.collectionType)) {
      out.single = choice ? ChoiceKey(given, d) : ReadTyped(given, d.valueType);
      return;
    }
    if (!given.Is(Kind::Array)) throw ReadFault(given.place, "a list of values must be an array, not " + Describe(given));
    // For example, in a list-of-choices definition with options "A" and "B", the value ["B"] gives
    // a list holding one guid value, the key of option "B".
    for (const Json& item : given.items) out.list.push_back(choice ? ChoiceKey(item, d) : ReadTyped(item, d.valueType));
  }

  // A default names its value by the definition's collection, so that a
  // reader of the file sees at once whether it is a value or an option.
  static const Json* DefaultValuePart(const Json& v, const Definition& d) {
    // Each collection type is allowed exactly one default key, and finding any of the other three
    // keys is a fault that names the collection.
    static constexpr std::string_view kKeyFor[] = {"", "value", "values", "choice", "choices"};
    const std::string_view wanted = kKeyFor[d.collectionType];
    for (std::string_view key : {"value", "values", "choice", "choices"})
      if (key != wanted && v.Find(key))
        throw ReadFault(v.Find(key)->place, "a " + std::string(words::WordFor(words::kCollectionTypes, d.collectionType)) +
                                            " definition takes " + Quoted(std::string(wanted)) + ", not " +
                                            Quoted(std::string(key)));
    return v.Find(wanted);
  }

  // Without a default, the value is blank and its status undefined.
  static void ReadDefault(const Json* v, Definition& d) {
    d.defaultValue.single = words::BlankValue(d);
    d.defaultValue.status = API_ValueUndefined;
    if (!v) return;
    NeedObject(*v, "\"default\"");
    CheckKeys(*v, {"value", "values", "choice", "choices", "expressions", "status"}, "a default");
    const Json* given = DefaultValuePart(*v, d);
    if (given) ReadValuePart(*given, d, d.defaultValue);
    const bool hasValue = given != nullptr;
    // Without an explicit status, a default is normal when it gives a value and undefined
    // otherwise.
    d.defaultValue.status = WordCode(*v, "status", words::kStatuses, hasValue ? API_ValueNormal : API_ValueUndefined);
    // hasExpression is set whenever the key is present, even for an empty array.
    if (const Json* expressions = OptionalArray(*v, "expressions")) {
      d.hasExpression = true;
      for (const Json& e : expressions->items) {
        NeedKind(e, Kind::String, "expressions");
        d.expressions.push_back(e.text);
      }
    }
  }

  void ReadElement(const Json& v) {
    const std::string what = "an element";
    NeedObject(v, what);
    CheckKeys(v, {"guid", "type", "classifications", "link", "values"}, what);
    auto element = std::make_shared<Element>();
    element->guid = ReadGuid(v.Find("guid"));
    element->type = OptionalText(v, "type");
    if (const Json* classifications = OptionalArray(v, "classifications"))
      for (const Json& item : classifications->items) {
        CheckItem(item);
        element->classifications.push_back(item.text);
      }
    // A null link is the same as no link. A written link must parse as a guid, but it is not
    // recorded among the file's guids, since it refers to another object rather than naming this
    // one.
    if (const Json* link = v.Find("link"); link && !link->Is(Kind::Null)) {
      NeedKind(*link, Kind::String, "link");
      if (!ParseGuid(link->text, element->link))
        throw ReadFault(link->place, "malformed link guid " + Quoted(link->text) + " (expected 8-4-4-4-12 hexadecimal digits)");
    }
    if (const Json* values = OptionalArray(v, "values"))
      for (const Json& value : values->items) ReadElementValue(value, *element);
    project_.elements.push_back(std::move(element));
  }

  // The group is checked first so that a wrong group name is reported as such instead of as an
  // unknown property. Each definition may have at most one value per element, found by a scan of
  // the values read so far.
  void ReadElementValue(const Json& v, Element& element) const {
    const std::string what = "an element value";
    NeedObject(v, what);
    CheckKeys(v, {"group", "property", "value", "status"}, what);
    const std::string group = NeedText(v, "group", what);
    const std::string property = NeedText(v, "property", what);
    if (!groupsByName_.count(group)) throw ReadFault(Need(v, "group", what).place, "unknown property group " + Quoted(group));
    const auto found = definitions_.find({group, property});
    if (found == definitions_.end())
      throw ReadFault(Need(v, "property", what).place, "unknown property " + Quoted(property) + " in group " + Quoted(group));
    const Definition& d = project_.definitions[found->second];
    for (const ElementValue& earlier : element.values)
      if (earlier.definition == d.guid)
        throw ReadFault(v.place, "the element already has a value of " + Quoted(group + "/" + property));
    ElementValue ev;
    ev.definition = d.guid;
    ev.value.single = words::BlankValue(d);
    if (const Json* given = v.Find("value")) ReadValuePart(*given, d, ev.value);
    ev.value.status = WordCode(v, "status", words::kStatuses, API_ValueNormal);
    // A value may be left out only when the status is given and is something other than normal.
    if (!v.Find("value") && ev.value.status == API_ValueNormal) throw ReadFault(v.place, "an element value needs \"value\"");
    element.values.push_back(std::move(ev));
  }

  // The project being built; Read moves it out.
  Project project_;
  // Every guid written in the file, by the text of the parsed guid, with where it first appeared.
  std::map<std::string, Place> guidPlaces_;
  // Every classification item id read so far, with its place; definitions and elements are checked
  // against it.
  std::map<std::string, Place> itemPlaces_;
  // Group names, which must be unique, mapped to the group's guid.
  std::map<std::string, Guid> groupsByName_;
  // The pair (group name, definition name) mapped to the definition's place in
  // project_.definitions.
  std::map<std::pair<std::string, std::string>, std::size_t> definitions_;
};

// The fault at `path`, as the one message the command line prints.
std::optional<Project> Refuse(std::string& error, const std::string& path, const std::string& what, long line = 0,
                              long column = 0) {
  // Faults without a place keep line and column at 0.
  error = Fault{what, fvhost::Place{path, line, column}}.Text();
  return std::nullopt;
}

}  // namespace

// JSON syntax faults and model faults both arrive as ReadFault with a place. Running out of memory
// and any other standard exception become messages without a place. In every case the function
// returns no project and sets `error`.
std::optional<Project> ParseProject(const std::string& json, const std::string& sourceName, std::string& error) {
  try {
    return ProjectReader().Read(projectjson::Parse(json));
  } catch (const ReadFault& fault) {
    return Refuse(error, sourceName, fault.what(), fault.place.line, fault.place.column);
  } catch (const std::bad_alloc&) {
    return Refuse(error, sourceName, "not enough memory to read the project");
  } catch (const std::exception& e) {
    return Refuse(error, sourceName, std::string("cannot read the project: ") + e.what());
  }
}

std::optional<Project> LoadProjectFile(const std::string& path, std::string& error) {
  std::error_code ignored;
  // A folder is reported as a folder rather than as a file that cannot be read. If the path cannot
  // be examined, it counts as not a folder, and opening it decides.
  if (std::filesystem::is_directory(path, ignored)) return Refuse(error, path, "is a folder, not a project file");
  // Binary mode hands the bytes to the JSON parser unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Refuse(error, path, "cannot open the project file");
  try {
    std::ostringstream text;
    text << in.rdbuf();
    // bad() catches a failure while reading after the file opened.
    if (in.bad()) return Refuse(error, path, "cannot read the project file");
    return ParseProject(text.str(), path, error);
  } catch (const std::bad_alloc&) {
    return Refuse(error, path, "not enough memory to read the project");
  }
}

}  // namespace fvhost
