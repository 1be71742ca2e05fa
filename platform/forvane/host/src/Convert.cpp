/*
 * Translates between the host's own records (Value, PropertyValue, Group, Definition, kept in
 * std::string and standard containers) and the API_ records add-ons see, which hold Corbane
 * strings and arrays. Text crosses as UTF-8 through ToUni and ToUtf8, and the other converters
 * build on these two. Converting a definition also needs the Project, because availability is kept
 * as item ids on the host side but as guids in the API record, and lookup maps between them.
 */
#include "Convert.hpp"

#include <array>

#include "Lookup.hpp"

namespace fvhost::convert {

Corbane::UniString ToUni(const std::string& text) {
  // Passes the byte count explicitly, cast to Corbane's UIndex, and names UTF-8 as the encoding.
  return Corbane::UniString(text.data(), static_cast<Corbane::UIndex>(text.size()), Corbane::CC_UTF8);
}

// Straight into the host's own string: the host's texts take no block of the memory manager.
std::string ToUtf8(const Corbane::UniString& text) {
  // Sizes the buffer for the worst case first, then shrinks it to the byte count EncodeInto
  // reports, so the string ends with no trailing zeros.
  std::string narrow(text.MaxEncodedBytes(), '\0');
  narrow.resize(text.EncodeInto(narrow.data()));
  return narrow;
}

API_Variant ToApi(const Value& value) {
  API_Variant variant;
  // Every field is copied whatever the type, so the variant also carries the unused ones; FromApi
  // reads back only the field its type selects.
  variant.type = value.type;
  variant.intValue = value.intValue;
  variant.doubleValue = value.realValue;
  variant.boolValue = value.boolValue;
  variant.uniStringValue = ToUni(value.text);
  variant.guidValue = value.guid;
  return variant;
}

Value FromApi(const API_Variant& variant) {
  Value value;
  value.type = variant.type;
  // Only the field that matches the type is read; the rest keep Value's defaults, and an unlisted
  // type yields a value with just its type set.
  switch (variant.type) {
    case API_VariantInteger: value.intValue = variant.intValue; break;
    case API_VariantReal: value.realValue = variant.doubleValue; break;
    case API_VariantString: value.text = ToUtf8(variant.uniStringValue); break;
    case API_VariantBoolean: value.boolValue = variant.boolValue; break;
    case API_VariantGuid: value.guid = variant.guidValue; break;
    default: break;
  }
  return value;
}

API_PropertyValue ToApi(const PropertyValue& value) {
  API_PropertyValue out;
  // Both the single variant and the list are sent; which one counts is left to the collection type
  // the reader knows.
  out.singleVariant = ToApi(value.single);
  for (const auto& item : value.list) out.listVariant.Push(ToApi(item));
  out.variantStatus = value.status;
  return out;
}

PropertyValue FromApi(const API_PropertyValue& value) {
  PropertyValue out;
  out.single = FromApi(value.singleVariant);
  for (const auto& item : value.listVariant) out.list.push_back(FromApi(item));
  out.status = value.variantStatus;
  return out;
}

API_PropertyGroup ToApi(const Group& group) {
  API_PropertyGroup out;
  out.guid = group.guid;
  out.groupType = group.groupType;
  out.name = ToUni(group.name);
  out.description = ToUni(group.description);
  return out;
}

API_PropertyDefinition ToApi(const Project& project, const Definition& definition) {
  API_PropertyDefinition out;
  out.guid = definition.guid;
  out.groupGuid = definition.group;
  out.name = ToUni(definition.name);
  out.description = ToUni(definition.description);
  out.definitionType = definition.definitionType;
  out.collectionType = definition.collectionType;
  out.valueType = definition.valueType;
  out.measureType = definition.measureType;
  out.defaultValue.hasExpression = definition.hasExpression;
  for (const auto& expression : definition.expressions) out.defaultValue.propertyExpressions.Push(ToUni(expression));
  out.defaultValue.basicValue = ToApi(definition.defaultValue);
  for (const auto& option : definition.options) {
    API_SingleEnumerationVariant variant;
    // Option keys always travel as guid variants; FromApi reads guidValue back without checking
    // the type.
    variant.keyVariant.type = API_VariantGuid;
    variant.keyVariant.guidValue = option.key;
    variant.displayVariant = ToApi(option.display);
    variant.hasNonLocalizedValue = option.hasNonLocalized;
    variant.nonLocalizedValue = ToUni(option.nonLocalized);
    out.possibleEnumValues.Push(variant);
  }
  for (const auto& id : definition.availableFor)
    if (const Guid* item = lookup::ItemGuid(project, id)) out.availability.Push(*item);
  out.canValueBeEditable = definition.editable;
  return out;
}

HostError FromApi(const Project& project, const API_PropertyDefinition& record, Definition& out) {
  // Built in a local copy and moved into out only at the end, so out is left untouched when an
  // availability guid is unknown.
  Definition definition;
  definition.guid = record.guid;
  definition.group = record.groupGuid;
  definition.name = ToUtf8(record.name);
  definition.description = ToUtf8(record.description);
  definition.definitionType = record.definitionType;
  definition.collectionType = record.collectionType;
  definition.valueType = record.valueType;
  definition.measureType = record.measureType;
  definition.hasExpression = record.defaultValue.hasExpression;
  for (const auto& expression : record.defaultValue.propertyExpressions) definition.expressions.push_back(ToUtf8(expression));
  definition.defaultValue = FromApi(record.defaultValue.basicValue);
  for (const auto& variant : record.possibleEnumValues) {
    Option option;
    option.key = variant.keyVariant.guidValue;
    option.display = FromApi(variant.displayVariant);
    option.hasNonLocalized = variant.hasNonLocalizedValue;
    option.nonLocalized = ToUtf8(variant.nonLocalizedValue);
    definition.options.push_back(option);
  }
  for (const auto& guid : record.availability) {
    const std::string* item = lookup::ItemId(project, guid);
    if (item == nullptr) return FvErr_BadId;
    definition.availableFor.push_back(*item);
  }
  definition.editable = record.canValueBeEditable;
  out = std::move(definition);
  return FvErr_NoError;
}

std::int32_t ElementTypeId(const std::string& type) {
  static const std::array<const char*, 16> known = {"Wall",  "Column", "Beam",   "Window", "Door",    "Object",
                                                    "Lamp",  "Slab",   "Roof",   "Mesh",   "Zone",    "CurtainWall",
                                                    "Shell", "Stair",  "Railing", "Opening"};
  // Position plus one: "Wall" gives 1 and "Opening" gives 16. The match is exact and
  // case-sensitive, so "wall" falls through to 99.
  for (std::size_t i = 0; i < known.size(); ++i)
    if (type == known[i]) return static_cast<std::int32_t>(i + 1);
  return 99;  // any other type
}

}  // namespace fvhost::convert
