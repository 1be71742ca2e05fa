// Step 2: which element values become rows of the data file, what each row
// holds, and what every failure reports and skips.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "values_fixture.hpp"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::InProcessHost;
using testing_support::ProjectBuilder;
using testing_support::Code;
using testing_support::Fail;
using testing_support::FailFor;
using values_test::GuidText;
using testing_support::Lines;
using testing_support::OptionsFor;
using testing_support::ReadText;
using testing_support::ScratchFolder;

// The step's outcome code.
int Export(InProcessHost& host) {
  // Runs the export step inside the host as the add-on would and turns its outcome into a plain
  // int. In these tests, 1 goes with a full run and an empty report, 2 with a written file plus
  // reported losses, and 0 with no file written.
  return static_cast<int>(host.AsAddOn([] { return quarnel::Config().exportPropertyValues(); }));
}

// Builder members are initialised in declaration order, so `b` must stay first because every later
// member calls it. Tests may add more elements or values to `b` before `Build()`.
struct WallProject {
  ProjectBuilder b;
  // One group per IFC prefix the export accepts (`Pset_` and `SGPset_`), so rows from both kinds
  // appear.
  fvhost::Guid common = b.Group("Pset_WallCommon");
  fvhost::Guid singapore = b.Group("SGPset_Wall");
  fvhost::Guid fire = b.Definition(common, "FireRating", API_VariantString);
  fvhost::Guid width = b.Definition(common, "Width", API_VariantReal, API_MeasureLength);
  fvhost::Guid load = b.Definition(common, "LoadBearing", API_VariantBoolean);
  // Finish is a choice with options Paint and Tile and a default of Paint. Its stored value is an
  // option key, which the export writes as the option's text with the kind
  // SingleValueFromCollection.
  fvhost::Guid finish = b.Options(b.Definition(singapore, "Finish", API_VariantString), {"Paint", "Tile"}, "Paint");
  fvhost::Guid storeys = b.Definition(singapore, "Storeys", API_VariantInteger);
  fvhost::Guid wall = b.Element("Wall");
  // Computed once because the element's guid text starts each of its rows and is quoted in report
  // lines.
  std::string wallText = GuidText(wall);
};

// Only values the user set become rows, one per value. They appear in the order the host lists the
// definitions, which here is the order they were defined.
TEST(ValueExportRows, OneRowPerUserSetIfcValueInTheHostsOrder) {
  WallProject p;
  p.b.Set(p.wall, p.fire, "2HR");
  p.b.Set(p.wall, p.width, 0.25);
  p.b.SetBool(p.wall, p.load, true);
  p.b.SetOption(p.wall, p.finish, "Tile");
  p.b.Set(p.wall, p.storeys, 3);
  // A second wall holding only defaults, so exactly five lines are expected.
  const auto bare = p.b.Element("Wall");  // shows only defaults: no rows
  (void)bare;
  ScratchFolder folder;
  InProcessHost host(p.b.Build(), OptionsFor(folder));

  // 1 and an empty report together mean no value was skipped.
  EXPECT_EQ(Export(host), 1);
  EXPECT_THAT(host.Report(), IsEmpty());
  const std::string& w = p.wallText;
  // Row layout: element guid, group, property, value type, measure, collection kind, value. For
  // example, Width, a Real with Length measure, becomes `Double,Length,SingleValue,0.25`.
  EXPECT_THAT(Lines(ReadText(values_test::DataFileIn(folder))),
              ElementsAre(w + ",Pset_WallCommon,FireRating,String,Default,SingleValue,2HR",
                          w + ",Pset_WallCommon,Width,Double,Length,SingleValue,0.25",
                          w + ",Pset_WallCommon,LoadBearing,Boolean,Default,SingleValue,True",
                          w + ",SGPset_Wall,Finish,String,Default,SingleValueFromCollection,Tile",
                          w + ",SGPset_Wall,Storeys,Integer,Default,SingleValue,3"));
  // The export records where it wrote the file. `RunRestore` in the fixture opens
  // `dataFileLocation`, so later steps depend on this value.
  EXPECT_EQ(quarnel::dataFileLocation.ToDisplayText(), Corbane::UniString(values_test::DataFileIn(folder).string().c_str()));
}

