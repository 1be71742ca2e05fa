// Reading the command line: the fault rules and the order of dialog answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "CommandLine.hpp"
#include "InteractiveTerminal.hpp"

namespace {

using fvcli::ParseCallFault;
using fvcli::ParseFaultRule;

// With no "#" or "@" the rule covers every call (nth 0) and has no subject, and the error is given
// by name.
TEST(FaultRule, EveryCall) {
  std::string why;
  const auto rule = ParseFaultRule("DeletePropertyGroup=BadId", why);
  ASSERT_TRUE(rule) << why;
  EXPECT_EQ(rule->operation, "DeletePropertyGroup");
  EXPECT_EQ(rule->nth, 0);
  EXPECT_FALSE(rule->subject);
  EXPECT_EQ(rule->error, FvErr_BadId);
}

// "#3" picks the third call, "@" starts the subject, and a hexadecimal number is accepted as the
// error and matched to the named constant.
TEST(FaultRule, NthCallAndSubjectAndNumericError) {
  std::string why;
  const auto rule = ParseFaultRule("SetProperty#3@0A1B-guid=0x81060007", why);
  ASSERT_TRUE(rule) << why;
  EXPECT_EQ(rule->operation, "SetProperty");
  EXPECT_EQ(rule->nth, 3);
  EXPECT_EQ(rule->subject, "0A1B-guid");
  EXPECT_EQ(rule->error, FvErr_ValueDoesNotFit);
}

// The error comes after the last "=", and a "#" after "@" belongs to the subject rather than
// starting a call number.
TEST(FaultRule, SubjectMayHoldEqualsHashAndBlanks) {
  std::string why;
  const auto rule = ParseFaultRule("CheckPropertyExpressionString@a = #b=BadExpression", why);
  ASSERT_TRUE(rule) << why;
  EXPECT_EQ(rule->nth, 0);
  EXPECT_EQ(rule->subject, "a = #b");
  EXPECT_EQ(rule->error, FvErr_BadExpression);
}

// "@" with nothing after it gives a present but empty subject, unlike EveryCall's absent one.
TEST(FaultRule, EmptySubjectIsASubject) {
  std::string why;
  const auto rule = ParseFaultRule("GetPropertyDefinitions@=General", why);
  ASSERT_TRUE(rule) << why;
  EXPECT_EQ(rule->subject, "");
}

TEST(FaultRule, BadRulesSayWhatIsWrong) {
  // Each bad rule is refused and the message names the fault; the last call number is refused
  // because it is out of range.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DeletePropertyGroup", "no \"=ERR\""},
      {"DeletePropertyGroup=", "is not an error name or number"},
      {"DeletePropertyGroup=NoSuchError", "\"NoSuchError\" is not an error name"},
      {"DeleteEverything=General", "\"DeleteEverything\" is not a host operation"},
      {"=General", "\"\" is not a host operation"},
      {"SetProperty#0=General", "\"0\" is not a call number"},
      {"SetProperty#-1=General", "\"-1\" is not a call number"},
      {"SetProperty#=General", "\"\" is not a call number"},
      {"SetProperty#2x@a=General", "\"2x\" is not a call number"},
      {"SetProperty#99999999999=General", "is not a call number"},
  };
  for (const auto& [text, expected] : cases) {
    std::string why;
    EXPECT_FALSE(ParseFaultRule(text, why)) << text;
    EXPECT_THAT(why, testing::HasSubstr(expected)) << text;
  }
}

TEST(CallFault, NumberAndError) {
  std::string why;
  const auto fault = ParseCallFault("12=Cancelled", why);
  ASSERT_TRUE(fault) << why;
  EXPECT_EQ(fault->index, 12);
  EXPECT_EQ(fault->error, FvErr_Cancelled);
  // A call fault needs a positive number, "=", and a known error name; zero, negative,
  // non-numeric, a missing error and an unknown name all fail.
  for (const char* bad : {"0=General", "x=General", "3", "3=Nope", "=General", "-2=General"}) {
    EXPECT_FALSE(ParseCallFault(bad, why)) << bad;
  }
}

// ---- The whole command line ----

std::variant<fvcli::Invocation, int> Parse(std::vector<const char*> arguments, std::string* err = nullptr) {
  // Adds the program name as argument 0, as a real command line has.
  arguments.insert(arguments.begin(), "forvane");
  std::ostringstream out;
  std::ostringstream errors;
  auto result = fvcli::ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, errors);
  // The error stream is handed back so tests can check that a message was written.
  if (err != nullptr) *err = errors.str();
  return result;
}

TEST(CommandLine, DialogAnswersKeepTheirOrder) {
  // --cancel and --choose answers keep their order even with --run between them; a cancel answer
  // carries no path.
  auto parsed = Parse({"p.json", "--cancel", "--choose", "a.xml", "--run", "M/I", "--cancel", "--choose", "b.xml"});
  ASSERT_TRUE(std::holds_alternative<fvcli::Invocation>(parsed));
  const auto& answers = std::get<fvcli::Invocation>(parsed).dialogAnswers;
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[0].cancel);
  EXPECT_EQ(answers[1].path, "a.xml");
  EXPECT_FALSE(answers[1].cancel);
  EXPECT_TRUE(answers[2].cancel);
  EXPECT_EQ(answers[3].path, "b.xml");
}

