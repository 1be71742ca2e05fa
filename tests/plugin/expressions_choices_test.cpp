// Choices through the re-import: a multiple-choice default is found again by
// the texts of its options, and option sets of every value type come back
// with their defaults.
#include <gmock/gmock.h>

#include "expressions_fixture.hpp"

namespace expressions_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using quarnel::importExpressionsStatus;

class Choices : public SnapshotThenRestore {
 protected:
  // Status with a multiple-choice default of NEW and DEMOLISH, in that order.
  void SnapshotStatus() {
    // SnapshotStatus runs a whole snapshot session of its own; the restore that follows it opens a
    // new host.
    ProjectBuilder before;
    auto status = before.Definition(before.Group("Pset_WallCommon"), "Status");
    // Index 2 is NEW and index 0 is DEMOLISH, so the saved default lists NEW first, then DEMOLISH.
    Choice(before, status, API_MultipleChoiceCollection, TextOptions({"DEMOLISH", "EXISTING", "NEW", "TEMPORARY"}),
           {2, 0});
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // even when this fails.
    ASSERT_EQ(Snapshot(before.Build()), 1);
  }
};

// One re-import of Status. `importedDefault` holds indices into `offered` for the configuration's
// own default, `kept` the texts the restored default must choose, in order, `lines` the expected
// report, and `changes` the expected number of ChangePropertyDefinition calls.
struct ReofferedCase {
  const char* what;
  std::vector<std::string> offered;  // by the configuration, with keys of its own
  std::vector<std::size_t> importedDefault;
  std::vector<std::string> kept;
  std::vector<std::string> lines;
  std::size_t changes;
};

TEST_F(Choices, AMultipleChoiceDefaultKeepsEachOptionStillOfferedAndNamesTheOthers) {
  const std::string gone = "Import Default Values: option \"";
  const std::string ofStatus = "\" of Pset_WallCommon:Status is no longer offered; it is not restored in the "
                               "default value";
  // In the first case OTHER is offered but was never chosen, and the kept order follows the saved
  // default (NEW, DEMOLISH), not the offered order. In the third case `{1}` picks OTHER from
  // {"EXISTING", "OTHER"}, and with no change call it remains the default.
  const ReofferedCase cases[] = {
      {"all offered again", {"EXISTING", "NEW", "OTHER", "DEMOLISH"}, {}, {"NEW", "DEMOLISH"}, {}, 1},
      {"DEMOLISH withdrawn", {"EXISTING", "NEW", "OTHER"}, {}, {"NEW"}, {gone + "DEMOLISH" + ofStatus}, 1},
      {"both withdrawn: the configuration's default stays",
       {"EXISTING", "OTHER"},
       {1},
       {"OTHER"},
       {gone + "NEW" + ofStatus, gone + "DEMOLISH" + ofStatus,
        "Import Default Values: no option of the default value of Pset_WallCommon:Status is offered any more; the "
        "default value stays as the configuration made it"},
       0},
  };
  // SetUp runs once for the whole loop, so every case takes a fresh snapshot before its restore.
  for (const ReofferedCase& c : cases) {
    SCOPED_TRACE(c.what);
    SnapshotStatus();
    ProjectBuilder after;
    auto status = after.Definition(after.Group("Pset_WallCommon"), "Status");
    // Choice gives every option a new guid, so no key matches the snapshot's keys, and the options
    // can only be matched by their display texts.
    Choice(after, status, API_MultipleChoiceCollection, TextOptions(c.offered), c.importedDefault);

    EXPECT_EQ(Restore(after.Build()), FvErr_NoError);

    const fvhost::Definition& restored = Definition("Pset_WallCommon", "Status");
    EXPECT_THAT(ChosenOptions(restored), ElementsAreArray(c.kept));
    EXPECT_EQ(restored.defaultValue.status, API_ValueNormal);
    EXPECT_THAT(Report(), ElementsAreArray(c.lines));
    EXPECT_THAT(Calls("ChangePropertyDefinition"), SizeIs(c.changes));
    // The expected outcome is Done exactly when the case expects no report lines, and Partial
    // otherwise.
    EXPECT_EQ(importExpressionsStatus, c.lines.empty() ? quarnel::Outcome::Done : quarnel::Outcome::Partial);
  }
}

