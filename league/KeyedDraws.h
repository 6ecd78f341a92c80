#ifndef TRADEVANE_LEAGUE_KEYEDDRAWS_H_
#define TRADEVANE_LEAGUE_KEYEDDRAWS_H_

#include <string>
#include <string_view>
#include <vector>

#include "game/Rules.h"

namespace tradevane::league {

// A league's market of one round, drawn under the server's secret key, so
// that nothing smaller than the key stands between it and any draw: no seed
// to search, and no draw of one day that tells another.
//
// Each draw is HMAC-SHA256, under the key's bytes, of the text
//   "tradevane-league DATE day D company C STREAM"
// (DATE the round's name: its date as YYYY-MM-DD, or the code of a round
// among friends; D the day that ends, C the company from 1 to 23, STREAM
// "roll", "tipped", "letter", "right" or "deal"). Its 32 bytes are read as
// four 64-bit big-endian numbers; the first below the largest multiple of 100 that fits
// in 64 bits gives the draw, its remainder by 100 plus 1, so that each draw
// from 1 to 100 is equally likely. (When all four are past it, which has a
// chance below 2^-240, the text gets " again" and is drawn anew.)
class KeyedDraws final : public MarketDraws {
 public:
  // `key`: the market key as hexadecimal text (keyProblem() is empty for
  // it); `days`: the league's length, every draw of which is made here at
  // once.
  KeyedDraws(std::string_view key, std::string_view date, int days);
  int draw(int day, int slot, Stream stream) const override;

 private:
  int days_;
  std::vector<unsigned char> draws_;  // by day, slot and stream
};

// One draw as KeyedDraws makes it, worked out on its own.
int keyedDraw(std::string_view key, std::string_view date, int day, int slot, Stream stream);

// The fewest hexadecimal digits of a market key: 256 bits.
inline constexpr std::size_t kKeyDigits = 64;

// Why `key` cannot be a market key (empty when it can): it is missing, or it
// is not at least 64 hexadecimal digits of an even count.
std::string keyProblem(std::string_view key);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_KEYEDDRAWS_H_
