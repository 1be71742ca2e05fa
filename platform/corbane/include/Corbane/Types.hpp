// Corbane basic types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corbane {

using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using UIndex = std::uint32_t;
using UniChar = char16_t;

inline constexpr UIndex MaxUIndex = 0xFFFFFFFFu;

// Character codes for narrow text. 0, the default, is UTF-8. CC_FileName is
// UTF-8 that keeps every byte of a file name: a byte that is not part of a
// well-formed character becomes the lone surrogate U+DC80 + (byte - 0x80),
// and such a surrogate becomes that byte again, so that any name the file
// system holds survives the way through a UniString.
enum CharCode : Int32 { CC_Default = 0, CC_UTF8 = 0, CC_Latin1 = 1, CC_ASCII = 2, CC_FileName = 3 };

}  // namespace Corbane
