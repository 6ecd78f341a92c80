#include "game/SafeText.h"

#include <algorithm>

#include "game/Utf8.h"

namespace tradevane {

namespace {

// (shownSafely's flag `utf8` hides the namespace's name inside it.)
utf8::Character firstCharacter(std::string_view text) { return utf8::first(text); }

// Unicode's format characters (category Cf), which show nothing of their own
// but can reorder the text around them (the bidirectional controls), hide
// in it or stand for other text; all but the joiners, U+200C and U+200D,
// which scripts and emoji need.
bool isFormatCharacter(char32_t point) {
  static constexpr struct {
    char32_t first, last;
  } kRanges[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200B},   {0x200E, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},
      {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  return std::any_of(std::begin(kRanges), std::end(kRanges), [point](const auto& range) {
    return point >= range.first && point <= range.last;
  });
}

}  // namespace

std::string shownSafely(std::string_view text, bool utf8) {
  // Most names and dates are printable ASCII through and through.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return std::string(text);
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t used = 1;
    if (c == 0x1B) {
      shown += "\\e";
    } else if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else if (const auto whole = firstCharacter(text); utf8 && c >= 0x80 && whole.length > 0) {
      used = whole.length;
      // C1 controls (CSI among them), the line and paragraph separators and
      // the format characters.
      const char32_t point = whole.point;
      const bool control =
          point <= 0x9F || point == 0x2028 || point == 0x2029 || isFormatCharacter(point);
      shown += control ? std::string("?") : std::string(text.substr(0, used));
    } else {
      used = 1;
      shown += '?';
    }
    text.remove_prefix(used);
  }
  return shown;
}

}  // namespace tradevane
