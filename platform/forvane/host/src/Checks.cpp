/*
 * Checks a property definition, and values for it, against the project before they are kept.
 * CheckChangedDefinition runs the code ranges, the name, the options, the expressions and the
 * default value in that order, and stops at the first error. It also changes the definition it is
 * given: a non-choice collection loses its options, and null option keys get fresh guids.
 * ChangeMayUnfitValues compares two states of one definition to tell whether stored element values
 * might stop fitting.
 */
#include "Checks.hpp"

#include <algorithm>
#include <cmath>

#include "ForvaneHost/Expression.hpp"
#include "Lookup.hpp"

namespace fvhost::checks {
namespace {

bool InRange(std::int32_t code, std::int32_t low, std::int32_t high) { return code >= low && code <= high; }

// The type must match exactly, and a real must also be finite, so NaN or infinity never fits.
HostError VariantFits(const Value& value, std::int32_t valueType) {
  if (value.type != valueType) return FvErr_ValueDoesNotFit;
  if (valueType == API_VariantReal && !std::isfinite(value.realValue)) return FvErr_ValueDoesNotFit;
  return FvErr_NoError;
}

// A choice stores an option key as a guid, so a display value of the right type is still refused
// here.
HostError OptionKeyFits(const Definition& definition, const Value& value) {
  if (value.type != API_VariantGuid) return FvErr_ValueDoesNotFit;
  bool known = std::any_of(definition.options.begin(), definition.options.end(),
                           [&](const Option& option) { return option.key == value.guid; });
  return known ? FvErr_NoError : FvErr_NotAnOption;
}

bool IsChoice(std::int32_t collectionType) {
  return collectionType == API_SingleChoiceCollection || collectionType == API_MultipleChoiceCollection;
}

HostError CheckCodes(const Definition& d) {
  // Bounds are inclusive, so a measureType one past API_MeasureAngle gives BadParameter.
  bool inRange = InRange(d.definitionType, API_StaticDefinition, API_CustomDefinition) &&
                 InRange(d.collectionType, API_SingleCollection, API_MultipleChoiceCollection) &&
                 InRange(d.valueType, API_VariantInteger, API_VariantBoolean) &&
                 InRange(d.measureType, API_MeasureDefault, API_MeasureAngle);
  return inRange ? FvErr_NoError : FvErr_BadParameter;
}

HostError CheckName(const Project& project, const Definition& changed) {
  if (changed.name.empty()) return FvErr_BadParameter;
  // Names only need to be unique within the definition's own group; the guid test skips the
  // definition itself, so keeping its name passes.
  for (std::size_t place : lookup::DefinitionsOf(project, changed.group)) {
    const Definition& other = project.definitions[place];
    if (other.guid != changed.guid && other.name == changed.name) return FvErr_NameTaken;
  }
  return FvErr_NoError;
}

HostError CheckOptions(Definition& changed) {
  for (auto& option : changed.options) {
    // Null keys are filled in before the duplicate scan below, so they are compared like any given
    // key.
    if (option.key.IsNull()) option.key = NewGuid();
    if (HostError fit = VariantFits(option.display, changed.valueType)) return fit;
  }
  // Pairwise comparison is quadratic in the number of options.
  for (std::size_t i = 0; i < changed.options.size(); ++i)
    for (std::size_t j = i + 1; j < changed.options.size(); ++j)
      if (changed.options[i].key == changed.options[j].key) return FvErr_BadParameter;
  return FvErr_NoError;
}

HostError CheckExpressions(const Project& project, const Definition& changed) {
  // With hasExpression false, stored expressions are not checked at all.
  if (!changed.hasExpression) return FvErr_NoError;
  for (const auto& stored : changed.expressions)
    if (HostError bad = CheckExpression(project, ExpressionCheckForm(stored))) return bad;
  return FvErr_NoError;
}

}  // namespace

HostError ValueFits(const Definition& definition, const PropertyValue& value) {
  // A status outside Null..Normal is refused; any other status below Normal fits without looking
  // at the value.
  if (!InRange(value.status, API_ValueNull, API_ValueNormal)) return FvErr_BadParameter;
  if (value.status != API_ValueNormal) return FvErr_NoError;
  switch (definition.collectionType) {
    case API_SingleCollection: return VariantFits(value.single, definition.valueType);
    case API_SingleChoiceCollection: return OptionKeyFits(definition, value.single);
    case API_ListCollection:
      for (const auto& item : value.list)
        if (HostError fit = VariantFits(item, definition.valueType)) return fit;
      return FvErr_NoError;
    case API_MultipleChoiceCollection:
      for (const auto& item : value.list)
        if (HostError fit = OptionKeyFits(definition, item)) return fit;
      return FvErr_NoError;
    default: return FvErr_ValueDoesNotFit;
  }
}

HostError CheckChangedDefinition(const Project& project, Definition& changed) {
  if (HostError bad = CheckCodes(changed)) return bad;
  if (HostError bad = CheckName(project, changed)) return bad;
  // Clearing before CheckOptions means a non-choice definition passes the option check trivially.
  if (!IsChoice(changed.collectionType)) changed.options.clear();  // options mean nothing there
  if (HostError bad = CheckOptions(changed)) return bad;
  if (HostError bad = CheckExpressions(project, changed)) return bad;
  // With an expression the basic value is not what the definition shows, so it is kept unchecked.
  if (changed.hasExpression) return FvErr_NoError;
  return ValueFits(changed, changed.defaultValue);
}

bool ChangeMayUnfitValues(const Definition& before, const Definition& after) {
  // Any change of value or collection type counts, whether or not an element holds a value.
  if (before.valueType != after.valueType || before.collectionType != after.collectionType) return true;
  // With the same types, a non-choice value can still fit, so only choices go on to compare keys.
  if (!IsChoice(after.collectionType)) return false;
  // A removed option key leaves element values naming it without an option.
  for (const auto& option : before.options)
    if (std::none_of(after.options.begin(), after.options.end(), [&](const Option& o) { return o.key == option.key; }))
      return true;
  return false;
}

}  // namespace fvhost::checks
