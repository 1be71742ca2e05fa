// The two plug-in files, loaded as the host loads them, against a host entry
// table made of this test's own stubs.

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Corbane/Corbane.hpp"
#include "Forvane/EntryTable.hpp"
#include "Nostrel/Nostrel.hpp"
#include "Pellarin/Pellarin.hpp"
#include "Vexmire/Vexmire.hpp"

namespace {

// One plug-in build under test: the file dlopen loads, the host version that sets its slot count
// and the version words it must report, and the number of table bytes the build copies from the
// host, which KeepsItsOwnCopyOfExactlyItsTableSize places right against an unreadable page.
struct Build {
  const char* file;
  int hostVersion;
  std::size_t keptBytes;
};

// The two builds keep different table sizes, so each is checked against its own count rather than
// a shared one.
const Build build29{QUARNEL_PLUGIN_29, 29, 5152};
const Build build27{QUARNEL_PLUGIN_27, 27, 5184};

// What the stub host saw.
struct StubHost {
  std::int32_t environmentAnswer = 1;
  std::vector<std::string> calls;
  API_Token lastToken = 0;
  std::int16_t lastMenu = 0;
  MenuHandlerProc lastHandler = nullptr;
  std::vector<std::int32_t> registerArguments;
};
// Global because the stubs are plain function pointers handed to the plug-in and have no other way
// to reach test state; SetUp resets it before every test.
StubHost stub;

// Answers 0x1234 so a test can see that registerAddOn passes the host's result back unchanged.
HostError StubRegisterMenu(std::int16_t menu, std::int16_t prompt, std::int32_t position, std::int32_t flags) {
  stub.calls.push_back("RegisterMenu");
  stub.registerArguments = {menu, prompt, position, flags};
  return 0x1234;
}
// Answers 0x4321, which startAddOn is expected to return, so the test can tell the handler was
// installed through this stub.
HostError StubInstallMenuHandler(API_Token token, std::int16_t menu, MenuHandlerProc handler) {
  stub.calls.push_back("InstallMenuHandler");
  stub.lastToken = token;
  stub.lastMenu = menu;
  stub.lastHandler = handler;
  return 0x4321;
}
// The question number is kept in the call text, so a test can check which question was asked, e.g.
// "QueryAddOnEnvironment 1".
std::int32_t StubQueryAddOnEnvironment(API_Token, std::int32_t question) {
  stub.calls.push_back("QueryAddOnEnvironment " + std::to_string(question));
  return stub.environmentAnswer;
}
// Written into the host's table only after hand-over; if the plug-in called through the host's
// table instead of its own copy, this text would appear in stub.calls.
std::int32_t NeverCalled(API_Token, std::int32_t) {
  stub.calls.push_back("a slot past the kept table");
  return 1;
}

// A host entry table of `slots` slots with the stubs the entries use.
std::vector<const void*> StubTable(std::size_t slots) {
  // Slots without a stub stay null, which the plug-in treats as a missing operation; the three
  // slot indices must be below `slots`.
  std::vector<const void*> table(slots, nullptr);
  table[FvSlot_RegisterMenu] = reinterpret_cast<const void*>(&StubRegisterMenu);
  table[FvSlot_InstallMenuHandler] = reinterpret_cast<const void*>(&StubInstallMenuHandler);
  table[FvSlot_QueryAddOnEnvironment] = reinterpret_cast<const void*>(&StubQueryAddOnEnvironment);
  return table;
}

// What the plug-in writes to the Session Report, read as the host reads it:
// the flag a 32-bit integer, then the one value.
struct ReportCall {
  std::string format;
  std::int32_t withDialog;
  std::int32_t value;
  friend bool operator==(const ReportCall&, const ReportCall&) = default;
};
std::vector<ReportCall> reports;
// Reads the flag as a 32-bit integer and exactly one 32-bit variadic value, so a plug-in passing a
// wider flag or value would show up as a wrong recorded value.
HostError StubWriteReport(API_Token, const Corbane::UniString* format, std::int32_t withDialog, ...) {
  va_list values;
  va_start(values, withDialog);
  const std::int32_t value = va_arg(values, std::int32_t);
  va_end(values);
  reports.push_back({format->ToCStr().Get(), withDialog, value});
  return 0;
}

// Chooses the configuration file of a run, and answers its alert.
class ChoosingResponder final : public Pellarin::Responder {
 public:
  explicit ChoosingResponder(std::string path) : path_(std::move(path)) {}
  bool ChooseFile(Corbane::Int32, const Corbane::UniString&, const Corbane::Array<Pellarin::FileFilter>&,
                  Nostrel::Location& chosen) override {
    // Every file dialog gets the configured path, and returning true reports that a file was
    // chosen.
    chosen = Nostrel::Location::FromPathBytes(path_.c_str());
    return true;
  }
  Corbane::Int16 ShowAlert(Corbane::Int16, const Corbane::UniString& title, const Corbane::UniString&,
                           const Corbane::UniString&, const Corbane::UniString&, const Corbane::UniString&,
                           const Corbane::UniString&) override {
    // Only alert titles are recorded; answering 1 closes each alert with its first button.
    alerts.emplace_back(title.ToCStr().Get());
    return 1;
  }
  std::vector<std::string> alerts;

