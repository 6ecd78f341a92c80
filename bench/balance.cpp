// The challenge's balance: strategies played through the game core under the
// challenge's rules (whole shares, no more than are available, the cash) on
// seeds drawn at random from the whole range and on a year of dailies.
//
//   balance [--seeds=N] [--players=P] [--from=R] [--first-daily=DATE] [--dailies=D]
//           [--names=K] [--name-seeds=S] [--news=V]
//
// It prints, for 5 and 30 days:
//  - the ladder: each strategy's median and mean final net worth, and the
//    share of seeds on which it beats the rung below it; strategies use only
//    what the board shows (prices, the tips and their letters, each letter's
//    record so far and day by day, the help's words), except the oracle,
//    which is the scale;
//  - the best realistic strategy against the best passive plan chosen in
//    hindsight (the cash kept, equal weight, or one industry held): how often
//    it beats it, and by 10% or more;
//  - how deep the news is: how often and by how much in log net worth the
//    tracker (the best realistic play) beats the lookup rule (the letters
//    ranked by their records take the chances in that order), of the whole
//    records and of the last 1 to 6 days' (each industry's own where each
//    industry has its own deal), the closest of them named, and what a
//    player told the deal standing gains over it (the headroom), on the
//    random seeds and on the dailies;
//  - at 30 days, whether anything shown but the letters' being right or
//    wrong depends on a new deal: chi-square tests of independence;
//  - two fields of P players, the project's (a third trusting every letter
//    alike, a third the best record, a third tracking the records, flaws up
//    to 30-40%) and a good one (every player tracking the records, flaws up
//    to 10%), each player with flaws of its
//    own drawn at random (days missed, the second-best pick taken, cash kept,
//    the cash spread): the share of the spread on one seed that the player
//    explains, of log net worth and of the judgement score, and the median
//    rank correlation between the players' skill (their average over all
//    seeds) and one seed's table, with each player's lapses drawn anew on
//    every seed and with them on the same days of every seed;
//  - one person with K names (4,096 unless given), each all in on one of the
//    two best expected moves at random, against the good field on the first
//    S seeds (200 unless given): how often a name takes first place, ranked
//    by net worth and by judgement.
//
// N (1,000 unless given) seeds are drawn by a generator seeded with R (a
// fresh random number unless given, printed so the run can be repeated);
// the dailies are D (365 unless given) from DATE on (the first daily of the
// latest news's rules unless given). P is 100 unless given. Every challenge
// is played under the news's rules of version V (1 to 3) when given, else
// under those of its date (a practice's the latest).
// It exits non-zero only on a bad argument: its figures are for reading.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "game/ChallengeMarket.h"
#include "game/Days.h"
#include "game/Figures.h"
#include "game/Game.h"
#include "game/Judgement.h"
#include "game/News.h"
#include "game/Rules.h"
#include "game/Trades.h"

