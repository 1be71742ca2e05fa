/*
 * Reads and writes the JSON of project files. A Reader walks the text once by recursive descent
 * and keeps a line and column Place, so each ReadFault points at the spot where reading failed. It
 * refuses duplicate keys, nesting past kMaxDepth, bad escapes and invalid UTF-8, and it keeps
 * numbers as their literal text. Printing goes the other way: PrintValue dispatches by kind, and
 * PrintContainer puts a container of scalars on one line when that line fits kLineWidth, and
 * otherwise puts one element on each indented line. The Make functions and Add build values for
 * Print.
 */
#include "ProjectFileJson.hpp"

#include "HostInternal.hpp"

#include <cstdint>
#include <unordered_map>

namespace fvhost::projectjson {
namespace {

// Deep enough for any project (the deepest part is a classification tree),
// shallow enough that a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 256;

class Reader {
 public:
  // The text is held as a view, so it must outlive the Reader.
  explicit Reader(std::string_view text) : text_(text) {}

  // Blanks are allowed around the single root value; an empty file and trailing text each fault.
  Value Document() {
    SkipBlanks();
    if (AtEnd()) throw ReadFault(place_, "the file is empty (expected a JSON object)");
    Value root = ReadValue(0);
    SkipBlanks();
    if (!AtEnd()) throw ReadFault(place_, "unexpected text after the end of the document");
    return root;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // Returning '\0' at the end makes every comparison against a wanted character fail there without
  // a bounds check.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  // Columns count characters, not bytes, as an editor shows them.
  void Advance() {
    // Only bytes that are not of the form 10xxxxxx move the column, so "é" (C3 A9) advances it
    // once.
    const auto byte = static_cast<unsigned char>(text_[pos_++]);
    if (byte == '\n') {
      ++place_.line;
      place_.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++place_.column;
    }
  }

  // Only the four JSON blanks are skipped; comments are not accepted.
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) Advance();
  }

  [[noreturn]] void Unexpected(const char* expected) const {
    if (AtEnd()) throw ReadFault(place_, std::string("unexpected end of the file (expected ") + expected + ")");
    const char c = Peek();
    // Control and non-ASCII bytes are named only as "a character", so the message never echoes an
    // unprintable byte or part of a UTF-8 sequence.
    std::string shown = (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
                            ? std::string("a character")
                            : "'" + std::string(1, c) + "'";
    throw ReadFault(place_, "unexpected " + shown + " (expected " + expected + ")");
  }

  void Expect(char c, const char* expected) {
    if (Peek() != c) Unexpected(expected);
    Advance();
  }

  // The root is read at depth 0, and each container adds one for its elements. The place is taken
  // before reading, so a value's place is its first character.
  Value ReadValue(int depth) {
    if (depth > kMaxDepth) throw ReadFault(place_, "the document nests too deeply");
    Value v;
    v.place = place_;
    switch (Peek()) {
      case '{':
        ReadObject(v, depth);
        break;
      case '[':
        ReadArray(v, depth);
        break;
      case '"':
        v.kind = Value::Kind::String;
        v.text = ReadString();
        break;
      case 't':
      case 'f':
      case 'n':
        // Only the first letter is checked here; ReadWord then matches the whole word.
        ReadWord(v);
        break;
      default:
        // A leading '+' or '.' falls through to Unexpected.
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
          v.kind = Value::Kind::Number;
          v.text = ReadNumber();
        } else {
          Unexpected("a value");
        }
    }
    return v;
  }

  // A key the object has already is refused. An object of a few keys is
  // scanned; one of many keeps its keys' first lines in a hashed map.
  static void CheckNewKey(const std::vector<Member>& members, const Member& m,
                          std::unordered_map<std::string, int>& keyLines) {
    // Below 16 earlier members the scan is linear. From then on, keyLines is filled once with
    // every earlier key, and each new key is inserted in turn. A line of 0 stands for no earlier
    // key.
    constexpr std::size_t kScanned = 16;
    int first = 0;
    if (members.size() < kScanned) {
      for (const Member& earlier : members)
        if (earlier.key == m.key) first = earlier.keyPlace.line;
    } else {
      if (keyLines.empty())
        for (const Member& earlier : members) keyLines.emplace(earlier.key, earlier.keyPlace.line);
      const auto [seen, added] = keyLines.emplace(m.key, m.keyPlace.line);
      if (!added) first = seen->second;
    }
    if (first != 0)
      throw ReadFault(m.keyPlace, "duplicate key \"" + m.key + "\" (first at line " + std::to_string(first) + ")");
  }