// A group counts as IFC only when its name begins with `Pset_` or `SGPset_` in that exact case.
// Lower case, upper case, or the prefix inside the name all fail.
TEST(ValueExportRows, OnlyIfcGroupsByTheirExactPrefix) {
  ProjectBuilder b;
  const auto element = b.Element("Slab");
  for (const char* name : {"Pset_SlabCommon", "SGPset_Slab", "pset_lower", "IfcPset_Slab", "PSET_UPPER", "Custom"}) {
    // A definition given only a name exports as `String,Default`, as the expected rows show.
    const auto definition = b.Definition(b.Group(name), "Mark");
    b.Set(element, definition, std::string("in ") + name);
  }
  ScratchFolder folder;
  InProcessHost host(b.Build(), OptionsFor(folder));

  EXPECT_EQ(Export(host), 1);
  const std::string e = GuidText(element);
  EXPECT_THAT(Lines(ReadText(values_test::DataFileIn(folder))),
              ElementsAre(e + ",Pset_SlabCommon,Mark,String,Default,SingleValue,in Pset_SlabCommon",
                          e + ",SGPset_Slab,Mark,String,Default,SingleValue,in SGPset_Slab"));
}

// The value field holds the stored value, not the host's text of it: a real
// in its stored unit as the shortest text that reads back to it, and the
// three statuses of a value told apart by quotes.
TEST(ValueExportRows, ValuesTravelAsTheHostStoresThem) {
  ProjectBuilder b;
  const auto group = b.Group("Pset_Quantities");
  // Both reals are written as the stored number with no unit text. Angle and length are treated
  // alike.
  const auto length = b.Definition(group, "Length", API_VariantReal, API_MeasureLength);
  const auto angle = b.Definition(group, "Angle", API_VariantReal, API_MeasureAngle);
  const auto text = b.Definition(group, "Note", API_VariantString);
  // The options set at creation are replaced by two integer options with fresh keys. A choice then
  // exports the chosen option's value, `-3` for `options[1]`.
  const auto count = b.Options(b.Definition(group, "Count", API_VariantInteger), {});
  b.Def(count).options = {{fvhost::NewGuid(), ProjectBuilder::Integer(12)}, {fvhost::NewGuid(), ProjectBuilder::Integer(-3)}};
  struct Case {
    fvhost::Guid definition;
    fvhost::PropertyValue value;
    std::string field;
  };
  // Builds a value with a type and a status but no content, for the null and undefined cases.
  auto status = [](std::int32_t type, std::int32_t valueStatus) {
    fvhost::PropertyValue value;
    value.single.type = type;
    value.status = valueStatus;
    return value;
  };
  auto single = [](fvhost::Value v) { return ProjectBuilder::Single(v); };
  // A single value holding an option key of type Guid. The export must resolve it to that option's
  // value.
  fvhost::PropertyValue chosen = single(fvhost::Value{});
  chosen.single.type = API_VariantGuid;
  chosen.single.guid = b.Def(count).options[1].key;
  // Reals use the shortest text that reads back: `1.8e305` gives `1.8e+305`. A text is quoted when
  // it holds a comma, is empty, or reads Undefined. So null (empty field), empty text (`""`),
  // undefined status (`Undefined`) and the text "Undefined" (`"Undefined"`) stay distinct, while
  // plain text such as 2HR stays bare.
  const std::vector<Case> cases = {
      {length, single(ProjectBuilder::Real(38.3451)), "SingleValue,38.3451"},
      {length, single(ProjectBuilder::Real(1234.5678)), "SingleValue,1234.5678"},
      {length, single(ProjectBuilder::Real(1e-300)), "SingleValue,1e-300"},
      {length, single(ProjectBuilder::Real(1.8e305)), "SingleValue,1.8e+305"},
      {angle, single(ProjectBuilder::Real(3e306)), "SingleValue,3e+306"},
      {text, single(ProjectBuilder::Text("a, b")), "SingleValue,\"a, b\""},
      {text, single(ProjectBuilder::Text("")), "SingleValue,\"\""},
      {text, single(ProjectBuilder::Text("Undefined")), "SingleValue,\"Undefined\""},
      {text, status(API_VariantString, API_ValueNull), "SingleValue,"},
      {text, status(API_VariantString, API_ValueUndefined), "SingleValue,Undefined"},
      {count, chosen, "SingleValueFromCollection,-3"},
  };
  // One element per case gives one row per case. Rows follow element order, so `lines[i]` belongs
  // to `cases[i]`.
  std::vector<fvhost::Guid> elements;
  for (const Case& c : cases) {
    elements.push_back(b.Element("Slab"));
    b.SetValue(elements.back(), c.definition, c.value);
  }
  ScratchFolder folder;
  InProcessHost host(b.Build(), OptionsFor(folder));

  EXPECT_EQ(Export(host), 1);
  EXPECT_THAT(host.Report(), IsEmpty());
  const auto lines = Lines(ReadText(values_test::DataFileIn(folder)));
  // Stops the test before indexing if the row count is wrong.
  ASSERT_EQ(lines.size(), cases.size());
  // Matching only the tail skips guid, group and type fields, which the other tests already check.
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_THAT(lines[i], testing::EndsWith("," + cases[i].field)) << "case " << i;
}

