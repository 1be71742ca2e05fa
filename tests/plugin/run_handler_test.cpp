// The menu command end to end: which calls it answers, the steps' order and
// gating, the final alert, and what a run leaves in the undo history.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "run_fixture.hpp"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace run_test;

// The failure alert's message, shared by the whole-run failure, the refused import, the failed
// removal and the exception tests.
const char* const failureMessage =
    "IFC-SG Classifications and Properties Import Failed!\nPlease check Session Report for details.";

// Four other menu and item pairs and a null params pointer must each return 0 with no host
// operation, no project change and no alert; OperationCalls is read before and compared after.
TEST(MenuHandler, AnotherMenuOrItemCallsNoHostOperation) {
  InProcessHost host(WallProject().Build());
  const fvhost::Project before = host.project();
  const long callsBefore = host.host().OperationCalls();
  EXPECT_EQ(RunMenu(32500, 2), 0);
  EXPECT_EQ(RunMenu(32500, 0), 0);
  EXPECT_EQ(RunMenu(32000, 1), 0);
  EXPECT_EQ(RunMenu(32501, 1), 0);
  EXPECT_EQ(quarnel::HandleMenuCommand(nullptr), 0);
  EXPECT_EQ(host.host().OperationCalls(), callsBefore);
  EXPECT_TRUE(host.project() == before);
  EXPECT_THAT(Alerts(host), IsEmpty());
}

TEST(ImportRun, ReplacesTheIfcGroupsAndLeavesTheOthers) {
  InProcessHost host(WallProject().Build());
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  EXPECT_EQ(RunMenu(), 0);
  // SGPset_Wall is gone, Pset_WallCommon comes from the configuration, and Office stays.
  EXPECT_THAT(GroupNames(host.project()), ElementsAre("Office", "Pset_WallCommon"));
  const auto alerts = Alerts(host);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Import Successful");
  // -3 is the kind of the full-success alert; the partial success uses -2.
  EXPECT_EQ(alerts[0].kind, -3);
  const auto commands = CommandNames(host);
  // Only the first two commands are checked: deletion comes before import, and any later command
  // is not compared.
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0], "Delete Property Groups");
  EXPECT_EQ(commands[1], "Import Properties and Classifications");
}

// The host refuses every argument it does not offer (modes, filters, masks,
// the element type), so a run whose calls all succeed passed each one as
// the host documents it; and no line of it asks for a dialog of its own.
TEST(ImportRun, PassesEveryArgumentAsTheHostTakesIt) {
  ProjectBuilder b = WallProject();
  const auto wall = b.Element("Wall", {"IfcWall"});
  // Gives the wall a FireRating value so the run has a value to export and restore.
  for (const fvhost::Definition& definition : b.project().definitions) {
    if (definition.name == "FireRating") b.Set(wall, definition.guid, "2HR");
  }
  // The read-only group also sends the run down the partial-success path; its call is the only one
  // left out of the zero-result check.
  fvhost::HostOptions options =
      Options({FailFor("DeletePropertyGroup", "SGPset_Wall", FvErr_ReadOnly)});
  // traceCalls records every host call as a "call" event with its op, subject and result.
  options.traceCalls = true;
  InProcessHost host(b.Build(), options);
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  RunMenu();
  std::set<std::string> operations;
  for (const auto& call : Events(host.Transcript(), "call")) {
    operations.insert(call.value("op", ""));
    if (call.value("op", "") != "DeletePropertyGroup" || call.value("subject", "") != "SGPset_Wall") {
      EXPECT_EQ(call.value("result", -1), 0) << call.dump();
    }
  }
  // A superset, because the run must at least reach listing the elements, both imports and the
  // report write.
  EXPECT_THAT(operations, testing::IsSupersetOf({"GetElemList", "GetElementHeader", "GetElementPropertyDefinitions",
                                                 "ImportClassifications", "ImportProperties", "WriteReport"}));
  // The default of true makes a report line without a dialog key fail as well.
  for (const auto& line : Events(host.Transcript(), "report")) EXPECT_EQ(line.value("dialog", true), false) << line.dump();
}

