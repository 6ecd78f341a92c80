#include "game/SafeText.h"

#include <algorithm>

#include "game/Utf8.h"

namespace tradevane {

namespace {

// (shownSafely's flag `utf8` hides the namespace's name inside it.)
utf8::Character firstCharacter(std::string_view text) { return utf8::first(text); }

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
      // C1 controls (CSI among them) and the line and paragraph separators.
      const char32_t point = whole.point;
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
