// Step 6 from a data file written by hand: how records group into elements,
// how each value is converted and set, and what every failure reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ForvaneHost/DisplayText.hpp"
#include "support/transcript_events.hpp"
#include "values_fixture.hpp"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::InProcessHost;
using testing_support::ProjectBuilder;
using testing_support::Code;
using testing_support::Fail;
using values_test::GuidText;
using testing_support::OptionsFor;
using values_test::RunRestore;
using testing_support::ScratchFolder;
using values_test::UserValue;

// A project after the re-import: the IFC definitions are new and carry no values yet.
struct Reimported {
  // Declared first because every member after it is built from it, and members are initialised in
  // declaration order.
  ProjectBuilder b;
  fvhost::Guid common = b.Group("Pset_WallCommon");
  fvhost::Guid custom = b.Group("Custom");
  fvhost::Guid fire = b.Definition(common, "FireRating", API_VariantString);
  fvhost::Guid width = b.Definition(common, "Width", API_VariantReal, API_MeasureLength);
  fvhost::Guid slope = b.Definition(common, "Slope", API_VariantReal, API_MeasureAngle);
  fvhost::Guid area = b.Definition(common, "Area", API_VariantReal, API_MeasureArea);
  fvhost::Guid load = b.Definition(common, "LoadBearing", API_VariantBoolean);
  fvhost::Guid storeys = b.Definition(common, "Storeys", API_VariantInteger);
  // Two of the three options share the display text "Tile"; the first test expects the row "Tile"
  // to pick the one at index 2.
  fvhost::Guid finish = b.Options(b.Definition(common, "Finish", API_VariantString), {"Paint", "Tile", "Tile"});
  fvhost::Guid note = b.Definition(custom, "FireRating", API_VariantString);
  // Two elements of one class, so the rows of a file can be split into runs by element.
  fvhost::Guid wall = b.Element("Wall");
  fvhost::Guid other = b.Element("Wall");
  // The guid texts go in the first field of each row and into the expected report lines.
  std::string w = GuidText(wall);
  std::string o = GuidText(other);
};

// Each test writes its own data file into `folder_`, builds a host over a project from
// `Reimported`, runs the restore step and checks the report, the values and, where traced, the
// host calls.
class ValueImport : public testing::Test {
 protected:
  // Writes the data file and points the import at it, as the export of the run would have.
  void DataFile(const std::string& text) {
    // The location is set to the same path `DataFileIn` gives, so the restore reads exactly the
    // text written here.
    testing_support::WriteText(values_test::DataFileIn(folder_), text);
    quarnel::dataFileLocation = Nostrel::Location(Corbane::UniString(values_test::DataFileIn(folder_).string().c_str()));
  }
  std::string Row(const std::string& element, const std::string& property, const std::string& type,
                  const std::string& measure, const std::string& value, const std::string& collection = "SingleValue",
                  const std::string& group = "Pset_WallCommon") {
    // Fields are joined as given, with no quoting, and the record ends with its line end. For
    // example, Row("G", "FireRating", "String", "Default", "2HR") gives
    // "G,Pset_WallCommon,FireRating,String,Default,SingleValue,2HR\n". A test that needs a quoted
    // value writes the quotes into `value` itself.
    return element + "," + group + "," + property + "," + type + "," + measure + "," + collection + "," + value + "\n";
  }
  static std::string Text(fvhost::Project& project, const fvhost::Guid& element, const std::string& property,
                          const std::string& group = "Pset_WallCommon") {
    // No user value means the element still shows the definition's default; the placeholder
    // "<default>" stands for that case.
    const fvhost::PropertyValue* value = UserValue(project, element, group, property);
    return value == nullptr ? "<default>" : value->single.text;
  }
  // Counts the traced "call" events whose "op" equals `op`. An event without "op" reads as "" and
  // never matches. Tests that count calls build their host with `Traced`.
  static long Calls(InProcessHost& host, const std::string& op) {
    const auto calls = testing_support::Events(host.Transcript(), "call");
    return std::count_if(calls.begin(), calls.end(), [&](const nlohmann::json& call) { return call.value("op", "") == op; });
  }
  // The fault rules pass through unchanged; only call tracing is added, so counts and failures can
  // be checked in one run.
  fvhost::HostOptions Traced(std::vector<fvhost::FaultRule> faults = {}) {
    fvhost::HostOptions options = OptionsFor(folder_, std::move(faults));
    options.traceCalls = true;
    return options;
  }

