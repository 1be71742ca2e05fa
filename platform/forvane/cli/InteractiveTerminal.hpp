// The person at the terminal, as the interactive session talks to them: a
// prompt, one line back, and the end of input (Ctrl-D) told apart from an
// empty line; long lines broken between words and long texts shown a screen
// at a time, for the terminal's size.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace fvcli {

// Columns and rows of the terminal; 0 where they are not known (not a terminal).
struct TerminalSize {
  std::size_t columns = 0;
  std::size_t rows = 0;
};
TerminalSize SizeOfTerminal(int fd);

// One line as rows of at most `width` characters, broken at blanks (the
// blanks at a break are dropped), never inside a word: only a word wider
// than a whole row is cut. The rows after the first are indented two more
// than the line itself. A width below kNarrowest (0: not known): the line as
// it is.
inline constexpr std::size_t kNarrowest = 20;
std::vector<std::string> WrappedLines(const std::string& line, std::size_t width);
// Characters, not bytes (of UTF-8 text).
std::size_t Columns(const std::string& text);

// Passes text on to another stream, every whole line wrapped to `width`.
// A flush passes on the unfinished line (a prompt) as it is.
class WrappingBuffer final : public std::streambuf {
 public:
  WrappingBuffer(std::ostream& to, std::size_t width) : to_(to), width_(width) {}

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::ostream& to_;
  std::size_t width_;
  std::string line_;
};

class Terminal {
 public:
  Terminal(std::istream& in, std::ostream& out, TerminalSize size = {}) : in_(in), out_(out), size_(size) {}

  std::ostream& out() { return out_; }

  // Shows the prompt and waits for one line; nothing once input has ended.
  std::optional<std::string> Ask(const std::string& prompt);

  bool Ended() const { return ended_; }
  std::size_t Columns() const { return size_.columns; }

  // Shows the text a screen at a time, asking between screens; Enter shows
  // the next, q (or the end of input) stops. On a terminal of unknown size,
  // all at once.
  void Page(const std::string& text);

 private:
  std::istream& in_;
  std::ostream& out_;
  TerminalSize size_;
  bool ended_ = false;
};

// The line without the blanks around it.
inline std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace fvcli
