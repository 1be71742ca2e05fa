// Property groups and definitions through the entry table: what each operation
// answers, and that a refused change leaves the whole project as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ForvaneHost/ProjectFile.hpp"
#include "host_test_support.hpp"

namespace {

using host_test::HostWithAddOn;
using host_test::Utf8;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::ProjectBuilder;

// Two groups, four definitions (three in Pset_WallCommon, Author in Project Notes), and one
// IfcWall element holding a value for each. Finish's options are Paint and Tile with Paint as
// default, and the element has chosen Tile. In project order the definitions are FireRating,
// Width, Finish and Author, indexes 0 to 3, which the tests below rely on.
struct WallProject {
  ProjectBuilder b;
  fvhost::Guid wall = b.Group("Pset_WallCommon");
  fvhost::Guid notes = b.Group("Project Notes");
  fvhost::Guid fire = b.Definition(wall, "FireRating");
  fvhost::Guid width = b.Definition(wall, "Width", API_VariantReal, API_MeasureLength);
  fvhost::Guid finish = b.Options(b.Definition(wall, "Finish"), {"Paint", "Tile"}, "Paint");
  fvhost::Guid author = b.Definition(notes, "Author");
  fvhost::Guid element = b.Element("Wall", {"IfcWall"});
  WallProject() {
    b.Set(element, fire, "2HR");
    b.Set(element, width, 0.2);
    b.SetOption(element, finish, "Tile");
    b.Set(element, author, "Someone");
  }
};

// Names in the array's order, so ElementsAre checks order as well as content.
std::vector<std::string> Names(const Corbane::Array<API_PropertyDefinition>& definitions) {
  std::vector<std::string> names;
  for (const auto& d : definitions) names.push_back(Utf8(d.name));
  return names;
}

// Asks for every definition (the null group guid means all) and picks the one with the given guid.
// A miss adds a non-fatal failure and returns a default record, so the calling test goes on.
API_PropertyDefinition Record(HostWithAddOn& h, const fvhost::Guid& definition) {
  Corbane::Array<API_PropertyDefinition> all;
  EXPECT_EQ(OP(h.host, GetPropertyDefinitions)(h.token, &APINullGuid, &all), FvErr_NoError);
  for (const auto& d : all)
    if (d.guid == definition) return d;
  ADD_FAILURE() << "no such definition";
  return {};
}

TEST(PropertyGroups, AreListedAndFoundByGuid) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  Corbane::Array<API_PropertyGroup> groups;
  groups.Push(API_PropertyGroup{});  // what was in the array goes
  ASSERT_EQ(OP(h.host, GetPropertyGroups)(h.token, &groups), FvErr_NoError);
  // Groups come back in the order the builder created them.
  ASSERT_EQ(groups.GetSize(), 2u);
  EXPECT_EQ(Utf8(groups[0].name), "Pset_WallCommon");
  EXPECT_EQ(groups[1].guid, p.notes);

  API_PropertyGroup group;
  group.guid = p.notes;
  ASSERT_EQ(OP(h.host, GetPropertyGroup)(h.token, &group), FvErr_NoError);
  EXPECT_EQ(Utf8(group.name), "Project Notes");
  group.guid = APINullGuid;
  // A null guid and an unknown guid are told apart: BadId for the first, NoSuchGroup for the
  // second.
  EXPECT_EQ(OP(h.host, GetPropertyGroup)(h.token, &group), FvErr_BadId);
  group.guid = fvhost::NewGuid();
  EXPECT_EQ(OP(h.host, GetPropertyGroup)(h.token, &group), FvErr_NoSuchGroup);
  EXPECT_EQ(OP(h.host, GetPropertyGroups)(h.token, nullptr), FvErr_BadParameter);
}

