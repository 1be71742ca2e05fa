/*
 * Tests how UniString, whose characters are UTF-16 code units, converts to and from narrow text
 * through its constructors and ToCStr with a CharCode. It also checks where its storage comes
 * from. UTF-8 round trips surrogate pairs, and every invalid sequence read or lone surrogate
 * written becomes U+FFFD. CC_FileName carries undecodable bytes through as lone surrogates so they
 * come back unchanged, while Latin-1 and ASCII write '?' for what they cannot hold. The last test
 * uses the FreshOwner fixture to count the blocks that UniString and CStr take from the memory
 * manager.
 */
#include <string>

#include "Corbane/UniString.hpp"
#include "corbane/owner_fixture.hpp"

using namespace Corbane;

namespace {

// Converts the whole string, from index 0 up to MaxUIndex, and copies the bytes into a
// std::string.
std::string Narrow(const UniString& s, CharCode code = CC_Default) { return s.ToCStr(0, MaxUIndex, code).Get(); }

TEST(Utf8Conversion, RoundTripsTextWithCharactersBeyondTheBasicPlane) {
  const char* text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9D\x84\x9E!";  // Grüße € 𝄞!
  UniString s(text);
  // G, r, ü, ß, e, space, €, space, the two halves of the pair and ! make 11 units, so the pair
  // sits at indexes 8 and 9.
  EXPECT_EQ(s.GetLength(), 11u) << "𝄞 takes a surrogate pair";
  EXPECT_EQ(s[2], u'\u00FC');
  EXPECT_EQ(s[8], 0xD834);
  EXPECT_EQ(s[9], 0xDD1E);
  CStr back = s.ToCStr();
  EXPECT_STREQ(back.Get(), text);
  // The CStr length is in bytes, so it matches the UTF-8 input's byte count, not the 11 units.
  EXPECT_EQ(back.GetLength(), std::string(text).size());
}

TEST(Utf8Conversion, TurnsEachInvalidSequenceIntoOneReplacementCharacter) {
  struct Case {
    const char* bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a\xC3", u"a\uFFFD"},                      // cut short at the end
      {"a\xE2\x82z", u"a\uFFFDz"},                // cut short, the next character survives
      {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80x\xFF", u"\uFFFDx\uFFFD"},            // stray continuation, impossible byte
  };
  // A cut-short sequence gives one U+FFFD for its whole prefix, while a sequence that cannot begin
  // a valid character gives one per byte, as the expected counts show.
  for (const Case& c : cases) {
    UniString s(c.bytes);
    EXPECT_EQ(std::u16string(s.GetData(), s.GetLength()), c.expected) << c.bytes;
  }
}

TEST(Utf8Conversion, WritesALoneSurrogateAsTheReplacementCharacter) {
  const UniChar lone[] = {u'a', 0xD834, u'b', 0xDD1E, 0};
  // Each unpaired half is written as the replacement character's three UTF-8 bytes, and the ASCII
  // letters around it are untouched.
  EXPECT_EQ(Narrow(UniString(lone)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  UniString pair("\xF0\x9D\x84\x9E");
  // Converting from index 1 for one unit takes only the low half of the pair, so it counts as
  // lone.
  EXPECT_EQ(std::string(pair.ToCStr(1, 1).Get()), "\xEF\xBF\xBD") << "half a pair";
}

// A file name keeps every byte the file system may hold on the way through
// a UniString; only its lone surrogates of U+DC80 to U+DCFF are bytes again.
TEST(NarrowCodes, AFileNameKeepsEveryByte) {
  const std::string name = "data \xFF \xC3\x28 \xE2\x82 caf\xC3\xA9 \xEF\xBF\xBD";
  const UniString kept(name.c_str(), CC_FileName);
  EXPECT_EQ(Narrow(kept, CC_FileName), name);
  // "data " fills indexes 0 to 4, and the 0xFF byte at index 5 is kept as 0xDC00 plus the byte.
  EXPECT_EQ(kept[5], 0xDCFF);
  EXPECT_EQ(Narrow(kept).find('\xFF'), std::string::npos) << "as UTF-8 a kept byte is U+FFFD";
  const UniChar lone[] = {u'a', 0xDC7F, 0xD800, 0};
  // 0xDC7F lies below the kept-byte range and 0xD800 is an unpaired high half, so both are written
  // as replacement characters even under CC_FileName.
  EXPECT_EQ(Narrow(UniString(lone), CC_FileName), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(NarrowCodes, ReadAndWriteLatin1AndAscii) {
  UniString latin("caf\xE9", CC_Latin1);
  EXPECT_EQ(latin.GetLength(), 4u);
  EXPECT_EQ(latin[3], u'\u00E9');
  EXPECT_EQ(Narrow(latin), "caf\xC3\xA9");
  // Latin-1 maps bytes to the first 256 code points and back one to one, so é survives as the
  // single byte it was read from.
  EXPECT_EQ(Narrow(latin, CC_Latin1), "caf\xE9");
  EXPECT_EQ(Narrow(latin, CC_ASCII), "caf?");

  UniString wide("\xE2\x82\xAC \xF0\x9D\x84\x9E");
  // € is beyond Latin-1, and the surrogate pair is one character, so each gives one '?'.
  EXPECT_EQ(Narrow(wide, CC_Latin1), "? ?") << "a surrogate pair is one character, so one '?'";
  UniString ascii("ok\xC3\xA9", CC_ASCII);
  // Under CC_ASCII each byte above 0x7F is read as its own U+FFFD, so é's two bytes give two.
  EXPECT_EQ(std::u16string(ascii.GetData()), u"ok\uFFFD\uFFFD");
}

TEST(NarrowCodes, TakeNullTextAndClampTheRange) {
  // A null pointer is taken as empty text rather than dereferenced.
  UniString none(static_cast<const char*>(nullptr));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.GetData()[0], 0);
  EXPECT_EQ(none[0], 0) << "the empty string has its terminating zero too";
  EXPECT_STREQ(none.ToCStr().Get(), "");

  UniString s("abcdef");
  EXPECT_EQ(std::string(s.ToCStr(2, 3).Get()), "cde");
  // With no count, the conversion runs from index 4 to the end.
  EXPECT_EQ(std::string(s.ToCStr(4).Get()), "ef");
  // A start past the end clamps to an empty result instead of failing.
  EXPECT_EQ(std::string(s.ToCStr(99, 5).Get()), "");
  // With an explicit length the embedded zero is kept as a character, so all 7 are counted.
  EXPECT_EQ(UniString("abc\0def", 7, CC_Default).GetLength(), 7u);
}

using UniStringStorage = FreshOwner;

TEST_F(UniStringStorage, ComesFromTheManagerIsSharedByCopiesAndIsGivenBack) {
  {
    UniString s("some text");
    CStr narrow = s.ToCStr();
    // One block holds the UniString's characters and one the CStr's bytes.
    EXPECT_EQ(Stats().liveBlocks, 2);
    EXPECT_TRUE(IsManaged(narrow.Get()));
    UniString copy = s, assigned;
    assigned = copy;
    EXPECT_EQ(copy.GetData(), s.GetData());
    // Copying and assigning share the characters, so no block is added until a copy is changed.
    EXPECT_EQ(Stats().liveBlocks, 2) << "a copy holds the same characters";
    copy.Append(u'!');
    assigned.ReplaceAll("some", "other");
    EXPECT_EQ(s, UniString("some text")) << "a change to a copy is the copy's own";
    EXPECT_EQ(copy, UniString("some text!"));
    EXPECT_EQ(assigned, UniString("other text"));
    // Moving, growing by 1000 appends, reassigning and moving the CStr back and forth must all
    // leave nothing behind when the scope ends.
    UniString moved(std::move(s));
    for (int i = 0; i < 1000; ++i) moved.Append(u'x');
    copy = UniString();
    CStr other(std::move(narrow));
    narrow = std::move(other);
  }
  // Every block taken in the scope, including the moved-from ones, has been given back.
  EXPECT_EQ(Stats().liveBlocks, 0);
}

}  // namespace
