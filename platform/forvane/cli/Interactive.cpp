/*
 * Runs a menu-driven session at the terminal over one loaded project. On each turn
 * InteractiveSession rebuilds its choices from the host's menus and its undo and redo state, shows
 * them, reads one line through the Terminal and runs the command picked. saved_ holds a copy of
 * the project as last saved, and comparing against it marks unsaved changes. RunInteractive wraps
 * the output, hooks the terminal dialogs and command progress into the host, runs the session,
 * then clears those host callbacks. DecideInteractive chooses between this session and a scripted
 * run.
 */
#include "Interactive.hpp"

#include <cctype>
#include <new>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <vector>

#include "ForvaneHost/ProjectFile.hpp"
#include "InteractiveDialogs.hpp"
#include "InteractiveListing.hpp"
#include "InteractiveTerminal.hpp"
#include "Listing.hpp"
#include "Progress.hpp"

namespace fvcli {
namespace {

namespace fs = std::filesystem;

std::string ProjectSize(const fvhost::Project& project) {
  return Count(project.groups.size(), "property group") + ", " + Count(project.definitions.size(), "definition") +
         ", " + Count(project.elements.size(), "element");
}

std::string MenuItemLabel(const fvhost::Menu& menu, const fvhost::MenuItem& item) {
  std::string label = menu.title + " > " + item.text;
  if (!item.icon.empty()) label += " [icon " + item.icon + "]";
  return label;
}

// A person at the terminal working on one project: the add-ons' items by
// number, the host's own commands by letter, until they quit.
class InteractiveSession {
 public:
  // saved_ starts as a copy of the loaded project, so a fresh session shows no unsaved changes.
  InteractiveSession(fvhost::Host& host, std::string projectFile, Terminal& terminal)
      : host_(host), file_(std::move(projectFile)), saved_(host.project()), terminal_(terminal), out_(terminal.out()) {}

  // The loop ends when quit_ is set by Quit or by end of input; the status is ExitDone in every
  // case, saved or not.
  int Run() {
    ShowWelcome();
    while (!quit_) {
      const std::vector<Choice> choices = Choices();
      ShowMenu(choices);
      const auto answer = terminal_.Ask("Choose " + KeyList(choices) + ": ");
      // No answer means end of input, such as Ctrl-D.
      if (!answer) {
        QuitAtEndOfInput();
        break;
      }
      if (const Choice* picked = Pick(*answer, choices)) Act(*picked);
    }
    return ExitDone;
  }

 private:
  // The add-ons' menu items are numbered; the host's own commands keep one
  // letter each, so that a command's key does not move when Undo or Redo
  // comes and goes.
  struct Choice {
    std::string key;
    std::string label;
    // Holds the session through this. The choices are local to one turn of Run's loop, so no act
    // outlives the turn it was built for.
    std::function<void()> act;
  };

  // Every command leaves the project as it was when memory runs out, so the session goes on with it.
  void Act(const Choice& choice) {
    try {
      choice.act();
    } catch (const std::bad_alloc&) {
      out_ << "Out of memory: \"" << choice.label << "\" was not done; the project is as it was before it.\n";
    }
  }

  // Compares the whole project with operator==, so undoing back to the saved state clears the
  // unsaved mark.
  bool Unsaved() const { return !(host_.project() == saved_); }

  // Menus without a handler are passed over. Numbers run on across menus: two items in the first
  // menu and one in the second get 1, 2 and 3. Each act captures the item's path and label by
  // value and runs the item through the host by path.
  std::vector<Choice> Choices() {
    std::vector<Choice> choices;
    for (const auto& menu : host_.menus()) {
      if (menu.handler == nullptr) continue;
      for (const auto& item : menu.items) {
        const std::string path = menu.title + "/" + item.text;
        const std::string label = MenuItemLabel(menu, item);
        choices.push_back({std::to_string(choices.size() + 1), label, [this, path, label] { RunMenuItem(path, label); }});
      }
    }
    // The label names the last entry of the undo list, the same name UndoStep reports once it is
    // undone.
    if (const auto undo = host_.UndoStepNames(); !undo.empty())
      choices.push_back({"u", "Undo \"" + undo.back() + "\"" + StepsLeft(undo.size()), [this] { UndoStep(); }});
    if (const auto redo = host_.RedoStepNames(); !redo.empty())
      choices.push_back({"r", "Redo \"" + redo.back() + "\"" + StepsLeft(redo.size()), [this] { RedoStep(); }});
    choices.push_back({"l", "List the project", [this] { ListTheProject(); }});
    choices.push_back({"p", "Session Report", [this] { ShowSessionReport(); }});
    choices.push_back({"s", "Save", [this] { SaveTo(file_); }});
    choices.push_back({"a", "Save as...", [this] { SaveAs(); }});
    choices.push_back({"q", "Quit", [this] { Quit(); }});
    return choices;
  }