  void ReadObject(Value& v, int depth) {
    // The map is per object and stays empty unless the object reaches 16 keys.
    std::unordered_map<std::string, int> keyLines;
    v.kind = Value::Kind::Object;
    Advance();
    SkipBlanks();
    if (Peek() == '}') {
      Advance();
      return;
    }
    for (;;) {
      SkipBlanks();
      Member m;
      // The place is taken before the opening quote, so a duplicate-key fault points at the key
      // itself.
      m.keyPlace = place_;
      if (Peek() != '"') Unexpected("a key in double quotes");
      m.key = ReadString();
      // The check comes before the value is read, so the fault is raised at the repeated key and
      // not after its value.
      CheckNewKey(v.members, m, keyLines);
      SkipBlanks();
      Expect(':', "':' after the key");
      SkipBlanks();
      m.value = ReadValue(depth + 1);
      v.members.push_back(std::move(m));
      SkipBlanks();
      // After a comma the loop demands another key, so {"a": 1,} faults at '}' as expecting a key
      // in double quotes.
      if (Peek() == ',') {
        Advance();
        continue;
      }
      Expect('}', "',' or '}'");
      return;
    }
  }

  void ReadArray(Value& v, int depth) {
    v.kind = Value::Kind::Array;
    Advance();
    SkipBlanks();
    if (Peek() == ']') {
      Advance();
      return;
    }
    for (;;) {
      SkipBlanks();
      // As in objects, a trailing comma such as [1,] faults at ']' as expecting a value.
      v.items.push_back(ReadValue(depth + 1));
      SkipBlanks();
      if (Peek() == ',') {
        Advance();
        continue;
      }
      Expect(']', "',' or ']'");
      return;
    }
  }

  void ReadWord(Value& v) {
    for (std::string_view word : {"true", "false", "null"}) {
      // The whole word must match, so "nul" faults here. With "trueX", "true" is read and the 'X'
      // faults in the caller.
      if (text_.substr(pos_, word.size()) == word) {
        for (std::size_t i = 0; i < word.size(); ++i) Advance();
        v.kind = word == "null" ? Value::Kind::Null : Value::Kind::Boolean;
        // A null is left with boolean false.
        v.boolean = word == "true";
        return;
      }
    }
    Unexpected("a value");
  }

