// The full-screen board, drawn on a plain grid of characters: no terminal.

#include "fullscreen/Board.h"
#include "fullscreen/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "fullscreen/Chart.h"
#include "fullscreen/Columns.h"
#include "fullscreen/Format.h"
#include "fullscreen/Layout.h"
#include "game/Figures.h"
#include "game/LeagueDays.h"
#include "game/NumberText.h"
#include "game/Rules.h"
#include "game/SaveFile.h"
#include "game/Scores.h"
#include "tests/CommaLocale.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

using fullscreen::Board;
using fullscreen::Canvas;
using fullscreen::cellsOf;
using fullscreen::Layout;
using fullscreen::layoutFor;
using fullscreen::SortOrder;
using fullscreen::Style;
using fullscreen::TableLayout;
namespace key = fullscreen::key;

class BoardTest : public SessionTest {
 protected:
  // Types `keys`; "\n" is Enter.
  static void type(Board& board, const std::string& keys) {
    for (const char c : keys) board.press(c == '\n' ? key::kEnter : c);
  }
  static Canvas screen(const Board& board, int width = 80, int height = 24) {
    Canvas canvas(width, height);
    drawBoard(board, canvas);
    return canvas;
  }
  // The row of the canvas that holds `text`; -1 when none does.
  static int rowWith(const Canvas& canvas, const std::string& text) {
    for (int row = 0; row < canvas.height(); ++row)
      if (canvas.line(row).find(text) != std::string::npos) return row;
    return -1;
  }
  void writeSave(int day) {
    std::ostringstream sink;
    Game saved(sink);
    saved.day = day;
    std::ofstream(game.saveFile) << saveFileText(saved);
  }
};

TEST_F(BoardTest, TheChooserPreselectsContinueWhenThereIsASave) {
  const struct {
    const char* name;
    int savedDay;  // 0: no file; -1: a damaged file
    std::string keys, chooserLine, status;
    int day;
  } cases[] = {
      {"no save, Enter", 0, "\n", "2  Continue Game: no saved game yet",
       "New game: day 1, 100,000.00 in cash", 1},
      {"a save, Enter", 7, "\n", "2  Continue Game: day 7 in ", "Continued from ", 7},
      {"a save, 1", 7, "1", "2  Continue Game: day 7 in ",
       "New game: saving will replace the game of day 7 in ", 1},
      {"a save, down and Enter", 7, "j\n", "2  Continue Game: day 7 in ",
       "New game: saving will replace the game of day 7 in ", 1},
      {"no save, 2", 0, "2", "2  Continue Game: no saved game yet", "No saved game in ", 1},
      {"a damaged save, 2", -1, "2", "Continue Game: ", " is damaged at line 3: a new game begins",
       1},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(game.saveFile);
    if (c.savedDay > 0) writeSave(c.savedDay);
    if (c.savedDay < 0) std::ofstream(game.saveFile) << "100000\n1\n";
    std::ostringstream sink;
    Game fresh = anotherGame(sink);
    Board board(fresh);
    const Canvas chooser = screen(board);
    const int second = rowWith(chooser, c.chooserLine);
    ASSERT_GE(second, 0) << c.name << "\n" << chooser.text();
    const int highlighted = c.savedDay != 0 ? second : rowWith(chooser, "1  New Game");
    EXPECT_EQ(chooser.at(highlighted, 12).style, Style::kSelected) << c.name;
    type(board, c.keys);
    EXPECT_NE(board.status().find(c.status), std::string::npos) << c.name << ": " << board.status();
    EXPECT_EQ(fresh.day, c.day) << c.name;
    EXPECT_GE(rowWith(screen(board), board.status().substr(0, 20)), 0) << c.name;
  }
}

TEST_F(BoardTest, TheTableShowsEveryFigureAndFollowsTheSelection) {
  Board board(game);
  type(board, "1");
  Canvas canvas = screen(board);
  EXPECT_EQ(canvas.line(2),
            " # Company                Ind.      Price     Move Available     Held      Value");
  EXPECT_EQ(canvas.line(3),
            " 1 Witchcraft Company in… Beve     999.00   +0.00%   121,120        0       0.00");
  EXPECT_EQ(canvas.at(3, 40).style, Style::kSelected);
  EXPECT_EQ(canvas.at(4, 40).style, Style::kNormal);

  // Down to stock 21: the table scrolls to keep it on screen.
  type(board, std::string(20, 'j'));
  EXPECT_EQ(board.selected(), 20);
  canvas = screen(board);
  const int row = rowWith(canvas, "21 Bank of Mars");
  ASSERT_GE(row, 0) << canvas.text();
  EXPECT_EQ(canvas.at(row, 0).style, Style::kSelected);
  EXPECT_EQ(rowWith(canvas, " 1 Witchcraft"), -1);
  type(board, std::string(5, 'j'));
  EXPECT_EQ(board.selected(), 22) << "the selection stops at the last row";

  // A tall terminal shows all 23, and a wide one the industry in full.
  canvas = screen(board, 120, 40);
  for (int slot = 0; slot < 23; ++slot)
    EXPECT_GE(rowWith(canvas, game.stocks[slot]->getName()), 0) << slot;
  EXPECT_GE(rowWith(canvas, "RealEstate"), 0);
}

TEST_F(BoardTest, SortOrdersCycleAndKeepTheNumbers) {
  Board board(game);
  type(board, "1");
  game.stocks[4]->setOwned(1000);
  game.stocks[9]->setOwned(1);
  const auto expectSorted = [this, &board](auto figure, const char* what) {
    const std::vector<int> rows = board.rows();
    ASSERT_EQ(rows.size(), 23u);
    for (std::size_t i = 1; i < rows.size(); ++i)
      EXPECT_GE(figure(*game.stocks[rows[i - 1]]), figure(*game.stocks[rows[i]])) << what;
  };
  EXPECT_EQ(board.rows()[0], 0);
  type(board, "o");
  EXPECT_EQ(board.sortOrder(), SortOrder::kPrice);
  EXPECT_EQ(board.status(), "Sorted by price");
  expectSorted([](const Stock& s) { return s.getvalue(); }, "price");
  EXPECT_EQ(board.rows()[0], 8) << "Future cars inc. is the dearest";
  // After each sort the first row of the new order is selected and shown.
  EXPECT_EQ(board.selected(), 8);
  EXPECT_EQ(screen(board).line(3).substr(0, 20), " 9 Future cars inc. ");
  // The selection moves through the table's order, and the numbers stay.
  const std::vector<int> byPrice = board.rows();
  type(board, "jj");
  EXPECT_EQ(board.selected(), byPrice[2]);
  type(board, "o");
  EXPECT_EQ(board.sortOrder(), SortOrder::kMove);
  expectSorted([](const Stock& s) { return s.getDay_changePer(); }, "move");
  EXPECT_EQ(board.selected(), board.rows()[0]) << "the biggest mover";
  type(board, "o");
  EXPECT_EQ(board.status(), "Sorted by holding value");
  expectSorted([](const Stock& s) { return s.getOwned() * s.getvalue(); }, "value");
  EXPECT_EQ(board.rows()[0], 4);
  EXPECT_EQ(board.rows()[1], 9);
  for (std::size_t row = 3; row < 23; ++row)  // the 21 worth nothing keep their numbers' order
    EXPECT_LT(board.rows()[row - 1], board.rows()[row]) << row;
  EXPECT_EQ(board.selected(), 4);
  type(board, "o");
  EXPECT_EQ(board.sortOrder(), SortOrder::kNumber);
  EXPECT_EQ(board.rows()[22], 22);
  EXPECT_EQ(board.selected(), 0);
}

TEST_F(BoardTest, ThePanelShowsCashHoldingsAndNetWorth) {
  Board board(game);
  type(board, "1b10\n");
  const double holdings = 10 * game.stocks[0]->getvalue();
  const double worth = 90010 + holdings;
  const Canvas canvas = screen(board);
  EXPECT_EQ(canvas.line(0), "Day 1       Cash 90,010.00   Holdings " + fullscreen::money(holdings) +
                                "   Net worth " + fullscreen::money(worth));
  EXPECT_EQ(netWorth(game), worth);
  const std::string change = fullscreen::signedMoney(worth - 100000);
  EXPECT_EQ(canvas.line(1).substr(0, 16 + change.size()), "Since the start " + change);
  EXPECT_NE(canvas.line(1).find("Today " + change), std::string::npos);
  // A new day starts the day's change again.
  type(board, "n");
  EXPECT_NE(screen(board).line(1).find("Today +0.00 (+0.00%)"), std::string::npos);
  EXPECT_EQ(board.status().rfind("Day 1: ", 0), 0u) << board.status();
  // A rise of the holding: 10 shares from their price to 1,200.
  const double before = netWorth(game);
  game.stocks[0]->setValue(1200);
  const double rise = 12000 - (before - 90010);  // less the holding's value at the day's start
  const std::string moved = screen(board).line(1);
  EXPECT_NE(moved.find("Since the start " + fullscreen::signedMoney(netWorth(game) - 100000)),
            std::string::npos)
      << moved;
  EXPECT_NE(moved.find("Today " + fullscreen::signedMoney(rise)), std::string::npos) << moved;
}

