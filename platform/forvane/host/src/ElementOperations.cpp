// Operations on elements and the values of their properties.
#include <algorithm>

#include "Checks.hpp"
#include "ForvaneHost/DisplayText.hpp"
#include "OperationSupport.hpp"
#include "Operations.hpp"

namespace fvhost::ops {

namespace {

// Linear search for the first stored value of the given definition; null when the element keeps
// none, which GetPropertyValue answers with the definition's default.
const ElementValue* UserValue(const Element& element, const Guid& definition) {
  for (const auto& value : element.values)
    if (value.definition == definition) return &value;
  return nullptr;
}

// A null type pointer gives 0, the id IsOfType treats as matching any element type.
std::int32_t TypeIdOf(const API_ElemType* type) { return type ? type->typeID : 0; }

// The element's type as a header gives it: its type id and the guid of its
// first classification item (null without one).
bool IsOfType(const Project& project, const Element& element, const API_ElemType& type) {
  // A typeID of 0 skips the type test, and a null classificationID skips the classification test.
  // Only the element's first classification is compared, so an element whose matching item is
  // second does not match.
  if (type.typeID != 0 && convert::ElementTypeId(element.type) != type.typeID) return false;
  if (type.classificationID.IsNull()) return true;
  if (element.classifications.empty()) return false;
  const Guid* item = lookup::ItemGuid(project, element.classifications.front());
  return item != nullptr && *item == type.classificationID;
}

// A value as the definition's collection keeps it: one variant or a list, never both.
PropertyValue StoredForm(const Definition& definition, PropertyValue value) {
  // List and multiple-choice collections keep only the list; every other collection keeps only the
  // single variant. A single-valued definition handed a value with both parts set loses the list
  // here, before ValueFits sees it.
  bool isList = definition.collectionType == API_ListCollection ||
                definition.collectionType == API_MultipleChoiceCollection;
  if (isList)
    value.single = Value{};
  else
    value.list.clear();
  return value;
}

// What a value shows needs only these parts of the record's definition.
Definition DisplayDefinition(const API_PropertyDefinition& record) {
  // Only the collection, value and measure types and the options' keys and displays are read. The
  // text therefore depends on the record the caller passes, not on the project's copy of the
  // definition.
  Definition definition;
  definition.collectionType = record.collectionType;
  definition.valueType = record.valueType;
  definition.measureType = record.measureType;
  for (const auto& variant : record.possibleEnumValues) {
    Option option;
    option.key = variant.keyVariant.guidValue;
    option.display = convert::FromApi(variant.displayVariant);
    definition.options.push_back(option);
  }
  return definition;
}

HostError StoreValue(Project& project, std::size_t elementIndex, const Definition& definition,
                     const ElementPropertyRecord& property) {
  // Looked up before any change, so resetting a value the element never held returns at once
  // without touching the element.
  const ElementValue* present = UserValue(*project.elements[elementIndex], definition.guid);
  // isDefault means clear the element's own value, so later reads fall back to the definition's
  // default.
  if (property.isDefault) {
    if (present == nullptr) return FvErr_NoError;
    std::erase_if(project.MutableElement(elementIndex).values,
                  [&](const ElementValue& v) { return v.definition == definition.guid; });
    return FvErr_NoError;
  }
  // Checked against the definition before the element is touched; an unfit value leaves the
  // element unchanged.
  PropertyValue value = StoredForm(definition, convert::FromApi(property.value));
  if (HostError unfit = checks::ValueFits(definition, value); unfit != FvErr_NoError) return unfit;
  Element& element = project.MutableElement(elementIndex);
  // Overwrites the first entry for the definition in place and appends only when there is none, so
  // repeated sets do not add duplicates.
  for (auto& v : element.values)
    if (v.definition == definition.guid) {
      v.value = std::move(value);
      return FvErr_NoError;
    }
  element.values.push_back({definition.guid, std::move(value)});
  return FvErr_NoError;
}

}  // namespace

HostError GetElemList(API_Token token, const API_ElemType* type, Corbane::Array<API_Guid>* elements,
                      std::int32_t filterFlags, const API_Guid* renovationFilter) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  return ThroughGate<FvSlot_GetElemList>(*host, NoSubjects, token, [&]() -> HostError {
    // These checks run before Clear, so a rejected call leaves the caller's array as it was.
    if (elements == nullptr) return FvErr_BadParameter;
    // This host has no type variations, element filters or renovation statuses.
    if ((type != nullptr && type->variationID != 0) || filterFlags != 0 ||
        (renovationFilter != nullptr && !renovationFilter->IsNull()))
      return FvErr_BadParameter;
    const Project& project = host->project;
    const API_ElemType wanted = type != nullptr ? *type : API_ElemType{};
    // A classification guid that maps to no item is an error rather than an empty result.
    if (!wanted.classificationID.IsNull() && lookup::ItemId(project, wanted.classificationID) == nullptr)
      return FvErr_BadId;
    elements->Clear();
    // One block of the right size, rather than doubling while the list fills
    // (the add-on's peak would otherwise hold the old and the new block at once).
    const bool every = TypeIdOf(type) == 0 && wanted.classificationID.IsNull();
    if (every) elements->Reserve(static_cast<Corbane::UIndex>(project.elements.size()));
    for (const auto& element : project.elements)
      if (every || IsOfType(project, *element, wanted)) elements->Push(element->guid);
    return FvErr_NoError;
  });
}

