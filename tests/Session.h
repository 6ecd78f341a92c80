#ifndef TRADEVANE_TESTS_SESSION_H_
#define TRADEVANE_TESTS_SESSION_H_

// Whole games played in-process, and the market the tests expect of them.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "console/Console.h"
#include "game/Game.h"
#include "stocks/Stock.h"
#include "tests/Harness.h"
#include "tests/MoveTables.h"

namespace tradevane::testing {

// The prices and moves a game should show, worked out from the move tables:
// each pass draws its rolls in the order the game draws them.
struct ExpectedMarket {
  explicit ExpectedMarket(unsigned seed) { std::srand(seed); }

  std::array<double, 23> price = kOpeningPrices;
  std::array<double, 23> move{};
  std::array<double, 23> base = filled(1.0);  // the base move of each stock's next roll

  // The opening update and each day advance: stocks 2 to 23, each rolled and
  // repriced before the next.
  void fromSecondStock() {
    for (int slot = 1; slot < 23; ++slot) {
      move[slot] = roll(slot);
      reprice(slot);
    }
  }
  // A challenge's day end: all 23, each rolled and repriced before the next.
  void fromFirstStock() {
    for (int slot = 0; slot < 23; ++slot) {
      move[slot] = roll(slot);
      reprice(slot);
    }
  }
  // After a purchase: all 23 rolled, then all 23 repriced.
  void wholeMarket() {
    for (int slot = 0; slot < 23; ++slot) move[slot] = roll(slot);
    for (int slot = 0; slot < 23; ++slot) reprice(slot);
  }

 private:
  static std::array<double, 23> filled(double value) {
    std::array<double, 23> all;
    all.fill(value);
    return all;
  }
  double roll(int slot) { return tableMove(industryOfSlot(slot), nextRoll()) + base[slot]; }
  void reprice(int slot) { price[slot] = (1 + move[slot] / 100) * price[slot]; }
};

// Seeds every reseed of the generator with `seed` instead of the clock for
// the life of the guard, and gives the clock back however the test ends.
class FixedSeed {
 public:
  explicit FixedSeed(unsigned seed) { Stock::fixSeed(seed); }
  ~FixedSeed() { Stock::fixSeed(std::nullopt); }
  FixedSeed(const FixedSeed&) = delete;
  FixedSeed& operator=(const FixedSeed&) = delete;
};

// A game built with a clock-seeded market, its generator then seeded with a
// known seed, its save file in a directory of its own.
class SessionTest : public ::testing::Test {
 protected:
  static constexpr unsigned kSeed = 2024;

  SessionTest() : game(out) {
    game.saveFile = (dir.path() / "Tradevane-Save.txt").string();
    std::srand(kSeed);
  }

  // Another new game under `rules`, its account writing to `to`, saving where
  // `game` saves.
  Game anotherGame(std::ostream& to, Rules rules = Rules::freePlay()) {
    Game other(to, rules);
    other.saveFile = game.saveFile;
    return other;
  }

  // Plays on `input` until it ends; returns everything written.
  std::string play(const std::string& input) {
    std::istringstream in(input);
    EXPECT_EQ(tradevane::play(game, in, out), 0);
    return out.str();
  }

  TempDir dir;
  std::ostringstream out;
  Game game;
};

// Every stock's price and move equal what `expected` worked out.
inline void expectMarket(const Game& game, const ExpectedMarket& expected) {
  for (int slot = 0; slot < 23; ++slot) {
    EXPECT_EQ(game.stocks[slot]->getvalue(), expected.price[slot]) << "slot " << slot;
    EXPECT_EQ(game.stocks[slot]->getDay_changePer(), expected.move[slot]) << "slot " << slot;
  }
}

inline constexpr const char* kTitle =
    "-------TRADEVANE-GAME-------\n(1)New Game\n(2)Continue Game\n";

// The day line, the menu and its prompt.
inline std::string menu(int day) {
  return "\nDAY " + std::to_string(day) +
         "\n (1)Display Stock List\n (2)Purchase Stock\n (3)Sell Stock \n"
         " (4)End the day of Trade\n (5)View portfolio\n (6)Save&Exit\n\n"
         "Select from the options:";
}

inline constexpr const char* kEndOfInput = "\nEnd of input: the game was not saved.\n";

// A number as the console writes it.
inline std::string shown(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_SESSION_H_
