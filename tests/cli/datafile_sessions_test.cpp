// Two forvane sessions of one user with one data folder. A run owns the data
// file from its export to its import; a run of the other session meanwhile
// touches nothing, says so, and changes nothing.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_forvane.hpp"
#include "support/scratch_folder.hpp"
#include "test_files.hpp"
#include "interactive_test.hpp"

namespace cli_test {
namespace {

using testing_support::ReadText;
using testing_support::ScratchFolder;

struct SharedFolder {
  ScratchFolder folder;
  std::string project = folder.Write("project.json", ReadText(ExampleProject()));
  std::string data = folder.File("data");
  std::string dataFile = data + "/IFC+SG_Properties.csv";
  std::string inUse = "Export Property Values: the data file " + dataFile +
                      " is in use by another session; the values are not written";
  std::string malformed = folder.Write("malformed.xml", "<Configuration>");
  SharedFolder() { std::filesystem::create_directory(data); }

  // Session A after a run whose configuration the host refused: its export
  // wrote the data file, its deletion took the groups, and nothing was restored.
  void RefusedRun(PseudoTerminal& a) const {
    ASSERT_TRUE(a.WaitFor("Choose 1, ")) << a.Unread();
    a.Type("1");
    ASSERT_TRUE(a.WaitFor("Path: ")) << a.Unread();
    a.Type(malformed);
    ASSERT_TRUE(a.WaitFor("Import Failed!")) << a.Unread();
    ASSERT_TRUE(a.WaitFor("Press Enter to continue. "));
    a.Type("");
    ASSERT_TRUE(a.WaitFor("Choose 1, u, l, p, s, a or q: ")) << a.Unread();
  }
  // One scripted run of session B; its Session Report and what it printed.
  Outcome RunB(const std::string& saved) const {
    const std::string report = folder.File("report-b.txt");
    Outcome run = RunForvane({ExampleProject(), "--run", kItem, "--choose", ExampleConfig(), "--special-folder", data,
                              "--report", report, "--save", saved});
    run.err = ReadText(report);
    return run;
  }
};

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A run whose import did not run keeps the data file, which holds the values
// the deletion took, until its session runs again or ends; the other
// session's run meanwhile touches nothing and deletes nothing.
TEST(TwoSessions, ARunWithoutItsImportOwnsTheDataFileUntilItsSessionRunsAgain) {
  SharedFolder shared;
  const std::string alone = shared.folder.File("alone.json");
  ASSERT_EQ(shared.RunB(alone).status, 0);  // what a run with no other session keeps
  PseudoTerminal a(ForvanePath(), {"project.json", "--special-folder", shared.data}, shared.folder.File(""));
  shared.RefusedRun(a);
  const std::string written = ReadText(shared.dataFile);
  const ino_t inode = InodeOf(shared.dataFile);
  ASSERT_FALSE(written.empty());

  const std::string b = shared.folder.File("b.json");
  const Outcome run = shared.RunB(b);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, testing::HasSubstr(shared.inUse + "\n"));
  EXPECT_THAT(run.out, testing::HasSubstr("Import Failed!"));
  EXPECT_EQ(RunForvane({"diff", ExampleProject(), b}).out, "(no changes)\n");
  EXPECT_EQ(ReadText(shared.dataFile), written);
  EXPECT_EQ(InodeOf(shared.dataFile), inode);