// Wraps each double as a real Value, to be used as the options of a choice.
std::vector<fvhost::Value> Reals(std::initializer_list<double> reals) {
  std::vector<fvhost::Value> values;
  for (double real : reals) values.push_back(ProjectBuilder::Real(real));
  return values;
}

// `chosen` holds indices into `options`. The definition is created with the value type of
// `options[0]`.
struct TypedChoiceCase {
  const char* what;
  std::int32_t collectionType;
  std::vector<fvhost::Value> options;
  std::vector<std::size_t> chosen;
  std::int32_t remadeType;  // the value type the configuration gives the definition
};

// The first four cases re-create the definition with its original value type. The last one
// re-creates reals as integers, and the host refuses that option set.
TEST_F(Choices, OptionsOfRealsAndBooleansComeBackWithTheirDefaultUnlessTheHostRefusesTheirType) {
  const std::vector<fvhost::Value> booleans = {ProjectBuilder::Boolean(true), ProjectBuilder::Boolean(false)};
  const TypedChoiceCase cases[] = {
      {"real, single choice", API_SingleChoiceCollection, Reals({0.5, 1.25, 2}), {1}, API_VariantReal},
      {"boolean, single choice", API_SingleChoiceCollection, booleans, {1}, API_VariantBoolean},
      {"real, multiple choice", API_MultipleChoiceCollection, Reals({0.5, 1.25, 2}), {2, 0}, API_VariantReal},
      {"boolean, multiple choice", API_MultipleChoiceCollection, booleans, {1}, API_VariantBoolean},
      {"reals, now integers", API_SingleChoiceCollection, Reals({0.5, 1.25}), {1}, API_VariantInteger},
  };
  for (const TypedChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectBuilder before;
    auto rating = before.Definition(before.Group("Pset_DoorCommon"), "Rating", c.options[0].type);
    // The chosen texts are read from the before project with the same Shown formatting that is
    // used after the restore, so the two lists compare equal whatever the number format.
    const auto chosen = ChosenOptions(Choice(before, rating, c.collectionType, c.options, c.chosen));
    ASSERT_EQ(Snapshot(before.Build()), 1);
    // A single choice takes its options from the snapshot; a multiple choice
    // has the configuration's options, with keys of their own.
    ProjectBuilder after;
    auto remade = after.Definition(after.Group("Pset_DoorCommon"), "Rating", c.remadeType);
    // Only the multiple-choice configuration brings options of its own, with no default; a
    // single-choice definition comes back with none.
    if (c.collectionType == API_MultipleChoiceCollection) Choice(after, remade, c.collectionType, c.options, {});
    const fvhost::Project imported = after.Build();

    EXPECT_EQ(Restore(imported), FvErr_NoError);

    // The kept default is checked only when the value type is unchanged; otherwise the report and
    // the untouched project are checked.
    if (c.remadeType == c.options[0].type) {
      EXPECT_THAT(ChosenOptions(Definition("Pset_DoorCommon", "Rating")), ElementsAreArray(chosen));
      EXPECT_THAT(Report(), IsEmpty());
    } else {
      // These lines quote the options as "0.5" and "1.25", which is not the std::to_string form
      // that Shown would give.
      EXPECT_THAT(Report(), testing::ElementsAre("Import Expressions and Option Sets: ChangePropertyDefinition "
                                                 "(Option Set) for property Pset_DoorCommon:Rating failed with error "
                                                 "code " + Code(FvErr_ValueDoesNotFit),
                                                 "Import Expressions and Option Sets: option set \"0.5\", \"1.25\" "
                                                 "of Pset_DoorCommon:Rating not restored"));
      // The failed change must leave the definition exactly as the configuration built it.
      EXPECT_TRUE(project() == imported);
    }
  }
}

}  // namespace
}  // namespace expressions_test
