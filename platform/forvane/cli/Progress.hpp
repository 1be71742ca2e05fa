// A run's progress as it happens: each undoable command's name as it starts,
// and as it ends how long it took and how it ended, so that a long run is
// not silent until its end.
#pragma once

#include <iosfwd>
#include <string>

#include "ForvaneHost/Host.hpp"

namespace fvcli {

// "Delete Property Groups..." as a command starts; "Delete Property Groups:
// done in 0.02 s" (or what else it came to) as it ends. Each line after
// `indent`, flushed at once.
void ShowCommandProgress(fvhost::Host& host, std::ostream& out, const std::string& indent = "");

// "0.02 s", "3.4 s".
std::string SecondsText(double seconds);

}  // namespace fvcli
