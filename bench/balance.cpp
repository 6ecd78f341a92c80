// The challenge's balance: fixed strategies played through the game core
// under the challenge's rules (whole shares, no more than are available, the
// cash) over many seeds, at 5, 30 and 365 days. For each strategy it prints
// the mean, the median, the 10th and the 90th percentile of the final net
// worth, and the share of seeds on which it beats the best passive plan, and
// by 10% or more.
//
//   balance [--seeds=N] [--days=D]...
//
// N is 1,000 unless given; without --days, the three lengths. It exits
// non-zero only on a bad argument: its figures are for reading, not asserted.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "game/ChallengeMarket.h"
#include "game/Days.h"
#include "game/Figures.h"
#include "game/Game.h"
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
                                         sharesAvailable(stock));
  if (most.limit == Most::Limit::kNone) buyShares(game, slot, most.shares);
}

// Spreads the cash evenly over `slots`, then what is left over them again.
void buyEvenly(Game& game, const std::vector<int>& slots) {
  if (slots.empty()) return;
  const double each = game.player.getCash() / static_cast<double>(slots.size());
  for (const int slot : slots) buyWith(game, slot, each);
  for (const int slot : slots) buyWith(game, slot, game.player.getCash());
}

// A company's average move over the rolls 1 to 100.
double meanMove(const Stock& stock) {
  double sum = 0;
  for (int roll = 1; roll <= 100; ++roll) sum += stock.moveIfRolled(roll);
  return sum / 100;
}

// Its average size of move, how far a tip on it may carry.
double meanSwing(const Stock& stock) {
  double sum = 0;
  for (int roll = 1; roll <= 100; ++roll) sum += std::fabs(stock.moveIfRolled(roll));
  return sum / 100;
}

// The companies of the industry whose average move is the highest.
std::vector<int> bestIndustry(const Game& game) {
  std::string best;
  double bestMean = -1e300;
  for (const auto& stock : game.stocks)
    if (const double mean = meanMove(*stock); mean > bestMean) {
      bestMean = mean;
      best = stock->getIndustry();
    }
  std::vector<int> slots;
  for (int slot = 0; slot < Max; ++slot)
    if (game.stocks[slot]->getIndustry() == best) slots.push_back(slot);
  return slots;
}

// A strategy: what it does on each day before the day ends.
struct Strategy {
  const char* name;
  std::function<void(Game&, const Challenge&, std::mt19937&)> day;
};

const std::vector<Strategy>& strategies() {
  static const std::vector<Strategy> all = {
      {"cash", [](Game&, const Challenge&, std::mt19937&) {}},
      {"equal weight",
       [](Game& game, const Challenge&, std::mt19937&) {
         if (game.day != 1) return;
         std::vector<int> slots(Max);
         std::iota(slots.begin(), slots.end(), 0);
         buyEvenly(game, slots);
       }},
      {"best industry",
       [](Game& game, const Challenge&, std::mt19937&) {
         if (game.day == 1) buyEvenly(game, bestIndustry(game));
       }},
      {"random trader",
       [](Game& game, const Challenge&, std::mt19937& random) {
         sellAll(game);
         buyWith(game, std::uniform_int_distribution<int>(0, Max - 1)(random),
                 game.player.getCash());
       }},
      // The reader: everything on the rise tip of the widest swing; with no
      // rise tip, the best industry less what is tipped to fall.
      {"reader",
       [](Game& game, const Challenge&, std::mt19937&) {
         const Tips tips = game.rules.tips(game.stocks, game.day);
         sellAll(game);
         int pick = -1;
         for (int slot = 0; slot < Max; ++slot)
           if (tips[slot] == Tip::kRise &&
               (pick < 0 || meanSwing(*game.stocks[slot]) > meanSwing(*game.stocks[pick])))
             pick = slot;
         if (pick >= 0) return buyWith(game, pick, game.player.getCash());
         std::vector<int> slots = bestIndustry(game);
         std::erase_if(slots, [&tips](int slot) { return tips[slot] == Tip::kFall; });
         buyEvenly(game, slots);
       }},
      // The oracle knows the day's end: the ceiling, not a way to play.
      {"oracle",
       [](Game& game, const Challenge& challenge, std::mt19937&) {
         sellAll(game);
         std::vector<std::pair<double, int>> moves;
         for (int slot = 0; slot < Max; ++slot)
           moves.emplace_back(
               game.stocks[slot]->moveIfRolled(challengeRoll(challenge, game.day, slot)), slot);
         std::sort(moves.rbegin(), moves.rend());
         for (const auto& [move, slot] : moves)
           if (move > 0) buyWith(game, slot, game.player.getCash());
       }},
  };
  return all;
}

double playOnce(const Strategy& strategy, const Challenge& challenge) {
  NullBuffer nowhere;
  std::ostream sink(&nowhere);
  Game game(sink, Rules::of(challenge));
  startNewGame(game);
  std::mt19937 random(challenge.seed);
  while (!game.rules.over(game.day)) {
    strategy.day(game, challenge, random);
    endDay(game);
  }
  return netWorth(game);
}

double percentile(std::vector<double> sorted, double p) {
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[at];
}

void report(int days, int seeds) {
  std::printf("\n%d days, %d seeds\n", days, seeds);
  std::printf("%-14s %14s %14s %14s %14s %8s %8s\n", "strategy", "mean", "median", "10th", "90th",
              "beats", "by 10%");
  std::vector<std::vector<double>> worths;
  for (const Strategy& strategy : strategies()) {
    std::vector<double> finals;
    for (int seed = 1; seed <= seeds; ++seed)
      finals.push_back(playOnce(strategy, Challenge{static_cast<std::uint32_t>(seed), days}));
    worths.push_back(finals);
  }
  const std::vector<double>& passive = worths[2];  // the best industry held
  for (std::size_t i = 0; i < worths.size(); ++i) {
    const std::vector<double>& finals = worths[i];
    int beats = 0, beatsWell = 0;
    for (std::size_t s = 0; s < finals.size(); ++s) {
      beats += finals[s] > passive[s];
      beatsWell += finals[s] >= passive[s] * 1.1;
    }
    std::vector<double> sorted = finals;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / seeds;
    std::printf("%-14s %14.0f %14.0f %14.0f %14.0f %7.1f%% %7.1f%%\n", strategies()[i].name, mean,
                percentile(sorted, 0.5), percentile(sorted, 0.1), percentile(sorted, 0.9),
                100.0 * beats / seeds, 100.0 * beatsWell / seeds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 1000;
  std::vector<int> lengths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--seeds=", 0) == 0) {
      seeds = std::atoi(arg.c_str() + 8);
    } else if (arg.rfind("--days=", 0) == 0) {
      lengths.push_back(std::atoi(arg.c_str() + 7));
    } else {
      std::fprintf(stderr, "usage: balance [--seeds=N] [--days=D]...\n");
      return 2;
    }
  }
  if (seeds < 1 || std::any_of(lengths.begin(), lengths.end(),
                               [](int d) { return d < 1 || d > kLongestChallenge; })) {
    std::fprintf(stderr, "balance: seeds from 1, days from 1 to %d\n", kLongestChallenge);
    return 2;
  }
  if (lengths.empty()) lengths = {5, kChallengeDays, 365};
  for (const int days : lengths) report(days, seeds);
  return 0;
}