// A copy linked to the wall writes no row, even with its own value. That value is reported as not
// kept. The bare linked copy has no value of its own and adds nothing to the report.
TEST(ValueExportRows, LinkedCopiesWriteNoRowsAndTheirOwnValuesAreReportedNotLostInSilence) {
  WallProject p;
  p.b.Set(p.wall, p.fire, "2HR");
  const auto copy = p.b.Element("Wall");
  p.b.Set(copy, p.fire, "1HR");
  p.b.Link(copy, p.wall);
  const auto bareCopy = p.b.Element("Wall");
  p.b.Link(bareCopy, p.wall);
  ScratchFolder folder;
  InProcessHost host(p.b.Build(), OptionsFor(folder));

  // 2 because the file was written but one value was lost.
  EXPECT_EQ(Export(host), 2);
  EXPECT_THAT(Lines(ReadText(values_test::DataFileIn(folder))),
              ElementsAre(p.wallText + ",Pset_WallCommon,FireRating,String,Default,SingleValue,2HR"));
  EXPECT_THAT(host.Report(), ElementsAre("Export Property Values: value of element " + GuidText(copy) +
                                         " for property Pset_WallCommon:FireRating is on a linked copy of element " +
                                         p.wallText + "; value \"1HR\" not kept"));
}

// With no elements the file is still created, and it replaces the older content with nothing; the
// outcome is still 1.
TEST(ValueExportRows, AProjectWithoutElementsGivesAnEmptyFileOverAnOlderOne) {
  ScratchFolder folder;
  testing_support::WriteText(values_test::DataFileIn(folder), "left,from,an,older,run,,\n");
  InProcessHost host(ProjectBuilder().Build(), OptionsFor(folder));

  EXPECT_EQ(Export(host), 1);
  EXPECT_TRUE(values_test::fs::exists(values_test::DataFileIn(folder)));
  EXPECT_EQ(ReadText(values_test::DataFileIn(folder)), "");
}