  // A run of the command makes several undo steps; the user sees how many are left.
  static std::string StepsLeft(std::size_t steps) {
    // One step adds nothing; three give " (3 steps)".
    return steps == 1 ? std::string() : " (" + std::to_string(steps) + " steps)";
  }

  static std::string KeyList(const std::vector<Choice>& choices) {
    std::string keys;
    for (std::size_t i = 0; i < choices.size(); ++i)
      keys += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i].key;
    return keys;
  }

  void ShowWelcome() {
    out_ << "Forvane, interactive session\n"
         << "Project: " << file_ << " (" << ProjectSize(host_.project()) << ")\n";
    if (host_.addOns().empty()) out_ << "No add-on is loaded: the menu has only the host's own commands.\n";
    for (const auto& addOn : host_.addOns()) out_ << "Add-on: " << addOn.name << "\n";
    out_ << "Type the number or letter of a command and press Enter. Ctrl-D quits without saving.\n";
  }

  void ShowMenu(const std::vector<Choice>& choices) {
    out_ << "\n" << file_ << ": " << ProjectSize(host_.project()) << (Unsaved() ? " (unsaved changes)" : "") << "\n";
    for (const auto& choice : choices) out_ << "  " << choice.key << ") " << choice.label << "\n";
  }

  // The answer is trimmed and lower-cased, so " U " picks Undo. An empty answer picks nothing and
  // prints nothing, so the menu is simply shown again.
  const Choice* Pick(const std::string& answer, const std::vector<Choice>& choices) {
    std::string text = Trimmed(answer);
    if (text.empty()) return nullptr;
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& choice : choices)
      if (choice.key == text) return &choice;
    out_ << "\"" << Trimmed(answer) << "\" is not on the menu: type one of " << KeyList(choices) << ".\n";
    return nullptr;
  }

  void RunMenuItem(const std::string& menuSlashItem, const std::string& label) {
    // The report's length before the run marks where its new lines start.
    const std::size_t reportBefore = host_.ReportLines().size();
    out_ << "\nRunning " << label << "\n" << std::flush;
    // False when no menu item answers to the path any longer.
    if (!host_.RunMenuItem(menuSlashItem)) out_ << "That menu item is no longer there.\n";
    ShowNewReportLines(reportBefore);
  }

  void ShowNewReportLines(std::size_t from) {
    const auto& lines = host_.ReportLines();
    if (lines.size() == from) {
      out_ << "The Session Report has no new lines.\n";
      return;
    }
    std::string text = "New in the Session Report:\n";
    for (std::size_t i = from; i < lines.size(); ++i) text += "  " + lines[i] + "\n";
    terminal_.Page(text);
  }

  void ShowSessionReport() {
    std::ostringstream text;
    PrintSessionReport(host_.ReportLines(), text, "  ");
    terminal_.Page(text.str());
  }

  // A summary that fits a screen, then whatever part the person asks to see whole.
  void ListTheProject() {
    const fvhost::Project& project = host_.project();
    terminal_.Page(ProjectSummary(project));
    const std::size_t groups = project.groups.size();
    // Builds the hint for the prompt: no groups give nothing, one gives "1, " and four give "1 to
    // 4, ".
    const std::string keys = groups == 0 ? "" : groups == 1 ? "1, " : "1 to " + std::to_string(groups) + ", ";
    while (true) {
      const auto answer = terminal_.Ask("Show one whole: a group's number (" + keys +
                                        "c for the classification items, e for the elements), or Enter for the menu: ");
      // End of input counts as Enter and returns to the menu.
      const std::string word = answer ? Trimmed(*answer) : std::string();
      if (word.empty()) return;
      std::ostringstream text;
      if (word == "c" || word == "C") {
        ListClassificationSystems(project, text);
      } else if (word == "e" || word == "E") {
        ListElements(project, text);
      } else {
        const std::string::size_type digits = word.find_first_not_of("0123456789");
        // Only all-digit words shorter than 10 characters reach std::stoul, which then cannot
        // throw, since nine digits fit any unsigned long. For any other word, or when GroupWhole
        // gives an empty text, the refusal below is written instead.
        text << (digits == std::string::npos && word.size() < 10 ? GroupWhole(project, std::stoul(word)) : "");
        if (text.str().empty()) text << "\"" << word << "\" is not a group's number, c or e.\n";
      }
      terminal_.Page(text.str());
    }
  }

  void UndoStep() {
    // The names are read before Undo changes the list, so the reported name is that of the step
    // being undone.
    const auto names = host_.UndoStepNames();
    if (!names.empty() && host_.Undo()) out_ << "Undone: " << names.back() << "\n";
  }

