/*
 * Converts text between narrow byte encodings and UTF-16 code units. Decode and Encode choose the
 * conversion from the CharCode. Latin-1 and ASCII map one byte to one unit. CC_FileName uses UTF-8
 * that carries invalid bytes through as the lone units U+DC80 to U+DCFF, so those bytes come back
 * out on encoding. Any other code uses strict UTF-8, and each invalid sequence becomes
 * Replacement. Callers size the output beforehand: Decode writes at most one unit per input byte,
 * and Encode writes at most MaxEncodedBytes bytes.
 */
#include "Utf.hpp"

namespace Corbane::Utf {
namespace {

struct Utf8Lead {
  std::size_t length;  // 0: not a lead byte
  UInt8 secondLow;     // the second byte's range depends on the lead, which
  UInt8 secondHigh;    // is what rules out overlong forms and surrogates
};

// 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would pass U+10FFFF. Like the
// continuation bytes 0x80 to 0xBF, they get length 0.
Utf8Lead ClassifyLead(UInt8 b) noexcept {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  // 0xE0 needs a second byte of at least 0xA0 to rule out overlong forms. 0xED stops at 0x9F,
  // because higher second bytes would encode the surrogates D800 to DFFF.
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  // 0xF0 needs a second byte of at least 0x90 to rule out overlong forms, and 0xF4 stops at 0x8F
  // so that nothing passes U+10FFFF.
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

constexpr UInt32 Invalid = 0xFFFFFFFF;

// Reads one character at `in`; returns the bytes used. An invalid sequence
// uses its longest valid beginning (at least one byte) and gives Invalid, so
// a broken character never swallows the one after it.
std::size_t DecodeUtf8Char(const UInt8* in, std::size_t available, UInt32& codePoint) noexcept {
  Utf8Lead lead = ClassifyLead(in[0]);
  codePoint = Invalid;
  if (lead.length == 0) return 1;
  if (lead.length == 1) {
    codePoint = in[0];
    return 1;
  }
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  UInt32 value = in[0] & (0xFFu >> (lead.length + 1));
  for (std::size_t i = 1; i < lead.length; ++i) {
    UInt8 low = i == 1 ? lead.secondLow : 0x80;
    UInt8 high = i == 1 ? lead.secondHigh : 0xBF;
    // A failure at i reports the i bytes read so far. For example, E2 82 41 uses two bytes and
    // leaves 0x41 to be read as 'A'. A sequence cut off by the end of the input fails the same
    // way.
    if (i >= available || in[i] < low || in[i] > high) return i;
    value = (value << 6) | (in[i] & 0x3Fu);
  }
  codePoint = value;
  return lead.length;
}

// `keepBytes`: each byte of an invalid sequence becomes U+DC80 + (byte - 0x80)
// (a byte of one is never below 0x80), instead of the sequence one U+FFFD.
std::size_t DecodeUtf8(const char* in, std::size_t count, UniChar* out, bool keepBytes) noexcept {
  const auto* bytes = reinterpret_cast<const UInt8*>(in);
  std::size_t written = 0;
  for (std::size_t at = 0; at < count;) {
    UInt32 codePoint = 0;
    const std::size_t used = DecodeUtf8Char(bytes + at, count - at, codePoint);
    if (codePoint != Invalid)
      written += EncodeCodePoint(codePoint, out + written);
    else if (!keepBytes)
      out[written++] = Replacement;
    else
      for (std::size_t i = 0; i < used; ++i) out[written++] = static_cast<UniChar>(0xDC00 + bytes[at + i]);
    at += used;
  }
  return written;
}

std::size_t EncodeUtf8(const UniChar* in, std::size_t count, char* out, bool keepBytes) noexcept {
  std::size_t written = 0;
  auto put = [&](UInt32 byte) { out[written++] = static_cast<char>(byte); };
  for (std::size_t at = 0; at < count; ++at) {
    UInt32 c = in[at];
    // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600, which is written as four bytes.
    if (IsHighSurrogate(in[at]) && at + 1 < count && IsLowSurrogate(in[at + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[at + 1] - 0xDC00u);
      ++at;
    } else if (keepBytes && c >= 0xDC80 && c <= 0xDCFF) {
      put(c - 0xDC00);
      continue;
    } else if (IsHighSurrogate(in[at]) || IsLowSurrogate(in[at])) {
      c = Replacement;
    }
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  return written;
}

// One byte per character; a surrogate pair is one character, so one '?'.
std::size_t EncodeSingleByte(const UniChar* in, std::size_t count, UniChar highest, char* out) noexcept {
  std::size_t written = 0;
  for (std::size_t at = 0; at < count; ++at) {
    // After a pair, in[at] is the low surrogate, which is above any highest passed here, so it
    // writes the '?'.
    if (IsHighSurrogate(in[at]) && at + 1 < count && IsLowSurrogate(in[at + 1])) ++at;
    out[written++] = in[at] <= highest ? static_cast<char>(in[at]) : '?';
  }
  return written;
}

}  // namespace

std::size_t Decode(const char* in, std::size_t count, CharCode code, UniChar* out) noexcept {
  switch (code) {
    case CC_Latin1:
      // Latin-1 bytes are the code points U+0000 to U+00FF, so no byte is ever replaced.
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<UInt8>(in[i]);
      return count;
    case CC_ASCII:
      for (std::size_t i = 0; i < count; ++i) {
        auto byte = static_cast<UInt8>(in[i]);
        out[i] = byte < 0x80 ? byte : Replacement;
      }
      return count;
    case CC_FileName:
      return DecodeUtf8(in, count, out, true);
    default:
      return DecodeUtf8(in, count, out, false);
  }
}

std::size_t MaxEncodedBytes(std::size_t count, CharCode code) noexcept {
  // Three bytes per unit covers the worst case: a lone unit takes at most three bytes, a surrogate
  // pair takes four for two units, and a kept byte takes one.
  return code == CC_Latin1 || code == CC_ASCII ? count : count * 3;
}

std::size_t Encode(const UniChar* in, std::size_t count, CharCode code, char* out) noexcept {
  switch (code) {
    case CC_Latin1:
      return EncodeSingleByte(in, count, 0xFF, out);
    case CC_ASCII:
      return EncodeSingleByte(in, count, 0x7F, out);
    case CC_FileName:
      return EncodeUtf8(in, count, out, true);
    default:
      return EncodeUtf8(in, count, out, false);
  }
}

std::size_t CountCodePoints(const UniChar* in, std::size_t count) noexcept {
  std::size_t points = 0;
  // A lone surrogate counts as one point.
  for (std::size_t at = 0; at < count; ++at, ++points)
    if (IsHighSurrogate(in[at]) && at + 1 < count && IsLowSurrogate(in[at + 1])) ++at;
  return points;
}

std::size_t EncodeCodePoint(UInt32 codePoint, UniChar* out) noexcept {
  // Values from 0x110000 up and surrogate code points become Replacement, and out needs room for
  // two units.
  if (codePoint >= 0x110000 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = Replacement;
  if (codePoint < 0x10000) {
    out[0] = static_cast<UniChar>(codePoint);
    return 1;
  }
  // Example: 0x1F600 becomes 0xF600, which gives D83D and DE00.
  codePoint -= 0x10000;
  out[0] = static_cast<UniChar>(0xD800 + (codePoint >> 10));
  out[1] = static_cast<UniChar>(0xDC00 + (codePoint & 0x3FF));
  return 2;
}

}  // namespace Corbane::Utf
