#include "game/SafeText.h"

#include <algorithm>

namespace tradevane {
namespace {

// The length of the well-formed UTF-8 character at the front of `text` and
// its code point; 0 when the bytes there are not one.
std::size_t utf8Character(std::string_view text, char32_t& point) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    point = point << 6 | (byte(i) & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (point < least || point > 0x10FFFF || surrogate) return 0;
  return length;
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
    } else if (char32_t point = 0; utf8 && c >= 0x80 && (used = utf8Character(text, point)) > 0) {
      // C1 controls (CSI among them) and the line and paragraph separators.
      const bool control = point <= 0x9F || point == 0x2028 || point == 0x2029;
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