HostError GetElementHeader(API_Token token, API_ElementHeader* header, std::uint64_t mask) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  auto subjects = [&] { return std::vector<std::string>{GuidSubject(header ? &header->guid : nullptr)}; };
  return ThroughGate<FvSlot_GetElementHeader>(*host, subjects, token, [&]() -> HostError {
    if (mask != 0) return FvErr_BadParameter;  // only the whole header (mask 0) is offered
    const Project& project = host->project;
    std::size_t index = 0;
    if (HostError missing = FindElement(project, header ? &header->guid : nullptr, index); missing != FvErr_NoError)
      return missing;
    const Element& element = *project.elements[index];
    // The type is reset first, so a classification left in the caller's header does not survive
    // when the element has none or its item has no guid.
    header->type = API_ElemType{};
    header->type.typeID = convert::ElementTypeId(element.type);
    if (!element.classifications.empty())
      if (const Guid* item = lookup::ItemGuid(project, element.classifications.front()))
        header->type.classificationID = *item;
    header->linkGuid = element.link;
    // Layer and floor are always reported as 0.
    header->layer = 0;
    header->floor = 0;
    return FvErr_NoError;
  });
}

HostError GetElementPropertyDefinitions(API_Token token, const API_Guid* elementGuid, std::int32_t filter,
                                        Corbane::Array<API_PropertyDefinition>* definitions) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  auto subjects = [&] { return std::vector<std::string>{GuidSubject(elementGuid)}; };
  return ThroughGate<FvSlot_GetElementPropertyDefinitions>(*host, subjects, token, [&]() -> HostError {
    if (filter != 0) return FvErr_BadParameter;  // only every available definition (filter 0) is offered
    const Project& project = host->project;
    std::size_t index = 0;
    if (HostError missing = FindElement(project, elementGuid, index); missing != FvErr_NoError) return missing;
    // The element is looked up before definitions is checked, so an unknown element reports its
    // own error even when the output pointer is null.
    if (definitions == nullptr) return FvErr_BadParameter;
    const auto available = lookup::AvailableFor(project, *project.elements[index]);
    definitions->Clear();
    // places holds positions in project.definitions; the array gets exactly one slot per available
    // definition, in that order.
    definitions->Reserve(static_cast<Corbane::UIndex>(available->places.size()));
    for (std::size_t place : available->places) definitions->Push(lookup::DefinitionRecord(project, place));
    return FvErr_NoError;
  });
}

