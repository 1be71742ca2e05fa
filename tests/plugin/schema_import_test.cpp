// The schema import step: the file dialog, the file's text reaching the
// host's two importers, and what each failure leaves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "Corbane/Memory.hpp"
#include "Forvane/EntryTable.hpp"
#include "run_fixture.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace run_test;

class SchemaImport : public ::testing::Test {
 protected:
  // What the run makes of the file dialog that opens it.
  quarnel::ConfigurationChoice Choice(InProcessHost& host) {
    // The dialog is answered by whatever Choose or Cancel queued on the host before this call.
    const quarnel::ConfigurationChoice choice = host.AsAddOn([] { return quarnel::Config().chooseConfiguration(); });
    // A configuration is held exactly when the answer is Read; cancels and refusals leave nothing
    // held.
    EXPECT_EQ(quarnel::chosenConfiguration.held, choice == quarnel::ConfigurationChoice::Read);
    // Forgetting the held configuration here keeps it from leaking into the next call on the same
    // host.
    quarnel::ForgetChosenConfiguration();
    return choice;
  }

  // The file chosen and read, then step 4's outcome code; -1 when the file
  // was not read.
  int Import(InProcessHost& host) {
    quarnel::ResetRunStatus();
    return static_cast<int>(host.AsAddOn([] {
      quarnel::Config config;
      // If the choice is anything but Read, step 4 never runs.
      if (config.chooseConfiguration() != quarnel::ConfigurationChoice::Read) return quarnel::Outcome::NotRun;
      const quarnel::Outcome outcome = config.importPropertiesAndClassifications();
      // Forgetting happens only after the import, because the import works on the configuration
      // that chooseConfiguration holds.
      quarnel::ForgetChosenConfiguration();
      return outcome;
    }));
  }

  // A project whose IFC groups have already been removed.
  static fvhost::Project Emptied() {
    // The project has one classification system and one group, Office, with a real-valued Cost
    // definition, and no Pset group. After an import, Pset_WallCommon shows up next to Office.
    ProjectBuilder b;
    b.Classification("IFC+SG", {"IfcWall"});
    b.Definition(b.Group("Office"), "Cost", API_VariantReal);
    return b.Build();
  }

  static std::vector<std::string> ImportCalls(InProcessHost& host) {
    std::vector<std::string> ops;
    // Only traced hosts emit call events; this keeps the two importer calls in the order they were
    // made.
    for (const auto& event : Events(host.Transcript(), "call")) {
      const std::string op = event.value("op", "");
      if (op == "ImportClassifications" || op == "ImportProperties") ops.push_back(op);
    }
    return ops;
  }

  static fvhost::HostOptions Traced(std::vector<fvhost::FaultRule> faults = {}) {
    fvhost::HostOptions options = Options(std::move(faults));
    // Without tracing, the transcript has no call events and ImportCalls would be empty whatever
    // ran.
    options.traceCalls = true;
    return options;
  }
};

TEST_F(SchemaImport, ImportsClassificationsThenPropertiesFromTheChosenFile) {
  InProcessHost host(Emptied(), Traced());
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  // An outcome of 1 means Done; the shared status below must agree with the returned outcome.
  EXPECT_EQ(Import(host), 1);
  EXPECT_EQ(quarnel::importPropertiesAndClassificationsStatus, quarnel::Outcome::Done);
  EXPECT_TRUE(host.Report().empty());
  EXPECT_THAT(ImportCalls(host), ElementsAre("ImportClassifications", "ImportProperties"));
  EXPECT_THAT(GroupNames(host.project()), ElementsAre("Office", "Pset_WallCommon"));
  ASSERT_EQ(host.project().classificationSystems.size(), 1u);
  EXPECT_EQ(host.project().classificationSystems[0].name, "IFC+SG");
  EXPECT_THAT(host.host().UndoStepNames(), ElementsAre("Import Properties and Classifications"));
}

