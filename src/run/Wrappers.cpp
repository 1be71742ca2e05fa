// Steps 4 to 6: each runs its body as one undoable command and turns what the
// command returned and what the body recorded into the step's outcome. A
// step that ran out of memory failed whole, whatever its body recorded: the
// host rolled its command back.

#include "host/HostApi.hpp"
#include "host/Report.hpp"
#include "run/Config.hpp"
#include "run/Outcome.hpp"
#include "run/RunStatus.hpp"
#include "values/DataFile.hpp"
#include "values/DataFileHold.hpp"

namespace quarnel {

namespace {

template <class Body>
HostError RunAsCommand(const char* commandName, Body body) {
  try {
    return host::CallUndoableCommand(Corbane::UniString(commandName), body);
  } catch (const std::bad_alloc&) {  // no memory for the command's name: it never ran
    ReportOutOfMemory(commandName);
    return FvErr_OutOfMemory;
  }
}

// The status of a step whose command ran out of memory is Failed.
void FailedWhenOutOfMemory(HostError result, RunStatus& status) noexcept {
  if (result == FvErr_OutOfMemory) status = Outcome::Failed;
}

}  // namespace

Outcome Config::importPropertiesAndClassifications() {
  const HostError result =
      RunAsCommand("Import Properties and Classifications", [this] { return importSchemaFile(); });
  if (result != FvErr_NoError) Report(result, "Import Properties and Classifications: Failed with error code: %d");
  FailedWhenOutOfMemory(result, importPropertiesAndClassificationsStatus);
  return ImportOutcome(result, importPropertiesAndClassificationsStatus);
}

Outcome Config::importExpressions() {
  const HostError result = RunAsCommand("Import Expressions", [this] { return restoreExpressions(); });
  // verbatim: "Option sets"
  if (result != FvErr_NoError) Report(result, "Import Expressions and Option sets failed with Error Code: %d");
  FailedWhenOutOfMemory(result, importExpressionsStatus);
  return ImportOutcome(result, importExpressionsStatus);
}

Outcome Config::importPropertyValues() {
  bool ran = false;
  const HostError result = RunAsCommand("Import Property Values", [this, &ran] {
    ran = true;
    return restoreValuesFromDataFile();
  });
  // The body reads and deletes the data file; a command that never ran, or
  // that ran out of memory and was rolled back, left the user's values in
  // it, and the user needs to know where.
  if (result != FvErr_NoError && (!ran || result == FvErr_OutOfMemory)) {
    try {
      Report(result, "Import Property Values: Failed with error code: %d; the values are kept in ",
             Name(Corbane::UniString(PathText(dataFileLocation).Get())));
    } catch (const std::bad_alloc&) {
      NoteOutOfMemory();
    }
  }
  // The file stays where it is, with every value, and is no longer held.
  if (result == FvErr_OutOfMemory) dataFileHold.Release();
  FailedWhenOutOfMemory(result, importPropertyValuesStatus);
  return ImportPropertyValuesOutcome(importPropertyValuesStatus);
}

}  // namespace quarnel