// The panel's parts add up to its whole as shown, and one panel shows all its
// sums in one form: in full, with a suffix, or in exponent form.
TEST_F(BoardTest, ThePanelsFiguresAddUpInOneForm) {
  // The figure after `label` on `line`.
  const auto field = [](const std::string& line, const std::string& label) {
    const std::size_t at = line.find(label + " ");
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + label.size() + 1;
    return line.substr(from, line.find(' ', from) - from);
  };
  const auto cents = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return std::llround(std::stod(text) * 100);
  };
  const struct {
    double cash, owned, price;
    int width;
    const char* form;  // "full", "suffixed" or "exponent"
  } cases[] = {
      {134.004, 1, 140693.224, 80, "full"},  // 134.00 + 140,693.22: 140,827.22, not .23
      {0.005, 1, 0.005, 80, "full"},        {99999.996, 3, 33.335, 80, "full"},
      {1e11, 1, 5e9, 80, "suffixed"},  // Cash 100.00B with Holdings 5.00B, never in full
      {2e15, 1, 3e16, 80, "exponent"},      {1e11, 1, 5e9, 200, "full"},
  };
  for (const auto& c : cases) {
    std::ostringstream sink;
    Game played = anotherGame(sink);
    Board board(played);
    type(board, "1");
    played.player.setCash(c.cash);
    played.stocks[4]->setValue(c.price);
    played.stocks[4]->setOwned(c.owned);
    const Canvas canvas = screen(board, c.width, 30);
    const std::string line = canvas.line(0);
    const std::string what = std::to_string(c.cash) + " and " + std::to_string(c.price) + " at " +
                             std::to_string(c.width) + ": " + line;
    const std::string cash = field(line, "Cash"), holdings = field(line, "Holdings"),
                      worth = field(line, "Net worth");
    for (const std::string& shown : {cash, holdings, worth, field(canvas.line(1), "start")}) {
      ASSERT_FALSE(shown.empty()) << what << "\n" << canvas.line(1);
      const bool exponent = shown.find("e+") != std::string::npos;
      const bool suffixed = std::string("KMBT").find(shown.back()) != std::string::npos;
      const bool inFull = !exponent && !suffixed;
      const std::string form = exponent ? "exponent" : suffixed ? "suffixed" : "full";
      if (inFull && std::string(c.form) != "full") {
        EXPECT_LT(std::fabs(std::stod(shown.substr(shown[0] == '+'))), 1000) << what;
      } else {
        EXPECT_EQ(form, c.form) << shown << " in " << what;
      }
    }
    if (std::string(c.form) == "full") {
      EXPECT_EQ(cents(cash) + cents(holdings), cents(worth)) << what;
    }
  }
}

TEST_F(BoardTest, TheAmountPromptTakesDigitsOnePointAndBackspace) {
  Board board(game);
  type(board, "1b");
  type(board, "12..5x-");
  EXPECT_EQ(board.typed(), "12.5");
  board.press(key::kBackspace);
  type(board, "7");
  EXPECT_EQ(board.typed(), "12.7");
  const int row = rowWith(screen(board), "Buy Witchcraft Company inc.: 12.7_");
  ASSERT_GE(row, 0);
  EXPECT_NE(screen(board).line(row).find("cost 12,687.30 of 100,000.00"), std::string::npos);
  type(board, std::string(30, '9'));
  EXPECT_EQ(board.typed().size(), 15u) << "the prompt holds 15 characters";

  // Esc trades nothing and moves nothing.
  const double price = game.stocks[1]->getvalue();
  board.press(key::kEscape);
  EXPECT_EQ(board.status(), "Purchase cancelled");
  EXPECT_EQ(game.stocks[1]->getvalue(), price);
  EXPECT_EQ(game.player.getCash(), 100000);

  // Enter with nothing, or nothing but zero, keeps the prompt open and says
  // so on it.
  for (const char* typed : {"\n", "0.0\n"}) {
    type(board, "b");
    type(board, typed);
    EXPECT_EQ(board.promptNote(), "Type an amount above zero") << typed;
    const int row = rowWith(screen(board), "Type an amount above zero");
    EXPECT_EQ(row, 22) << "on the prompt's line\n" << screen(board).text();
    type(board, "5");
    EXPECT_EQ(board.promptNote(), "") << "typing clears it";
    board.press(key::kEscape);
  }
  EXPECT_EQ(game.stocks[1]->getvalue(), price);
}

TEST_F(BoardTest, TheAKeyFillsInTheMostThePlayerCanAffordOrHolds) {
  Board board(game);
  type(board, "1ba");
  EXPECT_EQ(board.typed(), "100.1") << "100.1 shares at 999 cost 99,999.90";
  type(board, "\n");
  EXPECT_EQ(game.stocks[0]->getOwned(), 100.1);
  EXPECT_GE(game.player.getCash(), 0);
  EXPECT_LT(game.player.getCash(), 999 * 0.01);
  type(board, "sa");
  EXPECT_EQ(board.typed(), "100.1");
  board.press(key::kEscape);

  game.stocks[1]->setOwned(1234567.25);
  type(board, "jsa");
  EXPECT_EQ(board.typed(), "1234567.25");
  board.press(key::kEscape);
  type(board, "jsa");
  EXPECT_EQ(board.typed(), "") << "nothing held, nothing filled in";
}

TEST_F(BoardTest, TheAKeyAnswersAtOnceForAnyPriceCashOrHolding) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double prices[] = {0, 5e-324, 1e-300, 3e-11, 1, 1e300, inf, nan};
  // The cash, and the holding; 100,000 at 3e-11 once made the old search spin.
  const double figures[] = {0, 1, 100000, 1e300, inf};
  Board board(game);
  type(board, "1");
  Stock& stock = *game.stocks[0];
  for (const double price : prices) {
    for (const double figure : figures) {
      SCOPED_TRACE(::testing::Message() << "price " << price << ", cash or holding " << figure);
      stock.setValue(price);
      game.player.setCash(figure);
      stock.setOwned(figure);
      for (const char trade : {'b', 's'}) {
        type(board, std::string(1, trade) + "a");
        if (board.typed().empty()) {
          // Nothing filled in: either nothing is held to sell, or the status
          // says why.
          if (trade == 'b' || figure > 0) {
            EXPECT_EQ(board.promptNote().rfind("Nothing to fill in: ", 0), 0u)
                << board.promptNote();
          }
        } else {
          const double amount = readNumber(board.typed())->value;
          if (trade == 'b') {
            EXPECT_LE(amount * price, figure) << board.typed();
          } else {
            EXPECT_EQ(amount, figure) << board.typed();
          }
        }
        board.press(key::kEscape);
      }
    }
  }
}

TEST_F(BoardTest, NumbersAreWrittenAndReadWithAPointInEveryLocale) {
  ASSERT_TRUE(haveCommaLocale());
  std::string saves[2], screens[2];
  const char* locales[] = {"C.UTF-8", kCommaLocale};
  for (int i = 0; i < 2; ++i) {
    const InLocale locale(locales[i]);
    ASSERT_TRUE(locale.set()) << locales[i];
    std::filesystem::remove(game.saveFile);
    std::ostringstream sink;
    Game played = anotherGame(sink);
    std::srand(kSeed);
    Board board(played);
    type(board, "1b10.5\n");
    EXPECT_EQ(played.stocks[0]->getOwned(), 10.5) << locales[i];
    EXPECT_EQ(board.status(), "Bought 10.5 Witchcraft Company inc. for 10,489.50") << locales[i];
    EXPECT_EQ(screen(board).line(0).substr(0, 26), "Day 1       Cash 89,510.50") << locales[i];
    type(board, "jba\nn");  // the most of stock 2 that the cash buys, then a day
    ASSERT_GT(played.stocks[1]->getOwned(), 0) << locales[i];
    screens[i] = screen(board).text();
    type(board, "q");
    ASSERT_TRUE(board.saved());
    saves[i] = readFile(game.saveFile);
    std::ostringstream resumed;
    Game continued = anotherGame(resumed);
    Board again(continued);
    type(again, "2");
    EXPECT_EQ(continued.stocks[0]->getOwned(), 10.5) << locales[i];
    EXPECT_EQ(continued.stocks[1]->getOwned(), played.stocks[1]->getOwned()) << locales[i];
    EXPECT_EQ(continued.player.getCash(), played.player.getCash()) << locales[i];
  }
  EXPECT_EQ(saves[1], saves[0]);
  EXPECT_EQ(screens[1], screens[0]);
}

TEST_F(BoardTest, NothingHeldAddsNothingAtAPriceGrownPastTheLargestDouble) {
  std::ostringstream sink;
  Game saved = anotherGame(sink);
  saved.stocks[0]->setValue(std::numeric_limits<double>::infinity());
  saved.stocks[5]->setValue(std::numeric_limits<double>::infinity());
  ASSERT_TRUE(writeSaveFile(saved).saved);
  Board board(game);
  type(board, "2");
  EXPECT_EQ(board.status(), "Continued from " + game.saveFile + ", day 1");
  Canvas canvas = screen(board);
  EXPECT_EQ(canvas.line(0), "Day 1       Cash 100,000.00   Holdings 0.00   Net worth 100,000.00");
  EXPECT_EQ(canvas.text().find("nan"), std::string::npos) << canvas.text();
  EXPECT_NE(canvas.line(3).find(" inf "), std::string::npos) << canvas.line(3);

  // Holding one share of it is worth inf, and a day at inf changes nothing.
  game.stocks[0]->setOwned(1);
  type(board, "n");
  canvas = screen(board);
  EXPECT_EQ(canvas.line(0).substr(0, 60),
            "Day 2       Cash 100,000.00   Holdings inf   Net worth inf");
  EXPECT_NE(canvas.line(1).find("Today +0.00"), std::string::npos) << canvas.line(1);
  EXPECT_EQ(canvas.text().find("nan"), std::string::npos) << canvas.text();
}

// Money is rounded once, on the whole net worth: moving money between the
// cash and a holding at an unchanged price moves no figure by a cent.
TEST_F(BoardTest, ATradeAtAnUnchangedPriceMovesNoFigure) {
  const struct {
    double price, shares;
  } cases[] = {{33.335, 3}, {0.005, 1}, {12.3456785, 7}, {1000.125, 11}};
  for (const auto& c : cases) {
    std::ostringstream sink;
    Game trading(sink);
    trading.saveFile = game.saveFile;
    Board board(trading);
    type(board, "1");
    const double start = netWorth(trading);
    trading.stocks[0]->setValue(c.price);
    // What a purchase of the shares at that price leaves.
    trading.player.setCash(start - c.shares * c.price);
    trading.stocks[0]->setOwned(c.shares);
    EXPECT_EQ(netWorth(trading), start) << c.price;
    const Canvas canvas = screen(board);
    EXPECT_NE(canvas.line(0).find("Net worth " + fullscreen::money(start)), std::string::npos)
        << c.price << ": " << canvas.line(0);
    EXPECT_NE(canvas.line(1).find("Today +0.00 (+0.00%)"), std::string::npos)
        << c.price << ": " << canvas.line(1);
  }
}

