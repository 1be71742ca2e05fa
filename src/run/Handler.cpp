#include "run/Handler.hpp"

#include "expressions/SnapshotStore.hpp"
#include "host/Report.hpp"
#include "run/Config.hpp"
#include "run/FinalAlert.hpp"
#include "run/RunStatus.hpp"
#include "schema/ConfigurationFile.hpp"
#include "values/DataFile.hpp"
#include "values/DataFileHold.hpp"

namespace quarnel {

namespace {

// Anything but a failure as a whole: Done, Partial, or either of step 4's
// failed imports.
bool Worked(Outcome outcome) noexcept { return outcome > Outcome::Failed; }

// Nothing was deleted: what steps 1 and 2 saved is let go, the data file
// with it, so that the run leaves nothing behind.
void LetGoOfWhatWasSaved() noexcept {
  EmptySnapshotStore();
  DiscardDataFile();
}

// The groups are deleted and the configuration did not come in: nothing is
// restored onto a project without them, and the user is told how to get
// everything back. The data file stays, with every value it holds.
void ReportTheWayBack() {
  Report(FvErr_NoError,
         "Import Properties and Classifications: the configuration was not imported, so nothing is restored; "
         "undoing \"Delete Property Groups\" gives back every deleted group with its expressions, option sets, "
         "defaults and values; the values the export wrote are also kept in ",
         Name(dataFileLocation.ToDisplayText()));
}

// A step outside an undoable command that memory cut short fails, with its
// line; what it answers then is `failed`.
template <class Step, class Result>
Result OrOutOfMemory(const char* stepName, Step step, Result failed) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(stepName);
    return failed;
  }
}

// The configuration is in hand before anything changes, and nothing is
// deleted that steps 1 and 2 did not save. Steps 1 to 3 run in order; the
// later ones only when what they build on worked.
RunOutcomes RunSteps(Config& config) {
  RunOutcomes o;
  o.configuration = OrOutOfMemory("Import IFC+SG Classifications and Properties",
                                  [&] { return config.chooseConfiguration(); }, ConfigurationChoice::Refused);
  if (o.configuration != ConfigurationChoice::Read) return o;
  o.exportExpressions = OrOutOfMemory("Export Expressions", [&] { return config.exportExpressions(); }, Outcome::Failed);
  o.exportPropertyValues =
      OrOutOfMemory("Export Property Values", [&] { return config.exportPropertyValues(); }, Outcome::Failed);
  // An export that memory cut short, even where it went on past the miss,
  // did not save all there is: nothing is deleted then either.
  if (!Worked(o.exportExpressions) || !Worked(o.exportPropertyValues) || RanOutOfMemory()) {
    Report(FvErr_NoError,
           "Import IFC+SG Classifications and Properties: nothing was deleted, since what the IFC property groups "
           "hold could not be saved first; the project is left as it was");
    LetGoOfWhatWasSaved();
    o.deleteProperties = Outcome::NotRun;
    return o;
  }
  o.deleteProperties = config.deleteProperties();
  if (!Worked(o.deleteProperties)) {
    LetGoOfWhatWasSaved();
    return o;
  }
  o.importSchema = config.importPropertiesAndClassifications();
  if (o.importSchema != Outcome::Done) {
    ReportTheWayBack();
    return o;
  }
  o.importExpressions = config.importExpressions();
  o.importPropertyValues = config.importPropertyValues();
  return o;
}

}  // namespace

void RunImport() {
  ResetRunStatus();
  ForgetOutOfMemory();
  // The configuration's text is the run's alone, however the run ends.
  struct ForgetsTheConfiguration {
    ~ForgetsTheConfiguration() { ForgetChosenConfiguration(); }
  } forgets;
  Config config;
  RunOutcomes outcomes = RunSteps(config);
  ForgetChosenConfiguration();
  outcomes.outOfMemory = RanOutOfMemory();
  // Memory ran out where no step could say so (a line lost, a file left): the run says it.
  if (outcomes.outOfMemory && !ReportedOutOfMemory())
    Report(FvErr_OutOfMemory,
           "Import IFC+SG Classifications and Properties: memory ran out during the run, so not all of its work may "
           "be done or said; error code: %d");
  ShowFinalAlert(ChooseFinalAlert(outcomes));
}

void RunGuarded(void (*run)()) noexcept {
  // The host's thread must never see an exception of ours. A run that ends
  // this way did not do all its work, and the user is told so; the steps it
  // finished stay as undo steps.
  HostError error = FvErr_General;
  try {
    run();
    return;
  } catch (const std::bad_alloc&) {
    error = FvErr_OutOfMemory;
  } catch (...) {
  }
  try {
    Report(error, "Import IFC+SG Classifications and Properties: Failed with error code: %d");
    ShowFinalAlert({AlertChoice::Failure});
  } catch (...) {
  }
}

HostError HandleMenuCommand(const API_MenuCallParams* params) {
  if (params == nullptr || params->menuResourceId != ImportMenuResourceId || params->itemIndex != ImportMenuItemIndex)
    return FvErr_NoError;
  RunGuarded(&RunImport);
  return FvErr_NoError;
}

}  // namespace quarnel
