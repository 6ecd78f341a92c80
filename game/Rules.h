#ifndef TRADEVANE_GAME_RULES_H_
#define TRADEVANE_GAME_RULES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "game/OpeningMarket.h"

namespace tradevane {

// The whole numbers a challenge is named by: its seed and its length in days.
inline constexpr std::uint32_t kLargestSeed = 4294967295U;
inline constexpr int kChallengeDays = 30;
inline constexpr int kLongestChallenge = 3650;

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
  std::uint32_t seed = 0;
  int days = kChallengeDays;

  bool operator==(const Challenge&) const = default;
};

// The streams a challenge's market is drawn on, each apart from the others.
enum class Stream {
  kRoll,      // the company's move at the day's end
  kTipped,    // whether the news tips the company for the day's end
  kTipRight,  // whether that tip is right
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

// The news of a challenge's day: a tip on some companies of how their price
// goes when the day ends. Which companies are tipped is drawn apart from the
// rolls, and a tip tells the true way with a fixed chance, else the other, so
// the news changes no move's odds over many days; it only tells the player
// something, never for sure, about the day's end to come.
enum class Tip : unsigned char {
  kNone,
  kRise,  // the price ends the day higher
  kFall,  // the price ends the day lower, or where it was
};
using Tips = std::array<Tip, Max>;

// Why a trade is not made.
enum class Refusal {
  kNone,         // allowed
  kCash,         // not enough cash
  kShares,       // not enough shares held
  kAvailable,    // more than are available
  kWholeShares,  // not a whole number of shares
};

// How finely an amount of shares may be divided.
enum class AmountStep { kHundredths, kWholeShares };

// The most shares a player can buy or sell, or why there is no such amount.
struct Most {
  enum class Limit {
    kNone,          // `shares` is the most, above zero
    kPrice,         // the price is not above zero or not finite
    kCashUnusable,  // the cash is below zero or not a number
    kTooMany,       // the cash buys 10^15 shares or more
    kCash,          // the cash does not pay for one step of shares
    kAvailable,     // none are available
    kNoneHeld,      // nothing is held to sell
  };
  double shares = 0;
  Limit limit = Limit::kNone;
};

// A trade as asked, with the figures it is judged by.
struct TradeAsked {
  bool buying = true;
  double amount = 0;
  double price = 0;
  double cash = 0;
  double held = 0;
  double available = 0;
};

// The rules a game is played by, chosen when the game is made and never
// changed: free play, or a challenge. Every question whose answer differs
// between the two is asked here.
class Rules {
 public:
  static Rules freePlay() { return Rules(std::nullopt); }
  static Rules of(const Challenge& challenge) { return Rules(challenge); }
  // A challenge of `days` days whose every roll and tip comes from `draws`
  // (never null) instead of a seed: its challenge() has seed 0, which names
  // nothing, and such a game is never saved.
  static Rules drawnBy(int days, std::shared_ptr<const MarketDraws> draws) {
    return Rules(Challenge{0, days}, std::move(draws));
  }

  // The challenge played; none in free play. For the words that name it and
  // the save's rules line.
  const std::optional<Challenge>& challenge() const { return challenge_; }
  // The same rules: the same challenge drawn from the same place.
  bool operator==(const Rules&) const = default;

  // A new or continued game's opening move: free play rolls and reprices
  // stocks 2 to 23 once; a challenge moves nothing.
  void openMarket(Market& stocks) const;
  // Ends `day`: the market moves (free play stocks 2 to 23, by rand(); a
  // challenge all 23, by its draws' rolls) and the day counts up. False,
  // and nothing moves, once the game is over.
  bool endDay(Market& stocks, int& day) const;
  // A challenge is over once its last day has ended; free play never is.
  bool over(int day) const;

  // A save is believed only when its trades, replayed on the market, make
  // exactly what it holds (a challenge: its prices are its seed's and its
  // day's alone); then its journal keeps every trade and day.
  bool provesSaves() const;
  // Every day's end is saved at once (a challenge: no day is played twice).
  bool savesEveryDay() const;
  // A day a save may hold: a challenge's from 1 to the day after its last.
  bool dayAllowed(int day) const;

  // The news of `day`: the tips on `stocks` for its end (ChallengeMarket.h);
  // none in free play.
  bool hasNews() const;
  Tips tips(const Market& stocks, int day) const;

  // Every purchase, even a refused one, rolls and reprices the whole market.
  bool purchaseMovesMarket() const;
  // A trade's change in holding weighs on the stock's later moves.
  bool tradeWeighs() const;

  // Why the rules refuse a trade before the account sees it; kNone when the
  // account is to judge it (free play leaves cash and holdings to the
  // account, whose refusals still move what a refused trade moves).
  Refusal check(const TradeAsked& trade) const;
  AmountStep step() const;

  // The most that `cash` buys at `price`, of `available` shares, in the
  // rules' steps.
  Most mostToBuy(double cash, double price, double available) const;
  // The most of a holding of `held` that can be sold, in the rules' steps.
  Most mostToSell(double held) const;

 private:
  explicit Rules(std::optional<Challenge> challenge,
                 std::shared_ptr<const MarketDraws> draws = nullptr)
      : challenge_(challenge), draws_(std::move(draws)) {}
  // A challenge's draw: from draws_ when set, else from its seed.
  int draw(int day, int slot, Stream stream) const;

  std::optional<Challenge> challenge_;
  std::shared_ptr<const MarketDraws> draws_;
};

// The most shares that `cash` pays for at `price` under the account's rule
// (the cost is at most the cash), in whole hundredths of a share, or in whole
// shares from 10^13 shares up, where hundredths are past a double's
// precision. Worked out at once, whatever the figures; nullopt when there is
// no such amount to give: a price that is not above zero or not finite, cash
// below zero or not a number, or cash that buys 10^15 shares or more.
std::optional<double> mostAffordable(double cash, double price);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_RULES_H_
