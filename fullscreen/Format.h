#ifndef TRADEVANE_FULLSCREEN_FORMAT_H_
#define TRADEVANE_FULLSCREEN_FORMAT_H_

#include <cstddef>
#include <string>

namespace tradevane::fullscreen {

// Money with two decimals and thousands separators: 1,187,190.00, -5.50.
std::string money(double value);

// Money in at most `width` characters: two decimals where they fit, else
// whole units, else the exponent form (1.19e+15) as a last resort.
std::string moneyIn(double value, std::size_t width);

// A number of shares with up to two decimals and thousands separators:
// 10, 2.5, 12,131, 0.33.
std::string shares(double value);

// A move in percent with its sign and two decimals: +6.00%, -4.00%, +0.00%.
std::string percent(double value);

// A change of money with its sign: +1,234.50, -20.00.
std::string signedMoney(double value);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_FORMAT_H_
