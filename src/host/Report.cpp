#include "host/Report.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/HostApi.hpp"

namespace quarnel {

namespace {

using Corbane::UniChar;
using Corbane::UIndex;
using Corbane::UniString;

bool IsHighSurrogate(UniChar c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UniChar c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters that a terminal acts on or that reorder what it shows: the C0
// and C1 controls, DEL, the line and paragraph separators and the
// bidirectional embeddings, overrides and isolates.
bool IsControl(UniChar c) noexcept {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void AppendCode(UniString& out, UniChar c) {
  char code[8];
  std::snprintf(code, sizeof code, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
  out += code;
}

}  // namespace

void AppendEscaped(UniString& out, const UniString& text, bool quotes) {
  const UIndex length = text.GetLength();
  for (UIndex i = 0; i < length; ++i) {
    const UniChar c = text[i];
    if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'"' && quotes) {
      out += "\\\"";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (IsControl(c)) {
      AppendCode(out, c);
    } else if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      out.Append(c);
      out.Append(text[++i]);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendCode(out, c);  // a lone half of a pair, which no terminal can show
    } else {
      out.Append(c);
    }
  }
}

UniString QuotedText(const UniString& text) {
  constexpr UIndex shownLength = 200;
  UIndex shown = std::min(text.GetLength(), shownLength);
  if (shown < text.GetLength() && IsHighSurrogate(text[shown - 1])) --shown;
  UniString quoted("\"");
  AppendEscaped(quoted, shown == text.GetLength() ? text : text.GetSubstring(0, shown));
  if (shown == text.GetLength()) return quoted += "\"";
  quoted += "...\" (";
  quoted += std::to_string(text.GetLength()).c_str();
  return quoted += " characters)";
}

UniString QuotedTexts(const Corbane::Array<UniString>& texts) {
  UniString list;
  for (const UniString& text : texts) {
    if (!list.IsEmpty()) list += ", ";
    list += QuotedText(text);
  }
  return list;
}

}  // namespace quarnel

namespace quarnel {
namespace {
// This run's memory: whether it ran out, and whether a line said so.
bool outOfMemory = false;
bool reportedOutOfMemory = false;
}  // namespace
}  // namespace quarnel

namespace quarnel::detail {

namespace {

void AppendLiteral(Corbane::UniString& format, const Corbane::UniString& literal) {
  Corbane::UniString doubled(literal);
  doubled.ReplaceAll(Corbane::UniString("%"), Corbane::UniString("%%"));
  format.Append(doubled);
}

}  // namespace

void AppendPiece(Corbane::UniString& format, const char* fixed) { format.Append(Corbane::UniString(fixed)); }

void AppendPiece(Corbane::UniString& format, const Name& name) {
  Corbane::UniString escaped;
  AppendEscaped(escaped, name.text);
  AppendLiteral(format, escaped);
}

void AppendPiece(Corbane::UniString& format, const Text& text) {
  Corbane::UniString escaped;
  AppendEscaped(escaped, text.text, false);
  AppendLiteral(format, escaped);
}

void AppendPiece(Corbane::UniString& format, const Shown& shown) { AppendLiteral(format, shown.text); }

void WriteReportFormat(const Corbane::UniString& format, HostError error) {
  if (error != FvErr_OutOfMemory) {
    host::WriteReport(format, error);
    return;
  }
  // After the placeholder: the first '%' that is not a doubled one.
  const Corbane::UniString mark(" (out of memory)");
  Corbane::UniString marked(format);
  Corbane::UIndex at = 0;
  reportedOutOfMemory = true;
  while (at < marked.GetLength() && !(marked[at] == u'%' && marked[at + 1] != u'%')) at += marked[at] == u'%' ? 2 : 1;
  if (at < marked.GetLength() && marked[at + 1] != 0)
    marked.Insert(at + 2, mark);
  else
    marked.Append(mark);
  host::WriteReport(marked, error);
}

}  // namespace quarnel::detail

namespace quarnel {

void NoteOutOfMemory() noexcept { outOfMemory = true; }
bool RanOutOfMemory() noexcept { return outOfMemory; }
bool ReportedOutOfMemory() noexcept { return reportedOutOfMemory; }
void ForgetOutOfMemory() noexcept {
  outOfMemory = false;
  reportedOutOfMemory = false;
}

void ReportOutOfMemory(const Corbane::UniString& step) noexcept {
  NoteOutOfMemory();
  try {
    Report(FvErr_OutOfMemory, Name(step), ": ran out of memory, so the step failed; error code: %d");
  } catch (...) {
    // Report lets nothing but a lack of memory out, and marks that itself.
  }
}

void ReportOutOfMemory(const char* step) noexcept {
  try {
    ReportOutOfMemory(Corbane::UniString(step));
  } catch (...) {
    NoteOutOfMemory();  // not even the step's name could be made
  }
}

}  // namespace quarnel
