// A keyed digest of the data file's bytes (SipHash-1-3: one round a word,
// three at the end, as hash tables keyed against flooding use it), so that
// the import reads exactly what the export wrote. The export digests each block as it
// writes it, under a key drawn afresh for each file and never written
// anywhere, so no one who edits the file can make an edit that keeps its
// digest; the import digests the file once before it takes a record of it.
#pragma once

#include <cstddef>

#include "Corbane/Types.hpp"

namespace quarnel {

struct DigestKey {
  Corbane::UInt64 k0 = 0;
  Corbane::UInt64 k1 = 0;
  // From the system's source of randomness; a fixed key when there is none,
  // which still tells a cut or edited file from the one written.
  static DigestKey Random() noexcept;
};

class DataFileDigest {
 public:
  explicit DataFileDigest(const DigestKey& key = {}) noexcept;
  void Add(const char* bytes, std::size_t size) noexcept;
  // The digest of every byte added so far.
  Corbane::UInt64 Value() const noexcept;

 private:
  void Word(Corbane::UInt64 word) noexcept;

  Corbane::UInt64 v_[4];
  Corbane::UInt64 length_ = 0;
  Corbane::UInt64 tail_ = 0;  // the bytes after the last whole word, little-endian
};

// What the export wrote, as the import checks it.
struct WrittenContent {
  Corbane::UInt64 length = 0;
  DigestKey key;
  Corbane::UInt64 digest = DataFileDigest().Value();
};

}  // namespace quarnel