// The second report line of each whole-run failure below, after the line naming the failed call.
const char* const leftAsItWas =
    "Import IFC+SG Classifications and Properties: nothing was deleted, since what the IFC property groups hold "
    "could not be saved first; the project is left as it was";

// Nothing is deleted that was not saved: when the snapshot or the data file
// fails as a whole, the project, its undo history and the data folder stay as
// they were, and the user is told so.
TEST(ImportRun, WhatCannotBeSavedIsNeverDeleted) {
  // firstLine is compared exactly, so each case's wording must match the line the failing step
  // writes.
  struct Case {
    const char* what;
    std::vector<fvhost::FaultRule> faults;
    bool dataFileNameIsAFolder;
    std::string firstLine;
  };
  const Case cases[] = {
      {"the snapshot cannot list the definitions", {Fail("GetPropertyDefinitions", FvErr_General, 1)}, false,
       "Export Expressions: GetPropertyDefinitions failed Error Code: " + Code(FvErr_General)},
      {"the elements cannot be listed", {Fail("GetElemList", FvErr_General)}, false,
       "Export Property Values: GetElemList failed with Error Code: " + Code(FvErr_General)},
      {"a folder holds the data file's name", {}, true,
       "Export Property Values: CSV (data) File creation failed with Error Code: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchFolder data;
    // The data file the run writes in the special folder.
    const std::filesystem::path dataFile = data.path() / "IFC+SG_Properties.csv";
    // A folder with the data file's name makes the file's creation fail, with error code 0 in the
    // line.
    if (c.dataFileNameIsAFolder) std::filesystem::create_directory(dataFile);
    fvhost::HostOptions options = Options(c.faults);
    options.specialFolder = data.path().string();
    InProcessHost host(WallProject().Build(), options);
    const fvhost::Project before = host.project();
    ConfigFile file(WallConfiguration());
    Choose(host, file.path());
    RunMenu();
    EXPECT_TRUE(host.project() == before);
    // No command was started, so there is also no undo step to remove.
    EXPECT_THAT(CommandNames(host), IsEmpty());
    EXPECT_THAT(host.Report(), ElementsAre(c.firstLine, leftAsItWas));
    ASSERT_EQ(Alerts(host).size(), 1u);
    EXPECT_EQ(Alerts(host)[0].message, failureMessage);
    EXPECT_EQ(std::filesystem::is_directory(dataFile), c.dataFileNameIsAFolder);
    // Afterwards the folder holds only the directory the test made, or nothing at all.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), c.dataFileNameIsAFolder ? 1 : 0)
        << "neither the data file nor its lock is left";
  }
}

TEST(ImportRun, UndoingEveryStepGivesTheProjectBack) {
  InProcessHost host(WallProject().Build());
  const fvhost::Project before = host.project();
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  RunMenu();
  // Every step the run left is undone, at least the deletion and the import, and the project must
  // then equal the one before the run.
  const auto steps = host.host().UndoStepNames().size();
  ASSERT_GE(steps, 2u);
  for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(host.host().Undo());
  EXPECT_TRUE(host.project() == before);
}

// A cancelled command does nothing: no change, no undo step, no data file,
// no line and no alert.
TEST(ImportRun, CancelChangesNothingAndSaysNothing) {
  testing_support::ScratchFolder data;
  fvhost::HostOptions options = Options();
  options.specialFolder = data.path().string();
  // With calls traced, any host call made after the cancel would show up as an event.
  options.traceCalls = true;
  InProcessHost host(WallProject().Build(), options);
  const fvhost::Project before = host.project();
  Cancel(host);
  RunMenu();
  EXPECT_TRUE(host.project() == before);
  EXPECT_THAT(host.host().UndoStepNames(), IsEmpty());
  EXPECT_THAT(Events(host.Transcript(), "call"), IsEmpty());
  EXPECT_THAT(host.Report(), IsEmpty());
  EXPECT_THAT(Alerts(host), IsEmpty());
  // The data folder stays empty, so no data file was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 0);
}

TEST(ImportRun, GroupsThatCannotBeListedEndTheRunBeforeTheImport) {
  testing_support::ScratchFolder data;
  fvhost::HostOptions options = Options({Fail("GetPropertyGroups", FvErr_General)});
  options.specialFolder = data.path().string();
  InProcessHost host(WallProject().Build(), options);
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  RunMenu();
  // Listing the groups fails inside the deletion command, so that command runs but the import
  // command never starts.
  EXPECT_THAT(CommandNames(host), ElementsAre("Delete Property Groups"));
  // Nothing was deleted, so the data file goes.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 0);
  // The group-listing failure is reported under the removal step's name, with the host's error
  // code.
  EXPECT_THAT(host.Report(), Contains("Removing Property: GetPropertyGroups failed with error code: " +
                                      Code(FvErr_General)));
  const auto alerts = Alerts(host);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Import Failed!");
}

// A read-only group together with a refused import must still give the failure alert and not the
// partial success.
TEST(ImportRun, AFailedImportAfterAGroupStayedIsStillShownAsAFailure) {
  InProcessHost host(WallProject().Build(), Options({FailFor("DeletePropertyGroup", "SGPset_Wall", FvErr_ReadOnly),
                                                     Fail("ImportProperties", FvErr_NotOnSchema)}));
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  RunMenu();
  const auto alerts = Alerts(host);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Import Failed!");
  EXPECT_EQ(alerts[0].message, failureMessage);
}

// After the deletion, a configuration the host refuses restores nothing onto
// a project without the groups: the data file stays, the line says how to
// get everything back, and undoing the deletion does.
TEST(ImportRun, AnImportTheHostRefusesLeavesAWayBack) {
  // Each importer is refused in turn, and both must leave the same way back.
  for (const char* importer : {"ImportClassifications", "ImportProperties"}) {
    SCOPED_TRACE(importer);
    testing_support::ScratchFolder data;
    fvhost::HostOptions options = Options({Fail(importer, FvErr_NotOnSchema)});
    options.specialFolder = data.path().string();
    ProjectBuilder b = WallProject();
    // The element's value makes the export write something, so the data file has content to keep.
    b.Set(b.Element("Wall", {"IfcWall"}), b.project().definitions[0].guid, "2HR");
    InProcessHost host(b.Build(), options);
    const fvhost::Project before = host.project();
    ConfigFile file(WallConfiguration());
    Choose(host, file.path());
    RunMenu();
    EXPECT_THAT(CommandNames(host), ElementsAre("Delete Property Groups", "Import Properties and Classifications"));
    // The recovery line ends with this exact path.
    const std::string dataFile = (data.path() / "IFC+SG_Properties.csv").string();
    ASSERT_FALSE(host.Report().empty());
    EXPECT_EQ(host.Report().back(),
              "Import Properties and Classifications: the configuration was not imported, so nothing is restored; "
              "undoing \"Delete Property Groups\" gives back every deleted group with its expressions, option sets, "
              "defaults and values; the values the export wrote are also kept in " + dataFile);
    EXPECT_TRUE(std::filesystem::is_regular_file(dataFile));
    ASSERT_EQ(Alerts(host).size(), 1u);
    EXPECT_EQ(Alerts(host)[0].message, failureMessage);
    // One undo, of the deletion, is enough to get the starting project back.
    ASSERT_TRUE(host.host().Undo());
    EXPECT_TRUE(host.project() == before);
  }
}

// The only difference from a full success is the group that stayed, which gives kind -2 and a
// title that ends with an exclamation mark.
TEST(ImportRun, AGroupThatStayedWithEverythingElseKeptIsAPartialSuccess) {
  InProcessHost host(WallProject().Build(), Options({FailFor("DeletePropertyGroup", "SGPset_Wall", FvErr_ReadOnly)}));
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  RunMenu();
  const auto alerts = Alerts(host);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].kind, -2);
  EXPECT_EQ(alerts[0].title, "Import Successful!");
  EXPECT_EQ(alerts[0].message,
            "IFC-SG Classifications and Properties are Imported Successfully!\nOne or more Property Groups could not "
            "be deleted! Please check Session Report for details.");
  EXPECT_THAT(host.Report(), Contains("Removing Property: DeletePropertyGroup SGPset_Wall failed with error code: " +
                                      Code(FvErr_ReadOnly)));
}

