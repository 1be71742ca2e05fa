// What the expression tests share: a snapshot taken in one host session and a
// restore run in another, as the import run does around the deletion and the
// configuration import, with each session's own faults.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "expressions/SnapshotStore.hpp"
#include "run/Config.hpp"
#include "run/RunStatus.hpp"
#include "support/host_options.hpp"
#include "support/in_process_host.hpp"
#include "support/project_builder.hpp"
#include "support/transcript_events.hpp"
#include "common/RowKey.hpp"

namespace expressions_test {

using testing_support::Code;
using testing_support::Fail;
using testing_support::InProcessHost;
using testing_support::ProjectBuilder;
using testing_support::Quiet;

// Starts from Quiet() and turns on call tracing, which Calls() needs to read from the transcript.
// The given fault rules are installed on the host.
inline fvhost::HostOptions Tracing(std::vector<fvhost::FaultRule> faults = {}) {
  fvhost::HostOptions options = Quiet();
  options.traceCalls = true;
  options.faults = std::move(faults);
  return options;
}

// Identical to Tracing; it exists only so tests that inject faults read as such.
inline fvhost::HostOptions Failing(std::vector<fvhost::FaultRule> faults) { return Tracing(std::move(faults)); }

inline Corbane::UniString U(const std::string& text) { return Corbane::UniString(text.c_str()); }
// Goes through ToCStr, so the text comes back exactly as that C string holds it.
inline std::string S(const Corbane::UniString& text) { return std::string(text.ToCStr().Get()); }

// Builds the key under which the saved tables store a definition's settings; tests use it to add
// to or query those tables directly.
inline quarnel::RowKey Key(const std::string& group, const std::string& definition) {
  return quarnel::RowKey(U(group), U(definition));
}

// Makes the definition a choice of options that show `displays` (single or
// multiple choice by `collectionType`), with the options at `chosen` as its
// default; no option chosen leaves the default undefined.
inline fvhost::Definition& Choice(ProjectBuilder& b, const fvhost::Guid& definition, std::int32_t collectionType,
                                  const std::vector<fvhost::Value>& displays, const std::vector<std::size_t>& chosen) {
  // Replaces any collection type, options and default the definition already had.
  fvhost::Definition& d = b.Def(definition);
  d.collectionType = collectionType;
  d.options.clear();
  // Each option gets a new guid, so two builds from the same displays never share keys.
  for (const fvhost::Value& display : displays) d.options.push_back({fvhost::NewGuid(), display, false, ""});
  d.defaultValue = {};
  // An empty `chosen` leaves the status Undefined and both `single` and `list` empty.
  d.defaultValue.status = chosen.empty() ? API_ValueUndefined : API_ValueNormal;
  // An index out of range makes `at` throw std::out_of_range. For a single choice each index
  // overwrites `single`, so only the last one counts.
  for (std::size_t i : chosen) {
    fvhost::Value key;
    key.type = API_VariantGuid;
    key.guid = d.options.at(i).key;
    if (collectionType == API_MultipleChoiceCollection)
      d.defaultValue.list.push_back(key);
    else
      d.defaultValue.single = key;
  }
  return d;
}

inline std::vector<fvhost::Value> TextOptions(const std::vector<std::string>& texts) {
  std::vector<fvhost::Value> displays;
  for (const std::string& text : texts) displays.push_back(ProjectBuilder::Text(text));
  return displays;
}

inline std::string Shown(const fvhost::Value& display) {
  switch (display.type) {
    case API_VariantInteger: return std::to_string(display.intValue);
    // std::to_string uses a fixed six-decimal form, so 0.5 becomes "0.500000".
    case API_VariantReal: return std::to_string(display.realValue);
    case API_VariantBoolean: return display.boolValue ? "True" : "False";
    // Every other type, text included, is shown by its `text` field.
    default: return display.text;
  }
}

// What the definition's default chose, by what its options show; "?" for a
// key that is no option of it.
inline std::vector<std::string> ChosenOptions(const fvhost::Definition& definition) {
  std::vector<fvhost::Value> keys = definition.defaultValue.list;
  // For any collection other than multiple choice, `single` is used as a one-element list. The
  // result therefore always has one entry, which may be "?" when the default matches no option.
  if (definition.collectionType != API_MultipleChoiceCollection) keys = {definition.defaultValue.single};
  std::vector<std::string> shown;
  for (const fvhost::Value& key : keys) {
    std::string text = "?";
    // There is no break, so if two options share a key, the last one decides the text.
    for (const fvhost::Option& option : definition.options)
      if (option.key == key.guid) text = Shown(option.display);
    shown.push_back(text);
  }
  return shown;
}

// The subjects of every `call` event of one operation, in call order.
inline std::vector<std::string> CallSubjects(const std::vector<std::string>& transcript, const std::string& op) {
  std::vector<std::string> subjects;
  // Only events of kind "call" are read; `op` falls back to "" when it is missing, so such events
  // are skipped.
  for (const nlohmann::json& event : testing_support::Events(transcript, "call")) {
    if (event.value("op", "") != op) continue;
    const nlohmann::json& subject = event["subject"];
    if (subject.is_string()) {
      subjects.push_back(subject.get<std::string>());
    } else if (subject.is_array() && !subject.empty() && subject[0].is_string()) {
      subjects.push_back(subject[0].get<std::string>());
    } else {
      // Any other subject form still adds an entry, so the count of subjects equals the count of
      // calls.
      subjects.push_back("");
    }
  }
  return subjects;
}

inline const fvhost::Definition* FindDefinition(const fvhost::Project& project, const std::string& group,
                                                const std::string& name) {
  // Matches the group by name and the definition by group guid and name, returning the first
  // match. If several groups share a name, each is searched in turn.
  for (const fvhost::Group& g : project.groups) {
    if (g.name != group) continue;
    for (const fvhost::Definition& d : project.definitions)
      if (d.group == g.guid && d.name == name) return &d;
  }
  return nullptr;
}

inline const fvhost::Option* FindOption(const fvhost::Definition& definition, const std::string& displayText) {
  // Compares only `display.text`, so options that display numbers or booleans are found only if
  // their `text` field happens to match.
  for (const fvhost::Option& option : definition.options)
    if (option.display.text == displayText) return &option;
  return nullptr;
}

inline std::vector<std::string> DisplayTexts(const Corbane::Array<API_SingleEnumerationVariant>& options) {
  std::vector<std::string> texts;
  // Reads `uniStringValue` from every option, whatever the type of its display variant.
  for (const auto& option : options) texts.push_back(S(option.displayVariant.uniStringValue));
  return texts;
}

inline std::vector<std::string> Texts(const Corbane::Array<Corbane::UniString>& texts) {
  std::vector<std::string> out;
  for (const auto& text : texts) out.push_back(S(text));
  return out;
}

// One snapshot session, then one restore session, each with its own host.
class SnapshotThenRestore : public ::testing::Test {
 protected:
  // The snapshot store and the run status are reached without any instance and are shared by all
  // tests, so both are cleared before each test.
  void SetUp() override {
    quarnel::EmptySnapshotStore();
    quarnel::ResetRunStatus();
  }
  void TearDown() override {
    // The host is destroyed before the store is emptied.
    host_.reset();
    quarnel::EmptySnapshotStore();
  }