  void RedoStep() {
    const auto names = host_.RedoStepNames();
    if (!names.empty() && host_.Redo()) out_ << "Redone: " << names.back() << "\n";
  }

  // saved_ and file_ change only when the write succeeds. A later Save then goes to the new path,
  // and a failed save keeps the unsaved mark.
  bool SaveTo(const std::string& path) {
    std::string error;
    if (!fvhost::SaveProjectFile(host_.project(), path, error)) {
      out_ << "Not saved: " << error << "\n";
      return false;
    }
    saved_ = host_.project();
    file_ = path;
    out_ << "Saved " << path << "\n";
    return true;
  }

  void SaveAs() {
    const auto line = terminal_.Ask("Save as (the path of a .json file; an empty line cancels): ");
    // TypedPath trims, drops matching quotes and expands ~/. End of input counts as an empty line
    // and cancels.
    std::string path = line ? TypedPath(*line) : std::string();
    std::error_code error;
    if (path.empty() || fs::is_directory(path, error)) {
      out_ << (path.empty() ? "" : path + " is a folder. ") << "Not saved.\n";
      return;
    }
    // As a desktop save dialog does: a name typed without an extension gets the project's.
    if (fs::path(path).extension().empty()) path += ".json";
    // Declining, or end of input, leaves the existing file alone.
    if (fs::exists(path, error) && !Confirm(path + " exists. Replace it? (y/n) ")) {
      out_ << "Not saved.\n";
      return;
    }
    SaveTo(path);
  }

  bool Confirm(const std::string& question) {
    const auto answer = terminal_.Ask(question);
    // Only y, Y and yes agree; anything else, end of input included, counts as no.
    return answer && (Trimmed(*answer) == "y" || Trimmed(*answer) == "Y" || Trimmed(*answer) == "yes");
  }

  // Asks only when there are unsaved changes. n quits, y saves and quits only if the save worked,
  // and Enter or any other answer returns to the menu with quit_ unchanged.
  void Quit() {
    if (!Unsaved()) {
      quit_ = true;
      return;
    }
    const auto answer =
        terminal_.Ask("The project has unsaved changes. Save them before quitting? (y: save and quit, n: quit "
                      "without saving, Enter: back to the menu) ");
    if (!answer) return QuitAtEndOfInput();
    const std::string word = Trimmed(*answer);
    if (word == "n" || word == "N" || word == "no") {
      out_ << "Quitting without saving; " << file_ << " is as it was last saved.\n";
      quit_ = true;
    } else if (word == "y" || word == "Y" || word == "yes") {
      quit_ = SaveTo(file_);
    }
  }

  void QuitAtEndOfInput() {
    if (Unsaved())
      out_ << "End of input: quitting without saving. The changes since the last save are lost; " << file_
           << " is as it was.\n";
    else
      out_ << "End of input: quitting.\n";
    quit_ = true;
  }

  fvhost::Host& host_;
  std::string file_;
  fvhost::Project saved_;
  Terminal& terminal_;
  std::ostream& out_;
  bool quit_ = false;
};

}  // namespace

// Any option of a scripted run (--run, --undo above 0, --save, --list, --list-menus) rules out
// --interactive, so "--save out.json --interactive" is refused. Without any of them the session is
// chosen on a terminal; off a terminal invocation.interactive is left as given.
bool DecideInteractive(Invocation& invocation, bool onTerminal, std::ostream& err) {
  const bool scripted = !invocation.runs.empty() || invocation.undo > 0 || !invocation.save.empty() ||
                        invocation.list || invocation.listMenus;
  if (invocation.interactive && scripted) {
    err << "forvane: --interactive does not go with --run, --undo, --save, --list or --list-menus\n";
    return false;
  }
  if (!scripted && onTerminal) invocation.interactive = true;
  return true;
}

// The wrapping buffer is declared first, so it outlives the stream and the Terminal that write
// through it. The host callbacks are reset to null before returning, since the dialog callbacks
// hold a reference to terminal, which ends with this function. The final flush pushes out the text
// the buffer still holds.
int RunInteractive(fvhost::Host& host, const std::string& projectFile, std::istream& in, std::ostream& out,
                   TerminalSize size) {
  WrappingBuffer wrapping(out, size.columns);
  std::ostream wrapped(&wrapping);
  Terminal terminal(in, wrapped, size);
  AttachTerminalDialogs(host, terminal);
  ShowCommandProgress(host, wrapped, "  ");
  const int status = InteractiveSession(host, projectFile, terminal).Run();
  host.askFile = nullptr;
  host.showAlert = nullptr;
  host.commandStarted = nullptr;
  host.commandEnded = nullptr;
  wrapped.flush();
  return status;
}

}  // namespace fvcli
