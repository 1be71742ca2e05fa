/*
 * Hooks two callbacks on the host so that each command prints one line as it starts and one with
 * its duration and outcome as it ends. Both closures share a single time point on the heap through
 * a shared_ptr, which keeps it alive after this function returns. The stream is captured by
 * reference, so it must outlive the host's use of the callbacks.
 */
#include "Progress.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

namespace fvcli {

std::string SecondsText(double seconds) {
  char text[32];
  // Below 10 seconds two decimals, otherwise one: 0.024 gives "0.02 s" and 12.34 gives "12.3 s".
  std::snprintf(text, sizeof text, seconds < 10 ? "%.2f s" : "%.1f s", seconds);
  return text;
}

void ShowCommandProgress(fvhost::Host& host, std::ostream& out, const std::string& indent) {
  using Clock = std::chrono::steady_clock;
  // Commands do not nest: the host refuses one while another runs, before it starts.
  auto started = std::make_shared<Clock::time_point>();
  host.commandStarted = [&out, indent, started](const std::string& name) {
    *started = Clock::now();
    out << indent << name << "..." << std::endl;
  };
  host.commandEnded = [&out, indent, started](const std::string& name, HostError result, bool undoStep) {
    const std::string took = SecondsText(std::chrono::duration<double>(Clock::now() - *started).count());
    out << indent << name << ": ";
    if (result != FvErr_NoError) {
      // When the host has no name for the code, the number itself is printed.
      const char* error = fvhost::ErrorName(result);
      out << "failed with " << (error != nullptr ? error : std::to_string(result)) << " after " << took
          << "; what it changed is undone";
    } else {
      out << "done in " << took << (undoStep ? "" : ", nothing changed");
    }
    out << std::endl;
  };
}

}  // namespace fvcli