// The items of a list or a multiple choice form a record nested in the value
// field, so that an item may hold commas and quotes, and an empty list, one
// empty item and a cleared list stay apart.
TEST(ValueExportRows, ListsAndMultipleChoicesTravelAsNestedRecords) {
  ProjectBuilder b;
  const auto group = b.Group("Pset_DoorCommon");
  // List definitions: strings and reals, each held as list items.
  const auto marks = b.Definition(group, "Marks", API_VariantString, API_MeasureDefault, API_ListCollection);
  const auto widths = b.Definition(group, "Widths", API_VariantReal, API_MeasureLength, API_ListCollection);
  const auto hardware = b.Options(b.Definition(group, "Hardware"), {"Lock, keyed", "Closer", "2\" Hinge"});
  b.Def(hardware).collectionType = API_MultipleChoiceCollection;
  b.Def(hardware).defaultValue = {};
  // Sets only the items and leaves the status as constructed, unlike `cleared`, which has the null
  // status and no items.
  auto list = [](std::vector<fvhost::Value> items) {
    fvhost::PropertyValue value;
    value.list = std::move(items);
    return value;
  };
  auto key = [&](int option) {
    fvhost::Value v;
    v.type = API_VariantGuid;
    v.guid = b.Def(hardware).options[static_cast<std::size_t>(option)].key;
    return v;
  };
  fvhost::PropertyValue cleared;
  cleared.status = API_ValueNull;
  const std::vector<std::pair<fvhost::Guid, fvhost::PropertyValue>> values = {
      {marks, list({ProjectBuilder::Text("A"), ProjectBuilder::Text("B, C")})},
      {marks, list({ProjectBuilder::Text("")})},
      {marks, list({})},
      {marks, cleared},
      {widths, list({ProjectBuilder::Real(0.9), ProjectBuilder::Real(1.25)})},
      {hardware, list({key(2), key(0)})},
  };
  // One door per value, so rows keep the order of `values`.
  for (const auto& [definition, value] : values) b.SetValue(b.Element("Door"), definition, value);
  ScratchFolder folder;
  InProcessHost host(b.Build(), OptionsFor(folder));

  EXPECT_EQ(Export(host), 1);
  EXPECT_THAT(host.Report(), IsEmpty());
  std::vector<std::string> tails;
  // Drops the guid field, up to the first comma, since the guids differ per run.
  for (const std::string& line : Lines(ReadText(values_test::DataFileIn(folder)))) tails.push_back(line.substr(line.find(',') + 1));
  // Trace for items A and `B, C`: the inner record is `A,"B, C"`, and quoting it doubles each
  // quote, giving `"A,""B, C"""`. One empty item gives inner `""` and outer `""""""`. An empty
  // list gives `""`, and a cleared list gives an empty field. Choices are written as option text,
  // typed String.
  EXPECT_THAT(tails, ElementsAre("Pset_DoorCommon,Marks,String,Default,ListValue,\"A,\"\"B, C\"\"\"",
                                 "Pset_DoorCommon,Marks,String,Default,ListValue,\"\"\"\"\"\"",
                                 "Pset_DoorCommon,Marks,String,Default,ListValue,\"\"",
                                 "Pset_DoorCommon,Marks,String,Default,ListValue,",
                                 "Pset_DoorCommon,Widths,Double,Length,ListValue,\"0.9,1.25\"",
                                 "Pset_DoorCommon,Hardware,String,Default,MultipleValuesFromCollection,"
                                 "\"\"\"2\"\"\"\" Hinge\"\",\"\"Lock, keyed\"\"\""));
}

// If the element list cannot be read, no file is opened, so the older file keeps its content and
// the outcome is 0.
TEST(ValueExportFailures, NoElementListMeansNoFileAndAnOlderFileStays) {
  ScratchFolder folder;
  testing_support::WriteText(values_test::DataFileIn(folder), "kept\n");
  WallProject p;
  // Makes the host's GetElemList answer with FvErr_General.
  InProcessHost host(p.b.Build(), OptionsFor(folder, {Fail("GetElemList", FvErr_General)}));

  EXPECT_EQ(Export(host), 0);
  EXPECT_THAT(host.Report(),
              ElementsAre("Export Property Values: GetElemList failed with Error Code: " + Code(FvErr_General)));
  EXPECT_EQ(ReadText(values_test::DataFileIn(folder)), "kept\n");
}