// A command the host would not run: before, the removal and the value
// restore ended with an alert that sent the user to an empty Session Report.
TEST(ImportRun, ACommandTheHostDoesNotRunHasItsLineAndTheAlertSaysWhatWasLost) {
  ConfigFile file(WallConfiguration());
  // Fails CallUndoableCommand for the named command only, with the data file written next to the
  // configuration.
  const auto failing = [&file](const char* command) {
    fvhost::HostOptions options = Options({FailFor("CallUndoableCommand", command, FvErr_General)});
    options.specialFolder = file.folder();
    return options;
  };
  {
    // The braces end the removal host, so just one InProcessHost exists when the restore run
    // starts.
    InProcessHost removal(WallProject().Build(), failing("Delete Property Groups"));
    Choose(removal, file.path());
    RunMenu();
    EXPECT_THAT(removal.Report(), ElementsAre("Delete Property Groups: Failed with error code: " + Code(FvErr_General)));
    ASSERT_EQ(Alerts(removal).size(), 1u);
    EXPECT_EQ(Alerts(removal)[0].message, failureMessage);
  }
  InProcessHost restore(WallProject().Build(), failing("Import Property Values"));
  Choose(restore, file.path());
  RunMenu();
  const std::string dataFile = file.folder() + "/IFC+SG_Properties.csv";
  // When the value restore is refused, its line also says where the values are kept, and the file
  // stays there.
  EXPECT_THAT(restore.Report(), ElementsAre("Import Property Values: Failed with error code: " + Code(FvErr_General) +
                                            "; the values are kept in " + dataFile));
  EXPECT_TRUE(std::filesystem::is_regular_file(dataFile));
  ASSERT_EQ(Alerts(restore).size(), 1u);
  // The import itself counts as a success, so the alert says that and adds that the values were
  // not kept.
  EXPECT_EQ(Alerts(restore)[0].message,
            "IFC-SG Classifications and Properties are Imported Successfully!\nProperty Values are not retained! "
            "Please check Session Report for details.");
}