  // Follows the JSON number grammar: an optional minus, then either a single 0 or digits, then an
  // optional fraction and exponent. The literal is returned unchanged, so "-1.5e+3" stays as
  // written. With "01" only "0" is read, and the '1' is refused by the caller.
  std::string ReadNumber() {
    const std::size_t start = pos_;
    if (Peek() == '-') Advance();
    if (Peek() == '0') {
      Advance();
    } else {
      ReadDigits();
    }
    if (Peek() == '.') {
      Advance();
      ReadDigits();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      Advance();
      if (Peek() == '+' || Peek() == '-') Advance();
      ReadDigits();
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  void ReadDigits() {
    // At least one digit is required, so "-", "1." and "1e" all fault here.
    if (!(Peek() >= '0' && Peek() <= '9')) Unexpected("a digit");
    while (Peek() >= '0' && Peek() <= '9') Advance();
  }

  // Called with the position on the opening quote.
  std::string ReadString() {
    Advance();  // the opening quote
    std::string out;
    for (;;) {
      if (AtEnd()) throw ReadFault(place_, "unexpected end of the file inside a string");
      const auto byte = static_cast<unsigned char>(Peek());
      if (byte == '"') {
        Advance();
        return out;
      }
      if (byte < 0x20) throw ReadFault(place_, "a control character inside a string (write it as an escape, such as \\n)");
      if (byte == '\\') {
        ReadEscape(out);
      } else if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
        Advance();
      } else {
        ReadUtf8Sequence(out);
      }
    }
  }

  // The fault place is taken at the backslash, so every escape fault points at the start of the
  // escape.
  void ReadEscape(std::string& out) {
    const Place at = place_;
    Advance();
    const char c = Peek();
    if (AtEnd()) throw ReadFault(at, "unexpected end of the file inside a string");
    Advance();
    switch (c) {
      case '"': out.push_back('"'); return;
      case '\\': out.push_back('\\'); return;
      case '/': out.push_back('/'); return;
      case 'b': out.push_back('\b'); return;
      case 'f': out.push_back('\f'); return;
      case 'n': out.push_back('\n'); return;
      case 'r': out.push_back('\r'); return;
      case 't': out.push_back('\t'); return;
      case 'u': break;
      default: throw ReadFault(at, "unknown escape in a string");
    }
    std::uint32_t code = ReadHex4(at);
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (Peek() != '\\') throw ReadFault(at, "a lone surrogate escape in a string");
      Advance();
      if (Peek() != 'u') throw ReadFault(at, "a lone surrogate escape in a string");
      Advance();
      const std::uint32_t low = ReadHex4(at);
      if (low < 0xDC00 || low > 0xDFFF) throw ReadFault(at, "a lone surrogate escape in a string");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      throw ReadFault(at, "a lone surrogate escape in a string");
    }
    AppendUtf8(out, code);
  }

  // Reads exactly four hex digits in either case; "00e9" gives 0xE9.
  std::uint32_t ReadHex4(Place at) {
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = Peek();
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) throw ReadFault(at, "\\u must be followed by four hexadecimal digits");
      code = code * 16 + static_cast<std::uint32_t>(digit);
      Advance();
    }
    return code;
  }

  // Encodes a code point in one to four bytes. 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
  // 0x29).
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // Copies one multi-byte character, refusing overlong forms, surrogates and
  // stray continuation bytes, so that every text in the model is valid UTF-8.
  void ReadUtf8Sequence(std::string& out) {
    const Place at = place_;
    const auto lead = static_cast<unsigned char>(Peek());
    int length = 0;
    std::uint32_t code = 0;
    // Lead bytes C0, C1 and F5 to FF, and bare continuation bytes, all fall to the final branch.
    // Excluding C0 and C1 already rules out overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      throw ReadFault(at, "the text is not valid UTF-8");
    }
    // The whole sequence must lie inside the text before its continuation bytes are read.
    if (pos_ + static_cast<std::size_t>(length) > text_.size()) throw ReadFault(at, "the text is not valid UTF-8");
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[pos_ + static_cast<std::size_t>(i)]);
      if ((next & 0xC0) != 0x80) throw ReadFault(at, "the text is not valid UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0 in three bytes and is refused as overlong.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      throw ReadFault(at, "the text is not valid UTF-8");
    // The original bytes are copied. Advance moves the column only on the lead byte.
    for (int i = 0; i < length; ++i) {
      out.push_back(text_[pos_]);
      Advance();
    }
  }

  // pos_ is a byte offset into text_, and place_ is the line and column of that byte.
  std::string_view text_;
  std::size_t pos_ = 0;
  Place place_;
};

// Quoting and escaping are left to internal::JsonQuote.
void PrintString(std::string& out, const std::string& text) { out += internal::JsonQuote(text); }

bool IsScalar(const Value& v) { return !v.Is(Value::Kind::Array) && !v.Is(Value::Kind::Object); }

void PrintValue(std::string& out, const Value& v, int indent);

// The one-line form of a container of scalars, or empty when it has other containers.
std::string OneLine(const Value& v) {
  for (const Value& item : v.items)
    if (!IsScalar(item)) return {};
  for (const Member& m : v.members)
    if (!IsScalar(m.value)) return {};
  std::string out;
  if (v.Is(Value::Kind::Array)) {
    out += "[";
    for (std::size_t i = 0; i < v.items.size(); ++i) {
      if (i > 0) out += ", ";
      // The indent is irrelevant here because only scalars reach this call.
      PrintValue(out, v.items[i], 0);
    }
    out += "]";
  } else {
    out += "{";
    for (std::size_t i = 0; i < v.members.size(); ++i) {
      out += i > 0 ? ", " : " ";
      PrintString(out, v.members[i].key);
      out += ": ";
      PrintValue(out, v.members[i].value, 0);
    }
    out += v.members.empty() ? "}" : " }";
  }
  return out;
}