 private:
  std::string path_;
};

std::vector<std::string> debugLines;
// Each piece the debug sink receives is kept separately, so a line and its newline arrive as two
// entries.
void RecordDebug(const char* text, void*) { debugLines.emplace_back(text); }

// One load of a plug-in file, unloaded at the end of the scope.
class Loaded {
 public:
  explicit Loaded(const Build& build) : build_(build) {
    // RTLD_NOW resolves every symbol at load, so an unresolved import fails here; RTLD_LOCAL keeps
    // one build's symbols from serving the other's.
    library_ = dlopen(build.file, RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
      ADD_FAILURE() << dlerror();
      // Returning with the function pointers still null makes ok() false, and the test stops at
      // its ASSERT_TRUE.
      return;
    }
    getExported_ = reinterpret_cast<GetExportedFuncAddrsProc>(dlsym(library_, FvGetExportedFuncAddrsName));
    setImported_ = reinterpret_cast<SetImportedFuncAddrsProc>(dlsym(library_, FvSetImportedFuncAddrsName));
    if (getExported_ == nullptr || setImported_ == nullptr) {
      ADD_FAILURE() << "exports missing in " << build.file;
      return;
    }
    // The entry table is fetched right after loading, before any host table is handed over, so the
    // tests can call entries in that early state.
    getExported_(&entries);
  }
  ~Loaded() { Unload(); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  bool ok() const { return getExported_ != nullptr && setImported_ != nullptr; }
  // Clearing library_ lets a test unload early without the destructor closing the library a second
  // time.
  void Unload() {
    if (library_ != nullptr) dlclose(library_);
    library_ = nullptr;
  }
  std::int32_t HandOver(const void* table) { return setImported_(table); }
  std::int32_t HandOverStubs() {
    // The table lives in table_ for as long as this load, sized by the host version's slot count.
    table_ = StubTable(FvHostSlotCount(build_.hostVersion));
    return HandOver(table_.data());
  }
  void GetExported(ExportedEntryTable* table) { getExported_(table); }

  // Value-initialised, so entries are null until getExported_ fills them.
  ExportedEntryTable entries{};

 private:
  Build build_;
  void* library_ = nullptr;
  GetExportedFuncAddrsProc getExported_ = nullptr;
  SetImportedFuncAddrsProc setImported_ = nullptr;
  std::vector<const void*> table_;
};

class PluginFile : public ::testing::TestWithParam<Build> {
 protected:
  // Routes library debug output into debugLines instead of standard error; TearDown restores both
  // settings so later tests print normally.
  void SetUp() override {
    stub = StubHost{};
    debugLines.clear();
    Corbane::SetDebugSink(&RecordDebug, nullptr);
    Corbane::SetDebugToStandardError(false);
  }
  void TearDown() override {
    Corbane::SetDebugSink(nullptr, nullptr);
    Corbane::SetDebugToStandardError(true);
  }
};

TEST_P(PluginFile, FillsTheEntryTableAndZeroesEveryOtherByte) {
  Loaded plugin(GetParam());
  ASSERT_TRUE(plugin.ok());
  ExportedEntryTable table;
  // Pre-filling with 0xA5 makes any byte the plug-in leaves unwritten show as nonzero.
  std::memset(static_cast<void*>(&table), 0xA5, sizeof table);
  plugin.GetExported(&table);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&table);