// RunGuarded catches what the callable throws, writes the general error code under the run's name,
// and shows the kind -1 failure alert; the host here starts with no project.
TEST(ImportRun, AnExceptionThatEndsARunLeavesALineAndTheFailureAlert) {
  InProcessHost host;
  quarnel::RunGuarded([] { throw std::length_error("a text past its bound"); });
  EXPECT_THAT(host.Report(),
              ElementsAre("Import IFC+SG Classifications and Properties: Failed with error code: " + Code(FvErr_General)));
  const auto alerts = Alerts(host);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].kind, -1);
  EXPECT_EQ(alerts[0].message, failureMessage);
}

// The run status values are globals and outlive a run, so the run must reset them itself; starting
// from Partial must still end with the full-success title.
TEST(ImportRun, EveryRunStartsWithItsRunStatusValuesAtZero) {
  InProcessHost host(WallProject().Build());
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  // What an earlier run might have left: partial restores would show as a partial success.
  quarnel::deletePropertiesStatus = quarnel::Outcome::Partial;
  quarnel::importExpressionsStatus = quarnel::Outcome::Partial;
  quarnel::importPropertyValuesStatus = quarnel::Outcome::Partial;
  RunMenu();
  const auto alerts = Alerts(host);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Import Successful");
}

}  // namespace
