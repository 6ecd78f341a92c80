#include "game/Utf8.h"

#include <clocale>
#include <cwchar>

#include <locale.h>

namespace tradevane::utf8 {

Character first(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t point = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    point = point << 6 | (byte(i) & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (point < least || point > 0x10FFFF || surrogate) return {};
  return {point, length};
}

bool wellFormed(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = first(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

void append(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

namespace {

// The C library's widths follow the character type of a locale; a UTF-8 one
// of its own makes them the same whatever the player's locale is (and "C",
// as in the tests, knows no character past ASCII). Made once, kept for the
// program's life.
locale_t widthLocale() {
  static const locale_t made = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr))
      l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return made;
}

}  // namespace

int cells(char32_t point) {
  if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return -1;
  // Nothing before the combining marks is wide or drawn over another.
  if (point < 0x300) return 1;
  const locale_t widths = widthLocale();
  if (widths == static_cast<locale_t>(nullptr)) return 1;
  const locale_t was = uselocale(widths);
  const int width = wcwidth(static_cast<wchar_t>(point));
  uselocale(was);
  // Unassigned and other unprintable characters are drawn as a stand-in.
  return width < 0 ? 1 : width;
}

int cells(std::string_view text) {
  int total = 0;
  while (!text.empty()) {
    const Character c = first(text);
    const int width = c.length == 0 ? -1 : cells(c.point);
    total += width < 0 ? 1 : width;
    text.remove_prefix(c.length == 0 ? 1 : c.length);
  }
  return total;
}

}  // namespace tradevane::utf8
