/*
 * Keeps a queue of daily prices for each slot and turns the queues into a save block and back. The
 * back of each queue is today: setToday overwrites it, while beginDay appends a new one, dropping
 * the oldest at the limit. Both handle all slots together, which keeps the queues equally long,
 * and fromBlock refuses a block where they are not.
 */
#include "game/PriceHistory.h"

#include "game/FileText.h"
#include "game/NumberText.h"

namespace tradevane {
namespace {

constexpr std::string_view kHeading = "tradevane price history 2";       // a price a day
constexpr std::string_view kFirstHeading = "tradevane price history 1";  // a price a move
constexpr std::string_view kEnd = "end of price history";

}  // namespace

void PriceHistory::setToday(const Stocks& stocks) {
  for (int slot = 0; slot < Max; ++slot) {
    std::deque<double>& prices = prices_[slot];
    // An empty queue has no back to overwrite, so the first price of a new history is added
    // instead.
    if (prices.empty()) {
      prices.push_back(stocks[slot]->getvalue());
    } else {
      prices.back() = stocks[slot]->getvalue();
    }
  }
}

void PriceHistory::beginDay(const Stocks& stocks) {
  for (int slot = 0; slot < Max; ++slot) {
    std::deque<double>& prices = prices_[slot];
    if (prices.size() == kMostDays) prices.pop_front();
    prices.push_back(stocks[slot]->getvalue());
  }
}

void PriceHistory::restart(const Stocks& stocks) {
  for (auto& prices : prices_) prices.clear();
  setToday(stocks);
}

// With 0 days the queues end up empty, and a block written from them would be refused by
// fromBlock.
void PriceHistory::keepLast(std::size_t days) {
  for (auto& prices : prices_)
    while (prices.size() > days) prices.pop_front();
}

std::string PriceHistory::blockText() const {
  std::string text(kHeading);
  text += '\n';
  for (const auto& prices : prices_) {
    bool first = true;
    for (const double price : prices) {
      if (!first) text += ' ';
      text += formatNumber(price);
      first = false;
    }
    text += '\n';
  }
  text += kEnd;
  text += '\n';
  return text;
}

std::optional<PriceHistory> PriceHistory::fromBlock(std::string_view text) {
  const std::optional<std::string_view> heading = nextLine(text);
  // A missing line compares unequal to both headings, so it is refused here too.
  if (heading != kHeading && heading != kFirstHeading) return std::nullopt;
  // Filled apart from any history in use, so a damaged block leaves nothing half replaced.
  PriceHistory history;
  for (int slot = 0; slot < Max; ++slot) {
    const std::optional<std::string_view> line = nextLine(text);
    if (!line) return std::nullopt;
    const std::optional<std::vector<double>> prices = readNumbers(*line);
    if (!prices || prices->size() > kMostDays) return std::nullopt;
    history.prices_[slot].assign(prices->begin(), prices->end());
  }
  if (nextLine(text) != kEnd) return std::nullopt;
  // Every company has a price for every day, today's at least.
  for (const auto& prices : history.prices_)
    if (prices.empty() || prices.size() != history.prices_[0].size()) return std::nullopt;
  return history;
}

}  // namespace tradevane
