#ifndef TRADEVANE_LEAGUE_NAMES_H_
#define TRADEVANE_LEAGUE_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tradevane::league {

// The longest name, in characters.
inline constexpr std::size_t kLongestName = 20;

// A name as a player asked for it, read: the name to keep (in NFC), or why
// it cannot be one. A name is 1 to 20 characters of UTF-8 that read as what
// they are: none a control, format, unassigned, private-use or
// default-ignorable character or a noncharacter; no blank (white space or a
// blank-looking character such as U+2800) at either end, nor only blanks;
// and no combining mark first.
struct NameRead {
  std::string name;     // in NFC, when problem is empty
  std::string problem;  // empty when the name can be one
};
NameRead readName(std::string_view asked);

// What two names that look alike share: the Unicode confusables' skeleton of
// the name in NFKC, and again of that with its case folded, with the small
// capitals taken as their letters and "w" and "d" as the "vv" and "cl" they
// are confused with. So "ann", "ANN", "аnn" with a Cyrillic а and a
// full-width "ａｎｎ" have one key, and so do "Bill" and "BiII", "ᴀᴅᴍɪɴ" and
// "ADMIN", "vv" and "w"; "ann" and "anna" do not. Names are unique by key.
std::string nameKey(std::string_view name);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_NAMES_H_
