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

// The prices each company has had: one price a company for every pass that
// moved the market (the opening update, each purchase's re-roll, each day
// advance), the oldest first. Each company keeps only its most recent
// kMostPrices, so a long game takes no more memory than a short one.
class PriceHistory {
 public:
  static constexpr std::size_t kMostPrices = 1000;

  // Adds every stock's current price.
  void record(const Market& stocks);
  // Starts again from every stock's current price.
  void restart(const Market& stocks);

  const std::deque<double>& prices(int slot) const { return prices_[slot]; }

  // The block a save file carries after its last stock record: a heading
  // with its version, a line of prices for each company and an end line.
  std::string blockText() const;
  // Reads a block that blockText wrote from the text after the last stock
  // record; nullopt when there is none or it is damaged in any way.
  static std::optional<PriceHistory> fromBlock(std::string_view text);

 private:
  void add(int slot, double price);

  std::array<std::deque<double>, Max> prices_;
};

}  // namespace tradevane

#endif  // TRADEVANE_GAME_PRICEHISTORY_H_