  // Holds the data file of the test.
  ScratchFolder folder_;
};

// Four rows in two runs of one element each: the wall's two rows, then the other wall's two.
TEST_F(ValueImport, EachElementsRowsAreSetOnItsNewDefinitions) {
  Reimported p;
  DataFile(Row(p.w, "FireRating", "String", "Default", "2HR") + Row(p.w, "Storeys", "Integer", "Default", "-12") +
           Row(p.o, "FireRating", "String", "Default", "1HR") + Row(p.o, "Finish", "String", "Default", "Tile",
                                                                    "SingleValueFromCollection"));
  InProcessHost host(p.b.Build(), Traced());

  EXPECT_EQ(RunRestore(), 1);
  EXPECT_THAT(host.Report(), IsEmpty());
  auto& project = host.project();
  EXPECT_EQ(Text(project, p.wall, "FireRating"), "2HR");
  EXPECT_EQ(UserValue(project, p.wall, "Pset_WallCommon", "Storeys")->single.intValue, -12);
  EXPECT_EQ(Text(project, p.other, "FireRating"), "1HR");
  // Of two options with one display text, the last is chosen.
  EXPECT_EQ(UserValue(project, p.other, "Pset_WallCommon", "Finish")->single.guid,
            values_test::DefinitionNamed(project, "Pset_WallCommon", "Finish").options[2].key);
  EXPECT_EQ(Text(project, p.wall, "FireRating", "Custom"), "<default>");
  // One lookup per run of consecutive rows of one element; two runs here.
  EXPECT_EQ(Calls(host, "GetElementPropertyDefinitions"), 2);
  EXPECT_EQ(Calls(host, "SetProperty"), 4);
  // After a run that succeeds, the data file is gone.
  EXPECT_FALSE(values_test::fs::exists(values_test::DataFileIn(folder_)));
  // All four values are set inside one undo step.
  EXPECT_THAT(host.host().UndoStepNames(), ElementsAre("Import Property Values"));
}

// Both rows share one group and property within one run of the wall, so only the first row is set,
// and the host is called once.
TEST_F(ValueImport, TheFirstRowOfAKeyWinsWithinOneRunOfRecords) {
  Reimported p;
  DataFile(Row(p.w, "FireRating", "String", "Default", "first") + Row(p.w, "FireRating", "String", "Default", "second"));
  InProcessHost host(p.b.Build(), Traced());

  EXPECT_EQ(RunRestore(), 1);
  EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "first");
  EXPECT_EQ(Calls(host, "SetProperty"), 1);
}

// Rows w, o, w form three runs. Each run is looked up and applied in file order, so the third row
// overwrites the first: 3 lookups and 3 sets.
TEST_F(ValueImport, TwoSeparateRunsOfOneElementAreAppliedTwiceInFileOrder) {
  Reimported p;
  DataFile(Row(p.w, "FireRating", "String", "Default", "first") + Row(p.o, "FireRating", "String", "Default", "x") +
           Row(p.w, "FireRating", "String", "Default", "second"));
  InProcessHost host(p.b.Build(), Traced());

  EXPECT_EQ(RunRestore(), 1);
  EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "second");
  EXPECT_EQ(Calls(host, "GetElementPropertyDefinitions"), 3);
  EXPECT_EQ(Calls(host, "SetProperty"), 3);
}

