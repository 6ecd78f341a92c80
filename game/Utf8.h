#ifndef TRADEVANE_GAME_UTF8_H_
#define TRADEVANE_GAME_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tradevane::utf8 {

// UTF-8 as every part of the game reads and draws it: one decoder, which
// takes only well-formed characters (no overlong form, no surrogate, nothing
// past U+10FFFF, no cut sequence), and the cells a character takes on a
// terminal.

// The character at the front of `text`: its code point and the bytes it
// takes; `length` is 0 when the bytes there are not a well-formed character
// (and `text` is not empty).
struct Character {
  char32_t point = 0;
  std::size_t length = 0;
};
Character first(std::string_view text);

// Every byte of `text` belongs to a well-formed character.
bool wellFormed(std::string_view text);

// `point` encoded, appended to `out`.
void append(std::string& out, char32_t point);

// The terminal cells `point` takes, as the C library's Unicode tables have
// it (whatever the locale): 2 for a wide character (CJK, most emoji), 0 for
// one drawn over the character before it (a combining mark) or none at all,
// 1 otherwise; -1 for a control character.
int cells(char32_t point);

// The cells `text` takes: its characters' sum, where a byte that is not part
// of a well-formed character and a control character each take one (they are
// drawn as a stand-in).
int cells(std::string_view text);

}  // namespace tradevane::utf8

#endif  // TRADEVANE_GAME_UTF8_H_
