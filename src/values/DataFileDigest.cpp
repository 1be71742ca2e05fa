/*
 * Computes a keyed 64-bit digest of the data file's bytes in the manner of SipHash. Each 8-byte
 * little-endian word gets one SipRound. Value then adds a final word holding the length's low byte
 * and the leftover bytes, and runs three more rounds. Add may take the bytes in any split and
 * gives the same value as one call.
 */
#include "values/DataFileDigest.hpp"

#include <bit>
#include <cstring>
#include <random>

namespace quarnel {

using Corbane::UInt64;

namespace {

void SipRound(UInt64 (&v)[4]) noexcept {
  v[0] += v[1], v[1] = std::rotl(v[1], 13), v[1] ^= v[0], v[0] = std::rotl(v[0], 32);
  v[2] += v[3], v[3] = std::rotl(v[3], 16), v[3] ^= v[2];
  v[0] += v[3], v[3] = std::rotl(v[3], 21), v[3] ^= v[0];
  v[2] += v[1], v[1] = std::rotl(v[1], 17), v[1] ^= v[2], v[2] = std::rotl(v[2], 32);
}

}  // namespace

DigestKey DigestKey::Random() noexcept {
  try {
    std::random_device source;
    DigestKey key;
    for (UInt64* half : {&key.k0, &key.k1})
      *half = (static_cast<UInt64>(source()) << 32) ^ static_cast<UInt64>(source());
    return key;
  } catch (...) {
    // When std::random_device throws, a fixed key is returned instead.
    return DigestKey{0x5175617266696C65u, 0x4461746146696C65u};
  }
}

DataFileDigest::DataFileDigest(const DigestKey& key) noexcept
    : v_{key.k0 ^ 0x736F6D6570736575u, key.k1 ^ 0x646F72616E646F6Du, key.k0 ^ 0x6C7967656E657261u,
         key.k1 ^ 0x7465646279746573u} {}

void DataFileDigest::Word(UInt64 word) noexcept {
  v_[3] ^= word;
  SipRound(v_);
  v_[0] ^= word;
}

void DataFileDigest::Add(const char* bytes, std::size_t size) noexcept {
  const auto byteAt = [bytes](std::size_t i) { return static_cast<UInt64>(static_cast<unsigned char>(bytes[i])); };
  std::size_t i = 0;
  // The word begun before, byte by byte; then whole words; then the rest.
  for (; i < size && length_ % 8 != 0; ++i) {
    tail_ |= byteAt(i) << (length_ % 8 * 8);
    if (++length_ % 8 == 0) {
      Word(tail_);
      tail_ = 0;
    }
  }
  for (; size - i >= 8; i += 8, length_ += 8) {
    UInt64 word = 0;
    std::memcpy(&word, bytes + i, 8);
    // Words are read little-endian on any host, matching the byte-by-byte paths above and below.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    Word(word);
  }
  for (; i < size; ++i, ++length_) tail_ |= byteAt(i) << (length_ % 8 * 8);
}

UInt64 DataFileDigest::Value() const noexcept {
  // Works on a copy, so more bytes may still be added after a Value.
  DataFileDigest last = *this;
  const UInt64 word = (length_ << 56) | tail_;
  last.Word(word);
  last.v_[2] ^= 0xFF;
  for (int round = 0; round < 3; ++round) SipRound(last.v_);
  return last.v_[0] ^ last.v_[1] ^ last.v_[2] ^ last.v_[3];
}

}  // namespace quarnel
