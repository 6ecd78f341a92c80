#ifndef TRADEVANE_GAME_JOURNAL_H_
#define TRADEVANE_GAME_JOURNAL_H_

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "game/OpeningMarket.h"
#include "game/Rules.h"

namespace tradevane {

// The first line of a journal block.
inline constexpr std::string_view kJournalHeading = "tradevane journal 1";

// One accepted trade.
struct JournalEntry {
  int day = 1;
  bool buying = true;
  int slot = 0;
  double shares = 0;
  double price = 0;      // a share's price
  double cashAfter = 0;  // the player's cash after it
  double gain = 0;       // a sale's gain against the average cost of the shares sold

  double amount() const { return shares * price; }
};

// The player's record: every accepted trade, the cost of each holding (for
// its average cost and its gain), and the net worth at the end of each day,
// today's last. The most recent kMostEntries trades and kMostDays days are
// kept, or, in a whole journal (a challenge's, which its trades prove), all
// of them.
class Journal {
 public:
  static constexpr std::size_t kMostEntries = 10000;
  static constexpr std::size_t kMostDays = 1000;

  // A challenge's try on this machine, fixed when it began; 0 when not known.
  int attempt() const { return attempt_; }
  void setAttempt(int attempt) { attempt_ = attempt; }

  // Keeps every trade and every day from now on.
  void keepWhole() { whole_ = true; }
  bool whole() const { return whole_; }

  // A purchase of `shares` at `price`: its cost joins the holding's.
  void bought(int day, int slot, double shares, double price, double cashAfter);
  // A sale of `shares` at `price` from a holding of `heldBefore`: the shares
  // leave at their average cost, and the sale's gain is what the price brings
  // above it. Returns that gain.
  double sold(int day, int slot, double shares, double price, double heldBefore, double cashAfter);

  // The holding's cost divided by `held` shares; 0 when nothing is held.
  double averageCost(int slot, double held) const;
  // What the holding's shares cost.
  double cost(int slot) const { return costs_[static_cast<std::size_t>(slot)]; }
  // Sets the cost of each holding of `stocks` to its value at today's prices,
  // for holdings whose cost is not known (a save without a journal).
  void costAtPrices(const Stocks& stocks);

  // Today's net worth, and a new day's.
  void setWorthToday(double worth);
  void beginDay(double worth);
  // Keeps at most the most recent `days` days of net worth.
  void keepLastDays(std::size_t days);
  const std::deque<double>& worthByDay() const { return worth_; }

  const std::deque<JournalEntry>& entries() const { return entries_; }
  // The sales of the largest and of the smallest gain (the earliest of
  // equals); null when nothing was sold.
  const JournalEntry* bestSale() const;
  const JournalEntry* worstSale() const;

  // The block a save file carries after the price history: the rules, the
  // try (when known), the net worth by day, the costs and the trades.
  std::string blockText(const Rules& rules) const;
  struct Read;
  // The rules named on the rules line of a block at the start of `text`;
  // nullopt when there is no such line to read.
  static std::optional<Rules> rulesOf(std::string_view text);
  // Reads a block that blockText wrote, from the start of `text`; nullopt
  // when there is none or it is damaged in any way.
  static std::optional<Read> fromBlock(std::string_view text);

 private:
  std::deque<JournalEntry> entries_;
  std::array<double, Max> costs_{};
  std::deque<double> worth_;
  bool whole_ = false;
  int attempt_ = 0;
};

struct Journal::Read {
  Journal journal;
  Rules rules = Rules::freePlay();
};

}  // namespace tradevane

#endif  // TRADEVANE_GAME_JOURNAL_H_
