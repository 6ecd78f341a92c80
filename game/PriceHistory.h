#ifndef TRADEVANE_GAME_PRICEHISTORY_H_
#define TRADEVANE_GAME_PRICEHISTORY_H_

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "game/OpeningMarket.h"

namespace tradevane {

// Each company's price at the end of each day, the oldest first and today's
// last: today's moves with the market (the opening update, each purchase's
// re-roll) until the day ends. Each company keeps only its most recent
// kMostDays, so a long game takes no more memory than a short one.
class PriceHistory {
 public:
  static constexpr std::size_t kMostDays = 1000;

  // Today's prices are the market's current ones.
  void setToday(const Stocks& stocks);
  // The day ended: the market's current prices begin the next one.
  void beginDay(const Stocks& stocks);
  // Starts again with only today, at the market's current prices.
  void restart(const Stocks& stocks);
  // Keeps at most the most recent `days` days (a game of day n has had n).
  void keepLast(std::size_t days);

  const std::deque<double>& prices(int slot) const { return prices_[slot]; }
  // How many days are recorded (the same for every company).
  std::size_t days() const { return prices_[0].size(); }

  // The block a save file carries after its last stock record: a heading
  // with its version, a line of prices for each company and an end line.
  std::string blockText() const;
  // Reads a block that blockText wrote from the text after the last stock
  // record; nullopt when there is none or it is damaged in any way. A block
  // of the first version, which held a price for every move of the market,
  // reads its prices as days.
  static std::optional<PriceHistory> fromBlock(std::string_view text);

 private:
  std::array<std::deque<double>, Max> prices_;
};

}  // namespace tradevane

#endif  // TRADEVANE_GAME_PRICEHISTORY_H_