TEST(PropertyGroups, DeletingTakesItsDefinitionsAndTheirElementValuesAndNothingElse) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  auto before = h.project();
  // Outside a command the deletion is refused and the project stays equal to its copy.
  EXPECT_EQ(OP(h.host, DeletePropertyGroup)(h.token, &p.wall), FvErr_NotInCommand);
  EXPECT_EQ(h.project(), before);

  // The lambda runs inside a command, and its answer is the one checked against FvErr_NoError. The
  // bad-id and unknown-group calls inside must fail without spoiling the deletion that follows.
  ASSERT_EQ(h.InCommand("Delete", [&] {
    fvhost::Guid unknown = fvhost::NewGuid();
    EXPECT_EQ(OP(h.host, DeletePropertyGroup)(h.token, &APINullGuid), FvErr_BadId);
    EXPECT_EQ(OP(h.host, DeletePropertyGroup)(h.token, &unknown), FvErr_NoSuchGroup);
    return OP(h.host, DeletePropertyGroup)(h.token, &p.wall);
  }), FvErr_NoError);

  const auto& project = h.project();
  // Only Project Notes, its Author definition and the element's Author value remain; the wall
  // group's three definitions took their values with them.
  ASSERT_EQ(project.groups.size(), 1u);
  EXPECT_EQ(project.groups[0].name, "Project Notes");
  ASSERT_EQ(project.definitions.size(), 1u);
  EXPECT_EQ(project.definitions[0].name, "Author");
  ASSERT_EQ(project.elements[0]->values.size(), 1u);
  EXPECT_EQ(project.elements[0]->values[0].definition, p.author);
}

// The deleted groups leave the lists together, when the next call other than a
// deletion comes or the command ends; every call sees them gone at once.
TEST(PropertyGroups, DeletedInOneCommandAreGoneForEveryCallAndTheUndoBringsBackTheSameProject) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  // A full copy of the project, compared after the undo.
  const fvhost::Project before = h.project();
  ASSERT_EQ(h.InCommand("Delete", [&] {
    EXPECT_EQ(OP(h.host, DeletePropertyGroup)(h.token, &p.wall), FvErr_NoError);
    // Deleting the same group again in the same command already finds it gone.
    EXPECT_EQ(OP(h.host, DeletePropertyGroup)(h.token, &p.wall), FvErr_NoSuchGroup);
    API_PropertyGroup group;
    group.guid = p.wall;
    EXPECT_EQ(OP(h.host, GetPropertyGroup)(h.token, &group), FvErr_NoSuchGroup);
    ElementPropertyRecord property;
    // The element's FireRating value went with its definition, so reading it names the definition
    // as missing.
    EXPECT_EQ(OP(h.host, GetPropertyValue)(h.token, &p.element, &p.fire, &property), FvErr_NoSuchDefinition);
    Corbane::Array<API_PropertyDefinition> definitions;
    // The element's definitions are read from the same lists, so only Author is left.
    EXPECT_EQ(OP(h.host, GetElementPropertyDefinitions)(h.token, &p.element, 0, &definitions), FvErr_NoError);
    EXPECT_THAT(Names(definitions), ElementsAre("Author"));
    return OP(h.host, DeletePropertyGroup)(h.token, &p.notes);
  }), FvErr_NoError);
  // With both groups deleted, no definition and no element value is left.
  EXPECT_TRUE(h.project().groups.empty());
  EXPECT_TRUE(h.project().definitions.empty());
  EXPECT_TRUE(h.project().elements[0]->values.empty());

  ASSERT_TRUE(h.host.Undo());
  // The undo must restore an equal project, down to the same JSON text.
  EXPECT_EQ(h.project(), before);
  EXPECT_EQ(fvhost::ProjectToJson(h.project()), fvhost::ProjectToJson(before));
  API_PropertyGroup group;
  group.guid = p.wall;
  EXPECT_EQ(OP(h.host, GetPropertyGroup)(h.token, &group), FvErr_NoError);
  ASSERT_TRUE(h.host.Redo());
  // Redo repeats both deletions.
  EXPECT_TRUE(h.project().groups.empty());
}