namespace {

using namespace tradevane;

// Where the account's outcome lines go: nowhere.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

void sellAll(Game& game) {
  for (int slot = 0; slot < Max; ++slot)
    if (const double held = game.stocks[slot]->getOwned(); held >= 1)
      sellShares(game, slot, std::floor(held));
}

// Buys as much of `slot` as `cash` (at most the player's) pays for.
void buyWith(Game& game, int slot, double cash) {
  const Stock& stock = *game.stocks[slot];
  const Most most = game.rules.mostToBuy(std::min(cash, game.player.getCash()), stock.getvalue(),
                                         sharesAvailable(stock), stock.getOwned(), netWorth(game));
  if (most.limit == Most::Limit::kNone) buyShares(game, slot, most.shares);
}

// Spends `spend` of the cash evenly over `slots`, then what is left of it
// over the slots again, best first, so that no pick too dear or too scarce
// leaves the cash idle.
void buyEvenly(Game& game, const std::vector<int>& slots, double spend) {
  if (slots.empty()) return;
  const double keep = game.player.getCash() - spend;
  const double each = spend / static_cast<double>(slots.size());
  for (const int slot : slots) buyWith(game, slot, each);
  for (const int slot : slots) buyWith(game, slot, game.player.getCash() - keep);
}

// What a player can know of a company from the help's table of moves: how
// likely a rise is, and its average move on a rise and on a fall.
struct Odds {
  double rise = 0, up = 0, down = 0, mean = 0;
};
Odds oddsOf(const Stock& stock) {
  Odds odds;
  int rises = 0;
  for (int roll = 1; roll <= 100; ++roll) {
    const double move = stock.moveIfRolled(roll);
    odds.mean += move / 100;
    if (move > 0) {
      ++rises;
      odds.up += move;
    } else {
      odds.down += move;
    }
  }
  odds.rise = rises / 100.0;
  odds.up /= std::max(rises, 1);
  odds.down /= std::max(100 - rises, 1);
  return odds;
}

// How a player weighs the letters.
enum class Trust {
  kAlike,         // every letter at the chances' average
  kBestRecord,    // only the letter with the best record so far
  kWeighed,       // each letter by the deals its whole record makes likely
  kFiltered,      // the same, day by day, allowing for a deal dealt again
  kLookup,        // the chances in the order of the records, best first
  kRecentLookup,  // the same from the records of the last few days alone
  kTold,          // told the deal standing: each letter at its own chance
};
// The days of the ladder's reader, and the most that the depth's lookups read.
constexpr std::size_t kRecentDays = 2;
constexpr std::size_t kLongestWindow = 6;

// The chance that each letter is right, as a player who reads `records` so
// (kBestRecord, kWeighed, kLookup; kAlike whatever they are).
std::array<double, kLetters> readRecords(Trust trust, const LetterRecords& records) {
  std::array<double, kLetters> chance{};
  const double average =
      std::accumulate(kLetterChances.begin(), kLetterChances.end(), 0.0) / 100 / kLetters;
  chance.fill(average);
  if (trust == Trust::kBestRecord) {
    int best = -1;
    double bestRate = 0;
    for (int letter = 0; letter < kLetters; ++letter) {
      const LetterRecord& r = records[static_cast<std::size_t>(letter)];
      const double rate = (r.right + 1.0) / (r.calls + 2.0);
      if (r.calls > 0 && rate > bestRate) bestRate = rate, best = letter;
    }
    if (best < 0) return chance;
    chance.fill(0.5);
    chance[static_cast<std::size_t>(best)] = bestRate;
  } else if (trust == Trust::kWeighed) {
    // Every deal of the chances to the letters, weighed by how likely it
    // makes the records: the judgement's own reading.
    return letterTrust(records);
  } else if (trust == Trust::kLookup) {
    // The rule a player settles on after a round: rank the letters by their
    // records and take the chances in that order, the best for the best.
    std::array<int, kLetters> order{};
    std::iota(order.begin(), order.end(), 0);
    const auto rate = [&records](int letter) {
      const LetterRecord& r = records[static_cast<std::size_t>(letter)];
      return (r.right + 1.0) / (r.calls + 2.0);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&rate](int a, int b) { return rate(a) > rate(b); });
    std::array<int, kLetters> chances = kLetterChances;
    std::sort(chances.rbegin(), chances.rend());
    for (std::size_t i = 0; i < order.size(); ++i)
      chance[static_cast<std::size_t>(order[i])] = chances[i] / 100.0;
  }
  return chance;
}

// The chance that each letter is right on each industry's companies, as a
// player who trusts so sees it from the records day by day, `dealt` the deal
// standing. Where each industry has its own deal, a record is read for its
// own industry alone; else the records are read over every industry.
IndustryTrust trustIn(Trust trust, std::size_t window, const std::vector<IndustryRecords>& history,
                      NewsRules rules, const Deal& dealt) {
  IndustryTrust chance{};
  if (trust == Trust::kFiltered) return letterTrust(history, rules);
  if (trust == Trust::kTold) {
    for (std::size_t industry = 0; industry < kIndustries; ++industry)
      for (std::size_t letter = 0; letter < kLetters; ++letter)
        chance[industry][letter] = dealt[industry][letter] / 100.0;
    return chance;
  }
  std::size_t from = 0;
  if (trust == Trust::kRecentLookup) {
    from = history.size() - std::min(history.size(), window);
    trust = Trust::kLookup;
  }
  const IndustryRecords records = industryRecords(std::span(history).subspan(from));
  const bool apart = rules == NewsRules::kByIndustry;
  const LetterRecords all = pooled(records);
  for (std::size_t industry = 0; industry < kIndustries; ++industry)
    chance[industry] = readRecords(trust, apart ? records[industry] : all);
  return chance;
}

// A player's ways: how they trust, and their flaws.
struct Habits {
  Trust trust = Trust::kWeighed;
  std::size_t window = kRecentDays;  // the days a kRecentLookup reads
  double missed = 0;                 // the chance of a day left as it was
  double secondBest = 0;             // the chance of taking the second-best pick first
  double kept = 0;                   // the share of the cash kept out of the market
  int spread = 1;                    // the fewest picks the cash is spread over
};

// One play of a challenge: the game, and what the player has seen: the
// letters' records day by day, by industry.
struct Play {
  Game& game;
  std::array<Odds, Max> odds;
  std::vector<IndustryRecords> days{};
  Tips tips{};
};

IndustryTrust trustIn(const Habits& habits, const Play& play) {
  const Rules& rules = play.game.rules;
  return trustIn(habits.trust, habits.window, play.days, rules.challenge()->news,
                 rules.chances(play.game.day));
}

// Every company's expected move at the day's end from the tips as `trusted`,
// the best first, with its slot.
std::vector<std::pair<double, int>> expectedMoves(const Play& play, const IndustryTrust& trusted) {
  std::vector<std::pair<double, int>> expected;
  for (int slot = 0; slot < Max; ++slot) {
    const Odds& odds = play.odds[static_cast<std::size_t>(slot)];
    const Tip& tip = play.tips[static_cast<std::size_t>(slot)];
    double rise = odds.rise;
    if (tip.call != Call::kNone) {
      const double c = trusted[static_cast<std::size_t>(industryOfSlot(slot))]
                              [static_cast<std::size_t>(tip.letter)];
      const double says = tip.call == Call::kRise ? c : 1 - c;
      rise = odds.rise * says / (odds.rise * says + (1 - odds.rise) * (1 - says));
    }
    expected.push_back({rise * odds.up + (1 - rise) * odds.down, slot});
  }
  std::sort(expected.rbegin(), expected.rend());
  return expected;
}