TEST(ValueExportFailures, AFileThatCannotBeCreated) {
  ScratchFolder folder;
  // A directory at the file's path makes creation fail. The report then carries Error Code 0.
  values_test::fs::create_directory(values_test::DataFileIn(folder));  // a folder stands where the file should be
  WallProject p;
  p.b.Set(p.wall, p.fire, "2HR");
  InProcessHost host(p.b.Build(), OptionsFor(folder));

  EXPECT_EQ(Export(host), 0);
  EXPECT_THAT(host.Report(), ElementsAre("Export Property Values: CSV (data) File creation failed with Error Code: 0"));
}

TEST(ValueExportFailures, NoDataFolderMeansNoFileRatherThanOneInAnOddPlace) {
  WallProject p;
  p.b.Set(p.wall, p.fire, "2HR");
  ScratchFolder folder;
  // A location left from earlier pointing at the scratch folder, so a wrong fallback would show as
  // a file there.
  quarnel::dataFileLocation = Nostrel::Location(Corbane::UniString(folder.path().string().c_str()));
  InProcessHost host(p.b.Build(), OptionsFor(folder, {Fail("GetSpecialFolder", FvErr_General)}));

  EXPECT_EQ(Export(host), 0);
  EXPECT_THAT(host.Report(), ElementsAre("Export Property Values: CSV (data) File creation failed with Error Code: 0"));
  EXPECT_FALSE(values_test::fs::exists(values_test::DataFileIn(folder)));
}

// The element's values are not written, and deleting the groups takes them:
// the run must not end with the success alert.
TEST(ValueExportFailures, AnUnreadableHeaderSkipsTheElementAndSaysSo) {
  WallProject p;
  p.b.Set(p.wall, p.fire, "2HR");
  const auto other = p.b.Element("Wall");
  p.b.Set(other, p.fire, "1HR");
  ScratchFolder folder;
  // `FailFor` limits the header failure to the wall's guid, so the other wall is still exported.
  // The outcome is 2 because a value was lost.
  InProcessHost host(p.b.Build(), OptionsFor(folder, {FailFor("GetElementHeader", p.wallText, FvErr_NoSuchElement)}));

  EXPECT_EQ(Export(host), 2);
  EXPECT_THAT(host.Report(), ElementsAre("Export Property Values: GetElementHeader of element " + p.wallText +
                                         " failed with Error Code: " + Code(FvErr_NoSuchElement)));
  EXPECT_THAT(Lines(ReadText(values_test::DataFileIn(folder))),
              ElementsAre(GuidText(other) + ",Pset_WallCommon,FireRating,String,Default,SingleValue,1HR"));
}

TEST(ValueExportFailures, NoDefinitionsSkipsTheElementAndTheOthersAreWritten) {
  WallProject p;
  p.b.Set(p.wall, p.fire, "2HR");
  const auto other = p.b.Element("Wall");
  p.b.Set(other, p.fire, "1HR");
  ScratchFolder folder;
  // Only the wall's definition lookup fails. Its values get no row, while the other wall's row is
  // written.
  InProcessHost host(p.b.Build(),
                     OptionsFor(folder, {FailFor("GetElementPropertyDefinitions", p.wallText, FvErr_NoSuchElement)}));

  EXPECT_EQ(Export(host), 2);
  EXPECT_THAT(host.Report(), ElementsAre("Export Property Values: GetPropertyDefinitions for element " + p.wallText +
                                         " failed with Error Code: " + Code(FvErr_NoSuchElement)));
  EXPECT_THAT(Lines(ReadText(values_test::DataFileIn(folder))),
              ElementsAre(GuidText(other) + ",Pset_WallCommon,FireRating,String,Default,SingleValue,1HR"));
}