TEST(PropertyDefinitions, AreListedAllInProjectOrderOrByGroup) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  Corbane::Array<API_PropertyDefinition> definitions;
  ASSERT_EQ(OP(h.host, GetPropertyDefinitions)(h.token, &APINullGuid, &definitions), FvErr_NoError);
  // With the null guid, all definitions come in project order across groups.
  EXPECT_THAT(Names(definitions), ElementsAre("FireRating", "Width", "Finish", "Author"));
  ASSERT_EQ(OP(h.host, GetPropertyDefinitions)(h.token, &p.notes, &definitions), FvErr_NoError);
  EXPECT_THAT(Names(definitions), ElementsAre("Author"));
  fvhost::Guid unknown = fvhost::NewGuid();
  EXPECT_EQ(OP(h.host, GetPropertyDefinitions)(h.token, &unknown, &definitions), FvErr_NoSuchGroup);

  API_PropertyDefinition finish = Record(h, p.finish);
  // A definition with options is reported as a single-choice collection whose option keys are
  // guids. The default Paint is given by the key of option 0.
  EXPECT_EQ(finish.collectionType, API_SingleChoiceCollection);
  ASSERT_EQ(finish.possibleEnumValues.GetSize(), 2u);
  EXPECT_EQ(Utf8(finish.possibleEnumValues[1].displayVariant.uniStringValue), "Tile");
  EXPECT_EQ(finish.possibleEnumValues[0].keyVariant.type, API_VariantGuid);
  EXPECT_EQ(finish.defaultValue.basicValue.singleVariant.guidValue, finish.possibleEnumValues[0].keyVariant.guidValue);
}

TEST(ChangePropertyDefinition, StoresTheDefinitionAndWritesTheStoredFormBack) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  API_PropertyDefinition finish = Record(h, p.finish);
  API_SingleEnumerationVariant stone;
  stone.displayVariant.type = API_VariantString;
  stone.displayVariant.uniStringValue = "Stone";
  finish.possibleEnumValues.Push(stone);  // a null key: the host gives it one
  finish.description = "How the wall is finished";
  ASSERT_EQ(h.InCommand("Change", [&] { return OP(h.host, ChangePropertyDefinition)(h.token, &finish); }),
            FvErr_NoError);
  // The call writes the stored form back into the record, so the pushed option now carries its
  // assigned guid key.
  ASSERT_EQ(finish.possibleEnumValues.GetSize(), 3u);
  EXPECT_FALSE(finish.possibleEnumValues[2].keyVariant.guidValue.IsNull());
  EXPECT_EQ(finish.possibleEnumValues[2].keyVariant.type, API_VariantGuid);
  // Index 2 in project order is Finish.
  const auto& stored = h.project().definitions[2];
  EXPECT_EQ(stored.description, "How the wall is finished");
  EXPECT_EQ(stored.options[2].key, finish.possibleEnumValues[2].keyVariant.guidValue);
  EXPECT_EQ(stored.options[2].display.text, "Stone");
  EXPECT_EQ(h.project().elements[0]->values.size(), 4u);  // the chosen Tile still fits
}