// An informed player's day: every company's expected move at the day's end
// from the tips as trusted, the companies of the best bought.
void readNews(Play& play, const Habits& habits, std::mt19937& random) {
  std::uniform_real_distribution<double> chance(0, 1);
  if (chance(random) < habits.missed) return;
  std::vector<std::pair<double, int>> expected = expectedMoves(play, trustIn(habits, play));
  // Companies of one industry tipped alike by one letter share an expected
  // move: a reader spreads the cash over every company of the best move, so
  // that one company's luck is not the whole day's.
  const auto tierEnd = [&expected](std::size_t from) {
    std::size_t to = from + 1;
    while (to < expected.size() && expected[to].first >= expected[from].first - 1e-9) ++to;
    return to;
  };
  // The flaw of the second best passes over the best move's companies.
  if (chance(random) < habits.secondBest && tierEnd(0) < expected.size())
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(tierEnd(0)));
  std::vector<int> picks;
  const std::size_t best = tierEnd(0);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const bool wanted = i < best || picks.size() < static_cast<std::size_t>(habits.spread);
    if (expected[i].first > 0 && wanted) picks.push_back(expected[i].second);
  }
  sellAll(play.game);
  buyEvenly(play.game, picks, play.game.player.getCash() * (1 - habits.kept));
  // What is left of the spend goes to the next picks, as a player would buy.
  for (const auto& [move, slot] : expected)
    if (move > 0) buyWith(play.game, slot, play.game.player.getCash() * (1 - habits.kept));
}

// The slots of each industry, in the market's order.
std::vector<std::vector<int>> industries(const Stocks& stocks) {
  std::vector<std::vector<int>> all;
  std::string last;
  for (int slot = 0; slot < Max; ++slot) {
    if (all.empty() || stocks[slot]->getIndustry() != last) all.emplace_back();
    last = stocks[slot]->getIndustry();
    all.back().push_back(slot);
  }
  return all;
}

using Day = std::function<void(Play&, const Challenge&, std::mt19937&)>;

// What a play came to: the final net worth, and the judgement of its days
// (what its holdings took of the best expected move known each day; 0 when
// no day had anything to take).
struct Played {
  double worth = 0;
  double judged = 0;
};

Played playJudged(const Day& day, const Challenge& challenge, std::uint32_t flaws) {
  NullBuffer nowhere;
  std::ostream sink(&nowhere);
  Game game(sink, Rules::of(challenge));
  startNewGame(game);
  Play play{game, {}, {}, {}};
  for (int slot = 0; slot < Max; ++slot)
    play.odds[static_cast<std::size_t>(slot)] = oddsOf(*game.stocks[slot]);
  std::mt19937 random(flaws);
  std::vector<JudgedDay> judged;
  const std::vector<IndustryTrust> trust = game.rules.trustEachDay(challenge.days);
  while (!game.rules.over(game.day)) {
    play.tips = game.rules.tips(game.stocks, game.day);
    std::array<double, Max> before{}, held{};
    for (int slot = 0; slot < Max; ++slot) {
      before[slot] = game.stocks[slot]->getvalue();
      held[slot] = game.stocks[slot]->getOwned();
    }
    const Weights most = mostWeights(game.rules, held, before, game.player.getCash());
    const std::array<double, Max> growth =
        expectedGrowth(game.stocks, play.tips, trust[static_cast<std::size_t>(game.day - 1)]);
    day(play, challenge, random);
    for (int slot = 0; slot < Max; ++slot) held[slot] = game.stocks[slot]->getOwned();
    judged.push_back(judgeDay(growth, held, before, game.player.getCash(), most));
    endDay(game);
    // The records, as the board shows them: each tip against the move.
    IndustryRecords& today = play.days.emplace_back();
    for (int slot = 0; slot < Max; ++slot) {
      const Tip& tip = play.tips[static_cast<std::size_t>(slot)];
      if (tip.call == Call::kNone) continue;
      LetterRecord& record = today[static_cast<std::size_t>(industryOfSlot(slot))]
                                  [static_cast<std::size_t>(tip.letter)];
      ++record.calls;
      const bool rose = game.stocks[slot]->getvalue() > before[slot];
      record.right += rose == (tip.call == Call::kRise) ? 1 : 0;
    }
  }
  return {netWorth(game), judgement(judged).value_or(0)};
}

double playOnce(const Day& day, const Challenge& challenge, std::uint32_t flaws) {
  return playJudged(day, challenge, flaws).worth;
}

Day holding(std::function<std::vector<int>(const Stocks&)> slots) {
  return [slots](Play& play, const Challenge&, std::mt19937&) {
    if (play.game.day == 1)
      buyEvenly(play.game, slots(play.game.stocks), play.game.player.getCash());
  };
}

