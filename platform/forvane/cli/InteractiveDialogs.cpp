/*
 * Stands in for the host's file dialog and alerts at the terminal. AskForFile reads paths until
 * one is accepted. OpenDialogAccepts makes that call by running a real Pellarin file dialog with a
 * FixedAnswer responder swapped in through ResponderSwap, so the dialog's own filter rules judge
 * the typed path. HoldAlert draws the alert in a text frame and waits for Enter.
 * AttachTerminalDialogs installs both as host callbacks that hold a reference to the terminal.
 */
#include "InteractiveDialogs.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Nostrel/Nostrel.hpp"
#include "Pellarin/Pellarin.hpp"

namespace fvcli {
namespace {

namespace fs = std::filesystem;

// Answers the one dialog it is put in front of with a fixed path.
class FixedAnswer final : public Pellarin::Responder {
 public:
  explicit FixedAnswer(const std::string& path) : path_(path) {}
  // Reports the fixed path as chosen, whatever the dialog's title or filters.
  bool ChooseFile(Pellarin::Int32, const Pellarin::UniString&, const Corbane::Array<Pellarin::FileFilter>&,
                  Nostrel::Location& chosen) override {
    chosen = Nostrel::Location::FromPathBytes(path_.c_str());
    return true;
  }
  // Any alert the dialog raises is answered with 1 without being shown.
  Pellarin::Int16 ShowAlert(Pellarin::Int16, const Pellarin::UniString&, const Pellarin::UniString&,
                            const Pellarin::UniString&, const Pellarin::UniString&, const Pellarin::UniString&,
                            const Pellarin::UniString&) override {
    return 1;
  }

 private:
  std::string path_;
};

// Puts a responder in place for one scope and gives the previous one back.
class ResponderSwap {
 public:
  // The destructor restores the previous responder, even when the scope is left by an exception.
  // Copying is deleted, so the restore happens only once.
  explicit ResponderSwap(Pellarin::Responder& responder) : previous_(Pellarin::GetResponder()) {
    Pellarin::SetResponder(&responder);
  }
  ~ResponderSwap() { Pellarin::SetResponder(previous_); }
  ResponderSwap(const ResponderSwap&) = delete;
  ResponderSwap& operator=(const ResponderSwap&) = delete;

 private:
  Pellarin::Responder* previous_;
};

// Only to tell the person why; whether the path is taken is the dialog's call.
std::string RefusalReason(const std::string& path, const DialogFilters& filters) {
  // The error_code overload keeps a missing or unreadable path from throwing; the status then
  // reports it as not existing.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return "There is no file at " + path + ".";
  if (fs::is_directory(status)) return path + " is a folder, not a file.";
  if (!fs::is_regular_file(status)) return path + " is not a regular file.";
  return path + " is not a file of the type asked for: " + FilterText(filters) + ".";
}

// Returns false on end of input or an empty line, either of which cancels the dialog. path is
// written only when a typed path is accepted.
bool AskForFile(Terminal& terminal, const std::string& title, const DialogFilters& filters, std::string& path) {
  std::ostream& out = terminal.out();
  out << "\nFile dialog: " << title << "\n"
      << "  Files of type: " << FilterText(filters) << "\n"
      << "  Type the path of the file and press Enter (an empty line cancels the dialog).\n";
  while (true) {
    const auto line = terminal.Ask("Path: ");
    if (!line) return false;
    const std::string typed = TypedPath(*line);
    if (typed.empty()) return false;
    if (OpenDialogAccepts(title, filters, typed)) {
      path = typed;
      return true;
    }
    out << "  " << RefusalReason(typed, filters) << " Type another path, or an empty line to cancel.\n";
  }
}

// The alert in a frame as wide as its longest line, or as the terminal,
// its lines broken between words to fit.
void HoldAlert(Terminal& terminal, int kind, const std::string& title, const std::string& message) {
  std::vector<std::string> lines{std::string(Pellarin::AlertKindName(static_cast<Pellarin::Int16>(kind))) + ": " + title,
                                 ""};
  std::istringstream text(message);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  std::size_t width = 0;
  for (const auto& line : lines) width = std::max(width, Columns(line));
  // Four columns go to "| " and " |". The width is capped to the terminal only when the terminal
  // is at least kNarrowest + 4 wide; otherwise the frame keeps its natural width.
  if (terminal.Columns() >= kNarrowest + 4) width = std::min(width, terminal.Columns() - 4);
  const std::string rule = "+" + std::string(width + 2, '-') + "+\n";
  std::ostream& out = terminal.out();
  out << rule;
  for (const auto& line : lines)
    for (const auto& row : WrappedLines(line, width))
      out << "| " << row << std::string(width - std::min(width, Columns(row)), ' ') << " |\n";
  out << rule;
  // The answer is ignored; end of input also continues.
  terminal.Ask("Press Enter to continue. ");
}

}  // namespace

std::string FilterText(const DialogFilters& filters) {
  // Two filters, Project with json and Text with txt, give "Project (*.json), Text (*.txt)".
  if (filters.empty()) return "any file";
  std::string text;
  for (const auto& [description, extension] : filters) {
    if (!text.empty()) text += ", ";
    text += description + " (*." + extension + ")";
  }
  return text;
}

std::string TypedPath(const std::string& line) {
  std::string path = Trimmed(line);
  // Quotes are stripped only as a matching pair at both ends, so "'a b.json'" gives a b.json.
  // "~/p.json" becomes HOME followed by "/p.json"; with HOME unset or empty, and for "~user"
  // forms, the path stays as typed.
  if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') && path.back() == path.front())
    path = path.substr(1, path.size() - 2);
  const char* home = std::getenv("HOME");
  if (path.rfind("~/", 0) == 0 && home != nullptr && *home != '\0') path = std::string(home) + path.substr(1);
  return path;
}

bool OpenDialogAccepts(const std::string& title, const DialogFilters& filters, const std::string& path) {
  // types is declared before dialog, so it outlives the dialog. swap is declared after answer, so
  // the previous responder is back in place before answer is destroyed.
  Nostrel::FileTypeManager types("terminal file dialog");
  Pellarin::FileDialog dialog(Pellarin::FileDialog::OpenFile);
  dialog.SetTitle(Corbane::UniString(title.c_str()));
  for (const auto& [description, extension] : filters)
    dialog.AddFilter(types.AddType(Nostrel::FileType(description.c_str(), extension.c_str(), 0, 0, 0)));
  FixedAnswer answer(path);
  ResponderSwap swap(answer);
  return dialog.Invoke();
}

void AttachTerminalDialogs(fvhost::Host& host, Terminal& terminal) {
  host.askFile = [&terminal](const std::string& title, const DialogFilters& filters, std::string& path) {
    return AskForFile(terminal, title, filters, path);
  };
  host.showAlert = [&terminal](int kind, const std::string& title, const std::string& message) {
    HoldAlert(terminal, kind, title, message);
  };
}

}  // namespace fvcli