  // The snapshot step's outcome code.
  int Snapshot(const fvhost::Project& before, fvhost::HostOptions options = Quiet()) {
    // The result is the outcome of exportExpressions as an int; every test here expects 1.
    Open(before, std::move(options));
    return static_cast<int>(quarnel::Config().exportExpressions());
  }

  // Runs the restore body as the "Import Expressions" command does.
  HostError Restore(const fvhost::Project& after, fvhost::HostOptions options = Tracing()) {
    // Opening replaces the snapshot's host, so only the saved tables carry data from one session
    // to the next.
    Open(after, std::move(options));
    // Resets the run status after the snapshot, so importExpressionsStatus reflects only this
    // restore.
    quarnel::ResetRunStatus();
    quarnel::Config config;
    // restoreExpressions runs inside the undoable command, and the HostError that the command
    // returns is what the test receives.
    auto body = [&config] { return config.restoreExpressions(); };
    return quarnel::host::CallUndoableCommand(U("Import Expressions"), body);
  }

  void Open(const fvhost::Project& project, fvhost::HostOptions options) {
    // Resetting first destroys the old host before the new one is built, so two hosts are never
    // alive at once.
    host_.reset();
    host_ = std::make_unique<InProcessHost>(project, std::move(options));
  }

  InProcessHost& host() { return *host_; }
  const fvhost::Project& project() { return host_->project(); }
  const std::vector<std::string>& Report() { return host_->Report(); }
  // Subjects of the traced calls of `op`; this needs a host opened with tracing on, as Restore's
  // default Tracing() is.
  std::vector<std::string> Calls(const std::string& op) { return CallSubjects(host_->Transcript(), op); }
  const fvhost::Definition& Definition(const std::string& group, const std::string& name) {
    const fvhost::Definition* d = FindDefinition(project(), group, name);
    // Throws std::logic_error with the group and name when the definition is missing, so the test
    // reports what it could not find.
    if (d == nullptr) throw std::logic_error("no definition " + group + "/" + name);
    // The reference points into the current host's project, and the next Open invalidates it.
    return *d;
  }

 private:
  std::unique_ptr<InProcessHost> host_;
};

}  // namespace expressions_test
