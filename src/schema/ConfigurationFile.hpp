// The configuration file the user chose for a run. It is picked and read
// whole before the run changes anything, so that a Cancel or a file that
// cannot be read leaves the project as it was; step 4 then hands the text
// it holds to the host's importers.
#pragma once

#include "Nostrel/Nostrel.hpp"
#include "Corbane/UniString.hpp"

namespace quarnel {

enum class ConfigurationChoice {
  Read,       // the file is read and held
  Cancelled,  // the user chose no file
  Refused,    // the file is not handed to the host; its line says why
};

// Module storage, from the choice to the end of the run.
struct ChosenConfiguration {
  Nostrel::Location location;
  Corbane::UniString text;  // as the host's importers take it (ConfigurationText.hpp)
  bool held = false;
};
extern ChosenConfiguration chosenConfiguration;

// Shows the file dialog and reads the chosen file into chosenConfiguration.
ConfigurationChoice ChooseConfiguration();

// Gives up the text and its storage.
void ForgetChosenConfiguration() noexcept;

}  // namespace quarnel