Day reading(Habits habits) {
  return [habits](Play& play, const Challenge&, std::mt19937& random) {
    readNews(play, habits, random);
  };
}

struct Rung {
  const char* name;
  const char* plays;
  Day day;
};

// The ladder, weakest first, then the oracle.
std::vector<Rung> ladder() {
  return {
      {"holder", "holds the industry of the best average move (RealEstate)",
       holding([](const Stocks& stocks) {
         const auto all = industries(stocks);
         return *std::max_element(all.begin(), all.end(), [&](const auto& a, const auto& b) {
           return oddsOf(*stocks[a[0]]).mean < oddsOf(*stocks[b[0]]).mean;
         });
       })},
      {"follower", "buys the best expected move, trusting every letter alike",
       reading({Trust::kAlike})},
      {"weigher", "weighs each letter by its whole record, reading a bad one backwards",
       reading({Trust::kWeighed})},
      {"reader", "ranks the letters by the last 2 days' records, the best the likeliest right",
       reading({Trust::kRecentLookup})},
      {"tracker", "weighs the record day by day, allowing for a new deal any night",
       reading({Trust::kFiltered})},
      {"oracle", "knows the day's end (the scale, not a way to play)",
       [](Play& play, const Challenge& challenge, std::mt19937&) {
         sellAll(play.game);
         std::vector<std::pair<double, int>> moves;
         for (int slot = 0; slot < Max; ++slot)
           moves.emplace_back(
               play.game.stocks[slot]->moveIfRolled(challengeRoll(challenge, play.game.day, slot)),
               slot);
         std::sort(moves.rbegin(), moves.rend());
         for (const auto& [move, slot] : moves)
           if (move > 0) buyWith(play.game, slot, play.game.player.getCash());
       }},
  };
}

// The best passive plan on `challenge`, chosen knowing how it ended.
double bestPassive(const Challenge& challenge) {
  double best = kStartingCash;
  NullBuffer nowhere;
  std::ostream sink(&nowhere);
  Game game(sink, Rules::of(challenge));
  startNewGame(game);
  std::vector<std::vector<int>> plans = industries(game.stocks);
  plans.emplace_back(Max);
  std::iota(plans.back().begin(), plans.back().end(), 0);
  for (const std::vector<int>& plan : plans)
    best = std::max(best, playOnce(holding([plan](const Stocks&) { return plan; }), challenge, 0));
  return best;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}
double share(const std::vector<double>& a, const std::vector<double>& b, double by) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] > b[i] * by ? 1 : 0;
  return 100.0 * count / static_cast<double>(a.size());
}

void reportLadder(const char* title, const std::vector<Challenge>& challenges) {
  const std::vector<Rung> rungs = ladder();
  std::vector<std::vector<double>> worths(rungs.size());
  std::vector<double> passive;
  for (const Challenge& challenge : challenges) {
    passive.push_back(bestPassive(challenge));
    for (std::size_t r = 0; r < rungs.size(); ++r)
      worths[r].push_back(playOnce(rungs[r].day, challenge, challenge.seed));
  }
  std::printf("\n%s, %d days\n\n", title, challenges.front().days);
  std::printf("| strategy | median | mean | beats the rung below |\n|---|--:|--:|--:|\n");
  std::printf("| best passive, in hindsight | %.0f | %.0f | |\n", median(passive), mean(passive));
  for (std::size_t r = 0; r < rungs.size(); ++r) {
    std::printf("| %s: %s | %.0f | %.0f |", rungs[r].name, rungs[r].plays, median(worths[r]),
                mean(worths[r]));
    if (r > 0 && r + 1 < rungs.size())
      std::printf(" %.1f%% |\n", share(worths[r], worths[r - 1], 1));
    else
      std::printf(" |\n");
  }
  const std::vector<double>& best = worths[rungs.size() - 2];
  std::printf(
      "\nThe %s beats the best passive plan on %.1f%% of them, by 10%% or more on %.1f%%.\n",
      rungs[rungs.size() - 2].name, share(best, passive, 1), share(best, passive, 1.1));
}

double variance(const std::vector<double>& values) {
  const double m = mean(values);
  double sum = 0;
  for (const double v : values) sum += (v - m) * (v - m);
  return sum / static_cast<double>(values.size());
}

std::vector<double> ranks(const std::vector<double>& values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](auto a, auto b) { return values[a] < values[b]; });
  std::vector<double> rank(values.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
    for (std::size_t k = i; k <= j; ++k) rank[order[k]] = (static_cast<double>(i + j)) / 2;
    i = j + 1;
  }
  return rank;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double ma = mean(a), mb = mean(b);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// How deep the news is: the best realistic play (the tracker) against the
