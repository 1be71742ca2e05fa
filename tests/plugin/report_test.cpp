// How report lines carry names and values: one line however they read, and
// what a person reads back is what was there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/Report.hpp"

namespace {

std::string S(const Corbane::UniString& text) { return std::string(text.ToCStr().Get()); }
Corbane::UniString U(const char* text) { return Corbane::UniString(text); }

TEST(ReportLine, QuotedValuesAndNamesAreEscapedUnambiguously) {
  const std::pair<const char*, const char*> values[] = {
      {"", "\"\""},
      {"\"\"", "\"\\\"\\\"\""},
      {"ends with a line end\n", "\"ends with a line end\\n\""},
      {"ends with \\n", "\"ends with \\\\n\""},
      {"tab\tand\x1B[31mescape", "\"tab\\tand\\x1B[31mescape\""},
      {"caf\xC3\xA9 \xE2\x80\xAE", "\"caf\xC3\xA9 \\u202E\""},
  };
  for (const auto& [text, quoted] : values) EXPECT_EQ(S(quarnel::QuotedText(U(text))), quoted) << text;

  const Corbane::UniString name = U("Pset_A\nRemoving Property: \"forged\" 100%");
  EXPECT_EQ(S(quarnel::ReportFormat("Line ", quarnel::Name(name), " %d")),
            "Line Pset_A\\nRemoving Property: \\\"forged\\\" 100%% %d");
  EXPECT_EQ(S(quarnel::ReportFormat(quarnel::Text(name))), "Pset_A\\nRemoving Property: \"forged\" 100%%");
}

}  // namespace