// A row that no definition of its element takes is named with its value, and
// the line says whether the configuration lost the property or the element did.
TEST_F(ValueImport, RowsWithoutADefinitionAreNamedWithTheirValue) {
  // The wall was not made with the IfcSlab class, so this definition exists but does not apply to
  // it.
  Reimported p;
  p.b.AvailableFor(p.b.Definition(p.common, "SlabOnly"), {"IfcSlab"});
  // The rows test, in order: an unknown property whose quoted value holds a real line end, an
  // unknown group, a definition the wall may not take, a two-field record with its line end, the
  // one good row, a 201-character value, and a quoted value holding a backslash, an n and doubled
  // quotes. The "short,row" record draws no line of its own in the expected report.
  DataFile(Row(p.w, "Gone", "String", "Default", "\"x\ny\"") +
           Row(p.w, "FireRating", "String", "Default", "y", "SingleValue", "Pset_Dropped") +
           Row(p.w, "SlabOnly", "Double", "Length", "1.5") + "short,row\n" +
           Row(p.w, "FireRating", "String", "Default", "2HR") +
           Row(p.w, "Long", "String", "Default", std::string(201, 'L')) +
           Row(p.o, "Gone", "String", "Default", "\"x\\ny \"\"z\"\"\""));
  InProcessHost host(p.b.Build(), Traced());

  // 2 goes with a report that names values not restored; 1 goes with a run that reports nothing.
  EXPECT_EQ(RunRestore(), 2);
  const std::string line = "Import Property Values: property Pset_WallCommon:";
  // A line end and a backslash followed by n read apart; after the values,
  // what two or more of them share is counted.
  EXPECT_THAT(host.Report(),
              ElementsAre(line + "Gone of element " + p.w + " is not in the new configuration; value \"x\\ny\" not restored",
                          "Import Property Values: property Pset_Dropped:FireRating of element " + p.w +
                              " is not in the new configuration; value \"y\" not restored",
                          line + "SlabOnly of element " + p.w +
                              " is no longer available for this element; value \"1.5 m\" not restored",
                          line + "Long of element " + p.w + " is not in the new configuration; value \"" +
                              std::string(200, 'L') + "...\" (201 characters) not restored",
                          line + "Gone of element " + p.o +
                              " is not in the new configuration; value \"x\\\\ny \\\"z\\\"\" not restored",
                          "Import Property Values: 2 values of Pset_WallCommon:Gone not restored: the property is not "
                          "in the new configuration"));
  EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "2HR");
  EXPECT_EQ(Calls(host, "SetProperty"), 1);
  // The configuration is listed once for the whole file, not once per row or per element.
  EXPECT_EQ(Calls(host, "GetPropertyDefinitions"), 1);  // the configuration is listed once, for all rows
}

// The first run finds no file at the path; the second finds an empty file.
TEST_F(ValueImport, AMissingFileIsReportedAndAnEmptyOneIsNothingToDo) {
  Reimported p;
  InProcessHost host(p.b.Build(), OptionsFor(folder_));
  // A copy, so the project can be compared after the empty run.
  const fvhost::Project before = host.project();
  // Points the import at the path without writing anything there.
  quarnel::dataFileLocation = Nostrel::Location(Corbane::UniString(values_test::DataFileIn(folder_).string().c_str()));

  // A missing file gives 0 and a single report line.
  EXPECT_EQ(RunRestore(), 0);
  EXPECT_THAT(host.Report(), ElementsAre("Import Property Values: IFC+SG Data file (csv) could not be opened!"));

  DataFile("");
  // An empty file succeeds with 1 and adds no line: the report still holds just the one from
  // before. The file is deleted and the project is left equal to the copy.
  EXPECT_EQ(RunRestore(), 1);
  EXPECT_EQ(host.Report().size(), 1u);
  EXPECT_FALSE(values_test::fs::exists(values_test::DataFileIn(folder_)));
  EXPECT_TRUE(host.project() == before);
}