// rule a player settles on after a round (the lookup: the letters ranked by
// their records take the chances in that order), and against a player told
// the deal, which no realistic play can know (the headroom), in log net worth.
void reportDepth(const std::vector<Challenge>& challenges) {
  std::vector<double> best, lookup, told;
  std::array<std::vector<double>, kLongestWindow> recent;
  for (const Challenge& challenge : challenges) {
    best.push_back(playOnce(reading({Trust::kFiltered}), challenge, challenge.seed));
    lookup.push_back(playOnce(reading({Trust::kLookup}), challenge, challenge.seed));
    for (std::size_t days = 1; days <= kLongestWindow; ++days)
      recent[days - 1].push_back(
          playOnce(reading({Trust::kRecentLookup, days}), challenge, challenge.seed));
    told.push_back(playOnce(reading({Trust::kTold}), challenge, challenge.seed));
  }
  const auto gap = [](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> logs;
    for (std::size_t i = 0; i < a.size(); ++i) logs.push_back(std::log(a[i]) - std::log(b[i]));
    return mean(logs);
  };
  // The lookup that the tracker beats least often: the simplest rule a
  // player would settle on.
  std::size_t closest = 0;
  for (std::size_t w = 1; w < kLongestWindow; ++w)
    if (share(best, recent[w], 1) < share(best, recent[closest], 1)) closest = w;
  std::printf(
      "\nDepth over %zu seeds of %d days: the tracker beats the lookup rule (the letters ranked "
      "by their records take the chances in that order) of the whole record on %.1f%% of them, "
      "by %.4f in mean log net worth, and of the last days' records alone:\n\n"
      "| days read | the tracker beats it on | by, in mean log |\n|--:|--:|--:|\n",
      challenges.size(), challenges.front().days, share(best, lookup, 1), gap(best, lookup));
  for (std::size_t w = 0; w < kLongestWindow; ++w)
    std::printf("| %zu | %.1f%% | %.4f |\n", w + 1, share(best, recent[w], 1),
                gap(best, recent[w]));
  std::printf(
      "\nThe closest is of the last %zu day%s: %.1f%%, by %.4f. Told the deal standing, a "
      "player gains %.4f in log over the tracker (the headroom).\n",
      closest + 1, closest == 0 ? "" : "s", share(best, recent[closest], 1),
      gap(best, recent[closest]), gap(told, best));
}

// The chance of a chi-square of `x` or more on `freedom` degrees of freedom:
// the regularized upper incomplete gamma function Q(freedom / 2, x / 2), by
// its series below a + 1 and its continued fraction above.
double chiSquareTail(double x, int freedom) {
  const double a = freedom / 2.0, z = x / 2;
  if (z <= 0) return 1;
  const double front = std::exp(-z + a * std::log(z) - std::lgamma(a));
  if (z < a + 1) {
    double term = 1 / a, sum = term;
    for (int n = 1; n < 1000 && term > sum * 1e-15; ++n) sum += term *= z / (a + n);
    return 1 - front * sum;
  }
  double b = z + 1 - a, c = 1e300, d = 1 / b, h = d;
  for (int n = 1; n < 1000; ++n) {
    const double an = -n * (n - a);
    b += 2;
    d = an * d + b;
    c = b + an / c;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::abs(step - 1) < 1e-15) break;
  }
  return front * h;
}

// Pearson's chi-square of a table of counts (rows: no change, a change) and
// its degrees of freedom, columns that are empty in both rows left out.
std::pair<double, int> chiSquare(const std::array<std::vector<double>, 2>& counts) {
  std::array<double, 2> rows{};
  std::vector<double> columns(counts[0].size());
  double total = 0;
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t c = 0; c < columns.size(); ++c) {
      rows[r] += counts[r][c];
      columns[c] += counts[r][c];
      total += counts[r][c];
    }
  double chi = 0;
  int used = 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c] == 0) continue;
    ++used;
    for (std::size_t r = 0; r < 2; ++r) {
      const double expected = rows[r] * columns[c] / total;
      chi += (counts[r][c] - expected) * (counts[r][c] - expected) / expected;
    }
  }
  return {chi, used - 1};
}