TEST(ChangePropertyDefinition, RefusesWhatCannotBeStoredAndChangesNothing) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  auto before = h.project();
  struct Case {
    const char* what;
    fvhost::Guid definition;
    std::function<void(API_PropertyDefinition&)> spoil;
    HostError expected;
  };
  std::vector<Case> cases = {
      {"empty name", p.fire, [](auto& d) { d.name = ""; }, FvErr_BadParameter},
      {"a name the group has", p.fire, [](auto& d) { d.name = "Width"; }, FvErr_NameTaken},
      {"collection code", p.fire, [](auto& d) { d.collectionType = 5; }, FvErr_BadParameter},
      {"value type code", p.fire, [](auto& d) { d.valueType = API_VariantGuid; }, FvErr_BadParameter},
      {"measure code", p.width, [](auto& d) { d.measureType = 0; }, FvErr_BadParameter},
      {"definition type code", p.width, [](auto& d) { d.definitionType = 3; }, FvErr_BadParameter},
      {"unknown group", p.fire, [](auto& d) { d.groupGuid = fvhost::NewGuid(); }, FvErr_NoSuchGroup},
      {"unknown guid", p.fire, [](auto& d) { d.guid = fvhost::NewGuid(); }, FvErr_NoSuchDefinition},
      {"null guid", p.fire, [](auto& d) { d.guid = APINullGuid; }, FvErr_BadId},
      {"unknown availability item", p.fire, [](auto& d) { d.availability.Push(fvhost::NewGuid()); }, FvErr_BadId},
      {"option of another type", p.finish,
       [](auto& d) { d.possibleEnumValues[0].displayVariant.type = API_VariantInteger; }, FvErr_ValueDoesNotFit},
      {"two options with one key", p.finish,
       [](auto& d) { d.possibleEnumValues[1].keyVariant = d.possibleEnumValues[0].keyVariant; }, FvErr_BadParameter},
      {"default not an option", p.finish,
       [](auto& d) { d.defaultValue.basicValue.singleVariant.guidValue = fvhost::NewGuid(); }, FvErr_NotAnOption},
      {"default of another type", p.width,
       [](auto& d) {
         // Making the default a normal value makes its type count, and a string cannot fit Width's
         // real type.
         d.defaultValue.basicValue.variantStatus = API_ValueNormal;
         d.defaultValue.basicValue.singleVariant.type = API_VariantString;
       },
       FvErr_ValueDoesNotFit},
      {"default not finite", p.width,
       [](auto& d) {
         // A real default must be finite; infinity is refused as not fitting.
         d.defaultValue.basicValue.variantStatus = API_ValueNormal;
         d.defaultValue.basicValue.singleVariant.doubleValue = std::numeric_limits<double>::infinity();
       },
       FvErr_ValueDoesNotFit},
      {"expression that does not parse", p.width,
       [](auto& d) {
         // With hasExpression set, the expression text is parsed, and "1 +" has no right operand.
         d.defaultValue.hasExpression = true;
         d.defaultValue.propertyExpressions.Push("1 +");
       },
       FvErr_BadExpression},
      {"expression naming a missing property", p.width,
       [](auto& d) {
         d.defaultValue.hasExpression = true;
         // No Height definition exists in Pset_WallCommon, so the reference cannot resolve.
         d.defaultValue.propertyExpressions.Push("###Property:Pset_WallCommon/Height### * 2");
       },
       FvErr_BadExpression},
  };
  // Each case spoils a fresh copy of the stored record. Because every refused change must leave
  // the project as it was, each copy starts from the same state.
  for (auto& c : cases) {
    API_PropertyDefinition record = Record(h, c.definition);
    c.spoil(record);
    // Starts at 0 so that a call that never ran cannot pass as the expected error.
    HostError result = 0;
    h.InCommand("Change", [&] {
      result = OP(h.host, ChangePropertyDefinition)(h.token, &record);
      return FvErr_NoError;  // the command succeeds; only the refused call must change nothing
    });
    EXPECT_EQ(result, c.expected) << c.what;
    // The refused call must leave the whole project equal to the copy, not merely its one
    // definition.
    EXPECT_EQ(h.project(), before) << c.what;
  }
  API_PropertyDefinition record = Record(h, p.fire);
  // Outside a command the answer is NotInCommand even for a null record, so the command check
  // comes before the parameter checks.
  EXPECT_EQ(OP(h.host, ChangePropertyDefinition)(h.token, &record), FvErr_NotInCommand);
  EXPECT_EQ(OP(h.host, ChangePropertyDefinition)(h.token, nullptr), FvErr_NotInCommand);
}

TEST(ChangePropertyDefinition, TakesExpressionsThatCheckAndDropsElementValuesThatNoLongerFit) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  API_PropertyDefinition width = Record(h, p.width);
  // Width's default becomes an expression over FireRating, which must still check after FireRating
  // changes type in the same command.
  width.defaultValue.hasExpression = true;
  width.defaultValue.propertyExpressions.Push("###Property:Pset_WallCommon/FireRating### + 1");
  API_PropertyDefinition fire = Record(h, p.fire);
  fire.valueType = API_VariantInteger;  // "2HR" is no integer
  fire.defaultValue.basicValue.singleVariant.type = API_VariantInteger;
  ASSERT_EQ(h.InCommand("Change", [&] {
    HostError first = OP(h.host, ChangePropertyDefinition)(h.token, &width);
    // The second change runs only if the first succeeded; otherwise the first error is the
    // lambda's answer.
    return first ? first : OP(h.host, ChangePropertyDefinition)(h.token, &fire);
  }), FvErr_NoError);
  // The expression is stored in the ### form it was given in.
  EXPECT_THAT(h.project().definitions[1].expressions, ElementsAre("###Property:Pset_WallCommon/FireRating### + 1"));
  const auto& values = h.project().elements[0]->values;
  // Of the element's four values only FireRating's "2HR" fails the new integer type, so three are
  // kept.
  ASSERT_EQ(values.size(), 3u);
  for (const auto& v : values) EXPECT_NE(v.definition, p.fire);
}

