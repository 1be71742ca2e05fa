#include "InteractiveTerminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <sstream>

namespace fvcli {
namespace {

// Characters, not bytes: a UTF-8 continuation byte takes no column.
bool TakesColumn(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The length in bytes of the longest start of `text` that fits `columns`,
// ending at a blank where there is one after the row's first word.
std::size_t RowEnd(const std::string& text, std::size_t columns) {
  const std::size_t firstWord = text.find_first_not_of(' ');
  std::size_t used = 0;
  std::size_t lastBlank = std::string::npos;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (TakesColumn(text[i])) {
      if (used == columns) break;
      ++used;
    }
    if (text[i] == ' ' && i > firstWord) lastBlank = i;
  }
  if (i < text.size() && text[i] == ' ') return i;  // the row ends just before a blank
  return lastBlank != std::string::npos ? lastBlank : i;
}

}  // namespace

TerminalSize SizeOfTerminal(int fd) {
  winsize size{};
  if (::isatty(fd) == 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (const char c : text) columns += TakesColumn(c) ? 1 : 0;
  return columns;
}

std::vector<std::string> WrappedLines(const std::string& line, std::size_t width) {
  if (width < kNarrowest || Columns(line) <= width) return {line};
  const std::size_t indent = std::min(line.find_first_not_of(' ') + 2, width / 2);
  std::vector<std::string> rows;
  std::string rest = line;
  std::string lead;  // the first row carries its own indent
  while (!rest.empty()) {
    const std::size_t room = width - lead.size();
    if (Columns(rest) <= room) {
      rows.push_back(lead + rest);
      break;
    }
    const std::size_t end = RowEnd(rest, room);
    rows.push_back(lead + rest.substr(0, rest.find_last_not_of(' ', end - 1) + 1));
    const std::size_t next = rest.find_first_not_of(' ', end);
    rest = next == std::string::npos ? std::string() : rest.substr(next);
    lead.assign(indent, ' ');
  }
  return rows;
}

WrappingBuffer::int_type WrappingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::to_char_type(c) != '\n') {
    line_ += traits_type::to_char_type(c);
    return c;
  }
  for (const auto& row : WrappedLines(line_, width_)) to_ << row << '\n';
  line_.clear();
  return c;
}

int WrappingBuffer::sync() {
  // The unfinished line is a prompt: its last row stays open for the answer.
  if (!line_.empty()) {
    const auto rows = WrappedLines(line_, width_);
    for (std::size_t i = 0; i < rows.size(); ++i) to_ << rows[i] << (i + 1 < rows.size() ? "\n" : "");
  }
  line_.clear();
  to_.flush();
  return to_ ? 0 : -1;
}

std::optional<std::string> Terminal::Ask(const std::string& prompt) {
  if (ended_) return std::nullopt;
  out_ << prompt << std::flush;
  std::string line;
  if (!std::getline(in_, line)) {
    ended_ = true;
    out_ << "\n";  // Ctrl-D leaves the cursor after the prompt
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void Terminal::Page(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    for (auto& row : WrappedLines(line, size_.columns)) rows.push_back(std::move(row));
  // One row stays for the question between screens.
  const std::size_t screen = size_.rows > 2 ? size_.rows - 1 : rows.size();
  for (std::size_t shown = 0; shown < rows.size(); ++shown) {
    if (shown > 0 && shown % screen == 0) {
      const auto answer = Ask("-- " + std::to_string(rows.size() - shown) +
                              " more lines: Enter shows the next screen, q stops -- ");
      if (!answer || Trimmed(*answer) == "q" || Trimmed(*answer) == "Q") return;
    }
    out_ << rows[shown] << "\n";
  }
}

}  // namespace fvcli