// Whether anything shown but the letters' being right or wrong tells that
// the chances were dealt again: on every day from the first that may be
// dealt anew, whether the deal changed the night before, against which
// companies are tipped and how many, by which letter, rises against falls, and the size
// of the day's moves (in five bands), each a chi-square test of
// independence over `challenges`.
void reportLeaks(const std::vector<Challenge>& challenges) {
  constexpr std::size_t kBands = 5;
  // Which companies are tipped: a table of tipped or not for each company,
  // their chi-squares summed (each company is tipped or not once a day, so
  // one table of all would be narrower than its test assumes).
  std::array<std::array<std::vector<double>, 2>, Max> which;
  std::array<std::vector<double>, 2> tipped, letters, calls, moves;
  for (std::size_t r = 0; r < 2; ++r) {
    tipped[r].assign(2, 0);
    for (auto& company : which) company[r].assign(2, 0);
    letters[r].assign(kLetters, 0);
    calls[r].assign(2, 0);
    moves[r].assign(kBands, 0);
  }
  std::size_t changes = 0, days = 0;
  for (const Challenge& challenge : challenges) {
    NullBuffer nowhere;
    std::ostream sink(&nowhere);
    Game game(sink, Rules::of(challenge));
    startNewGame(game);
    const std::vector<Deal> deals = game.rules.deals(challenge.days);
    const int firstAnew =
        challenge.news == NewsRules::kByIndustry ? kFirstIndustryRedealDay : kFirstRedealDay;
    while (!game.rules.over(game.day)) {
      const int day = game.day;
      const Tips tips = game.rules.tips(game.stocks, day);
      std::array<double, Max> before{};
      for (int slot = 0; slot < Max; ++slot) before[slot] = game.stocks[slot]->getvalue();
      endDay(game);
      if (day < firstAnew) continue;
      const Deal& now = deals[static_cast<std::size_t>(day - 1)];
      const Deal& was = deals[static_cast<std::size_t>(day - 2)];
      // Whether any industry's deal changed, and whether a company's own did.
      const std::size_t anyChanged = now != was ? 1 : 0;
      changes += anyChanged;
      ++days;
      for (int slot = 0; slot < Max; ++slot) {
        const Tip& tip = tips[static_cast<std::size_t>(slot)];
        const auto at = static_cast<std::size_t>(slot);
        const auto industry = static_cast<std::size_t>(industryOfSlot(slot));
        const std::size_t changed = now[industry] != was[industry] ? 1 : 0;
        tipped[anyChanged][tip.call == Call::kNone ? 0 : 1] += 1;
        which[at][changed][tip.call == Call::kNone ? 0 : 1] += 1;
        if (tip.call != Call::kNone) {
          letters[changed][static_cast<std::size_t>(tip.letter)] += 1;
          calls[changed][tip.call == Call::kRise ? 1 : 0] += 1;
        }
        const double move = 100 * (game.stocks[slot]->getvalue() / before[slot] - 1);
        const std::size_t band = move <= -5   ? 0
                                 : move <= -1 ? 1
                                 : move <= 1  ? 2
                                 : move <= 5  ? 3
                                              : 4;
        moves[changed][band] += 1;
      }
    }
  }
  std::printf(
      "\nLeaks over %zu seeds of %d days: of %zu days that could be dealt anew, %zu were. "
      "Whether they were, against\n\n| what is shown | chi-square | degrees of freedom | "
      "chance of as much by luck |\n|---|--:|--:|--:|\n",
      challenges.size(), challenges.front().days, days, changes);
  std::pair<double, int> eachCompany{0, 0};
  for (const auto& company : which) {
    const auto [chi, freedom] = chiSquare(company);
    eachCompany.first += chi;
    eachCompany.second += freedom;
  }
  const std::pair<const char*, std::pair<double, int>> tests[] = {
      {"how many companies are tipped", chiSquare(tipped)},
      {"which companies are tipped (each company's tipped or not)", eachCompany},
      {"by which letter", chiSquare(letters)},
      {"rises against falls", chiSquare(calls)},
      {"the size of the moves", chiSquare(moves)},
  };
  for (const auto& [what, test] : tests)
    std::printf("| %s | %.1f | %d | %.3f |\n", what, test.first, test.second,
                chiSquareTail(test.first, test.second));
}

// A field of `players`, each player's ways drawn at random from `seed`: how
// it trusts the letters (only when `trustDrawn`; else it weighs them), and
// its flaws, each up to its most.
struct Flaws {
  double missed, secondBest, kept;
};
std::vector<Habits> drawField(int players, std::uint32_t seed, bool trustDrawn, const Flaws& most) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::vector<Habits> field;
  for (int p = 0; p < players; ++p) {
    Habits habits;
    if (trustDrawn)
      habits.trust =
          std::array{Trust::kAlike, Trust::kBestRecord,
                     Trust::kFiltered}[std::uniform_int_distribution<std::size_t>(0, 2)(random)];
    else
      habits.trust = Trust::kFiltered;
    habits.missed = most.missed * uniform(random);
    habits.secondBest = most.secondBest * uniform(random);
    habits.kept = most.kept * uniform(random);
    habits.spread = std::uniform_int_distribution<int>(1, 3)(random);
    field.push_back(habits);
  }
  return field;
}

// The project's field: a third of the players trust every letter alike
// (the follower's flaw), a third only the letter with the best record so far,
// and a third track the records, with flaws up to 30% and 40%.
std::vector<Habits> projectField(int players) {
  return drawField(players, 20261215, true, {0.3, 0.4, 0.3});
}

// The good field: every player tracks the letters' records, with small
// flaws of their own (up to 10% of days missed, of second-best picks and of
// cash kept out, and 1 to 3 picks).
std::vector<Habits> goodField(int players) {
  return drawField(players, 20270103, false, {0.1, 0.1, 0.1});
}

// Where a player's lapses (the days it misses, the second bests it takes)
// fall: drawn anew on every seed, so that a seed's table differs from the
// player's average by its form on the day as well as by the market; or on
// the same days of every seed, so that it differs by the market alone. The
// draws of a play do not depend on the market, so one generator seeded by
// the player alone puts them on the same days.
enum class Lapses { kEachSeed, kSameDays };