  a.Type("u");
  ASSERT_TRUE(a.WaitFor("Choose 1, ")) << a.Unread();
  a.Type("1");
  ASSERT_TRUE(a.WaitFor("Path: ")) << a.Unread();
  a.Type(ExampleConfig());
  ASSERT_TRUE(a.WaitFor("Import Successful!")) << a.Unread();
  ASSERT_TRUE(a.WaitFor("Press Enter to continue. "));
  a.Type("");
  ASSERT_TRUE(a.WaitFor("Choose 1, u, l, p, s, a or q: ")) << a.Unread();
  a.Type("s");
  ASSERT_TRUE(a.WaitFor("Saved project.json")) << a.Unread();
  a.Type("q");
  EXPECT_EQ(a.ExitStatus(), 0) << a.Unread();
  EXPECT_EQ(RunForvane({"diff", alone, shared.project}).out, "(no changes)\n");
  EXPECT_FALSE(std::filesystem::exists(shared.dataFile));
  EXPECT_FALSE(std::filesystem::exists(shared.dataFile + ".lock"));
}

TEST(TwoSessions, ARunWithoutItsImportHoldsTheDataFileUntilItsSessionEnds) {
  SharedFolder shared;
  const std::string alone = shared.folder.File("alone.json");
  ASSERT_EQ(shared.RunB(alone).status, 0);
  PseudoTerminal a(ForvanePath(), {"project.json", "--special-folder", shared.data}, shared.folder.File(""));
  shared.RefusedRun(a);

  EXPECT_THAT(shared.RunB(shared.folder.File("b.json")).err, testing::HasSubstr(shared.inUse));
  a.EndInput();
  EXPECT_EQ(a.ExitStatus(), 0) << a.Unread();
  const std::string b = shared.folder.File("b.json");
  EXPECT_THAT(shared.RunB(b).err, testing::Not(testing::HasSubstr(shared.inUse)));
  EXPECT_EQ(RunForvane({"diff", alone, b}).out, "(no changes)\n");
}

// One scripted run of the command with `prefix` before forvane on its command line.
Outcome RunUnder(const std::vector<std::string>& prefix, const SharedFolder& shared, const std::string& saved,
                 const std::string& report) {
  std::vector<std::string> arguments = prefix;
  for (const std::string& argument : {ForvanePath(), ExampleProject(), std::string("--run"), kItem,
                                      std::string("--choose"), ExampleConfig(), std::string("--special-folder"),
                                      shared.data, std::string("--report"), report, std::string("--save"), saved})
    arguments.push_back(argument);
  const std::string program = arguments.front();
  arguments.erase(arguments.begin());
  return Run(program, arguments);
}

// A data folder whose file system takes no locks: the run goes on without
// one, says so, keeps every value and leaves no lock file. Before, every run
// there failed its export and, with it, lost every value.
TEST(HostileLimits, AFolderWithoutLocksIsUsedWithoutOneAndLeavesNoLockFile) {
  SharedFolder shared;
  const std::string alone = shared.folder.File("alone.json");
  ASSERT_EQ(shared.RunB(alone).status, 0);
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string after = shared.folder.File("after.json"), report = shared.folder.File("report.txt");
  const Outcome run =
      RunUnder({"/usr/bin/env", "LD_PRELOAD=" + AddOnPath("no_locks"),
                std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0"},
               shared, after, report);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(ReadText(report), testing::HasSubstr("Export Property Values: the data file " + shared.dataFile +
                                                   " cannot be locked (its folder takes no locks); it is written "
                                                   "without a lock\n"));
  EXPECT_EQ(RunForvane({"diff", alone, after}).out, "(no changes)\n");
  EXPECT_TRUE(std::filesystem::is_empty(shared.data));
}

// A data folder and a configuration whose paths hold a byte that is not
// UTF-8: the run works on them as on any other. Before, the configuration
// could not be chosen and the data file could not be made.
TEST(HostileLimits, PathsThatAreNotUtf8Work) {
  SharedFolder shared;
  const std::string alone = shared.folder.File("alone.json");
  ASSERT_EQ(shared.RunB(alone).status, 0);
  const std::string data = shared.folder.File("data \xFF"), config = shared.folder.File("config \xFF.xml");
  std::filesystem::create_directory(data);
  std::filesystem::copy_file(ExampleConfig(), config);
  const std::string after = shared.folder.File("after.json");
  const Outcome run = RunForvane({ExampleProject(), "--run", kItem, "--choose", config, "--special-folder", data,
                                  "--save", after});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(RunForvane({"diff", alone, after}).out, "(no changes)\n");
  EXPECT_TRUE(std::filesystem::is_empty(data));
}

// Under a limit on the size of the files it writes, the host goes on: the
// rows that do not fit in the data file are named, the file and its lock are
// gone after the run, and a save that cannot be written keeps the old file. Before,
// the host died of the limit's signal half-way through the data file.
TEST(HostileLimits, AFileSizeLimitChangesNothingAndKeepsTheOldSave) {
  SharedFolder shared;
  const std::string old = "the project as it was saved before";
  const std::string after = shared.folder.Write("after.json", old), report = shared.folder.File("report.txt");
  const Outcome run = RunUnder({"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\" \"$@\""}, shared, after, report);
  EXPECT_NE(run.status, -1) << "killed: " << run.err;
  EXPECT_THAT(run.err, testing::HasSubstr("cannot write"));
  EXPECT_EQ(ReadText(after), old);
  EXPECT_THAT(ReadText(report), testing::HasSubstr("could not be written to the data file; value \"REI 90\" not kept"));
  EXPECT_TRUE(std::filesystem::is_empty(shared.data));
}

// However few descriptors the host may open, a run keeps everything or
// changes nothing. Before, with six, the hold's copy of the data file's
// descriptor failed in silence, and the import then lost every value.
TEST(HostileLimits, FewDescriptorsKeepEverythingOrChangeNothing) {
  SharedFolder shared;
  const std::string alone = shared.folder.File("alone.json");
  ASSERT_EQ(shared.RunB(alone).status, 0);
  for (int limit = 5; limit <= 14; ++limit) {
    const std::string after = shared.folder.File("after-" + std::to_string(limit) + ".json");
    const std::string limited = "ulimit -n " + std::to_string(limit) + " && exec \"$0\" \"$@\"";
    const Outcome run = RunUnder({"/bin/sh", "-c", limited}, shared, after, shared.folder.File("report.txt"));
    if (run.status != 0 || !std::filesystem::exists(after)) continue;  // the host could not start or save
    const std::string kept = RunForvane({"diff", alone, after}).out;
    const std::string unchanged = RunForvane({"diff", ExampleProject(), after}).out;
    EXPECT_TRUE(kept == "(no changes)\n" || unchanged == "(no changes)\n") << "ulimit -n " << limit << ":\n" << kept;
  }
}

}  // namespace
}  // namespace cli_test
