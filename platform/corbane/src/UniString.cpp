/*
 * Implements a string of UTF-16 code units whose characters live in a block from the memory
 * manager's Allocate, with a holder count just before the characters, so that copies share one
 * block until one of them writes. Every method that changes the characters calls Reserve first.
 * Reserve keeps the block only when no other string holds it and it is big enough; otherwise it
 * copies the text into a fresh block. After each edit the unit at length_ is set to 0, so GetData
 * always returns terminated text. Positions out of range are clamped rather than refused. CStr
 * holds narrow text that Utf::Encode produced and frees it when destroyed.
 */
#include "Corbane/UniString.hpp"

#include <cstring>
#include <utility>

#include "Corbane/Memory.hpp"
#include "Utf.hpp"

namespace Corbane {
namespace {

// GetData returns this when no block is held, so callers get terminated empty text without an
// allocation.
constexpr UniChar EmptyText[1] = {0};

// Counts code units up to the first 0, so text must be terminated.
UIndex LengthOf(const UniChar* text) noexcept {
  UIndex length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Only these four ASCII characters count as blank for Trim; other spaces are kept.
bool IsBlank(UniChar c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Compares whatLength units byte by byte. Both ranges must hold that many units, and a length of 0
// always matches.
bool MatchesAt(const UniChar* text, const UniChar* what, UIndex whatLength) noexcept {
  return std::memcmp(text, what, whatLength * sizeof(UniChar)) == 0;
}

// A string's characters live in a block shared by its copies: a count of the
// strings that hold the block comes first, the characters after it. A copy
// only counts one more holder; a string that is about to change its
// characters while others hold them first takes a block of its own. (The
// host runs everything on one thread, so the count is a plain integer.)
struct SharedText {
  std::size_t holders;
};
// Keeps the characters that follow the header aligned for UniChar.
static_assert(sizeof(SharedText) % alignof(UniChar) == 0);

// The header sits immediately before the first character, so one SharedText back from the
// characters finds it.
SharedText* BlockOf(UniChar* data) noexcept { return reinterpret_cast<SharedText*>(data) - 1; }

// Makes room for capacity units plus the terminator, with this string as the only holder. Allocate
// throws std::bad_alloc on failure.
UniChar* NewText(UIndex capacity) {
  auto* block = static_cast<SharedText*>(
      Allocate(sizeof(SharedText) + (static_cast<std::size_t>(capacity) + 1) * sizeof(UniChar)));
  block->holders = 1;
  return reinterpret_cast<UniChar*>(block + 1);
}

UniChar* Hold(UniChar* data) noexcept {
  if (data != nullptr) ++BlockOf(data)->holders;
  return data;
}

// Free is given the header's address, which is the one Allocate returned, and not the address of
// the characters.
void Release(UniChar* data) noexcept {
  if (data == nullptr) return;
  SharedText* block = BlockOf(data);
  if (--block->holders == 0) Free(block);
}

bool IsShared(UniChar* data) noexcept { return data != nullptr && BlockOf(data)->holders > 1; }

}  // namespace

// ---- CStr

CStr::CStr(CStr&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), length_(std::exchange(other.length_, 0)) {}

// This CStr's own bytes are freed before it takes over the other's; the moved-from CStr is left
// with null bytes and length 0.
CStr& CStr::operator=(CStr&& other) noexcept {
  if (this != &other) {
    Free(bytes_);
    bytes_ = std::exchange(other.bytes_, nullptr);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

CStr::~CStr() { Free(bytes_); }

// ---- construction and storage

UniString::UniString(const char* text, CharCode code)
    : UniString(text, text != nullptr ? static_cast<UIndex>(std::strlen(text)) : 0, code) {}

// Reserving byteCount units is enough because each decoder writes at most one unit per input byte;
// a four-byte UTF-8 character gives two units.
UniString::UniString(const char* text, UIndex byteCount, CharCode code) {
  if (text == nullptr || byteCount == 0) return;
  Reserve(byteCount);
  length_ = static_cast<UIndex>(Utf::Decode(text, byteCount, code, data_));
  data_[length_] = 0;
}

UniString::UniString(const UniChar* text) {
  if (text != nullptr) Assign(text, LengthOf(text));
}

UniString::UniString(const UniChar* text, UIndex length) {
  if (text != nullptr) Assign(text, length);
}

// A copy only adds a holder, and capacity_ is copied because it describes the shared block.
UniString::UniString(const UniString& other)
    : data_(Hold(other.data_)), length_(other.length_), capacity_(other.capacity_) {}

UniString::UniString(UniString&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

// Comparing blocks rather than objects covers self-assignment and two strings that already share a
// block; in both cases the holder count is left unchanged.
UniString& UniString::operator=(const UniString& other) {
  if (data_ != other.data_) {
    Release(data_);
    data_ = Hold(other.data_);
  }
  length_ = other.length_;
  capacity_ = other.capacity_;
  return *this;
}

UniString& UniString::operator=(UniString&& other) noexcept {
  if (this != &other) {
    Release(data_);
    data_ = std::exchange(other.data_, nullptr);
    length_ = std::exchange(other.length_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

UniString::~UniString() { Release(data_); }

const UniChar* UniString::GetData() const noexcept { return data_ != nullptr ? data_ : EmptyText; }

void UniString::Clear() noexcept {
  Release(data_);
  data_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

// memmove is used because text may lie within this string's own characters, which Reserve leaves
// in place when the block is unshared and large enough.
void UniString::Assign(const UniChar* text, UIndex length) {
  if (length == 0) {
    Clear();
    return;
  }
  Reserve(length);
  std::memmove(data_, text, length * sizeof(UniChar));
  length_ = length;
  data_[length_] = 0;
}

// Keeps the text and makes the block this string's own, so that what follows
// may write into it; grows geometrically so that appending one character at
// a time stays linear.
void UniString::Reserve(UIndex capacity) {
  // Returns early only when the block exists, is big enough and has no other holder. A shared
  // block is replaced even when it is large enough, and that is how a string gets a copy of its
  // own.
  if (data_ != nullptr && capacity <= capacity_ && !IsShared(data_)) return;
  // Example: a capacity_ of 10 and a request for 11 gives 15. A request within capacity_, which
  // gets here only when the block is shared, keeps capacity_. An empty string asking for 3 gets 7.
  UIndex grown = capacity <= capacity_ ? capacity_ : capacity_ + capacity_ / 2;
  if (grown < capacity) grown = capacity;
  if (grown < 7) grown = 7;
  UniChar* fresh = NewText(grown);
  if (length_ > 0) std::memcpy(fresh, data_, length_ * sizeof(UniChar));
  fresh[length_] = 0;
  // The old block is released only after the copy, because this string may be its last holder.
  Release(data_);
  data_ = fresh;
  capacity_ = grown;
}

// ---- narrow text

CStr UniString::ToCStr(UIndex from, UIndex length, CharCode code, Int32 /*errorMode*/) const {
  CStr result;
  // A from past the end becomes length_ and length is cut to what remains, so any range gives a
  // result.
  if (from > length_) from = length_;
  if (length > length_ - from) length = length_ - from;
  // Sized for the worst case of the encoding plus the terminator; the text written may be shorter.
  std::size_t room = Utf::MaxEncodedBytes(length, code);
  result.bytes_ = static_cast<char*>(Allocate(room + 1));
  std::size_t written = Utf::Encode(GetData() + from, length, code, result.bytes_);
  result.bytes_[written] = 0;
  result.length_ = static_cast<UIndex>(written);
  return result;
}

std::size_t UniString::MaxEncodedBytes(CharCode code) const noexcept { return Utf::MaxEncodedBytes(length_, code); }

// No terminator is written, and out must have at least MaxEncodedBytes(code) bytes.
std::size_t UniString::EncodeInto(char* out, CharCode code) const noexcept {
  return Utf::Encode(GetData(), length_, code, out);
}

// ---- concatenation and comparison

UniString& UniString::Append(const UniString& other) {
  UIndex added = other.length_;  // read before growing: `other` may be this string
  if (added == 0) return *this;
  // When other is this string and Reserve replaces the block, other.data_ moves with it to the new
  // block, which already holds the copied text, so the memmove still reads the right characters.
  Reserve(length_ + added);
  std::memmove(data_ + length_, other.data_, added * sizeof(UniChar));
  length_ += added;
  data_[length_] = 0;
  return *this;
}

UniString& UniString::Append(UniChar c) {
  Reserve(length_ + 1);
  data_[length_++] = c;
  data_[length_] = 0;
  return *this;
}

bool UniString::IsEqual(const UniString& other) const noexcept {
  return length_ == other.length_ && MatchesAt(GetData(), other.GetData(), length_);
}

// Orders by numeric code unit value, then by length, so "ab" comes before "abc".
int UniString::Compare(const UniString& other) const noexcept {
  UIndex shorter = length_ < other.length_ ? length_ : other.length_;
  const UniChar* a = GetData();
  const UniChar* b = other.GetData();
  for (UIndex i = 0; i < shorter; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  if (length_ == other.length_) return 0;
  return length_ < other.length_ ? -1 : 1;
}

// ---- search

bool UniString::BeginsWith(const UniString& prefix) const noexcept {
  // An empty prefix always matches, and an empty suffix does too.
  return prefix.length_ <= length_ && MatchesAt(GetData(), prefix.GetData(), prefix.length_);
}

bool UniString::EndsWith(const UniString& suffix) const noexcept {
  return suffix.length_ <= length_ && MatchesAt(GetData() + length_ - suffix.length_, suffix.GetData(), suffix.length_);
}

UIndex UniString::FindFirst(const UniString& what, UIndex from) const noexcept {
  // An empty what is found at from whenever from is within the string, including from equal to
  // length_.
  if (from > length_ || what.length_ > length_ - from) return NotFound;
  for (UIndex at = from; at + what.length_ <= length_; ++at)
    if (MatchesAt(GetData() + at, what.GetData(), what.length_)) return at;
  return NotFound;
}

// Reads data_ directly; with no block length_ is 0, so the loop does not run.
UIndex UniString::FindFirst(UniChar c, UIndex from) const noexcept {
  for (UIndex at = from; at < length_; ++at)
    if (data_[at] == c) return at;
  return NotFound;
}

UIndex UniString::FindLast(const UniString& what) const noexcept {
  if (what.length_ > length_) return NotFound;
  // Counts down from length_ - what.length_, so the rightmost match is found first; an empty what
  // gives length_.
  for (UIndex at = length_ - what.length_ + 1; at-- > 0;)
    if (MatchesAt(GetData() + at, what.GetData(), what.length_)) return at;
  return NotFound;
}

// Occurrences that do not overlap, counted left to right as ReplaceAll
// replaces them; an empty text occurs nowhere.
UIndex UniString::Count(const UniString& what) const noexcept {
  if (what.IsEmpty()) return 0;
  UIndex count = 0;
  // Each search resumes after the last match, so in "aaaa" the text "aa" counts 2, not 3.
  for (UIndex at = FindFirst(what); at != NotFound; at = FindFirst(what, at + what.length_)) ++count;
  return count;
}

// ---- editing

UniString UniString::GetSubstring(UIndex from, UIndex length) const {
  if (from > length_) from = length_;
  if (length > length_ - from) length = length_ - from;
  // The substring always gets its own block and never shares this string's.
  return UniString(GetData() + from, length);
}

bool UniString::ReplaceFirst(const UniString& what, const UniString& with) {
  if (what.IsEmpty()) return false;
  UIndex at = FindFirst(what);
  if (at == NotFound) return false;
  Replace(at, what.length_, with);
  return true;
}

// Builds the result in one pass so that a replacement that contains `what`
// is never searched again.
UIndex UniString::ReplaceAll(const UniString& what, const UniString& with) {
  if (what.IsEmpty()) return 0;
  UniString result;
  UIndex count = 0;
  UIndex copied = 0;
  // Each search starts where the last match ended, so matches never overlap. Example: "abab" with
  // "ab" replaced by "x" becomes "xx" and returns 2.
  for (UIndex at = FindFirst(what); at != NotFound; at = FindFirst(what, copied)) {
    result.Append(GetSubstring(copied, at - copied)).Append(with);
    copied = at + what.length_;
    ++count;
  }
  // With no match, the string and its block are left untouched.
  if (count == 0) return 0;
  result.Append(GetSubstring(copied, length_ - copied));
  *this = std::move(result);
  return count;
}

UniString& UniString::Replace(UIndex from, UIndex length, const UniString& with) {
  // The copy shares the block, so Reserve in the inner call sees the block as shared and writes
  // into a fresh one, leaving the copy's characters intact. The same holds when with is another
  // string that shares this block.
  if (&with == this) return Replace(from, length, UniString(with));
  if (from > length_) from = length_;
  if (length > length_ - from) length = length_ - from;
  if (length == 0 && with.length_ == 0) return *this;
  // Example: "hello" with from 1, length 3 and with "XY" gives tail 1 and newLength 4; 'o' moves
  // to index 3 and the result is "hXYo".
  UIndex tail = length_ - from - length;
  UIndex newLength = length_ - length + with.length_;
  Reserve(newLength);
  // The tail moves first, with memmove because its old and new places may overlap; with then fills
  // the gap.
  std::memmove(data_ + from + with.length_, data_ + from + length, tail * sizeof(UniChar));
  if (with.length_ > 0) std::memcpy(data_ + from, with.data_, with.length_ * sizeof(UniChar));
  length_ = newLength;
  data_[length_] = 0;
  return *this;
}

UniString& UniString::Insert(UIndex at, const UniString& what) { return Replace(at, 0, what); }

UniString& UniString::Delete(UIndex from, UIndex length) { return Replace(from, length, UniString()); }

UniString& UniString::Trim() {
  UIndex begin = 0;
  while (begin < length_ && IsBlank(data_[begin])) ++begin;
  UIndex end = length_;
  while (end > begin && IsBlank(data_[end - 1])) --end;
  // The end is cut first so that begin still indexes the same character; cutting the front first
  // would shift end.
  Delete(end, length_ - end);
  return Delete(0, begin);
}

Array<UniString> UniString::Split(const UniString& separator) const {
  Array<UniString> parts;
  // An empty separator gives a single part holding the whole string.
  if (separator.IsEmpty()) {
    parts.Push(*this);
    return parts;
  }
  UIndex partBegin = 0;
  // A separator at either end, or two in a row, gives empty parts: "a,,b" split on "," gives "a",
  // "" and "b".
  for (UIndex at = FindFirst(separator); at != NotFound; at = FindFirst(separator, partBegin)) {
    parts.Push(GetSubstring(partBegin, at - partBegin));
    partBegin = at + separator.length_;
  }
  parts.Push(GetSubstring(partBegin, length_ - partBegin));
  return parts;
}

// FNV-1a over the code units.
UInt64 UniString::Hash() const noexcept {
  // Each code unit is mixed in whole, not one byte at a time.
  UInt64 hash = 0xCBF29CE484222325ull;
  for (UIndex i = 0; i < length_; ++i) {
    hash ^= data_[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace Corbane