TEST_F(BoardTest, TheStatusLineSaysWhatHappened) {
  Board board(game);
  type(board, "1");
  EXPECT_EQ(game.history.prices(0).size(), 1u) << "day 1";
  type(board, "b10\n");
  EXPECT_EQ(board.status(), "Bought 10 Witchcraft Company inc. for 9,990.00");
  EXPECT_EQ(game.history.prices(0).size(), 1u) << "a purchase moves day 1's bar";
  EXPECT_EQ(game.stocks[0]->getOwned(), 10);

  type(board, "jjjjj");  // The Japanese Car inc.
  const double carPrice = game.stocks[5]->getvalue();
  type(board, "b10\n");
  EXPECT_EQ(board.status(),
            "Not enough cash: " + fullscreen::money(10 * carPrice) + " needed, 90,010.00 held");

  game.stocks[20]->setOwned(10);
  type(board, std::string(15, 'j'));
  const double marsPrice = game.stocks[20]->getvalue();
  type(board, "s5\n");
  EXPECT_EQ(board.status(), "Sold 5 Bank of Mars for " + fullscreen::money(5 * marsPrice));
  type(board, "s5.5\n");
  EXPECT_EQ(board.status(), "Not enough shares: 5 held");

  const std::size_t recorded = game.history.prices(0).size();
  type(board, "n");
  // A day's end: how it changed the net worth, and its biggest move (stock 1
  // does not move in free play: its move is 0).
  const double worthBefore = netWorth(game);
  std::array<double, 23> pricesBefore{};
  for (int slot = 0; slot < 23; ++slot) pricesBefore[slot] = game.stocks[slot]->getvalue();
  type(board, "n");
  int mover = 0;
  double most = 0;
  for (int slot = 0; slot < 23; ++slot) {
    const double move = (game.stocks[slot]->getvalue() / pricesBefore[slot] - 1) * 100;
    if (move > most) most = move, mover = slot;
  }
  ASSERT_GT(most, 0);
  const double change = netWorth(game) - worthBefore;
  EXPECT_EQ(board.status(), "Day 2: " + fullscreen::signedMoney(change) + " (" +
                                fullscreen::percent(change / worthBefore * 100) + "), best move " +
                                game.stocks[mover]->getName() + " " + fullscreen::percent(most));
  EXPECT_EQ(game.history.prices(0).size(), recorded + 2) << "a day adds a bar, a sale none";
  type(board, "q");
  EXPECT_EQ(board.status(), "Saved to " + game.saveFile);
  EXPECT_TRUE(board.finished());
  EXPECT_TRUE(board.saved());
}

TEST_F(BoardTest, AFailedSaveShowsItsReasonAndTheGameGoesOn) {
  game.saveFile = (dir.path() / (std::string(60, 's') + ".txt")).string();
  game.fileCalls.rename = [](const char*, const char*) { return errno = ENOSPC, -1; };
  Board board(game);
  type(board, "1q");
  EXPECT_EQ(board.status(), "Save failed: " + game.saveFile + ": " + std::strerror(ENOSPC));
  EXPECT_FALSE(board.finished());
  // However long the file's name, the reason shows whole at 80 columns.
  const std::string line = screen(board).line(22);
  EXPECT_EQ(cellsOf(line), 80) << line;
  EXPECT_EQ(line.substr(line.size() - std::strlen(std::strerror(ENOSPC))), std::strerror(ENOSPC))
      << line;
  EXPECT_EQ(line.rfind("Save failed: ", 0), 0u) << line;
  game.fileCalls = realFileCalls();
  type(board, "q");
  EXPECT_TRUE(board.saved());
}

// The chooser's highlight moves with Up, Down, k and j, and no other key.
TEST_F(BoardTest, OnlyUpAndDownMoveTheChoosersHighlight) {
  Board board(game);
  ASSERT_FALSE(board.continueChosen());
  type(board, "zp");
  EXPECT_FALSE(board.continueChosen());
  board.press(key::kDown);
  EXPECT_TRUE(board.continueChosen());
  type(board, "k");
  EXPECT_FALSE(board.continueChosen());
  EXPECT_EQ(board.phase(), Board::Phase::kChooser);
}

TEST_F(BoardTest, TheHelpCoversWhatIsUnderIt) {
  for (const auto& [width, height] : {std::pair{80, 24}, std::pair{200, 60}}) {
    Board board(game);
    type(board, "1");
    board.resize(width, height);
    const Canvas plain = screen(board, width, height);
    type(board, "?");
    const Canvas help = screen(board, width, height);
    // Every cell of the box is the help's: its words or a blank, in its style.
    const int top = rowWith(help, "Keys");
    ASSERT_GT(top, 0);
    const int left = static_cast<int>(help.line(top).find("Keys")) - 2;
    int right = left;  // the box's last column, as its top row shows it
    while (right + 1 < width && help.at(top - 1, right + 1).style == Style::kStatus) ++right;
    EXPECT_GE(right - left + 1, 60);
    for (int row = top - 1; row < top + 15; ++row) {
      for (int column = left; column <= right; ++column) {
        EXPECT_EQ(help.at(row, column).style, Style::kStatus) << row << "," << column;
        const char32_t glyph = help.at(row, column).glyph;
        EXPECT_TRUE(glyph < 0x2500 || glyph > 0x259F)
            << "no chart or box glyph shows through at " << row << "," << column;
      }
    }
    EXPECT_NE(plain.text(), help.text());
    type(board, "n");
    EXPECT_EQ(game.day, 1) << "the key that closes the help does nothing else";
    EXPECT_EQ(screen(board, width, height).text(), plain.text());
  }
}