// The last argument of `Fail` picks which call fails. The report shows the group lookup failed for
// FireRating, the value read for LoadBearing, and the value text for Storeys. Storeys gets an
// extra not-kept line because its value was read; LoadBearing was not read, so only its failure is
// listed. Finish holds a default and is never reported.
TEST(ValueExportFailures, EachPropertyFailureSkipsOnlyThatProperty) {
  WallProject p;
  p.b.Set(p.wall, p.fire, "2HR");
  p.b.Set(p.wall, p.width, 0.25);
  p.b.SetBool(p.wall, p.load, false);
  p.b.Set(p.wall, p.storeys, 3);
  const std::string& w = p.wallText;
  ScratchFolder folder;
  // The definitions of the wall, in order: FireRating, Width, LoadBearing, Finish, Storeys.
  InProcessHost host(p.b.Build(), OptionsFor(folder, {Fail("GetPropertyGroup", FvErr_NoSuchGroup, 1),
                                                      Fail("GetPropertyValue", FvErr_General, 2),
                                                      Fail("GetPropertyValueString", FvErr_BadParameter, 2)}));

  EXPECT_EQ(Export(host), 2);
  EXPECT_THAT(host.Report(),
              ElementsAre("Export Property Values: GetPropertyGroup of element " + w +
                              " for property FireRating failed with Error Code : " + Code(FvErr_NoSuchGroup),
                          "Export Default Property Values: GetPropertyValue of element " + w +
                              " for property Pset_WallCommon:LoadBearing failed with Error Code : " +
                              Code(FvErr_General),
                          "Export Default Property Values: GetPropertyValueString of element " + w +
                              " for property SGPset_Wall:Storeys failed with Error Code : " +
                              Code(FvErr_BadParameter),
                          "Export Property Values: value \"3\" of element " + w +
                              " for property SGPset_Wall:Storeys not kept"));
  // Width is the only property whose calls all succeed, so it is the only row.
  EXPECT_THAT(Lines(ReadText(values_test::DataFileIn(folder))), ElementsAre(w + ",Pset_WallCommon,Width,Double,Length,SingleValue,0.25"));
}

// Group and property names holding `%` sequences must appear in report lines exactly as written.
TEST(ValueExportFailures, NamesEnterReportLinesAsPlainText) {
  ProjectBuilder b;
  const auto definition = b.Definition(b.Group("Pset_100%"), "Ratio %d %s %n");
  const auto element = b.Element("Wall");
  b.Set(element, definition, "x");
  ScratchFolder folder;
  InProcessHost host(b.Build(), OptionsFor(folder, {Fail("GetPropertyValue", FvErr_General)}));

  EXPECT_EQ(Export(host), 2);
  EXPECT_THAT(host.Report(), ElementsAre("Export Default Property Values: GetPropertyValue of element " +
                                         GuidText(element) + " for property Pset_100%:Ratio %d %s %n" +
                                         " failed with Error Code : " + Code(FvErr_General)));
}

// A small file system for the data folder, mounted in a mount namespace of
// the test's own where it may, else a limit on the size of the files the
// process writes: either makes a real write fail part way, as a full disk does.
class SmallDisk {
 public:
  // First tries a private mount namespace: `MS_REC | MS_PRIVATE` on `/` keeps the tmpfs mount from
  // reaching the parent namespace. Then it mounts a tmpfs of `bytes` over the folder. If any step
  // fails, it lowers the soft file-size limit instead. SIGXFSZ is ignored so that writing past the
  // limit returns an error rather than ending the process.
  SmallDisk(const values_test::fs::path& folder, std::size_t bytes) {
    const std::string size = "size=" + std::to_string(bytes);
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0) {
      folder_ = folder;
      return;
    }
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  // A non-empty `folder_` marks the mount path. A lazy detach unmounts even while files in it are
  // still open. Otherwise the saved limit is restored.
  ~SmallDisk() {
    if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
    else ::setrlimit(RLIMIT_FSIZE, &saved_);
  }
  // Not copyable, so exactly one object undoes the mount or the limit.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

 private:
  // Empty when the file-size limit was used instead of a mount.
  values_test::fs::path folder_;
  rlimit saved_{};
};

