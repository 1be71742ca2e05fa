// Step 4's body: the host's own importers read the configuration file the
// user chose at the start of the run, classifications first, then
// properties. The plug-in never parses the file; it hands over the whole text.

#include "host/HostApi.hpp"
#include "host/Report.hpp"
#include "run/Config.hpp"
#include "run/RunStatus.hpp"
#include "schema/ConfigurationFile.hpp"

namespace quarnel {

namespace {

constexpr Corbane::Int32 ClassificationMergeMode = 1;
constexpr Corbane::Int32 ClassificationConflictMode = 0;
constexpr Corbane::Int32 PropertyImportMode = 0;

}  // namespace

ConfigurationChoice Config::chooseConfiguration() { return ChooseConfiguration(); }

HostError Config::importSchemaFile() {
  importPropertiesAndClassificationsStatus = Outcome::Failed;
  // A run reaches this step only with the file read; without it, nothing is
  // imported and the command fails, so that nothing is restored.
  if (!chosenConfiguration.held) {
    Report(FvErr_General, "Import Properties and Classifications: no configuration file was read");
    return FvErr_General;
  }
  const Corbane::UniString& text = chosenConfiguration.text;
  const HostError classificationError =
      host::ImportClassifications(text, ClassificationMergeMode, ClassificationConflictMode);
  if (classificationError != FvErr_NoError) {
    Report(classificationError, "Import Classifications: Failed with Error Code: %d");
    importPropertiesAndClassificationsStatus = Outcome::ClassificationsFailed;
    return classificationError;
  }
  const HostError propertyError = host::ImportProperties(text, PropertyImportMode);
  if (propertyError != FvErr_NoError) {
    Report(propertyError, "Import Properties: Failed with Error Code: %d");
    importPropertiesAndClassificationsStatus = Outcome::PropertiesFailed;
    return propertyError;
  }
  importPropertiesAndClassificationsStatus = Outcome::Done;
  return FvErr_NoError;
}

}  // namespace quarnel