TEST_F(BoardTest, ASmallTerminalSaysHowToLeaveAndTakesOnlyThoseKeys) {
  Board board(game);
  type(board, "1");
  for (const auto& [width, height] : {std::pair{79, 30}, std::pair{120, 23}}) {
    board.resize(width, height);
    const Canvas small = screen(board, width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_EQ(small.line(0), "Tradevane needs a terminal of at least 80x24;");
    EXPECT_EQ(small.line(1), "this one is " + size + ". Make it larger to play on,");
    EXPECT_EQ(small.line(2), "or press q to save and quit, x to quit.");
    type(board, "nb1\n");
    EXPECT_EQ(game.day, 1) << size << ": other keys wait for room";
    EXPECT_EQ(game.stocks[0]->getOwned(), 0) << size;
  }
  // x asks first, there too.
  type(board, "x");
  EXPECT_EQ(screen(board, 79, 30).line(3), "Quit without saving? y/n");
  type(board, "n");
  EXPECT_FALSE(board.finished());
  type(board, "q");
  EXPECT_TRUE(board.saved());
  EXPECT_TRUE(std::filesystem::exists(game.saveFile));

  std::ostringstream sink;
  Game other = anotherGame(sink);
  Board leaving(other);
  type(leaving, "1");
  leaving.resize(60, 20);
  type(leaving, "xy");
  EXPECT_TRUE(leaving.finished());
  EXPECT_FALSE(leaving.saved());

  // On the chooser, q and x leave at once, and nothing else does.
  for (const char* keys : {"q", "x", "1", "2\n"}) {
    Game chooser = anotherGame(sink);
    Board small(chooser);
    small.resize(60, 20);
    type(small, keys);
    EXPECT_EQ(small.finished(), keys[0] == 'q' || keys[0] == 'x') << keys;
    EXPECT_EQ(small.phase() == Board::Phase::kChooser, !small.finished()) << keys;
  }
}

TEST_F(BoardTest, KeysGetAroundTheTable) {
  const struct {
    const char* keys;
    int height;
    int selected;  // slot
  } cases[] = {
      {"G", 24, 22},       {"Gg", 24, 0},        {"jjj", 24, 3},   {"\x05", 24, 22},
      {"\x05\x01", 24, 0},                        // End, Home
      {"\x03", 24, 13},    {"\x03\x03", 24, 22},  // a page of 13 rows down
      {"\x03", 40, 22},    {"G\x02", 24, 9},      // a page up
      {"17\n", 24, 16},    {"7\n", 24, 6},       {"24\n", 24, 0},  {"2\b3\n", 24, 2},
      {"12\x1b", 24, 0},   {"1j", 24, 1},        {"20\n", 24, 19}, {"09\n", 24, 8},
  };
  const auto keyOf = [](char c) {
    switch (c) {
      case '\x01':
        return key::kHome;
      case '\x05':
        return key::kEnd;
      case '\x02':
        return key::kPageUp;
      case '\x03':
        return key::kPageDown;
      case '\b':
        return key::kBackspace;
      case '\x1b':
        return key::kEscape;
      case '\n':
        return key::kEnter;
      default:
        return static_cast<int>(c);
    }
  };
  for (const auto& c : cases) {
    std::ostringstream sink;
    Game fresh = anotherGame(sink);
    Board board(fresh);
    board.resize(80, c.height);
    type(board, "1");
    for (const char k : std::string(c.keys)) board.press(keyOf(k));
    EXPECT_EQ(board.selected(), c.selected) << ::testing::PrintToString(c.keys);
    if (std::string(c.keys) == "24\n") {
      EXPECT_EQ(board.status(), "No company 24: type 1 to 23");
    }
  }
  // The number being typed shows, with its keys.
  Board board(game);
  type(board, "11");
  const Canvas going = screen(board);
  EXPECT_GE(rowWith(going, "Go to company 1_"), 0) << going.text();
  EXPECT_GE(rowWith(going, "Enter go to"), 0);
}

TEST_F(BoardTest, MarksTellHowManyRowsAreOutOfView) {
  const struct {
    int height;
    const char* keys;
    const char* above;
    const char* below;
  } cases[] = {
      {24, "", nullptr, "↓ 10 more"},
      {24, "G", "↑ 10 more", nullptr},
      {24, "jjjjjjjjjjjj", "↑ 6 more", "↓ 4 more"},
      {30, "", nullptr, "↓ 4 more"},
      {30, "G", "↑ 4 more", nullptr},
      {40, "", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    Board board(game);
    type(board, std::string("1") + c.keys);
    const Canvas canvas = screen(board, 80, c.height);
    const Layout layout = layoutFor(c.height);
    const std::string heading = canvas.line(layout.tableTop);
    const std::string title = canvas.line(layout.chartTop);
    const std::string what = std::to_string(c.height) + " rows, keys " + c.keys;
    EXPECT_EQ(heading.find(" more") != std::string::npos, c.above != nullptr) << what << heading;
    EXPECT_EQ(title.find(" more") != std::string::npos, c.below != nullptr) << what << title;
    // Never the news's triangles, which mean a tip.
    EXPECT_EQ(heading.find("▲"), std::string::npos) << what << heading;
    EXPECT_EQ(title.find("▼"), std::string::npos) << what << title;
    if (c.above != nullptr) {
      // At the right of the company column's heading, covering no title.
      EXPECT_EQ(heading.rfind(" # Company ", 0), 0u) << what << heading;
      EXPECT_NE(heading.find(std::string(c.above) + " Ind."), std::string::npos) << what << heading;
    }
    if (c.below != nullptr) {
      EXPECT_EQ(title.substr(title.size() - std::strlen(c.below)), c.below) << what;
    }
  }
}

TEST_F(BoardTest, ThePromptSaysWhatItWants) {
  Board board(game);
  type(board, "1");
  // Selling what is not held opens no prompt.
  type(board, std::string(20, 'j') + "s");
  EXPECT_EQ(board.status(), "You hold no Bank of Mars");
  EXPECT_EQ(board.phase(), Board::Phase::kPlaying);
  // The prompt's own keys on the bar.
  type(board, "b");
  Canvas canvas = screen(board);
  EXPECT_EQ(
      canvas.line(23).rfind("0-9 . amount  Backspace delete  a most  Enter trade  Esc cancel", 0),
      0u)
      << canvas.line(23);
  // A long amount keeps its cost on the line; the hint gives way first.
  game.stocks[20]->setName("The Very Long Name of a Bank of Mars inc.");
  type(board, std::string(15, '9'));
  canvas = screen(board);
  const std::string line = canvas.line(22);
  EXPECT_NE(line.find("999999999999999_"), std::string::npos) << line;
  EXPECT_NE(line.find("cost " + fullscreen::money(999999999999999.0 * game.stocks[20]->getvalue()) +
                      " of 100,000.00"),
            std::string::npos)
      << line;
  EXPECT_LE(cellsOf(line), 80);
}

TEST_F(BoardTest, EveryFigureFitsItsColumnAtAnyMagnitude) {
  const double figures[] = {0.01, 999999.99, 1e6, 1.68e10, 9.7e16, 1e300, 123411.3333, 0.5};
  for (const int width : {80, 200}) {
    for (const double figure : figures) {
      std::ostringstream sink;
      Game fresh = anotherGame(sink);
      Board board(fresh);
      board.resize(width, 60);
      type(board, "1");
      for (int slot = 0; slot < 23; ++slot) {
        fresh.stocks[slot]->setValue(figure);
        fresh.stocks[slot]->setOwned(figure);
        fresh.stocks[slot]->setDay_changePer(-figure);
      }
      fresh.player.setCash(figure);
      const Canvas canvas = screen(board, width, 60);
      const TableLayout table(fullscreen::companyColumns(), width);
      const std::string what = std::to_string(width) + " columns, " + std::to_string(figure);
      // The blank between columns stays blank in every row (nothing spills),
      // and no figure is cut.
      std::vector<int> gaps;
      for (std::size_t column = 0; column < fullscreen::companyColumns().size(); ++column)
        if (table.shows(column)) gaps.push_back(table.start(column) + table.width(column));
      gaps.pop_back();  // after the last column
      for (int row = 3; row < 3 + 23; ++row) {
        for (const int gap : gaps)
          EXPECT_EQ(canvas.at(row, gap).glyph, U' ') << what << " row " << row;
        const std::string line = canvas.line(row);
        EXPECT_EQ(line.substr(static_cast<std::size_t>(table.start(fullscreen::kNameColumn + 1)))
                      .find("…"),
                  std::string::npos)
            << what << ": " << line;
      }
      for (int row = 0; row < 2; ++row) {
        // Not cut: every field whole, so the line ends as a figure ends.
        const std::string line = canvas.line(row);
        EXPECT_LE(cellsOf(line), width) << what;
        EXPECT_NE(std::string("0123456789%)KMBTf").find(line.back()), std::string::npos)
            << what << ": the panel is cut\n"
            << line;
      }
      EXPECT_NE(canvas.line(0).find("Net worth "), std::string::npos) << what;
    }
  }
}

// The table at every width: it fits, the company's name never gets
// narrower than at 80 columns nor wider than 28, and each column joins at its
// named width.
TEST_F(BoardTest, TheTableGrowsWithTheTerminal) {
  using namespace fullscreen;
  // The news's column takes its room from the name, never below 18 cells.
  EXPECT_EQ(TableLayout(companyColumns(), 80).width(kNameColumn), 22);
  EXPECT_EQ(TableLayout(companyColumns(), 80, true).width(kNameColumn), 18);
  for (int width = kLeastWidth; width <= 250; ++width)
    for (const bool news : {false, true}) {
      const TableLayout table(companyColumns(), width, news);
      const int nameAt80 = TableLayout(companyColumns(), 80, news).width(kNameColumn);
      const std::string what = std::to_string(width) + " columns" + (news ? " with news" : "");
      EXPECT_EQ(table.shows(kTipColumn), news) << what;
      EXPECT_LE(table.start(kShareColumn) + table.width(kShareColumn), width) << what;
      EXPECT_LE(cellsOf(table.heading()), width) << what;
      EXPECT_GE(table.width(kNameColumn), nameAt80) << what;
      EXPECT_LE(table.width(kNameColumn), 28) << what;
      EXPECT_NE(table.shows(kShortIndustryColumn), table.shows(kIndustryColumn)) << what;
      EXPECT_EQ(table.shows(kIndustryColumn), width >= kIndustryInFullFrom) << what;
      EXPECT_EQ(table.shows(kCostColumn), width >= kCostAndGainFrom) << what;
      EXPECT_EQ(table.shows(kGainColumn), width >= kCostAndGainFrom) << what;
      EXPECT_EQ(table.shows(kIssuedColumn), width >= kInIssueFrom) << what;
      EXPECT_EQ(table.shows(kShareColumn), width >= kInIssueFrom) << what;
    }
  EXPECT_EQ(TableLayout(companyColumns(), 200).width(kNameColumn), 28);
  Board board(game);
  type(board, "1");
  const Canvas wide = screen(board, 200, 60);
  EXPECT_NE(wide.line(2).find("In issue"), std::string::npos) << wide.line(2);
  EXPECT_NE(wide.line(3).find("121,120    1.00%"), std::string::npos) << wide.line(3);
}

// The marks for rows out of view and the help box leave the table's words
// whole.
TEST_F(BoardTest, MarksAndHelpCoverNoTitle) {
  Board board(game);
  type(board, "1");
  type(board, std::string(13, 'j'));  // row 14 selected: 7 rows above
  const Canvas marked = screen(board);
  const std::string heading = marked.line(2);
  EXPECT_NE(heading.find("↑ 7 more"), std::string::npos) << heading;
  for (const char* title : {"Company", "Price", "Move", "Available", "Held", "Value"})
    EXPECT_NE(heading.find(title), std::string::npos) << title << ": " << heading;
  type(board, "?");
  const Canvas help = screen(board);
  // Each line of the help ends inside its box, a blank of the box after it.
  for (const std::string text :
       {"the journal of trades", "the chart of net worth, and back",
        "Every purchase, even a refused one, moves the market.", "Any key closes this help."}) {
    const int row = rowWith(help, text);
    ASSERT_GE(row, 0) << text << "\n" << help.text();
    const std::string line = help.line(row);
    const int end = cellsOf(line.substr(0, line.find(text) + text.size()));
    ASSERT_LT(end, help.width()) << line;
    EXPECT_EQ(help.at(row, end).glyph, U' ') << line;
    EXPECT_EQ(help.at(row, end).style, Style::kStatus) << text << ": past the box\n" << line;
  }
}

TEST_F(BoardTest, TheChartHasABarADay) {
  Board board(game);
  type(board, "1b1\nb1\nb1\n");
  EXPECT_EQ(game.history.days(), 1u) << "three purchases, one day";
  EXPECT_EQ(rowWith(screen(board), "Witchcraft Company inc., day 1"), 16);
  type(board, "nnn");
  EXPECT_EQ(rowWith(screen(board), "Witchcraft Company inc., days 1 to 4"), 16);
  type(board, "q");
  std::ostringstream sink;
  Game continued = anotherGame(sink);
  Board again(continued);
  type(again, "2");
  EXPECT_EQ(continued.history.days(), 4u);
  EXPECT_EQ(rowWith(screen(again), "Witchcraft Company inc., days 1 to 4"), 16);
}

// A practice challenge offered to the board, kept in the test's folder.
ChallengeOffer offerIn(const std::filesystem::path& dir, std::uint32_t seed, int days) {
  std::filesystem::create_directories(dir / "data");
  return offerPractice(Challenge{seed, days}, dir / "data", false);
}

// Today's daily challenge, today being 2026-12-14.
ChallengeOffer todayIn(const std::filesystem::path& dir, int days) {
  std::filesystem::create_directories(dir / "data");
  constexpr Date kToday{2026, 12, 14};
  return offerDaily(kToday, days, kToday, dir / "data", false);
}

TEST_F(BoardTest, AChallengeIsPlayedToItsEndScoredAndPlayedAgain) {
  const ChallengeOffer offer = todayIn(dir.path(), 2);
  Board board(game, offer);
  Canvas chooser = screen(board);
  EXPECT_GE(rowWith(chooser, "3  Today's challenge (2 days)"), 0) << chooser.text();
  type(board, "3");
  const Game& played = board.game();
  ASSERT_TRUE(played.rules.challenge());
  EXPECT_FALSE(game.rules.challenge()) << "the free game stays free";
  EXPECT_EQ(played.stocks[1]->getvalue(), 1000) << "a challenge starts at the opening prices";
  EXPECT_EQ(screen(board).line(0).rfind("Daily 2026-12-14, day 1 of 2", 0), 0u)
      << screen(board).line(0);
  // Its rules at the prompt: whole shares, no more than are available.
  type(board, std::string(17, 'j') + "b1.");  // Bank of America, 1,300 shares
  EXPECT_EQ(board.typed(), "1") << "no point in a challenge";
  EXPECT_EQ(board.promptNote(), "Whole shares only");
  EXPECT_EQ(rowWith(screen(board), "0-9 amount"), 23) << "and none offered on the key bar";
  type(board, "5");
  board.press(key::kBackspace);
  type(board, "1301\n");
  EXPECT_EQ(board.status(), "Only 1,300 available");
  EXPECT_EQ(played.stocks[17]->getOwned(), 0);
  type(board, "b2\n");
  EXPECT_EQ(played.stocks[17]->getOwned(), 2);
  type(board, "s1\n");
  // The journal, newest first, and the worth chart.
  type(board, "t");
  Canvas journal = screen(board);
  const int sale = rowWith(journal, "sell");
  ASSERT_GE(sale, 0) << journal.text();
  EXPECT_GT(rowWith(journal, " buy "), sale) << "newest first";
  const JournalEntry& sold = played.journal.entries().back();
  const std::string line = journal.line(sale);
  EXPECT_LE(cellsOf(line), 80);
  EXPECT_NE(line.find("Bank of Amer"), std::string::npos) << line;
  EXPECT_NE(line.find(fullscreen::money(sold.amount())), std::string::npos) << line;
  EXPECT_NE(line.find(fullscreen::money(sold.cashAfter)), std::string::npos) << line;
  EXPECT_NE(line.find(fullscreen::money(sold.gain)), std::string::npos) << line;
  type(board, "x");  // any other key closes it
  EXPECT_EQ(board.phase(), Board::Phase::kPlaying);
  type(board, "w");
  EXPECT_GE(rowWith(screen(board), "Net worth, day 1"), 0);

  // Two days end it: saved, scored and summed up.
  type(board, "nn");
  ASSERT_EQ(board.phase(), Board::Phase::kSummary);
  const Canvas summary = screen(board);
  EXPECT_GE(rowWith(summary, "Final net worth  " + fullscreen::money(netWorth(played))), 0)
      << summary.text();
  EXPECT_GE(rowWith(summary, "Rank             1 in this challenge, your first try"), 0);
  EXPECT_GE(rowWith(summary, "Sale             +"), 0) << "one sale, shown once";
  EXPECT_EQ(rowWith(summary, "Best sale"), -1);
  EXPECT_GE(rowWith(summary, "Net worth, days 0 to 2"), 0) << "the start and each day's end";
  EXPECT_GE(rowWith(summary, "Streak           1 daily in a row"), 0);
  const double gain = (netWorth(played) - 100000) / 1000;  // in percent
  const std::string share = "Share            Tradevane 2026-12-14 (2 days): " +
                            fullscreen::figureIn(gain, 12, fullscreen::Figure::kPercent) +
                            ", first try ";
  const int shareRow = rowWith(summary, share);
  ASSERT_GE(shareRow, 0) << summary.text();
  // Three glyphs: the start, the end of day 1, of day 2; the lowest at the
  // bottom and the highest at the top.
  const auto& byDay = played.journal.worthByDay();
  ASSERT_EQ(byDay.size(), 3u);
  const std::string glyphs = summary.line(shareRow).substr(share.size());
  EXPECT_EQ(fullscreen::cellsOf(glyphs), 3) << glyphs;
  const auto lowest = std::min_element(byDay.begin(), byDay.end()) - byDay.begin();
  const auto highest = std::max_element(byDay.begin(), byDay.end()) - byDay.begin();
  EXPECT_EQ(summary.at(shareRow, static_cast<int>(share.size() + lowest)).glyph, U'▁') << glyphs;
  EXPECT_EQ(summary.at(shareRow, static_cast<int>(share.size() + highest)).glyph, U'█') << glyphs;
  type(board, "\n");
  EXPECT_EQ(board.phase(), Board::Phase::kScores);
  const Canvas scores = screen(board);
  const int mine = rowWith(scores, fullscreen::money(netWorth(played)));
  ASSERT_EQ(mine, 2) << scores.text();
  EXPECT_EQ(scores.line(mine).rfind("  1.", 0), 0u);
  EXPECT_NE(scores.line(mine).find("first try"), std::string::npos);
  EXPECT_EQ(scores.at(mine, 0).style, Style::kSelected) << "the player's score stands out";
  type(board, "q");
  EXPECT_TRUE(board.finished());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"))
      << "never over the free game's save";
  ASSERT_TRUE(std::filesystem::exists(offer.saveFile));

  // Played again: the chooser says how the last try ended; a second try.
  std::ostringstream sink;
  Game again = anotherGame(sink);
  Board second(again, offer);
  EXPECT_GE(rowWith(screen(second), "3  Today's challenge (2 days): finished with "), 0)
      << screen(second).text();
  type(second, "3");
  EXPECT_EQ(second.game().day, 1);
  EXPECT_NE(second.status().find("again: your last try finished with"), std::string::npos);
  EXPECT_TRUE(second.bestScore());
  type(second, "nn");
  ASSERT_TRUE(second.challengeEnd() && second.challengeEnd()->recorded.saved);
  EXPECT_EQ(second.challengeEnd()->recorded.score.attempt, 2);
  EXPECT_GE(rowWith(screen(second), "your try 2"), 0);

  // Free play chosen beside it has no best: the daily's is the daily's.
  std::ostringstream freeSink;
  Game freeGame = anotherGame(freeSink);
  Board beside(freeGame, offer);
  type(beside, "1");
  EXPECT_FALSE(beside.bestScore());
  EXPECT_EQ(rowWith(screen(beside), "Best"), -1) << screen(beside).text();
}

// x asks first, in the words of what it loses: free play, the game unsaved;
// a challenge, whose every day's end is kept, only today's trades.
TEST_F(BoardTest, QuittingWithoutSavingAsksFirst) {
  const struct {
    const char* what;
    bool challenge;
    const char* start;  // the chooser's key
    const char* question;
    const char* help;
    const char* left;
  } cases[] = {
      {"free play", false, "1", "Quit without saving? y/n", "quit without saving (asks y/n)",
       "Left without saving"},
      {"a challenge", true, "3", "Quit and drop today's trades? y/n",
       "quit, dropping today's trades (asks y/n)",
       "Left; today's trades were dropped, each day's end is kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto made = c.challenge ? std::make_unique<Board>(game, offerIn(dir.path(), 42, 5))
                            : std::make_unique<Board>(game);
    Board& board = *made;
    type(board, c.start);
    type(board, "?");
    EXPECT_GE(rowWith(screen(board), c.help), 0) << screen(board).text();
    type(board, "?x");
    EXPECT_GE(rowWith(screen(board), c.question), 0);
    type(board, "n");
    EXPECT_FALSE(board.finished());
    EXPECT_EQ(board.status(), "The game goes on");
    type(board, "xy");
    EXPECT_TRUE(board.finished());
    EXPECT_FALSE(board.saved());
    EXPECT_EQ(board.status(), c.left);
  }
  EXPECT_FALSE(std::filesystem::exists(game.saveFile));
}

// Before a day ends, the challenge's news shows: a mark in each tipped
// company's row, the tip in words over the selected company's chart, and in
// the help what a tip means; free play has none of it.
TEST_F(BoardTest, TheNewsShowsOnTheBoardBeforeTheDayEnds) {
  Board board(game, offerIn(dir.path(), 42, 30));
  type(board, "3");
  const Tips tips = board.tips();
  EXPECT_TRUE(tips == board.game().rules.tips(board.game().stocks, 1));
  const TableLayout table(fullscreen::companyColumns(), 80, true);
  int rises = 0, falls = 0;
  for (int slot = 0; slot < 23; ++slot) {
    type(board, std::to_string(slot + 1) + "\n");
    const Canvas canvas = screen(board);
    const std::string number = (slot < 9 ? " " : "") + std::to_string(slot + 1) + " ";
    int row = 3;
    while (row < 16 && canvas.line(row).rfind(number, 0) != 0) ++row;
    ASSERT_LT(row, 16) << canvas.text();
    const Tip tip = tips[static_cast<std::size_t>(slot)];
    const char32_t mark = tip == Tip::kRise ? U'▲' : tip == Tip::kFall ? U'▼' : U' ';
    EXPECT_EQ(canvas.at(row, table.start(fullscreen::kTipColumn) + 1).glyph, mark)
        << canvas.line(row);
    const std::string words = tip == Tip::kRise   ? "tipped to rise"
                              : tip == Tip::kFall ? "tipped to fall"
                                                  : "tipped";
    EXPECT_EQ(canvas.line(16).find(words) != std::string::npos, tip != Tip::kNone)
        << canvas.line(16);
    rises += tip == Tip::kRise;
    falls += tip == Tip::kFall;
  }
  EXPECT_GT(rises, 0);
  EXPECT_GT(falls, 0);
  type(board, "?");
  const Canvas help = screen(board);
  EXPECT_GE(rowWith(help, "end the day: all 23 companies move"), 0) << help.text();
  EXPECT_GE(rowWith(help, "a tip is right 80% of the time"), 0) << help.text();
  type(board, "?n");
  EXPECT_FALSE(board.tips() == tips) << "a new day, new news";

  Board free(game);
  type(free, "1?");
  const Canvas freeHelp = screen(free);
  EXPECT_EQ(rowWith(freeHelp, "Tip"), -1) << freeHelp.text();
  EXPECT_GE(rowWith(freeHelp, "end the day: stocks 2 to 23 move"), 0);
  EXPECT_TRUE(free.tips() == Tips{});
}

// In a challenge prices move only when a day ends, so the panel's "Today" is
// what the last day's end made: after a trade too, and after a continue.
TEST_F(BoardTest, AChallengesTodayIsWhatTheLastDayEndMade) {
  const ChallengeOffer offer = offerIn(dir.path(), 42, 5);
  std::string today;
  {
    Board board(game, offer);
    type(board, "3");
    EXPECT_NE(screen(board).line(1).find("Today +0.00 (+0.00%)"), std::string::npos);
    type(board, "b50\nn");
    const std::optional<DayEnd> end = lastDayEnd(board.game());
    ASSERT_TRUE(end);
    const double change = end->worthNow - end->worthBefore;
    ASSERT_NE(change, 0);
    today = "Today " + fullscreen::signedMoney(change) + " (" +
            fullscreen::percent(change / end->worthBefore * 100) + ")";
    EXPECT_NE(screen(board).line(1).find(today), std::string::npos) << screen(board).line(1);
    EXPECT_EQ(board.status().rfind("Day 1: " + fullscreen::signedMoney(change), 0), 0u)
        << board.status();
    type(board, "s10\n");
    EXPECT_NE(screen(board).line(1).find(today), std::string::npos) << "a sale moves nothing";
    type(board, "q");
  }
  std::ostringstream sink;
  Game again = anotherGame(sink);
  ChallengeOffer atOnce = offer;
  atOnce.startAtOnce = true;
  Board board(again, atOnce);
  EXPECT_NE(screen(board).line(1).find(today), std::string::npos) << screen(board).line(1);
}

// Every day's end is saved at once: leaving without saving (x) loses the
// trades since the last day end, never a day, and the challenge goes on
// from there; it is never begun again before it is finished.
TEST_F(BoardTest, AChallengeInProgressIsContinuedFromItsOwnSave) {
  const ChallengeOffer offer = offerIn(dir.path(), 42, 5);
  double price = 0;
  {
    Board board(game, offer);
    type(board, "3nnb5\n");
    ASSERT_EQ(board.game().stocks[0]->getOwned(), 5);
    type(board, "xy");
    ASSERT_TRUE(board.finished());
    EXPECT_FALSE(board.saved());
    price = board.game().stocks[0]->getvalue();
  }
  {
    std::ostringstream sink;
    Game again = anotherGame(sink);
    Board board(again, offer);
    EXPECT_GE(rowWith(screen(board), "3  Practice 42 (5 days): day 3 of 5"), 0)
        << screen(board).text();
  }
  std::ostringstream sink;
  Game again = anotherGame(sink);
  ChallengeOffer atOnce = offer;
  atOnce.startAtOnce = true;  // as --challenge opens it
  Board board(again, atOnce);
  EXPECT_EQ(board.phase(), Board::Phase::kPlaying);
  EXPECT_EQ(board.game().day, 3);
  EXPECT_EQ(board.game().stocks[0]->getvalue(), price) << "continuing moves nothing";
  EXPECT_EQ(board.game().stocks[0]->getOwned(), 0) << "the purchase after the last day end";
}

// When both the finished save and the score fail, both reasons show.
TEST_F(BoardTest, AChallengeWhoseSaveAndScoreFailSaysBoth) {
  game.fileCalls.rename = [](const char*, const char*) { return errno = EROFS, -1; };
  const ChallengeOffer offer = offerIn(dir.path(), 3, 1);
  Board board(game, offer);
  type(board, "3n");
  ASSERT_EQ(board.phase(), Board::Phase::kSummary);
  const std::string reason = std::strerror(EROFS);
  EXPECT_EQ(board.status(),
            "Save failed: " + offer.saveFile + ": " + reason + "; score not recorded: " + reason);
  EXPECT_FALSE(board.saved());
}

// A challenge's every day end is saved; its last records the score first and
// then saves. A full disk then loses no score, and playing on from the last
// save adds no second one: the try is over.
TEST_F(BoardTest, AFailedLastSaveKeepsTheScoreOnceAndTheTryIsOver) {
  const ChallengeOffer offer = offerIn(dir.path(), 8, 2);
  {
    Board board(game, offer);
    type(board, "3");
    type(board, "n");
    ASSERT_TRUE(std::filesystem::exists(offer.saveFile)) << "the day's end was saved";
    EXPECT_EQ(summariseSaveFile(offer.saveFile, board.game().rules).day, 2);
    Game& played = const_cast<Game&>(board.game());
    played.fileCalls.rename = [](const char* from, const char* to) {
      if (std::string_view(to).ends_with(".txt")) return errno = ENOSPC, -1;
      return ::rename(from, to);
    };
    type(board, "n");
    ASSERT_EQ(board.phase(), Board::Phase::kSummary);
    EXPECT_EQ(board.status().rfind("Save failed: ", 0), 0u) << board.status();
    ASSERT_TRUE(board.challengeEnd()->recorded.saved) << "the score came first";
    EXPECT_EQ(board.challengeEnd()->recorded.score.attempt, 1);
  }
  EXPECT_EQ(summariseSaveFile(offer.saveFile, Rules::of(offer.challenge)).day, 2)
      << "the finished save never made it";
  std::ostringstream sink;
  Game again = anotherGame(sink);
  Board second(again, offer);
  EXPECT_GE(rowWith(screen(second), "3  Practice 8 (2 days): finished with "), 0)
      << screen(second).text();
  type(second, "3");
  EXPECT_EQ(second.game().day, 1) << "the try is over: the next begins";
  type(second, "nn");
  ASSERT_TRUE(second.challengeEnd());
  EXPECT_EQ(second.challengeEnd()->recorded.score.attempt, 2);
  EXPECT_EQ(readScores(offer.scores).rows.size(), 2u) << "one score a try";
}

// A finished save whose score is missing (the game ended between its save
// and its record) has it recorded when the challenge is next chosen.
TEST_F(BoardTest, AFinishedSaveWithoutItsScoreIsRecordedOnTheNextStart) {
  const ChallengeOffer offer = offerIn(dir.path(), 9, 1);
  {
    Board board(game, offer);
    type(board, "3");
    std::filesystem::create_directory(offer.scores / "scores.tsv");  // the record fails
    type(board, "n");
    ASSERT_FALSE(board.challengeEnd()->recorded.saved);
    ASSERT_TRUE(board.challengeEnd()->saved.saved);
    std::filesystem::remove(offer.scores / "scores.tsv");
  }
  std::ostringstream sink;
  Game again = anotherGame(sink);
  Board second(again, offer);
  type(second, "3");
  const ScoreTable table = readScores(offer.scores);
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0].attempt, 1);
  EXPECT_EQ(second.game().journal.attempt(), 2) << "and the new game is the next try";
  EXPECT_NE(second.status().find("recorded"), std::string::npos) << second.status();
}

// A player's name is stored as $USER says and shown safely.
TEST_F(BoardTest, AHostileNameIsShownSafelyInTheScoreTable) {
  const char* old = std::getenv("USER");
  const std::string kept = old != nullptr ? old : "";
  ::setenv("USER", "\x1b]0;PWNED\x07\x1b[2J\x1b[31mEVIL", 1);
  const ChallengeOffer offer = offerIn(dir.path(), 3, 1);
  Board board(game, offer);
  type(board, "3n\n");
  if (old != nullptr) {
    ::setenv("USER", kept.c_str(), 1);
  } else {
    ::unsetenv("USER");
  }
  ASSERT_EQ(board.phase(), Board::Phase::kScores);
  const Canvas scores = screen(board);
  for (int row = 0; row < scores.height(); ++row)
    for (int column = 0; column < scores.width(); ++column)
      ASSERT_GE(scores.at(row, column).glyph, U' ') << scores.text();
  EXPECT_GE(rowWith(scores, "\\e]0;PWNED?\\e["), 0) << scores.text();
  EXPECT_EQ(readScores(offer.scores).score(0).name, "\x1b]0;PWNED\x07\x1b[2J\x1b[31mEVIL")
      << "the table keeps what $USER says";
}

// `a` asks the challenge's rules: whole shares, no more than are available,
// and when nothing can be bought, why.
TEST_F(BoardTest, TheAKeyInAChallengeFillsInWholeSharesItMayTrade) {
  const struct {
    const char* what;
    int slot;
    double cash, held;
    bool buying;
    std::string typed, note;
  } cases[] = {
      {"whole shares of what the cash buys", 3, 1000, 0, true, "5", ""},  // 5 at 191.86 of 193.80
      {"no more than are available", 17, 1e12, 0, true, "1300", ""},
      {"too little cash for one share", 0, 998, 0, true, "",
       "Nothing to fill in: 998.00 does not buy one share at 999.00"},
      {"none available", 17, 1e12, 1300, true, "", "Nothing to fill in: no shares are available"},
      {"the whole shares held", 4, 0, 7.5, false, "7", ""},
  };
  for (const auto& c : cases) {
    const ChallengeOffer offer = offerIn(dir.path(), 7, 3);
    std::ostringstream sink;
    Game free = anotherGame(sink);
    Board board(free, offer);
    type(board, "3");
    Game& played = const_cast<Game&>(board.game());
    played.player.setCash(c.cash);
    played.stocks[c.slot]->setOwned(c.held);
    type(board, std::to_string(c.slot + 1) + "\n" + (c.buying ? "b" : "s") + "a");
    EXPECT_EQ(board.typed(), c.typed) << c.what;
    EXPECT_EQ(board.promptNote(), c.note) << c.what;
    if (c.typed.empty()) continue;
    type(board, "\n");
    EXPECT_EQ(board.status().rfind(c.buying ? "Bought " : "Sold ", 0), 0u)
        << c.what << ": " << board.status();
  }
}

// Free play's own rule: too little cash for a hundredth of a share says so.
TEST_F(BoardTest, TheAKeyWithTooLittleCashSaysWhy) {
  Board board(game);
  type(board, "1");
  game.player.setCash(5);
  type(board, "ba");
  EXPECT_EQ(board.typed(), "");
  EXPECT_EQ(board.promptNote(), "Nothing to fill in: 5.00 does not buy 0.01 of a share at 999.00");
}

// A save of the other rules is not played: the free board and the challenge
// each say what the file holds and begin a game of their own.
TEST_F(BoardTest, ASaveOfTheOtherRulesBeginsANewGameSayingSo) {
  const ChallengeOffer offer = offerIn(dir.path(), 42, 3);
  {
    Board board(game, offer);
    type(board, "3nq");
    ASSERT_TRUE(board.saved());
  }
  std::filesystem::copy_file(offer.saveFile, game.saveFile);
  std::ostringstream sink;
  Game free = anotherGame(sink);
  Board board(free, offer);
  EXPECT_TRUE(board.saveSummary().otherRules);
  EXPECT_EQ(board.saveSummary().savedChallenge, (Challenge{42, 3}));
  type(board, "2");
  EXPECT_EQ(board.status(), game.saveFile +
                                " is challenge 42 (3 days): play it with --challenge --seed=42 "
                                "--days=3: a new game begins");
  EXPECT_EQ(free.day, 1);
  EXPECT_FALSE(free.rules.challenge());
  EXPECT_EQ(free.stocks[0]->getvalue(), 999) << "the free market, not the challenge's";
  type(board, "nnnn");
  EXPECT_EQ(board.phase(), Board::Phase::kPlaying) << "free play has no last day";
  EXPECT_FALSE(board.challengeEnd()) << "and records no score";

  // A free save in the challenge's place.
  ASSERT_TRUE(writeSaveFile(free, true).saved);
  std::filesystem::copy_file(game.saveFile, offer.saveFile,
                             std::filesystem::copy_options::overwrite_existing);
  Game other = anotherGame(sink);
  Board challenge(other, offer);
  type(challenge, "3");
  EXPECT_EQ(challenge.status(),
            offer.saveFile + " holds free play, not this challenge: a new game begins");
  EXPECT_EQ(challenge.game().day, 1);
}

// The journal scrolls a row or a page at a time, from the newest trade, and
// never past either end.
TEST_F(BoardTest, TheJournalScrollsWithinItsTrades) {
  Board board(game);
  type(board, "1");
  for (int i = 0; i < 30; ++i) type(board, "b1\n");  // 30 purchases of one share
  type(board, "t");
  const struct {
    int key;
    int top;
  } steps[] = {
      {key::kUp, 0},
      {'j', 1},
      {key::kDown, 2},
      {'k', 1},
      {key::kPageDown, 14},
      {key::kPageDown, 27},
      {key::kPageDown, 29},
      {key::kDown, 29},
      {key::kPageUp, 16},
      {key::kHome, 0},
      {'G', 0},
  };
  for (const auto& step : steps) {
    if (board.phase() != Board::Phase::kJournal) type(board, "t");
    board.press(step.key);
    if (step.key == 'G') {
      EXPECT_EQ(board.phase(), Board::Phase::kPlaying) << "any other key closes it";
      continue;
    }
    EXPECT_EQ(board.journalTop(), step.top) << step.key;
  }
  type(board, "t");
  board.press(key::kDown);
  const Canvas shown = screen(board);
  EXPECT_EQ(shown.line(3).rfind("    1 buy", 0), 0u) << shown.text();
  EXPECT_EQ(rowWith(shown, "No trade yet."), -1);
}

// An overlay goes back to what it was opened over: the quit question asked
// on a small terminal over the summary returns to the summary, and the
// finished challenge plays no further day.
TEST_F(BoardTest, OverlaysReturnToWhereTheyWereOpened) {
  const ChallengeOffer offer = offerIn(dir.path(), 5, 2);
  Board board(game, offer);
  type(board, "3nn");
  ASSERT_EQ(board.phase(), Board::Phase::kSummary);
  board.resize(70, 20);
  type(board, "xn");
  board.resize(80, 24);
  EXPECT_EQ(board.phase(), Board::Phase::kSummary);
  type(board, "n");
  EXPECT_EQ(board.game().day, 3) << "no day after the last";
  const ScoreTable table = readScores(offer.scores);
  EXPECT_EQ(table.rows.size(), 1u) << "one score";

  // Help over the quit question over the journal: each closes to the last.
  std::ostringstream sink;
  Game other = anotherGame(sink);
  Board free(other);
  type(free, "1t");
  ASSERT_EQ(free.phase(), Board::Phase::kJournal);
  free.resize(70, 20);
  type(free, "x");
  EXPECT_EQ(free.phase(), Board::Phase::kConfirmQuit);
  type(free, "n");
  EXPECT_EQ(free.phase(), Board::Phase::kJournal);
  free.resize(80, 24);
  type(free, "z");
  EXPECT_EQ(free.phase(), Board::Phase::kPlaying);
}

TEST_F(BoardTest, AverageCostAndGainFromAHundredAndTenColumns) {
  Board board(game);
  type(board, "1jjb10\n");
  Canvas narrow = screen(board, fullscreen::kCostAndGainFrom - 1, 30);
  EXPECT_EQ(narrow.line(2).find("Avg cost"), std::string::npos);
  Canvas wide = screen(board, fullscreen::kCostAndGainFrom, 30);
  EXPECT_NE(wide.line(2).find("Avg cost"), std::string::npos) << wide.line(2);
  const std::string row = wide.line(5);  // Mr.Green Tea inc.
  EXPECT_NE(row.find(fullscreen::money(game.journal.averageCost(2, 10))), std::string::npos) << row;
  EXPECT_NE(wide.line(1).find("Unrealised "), std::string::npos) << wide.line(1);

  // The help says what the wide columns are, where they show and it has room.
  type(board, "?");
  const struct {
    int width, height;
    bool cost, share;
  } helps[] = {
      {fullscreen::kCostAndGainFrom - 1, 40, false, false},
      {fullscreen::kCostAndGainFrom, 40, true, false},
      {fullscreen::kInIssueFrom, 40, true, true},
  };
  for (const auto& h : helps) {
    const Canvas help = screen(board, h.width, h.height);
    EXPECT_EQ(rowWith(help, "Avg cost, Gain:") >= 0, h.cost) << h.width << "x" << h.height;
    EXPECT_EQ(rowWith(help, "In issue, Share:") >= 0, h.share) << h.width << "x" << h.height;
    EXPECT_GE(rowWith(help, "Any key closes this help."), 0) << help.text();
  }
}

TEST(ColumnsTest, EachCellShowsItsFigure) {
  using namespace fullscreen;
  CompanyFigures company;
  company.slot = 11;
  company.industry = "RealEstate";
  company.averageCost = 0.5;
  const struct {
    std::size_t column;
    double gain, held;
    const char* shown;
  } cases[] = {
      {kNumberColumn, 0, 0, "12"},       {kShortIndustryColumn, 0, 0, "Real"},
      {kCostColumn, 0, 10, "0.50"},  // a cost below 1 is shown like any other
      {kCostColumn, 0, 0, ""},       // none held: blank, not 0.00
      {kGainColumn, 0, 10, ""},      // no gain: blank
      {kGainColumn, 12.5, 10, "+12.50"}, {kGainColumn, -3, 10, "-3.00"},
  };
  for (const auto& c : cases) {
    company.gain = c.gain;
    company.held = c.held;
    EXPECT_EQ(companyCell(company, c.column, companyColumns()[c.column].width), c.shown)
        << c.column << ", gain " << c.gain << ", held " << c.held;
  }
}

TEST(ChartTest, ScalesPricesBetweenTheLowestAndTheHighest) {
  const auto column = [](const Canvas& canvas, int x) {
    std::u32string glyphs;
    for (int row = 0; row < canvas.height(); ++row) glyphs += canvas.at(row, x).glyph;
    return glyphs;
  };
  const int plot = fullscreen::kAxisWidth + 1;  // the first column of bars

  Canvas rising(40, 4);
  EXPECT_EQ(fullscreen::drawChart(rising, {0, 0, 40, 4}, {10, 15, 20}), 3);
  EXPECT_EQ(rising.line(0), "       20.00│  █");
  EXPECT_EQ(rising.line(3), "       10.00│▁██");
  EXPECT_EQ(column(rising, plot + 1), U" ▁██") << "half way: 17 of 32 eighths";
  EXPECT_EQ(rising.at(3, plot + 1).style, Style::kRise);

  Canvas flat(40, 4);
  EXPECT_EQ(fullscreen::drawChart(flat, {0, 0, 40, 4}, {5, 5, 5, 5}), 4);
  EXPECT_EQ(column(flat, plot + 3), U"  ██") << "no move stands at half height";
  EXPECT_EQ(flat.line(0), "        5.00│");
  EXPECT_EQ(flat.line(3), "        5.00│████");

  Canvas one(40, 4);
  EXPECT_EQ(fullscreen::drawChart(one, {0, 0, 40, 4}, {7}), 1);
  EXPECT_EQ(column(one, plot), U"  ██");
  EXPECT_EQ(one.at(0, plot + 1).glyph, U' ');

  // A thousand prices: only the most recent that fit, scaled among themselves.
  std::deque<double> many;
  for (int i = 0; i < 1000; ++i) many.push_back(i < 900 ? 1e6 : 100 + i);
  Canvas wide(80, 6);
  EXPECT_EQ(fullscreen::drawChart(wide, {0, 0, 80, 6}, many), 80 - plot);
  EXPECT_EQ(wide.line(0).substr(0, fullscreen::kAxisWidth), "    1,099.00");
  EXPECT_EQ(wide.line(5).substr(0, fullscreen::kAxisWidth), "    1,033.00");
  EXPECT_EQ(column(wide, 79), U"██████");
  EXPECT_EQ(column(wide, plot), U"     ▁");
}

}  // namespace
}  // namespace tradevane::testing