TEST_F(SchemaImport, AsksForOneXmlFileUnderItsOwnTitleAndFilter) {
  InProcessHost host(Emptied());
  // Cancelling ends the step after the dialog, so only the dialog's own settings are checked.
  Cancel(host);
  Import(host);
  const auto dialogs = Events(host.Transcript(), "dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].value("kind", -1), 0) << "one existing file to open";
  EXPECT_EQ(dialogs[0].value("title", ""), "Select IFC+SG Classifications and Properties XML File");
  ASSERT_TRUE(dialogs[0]["filters"].is_array());
  ASSERT_EQ(dialogs[0]["filters"].size(), 1u);
  EXPECT_EQ(dialogs[0]["filters"][0].value("description", ""), "IFC+SG Config file");
  EXPECT_EQ(dialogs[0]["filters"][0].value("extension", ""), "xml");
}

TEST_F(SchemaImport, CancelCallsNoImporterAndReportsNothing) {
  InProcessHost host(Emptied(), Traced());
  const fvhost::Project before = host.project();
  Cancel(host);
  EXPECT_EQ(Choice(host), quarnel::ConfigurationChoice::Cancelled);
  EXPECT_TRUE(ImportCalls(host).empty());
  EXPECT_TRUE(host.Report().empty());
  EXPECT_TRUE(host.project() == before);
}

// The dialog answers only an existing file of its type: anything else is a Cancel.
TEST_F(SchemaImport, AFileOfAnotherTypeAMissingFileOrAFolderIsRefusedByTheDialogLikeACancel) {
  ConfigFile file(WallConfiguration(), "config.txt");
  // The three paths are a file named config.txt, a missing name in the same folder, and the folder
  // itself. Each one gets a fresh host.
  for (const std::string& path : {file.path(), file.folder() + "/missing.xml", file.folder()}) {
    InProcessHost host(Emptied(), Traced());
    Choose(host, path);
    EXPECT_EQ(Choice(host), quarnel::ConfigurationChoice::Cancelled) << path;
    EXPECT_TRUE(host.Report().empty());
  }
}

TEST_F(SchemaImport, AFailedClassificationImportSkipsThePropertiesAndKeepsNothing) {
  InProcessHost host(Emptied(), Traced({Fail("ImportClassifications", FvErr_NotOnSchema)}));
  const fvhost::Project before = host.project();
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  // Outcome 2 means that the properties importer never runs after the classification importer
  // fails.
  EXPECT_EQ(Import(host), 2);
  EXPECT_THAT(ImportCalls(host), ElementsAre("ImportClassifications"));
  const std::string code = Code(FvErr_NotOnSchema);
  // Two lines carry the same code: first the importer's own line, then the step's summary line.
  EXPECT_THAT(host.Report(), ElementsAre("Import Classifications: Failed with Error Code: " + code,
                                         "Import Properties and Classifications: Failed with error code: " + code));
  EXPECT_TRUE(host.project() == before);
  // A failed step leaves no undo step, so the unchanged project cannot be undone into anything.
  EXPECT_TRUE(host.host().UndoStepNames().empty());
}

TEST_F(SchemaImport, AFailedPropertyImportIsOutcomeThreeAndRollsTheStepBack) {
  InProcessHost host(Emptied(), Traced({Fail("ImportProperties", FvErr_BadXml)}));
  const fvhost::Project before = host.project();
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  // Both importers ran here, so outcome 3 stands for a failure after the classifications went in.
  // The equality check further down shows that even those were rolled back.
  EXPECT_EQ(Import(host), 3);
  EXPECT_THAT(ImportCalls(host), ElementsAre("ImportClassifications", "ImportProperties"));
  const std::string code = Code(FvErr_BadXml);
  EXPECT_THAT(host.Report(), ElementsAre("Import Properties: Failed with Error Code: " + code,
                                         "Import Properties and Classifications: Failed with error code: " + code));
  EXPECT_TRUE(host.project() == before);
}

TEST_F(SchemaImport, TextAfterAZeroByteNeverReachesTheHost) {
  InProcessHost host(Emptied());
  // Only the text before the zero byte is handed over, so the garbage after it is never parsed and
  // the import still ends with outcome 1.
  ConfigFile file(WallConfiguration() + std::string(1, '\0') + "<not> xml at all &&&");
  Choose(host, file.path());
  EXPECT_EQ(Import(host), 1);
  EXPECT_TRUE(host.Report().empty());
  EXPECT_THAT(GroupNames(host.project()), ElementsAre("Office", "Pset_WallCommon"));
}

TEST_F(SchemaImport, AZeroByteInsideTheDocumentCutsItShort) {
  InProcessHost host(Emptied());
  const std::string whole = WallConfiguration();
  // The host gets only the first half of the document, which is not complete XML, so the
  // classification import fails with outcome 2 and Pset_WallCommon is never added.
  ConfigFile file(whole.substr(0, whole.size() / 2) + std::string(1, '\0') + whole.substr(whole.size() / 2));
  Choose(host, file.path());
  EXPECT_EQ(Import(host), 2);
  ASSERT_FALSE(host.Report().empty());
  EXPECT_THAT(host.Report().back(), HasSubstr("Import Properties and Classifications: Failed with error code: "));
  EXPECT_THAT(GroupNames(host.project()), ElementsAre("Office"));
}

// A socket at the chosen name: the dialog sees an existing file, and opening it fails.
void BindSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf cuts a path longer than sun_path short and still ends it with a zero.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  // Binding creates the socket's entry in the file system at the path.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

std::string Utf16LittleEndianWithMark(const std::string& ascii) {
  // The two bytes are the little-endian byte-order mark; each ASCII character is then followed by
  // a zero byte.
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes += {c, '\0'};
  return bytes;
}

// Files the run never hands to the host: each is refused with its one line
// before anything changes. Before the refusals a FIFO held the run for ever
// and a link to /dev/zero grew the text until the host aborted.
TEST_F(SchemaImport, RefusesWhatIsNotAReadableUtf8RegularFile) {
  // make puts the case's object at the given path; line is what the refusal adds after the path.
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::string line;  // after "Import Properties and Classifications: the file PATH"
  };
  const Case cases[] = {
      {"an empty file", [](const std::string& path) { std::ofstream{path}; }, " is empty"},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       " is not a regular file but a FIFO"},
      {"a link to /dev/zero",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       " is not a regular file but a device"},
      {"a socket, which cannot be opened", BindSocket, " cannot be read: No such device or address"},
      {"a UTF-16 file with its byte-order mark",
       [](const std::string& path) { std::ofstream(path, std::ios::binary) << Utf16LittleEndianWithMark(WallConfiguration()); },
       " is UTF-16 (it begins with a byte-order mark); the host reads configurations in UTF-8"},
      {"a file larger than the host imports (sparse, so that nothing is written)",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary) << "<Configuration/>";
         // resize_file extends the file past the limit by one byte without writing the extra
         // bytes.
         std::filesystem::resize_file(path, FvMaxConfigurationBytes + 1);
       },
       " is larger than the host imports: " + std::to_string(FvMaxConfigurationBytes + 1) + " bytes, at most " +
           std::to_string(FvMaxConfigurationBytes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ConfigFile is used only for its folder; config.xml next to it is created fresh by make.
    ConfigFile folder("", "unused.xml");
    const std::string path = (std::filesystem::path(folder.path()).parent_path() / "config.xml").string();
    c.make(path);
    InProcessHost host(Emptied(), Traced());
    Choose(host, path);
    // Refused is a separate answer from Cancelled, and it brings exactly one report line.
    EXPECT_EQ(Choice(host), quarnel::ConfigurationChoice::Refused);
    EXPECT_THAT(host.Report(), ElementsAre("Import Properties and Classifications: the file " + path + c.line));
  }
}

