// Undoable commands and the undo history.
//
// A step keeps the whole project before and after the command. Copying a
// project copies its element pointers, not its elements: elements are shared
// and replaced, never changed in place (Project::MutableElement), so a
// snapshot of a large project costs one pointer per element.
#include <cstdio>
#include <new>

#include "HostInternal.hpp"
#include "HostState.hpp"
#include "Lookup.hpp"

namespace fvhost::internal {
namespace {

std::string CommandEvent(const std::string& name, HostError result, bool undoStep) {
  return JsonObject("command").Text("name", name).Number("result", result).Flag("undoStep", undoStep).Done();
}

}  // namespace

HostError HostState::RunCommand(const std::string& name, UndoableCommandProc proc, void* userData) {
  if (inCommand_ || proc == nullptr) {
    HostError refusal = inCommand_ ? FvErr_CommandRunning : FvErr_BadParameter;
    Corbane::OwnerScope hostMemory(Corbane::HostOwner);
    transcript.Add(CommandEvent(name, refusal, false));
    return refusal;
  }
  std::optional<Project> before;
  {
    Corbane::OwnerScope hostMemory(Corbane::HostOwner);
    before = project;
  }
  if (host.commandStarted) {
    Corbane::OwnerScope hostMemory(Corbane::HostOwner);
    host.commandStarted(name);
  }
  inCommand_ = true;
  HostError result = FvErr_General;
  try {
    result = proc(userData);
  } catch (...) {
    // An add-on must not throw into the host; if one does, its command fails whole.
    std::fprintf(stderr, "forvane: the command \"%s\" threw an exception; it is rolled back\n", name.c_str());
    result = FvErr_General;
  }
  inCommand_ = false;

  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  bool leavesStep = false;
  try {
    lookup::Settle(project);
    // A command that changed nothing leaves nothing to undo, as in any editor;
    // elements are compared by pointer first, so this costs little.
    const bool changed = result == FvErr_NoError && !(project == *before);
    if (changed) {
      // Everything that allocates comes before the history changes.
      UndoStep step{name, Project(), project};
      undo_.reserve(undo_.size() + 1);
      redo_.clear();
      step.before = std::move(*before);
      undo_.push_back(std::move(step));
      leavesStep = true;
    } else if (result != FvErr_NoError) {
      project = std::move(*before);
    }
  } catch (const std::bad_alloc&) {
    // No memory to keep the step: the command is rolled back whole.
    project = std::move(*before);
    result = FvErr_OutOfMemory;
  }
  transcript.Add(CommandEvent(name, result, leavesStep));
  if (host.commandEnded) host.commandEnded(name, result, leavesStep);
  return result;
}

// Moves the last step of `from` to `to` and makes the project what the step
// keeps there. What allocates comes first: running out of memory (which
// throws) leaves the project and both histories as they were.
bool HostState::MoveStep(std::vector<UndoStep>& from, std::vector<UndoStep>& to, bool undo) {
  if (inCommand_ || from.empty()) return false;
  Corbane::OwnerScope hostMemory(Corbane::HostOwner);
  UndoStep& step = from.back();
  Project restored = undo ? step.before : step.after;
  std::string event = JsonObject(undo ? "undo" : "redo").Text("name", step.name).Done();
  to.reserve(to.size() + 1);
  project = std::move(restored);
  to.push_back(std::move(step));
  from.pop_back();
  transcript.Add(event);
  return true;
}

bool HostState::Undo() { return MoveStep(undo_, redo_, true); }

bool HostState::Redo() { return MoveStep(redo_, undo_, false); }

std::vector<std::string> HostState::UndoStepNames() const {
  std::vector<std::string> names;
  for (const auto& step : undo_) names.push_back(step.name);
  return names;
}

std::vector<std::string> HostState::RedoStepNames() const {
  std::vector<std::string> names;
  for (const auto& step : redo_) names.push_back(step.name);
  return names;
}

void HostState::ClearUndoHistory() {
  undo_.clear();
  redo_.clear();
}

}  // namespace fvhost::internal
