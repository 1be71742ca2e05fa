// The configuration's text as the host's importers take it: a UniString of
// what the file says, decoded from the bytes in the encoding that its XML
// declaration names (UTF-8 when it names none, as XML has it). The plug-in
// looks at the declaration alone and never parses the XML; the host reads
// the text it is given as text, whatever the declaration says.
#pragma once

#include <cstddef>
#include <string_view>

#include "Corbane/UniString.hpp"

namespace quarnel {

struct Decoded {
  enum class Result { Text, UnknownEncoding, Malformed };
  Result result = Result::Text;
  std::string_view encoding;  // as the declaration names it (in the file's bytes), or "UTF-8"
  std::size_t line = 0;       // of the first byte that is not of the encoding
};

// Decodes `file` into `text`; the text ends at a zero byte, as a
// zero-terminated string does.
Decoded DecodeConfiguration(std::string_view file, Corbane::UniString& text);

}  // namespace quarnel
