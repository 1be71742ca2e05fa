// The wrappers of the undoable steps: how command result and run status turn
// into the outcome, and what they report, also with a host that cannot run
// the command at all.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run/Outcome.hpp"
#include "values/DataFile.hpp"
#include "run_fixture.hpp"

namespace {

using ::testing::ElementsAre;
using namespace run_test;

constexpr HostError failed = FvErr_General;

struct OutcomeCase {
  HostError result;
  int status;
  int outcome;
};

// A status of 2 passes through whatever the result. A result of 0 turns status 0, 1 or -3 into 1.
// A failed result with status 0 gives 0, and so does the missing-operation code.
TEST(WrapperOutcome, GroupRemovalIsCompleteOnlyWhenTheCommandRanAndNothingFailed) {
  const OutcomeCase cases[] = {
      {0, 0, 1}, {0, 1, 1}, {0, -3, 1}, {0, 2, 2}, {failed, 0, 0}, {failed, 2, 2}, {FvErr_MissingOperation, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quarnel::DeletePropertiesOutcome(c.result, static_cast<quarnel::RunStatus>(c.status)),
              static_cast<quarnel::Outcome>(c.outcome))
        << "result " << c.result << " status " << c.status;
}

// With result 0, status -1 becomes 1 while 0, 1, 2 and 3 stay as they are. With a failed result,
// every status is kept, even -1.
TEST(WrapperOutcome, ImportStepsKeepTheStatusUnlessTheCommandRanAndItIsOneOrNegative) {
  const OutcomeCase cases[] = {
      {0, 0, 0},      {0, 1, 1},      {0, 2, 2},      {0, 3, 3},       {0, -1, 1},
      {failed, 0, 0}, {failed, 1, 1}, {failed, 2, 2}, {failed, 3, 3}, {failed, -1, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quarnel::ImportOutcome(c.result, static_cast<quarnel::RunStatus>(c.status)),
              static_cast<quarnel::Outcome>(c.outcome))
        << "result " << c.result << " status " << c.status;
}

// The host result takes no part here. Status 0 gives 0 and 2 gives 2, while every other status in
// the table (1, 3, -1, 127) becomes 1.
TEST(WrapperOutcome, ValueImportCountsOnlyTheStatus) {
  const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {1, 1}, {3, 1}, {-1, 1}, {127, 1}};
  for (const auto& [status, outcome] : cases)
    EXPECT_EQ(quarnel::ImportPropertyValuesOutcome(static_cast<quarnel::RunStatus>(status)),
              static_cast<quarnel::Outcome>(outcome))
        << status;
}

// The second argument to Options names an operation the host lacks, so every wrapper's
// CallUndoableCommand fails with FvErr_MissingOperation before its step runs.
class WrappersWithoutUndo : public ::testing::Test {
 protected:
  WrappersWithoutUndo() : host(WallProject().Build(), Options({}, {"CallUndoableCommand"})) {
    // The run status lives outside any one Config, so it is reset here to keep an earlier test's
    // status from changing these outcomes.
    quarnel::ResetRunStatus();
  }
  InProcessHost host;
  quarnel::Config config;
};

TEST_F(WrappersWithoutUndo, GroupRemovalFailsWithItsLineAndChangesNothing) {
  // The whole project is copied so that the comparison below catches any change, not just to the
  // groups.
  const fvhost::Project before = host.project();
  EXPECT_EQ(config.deleteProperties(), quarnel::Outcome::Failed);
  EXPECT_THAT(host.Report(), ElementsAre("Delete Property Groups: Failed with error code: " + Code(FvErr_MissingOperation)));
  EXPECT_TRUE(host.project() == before);
}

TEST_F(WrappersWithoutUndo, SchemaImportFailsWithItsLineAndShowsNoDialog) {
  EXPECT_EQ(config.importPropertiesAndClassifications(), quarnel::Outcome::Failed);
  EXPECT_THAT(host.Report(), ElementsAre("Import Properties and Classifications: Failed with error code: " +
                                         Code(FvErr_MissingOperation)));
  EXPECT_TRUE(Events(host.Transcript(), "dialog").empty());
}

TEST_F(WrappersWithoutUndo, ExpressionRestoreFailsWithItsLine) {
  EXPECT_EQ(config.importExpressions(), quarnel::Outcome::Failed);
  EXPECT_THAT(host.Report(),
              ElementsAre("Import Expressions and Option sets failed with Error Code: " + Code(FvErr_MissingOperation)));
}

TEST_F(WrappersWithoutUndo, ValueImportFailsWithALineThatSaysWhereTheValuesAre) {
  // dataFileLocation is shared state that the value import's failure line reads and appends after
  // the error code.
  quarnel::dataFileLocation = Nostrel::Location(Corbane::UniString("/data/IFC+SG_Properties.csv"));
  EXPECT_EQ(config.importPropertyValues(), quarnel::Outcome::Failed);
  EXPECT_THAT(host.Report(), ElementsAre("Import Property Values: Failed with error code: " +
                                         Code(FvErr_MissingOperation) +
                                         "; the values are kept in /data/IFC+SG_Properties.csv"));
}

// Two commands reach the host, but only the one that succeeded leaves an undo step.
TEST(Wrappers, RunEachStepAsOneCommandUnderItsName) {
  InProcessHost host(WallProject().Build());
  quarnel::ResetRunStatus();
  quarnel::Config config;
  config.deleteProperties();
  // No configuration was read: the import fails, changes nothing and leaves no undo step.
  config.importPropertiesAndClassifications();
  EXPECT_THAT(CommandNames(host), ElementsAre("Delete Property Groups", "Import Properties and Classifications"));
  EXPECT_THAT(host.host().UndoStepNames(), ElementsAre("Delete Property Groups"));
  EXPECT_THAT(host.Report(), testing::Contains("Import Properties and Classifications: no configuration file was read"));
}

TEST(Wrappers, ACommandTheHostRefusesByNameIsReportedWithItsError) {
  // FailFor refuses only the command with this name, so the group removal before it still runs and
  // ends Done.
  InProcessHost host(WallProject().Build(),
                     Options({FailFor("CallUndoableCommand", "Import Properties and Classifications", FvErr_ReadOnly)}));
  quarnel::ResetRunStatus();
  quarnel::Config config;
  EXPECT_EQ(config.deleteProperties(), quarnel::Outcome::Done);
  EXPECT_EQ(config.importPropertiesAndClassifications(), quarnel::Outcome::Failed);
  EXPECT_THAT(host.Report(),
              ElementsAre("Import Properties and Classifications: Failed with error code: " + Code(FvErr_ReadOnly)));
  EXPECT_THAT(host.host().UndoStepNames(), ElementsAre("Delete Property Groups"));
}

}  // namespace
