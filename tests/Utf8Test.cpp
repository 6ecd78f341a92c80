#include "game/Utf8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tradevane::utf8 {
namespace {

TEST(Utf8Test, OnlyWellFormedCharactersAreRead) {
  const struct {
    const char* what;
    std::string text;
    char32_t point;
    std::size_t length;  // 0: not a character
  } cases[] = {
      {"ASCII", "a", U'a', 1},
      {"two bytes", "\xC3\xA9", U'é', 2},
      {"three bytes", "\xE6\xA0\xAA", U'株', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"past the last code point", "\xF4\x90\x80\x80", 0, 0},
      {"a lead byte that no character has", "\xF5\x80\x80\x80", 0, 0},
      {"an overlong slash", "\xC0\xAF", 0, 0},
      {"an overlong three-byte form", "\xE0\x80\xAF", 0, 0},
      {"an overlong four-byte form", "\xF0\x80\x80\xAF", 0, 0},
      {"a surrogate", "\xED\xA0\x80", 0, 0},
      {"a continuation byte alone", "\x80", 0, 0},
      {"a sequence cut short", "\xE6\xA0", 0, 0},
      {"a sequence broken by ASCII", "\xE6z\xAA", 0, 0},
  };
  for (const auto& c : cases) {
    const Character got = first(c.text);
    EXPECT_EQ(got.length, c.length) << c.what;
    if (c.length > 0) {
      EXPECT_EQ(got.point, c.point) << c.what;
    }
    EXPECT_EQ(wellFormed(c.text), c.length == c.text.size()) << c.what;
  }
  EXPECT_TRUE(wellFormed(""));
  // A view that ends inside a character is read to its end, never past it,
  // though the bytes after it would finish the character.
  const std::string_view whole = "\xF0\x9F\x98\x80";
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    EXPECT_EQ(first(whole.substr(0, cut)).length, 0u) << cut << " of 4 bytes";
    EXPECT_FALSE(wellFormed(whole.substr(0, cut))) << cut << " of 4 bytes";
  }
}

TEST(Utf8Test, EncodingIsTheInverseOfReading) {
  for (const char32_t point : {U'a', U'\u007F', U'\u0080', U'é', U'\u07FF', U'\u0800', U'株',
                               U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    append(text, point);
    const Character read = first(text);
    EXPECT_EQ(read.point, point);
    EXPECT_EQ(read.length, text.size());
  }
}

TEST(Utf8Test, CellsAreTheTerminalsWhateverTheLocale) {
  // The tests run in the "C" locale, which knows no character past ASCII.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  const struct {
    char32_t point;
    int cells;
  } cases[] = {
      {U'a', 1},          {U'é', 1},       {U'\u0301', 0},
      {U'株', 2},         {U'\uFF41', 2},  // a fullwidth a
      {U'\U0001F600', 2}, {U'…', 1},       {U'\u0007', -1},
      {U'\u007F', -1},    {U'\u009B', -1},  // CSI in C1
  };
  for (const auto& c : cases)
    EXPECT_EQ(cells(c.point), c.cells) << std::hex << static_cast<unsigned>(c.point);
  EXPECT_EQ(cells("Bank 株式会社 e\u0301"), 15);
  // A stray byte and a control each take the one cell of their stand-in.
  EXPECT_EQ(cells("a\x80\t"), 3);
}

}  // namespace
}  // namespace tradevane::utf8