TEST(CommandLine, RepeatedOptionsTakeOneValueEachAndLeaveTheProject) {
  // Options may come before and after the project, each repeated option takes exactly one value,
  // and the one bare argument is the project.
  auto parsed = Parse({"--addon", "a.so", "--run", "M/One", "p.json", "--addon", "b.so", "--run", "M/Two", "--without",
                       "SetProperty", "--quiet", "--host-version", "27", "--trace-calls"});
  ASSERT_TRUE(std::holds_alternative<fvcli::Invocation>(parsed));
  const auto& invocation = std::get<fvcli::Invocation>(parsed);
  EXPECT_EQ(invocation.project, "p.json");
  EXPECT_THAT(invocation.addOns, testing::ElementsAre("a.so", "b.so"));
  EXPECT_THAT(invocation.runs, testing::ElementsAre("M/One", "M/Two"));
  const fvhost::HostOptions options = invocation.HostOptions();
  EXPECT_EQ(options.hostVersion, 27);
  // --quiet turns echo off.
  EXPECT_FALSE(options.echo);
  EXPECT_TRUE(options.traceCalls);
  EXPECT_THAT(options.without, testing::ElementsAre("SetProperty"));
}

TEST(CommandLine, BadUsageEndsWithStatusTwoAndAMessage) {
  // No arguments, an unsupported host version, bad numbers, unknown names or options, and an
  // option missing its value all end with ExitBadUsage.
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"p.json", "--host-version", "28"},
      {"p.json", "--undo", "-1"},
      {"p.json", "--undo", "two"},
      {"p.json", "--fail", "Nothing=General"},
      {"p.json", "--fail-call", "0=General"},
      {"p.json", "--without", "Nothing"},
      {"p.json", "--no-such-option"},
      {"p.json", "--addon"},
  };
  for (const auto& arguments : cases) {
    std::string err;
    auto parsed = Parse(arguments, &err);
    ASSERT_TRUE(std::holds_alternative<int>(parsed)) << testing::PrintToString(arguments);
    EXPECT_EQ(std::get<int>(parsed), fvcli::ExitBadUsage);
    EXPECT_FALSE(err.empty());
  }
}

TEST(CommandLine, HelpIsNoFault) {
  // --help gives status 0 instead of an Invocation.
  auto parsed = Parse({"--help"});
  ASSERT_TRUE(std::holds_alternative<int>(parsed));
  EXPECT_EQ(std::get<int>(parsed), 0);
}

}  // namespace

// ---- What the interactive session prints on a terminal of a given width ----

TEST(WrappedLines, BreakBetweenWordsIndentTheRestAndCutOnlyAWordWiderThanARow) {
  // Width 0 means no terminal, so nothing wraps; continuation rows get two more spaces than the
  // line's own indent, and a word wider than a row is cut, e.g. at width 20 the GUID splits into
  // 18-character pieces after the two-space indent.
  const struct {
    std::string line;
    std::size_t width;
    std::vector<std::string> rows;
  } cases[] = {
      {"fits as it is", 20, {"fits as it is"}},
      {"no terminal, so the line stays whole however long", 0, {"no terminal, so the line stays whole however long"}},
      {"Import Default Values: default value \"Class 1\" not restored", 24,
       {"Import Default Values:", "  default value \"Class", "  1\" not restored"}},
      {"  Status: options \"NEW\", \"EXISTING\"", 22, {"  Status: options", "    \"NEW\", \"EXISTING\""}},
      {"element 5CADC7A9-BB7B-5E58-941D-F6E36C9FC25C is on a copy", 20,
       {"element", "  5CADC7A9-BB7B-5E58", "  -941D-F6E36C9FC25C", "  is on a copy"}},
      // Characters, not bytes: "Größe" is five columns.
      {"Größe Größe Größe Größe Größe", 23, {"Größe Größe Größe Größe", "  Größe"}},
  };
  for (const auto& c : cases) EXPECT_EQ(fvcli::WrappedLines(c.line, c.width), c.rows) << c.line;
}

TEST(WrappingBuffer, WrapsWholeLinesAndKeepsAPromptsLastRowOpen) {
  std::ostringstream out;
  fvcli::WrappingBuffer buffer(out, 20);
  std::ostream wrapped(&buffer);
  // The last row, "please: ", has no newline and stays open with its trailing space, so a prompt's
  // answer follows on the same row; the flush pushes it out.
  wrapped << "one two three four five six\nChoose one of them please: " << std::flush;
  EXPECT_EQ(out.str(), "one two three four\n  five six\nChoose one of them\n  please: ");
}
