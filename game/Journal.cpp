#include "game/Journal.h"

#include <climits>
#include <cmath>
#include <vector>

#include "game/FileText.h"
#include "game/NumberText.h"

namespace tradevane {
namespace {

// Closes the block, so that a text cut off after a trade is told from a whole one.
constexpr std::string_view kEnd = "end of journal";

// The numbers of a line after its `word` and a blank; nullopt when the word
// is not there or anything after it is not a number.
std::optional<std::vector<double>> numbersAfter(std::string_view line, std::string_view word) {
  if (line.substr(0, word.size()) != word) return std::nullopt;
  line.remove_prefix(word.size());
  // The word alone gives an empty list, not nullopt; how many numbers are needed is for the caller
  // to check.
  if (line.empty()) return std::vector<double>{};
  // Stops a longer word that only begins with `word`.
  if (line[0] != ' ') return std::nullopt;
  return readNumbers(line.substr(1));
}

// The next word of `line`, up to a blank, taken off its front.
std::string_view nextWord(std::string_view& line) {
  // Without a blank the word is all that is left and `line` ends up empty. Two blanks in a row
  // give an empty word.
  const std::size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
  return word;
}

// The whole number after `word` and a blank, from `least` to `most`.
std::optional<long long> wholeAfter(std::string_view line, std::string_view word, long long least,
                                    long long most) {
  if (nextWord(line) != word) return std::nullopt;
  return readWhole(line, least, most);
}

}  // namespace

void Journal::bought(int day, int slot, double shares, double price, double cashAfter) {
  costs_[static_cast<std::size_t>(slot)] += shares * price;
  // Dropping the oldest trade leaves costs_ alone, so a holding keeps its full cost even when its
  // purchase is no longer listed.
  if (!whole_ && entries_.size() == kMostEntries) entries_.pop_front();
  entries_.push_back({day, true, slot, shares, price, cashAfter, 0});
}

double Journal::sold(int day, int slot, double shares, double price, double heldBefore,
                     double cashAfter) {
  // Taken before the cost changes. With 10 shares that cost 500, selling 4 at 60 gives an average
  // of 50, a gain of 40 and a remaining cost of 300.
  const double average = averageCost(slot, heldBefore);
  const double gain = shares * (price - average);
  double& cost = costs_[static_cast<std::size_t>(slot)];
  // Selling the whole holding sets exactly 0, since the subtraction could leave a rounding
  // remainder for the next purchase to take on.
  cost = shares == heldBefore ? 0 : cost - shares * average;
  if (!whole_ && entries_.size() == kMostEntries) entries_.pop_front();
  entries_.push_back({day, false, slot, shares, price, cashAfter, gain});
  return gain;
}

double Journal::averageCost(int slot, double held) const {
  // Keeps the division from a zero holding, and from NaN, which fails the comparison as well.
  if (!(held > 0)) return 0;
  return costs_[static_cast<std::size_t>(slot)] / held;
}

// The result points into entries_, so it holds only as long as that entry is kept.
const JournalEntry* Journal::bestSale() const {
  const JournalEntry* best = nullptr;
  for (const JournalEntry& entry : entries_)
    if (!entry.buying && (best == nullptr || entry.gain > best->gain)) best = &entry;
  return best;
}

const JournalEntry* Journal::worstSale() const {
  const JournalEntry* worst = nullptr;
  for (const JournalEntry& entry : entries_)
    if (!entry.buying && (worst == nullptr || entry.gain < worst->gain)) worst = &entry;
  return worst;
}

void Journal::costAtPrices(const Stocks& stocks) {
  for (int slot = 0; slot < Max; ++slot) {
    const Stock& stock = *stocks[slot];
    // Replaces whatever cost was recorded, so gains are counted from today's prices afterwards.
    costs_[static_cast<std::size_t>(slot)] =
        stock.getOwned() > 0 ? stock.getOwned() * stock.getvalue() : 0;
  }
}

void Journal::setWorthToday(double worth) {
  // Only the first call adds a day. Later ones overwrite the last, so the worth can be set again
  // after each trade without lengthening the record.
  if (worth_.empty()) {
    worth_.push_back(worth);
  } else {
    worth_.back() = worth;
  }
}

void Journal::beginDay(double worth) {
  // One day goes for each that comes, which holds the queue at kMostDays once it is full.
  if (!whole_ && worth_.size() == kMostDays) worth_.pop_front();
  worth_.push_back(worth);
}

void Journal::keepLastDays(std::size_t days) {
  while (worth_.size() > days) worth_.pop_front();
}

std::string Journal::blockText(const Rules& rules) const {
  std::string text(kJournalHeading);
  text += '\n';
  const std::optional<Challenge>& challenge = rules.challenge();
  text += challenge ? "rules challenge " + std::to_string(challenge->seed) + " " +
                          std::to_string(challenge->days)
                    : std::string("rules free");
  if (challenge && challenge->daily) {
    text += " daily ";
    text += dateText(*challenge->daily);
  }
  // The news's rules, when they are not the first's.
  if (challenge && challenge->news != NewsRules::kOneDeal)
    text += " news " + std::to_string(static_cast<int>(challenge->news));
  if (attempt_ > 0) text += "\ntry " + std::to_string(attempt_);
  // Each number appended after its blank rather than " " + ..., which GCC 12
  // warns of wrongly (-Wrestrict).
  const auto number = [&text](double value) {
    text += ' ';
    text += formatNumber(value);
  };
  text += "\nworth";
  for (const double worth : worth_) number(worth);
  text += "\ncosts";
  for (const double cost : costs_) number(cost);
  text += "\ntrades " + std::to_string(entries_.size()) + "\n";
  for (const JournalEntry& e : entries_) {
    text += std::to_string(e.day) + (e.buying ? " buy " : " sell ") + std::to_string(e.slot + 1) +
            " " + formatNumber(e.shares) + " " + formatNumber(e.price) + " " +
            formatNumber(e.cashAfter) + " " + formatNumber(e.gain) + "\n";
  }
  text += kEnd;
  text += '\n';
  return text;
}

namespace {

// The rules line, taken from the front of `text`.
std::optional<Rules> readRules(std::string_view& text) {
  const std::optional<std::string_view> rules = nextLine(text);
  if (!rules) return std::nullopt;
  if (*rules == "rules free") return Rules::freePlay();
  std::string_view words = *rules;
  if (nextWord(words) != "rules" || nextWord(words) != "challenge") return std::nullopt;
  const std::optional<long long> seed = readWhole(nextWord(words), 0, kLargestSeed);
  const std::optional<long long> days = readWhole(nextWord(words), 1, kLongestChallenge);
  if (!seed || !days) return std::nullopt;
  Challenge challenge{static_cast<std::uint32_t>(*seed), static_cast<int>(*days)};
  std::string_view word = nextWord(words);
  // A daily's: "daily" and its date after them.
  if (word == "daily") {
    challenge.daily = parseDate(nextWord(words));
    if (!challenge.daily) return std::nullopt;
    word = nextWord(words);
  }
  // The news's rules: "news 2" or "news 3"; a line without them is from
  // before there were others than the first's.
  challenge.news = NewsRules::kOneDeal;
  if (word == "news") {
    const std::string_view version = nextWord(words);
    if (version == "2") {
      challenge.news = NewsRules::kRedealt;
    } else if (version == "3") {
      challenge.news = NewsRules::kByIndustry;
    } else {
      return std::nullopt;
    }
    word = nextWord(words);
  }
  if (!word.empty() || !words.empty()) return std::nullopt;
  return Rules::of(challenge);
}

}  // namespace

std::optional<Rules> Journal::rulesOf(std::string_view text) {
  // An empty text gives nullopt here, which differs from the heading too. `text` is the function's
  // own view, so the caller's does not move.
  if (nextLine(text) != kJournalHeading) return std::nullopt;
  return readRules(text);
}

std::optional<Journal::Read> Journal::fromBlock(std::string_view text) {
  if (nextLine(text) != kJournalHeading) return std::nullopt;
  std::optional<Rules> rules = readRules(text);
  if (!rules) return std::nullopt;
  Read read{Journal(), *rules};
  // A whole journal has a day for each day of its challenge and every trade.
  read.journal.whole_ = rules->provesSaves();
  // One more than the days of the longest challenge, since the first day's worth is there before
  // any day has ended and each end can add another.
  const std::size_t mostDays = read.journal.whole_ ? kLongestChallenge + 1 : kMostDays;
  const long long mostEntries = read.journal.whole_ ? LLONG_MAX : kMostEntries;
  auto line = nextLine(text);
  // Without a try line, `line` already holds the worth line, so the next line is taken only after
  // a try was read.
  if (line && line->starts_with("try ")) {
    const std::optional<long long> attempt = wholeAfter(*line, "try", 1, INT_MAX);
    if (!attempt) return std::nullopt;
    read.journal.attempt_ = static_cast<int>(*attempt);
    line = nextLine(text);
  }
  const auto worth = line ? numbersAfter(*line, "worth") : std::nullopt;
  // At least one number is needed, because the last one stands for today.
  if (!worth || worth->empty() || worth->size() > mostDays) return std::nullopt;
  read.journal.worth_.assign(worth->begin(), worth->end());
  const auto costLine = nextLine(text);
  const auto costs = costLine ? numbersAfter(*costLine, "costs") : std::nullopt;
  // One cost for each slot, no more and no fewer: the copy below fills an array of Max.
  if (!costs || costs->size() != Max) return std::nullopt;
  std::copy(costs->begin(), costs->end(), read.journal.costs_.begin());
  const auto countLine = nextLine(text);
  const auto count = countLine ? wholeAfter(*countLine, "trades", 0, mostEntries) : std::nullopt;
  if (!count) return std::nullopt;
  // Entries are added as their lines are read and no room is set aside by the count, so a count
  // far too large costs no memory before the lines run out.
  for (long long i = 0; i < *count; ++i) {
    std::optional<std::string_view> entry = nextLine(text);
    if (!entry) return std::nullopt;
    // "<day> buy|sell <number> <shares> <price> <cash after> <gain>"
    const std::optional<long long> day = readWhole(nextWord(*entry), 1, INT_MAX);
    const std::string_view side = nextWord(*entry);
    const std::optional<long long> number = readWhole(nextWord(*entry), 1, Max);
    // The three words before are already off the front, so the four figures are what is left; the
    // order of these reads is the order in the line.
    const auto figures = readNumbers(*entry);
    if (!day || (side != "buy" && side != "sell") || !number || !figures || figures->size() != 4)
      return std::nullopt;
    read.journal.entries_.push_back({static_cast<int>(*day), side == "buy",
                                     static_cast<int>(*number) - 1, (*figures)[0], (*figures)[1],
                                     (*figures)[2], (*figures)[3]});
  }
  // A count lower than the number of trades leaves a trade line here, which fails. Text after the
  // end line is not looked at.
  if (nextLine(text) != kEnd) return std::nullopt;
  return read;
}

}  // namespace tradevane