// The writer ends every record with its line end; one without it, or one
// longer than the writer writes, may hold a value cut short and is never set.
TEST_F(ValueImport, ARecordCutShortOrTooLongIsNeverAppliedAndIsNamed) {
  Reimported p;
  // Every case starts with this whole record, so record 2 is the one under test, and the wall's
  // value shows that record 1 was still applied.
  const std::string whole = Row(p.w, "FireRating", "String", "Default", "2HR");
  const std::string named = " of element " + p.o + " for property Pset_WallCommon:";
  std::string cutWidth = Row(p.o, "Width", "Double", "Length", "1234.5678");
  // The Width value is cut after "123", so the record has no line end: "…,1234.5678\n" becomes
  // "…,123".
  cutWidth.resize(cutWidth.find("1234") + 3);
  // Each case gives the text after the whole record and the one report line it must draw.
  const struct {
    std::string rest;
    std::string line;
  } cases[] = {
      {cutWidth,
       "Import Property Values: value" + named + "Width is cut short in the data file; value not restored"},
      {p.o + ",Pset_WallCommon,FireRating,String,Default,SingleValue,\"4HR, tested",
       "Import Property Values: value" + named + "FireRating is cut short in the data file; value not restored"},
      {p.o + ",Pset_Wall", "Import Property Values: record 2 of the data file is cut short; it is not restored"},
      {Row(p.o, "FireRating", "String", "Default", std::string(quarnel::maxRecordBytes, 'x')) +
           Row(p.o, "Storeys", "Integer", "Default", "3"),
       "Import Property Values: value" + named + "FireRating is longer than the data file takes; value not restored"},
  };
  // Each case gets a fresh file and host. The wall is always set. The other wall never gets
  // FireRating or Width. Storeys is set only where a row follows the over-long record.
  for (const auto& c : cases) {
    DataFile(whole + c.rest);
    InProcessHost host(p.b.Build(), OptionsFor(folder_));
    EXPECT_EQ(RunRestore(), 2);
    EXPECT_THAT(host.Report(), ElementsAre(c.line));
    EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "2HR");
    EXPECT_EQ(Text(host.project(), p.other, "FireRating"), "<default>");
    EXPECT_EQ(UserValue(host.project(), p.other, "Pset_WallCommon", "Width"), nullptr);
    // A record after a long one is read as any other.
    EXPECT_EQ(UserValue(host.project(), p.other, "Pset_WallCommon", "Storeys") != nullptr,
              c.rest.find("Storeys") != std::string::npos);
  }
}

// The import reads the file the export wrote, through the hold, whatever came
// to stand at its name since; it leaves that other thing, and what a link
// points to, as they are.
TEST_F(ValueImport, TheFileTheExportWroteIsReadWhateverStandsAtItsNameAndOnlyItIsDeleted) {
  namespace fs = values_test::fs;
  // For every case, the restore must still read the "2HR" that was written before the export took
  // the file. Neither the thing now at the name nor `victim` may change.
  Reimported p;
  const fs::path victim = folder_.path() / "victim.csv";
  const std::string theirs = Row(p.w, "FireRating", "String", "Default", "not ours");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> place;
  } cases[] = {
      {"another file", [&](const fs::path& at) { testing_support::WriteText(at, theirs); }},
      {"hard link", [&](const fs::path& at) { fs::create_hard_link(victim, at); }},
      {"symbolic link", [&](const fs::path& at) { fs::create_symlink(victim, at); }},
      {"FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
  };
  for (const auto& c : cases) {
    fs::remove(values_test::DataFileIn(folder_));
    DataFile(Row(p.w, "FireRating", "String", "Default", "2HR"));
    // From here on the import uses the file as the export held it, not whatever is found later at
    // its name.
    values_test::TakeAsWrittenByTheExport();
    testing_support::WriteText(victim, theirs);
    // The name is unlinked from the file the export took, then something else is placed there.
    fs::remove(values_test::DataFileIn(folder_));
    c.place(values_test::DataFileIn(folder_));
    InProcessHost host(p.b.Build(), OptionsFor(folder_));

    // Elsewhere makes the restore read through the file the export took, not by its name; the five
    // cases below each depend on that.
    EXPECT_EQ(RunRestore(values_test::DataFileFrom::Elsewhere), 1) << c.what;
    EXPECT_THAT(host.Report(), IsEmpty()) << c.what;
    EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "2HR") << c.what;
    // `symlink_status` checks the entry itself without following it, so a dangling or special
    // entry counts as still present.
    EXPECT_TRUE(fs::exists(fs::symlink_status(values_test::DataFileIn(folder_)))) << c.what;
    EXPECT_EQ(testing_support::ReadText(victim), theirs) << c.what;
  }
}