  // For host 29 the expected word is 29 << 16 | 1, that is 0x1D0001: the version in the upper half
  // and 1 in the lower.
  EXPECT_EQ(table.versionWord, static_cast<std::uint32_t>(GetParam().hostVersion) << 16 | 1u);
  EXPECT_EQ(table.hostVersionNumber, static_cast<std::uint32_t>(GetParam().hostVersion * 1000));
  EXPECT_NE(table.describeAddOn, nullptr);
  EXPECT_NE(table.registerAddOn, nullptr);
  EXPECT_NE(table.startAddOn, nullptr);
  EXPECT_NE(table.releaseAddOn, nullptr);
  // Bytes 4 to 7 and every byte from 44 to the end hold no checked field and must still be written
  // as zero.
  for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  for (std::size_t i = 44; i < sizeof table; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_P(PluginFile, EntriesDoNothingBeforeTheHostTableArrives) {
  Loaded plugin(GetParam());
  ASSERT_TRUE(plugin.ok());
  API_AddOnEnvironment environment;
  // Without a host table, describe answers 0 and leaves the environment untouched, and the other
  // entries answer FvErr_General without calling any stub.
  EXPECT_EQ(plugin.entries.describeAddOn(&environment), 0);
  EXPECT_TRUE(environment.addOnName.IsEmpty());
  EXPECT_EQ(environment.describeFlag, 0);
  EXPECT_EQ(plugin.entries.registerAddOn(0), FvErr_General);
  EXPECT_EQ(plugin.entries.startAddOn(77), FvErr_General);
  EXPECT_EQ(plugin.entries.releaseAddOn(), FvErr_General);
  EXPECT_THAT(stub.calls, ::testing::IsEmpty());
  // No token was kept, so unloading is no abnormal termination.
  plugin.Unload();
  EXPECT_THAT(debugLines, ::testing::IsEmpty());
}

TEST_P(PluginFile, EntriesReachTheHostOnceReady) {
  Loaded plugin(GetParam());
  ASSERT_TRUE(plugin.ok());
  ASSERT_EQ(plugin.HandOverStubs(), 0);

  API_AddOnEnvironment environment;
  EXPECT_EQ(plugin.entries.describeAddOn(&environment), 1);
  EXPECT_EQ(std::string(environment.addOnName.ToCStr().Get()), "Forvane IFC+SG Config Import");
  EXPECT_EQ(std::string(environment.addOnDescription.ToCStr().Get()),
            "Import Forvane IFC+SG Classifications and Properties...");
  EXPECT_EQ(environment.describeFlag, 1);

  EXPECT_EQ(plugin.entries.registerAddOn(0), 0x1234);
  // Menu resource 32500 with prompt, position and flags all 0.
  EXPECT_EQ(stub.registerArguments, (std::vector<std::int32_t>{32500, 0, 0, 0}));
  EXPECT_EQ(plugin.entries.startAddOn(77), 0x4321);
  EXPECT_EQ(stub.lastToken, 77u);
  EXPECT_EQ(stub.lastMenu, 32500);
  ASSERT_NE(stub.lastHandler, nullptr);

  // The handler answers 0 and touches nothing for an item that is not its own.
  stub.calls.clear();
  API_MenuCallParams other;
  other.menuResourceId = 32500;
  other.itemIndex = 2;
  // Item 1 is the import item (used in the report test), so item 2 of the same menu must be
  // ignored.
  EXPECT_EQ(stub.lastHandler(&other), 0);
  EXPECT_THAT(stub.calls, ::testing::IsEmpty());

  EXPECT_EQ(plugin.entries.releaseAddOn(), 0);
}

// A run on a host that has only the report entry: each step that cannot read
// the project writes its line with the flag as 0 and its error after it.
TEST_P(PluginFile, WritesEachReportLineWithA32BitFlagAndItsValueAfterIt) {
  Loaded plugin(GetParam());
  ASSERT_TRUE(plugin.ok());
  // Only the report slot is added; the operations the import needs stay null, so each failing step
  // reports FvErr_MissingOperation as its value.
  std::vector<const void*> table = StubTable(FvHostSlotCount(GetParam().hostVersion));
  table[FvSlot_WriteReport] = reinterpret_cast<const void*>(&StubWriteReport);
  ASSERT_EQ(plugin.HandOver(table.data()), 0);
  ASSERT_EQ(plugin.entries.startAddOn(77), 0x4321);
  // The process id keeps concurrent runs from sharing one configuration file.
  const std::string config = std::filesystem::temp_directory_path() / ("abi-" + std::to_string(::getpid()) + ".xml");
  std::ofstream(config) << "<Configuration/>";
  ChoosingResponder responder(config);
  Pellarin::SetResponder(&responder);
  reports.clear();
  API_MenuCallParams import;
  import.menuResourceId = 32500;
  import.itemIndex = 1;
  EXPECT_EQ(stub.lastHandler(&import), 0);
  // Cleared before the responder leaves scope so the library keeps no pointer to it.
  Pellarin::SetResponder(nullptr);
  std::filesystem::remove(config);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front(),
            (ReportCall{"Export Expressions: GetPropertyDefinitions failed Error Code: %d", 0, FvErr_MissingOperation}));
  EXPECT_EQ(reports[1],
            (ReportCall{"Export Property Values: GetElemList failed with Error Code: %d", 0, FvErr_MissingOperation}));
  EXPECT_THAT(responder.alerts, ::testing::ElementsAre("Import Failed!"));
  EXPECT_EQ(plugin.entries.releaseAddOn(), 0);
}

TEST_P(PluginFile, ASlotTheHostLeftEmptyIsAMissingOperation) {
  Loaded plugin(GetParam());
  ASSERT_TRUE(plugin.ok());
  std::vector<const void*> table(FvHostSlotCount(GetParam().hostVersion), nullptr);
  ASSERT_EQ(plugin.HandOver(table.data()), 0);
  API_AddOnEnvironment environment;
  // With no environment answer the plug-in describes itself as 0, yet register and start report
  // the missing operation and release still succeeds.
  EXPECT_EQ(plugin.entries.describeAddOn(&environment), 0);  // no answer: may not load
  EXPECT_EQ(plugin.entries.registerAddOn(0), FvErr_MissingOperation);
  EXPECT_EQ(plugin.entries.startAddOn(5), FvErr_MissingOperation);
  EXPECT_EQ(plugin.entries.releaseAddOn(), 0);
}

TEST_P(PluginFile, ANullHostTableIsRefused) {
  Loaded plugin(GetParam());
  ASSERT_TRUE(plugin.ok());
  // A null table is refused with a nonzero result, and the entries stay in their not-ready state.
  EXPECT_NE(plugin.HandOver(nullptr), 0);
  EXPECT_EQ(plugin.entries.registerAddOn(0), FvErr_General);
}

TEST_P(PluginFile, KeepsItsOwnCopyOfExactlyItsTableSize) {
  // The table ends right before a page the process may not touch: reading one
  // byte past the build's size would end the test.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = GetParam().keptBytes;
  // With a 4096-byte page and 5152 kept bytes, span is (5152 + 4095) / 4096 * 4096 = 8192, so the
  // guard page starts at 8192 and the table at 3040.
  const std::size_t span = (bytes + page - 1) / page * page;
  auto* region = static_cast<unsigned char*>(
      mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(region, MAP_FAILED);
  ASSERT_EQ(mprotect(region + span, page, PROT_NONE), 0);
  unsigned char* table = region + span - bytes;
  // Built with only as many slots as the kept bytes hold, so the copied stubs fill the table up to
  // the guard page.
  const std::vector<const void*> stubs = StubTable(bytes / sizeof(void*));
  std::memcpy(table, stubs.data(), bytes);

  {
    Loaded plugin(GetParam());
    ASSERT_TRUE(plugin.ok());
    ASSERT_EQ(plugin.HandOver(table), 0);
    // The host may reuse its table: the plug-in calls what it copied.
    const void* never = reinterpret_cast<const void*>(&NeverCalled);
    // Overwriting the host's copy after hand-over: the plug-in must still reach
    // StubQueryAddOnEnvironment through the table it copied.
    std::memcpy(table + FvSlot_QueryAddOnEnvironment * sizeof(void*), &never, sizeof never);
    API_AddOnEnvironment environment;
    EXPECT_EQ(plugin.entries.describeAddOn(&environment), 1);
    EXPECT_THAT(stub.calls, ::testing::ElementsAre("QueryAddOnEnvironment 1"));
  }
  // Unmapped only after the inner scope has unloaded the plug-in.
  munmap(region, span + page);
}

TEST_P(PluginFile, AsksTheEnvironmentAndAnswersWithItsKind) {
  const bool is27 = GetParam().hostVersion == 27;
  // Pairs of host answer and expected describe result: 0 and 1 pass through in both builds, 0x100
  // gives 0, while 0x102 and 0xFF give 1 in the 27 build and 2 and 0xFF in the 29 build.
  const std::pair<std::int32_t, std::int32_t> answers[] = {
      {0, 0}, {1, 1}, {0x102, is27 ? 1 : 2}, {0x100, 0}, {0xFF, is27 ? 1 : 0xFF}};
  for (const auto& [answer, kind] : answers) {
    // A fresh load per answer keeps one answer's state out of the next.
    Loaded plugin(GetParam());
    ASSERT_TRUE(plugin.ok());
    ASSERT_EQ(plugin.HandOverStubs(), 0);
    stub.environmentAnswer = answer;
    API_AddOnEnvironment environment;
    EXPECT_EQ(plugin.entries.describeAddOn(&environment), kind) << "host answer " << answer;
  }
}

// Loaded as "./Quarnel.so" from its own folder, the line still gives the
// whole path, after the working folder has changed.
TEST_P(PluginFile, UnloadWithoutReleaseWritesOneLineNamingTheFileByItsFullPath) {
  // Made absolute before the working folder changes, so the expected text does not depend on it.
  const std::filesystem::path file = std::filesystem::canonical(GetParam().file);
  // Restores the working folder in its destructor, even when an assertion leaves the test early.
  struct KeptWorkingFolder {
    std::filesystem::path path = std::filesystem::current_path();
    ~KeptWorkingFolder() { std::filesystem::current_path(path); }
  } kept;
  std::filesystem::current_path(file.parent_path());
  const std::string relative = "./" + file.filename().string();
  Build asGiven = GetParam();
  // `relative` outlives the load, so the pointer stays valid while Loaded uses it.
  asGiven.file = relative.c_str();
  Loaded plugin(asGiven);
  // After this change "./" would point elsewhere, so the line can only be right if the full path
  // was taken at load.
  std::filesystem::current_path("/");
  ASSERT_TRUE(plugin.ok());
  ASSERT_EQ(plugin.HandOverStubs(), 0);
  // Starting keeps a token, which is what makes an unload without release abnormal.
  ASSERT_EQ(plugin.entries.startAddOn(9), 0x4321);
  plugin.Unload();
  EXPECT_THAT(debugLines,
              ::testing::ElementsAre("Abnormal add-on termination (\"" + file.string() + "\")", "\n"));
}

TEST_P(PluginFile, UnloadAfterReleaseWritesNothing) {
  Loaded plugin(GetParam());
  ASSERT_TRUE(plugin.ok());
  ASSERT_EQ(plugin.HandOverStubs(), 0);
  ASSERT_EQ(plugin.entries.startAddOn(9), 0x4321);
  ASSERT_EQ(plugin.entries.releaseAddOn(), 0);
  plugin.Unload();
  EXPECT_THAT(debugLines, ::testing::IsEmpty());
}

TEST_P(PluginFile, OpensItsResourceModuleAtLoadAndClosesItAtUnload) {
  const auto openBefore = VexmireOpenModuleCount();
  {
    Loaded plugin(GetParam());
    ASSERT_TRUE(plugin.ok());
    // Loading opens exactly one resource module.
    EXPECT_EQ(VexmireOpenModuleCount(), openBefore + 1);
  }
  // The version-27 host forgets the handle itself; that build only drops its cache.
  EXPECT_EQ(VexmireOpenModuleCount(), openBefore + (GetParam().hostVersion == 27 ? 1 : 0));
}

TEST_P(PluginFile, ExportsExactlyItsTwoEntrySymbols) {
  // nm lists the defined dynamic symbols, one per line as address, kind and name.
  const std::string command = std::string(QUARNEL_NM) + " -D --defined-only " + GetParam().file;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char address[64], kind[8], name[512];
    // Lines that do not split into three fields are skipped, so only named symbols are compared.
    if (std::sscanf(line, "%63s %7s %511s", address, kind, name) == 3) symbols.insert(name);
  }
  // A nonzero status means nm itself failed, so the symbol set would not be trusted.
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(symbols, (std::set<std::string>{"GetExportedFuncAddrs", "SetImportedFuncAddrs"}));
}

INSTANTIATE_TEST_SUITE_P(Builds, PluginFile, ::testing::Values(build29, build27),
                         [](const ::testing::TestParamInfo<Build>& build) {
                           // Names the instances Host29 and Host27 in test output.
                           return "Host" + std::to_string(build.param.hostVersion);
                         });

}  // namespace