// A write that fails names each row that is not wholly in the file, and
// only those; the file ends with its last whole row, and the import sets
// exactly the values the file holds, none of them cut short.
TEST(ValueExportFailures, AFullDiskNamesExactlyTheRowsThatAreNotInTheFile) {
  ProjectBuilder b;
  const auto group = b.Group("Pset_SpaceCommon");
  const auto note = b.Definition(group, "Note");
  const auto length = b.Definition(group, "Length", API_VariantReal, API_MeasureLength);
  std::vector<fvhost::Guid> elements;
  // 400 notes of about 80 characters overflow the 40960 bytes. Element 350 holds 6010 characters
  // to test how long values are shortened in the report.
  for (int e = 0; e < 400; ++e) {
    elements.push_back(b.Element("Space"));
    b.Set(elements.back(), note, e == 350 ? std::string(6010, 't') : std::to_string(e) + std::string(80, 'n'));
  }
  // The only Length value, which follows the long note, so a second property is reported past the
  // break.
  b.Set(elements[351], length, 1234.5678);
  ScratchFolder folder;
  SmallDisk disk(folder.path(), 40960);
  InProcessHost host(b.Build(), OptionsFor(folder));

  EXPECT_EQ(Export(host), 2);
  const std::string text = ReadText(values_test::DataFileIn(folder));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::string> named;
  // Walks the expected rows in export order (Note, then Length for element 351), advancing `row`
  // only on an exact match. Every row from the first mismatch onward is expected in the report.
  for (std::size_t e = 0, row = 0; e < elements.size(); ++e)
    for (const char* property : {"Note", "Length"}) {
      if (property == std::string("Length") && e != 351) continue;
      const bool isNote = property == std::string("Note");
      const std::string whole = GuidText(elements[e]) + ",Pset_SpaceCommon," + property +
                                (isNote ? ",String,Default,SingleValue," : ",Double,Length,SingleValue,1234.5678") +
                                (!isNote ? "" : e == 350 ? std::string(6010, 't') : std::to_string(e) + std::string(80, 'n'));
      // A row counts as written only if the whole line matches. A row cut short does not match and
      // is named.
      if (row < lines.size() && lines[row] == whole) {
        ++row;
        continue;
      }
      // The report shortens a long value to 200 characters followed by `..."` and its length, and
      // shows the real with its unit `m`. Each value text already ends with the closing quote.
      const std::string value = !isNote ? "1234.5678 m\"" : e == 350 ? std::string(200, 't') + "...\" (6010 characters)"
                                                                 : std::to_string(e) + std::string(80, 'n') + "\"";
      named.push_back("Export Property Values: value of element " + GuidText(elements[e]) +
                      " for property Pset_SpaceCommon:" + property + " could not be written to the data file; value \"" +
                      value + " not kept");
    }
  const auto notes = std::count_if(named.begin(), named.end(), [](const std::string& line) {
    return line.find("Pset_SpaceCommon:Note") != std::string::npos;
  });
  // The report ends with a count of the Note values not kept.
  named.push_back("Export Property Values: " + std::to_string(notes) +
                  " values of Pset_SpaceCommon:Note not kept: they could not be written to the data file");
  // Ensures the write failed part way: more than 100 rows were written, but the break came before
  // element 350.
  EXPECT_GT(lines.size(), 100u);
  EXPECT_LT(lines.size(), 350u);
  EXPECT_EQ(host.Report(), named);

  // Re-importing drops all element values. The restore then sets only what the file holds, and its
  // outcome must be 1.
  values_test::Reimport(host);
  EXPECT_EQ(host.AsAddOn([] { return values_test::RunRestore(); }), 1);
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const fvhost::PropertyValue* value = values_test::UserValue(host.project(), elements[e], "Pset_SpaceCommon", "Note");
    // Each element up to the break has exactly its Note row, and at row e. So the first
    // `lines.size()` elements get their full Note back, and all later ones none.
    if (e < lines.size())
      EXPECT_EQ(value->single.text, e == 350 ? std::string(6010, 't') : std::to_string(e) + std::string(80, 'n'));
    else
      EXPECT_EQ(value, nullptr) << e;
  }
  // Element 351's Length lies past the break, so it stays unset.
  EXPECT_EQ(values_test::UserValue(host.project(), elements[351], "Pset_SpaceCommon", "Length"), nullptr);
}

}  // namespace