// A file cut, emptied or edited in place since the export (the same file, so
// no look at its name can tell) is not read at all, stays, and fails the
// step; one that grew is read as far as the export wrote it. Before, a cut
// file lost its values in silence and an edited guid set a row on another
// element.
TEST_F(ValueImport, AFileChangedSinceTheExportIsNotReadAndIsKept) {
  namespace fs = values_test::fs;
  // Each case changes the same file the export took, in place, so the name still leads to it.
  Reimported p;
  const std::string written = Row(p.w, "FireRating", "String", "Default", "2HR") +
                              Row(p.w, "Storeys", "Integer", "Default", "4") +
                              Row(p.o, "FireRating", "String", "Default", "1HR");
  std::string foreign = written;
  // `rfind` finds `p.o` in the third row, the last one. After the swap, that row would set "1HR"
  // on the wall.
  foreign.replace(foreign.rfind(p.o), p.o.size(), p.w);
  // A case gives the text the file holds afterwards and the outcome expected: 0 when the file is
  // rejected, 1 when it is read.
  const struct {
    const char* what;
    std::string now;
    int status;
  } cases[] = {
      {"cut in place", written.substr(0, written.size() / 2), 0},
      {"emptied", "", 0},
      {"a row given another element's guid", foreign, 0},
      {"grown", written + Row(p.o, "Storeys", "Integer", "Default", "9"), 1},
  };
  for (const auto& c : cases) {
    DataFile(written);
    values_test::TakeAsWrittenByTheExport();
    {
      // Opening with in|out writes over the existing file without truncating it or making a new
      // one, so the export's file is changed rather than replaced. The stream closes at the end of
      // the block, before the resize.
      std::ofstream same(values_test::DataFileIn(folder_), std::ios::in | std::ios::out | std::ios::binary);
      same << c.now;
    }
    // Trims whatever the old text had past the new one. For "grown", the write has already made
    // the file longer.
    fs::resize_file(values_test::DataFileIn(folder_), c.now.size());
    InProcessHost host(p.b.Build(), OptionsFor(folder_));

    EXPECT_EQ(RunRestore(values_test::DataFileFrom::Elsewhere), c.status) << c.what;
    const bool read = c.status == 1;
    // A rejected file gives not even its unchanged first row: nothing at all is read from it.
    EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), read ? "2HR" : "<default>") << c.what;
    // The row added to the grown file is past what the export wrote, so it is never read.
    EXPECT_EQ(UserValue(host.project(), p.other, "Pset_WallCommon", "Storeys"), nullptr) << c.what;
    // The file is kept when it is rejected and deleted when it is read.
    EXPECT_EQ(fs::exists(values_test::DataFileIn(folder_)), !read) << c.what;
    if (read) continue;
    EXPECT_THAT(host.Report(), ElementsAre("Import Property Values: the data file " +
                                           values_test::DataFileIn(folder_).string() +
                                           " is not as the export wrote it; nothing is read from it and it is kept; "
                                           "undoing this run's steps back to \"Delete Property Groups\" gives back "
                                           "every value"))
        << c.what;
  }
}

// Reals are set as the text stored them, whatever the measure. A malformed real and an integer row
// holding a fraction are each reported.
TEST_F(ValueImport, RealsAreSetAsStoredWhateverTheirMeasureAndAnUnreadableOneIsNamed) {
  Reimported p;
  DataFile(Row(p.w, "Width", "Double", "Length", "1.25") + Row(p.w, "Slope", "Double", "Angle", "1.5707963267948966") +
           Row(p.w, "Area", "Double", "Area", "1.8e+305") + Row(p.o, "Width", "Double", "Length", "1.2.5") +
           Row(p.o, "Storeys", "Integer", "Default", "4.5"));
  InProcessHost host(p.b.Build(), OptionsFor(folder_));

  EXPECT_EQ(RunRestore(), 2);
  auto& project = host.project();
  EXPECT_EQ(UserValue(project, p.wall, "Pset_WallCommon", "Width")->single.realValue, 1.25);
  EXPECT_EQ(UserValue(project, p.wall, "Pset_WallCommon", "Slope")->single.realValue, std::numbers::pi / 2);
  EXPECT_EQ(UserValue(project, p.wall, "Pset_WallCommon", "Area")->single.realValue, 1.8e305);
  // Unreadable values are named as group, " - ", then property. The Length value shows with " m"
  // appended.
  const std::string of = " of element " + p.o + " for Pset_WallCommon - ";
  EXPECT_THAT(host.Report(), ElementsAre("Import Property Values: value \"1.2.5 m\"" + of + "Width cannot be read; value not restored",
                                         "Import Property Values: value \"4.5\"" + of + "Storeys cannot be read; value not restored"));
  EXPECT_EQ(UserValue(project, p.other, "Pset_WallCommon", "Width"), nullptr);
}

