/*
 * Turns the configuration file's bytes into the UniString handed to the host. DeclaredEncoding
 * takes the encoding name from a byte-order mark or the XML declaration. EncodingNamed maps that
 * name onto one of four known encodings. DecodeConfiguration then checks and converts the bytes
 * before the first zero byte: UTF-8 is checked by FirstNotUtf8 before it is converted, Latin-1 is
 * converted whole, and US-ASCII and windows-1252 go byte by byte through DecodeSingleBytes.
 */
#include "schema/ConfigurationText.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace quarnel {

namespace {

using Corbane::UniChar;

enum class Encoding { Utf8, Ascii, Latin1, Windows1252, Unknown };

// ASCII letters compare without case and all other bytes exactly, so "utf8" matches "UTF8". The
// lengths must agree first, so a name that merely begins with another does not match.
bool SameName(std::string_view a, const char* b) noexcept {
  const std::size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

Encoding EncodingNamed(std::string_view name) noexcept {
  const auto any = [name](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return SameName(name, n); });
  };
  if (any({"UTF-8", "UTF8"})) return Encoding::Utf8;
  if (any({"US-ASCII", "ASCII", "ANSI_X3.4-1968"})) return Encoding::Ascii;
  if (any({"ISO-8859-1", "ISO_8859-1", "ISO8859-1", "LATIN1", "L1", "CP819", "IBM819", "ISO-IR-100"}))
    return Encoding::Latin1;
  if (any({"WINDOWS-1252", "CP1252"})) return Encoding::Windows1252;
  return Encoding::Unknown;
}

// The encoding the XML declaration at the start names, "" when none does:
// the text after `encoding`, blanks and `=`, between its quotes.
std::string_view DeclaredEncoding(std::string_view file) {
  if (file.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";  // a byte-order mark says it all
  // Only a declaration at the very first byte counts; a leading blank means no declaration, and
  // the caller then takes UTF-8.
  if (file.substr(0, 5) != "<?xml") return {};
  const std::string_view declaration = file.substr(0, file.find("?>"));
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  at += 8;
  const auto skipBlanks = [&] {
    while (at < declaration.size() && std::strchr(" \t\r\n", declaration[at]) != nullptr) ++at;
  };
  skipBlanks();
  if (at >= declaration.size() || declaration[at] != '=') return {};
  ++at;
  skipBlanks();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  // The closing quote must be the same kind as the opening one; a value left unclosed names
  // nothing, which the caller reads as UTF-8.
  const std::size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return {};
  return declaration.substr(at + 1, end - at - 1);
}

// The place of the first byte that does not begin or continue a well-formed
// UTF-8 character (no overlong forms, no surrogates, nothing past U+10FFFF);
// the size when there is none.
std::size_t FirstNotUtf8(std::string_view bytes) noexcept {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = b[i];
    std::size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // C0, C1, F5 to FF and any stray continuation byte stop at once. After E0 the next byte must
    // be A0 or more, which bars overlong forms; after ED at most 9F, which bars surrogates; after
    // F0 at least 90, and after F4 at most 8F, which keeps within U+10FFFF. Example: ED A0 80
    // fails at its second byte and returns the place of ED.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return i;
    for (std::size_t k = 1; k < length; ++k) {
      // A sequence cut off by the end of the bytes also returns its lead's place.
      if (i + k >= bytes.size() || b[i + k] < (k == 1 ? low : 0x80) || b[i + k] > (k == 1 ? high : 0xBF)) return i;
    }
    i += length;
  }
  return bytes.size();
}

// Windows-1252's characters for 0x80 to 0x9F; 0 for its five unassigned bytes.
constexpr std::array<UniChar, 32> windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One byte, one character, for US-ASCII and windows-1252; the place of the
// first byte the encoding lacks, or the size.
std::size_t DecodeSingleBytes(std::string_view bytes, Encoding encoding, Corbane::UniString& text) {
  text = Corbane::UniString();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    UniChar c = byte;
    if (byte >= 0x80 && encoding == Encoding::Ascii) return i;
    if (byte >= 0x80 && byte <= 0x9F && encoding == Encoding::Windows1252) c = windows1252High[byte - 0x80];
    // Only the table's unassigned entries give 0 here, e.g. byte 0x81; a zero byte never arrives,
    // as the caller cuts the bytes before it.
    if (c == 0 && byte != 0) return i;
    text.Append(c);
  }
  return bytes.size();
}

}  // namespace

Decoded DecodeConfiguration(std::string_view file, Corbane::UniString& text) {
  Decoded decoded;
  const std::string_view named = DeclaredEncoding(file);
  // The name stays a view into `file`, so Decoded.encoding is valid only while the file's bytes
  // live.
  decoded.encoding = named.empty() ? std::string_view("UTF-8") : named;
  const Encoding encoding = EncodingNamed(decoded.encoding);
  if (encoding == Encoding::Unknown) {
    decoded.result = Decoded::Result::UnknownEncoding;
    return decoded;
  }
  // find gives npos when there is no zero byte, so min keeps the whole file; with a zero byte at
  // place 2, only two bytes are decoded.
  const std::string_view bytes = file.substr(0, std::min(file.find('\0'), file.size()));
  std::size_t bad = bytes.size();
  if (encoding == Encoding::Utf8) {
    bad = FirstNotUtf8(bytes);
    if (bad == bytes.size())
      text = Corbane::UniString(bytes.data(), static_cast<Corbane::UIndex>(bytes.size()), Corbane::CC_UTF8);
  } else if (encoding == Encoding::Latin1) {
    // Every Latin-1 byte is a character, so bad stays at the size and this branch never reports
    // Malformed.
    text = Corbane::UniString(bytes.data(), static_cast<Corbane::UIndex>(bytes.size()), Corbane::CC_Latin1);
  } else {
    bad = DecodeSingleBytes(bytes, encoding, text);
  }
  if (bad < bytes.size()) {
    decoded.result = Decoded::Result::Malformed;
    decoded.line = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(bad), '\n'));
    text = Corbane::UniString();
  }
  return decoded;
}

}  // namespace quarnel