TEST(ChangePropertyDefinition, KeepsAvailabilityItemsThatNoClassificationHolds) {
  WallProject p;
  p.b.Classification("IFC+SG", {"IfcWall"});
  p.b.AvailableFor(p.fire, {"IfcWall", "IfcGone"});
  HostWithAddOn h(p.b.Build());
  API_PropertyDefinition fire = Record(h, p.fire);
  // The record lists only the one availability item a classification holds; IfcGone has none.
  ASSERT_EQ(fire.availability.GetSize(), 1u);
  ASSERT_EQ(h.InCommand("Change", [&] { return OP(h.host, ChangePropertyDefinition)(h.token, &fire); }), 0);
  // Writing the record back does not drop the stored IfcGone entry that the record could not show.
  EXPECT_THAT(h.project().definitions[0].availableFor, ElementsAre("IfcWall", "IfcGone"));
}

TEST(ChangePropertyDefinition, MovesTheDefinitionToAnotherGroupAndOtherItems) {
  WallProject p;
  p.b.Classification("IFC+SG", {"IfcWall", "IfcSlab"});
  HostWithAddOn h(p.b.Build());
  API_PropertyDefinition fire = Record(h, p.fire);
  fire.groupGuid = p.notes;
  fire.availability.Push(h.project().classificationSystems[0].items[1].guid);  // IfcSlab
  // A change can move the definition to another group and replace its availability in one call.
  ASSERT_EQ(h.InCommand("Change", [&] { return OP(h.host, ChangePropertyDefinition)(h.token, &fire); }), 0);

  Corbane::Array<API_PropertyDefinition> definitions;
  ASSERT_EQ(OP(h.host, GetPropertyDefinitions)(h.token, &p.notes, &definitions), FvErr_NoError);
  EXPECT_THAT(Names(definitions), ElementsAre("FireRating", "Author"));  // in project order
  ASSERT_EQ(OP(h.host, GetPropertyDefinitions)(h.token, &p.wall, &definitions), FvErr_NoError);
  EXPECT_THAT(Names(definitions), ElementsAre("Width", "Finish"));
  ASSERT_EQ(OP(h.host, GetElementPropertyDefinitions)(h.token, &p.element, 0, &definitions), FvErr_NoError);
  // Definitions with no availability items are listed for the element. FireRating is now available
  // only for IfcSlab, so it drops out.
  EXPECT_THAT(Names(definitions), ElementsAre("Width", "Finish", "Author"));  // the wall is no slab
}

TEST(CheckPropertyExpressionString, ChecksTheTextAsGivenInBracesForm) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  Corbane::UniString good("{Property:Pset_WallCommon/Width} * 2");
  Corbane::UniString stored("###Property:Pset_WallCommon/Width### * 2");
  Corbane::UniString missing("{Property:Pset_WallCommon/Depth}");
  // The checker takes the braces form only: the ### form that definitions store is refused here. A
  // missing Depth property is refused too.
  EXPECT_EQ(OP(h.host, CheckPropertyExpressionString)(h.token, &good), FvErr_NoError);
  EXPECT_EQ(OP(h.host, CheckPropertyExpressionString)(h.token, &stored), FvErr_BadExpression);
  EXPECT_EQ(OP(h.host, CheckPropertyExpressionString)(h.token, &missing), FvErr_BadExpression);
  EXPECT_EQ(OP(h.host, CheckPropertyExpressionString)(h.token, nullptr), FvErr_BadParameter);
}

TEST(Import, FailsOutsideACommandAndReportsTheImportersMessageKeepingNothing) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  auto before = h.project();
  Corbane::UniString broken("<Configuration><PropertyGroups>");
  // Importing outside a command is refused before the text is looked at.
  EXPECT_EQ(OP(h.host, ImportProperties)(h.token, &broken, 0), FvErr_NotInCommand);
  HostError classifications = 0, properties = 0;
  h.InCommand("Import", [&] {
    classifications = OP(h.host, ImportClassifications)(h.token, &broken, 1, 0);
    properties = OP(h.host, ImportProperties)(h.token, &broken, 0);
    return FvErr_NoError;
  });
  EXPECT_NE(classifications, FvErr_NoError);
  EXPECT_NE(properties, FvErr_NoError);
  // Both imports failed on the unclosed XML, and neither kept anything.
  EXPECT_EQ(h.project(), before);
  // Each failed import adds one report line, prefixed with the importer's name.
  ASSERT_EQ(h.host.ReportLines().size(), 2u);
  EXPECT_THAT(h.host.ReportLines()[0], testing::StartsWith("Import Classifications: "));
  EXPECT_THAT(h.host.ReportLines()[1], testing::StartsWith("Import Properties: "));
}