// All three rows set a value. Only "True" sets it to true; "true" and "TRUE" set it to false, so
// the three lines below can dereference.
TEST_F(ValueImport, OnlyTheExactWordTrueSetsABooleanTrue) {
  Reimported p;
  // Added to the builder before `Build`, so the element exists in the host's project.
  const auto third = p.b.Element("Wall");
  DataFile(Row(p.w, "LoadBearing", "Boolean", "Default", "True") + Row(p.o, "LoadBearing", "Boolean", "Default", "true") +
           Row(GuidText(third), "LoadBearing", "Boolean", "Default", "TRUE"));
  InProcessHost host(p.b.Build(), OptionsFor(folder_));

  EXPECT_EQ(RunRestore(), 1);
  auto& project = host.project();
  EXPECT_TRUE(UserValue(project, p.wall, "Pset_WallCommon", "LoadBearing")->single.boolValue);
  EXPECT_FALSE(UserValue(project, p.other, "Pset_WallCommon", "LoadBearing")->single.boolValue);
  EXPECT_FALSE(UserValue(project, third, "Pset_WallCommon", "LoadBearing")->single.boolValue);
}

// A value whose definition changed its kind comes back only where every value
// of the old kind converts exactly; any other change names the value and
// both kinds. Before, an integer was dropped on a real, a length was set as
// the same number of radians, and neither line named the value.
TEST_F(ValueImport, AValueWhoseDefinitionChangedKindIsConvertedExactlyOrNamedWithItsValue) {
  // Three rows convert exactly: an integer 19 becomes the real 19.0, a single length becomes a
  // one-item list, and a single choice of "Tile" becomes a multiple choice holding that option.
  // The other seven rows each change a value type, measure or collection, and are reported.
  Reimported p;
  p.b.Definition(p.common, "Count", API_VariantReal);
  p.b.Definition(p.common, "Widths", API_VariantReal, API_MeasureLength, API_ListCollection);
  const auto finishes = p.b.Options(p.b.Definition(p.common, "Finishes"), {"Paint", "Tile"});
  // Changed after `Options`, so the options stay and only the collection becomes multiple choice.
  p.b.Def(finishes).collectionType = API_MultipleChoiceCollection;
  // The LoadBearing row has an empty collection field, which the report shows as "(none)". The
  // other wall's row is there to show that rejected rows of one element do not stop another's.
  DataFile(Row(p.w, "Count", "Integer", "Default", "19") + Row(p.w, "Widths", "Double", "Length", "0.9") +
           Row(p.w, "Finishes", "String", "Default", "Tile", "SingleValueFromCollection") +
           Row(p.w, "Slope", "Double", "Length", "2.75") + Row(p.w, "Width", "Double", "Default", "1.5") +
           Row(p.w, "Storeys", "String", "Default", "three") + Row(p.w, "FireRating", "Integer", "Default", "2") +
           Row(p.w, "Area", "Double", "Area", "12.5", "ListValue") + Row(p.w, "Finish", "String", "Default", "Tile") +
           Row(p.w, "LoadBearing", "Boolean", "Default", "True", "") + Row(p.o, "FireRating", "String", "Default", "kept"));
  InProcessHost host(p.b.Build(), OptionsFor(folder_));

  EXPECT_EQ(RunRestore(), 2);
  // `what` names which of the three kinds changed; `from` is the row's kind and `to` the
  // definition's.
  const auto line = [&p](const char* what, const char* name, const char* from, const char* to, const char* value) {
    return std::string("Import Property Values: ") + what + " of element " + p.w + " for Pset_WallCommon - " + name +
           " changed from " + from + " to " + to + "; value \"" + value + "\" not restored";
  };
  // In the order of the element's definitions.
  EXPECT_THAT(host.Report(),
              ElementsAre(line("value type", "FireRating", "Integer", "String", "2"),
                          line("measure type", "Width", "Default", "Length", "1.5"),
                          line("measure type", "Slope", "Length", "Angle", "2.75 m"),
                          line("collection type", "Area", "ListValue", "SingleValue", "12.5 m\xC2\xB2"),
                          line("collection type", "LoadBearing", "(none)", "SingleValue", "True"),
                          line("value type", "Storeys", "String", "Integer", "three"),
                          line("collection type", "Finish", "SingleValue", "SingleValueFromCollection", "Tile")));
  auto& project = host.project();
  // None of the seven reported rows leaves a user value.
  for (const char* name : {"FireRating", "Width", "Slope", "Area", "LoadBearing", "Storeys", "Finish"})
    EXPECT_EQ(UserValue(project, p.wall, "Pset_WallCommon", name), nullptr) << name;
  const fvhost::PropertyValue* integer = UserValue(project, p.wall, "Pset_WallCommon", "Count");
  ASSERT_NE(integer, nullptr);
  EXPECT_EQ(integer->single.type, API_VariantReal);
  EXPECT_EQ(integer->single.realValue, 19.0);
  const fvhost::PropertyValue* list = UserValue(project, p.wall, "Pset_WallCommon", "Widths");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->list.size(), 1u);
  EXPECT_EQ(list->list[0].realValue, 0.9);
  const fvhost::PropertyValue* choices = UserValue(project, p.wall, "Pset_WallCommon", "Finishes");
  ASSERT_NE(choices, nullptr);
  ASSERT_EQ(choices->list.size(), 1u);
  // "Tile" is option 1 of Finishes, so the list holds that option's key.
  EXPECT_EQ(choices->list[0].guid, p.b.Def(finishes).options[1].key);
  EXPECT_EQ(Text(project, p.other, "FireRating"), "kept");
}

