// forvane when memory runs out: an allocation failed on purpose
// (--fail-allocation) or a real limit on the address space. The run ends as
// runs end, the command with the failure alert, and the project keeps its groups.
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_forvane.hpp"
#include "support/scratch_folder.hpp"
#include "test_files.hpp"

namespace cli_test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing_support::ReadText;
using testing_support::ScratchFolder;

std::set<std::string> GroupNames(const std::string& projectFile) {
  std::set<std::string> names;
  const nlohmann::json project = nlohmann::json::parse(ReadText(projectFile));
  for (const auto& group : project["propertyGroups"])
    names.insert(group["name"].get<std::string>());
  return names;
}

std::vector<nlohmann::json> Events(const std::string& transcript, const std::string& kind) {
  std::vector<nlohmann::json> events;
  std::istringstream lines(ReadText(transcript));
  for (std::string line; std::getline(lines, line);)
    if (auto event = nlohmann::json::parse(line); event["event"] == kind) events.push_back(event);
  return events;
}

struct ForvaneRun {
  ScratchFolder folder;
  std::string transcript = folder.File("events.jsonl");
  std::string saved = folder.File("saved.json");
  Outcome outcome;

  // `limit`: the address-space limit in bytes; `oldSave`: what the file to save holds before.
  ForvaneRun(const std::string& project, std::vector<std::string> more, const std::string& limit = "",
      const std::string& oldSave = "") {
    if (!oldSave.empty()) testing_support::WriteText(saved, oldSave);
    std::vector<std::string> arguments{project, "--run", kItem, "--choose", ExampleConfig(), "--special-folder",
                                       folder.File("data"), "--transcript", transcript, "--save", saved};
    arguments.insert(arguments.end(), more.begin(), more.end());
    if (limit.empty()) {
      outcome = RunForvane(arguments);
    } else {
      arguments.insert(arguments.begin(), {"--as=" + limit, ForvanePath()});
      outcome = cli_test::Run("/usr/bin/prlimit", arguments);
    }
  }
  std::vector<std::string> AlertTitles() const {
    std::vector<std::string> titles;
    for (const auto& alert : Events(transcript, "alert")) titles.push_back(alert["title"]);
    return titles;
  }
};

TEST(OutOfMemory, AFailedAllocationEndsTheCommandWithTheFailureAlertAndKeepsTheGroups) {
  const ForvaneRun plain(ExampleProject(), {"--quiet"});
  ASSERT_EQ(plain.outcome.status, 0) << plain.outcome.err;
  const auto memory = Events(plain.transcript, "memory");
  ASSERT_FALSE(memory.empty());
  const long count = memory.back()["allocations"];
  ASSERT_GT(count, 100);
  const std::set<std::string> groups = GroupNames(ExampleProject());
  // Early (the configuration), in the middle of the run, and among its last.
  for (long n : {5L, count / 3, (2 * count) / 3, count - 2}) {
    const ForvaneRun failed(ExampleProject(), {"--fail-allocation", std::to_string(n)});
    EXPECT_EQ(failed.outcome.status, 0) << n << ": " << failed.outcome.err;
    EXPECT_THAT(failed.outcome.out, HasSubstr("Import Failed!")) << n;
    EXPECT_THAT(failed.AlertTitles(), testing::ElementsAre("Import Failed!")) << n;
    const auto failures = Events(failed.transcript, "allocationFailure");
    ASSERT_EQ(failures.size(), 1u) << n;
    EXPECT_EQ(failures[0]["number"], n);
    EXPECT_THAT(failed.outcome.out, HasSubstr("(out of memory)")) << n << ": the Session Report says why";
    EXPECT_EQ(GroupNames(failed.saved), groups) << n;
  }
}

// A value of 3,000,000 characters under address-space limits around what the
// run needs: whatever runs out, forvane ends normally and says what it did
// not do, and a file --save could not write is left as it was.
TEST(OutOfMemory, ARealLimitOnMemoryNeverEndsForvaneAbnormally) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#else
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit";
  ScratchFolder folder;
  nlohmann::json project = nlohmann::json::parse(ReadText(ExampleProject()));
  for (auto& element : project["elements"])
    for (auto& value : element["values"])
      if (value["value"].is_string()) value["value"] = std::string(3'000'000, 'x');
  const std::string large = folder.Write("large.json", project.dump());
  for (const char* limit : {"55000000", "65000000", "75000000"}) {
    const ForvaneRun run(large, {"--quiet"}, limit, "the old file");
    EXPECT_NE(run.outcome.status, -1) << limit << ": ended by a signal";
    EXPECT_THAT(run.outcome.err, Not(HasSubstr("terminate"))) << limit;
    EXPECT_THAT(run.outcome.err, Not(HasSubstr("Corbane: out of memory"))) << limit;
    if (run.outcome.status != 0) {
      EXPECT_EQ(ReadText(run.saved), "the old file") << limit << ": " << run.outcome.err;
    }
  }
#endif
}

}  // namespace
}  // namespace cli_test