// A configuration reaches the host as the text its declared encoding gives;
// bytes the encoding lacks, and an encoding the plug-in does not read, are
// refused before anything changes. Before, a Latin-1 file came in as
// "Pset_Caf\xEF\xBF\xBD" under the success alert, and broken UTF-8 with
// U+FFFD in it.
TEST_F(SchemaImport, TheDeclaredEncodingIsHonouredAndBytesOutsideItAreRefused) {
  const auto declared = [](const std::string& encoding, const std::string& group) {
    std::string text = WallConfiguration(group);
    // Only the first "UTF-8" in the text is replaced, and 5 is that name's length.
    return text.replace(text.find("UTF-8"), 5, encoding);
  };
  const struct {
    const char* what;
    std::string bytes;
    std::string group;  // what the host imports, in UTF-8; empty: refused with `line`
    std::string line;
  } cases[] = {
      {"ISO-8859-1", declared("ISO-8859-1", "Pset_Caf\xE9"), "Pset_Caf\xC3\xA9", ""},
      {"windows-1252", declared("windows-1252", "Pset_\x80uro"), "Pset_\xE2\x82\xACuro", ""},
      {"UTF-8", WallConfiguration("Pset_Caf\xC3\xA9"), "Pset_Caf\xC3\xA9", ""},
      {"invalid UTF-8", "<?xml version=\"1.0\"?>\n<Configuration>\n  \xC3\x28\n</Configuration>\n", "",
       " is not well-formed UTF-8 at line 3"},
      {"a byte US-ASCII lacks", declared("US-ASCII", "Pset_Caf\xE9"), "", " is not well-formed US-ASCII at line 9"},
      {"an encoding not read", declared("Shift_JIS", "Pset_A"), "",
       " declares the encoding Shift_JIS, which the plug-in does not read (it reads UTF-8, US-ASCII, ISO-8859-1 and "
       "windows-1252)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigFile file(c.bytes);
    InProcessHost host(Emptied());
    Choose(host, file.path());
    // An empty group marks a case that must be refused at the dialog, so no import is tried.
    if (c.group.empty()) {
      EXPECT_EQ(Choice(host), quarnel::ConfigurationChoice::Refused);
      EXPECT_THAT(host.Report(), ElementsAre("Import Properties and Classifications: the file " + file.path() + c.line));
      continue;
    }
    EXPECT_EQ(Import(host), 1);
    EXPECT_THAT(host.Report(), IsEmpty());
    // The group reaches the host converted to UTF-8 from the declared encoding.
    EXPECT_THAT(GroupNames(host.project()), ElementsAre("Office", c.group));
  }
}

TEST_F(SchemaImport, ALinkToARegularConfigurationIsFollowed) {
  ConfigFile file(WallConfiguration(), "release.xml");
  const std::string link = (std::filesystem::path(file.path()).parent_path() / "current.xml").string();
  // A symbolic link to a regular file is accepted, unlike the link to /dev/zero, which is refused
  // as a device.
  std::filesystem::create_symlink(file.path(), link);
  InProcessHost host(Emptied());
  Choose(host, link);
  EXPECT_EQ(Import(host), 1);
  EXPECT_TRUE(host.Report().empty());
}

TEST_F(SchemaImport, AHostWithoutTheImportersFailsTheStep) {
  // Here the missing operation is the classification importer, not the undoable command, so the
  // step runs and fails inside.
  InProcessHost host(Emptied(), Options({}, {"ImportClassifications"}));
  ConfigFile file(WallConfiguration());
  Choose(host, file.path());
  EXPECT_EQ(Import(host), 2);
  // The first line is the importer's own; the step's summary line follows it.
  EXPECT_EQ(host.Report().front(), "Import Classifications: Failed with Error Code: " + Code(FvErr_MissingOperation));
}

TEST_F(SchemaImport, LeavesNoBlockBehindOnAnyPath) {
  ConfigFile file(WallConfiguration());
  const auto liveAfter = [&](fvhost::HostOptions options, bool cancel) {
    InProcessHost host(Emptied(), std::move(options));
    if (cancel) {
      Cancel(host);
    } else {
      Choose(host, file.path());
    }
    // Blocks are counted for the owner of the last add-on registered, which is the one AsAddOn
    // runs as.
    const Corbane::OwnerId owner = host.host().addOns().back().owner;
    const auto before = Corbane::OwnerStats(owner).liveBlocks;
    Import(host);
    // The difference must be zero whether the step imports, is cancelled, or fails in either
    // importer.
    return Corbane::OwnerStats(owner).liveBlocks - before;
  };
  EXPECT_EQ(liveAfter(Options(), false), 0);
  EXPECT_EQ(liveAfter(Options(), true), 0);
  EXPECT_EQ(liveAfter(Options({Fail("ImportClassifications", FvErr_BadXml)}), false), 0);
  EXPECT_EQ(liveAfter(Options({Fail("ImportProperties", FvErr_BadXml)}), false), 0);
}

}  // namespace