namespace tradevane::testing {
namespace {

// A league's server as the board meets it: its answers given in advance,
// and what it was sent kept.
class FakeLeague : public LeagueDays {
 public:
  void sendTrade(const LeagueRun& run, const DayTrade& trade) override {
    trades.push_back({run.day, trade});
  }
  void askNextDay(const LeagueRun& run) override { asked.push_back(run.day); }
  // The next answer given in advance, or none while `out` holds it back.
  std::optional<LeagueAnswer> answer() override {
    if (out) return std::nullopt;
    if (answers.empty())
      return LeagueAnswer{LeagueAnswer::Outcome::kUnreachable, std::nullopt, "no answer"};
    LeagueAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<LeagueAnswer> answers;
  bool out = false;  // the request is out: no answer yet
  std::vector<std::pair<int, DayTrade>> trades;
  std::vector<int> asked;  // the days whose next was asked for
};

using Time = std::chrono::system_clock::time_point;
const Time kNoon =
    std::chrono::sys_days(std::chrono::year(2026) / 12 / 14) + std::chrono::hours(12);

LeagueRun toldOn(int day, double cash = kStartingCash) {
  std::ostringstream sink;
  const Game opening(sink);
  LeagueRun told;
  told.date = "2026-12-14";
  told.day = day;
  told.finished = day > kChallengeDays;
  told.cash = cash;
  for (int slot = 0; slot < Max; ++slot)
    told.prices[static_cast<std::size_t>(slot)] =
        opening.stocks[slot]->getvalue() * (1 + 0.01 * day);
  told.tips[4] = Tip::kRise;
  told.closes = kNoon + std::chrono::minutes(7) * day;
  return told;
}

LeagueAnswer answered(const LeagueRun& told) {
  return {LeagueAnswer::Outcome::kAnswered, told, ""};
}

// A trade goes to the league as it is made and is made here only once the
// league has made it; the countdown is on the panel, and `n` ends nothing.
TEST_F(BoardTest, ALeaguesTradesAreTheServersAndDaysCloseOnTheClock) {
  FakeLeague league;
  Board board(league, toldOn(1));
  board.tick(kNoon);
  EXPECT_EQ(board.phase(), Board::Phase::kPlaying);
  EXPECT_NE(rowWith(screen(board, 100), "League 2026-12-14, day 1 of 30, closes in 07:00"), -1)
      << screen(board, 100).text();
  // Narrower, the date gives way before the cash's figure does.
  EXPECT_NE(rowWith(screen(board), "League, day 1 of 30, closes in 07:00   Cash 100,000.00"), -1)
      << screen(board).text();
  EXPECT_EQ(board.tips()[4], Tip::kRise) << "the server's news";

  // Accepted: made here, with the account as the league has it.
  LeagueRun after = toldOn(1, kStartingCash - 10 * toldOn(1).prices[0]);  // changed below
  after.held[0] = 10;
  league.answers.push_back(answered(after));
  type(board, "b10\n");
  ASSERT_EQ(league.trades.size(), 1u);
  EXPECT_EQ(league.trades[0], (std::pair<int, DayTrade>{1, {0, true, 10}}));
  EXPECT_EQ(board.game().stocks[0]->getOwned(), 10);
  EXPECT_EQ(board.game().player.getCash(), after.cash);

  // Refused, or not answered: nothing made here.
  league.answers.push_back(
      {LeagueAnswer::Outcome::kRefused, std::nullopt, "the league says not enough cash"});
  type(board, "b5\n");
  EXPECT_EQ(board.status(), "Not traded: the league says not enough cash");
  league.answers.push_back({LeagueAnswer::Outcome::kUnreachable, std::nullopt,
                            "cannot reach the league at http://x (timed out)"});
  type(board, "s2\n");
  EXPECT_EQ(board.status(), "Not traded: cannot reach the league at http://x (timed out)");
  EXPECT_EQ(board.game().stocks[0]->getOwned(), 10) << "nothing made";
  EXPECT_EQ(board.game().player.getCash(), after.cash);
  EXPECT_FALSE(board.waiting());
  // What the rules refuse here is not sent.
  type(board, "s11\n");
  EXPECT_EQ(league.trades.size(), 3u);

  // While a trade is out, the board answers its keys, sends no other, and
  // makes the trade when the answer comes.
  league.out = true;
  type(board, "s4\n");
  EXPECT_TRUE(board.waiting());
  EXPECT_EQ(board.status(), "Selling 4 Witchcraft Company inc.: waiting for the league");
  type(board, "?");
  EXPECT_EQ(board.phase(), Board::Phase::kHelp);
  type(board, " j");
  EXPECT_EQ(board.selected(), 1);
  type(board, "b1\n");
  EXPECT_EQ(board.status(), "Still waiting for the league's answer to the last trade");
  EXPECT_EQ(league.trades.size(), 4u);
  LeagueRun sold = after;
  sold.held[0] = 6;
  sold.cash = after.cash + 4 * toldOn(1).prices[0];
  league.answers.push_back(answered(sold));
  league.out = false;
  board.collect();
  EXPECT_FALSE(board.waiting());
  EXPECT_EQ(board.game().stocks[0]->getOwned(), 6);
  EXPECT_EQ(board.status().rfind("Sold 4 Witchcraft Company inc.", 0), 0u) << board.status();
  after = sold;

  type(board, "n");
  EXPECT_EQ(board.status(), "Days close on the clock: day 1 closes in 07:00");
  EXPECT_EQ(board.game().day, 1);
  EXPECT_TRUE(league.asked.empty());

  // A second before the close nothing is asked; at it, the next day.
  board.tick(kNoon + std::chrono::seconds(7 * 60 - 1));
  EXPECT_NE(rowWith(screen(board), "closes in 00:01"), -1) << screen(board).text();
  EXPECT_TRUE(league.asked.empty());
  board.tick(kNoon + std::chrono::minutes(7));
  EXPECT_EQ(league.asked, std::vector<int>{1});
  EXPECT_EQ(board.status(), "Day 1 has closed; waiting for the league: no answer");
  EXPECT_EQ(board.game().day, 1);
  // Asked again a little later, not at every tick.
  board.tick(kNoon + std::chrono::minutes(7) + std::chrono::seconds(1));
  EXPECT_EQ(league.asked.size(), 1u);
  LeagueRun second = toldOn(2, after.cash);
  second.held[0] = 6;
  league.answers.push_back(answered(second));
  board.tick(kNoon + std::chrono::minutes(7) + std::chrono::seconds(2));
  EXPECT_EQ(league.asked, (std::vector<int>{1, 1}));
  EXPECT_EQ(board.game().day, 2);
  EXPECT_EQ(board.game().stocks[3]->getvalue(), second.prices[3]);
  EXPECT_EQ(board.status().rfind("Day 1: ", 0), 0u) << board.status();
  EXPECT_NE(rowWith(screen(board), "day 2 of 30, closes in 06:58"), -1) << screen(board).text();

  // The last close: the round is over, and the board is not played on.
  league.answers.push_back(answered(toldOn(kChallengeDays + 1, 123456)));
  board.tick(second.closes);
  EXPECT_EQ(board.phase(), Board::Phase::kFinished);
  EXPECT_EQ(board.status(), "League 2026-12-14 is over: net worth 123,456.00");
  EXPECT_FALSE(board.untilClose());
}

// A run whose round is over, taken up again, is its finish, not a board to
// trade on.
TEST_F(BoardTest, ALeaguesRunThatIsOverIsNeverPlayedAgain) {
  FakeLeague league;
  Board board(league, toldOn(kChallengeDays + 1, 123456));
  EXPECT_EQ(board.phase(), Board::Phase::kFinished);
  EXPECT_EQ(board.status(), "League 2026-12-14 is over: net worth 123,456.00");
  type(board, "b1\n");
  board.tick(kNoon + std::chrono::hours(24));
  EXPECT_TRUE(league.trades.empty());
  EXPECT_TRUE(league.asked.empty());
}

// `q` leaves a league's round without saving anything here, and `x` is no
// second quit: nothing here is lost.
TEST_F(BoardTest, LeavingALeaguesRoundSavesNothingHere) {
  for (const char* keys : {"q", "x"}) {
    FakeLeague league;
    Board board(league, toldOn(3));
    board.tick(kNoon);
    const Canvas shown = screen(board);
    EXPECT_EQ(rowWith(shown, "x quit"), -1) << shown.text();
    EXPECT_EQ(rowWith(shown, "n end day"), -1) << shown.text();
    type(board, "?");
    const Canvas help = screen(board);
    EXPECT_NE(rowWith(help, "n                days close on the clock"), -1) << help.text();
    EXPECT_NE(rowWith(help, "Prices move when a day closes, for everyone at once."), -1)
        << help.text();
    EXPECT_EQ(rowWith(help, "quit without saving"), -1) << help.text();
    type(board, " ");
    type(board, keys);
    EXPECT_EQ(board.phase(), Board::Phase::kFinished) << keys;
    EXPECT_EQ(board.status(), "Left League 2026-12-14 on day 3; every trade made is the league's");
    EXPECT_FALSE(std::filesystem::exists(game.saveFile));
    EXPECT_TRUE(league.trades.empty());
  }
}

}  // namespace
}  // namespace tradevane::testing
