#ifndef TRADEVANE_FULLSCREEN_FORMAT_H_
#define TRADEVANE_FULLSCREEN_FORMAT_H_

#include <cstddef>
#include <string>

namespace tradevane::fullscreen {

// A number of days: "30 days", "1 day".
std::string daysText(int days);
// A challenge's try: "first try", "try 3".
std::string tryText(int attempt);

// Money with two decimals and thousands separators: 1,187,190.00, -5.50.
std::string money(double value);

// A number of shares with up to two decimals and thousands separators:
// 10, 2.5, 12,131, 0.33.
std::string shares(double value);

// A move in percent with its sign and two decimals: +6.00%, -4.00%, +0.00%.
std::string percent(double value);

// A change of money with its sign: +1,234.50, -20.00.
std::string signedMoney(double value);
// The same in at most `width` characters, as moneyIn shortens it.
std::string signedMoneyIn(double value, std::size_t width);

// What a figure is, for its full form: money (1,234.56), shares (12,131.5) or
// a move (+6.00%).
enum class Figure { kMoney, kShares, kPercent };

// A figure in at most `width` characters: in full while that fits, then with
// a suffix for thousands, millions, billions or trillions and as many of two
// decimals as fit (123.41K, 12.35M, 1.68B, 96.98T), and past that, or where
// nothing else fits, in exponent form (1.68e+16). inf and nan as they are.
std::string figureIn(double value, std::size_t width, Figure kind);

// The forms of a figure, from the longest: in full (1,234,567.89), with a
// suffix and two decimals (1.23M; in full below a thousand), in exponent form
// with two decimals (1.23e+06).
enum class Form { kFull, kSuffixed, kExponent };
std::string figureAs(double value, Form form, Figure kind);
// A change of money in `form`, with its sign.
std::string signedMoneyAs(double value, Form form);

// Money in at most `width` characters, as figureIn.
std::string moneyIn(double value, std::size_t width);

// A figure in exactly `width` cells, on the right, as figureIn writes it.
std::string figureCell(double value, int width, Figure kind);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_FORMAT_H_
