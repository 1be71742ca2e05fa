// Session Report lines.
//
// Report lines and alert texts are verbatim: users and tools match on them,
// odd spellings and blanks included. Never tidy one; each odd one is marked
// "verbatim:" where it is defined.
//
// A line is fixed pieces joined with names and values. The fixed pieces are
// the line's format text and carry its one placeholder for the error code;
// everything else is plain text, so every '%' in it is doubled before the
// line goes to the host's printf-style WriteReport. Example:
//
//   Report(error, "Removing Property: DeletePropertyGroup ", Name(group.name),
//          " failed with error code: %d");
//
// Nothing that enters a line can make it two lines or drive a terminal, and
// what a person reads back is what was there: a backslash is written \\, a
// line end \n or \r, a tab \t, any other control or formatting character
// \xHH or \uHHHH. A name (a group, a property, an option, an element guid
// text, a path) also has each double quote written \", as has a quoted value.
//
// A line with the error FvErr_OutOfMemory has " (out of memory)" after its
// error code (or at its end). A
// line that cannot be written for want of memory is not written, and the run
// is marked as having run out of memory (RanOutOfMemory), as it is by any
// host call that answers FvErr_OutOfMemory: such a run ends with the failure
// alert.
#pragma once

#include <new>
#include <utility>

#include "Corbane/Array.hpp"
#include "Corbane/UniString.hpp"
#include "Forvane/Errors.hpp"

namespace quarnel {

// A name that enters a line: escaped as above.
struct Name {
  explicit Name(const Corbane::UniString& literal) : text(literal) {}
  const Corbane::UniString& text;
};

// A text that enters a line as written, double quotes and all (an expression
// text): escaped as above, but for its quotes.
struct Text {
  explicit Text(const Corbane::UniString& literal) : text(literal) {}
  const Corbane::UniString& text;
};

// A text that is already in the form a line shows it (a QuotedText, a list of
// them, a number): only its '%' are doubled.
struct Shown {
  explicit Shown(const Corbane::UniString& formed) : text(formed) {}
  const Corbane::UniString& text;
};

// A text that a line names so that a person can carry it over by hand: in
// double quotes, escaped as above, and past 200 characters cut, with its
// length given.
Corbane::UniString QuotedText(const Corbane::UniString& text);

// Each text quoted, joined by ", ".
Corbane::UniString QuotedTexts(const Corbane::Array<Corbane::UniString>& texts);

// `text` escaped as above, appended to `out`; with `quotes` its double quotes too.
void AppendEscaped(Corbane::UniString& out, const Corbane::UniString& text, bool quotes = true);

namespace detail {
void AppendPiece(Corbane::UniString& format, const char* fixed);
void AppendPiece(Corbane::UniString& format, const Name& name);
void AppendPiece(Corbane::UniString& format, const Text& text);
void AppendPiece(Corbane::UniString& format, const Shown& shown);
void WriteReportFormat(const Corbane::UniString& format, HostError error);
}  // namespace detail

// Whether memory ran out in this run (in the plug-in or in a host call).
void NoteOutOfMemory() noexcept;
bool RanOutOfMemory() noexcept;
// Whether a line with FvErr_OutOfMemory was written in this run.
bool ReportedOutOfMemory() noexcept;
void ForgetOutOfMemory() noexcept;  // at the start of a run
// The line of a step that memory cut short: "STEP: ran out of memory, so the
// step failed; error code: %d (out of memory)". Marks the run too.
void ReportOutOfMemory(const char* step) noexcept;
void ReportOutOfMemory(const Corbane::UniString& step) noexcept;

// The format text of a line (exposed for tests).
template <class... Pieces>
Corbane::UniString ReportFormat(const Pieces&... pieces) {
  Corbane::UniString format;
  (detail::AppendPiece(format, pieces), ...);
  return format;
}

// Writes one line with `error` as its one value.
template <class... Pieces>
void Report(HostError error, const Pieces&... pieces) {
  try {
    detail::WriteReportFormat(ReportFormat(pieces...), error);
  } catch (const std::bad_alloc&) {
    NoteOutOfMemory();
  }
}

}  // namespace quarnel