// "Stone" is not one of Finish's options, so that row is reported and the FireRating row is still
// set.
TEST_F(ValueImport, AChoiceWhoseOptionIsGoneIsNamedWithItsOption) {
  Reimported p;
  DataFile(Row(p.w, "Finish", "String", "Default", "Stone", "SingleValueFromCollection") +
           Row(p.w, "FireRating", "String", "Default", "2HR"));
  InProcessHost host(p.b.Build(), Traced());

  EXPECT_EQ(RunRestore(), 2);
  EXPECT_THAT(host.Report(), ElementsAre("Import Property Values: option \"Stone\" of Pset_WallCommon:Finish is no "
                                         "longer offered; it is not restored on element " + p.w));
  EXPECT_EQ(UserValue(host.project(), p.wall, "Pset_WallCommon", "Finish"), nullptr);
  EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "2HR");
  EXPECT_EQ(Calls(host, "SetProperty"), 1);
}

TEST_F(ValueImport, AnElementThatIsGoneIsReportedAndTheOthersAreRestored) {
  Reimported p;
  // A fresh guid that no element of the project has.
  const std::string gone = GuidText(fvhost::NewGuid());
  DataFile(Row(gone, "FireRating", "String", "Default", "x") + Row("not a guid", "FireRating", "String", "Default", "y") +
           Row(p.w, "FireRating", "String", "Default", "2HR"));
  InProcessHost host(p.b.Build(), OptionsFor(folder_));

  // Both an unknown guid and a text that is no guid make the definition lookup fail. Each is
  // reported, and the wall's row is set.
  EXPECT_EQ(RunRestore(), 2);
  ASSERT_EQ(host.Report().size(), 2u);
  EXPECT_THAT(host.Report()[0],
              testing::StartsWith("Import Property Values: GetPropertyDefinitions of element " + gone + " failed with error code "));
  EXPECT_THAT(host.Report()[1], testing::StartsWith(
                                    "Import Property Values: GetPropertyDefinitions of element not a guid failed with error code "));
  EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "2HR");
}