// By player and seed: each play of `field` on `challenges`.
std::vector<std::vector<Played>> playField(const std::vector<Habits>& field,
                                           const std::vector<Challenge>& challenges,
                                           Lapses lapses = Lapses::kEachSeed) {
  std::vector<std::vector<Played>> plays(field.size());
  for (std::size_t p = 0; p < field.size(); ++p)
    for (const Challenge& challenge : challenges) {
      const std::uint32_t drawn = lapses == Lapses::kEachSeed ? challenge.seed : 0;
      plays[p].push_back(
          playJudged(reading(field[p]), challenge, drawn ^ static_cast<std::uint32_t>(p) << 20));
    }
  return plays;
}

// The share of the spread of `score` on one seed that the player explains
// (the variance of the players' averages over the average variance on one
// seed), and the median rank correlation between the players' averages and
// one seed's table.
std::pair<double, double> explained(const std::vector<std::vector<Played>>& plays,
                                    const std::function<double(const Played&)>& score) {
  std::vector<double> skill;
  for (const auto& seeds : plays) {
    std::vector<double> scores;
    for (const Played& play : seeds) scores.push_back(score(play));
    skill.push_back(mean(scores));
  }
  std::vector<double> spreads, correlations;
  for (std::size_t s = 0; s < plays.front().size(); ++s) {
    std::vector<double> table;
    for (const auto& seeds : plays) table.push_back(score(seeds[s]));
    spreads.push_back(variance(table));
    correlations.push_back(correlation(ranks(skill), ranks(table)));
  }
  const double spread = mean(spreads);
  return {spread > 0 ? 100 * variance(skill) / spread : 100, median(correlations)};
}

void reportField(const char* what, const std::vector<Habits>& field,
                 const std::vector<Challenge>& challenges) {
  // The shares of log net worth and of the judgement score, each with its
  // rank correlation.
  struct Shares {
    std::pair<double, double> worth, judgement;
  };
  const auto measured = [&field, &challenges](Lapses lapses) {
    const std::vector<std::vector<Played>> plays = playField(field, challenges, lapses);
    return Shares{explained(plays, [](const Played& play) { return std::log(play.worth); }),
                  explained(plays, [](const Played& play) { return play.judged; })};
  };
  const Shares drawn = measured(Lapses::kEachSeed), same = measured(Lapses::kSameDays);
  std::printf(
      "\n%s of %zu players over %zu seeds of %d days: judgement explains %.0f%% of the spread of "
      "log net worth on one seed (median rank correlation between skill and one seed's table "
      "%.2f); ranked by the judgement score, %.0f%% of its spread (%.2f). With each player's "
      "lapses on the same days of every seed, so that only the market differs between seeds: "
      "%.0f%% (%.2f) and %.0f%% (%.2f).\n",
      what, field.size(), challenges.size(), challenges.front().days, drawn.worth.first,
      drawn.worth.second, drawn.judgement.first, drawn.judgement.second, same.worth.first,
      same.worth.second, same.judgement.first, same.judgement.second);
}

// A name of one person who plays many: all in, each day, on one of the two
// best expected moves as the weigher reads them, drawn at random.
Day nameOfMany() {
  return [](Play& play, const Challenge&, std::mt19937& random) {
    const std::vector<std::pair<double, int>> expected =
        expectedMoves(play, trustIn(Habits{Trust::kFiltered}, play));
    sellAll(play.game);
    const int pick = expected[std::uniform_int_distribution<int>(0, 1)(random)].second;
    buyWith(play.game, pick, play.game.player.getCash());
  };
}

