#ifndef TRADEVANE_GAME_CHALLENGE_H_
#define TRADEVANE_GAME_CHALLENGE_H_

#include <cstdint>
#include <optional>

#include "game/Dates.h"
#include "game/OpeningMarket.h"

namespace tradevane {

// The whole numbers a challenge is named by: its seed and its length in days.
inline constexpr std::uint32_t kLargestSeed = 4294967295U;
inline constexpr int kChallengeDays = 30;
inline constexpr int kLongestChallenge = 3650;

// The rules of the news, by version. A challenge keeps the rules it was
// begun under.
enum class NewsRules : unsigned char {
  kOneDeal = 1,  // the chances are dealt once, for the whole challenge
  kRedealt = 2,  // and dealt again, unannounced, on a night from day 6 (News.h)
  // Each industry's companies are tipped at chances dealt for that industry
  // alone, and each industry's are dealt again apart, on a night from day 2;
  // and no purchase may leave more than a third of net worth in one company
  // (Rules.h).
  kByIndustry = 3,
};
inline constexpr NewsRules kLatestNews = NewsRules::kByIndustry;
// The first dailies played under NewsRules::kRedealt and kByIndustry; the
// dailies before each keep the news they had.
inline constexpr Date kRedealtDailiesFrom{2027, 1, 4};
inline constexpr Date kByIndustryDailiesFrom{2027, 1, 11};
// The news rules a new challenge is played under: a daily's by its date, a
// practice's the latest.
inline NewsRules newsRulesFor(const std::optional<Date>& daily) {
  if (!daily) return kLatestNews;
  if (*daily < kRedealtDailiesFrom) return NewsRules::kOneDeal;
  return *daily < kByIndustryDailiesFrom ? NewsRules::kRedealt : NewsRules::kByIndustry;
}

// A challenge: a game of a fixed number of days on a market that its seed
// alone moves, played by fair rules beside free play's:
//  - prices move only when a day ends, and then all 23 companies, the first
//    one too, by rolls of the game's own generator that the challenge, the
//    day and the company decide (ChallengeMarket.h); a new or continued
//    challenge moves nothing;
//  - a purchase or a sale moves no price and does not weigh on later moves,
//    and a refused trade changes nothing at all;
//  - whole shares only, and no more than are available.
// So every player of a challenge sees the same prices on the same day,
// whatever they trade, and a challenge saved and continued meets the prices of
// one played in one sitting.
struct Challenge {
  // (A constructor, so that a practice is written Challenge{seed, days}.)
  Challenge(std::uint32_t seed = 0, int days = kChallengeDays,
            std::optional<Date> daily = std::nullopt)
      : seed(seed), days(days), daily(daily), news(newsRulesFor(daily)) {}

  std::uint32_t seed = 0;
  int days = kChallengeDays;
  // The date of a daily challenge, whose market is drawn in a family of its
  // own, so that no practice (a seed typed) plays a date's daily; none for a
  // practice.
  std::optional<Date> daily;
  // The news's rules: a save or a score from before kRedealt keeps kOneDeal.
  NewsRules news = kLatestNews;

  bool operator==(const Challenge&) const = default;
};

// The streams a challenge's market is drawn on, each apart from the others.
enum class Stream {
  kRoll,      // the company's move at the day's end
  kTipped,    // whether the news tips the company for the day's end
  kTipRight,  // whether that tip is right
  kLetter,    // which newsletter tips the company
  kDeal,      // the deal of the newsletters' chances, and whether it is dealt again
};

// Where a challenge's draws come from. The offline challenge draws from its
// seed with the game's own public generator (SeededDraws, ChallengeMarket.h);
// a league's server draws its market under a secret key that the game never
// sees, so that nothing smaller than the key stands between it and the draws.
class MarketDraws {
 public:
  virtual ~MarketDraws() = default;
  // A draw from 1 to 100, each equally likely, for the end of `day`, the
  // company in `slot` and `stream`: the same arguments, the same draw.
  virtual int draw(int day, int slot, Stream stream) const = 0;
};

}  // namespace tradevane

#endif  // TRADEVANE_GAME_CHALLENGE_H_
