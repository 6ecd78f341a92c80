#ifndef TRADEVANE_GAME_NUMBERTEXT_H_
#define TRADEVANE_GAME_NUMBERTEXT_H_

#include <charconv>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tradevane {

// Numbers to and from text with a decimal point, whatever the locale: the save
// file, the price-history block, the board's figures and its amount prompt all
// go through here, so that a comma-decimal locale neither writes `1028,97`
// nor reads `10.5` as 10.

// A number read from the start of a text.
struct ReadNumber {
  double value = 0;
  std::size_t used = 0;  // the characters it took, leading white space included
};

// A number at the start of `text` as strtod reads it in the "C" locale:
// white space, an optional sign, then decimal digits with an optional point
// and exponent, hexadecimal ones after 0x, inf, infinity or nan. A value too
// small for a double reads as zero of its sign; nullopt when no number starts
// there or it is too large for a double.
std::optional<ReadNumber> readNumber(std::string_view text);

// The numbers of `text`, each as readNumber reads it and each but the last
// followed by one blank (a blank may end the text); nullopt when anything
// else is there. An empty text holds no number.
std::optional<std::vector<double>> readNumbers(std::string_view text);

// A base-10 integer at the start of `text` as strtol reads it: white space, an
// optional sign and digits; nullopt when none is there or it is outside a
// long long.
std::optional<long long> readInteger(std::string_view text);

// A whole number written in plain decimal digits and nothing else (no sign,
// no blank), from `least` to `most`; nullopt otherwise.
std::optional<long long> readWhole(std::string_view text, long long least, long long most);

// A length of time as a command line gives it: whole seconds ("90s") or
// minutes ("2m"), from `least` to `most`; nullopt otherwise.
std::optional<std::chrono::seconds> readLength(std::string_view text, std::chrono::seconds least,
                                               std::chrono::seconds most);

// printf's %.*g of `value`: 999, 0.01, 1e+06, inf, -nan.
std::string generalText(double value, int precision);

// printf's %.*f of `value`: 1028.97, -0.50, inf.
std::string fixedText(double value, int decimals);

// printf's %.*f of `value` with a comma between each group of three digits
// of its whole part: 1,028.97, -1,234,567.89, nan, -inf.
std::string groupedText(double value, int decimals);

// printf's %.*e of `value`: 1.19e+15.
std::string exponentText(double value, int decimals);

// A number as the game's files write it (the save, its journal, the price
// history, the score table): printf's %g with precision 6 where that reads
// back as exactly the same double, and otherwise with the least precision
// from 7 to 17 that does.
std::string formatNumber(double value);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_NUMBERTEXT_H_