TEST(Import, CreatesWhatTheConfigurationHolds) {
  // An empty project, so everything found afterwards came from the XML.
  HostWithAddOn h;
  Corbane::UniString xml(
      "<Configuration><ClassificationSystems><ClassificationSystem name=\"IFC+SG\" version=\"1\">"
      "<Item id=\"IfcWall\" name=\"Wall\"/></ClassificationSystem></ClassificationSystems>"
      "<PropertyGroups><PropertyGroup name=\"Pset_WallCommon\">"
      "<PropertyDefinition name=\"FireRating\" valueType=\"String\" collectionType=\"SingleValue\" "
      "measureType=\"Default\"><DefaultValue>2HR</DefaultValue><AvailableFor item=\"IfcWall\"/></PropertyDefinition>"
      "</PropertyGroup></PropertyGroups></Configuration>");
  ASSERT_EQ(h.InCommand("Import", [&] {
    // Classifications go in first, and the property definition's AvailableFor names their IfcWall
    // item. The properties import runs only if that succeeded.
    HostError first = OP(h.host, ImportClassifications)(h.token, &xml, 1, 0);
    return first ? first : OP(h.host, ImportProperties)(h.token, &xml, 0);
  }), FvErr_NoError) << (h.host.ReportLines().empty() ? "" : h.host.ReportLines().back());
  ASSERT_EQ(h.project().groups.size(), 1u);
  ASSERT_EQ(h.project().definitions.size(), 1u);
  EXPECT_EQ(h.project().definitions[0].name, "FireRating");
  // A successful import writes no report line.
  EXPECT_TRUE(h.host.ReportLines().empty());
}

}  // namespace

// Every allocation of the call fails in turn: each time the call answers
// FvErr_OutOfMemory and the project is as it was; then it goes through.
TEST(OutOfMemory, AnOperationThatCannotAllocateAnswersSoAndChangesNothing) {
  WallProject p;
  HostWithAddOn h(p.b.Build());
  API_PropertyDefinition finish = Record(h, p.finish);
  finish.possibleEnumValues.Delete(1);  // Tile goes, and the element's Tile value with it
  finish.name = "Surface";
  const fvhost::Project before = h.project();
  // Starts as OutOfMemory so the loop runs at least once, and stops at the first answer that is
  // not OutOfMemory.
  HostError result = FvErr_OutOfMemory;
  int failures = 0;
  // Attempt n makes the n-th allocation fail, so one attempt is made for each allocation the call
  // performs.
  for (std::int64_t n = 1; result == FvErr_OutOfMemory; ++n) {
    h.InCommand("Change", [&] {
      // A fresh copy for each attempt, because a call can write its stored form back into the
      // record it was given.
      API_PropertyDefinition record = finish;
      Corbane::FailAllocation(n);
      result = OP(h.host, ChangePropertyDefinition)(h.token, &record);
      // Failing is switched off before the project comparison, which may allocate itself.
      Corbane::FailAllocation(0);
      if (result == FvErr_OutOfMemory) {
        ++failures;
        // Each out-of-memory answer must leave the project exactly as the copy taken before the
        // first attempt.
        EXPECT_TRUE(h.project() == before) << "allocation " << n;
      }
      return FvErr_NoError;
    });
    // Stops the loop if the change never succeeds.
    ASSERT_LT(n, 1000) << "the change never went through";
  }
  EXPECT_EQ(result, FvErr_NoError);
  EXPECT_GT(failures, 0) << "the change allocates nothing the test could fail";
  EXPECT_EQ(h.project().definitions[2].name, "Surface");
  // Tile's removal took the element's Tile choice, leaving three of four values.
  EXPECT_EQ(h.project().elements[0]->values.size(), 3u);

  Corbane::UniString line("a line");
  Corbane::FailAllocation(1);
  // With the first allocation failing, writing a report line answers OutOfMemory and stores
  // nothing.
  EXPECT_EQ(OP(h.host, WriteReport)(h.token, &line, 0), FvErr_OutOfMemory);
  Corbane::FailAllocation(0);
  EXPECT_TRUE(h.host.ReportLines().empty());
}