// How often one person with `names` names takes first place from the good
// field, ranked by net worth and by judgement (equal to a tenth of a per
// cent, a shared first counts as taken).
void reportNames(const std::vector<Challenge>& challenges, int players, int names) {
  const std::vector<std::vector<Played>> good = playField(goodField(players), challenges);
  const std::vector<int> counts = {11, 28, names};
  std::vector<int> byWorth(counts.size()), byJudgement(counts.size());
  for (std::size_t s = 0; s < challenges.size(); ++s) {
    double bestWorth = 0;
    long long bestJudged = std::numeric_limits<long long>::min();
    for (const auto& seeds : good) {
      bestWorth = std::max(bestWorth, seeds[s].worth);
      bestJudged = std::max(bestJudged, std::llround(seeds[s].judged * 1000));
    }
    double worth = 0;
    long long judged = std::numeric_limits<long long>::min();
    for (int name = 0; name < names; ++name) {
      const Played play = playJudged(nameOfMany(), challenges[s],
                                     challenges[s].seed ^ (static_cast<std::uint32_t>(name) << 12));
      worth = std::max(worth, play.worth);
      judged = std::max(judged, std::llround(play.judged * 1000));
      for (std::size_t c = 0; c < counts.size(); ++c)
        if (name + 1 == counts[c]) {
          byWorth[c] += worth > bestWorth ? 1 : 0;
          byJudgement[c] += judged >= bestJudged ? 1 : 0;
        }
    }
  }
  std::printf(
      "\nOne person with K names, each all in on one of the two best expected moves at "
      "random, against the good field of %d over %zu seeds of %d days: the share of seeds "
      "on which a name takes first place\n\n| K | by net worth | by judgement |\n"
      "|--:|--:|--:|\n",
      players, challenges.size(), challenges.front().days);
  for (std::size_t c = 0; c < counts.size(); ++c)
    if (counts[c] <= names)
      std::printf("| %d | %.1f%% | %.1f%% |\n", counts[c],
                  100.0 * byWorth[c] / static_cast<double>(challenges.size()),
                  100.0 * byJudgement[c] / static_cast<double>(challenges.size()));
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 1000, players = 100, dailies = 365, names = 4096, nameSeeds = 200;
  std::optional<NewsRules> news;
  std::uint32_t from = std::random_device{}();
  Date firstDaily = kByIndustryDailiesFrom;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&arg](std::size_t at) {
      return std::strtoll(arg.c_str() + at, nullptr, 10);
    };
    if (arg.rfind("--seeds=", 0) == 0) {
      seeds = static_cast<int>(value(8));
    } else if (arg.rfind("--players=", 0) == 0) {
      players = static_cast<int>(value(10));
    } else if (arg.rfind("--from=", 0) == 0) {
      from = static_cast<std::uint32_t>(value(7));
    } else if (arg.rfind("--first-daily=", 0) == 0 && parseDate(arg.substr(14))) {
      firstDaily = *parseDate(arg.substr(14));
    } else if (arg.rfind("--dailies=", 0) == 0) {
      dailies = static_cast<int>(value(10));
    } else if (arg.rfind("--names=", 0) == 0) {
      names = static_cast<int>(value(8));
    } else if (arg.rfind("--name-seeds=", 0) == 0) {
      nameSeeds = static_cast<int>(value(13));
    } else if (arg.rfind("--news=", 0) == 0 && value(7) >= 1 &&
               value(7) <= static_cast<int>(NewsRules::kByIndustry)) {
      news = static_cast<NewsRules>(value(7));
    } else {
      std::fprintf(stderr,
                   "usage: balance [--seeds=N] [--players=P] [--from=R] [--first-daily=DATE] "
                   "[--dailies=D] [--names=K] [--name-seeds=S] [--news=V]\n");
      return 2;
    }
  }
  if (seeds < 2 || seeds > 1000000 || players < 2 || players > 10000 || dailies < 1 ||
      dailies > 36500 || names < 1 || names > 100000 || nameSeeds < 1) {
    std::fprintf(stderr,
                 "balance: seeds and players from 2, dailies, names and name seeds from 1\n");
    return 2;
  }
  std::printf(
      "balance --seeds=%d --players=%d --from=%u --first-daily=%s --dailies=%d --names=%d "
      "--name-seeds=%d",
      seeds, players, from, dateText(firstDaily).c_str(), dailies, names, nameSeeds);
  if (news) std::printf(" --news=%d", static_cast<int>(*news));
  std::printf(
      "\nThe news: about %d%% of the companies tipped a day, each by one of %d letters, "
      "right",
      kTippedPercent, kLetters);
  for (std::size_t i = 0; i < kLetterChances.size(); ++i)
    std::printf("%s%d%%", i == 0 ? " " : ", ", kLetterChances[i]);
  if (!news) {
    std::printf(
        " of the time, under the rules of each challenge's date (a practice's the latest).\n");
  } else if (*news == NewsRules::kOneDeal) {
    std::printf(" of the time, dealt anew each challenge.\n");
  } else if (*news == NewsRules::kRedealt) {
    std::printf(
        " of the time, dealt anew each challenge and again, unannounced, on any night from day "
        "%d with a chance of %d%%.\n",
        kFirstRedealDay, kRedealPercent);
  } else {
    std::printf(
        " of the time, dealt anew each challenge for each industry's companies apart, and each "
        "industry's again, unannounced, on any night from day %d with a chance of %d%%; at most "
        "a third of net worth bought into one company.\n",
        kFirstIndustryRedealDay, kIndustryRedealPercent);
  }
  std::mt19937 pick(from);
  std::vector<std::uint32_t> drawn;
  for (int i = 0; i < seeds; ++i) drawn.push_back(static_cast<std::uint32_t>(pick()));
  const long first = dayNumber(firstDaily);
  const long days = dailies;
  for (const int length : {5, kChallengeDays}) {
    std::vector<Challenge> random, dailies;
    for (const std::uint32_t seed : drawn) random.emplace_back(seed, length);
    for (long d = 0; d < days; ++d) {
      const Date date = dateOfDayNumber(first + d);
      dailies.emplace_back(dailySeed(date), length, date);
    }
    if (news)
      for (auto* challenges : {&random, &dailies})
        for (Challenge& challenge : *challenges) challenge.news = *news;
    reportLadder("Seeds drawn at random", random);
    reportLadder("The dailies", dailies);
    reportDepth(random);
    reportDepth(dailies);
    if (length == kChallengeDays) reportLeaks(random);
    reportField("The project's field", projectField(players), random);
    reportField("The good field", goodField(players), random);
    reportNames(std::vector<Challenge>(random.begin(), random.begin() + std::min(seeds, nameSeeds)),
                players, names);
  }
  return 0;
}