// Measured in bytes against the container's own text plus its indentation; a key printed before it
// on the same line is not counted.
constexpr std::size_t kLineWidth = 100;

// Two spaces per level.
void NewLine(std::string& out, int indent) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(indent) * 2, ' ');
}

void PrintContainer(std::string& out, const Value& v, int indent) {
  const std::string line = OneLine(v);
  // At indent 3 the line gets 6 spaces, so a 95-byte one-line form (101 in all) is written across
  // several lines instead.
  if (!line.empty() && line.size() + static_cast<std::size_t>(indent) * 2 <= kLineWidth) {
    out += line;
    return;
  }
  const bool isArray = v.Is(Value::Kind::Array);
  out.push_back(isArray ? '[' : '{');
  const std::size_t count = isArray ? v.items.size() : v.members.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Commas go before each newline, so the last element has none.
    if (i > 0) out.push_back(',');
    NewLine(out, indent + 1);
    if (!isArray) {
      PrintString(out, v.members[i].key);
      out += ": ";
    }
    PrintValue(out, isArray ? v.items[i] : v.members[i].value, indent + 1);
  }
  // Skipped for an empty container, which reaches this point only when indented past 49 levels, so
  // it prints as [] or {}.
  if (count > 0) NewLine(out, indent);
  out.push_back(isArray ? ']' : '}');
}

void PrintValue(std::string& out, const Value& v, int indent) {
  switch (v.kind) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Boolean: out += v.boolean ? "true" : "false"; break;
    // The number is written as its stored literal, so parsed numbers come back exactly as they
    // were read.
    case Value::Kind::Number: out += v.text; break;
    case Value::Kind::String: PrintString(out, v.text); break;
    case Value::Kind::Array:
    case Value::Kind::Object: PrintContainer(out, v, indent); break;
  }
}

}  // namespace

// Returns the first member with the key, or null when there is none. Parsed objects have unique
// keys, but objects built with Add may not.
const Value* Value::Find(std::string_view key) const {
  for (const Member& m : members)
    if (m.key == key) return &m.value;
  return nullptr;
}

// Each name carries its article, for use inside messages.
const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Boolean: return "a boolean";
    case Value::Kind::Number: return "a number";
    case Value::Kind::String: return "a string";
    case Value::Kind::Array: return "an array";
    case Value::Kind::Object: return "an object";
  }
  // Reached only for a value outside the listed kinds.
  return "a value";
}

Value Parse(std::string_view text) {
  // A byte order mark is not JSON, but editors write one; it carries no meaning.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The Reader views the trimmed text, so fault places count from just after the mark.
  return Reader(text).Document();
}

Value MakeString(std::string text) {
  Value v;
  v.kind = Value::Kind::String;
  v.text = std::move(text);
  return v;
}
Value MakeNumber(std::string literal) {
  Value v;
  v.kind = Value::Kind::Number;
  v.text = std::move(literal);
  return v;
}
Value MakeBoolean(bool flag) {
  Value v;
  v.kind = Value::Kind::Boolean;
  v.boolean = flag;
  return v;
}
Value MakeNull() { return Value{}; }
Value MakeArray() {
  Value v;
  v.kind = Value::Kind::Array;
  return v;
}
Value MakeObject() {
  Value v;
  v.kind = Value::Kind::Object;
  return v;
}
// Appends without checking for an existing key, unlike the reader, and leaves keyPlace at its
// default.
void Add(Value& object, std::string key, Value value) {
  object.members.push_back(Member{std::move(key), {}, std::move(value)});
}

// The root is printed at indent 0, and the output ends with a newline.
std::string Print(const Value& root) {
  std::string out;
  PrintValue(out, root, 0);
  out.push_back('\n');
  return out;
}

}  // namespace fvhost::projectjson