HostError GetPropertyValue(API_Token token, const API_Guid* elementGuid, const API_Guid* definitionGuid,
                           ElementPropertyRecord* property) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  auto subjects = [&] { return std::vector<std::string>{GuidSubject(elementGuid), DefinitionSubject(host->project, definitionGuid)}; };
  return ThroughGate<FvSlot_GetPropertyValue>(*host, subjects, token, [&]() -> HostError {
    const Project& project = host->project;
    std::size_t elementIndex = 0, definitionIndex = 0;
    if (HostError missing = FindElement(project, elementGuid, elementIndex); missing != FvErr_NoError) return missing;
    if (HostError missing = FindDefinition(project, definitionGuid, definitionIndex); missing != FvErr_NoError)
      return missing;
    if (property == nullptr) return FvErr_BadParameter;
    const Element& element = *project.elements[elementIndex];
    const Definition& definition = project.definitions[definitionIndex];
    // The definition record is filled before the status is decided, so it comes back even when the
    // definition is not available for the element.
    property->definition = lookup::DefinitionRecord(project, definitionIndex);
    const ElementValue* userValue = UserValue(element, definition.guid);
    bool available = lookup::AvailableFor(project, element)->allows[definitionIndex];
    property->status = available ? API_PropertyKnown : API_PropertyNotAvailable;
    // The user's value counts only when the definition is available. Available with a stored value
    // gives Known, isDefault false and that value; not available gives NotAvailable and the
    // definition's default, even if a value is stored.
    property->isDefault = !(available && userValue);
    property->value = convert::ToApi(property->isDefault ? definition.defaultValue : userValue->value);
    return FvErr_NoError;
  });
}

HostError GetPropertyValueString(API_Token token, const ElementPropertyRecord* property, Corbane::UniString* text) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  // The subject is the definition's name taken from the caller's record, or empty when there is no
  // record.
  auto subjects = [&] { return std::vector<std::string>{property ? convert::ToUtf8(property->definition.name) : std::string()}; };
  return ThroughGate<FvSlot_GetPropertyValueString>(*host, subjects, token, [&]() -> HostError {
    if (property == nullptr || text == nullptr) return FvErr_BadParameter;
    Definition definition = DisplayDefinition(property->definition);
    PropertyValue value = convert::FromApi(property->value);
    // A value that does not fit the record's own types is refused before any text is made.
    if (HostError unfit = checks::ValueFits(definition, value); unfit != FvErr_NoError) return unfit;
    *text = convert::ToUni(ValueDisplayText(definition, value));
    return FvErr_NoError;
  });
}

HostError SetProperty(API_Token token, const API_Guid* elementGuid, const ElementPropertyRecord* property) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  auto subjects = [&] { return std::vector<std::string>{GuidSubject(elementGuid),
                                    DefinitionSubject(host->project, property ? &property->definition.guid : nullptr)}; };
  return ThroughGate<FvSlot_SetProperty>(*host, subjects, token, [&]() -> HostError {
    // Checked first, so outside a command nothing else is looked up.
    if (HostError outside = RequireCommand<FvSlot_SetProperty>(*host); outside != FvErr_NoError) return outside;
    Project& project = host->project;
    std::size_t elementIndex = 0, definitionIndex = 0;
    if (HostError missing = FindElement(project, elementGuid, elementIndex); missing != FvErr_NoError) return missing;
    const API_Guid* definitionGuid = property ? &property->definition.guid : nullptr;
    if (HostError missing = FindDefinition(project, definitionGuid, definitionIndex); missing != FvErr_NoError)
      return missing;
    const Definition& definition = project.definitions[definitionIndex];
    // Availability is tested before editability, so a definition that is both unavailable and
    // read-only reports FvErr_NotAvailable.
    if (!lookup::AvailableFor(project, *project.elements[elementIndex])->allows[definitionIndex]) return FvErr_NotAvailable;
    if (!definition.editable) return FvErr_ReadOnly;
    // Only the write runs through AsHost, and only after every check above has passed.
    return AsHost([&] { return StoreValue(project, elementIndex, definition, *property); });
  });
}

}  // namespace fvhost::ops