// As the expected lines show, the first GetPropertyGroup call is the one for FireRating, and the
// second SetProperty call is the one for Storeys, after Width was set.
TEST_F(ValueImport, HostFailuresForOneDefinitionSkipOnlyThatDefinition) {
  Reimported p;
  DataFile(Row(p.w, "FireRating", "String", "Default", "2HR") + Row(p.w, "Storeys", "Integer", "Default", "4") +
           Row(p.w, "Width", "Double", "Length", "0.1"));
  // The wall's definitions in order: FireRating, Width, Slope, Area, LoadBearing, Storeys, Finish, then Custom's.
  InProcessHost host(p.b.Build(), Traced({Fail("GetPropertyGroup", FvErr_NoSuchGroup, 1),
                                          Fail("SetProperty", FvErr_ReadOnly, 2)}));

  EXPECT_EQ(RunRestore(), 2);
  // The failed set draws two lines, the host error and the value lost. The unmatched FireRating
  // row is reported after the set failures.
  EXPECT_THAT(host.Report(),
              ElementsAre("Import Property Values: GetPropertyGroup of element " + p.w +
                              " for property FireRating failed with error code " + Code(FvErr_NoSuchGroup),
                          "Import Property Values: SetProperty of element " + p.w +
                              " for Pset_WallCommon - Storeys failed with error code " + Code(FvErr_ReadOnly),
                          "Import Property Values: value \"4\" of element " + p.w +
                              " for Pset_WallCommon - Storeys not restored",
                          "Import Property Values: property Pset_WallCommon:FireRating of element " + p.w +
                              " could not be matched to its definition; value \"2HR\" not restored"));
  EXPECT_EQ(UserValue(host.project(), p.wall, "Pset_WallCommon", "Width")->single.realValue, 0.1);
  // 7 definitions of Pset_WallCommon plus 1 of Custom make 8 calls.
  EXPECT_EQ(Calls(host, "GetPropertyGroup"), 8);  // also for the definitions without a row
  // Failures for single definitions do not keep the file: the run still completes, and the file is
  // deleted.
  EXPECT_FALSE(values_test::fs::exists(values_test::DataFileIn(folder_)));
}

// The table form, for callers that hold an element's rows themselves: the same
// keys and texts as rows read from the file, applied the same way.
TEST_F(ValueImport, RowsHandedInATableAreAppliedAsRowsReadFromTheFile) {
  Reimported p;
  InProcessHost host(p.b.Build(), Traced());
  // Each entry holds type, measure, collection and value, in the order of the file's fields after
  // the property.
  quarnel::RowTable rows;
  rows.Add(quarnel::RowKey("Pset_WallCommon", "FireRating"), {"String", "Default", "SingleValue", "2HR"});
  rows.Add(quarnel::RowKey("Pset_WallCommon", "Storeys"), {"Integer", "Default", "SingleValue", "7"});
  rows.Add(quarnel::RowKey("Pset_WallCommon", "Finish"), {"String", "Default", "SingleValueFromCollection", "Paint"});
  // Two fields only: the entry is skipped with no report line and no call.
  rows.Add(quarnel::RowKey("Pset_WallCommon", "Width"), {"Double", "Length"});  // too short to hold a value
  auto apply = [&] {
    quarnel::applyElementRows(Corbane::UniString(p.w.c_str()), rows);
    return FvErr_NoError;
  };
  quarnel::importPropertyValuesStatus = quarnel::Outcome::Failed;
  // Runs inside one undoable command, as the add-on, the way the file import sets its values.
  host.AsAddOn([&] { return quarnel::host::CallUndoableCommand(Corbane::UniString("Import Property Values"), apply); });

  EXPECT_EQ(quarnel::importPropertyValuesStatus, quarnel::Outcome::Failed);
  EXPECT_THAT(host.Report(), IsEmpty());
  EXPECT_EQ(Text(host.project(), p.wall, "FireRating"), "2HR");
  EXPECT_EQ(UserValue(host.project(), p.wall, "Pset_WallCommon", "Storeys")->single.intValue, 7);
  EXPECT_EQ(UserValue(host.project(), p.wall, "Pset_WallCommon", "Finish")->single.guid,
            values_test::DefinitionNamed(host.project(), "Pset_WallCommon", "Finish").options[0].key);
  EXPECT_EQ(Text(host.project(), p.wall, "Width"), "<default>");
  EXPECT_EQ(Calls(host, "SetProperty"), 3);
}

}  // namespace
