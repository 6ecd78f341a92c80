#ifndef TRADEVANE_GAME_RULES_H_
#define TRADEVANE_GAME_RULES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/Challenge.h"
#include "game/ChallengeMarket.h"
#include "game/LetterTrust.h"
#include "game/News.h"
#include "game/OpeningMarket.h"

namespace tradevane {

// Why a trade is not made.
enum class Refusal {
  kNone,         // allowed
  kCash,         // not enough cash
  kShares,       // not enough shares held
  kAvailable,    // more than are available
  kWholeShares,  // not a whole number of shares
  kOverCap,      // would leave more than 1 / kHoldingParts of net worth in one company
};

// Under the rules that cap a holding, no purchase may leave more than one
// part in kHoldingParts (a third) of the player's net worth in one company. A
// holding that grows past it as prices move is kept, and may be sold.
inline constexpr int kHoldingParts = 3;

// How finely an amount of shares may be divided.
enum class AmountStep { kHundredths, kWholeShares };

// The most shares an amount may name, less one: below 10^15 every count of
// hundredths of a share (whole shares from 10^13) is exact in a double. The
// board's prompt holds the digits of the largest.
inline constexpr double kMostShares = 1e15;
inline constexpr double kWholeSharesFrom = 1e13;
inline constexpr int kMostShareDigits = 15;

// The most shares a player can buy or sell, or why there is no such amount.
struct Most {
  enum class Limit {
    kNone,          // `shares` is the most, above zero
    kPrice,         // the price is not above zero or not finite
    kCashUnusable,  // the cash is below zero or not a number
    kTooMany,       // the cash buys 10^15 shares or more
    kCash,          // the cash does not pay for one step of shares
    kAvailable,     // none are available
    kCapped,        // a share more would pass the holding's cap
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
  double worth = 0;  // the player's net worth at the trade's prices
};

// The rules a game is played by, chosen when the game is made and never
// changed: free play, or a challenge. Every question whose answer differs
// between the two is asked here.
class Rules {
 public:
  static Rules freePlay() { return Rules(std::nullopt); }
  static Rules of(const Challenge& challenge) { return Rules(challenge); }
  // A challenge of `days` days whose every roll and tip comes from `draws`
  // (never null) instead of a seed, its news under `news`: its challenge()
  // has seed 0, which names nothing, and such a game is never saved.
  static Rules drawnBy(int days, std::shared_ptr<const MarketDraws> draws, NewsRules news) {
    Challenge challenge{0, days};
    challenge.news = news;
    return Rules(challenge, std::move(draws));
  }

  // The challenge played; none in free play. For the words that name it and
  // the save's rules line.
  const std::optional<Challenge>& challenge() const { return challenge_; }
  // The same rules: the same challenge drawn from the same place.
  bool operator==(const Rules&) const = default;

  // A new or continued game's opening move: free play rolls and reprices
  // stocks 2 to 23 once; a challenge moves nothing.
  void openMarket(Stocks& stocks) const;
  // Ends `day`: the market moves (free play stocks 2 to 23, by rand(); a
  // challenge all 23, by its draws' rolls) and the day counts up. False,
  // and nothing moves, once the game is over.
  bool endDay(Stocks& stocks, int& day) const;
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

  // The news of `day`: the tips on `stocks` for its end (News.h); none in
  // free play.
  bool hasNews() const;
  // Whether each industry's companies have letters' chances of their own, so
  // that a tip is read by its industry's records alone.
  bool dealsByIndustry() const;
  Tips tips(const Stocks& stocks, int day) const;
  // The newsletters' records over the days before `day`: summed, and day by
  // day (day 1's first), over every industry and by industry; none in free
  // play.
  LetterRecords records(int day) const;
  std::vector<LetterRecords> history(int day) const;
  std::vector<IndustryRecords> industryHistory(int day) const;
  // The chances dealt to the letters on `day` (all zero in free play), and
  // on each day from 1 to `day` (none in free play).
  Deal chances(int day) const;
  std::vector<Deal> deals(int day) const;
  // The chance that each letter's tip is right on each industry's companies
  // on each day from 1 to `day`, day 1's first, as the records of the days
  // before make likely under the news's rules (LetterTrust.h), in one pass
  // over the records.
  std::vector<IndustryTrust> trustEachDay(int day) const;

  // Every purchase, even a refused one, rolls and reprices the whole market.
  bool purchaseMovesMarket() const;
  // A trade's change in holding weighs on the stock's later moves.
  bool tradeWeighs() const;

  // Whether a purchase may leave at most 1 / kHoldingParts of net worth in a
  // company; and so the largest share of net worth a company may have at a
  // day's close when it had `opened` at the day's open, its shares at `price`
  // and the net worth `worth`: 1 when uncapped; else what it opened with, or
  // the whole shares that the cap holds when they are more.
  bool capsHoldings() const;
  double mostWeight(double opened, double price, double worth) const;

  // Why the rules refuse a trade before the account sees it; kNone when the
  // account is to judge it (free play leaves cash and holdings to the
  // account, whose refusals still move what a refused trade moves).
  Refusal check(const TradeAsked& trade) const;
  AmountStep step() const;

  // The most that `cash` buys at `price`, of `available` shares, in the
  // rules' steps, where capped to what leaves `held` and the purchase at
  // most 1 / kHoldingParts of `worth`.
  Most mostToBuy(double cash, double price, double available, double held, double worth) const;
  // The most of a holding of `held` that can be sold, in the rules' steps.
  Most mostToSell(double held) const;

 private:
  explicit Rules(std::optional<Challenge> challenge,
                 std::shared_ptr<const MarketDraws> draws = nullptr)
      : challenge_(challenge), draws_(std::move(draws)) {}
  // A challenge's draw: from draws_ when set, else from its seed.
  int draw(int day, int slot, Stream stream) const;
  // `use` called with the challenge's draws: draws_ when set, else its seed's.
  template <typename Use>
  auto withDraws(const Use& use) const {
    if (draws_) return use(*draws_);
    return use(SeededDraws(*challenge_));
  }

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
