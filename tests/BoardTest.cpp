// The full-screen board in free play: the chooser, the table, the panel,
// the prompt, the keys and the help.

#include "tests/BoardFixture.h"

namespace tradevane::testing {
namespace {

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
  // A save's name too long for the chooser is cut at its 60 columns.
  writeSave(7);
  std::ostringstream sink;
  Game fresh = anotherGame(sink);
  const std::string longName = game.saveFile + std::string(80, 'x');
  std::filesystem::copy_file(game.saveFile, longName);
  fresh.saveFile = longName;
  const Board board(fresh);
  const Canvas chooser = screen(board, 100);
  const int second = rowWith(chooser, "2  Continue Game: day 7 in ");
  ASSERT_GE(second, 0) << chooser.text();
  const std::string line = chooser.line(second);
  const std::size_t begins = line.find("  2  Continue");
  EXPECT_EQ(fullscreen::cellsOf(std::string_view(line).substr(begins)), 60) << line;
}

// Company n lives in slot n - 1 and, with the table unscrolled, on canvas row n + 2, the heading
// being row 2. The highlight is read at column 40, past the number and the name, which shows that
// it runs along the row.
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
  // Twenty steps down and five more would be slot 25; the selection is held at slot 22, the last
  // of the 23.
  EXPECT_EQ(board.selected(), 22) << "the selection stops at the last row";

  // A tall terminal shows all 23, and a wide one the industry in full.
  canvas = screen(board, 120, 40);
  for (int slot = 0; slot < 23; ++slot)
    EXPECT_GE(rowWith(canvas, game.stocks[slot]->getName()), 0) << slot;
  EXPECT_GE(rowWith(canvas, "RealEstate"), 0);
}

// Pressing `o` goes from number order to price, move, holding value and back to number. `rows()`
// gives slots in the table's order and `selected()` gives a slot, not a row, so the two are
// compared through `rows()[n]`.
TEST_F(BoardTest, SortOrdersCycleAndKeepTheNumbers) {
  Board board(game);
  type(board, "1");
  game.stocks[4]->setOwned(1000);
  game.stocks[9]->setOwned(1);
  // The helper asks the board for its rows anew at each call and accepts equal neighbours, since
  // many companies share a figure such as a holding of zero. A failed ASSERT in it leaves the
  // lambda alone; the test itself goes on.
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
  // The sort left the selection on row 0, so two steps down reach row 2 of the price order,
  // whichever slot that holds.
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
  // Rows 0 and 1 are the two holdings, slots 4 and 9, so the first pair compared is rows 2 and 3.
  // Their values all tie at zero, and the order among ties must be that of the slots.
  for (std::size_t row = 3; row < 23; ++row)  // the 21 worth nothing keep their numbers' order
    EXPECT_LT(board.rows()[row - 1], board.rows()[row]) << row;
  EXPECT_EQ(board.selected(), 4);
  type(board, "o");
  EXPECT_EQ(board.sortOrder(), SortOrder::kNumber);
  EXPECT_EQ(board.rows()[22], 22);
  EXPECT_EQ(board.selected(), 0);
}

// A price that is not a number (a damaged save can hold one) sorts last,
// and the rest still sort among themselves.
TEST_F(BoardTest, AFigureThatIsNotANumberSortsLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  game.stocks[2]->setValue(nan);
  game.stocks[15]->setValue(nan);
  Board board(game);
  type(board, "1o");
  ASSERT_EQ(board.sortOrder(), SortOrder::kPrice);
  const std::vector<int> rows = board.rows();
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[21], 2);
  EXPECT_EQ(rows[22], 15);
  for (std::size_t i = 1; i < 21; ++i)
    EXPECT_GE(game.stocks[rows[i - 1]]->getvalue(), game.stocks[rows[i]]->getvalue()) << i;
}

// The keys are typed in one string: `1` starts a new game, `b` opens the purchase prompt, and
// Enter trades. Ten shares at 999.00 cost 9,990.00 and leave 90,010.00.
TEST_F(BoardTest, ThePanelShowsCashHoldingsAndNetWorth) {
  Board board(game);
  type(board, "1b10\n");
  // A purchase moves the market, so the holding is worth ten times the price after the trade, not
  // the 9,990.00 paid. The figure has to be read once the keys are typed.
  const double holdings = 10 * game.stocks[0]->getvalue();
  const double worth = 90010 + holdings;
  const Canvas canvas = screen(board);
  EXPECT_EQ(canvas.line(0), "Day 1       Cash 90,010.00   Holdings " + fullscreen::money(holdings) +
                                "   Net worth " + fullscreen::money(worth));
  // This compares doubles exactly, so the expected worth must be reached without any rounding of
  // its own.
  EXPECT_EQ(netWorth(game), worth);
  const std::string change = fullscreen::signedMoney(worth - 100000);
  // The label "Since the start " is 16 characters long. On day 1 the start of the game and the
  // start of the day are the same moment, so both changes show one figure.
  EXPECT_EQ(canvas.line(1).substr(0, 16 + change.size()), "Since the start " + change);
  EXPECT_NE(canvas.line(1).find("Today " + change), std::string::npos);
  // A new day starts the day's change again.
  type(board, "n");
  EXPECT_NE(screen(board).line(1).find("Today +0.00 (+0.00%)"), std::string::npos);
  EXPECT_EQ(board.status().rfind("Day 1: ", 0), 0u) << board.status();
  // A rise of the holding: 10 shares from their price to 1,200.
  const double before = netWorth(game);
  game.stocks[0]->setValue(1200);
  // `before` was taken after the day ended, while today's change still read zero, so it is the
  // base that the panel measures from. Had the price been 1,000 then, the rise to 1,200 would show
  // as +2,000.00.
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
    // The field runs to the next space. For the last one on a line there is no such space: the
    // count then becomes huge and `substr` stops at the line's end. A missing label gives an empty
    // string, which the caller asserts against.
    const std::size_t at = line.find(label + " ");
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + label.size() + 1;
    return line.substr(from, line.find(' ', from) - from);
  };
  // `std::stod` stops at a comma and would read "140,693.22" as 140, so the commas go first. Whole
  // cents, here 14069322, can then be added and compared without binary fractions getting in the
  // way.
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
  // The figures are written straight into the game after the new game has begun, and the panel is
  // expected to pick them up at the next drawing. No trade is made, so the chosen price stays
  // exactly as set.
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
      // An exponent is told by "e+" and a suffix by the last letter. `back()` needs a string that
      // is not empty, which the assertion above guarantees.
      const bool exponent = shown.find("e+") != std::string::npos;
      const bool suffixed = std::string("KMBT").find(shown.back()) != std::string::npos;
      const bool inFull = !exponent && !suffixed;
      const std::string form = exponent ? "exponent" : suffixed ? "suffixed" : "full";
      // A figure below 1,000 has nothing to shorten, so it may stand in full on a panel of another
      // form. The index `shown[0] == '+'` is 1 or 0 and drops a leading plus sign.
      if (inFull && std::string(c.form) != "full") {
        EXPECT_LT(std::fabs(std::stod(shown.substr(shown[0] == '+'))), 1000) << what;
      } else {
        EXPECT_EQ(form, c.form) << shown << " in " << what;
      }
    }
    // Suffixed and exponent figures keep too few digits to add up to the cent, and `cents` would
    // read "100.00B" as 100, so the sum is checked for the full form alone.
    if (std::string(c.form) == "full") {
      EXPECT_EQ(cents(cash) + cents(holdings), cents(worth)) << what;
    }
  }
}

// Characters that don't fit an amount are dropped one by one: "12..5x-" loses the second point,
// the letter and the minus. Backspace then leaves "12." and `7` makes 12.7, which at 999.00 costs
// 12,687.30.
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
  // Four characters were already there, so 11 of the 30 nines are taken and the rest ignored.
  EXPECT_EQ(board.typed().size(), 15u) << "the prompt holds 15 characters";

  // Esc trades nothing and moves nothing.
  const double price = game.stocks[1]->getvalue();
  board.press(key::kEscape);
  EXPECT_EQ(board.status(), "Purchase cancelled");
  // Unchanged cash alone would not show that nothing happened, because even a refused purchase
  // moves prices. Another company's price is therefore compared with the one read before Esc.
  EXPECT_EQ(game.stocks[1]->getvalue(), price);
  EXPECT_EQ(game.player.getCash(), 100000);

  // Enter with nothing, or nothing but zero, keeps the prompt open and says
  // so on it.
  for (const char* typed : {"\n", "0.0\n"}) {
    // The prompt must still be open after Enter, or the `5` typed below would begin a company
    // number instead of an amount. Esc then closes it for the next round.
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

// For a purchase `a` rounds down, never up: 100,000 / 999 is 100.1001..., and 100.1 is filled in.
// Rounding up could ask for more than the cash, and the trade would be refused.
TEST_F(BoardTest, TheAKeyFillsInTheMostThePlayerCanAffordOrHolds) {
  Board board(game);
  type(board, "1ba");
  EXPECT_EQ(board.typed(), "100.1") << "100.1 shares at 999 cost 99,999.90";
  type(board, "\n");
  EXPECT_EQ(game.stocks[0]->getOwned(), 100.1);
  EXPECT_GE(game.player.getCash(), 0);
  // The cost of a hundredth of a share, 9.99, bounds what may be left over; here 0.10 remains.
  // More than that would mean the key filled in too little.
  EXPECT_LT(game.player.getCash(), 999 * 0.01);
  type(board, "sa");
  EXPECT_EQ(board.typed(), "100.1");
  board.press(key::kEscape);

  game.stocks[1]->setOwned(1234567.25);
  type(board, "jsa");
  // The whole holding comes back digit for digit, without grouping commas or rounding, so that
  // selling it leaves no remainder.
  EXPECT_EQ(board.typed(), "1234567.25");
  board.press(key::kEscape);
  type(board, "jsa");
  EXPECT_EQ(board.typed(), "") << "nothing held, nothing filled in";
}

// Every price is paired with every figure, used as both cash and holding, and both trades are
// tried. The key may either fill in an amount that holds good or leave the prompt empty with a
// reason; a price of zero, inf or nan must not trap it.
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
            // `rfind` with position 0 tests for a prefix. Selling with nothing held is left out of
            // this check, as that opens no prompt which could carry a note.
            EXPECT_EQ(board.promptNote().rfind("Nothing to fill in: ", 0), 0u)
                << board.promptNote();
          }
        } else {
          // The amount is read back from the typed text, since that text is what Enter would
          // trade; digits lost in writing it would show here.
          const double amount = readNumber(board.typed())->value;
          if (trade == 'b') {
            // At a price of nan this comparison is false for any amount, so that case passes only
            // when nothing is filled in.
            EXPECT_LE(amount * price, figure) << board.typed();
          } else {
            EXPECT_EQ(amount, figure) << board.typed();
          }
        }
        // Esc closes the prompt, so that the next `b` or `s` is taken as a command and not as a
        // character of the amount.
        board.press(key::kEscape);
      }
    }
  }
}

// The same keys are played once in each locale, and the two saves and screens must come out byte
// for byte alike. Each pass also loads its own save while the locale is still set, which tests
// reading as well as writing.
TEST_F(BoardTest, NumbersAreWrittenAndReadWithAPointInEveryLocale) {
  TRADEVANE_SKIP_WITHOUT_COMMA_LOCALE();
  std::string saves[2], screens[2];
  const char* locales[] = {"C.UTF-8", kCommaLocale};
  for (int i = 0; i < 2; ++i) {
    const InLocale locale(locales[i]);
    ASSERT_TRUE(locale.set()) << locales[i];
    std::filesystem::remove(game.saveFile);
    std::ostringstream sink;
    Game played = anotherGame(sink);
    // Both passes need the same random sequence; without the same seed the prices would differ
    // between them and the comparisons at the end would fail for a reason that has nothing to do
    // with locales.
    std::srand(kSeed);
    Board board(played);
    type(board, "1b10.5\n");
    EXPECT_EQ(played.stocks[0]->getOwned(), 10.5) << locales[i];
    EXPECT_EQ(board.status(), "Bought 10.5 Witchcraft Company inc. for 10,489.50") << locales[i];
    EXPECT_EQ(screen(board).line(0).substr(0, 26), "Day 1       Cash 89,510.50") << locales[i];
    type(board, "jba\nn");  // the most of stock 2 that the cash buys, then a day
    // The purchase must have gone through for the comparisons below to test a computed, uneven
    // holding and not a zero.
    ASSERT_GT(played.stocks[1]->getOwned(), 0) << locales[i];
    screens[i] = screen(board).text();
    type(board, "q");
    ASSERT_TRUE(board.saved());
    saves[i] = readFile(game.saveFile);
    std::ostringstream resumed;
    Game continued = anotherGame(resumed);
    Board again(continued);
    type(again, "2");
    // Exact equality is meant: the save must hold enough digits to give back the very same double,
    // whichever decimal mark the locale uses.
    EXPECT_EQ(continued.stocks[0]->getOwned(), 10.5) << locales[i];
    EXPECT_EQ(continued.stocks[1]->getOwned(), played.stocks[1]->getOwned()) << locales[i];
    EXPECT_EQ(continued.player.getCash(), played.player.getCash()) << locales[i];
  }
  EXPECT_EQ(saves[1], saves[0]);
  EXPECT_EQ(screens[1], screens[0]);
}

// In floating point, zero times inf is nan, and one nan would spread through the holdings to the
// net worth. With nothing held the panel must therefore show 0.00 while the table shows the price
// as inf.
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
  // The worth is inf before and after the day, and inf minus inf is nan, so the change can't come
  // from a plain subtraction. It has to read as zero.
  EXPECT_NE(canvas.line(1).find("Today +0.00"), std::string::npos) << canvas.line(1);
  EXPECT_EQ(canvas.text().find("nan"), std::string::npos) << canvas.text();
}

// Money is rounded once, on the whole net worth: moving money between the
// cash and a holding at an unchanged price moves no figure by a cent.
TEST_F(BoardTest, ATradeAtAnUnchangedPriceMovesNoFigure) {
  // The prices are picked so that the parts fall between cents. Three shares at 33.335 are worth
  // 100.005 and leave 99,899.995 in cash; rounding each part by itself could make the sum differ
  // from 100,000.00 by a cent.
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
    // Price, cash and holding are set by hand because a real purchase would move the price, and
    // the test needs it unchanged.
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

// One game runs through a purchase, a refusal, sales, two days and a save. Prices used in an
// expected message are read before the keys that trade, as the message quotes the price the trade
// was made at, and a purchase moves it afterwards.
TEST_F(BoardTest, TheStatusLineSaysWhatHappened) {
  Board board(game);
  type(board, "1");
  EXPECT_EQ(game.history.prices(0).size(), 1u) << "day 1";
  type(board, "b10\n");
  EXPECT_EQ(board.status(), "Bought 10 Witchcraft Company inc. for 9,990.00");
  EXPECT_EQ(game.history.prices(0).size(), 1u) << "a purchase moves day 1's bar";
  EXPECT_EQ(game.stocks[0]->getOwned(), 10);

  type(board, "jjjjj");  // The Japanese Car inc.
  // Even a refused purchase moves the market, so this price must be read before the order is
  // typed, or the expected cost would be wrong.
  const double carPrice = game.stocks[5]->getvalue();
  type(board, "b10\n");
  EXPECT_EQ(board.status(),
            "Not enough cash: " + fullscreen::money(10 * carPrice) + " needed, 90,010.00 held");

  game.stocks[20]->setOwned(10);
  // The selection stands on slot 5, and 15 steps down bring it to slot 20, the Bank of Mars, given
  // shares just above so that there is something to sell.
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
  // Starting from zero means that only a rise can win, and the strict comparison keeps the lowest
  // slot on a tie. The assertion after the loop makes sure that some price did rise, as the
  // message needs a mover.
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
  // Its middle goes between words or folders where one is near: "…" follows
  // a blank or a slash, and what follows it began after one.
  const std::filesystem::path folders =
      dir.path() / "many words in the name of this folder here" / "and more words in this one too";
  std::filesystem::create_directories(folders);
  game.saveFile = (folders / "the save.txt").string();
  game.fileCalls.rename = [](const char*, const char*) { return errno = ENOSPC, -1; };
  type(board, "q");
  const std::string words = screen(board).line(22);
  const std::size_t cut = words.find("…");
  ASSERT_NE(cut, std::string::npos) << words;
  EXPECT_TRUE(words[cut - 1] == ' ' || words[cut - 1] == '/') << words;
  const std::string after = words.substr(cut + std::strlen("…"));
  const std::string status = board.status();
  ASSERT_GE(status.size(), after.size());
  const char before = status[status.size() - after.size() - 1];
  EXPECT_TRUE(before == ' ' || before == '/') << words;
  EXPECT_LE(cellsOf(words), 80) << words;
  EXPECT_EQ(words.substr(words.size() - std::strlen(std::strerror(ENOSPC))), std::strerror(ENOSPC))
      << words;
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

// The screen is drawn with and without the help at two sizes, and the box's edges are found from
// the drawing itself. After the help closes, the whole screen must equal the one drawn before it
// opened.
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
    // The row above "Keys" is read below as the box's top row, so the heading may not be on row 0.
    ASSERT_GT(top, 0);
    const int left = static_cast<int>(help.line(top).find("Keys")) - 2;
    int right = left;  // the box's last column, as its top row shows it
    while (right + 1 < width && help.at(top - 1, right + 1).style == Style::kStatus) ++right;
    EXPECT_GE(right - left + 1, 60);
    for (int row = top - 1; row < top + 15; ++row) {
      for (int column = left; column <= right; ++column) {
        EXPECT_EQ(help.at(row, column).style, Style::kStatus) << row << "," << column;
        // The range from 0x2500 to 0x259F holds Unicode's box drawing and block elements, the
        // characters that a chart or a frame beneath the help would leave behind.
        const char32_t glyph = help.at(row, column).glyph;
        EXPECT_TRUE(glyph < 0x2500 || glyph > 0x259F)
            << "no chart or box glyph shows through at " << row << "," << column;
      }
    }
    EXPECT_NE(plain.text(), help.text());
    // On the open board `n` would end the day, so it is a key whose effect could not go unnoticed
    // if it leaked through.
    type(board, "n");
    EXPECT_EQ(game.day, 1) << "the key that closes the help does nothing else";
    EXPECT_EQ(screen(board, width, height).text(), plain.text());
  }
}

TEST_F(BoardTest, ASmallTerminalSaysHowToLeaveAndTakesOnlyThoseKeys) {
  Board board(game);
  type(board, "1");
  // One size is a single column short of 80x24 and the other a single row short, so each limit is
  // tested while the other is met.
  for (const auto& [width, height] : {std::pair{79, 30}, std::pair{120, 23}}) {
    board.resize(width, height);
    const Canvas small = screen(board, width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_EQ(small.line(0), "Tradevane needs a terminal of at least 80x24;");
    EXPECT_EQ(small.line(1), "this one is " + size + ". Make it larger to play on,");
    EXPECT_EQ(small.line(2), "or press q to save and quit, x to quit.");
    // On a large enough terminal these keys would end a day and buy one share, and the day and the
    // holding show whether they were taken.
    type(board, "nb1\n");
    EXPECT_EQ(game.day, 1) << size << ": other keys wait for room";
    EXPECT_EQ(game.stocks[0]->getOwned(), 0) << size;
  }
  // x asks first, there too.
  type(board, "x");
  EXPECT_EQ(screen(board, 79, 30).line(3), "Quit without saving? y/n");
  // While the question is open `n` is its answer, so it neither ends the day nor leaves. The `q`
  // that follows then saves.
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
    // A key that does not leave must not choose either: `1` and `2` would start or continue a game
    // on a larger terminal, and here the chooser stays.
    EXPECT_EQ(small.phase() == Board::Phase::kChooser, !small.finished()) << keys;
  }
}

TEST_F(BoardTest, KeysGetAroundTheTable) {
  const struct {
    const char* keys;
    int height;
    int selected;  // slot
  } cases[] = {
      {"G", 24, 22},     {"Gg", 24, 0},        {"jjj", 24, 3},
      {"\x05", 24, 22},  {"\x05\x01", 24, 0},   // End, Home
      {"\x03", 24, 13},  {"\x03\x03", 24, 22},  // a page of 13 rows down
      {"\x03", 40, 22},  {"G\x02", 24, 9},      // a page up
      {"17\n", 24, 16},  {"7\n", 24, 6},       {"24\n", 24, 0},
      {"2\b3\n", 24, 2}, {"12\x1b", 24, 0},    {"1j", 24, 1},
      {"20\n", 24, 19},  {"09\n", 24, 8},      {"24\n5\n", 24, 4},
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
    if (std::string(c.keys) == "24\n5\n") {
      EXPECT_EQ(board.status(), "") << "a company chosen, the refusal goes";
    }
  }
  // The number being typed shows, with its keys.
  Board board(game);
  type(board, "11");
  const Canvas going = screen(board);
  EXPECT_GE(rowWith(going, "Go to company 1_"), 0) << going.text();
  EXPECT_GE(rowWith(going, "Enter go to"), 0);
}

// The rows above, in view and below add up to 23. At 24 rows 13 are in view: at the top 10 remain
// below, and with slot 12 selected it is 6 above and 4 below. A null mark in the table means that
// none may be drawn.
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
    // The two marks sit on different lines: the one for rows above on the table's heading, the one
    // for rows below at the right end of the chart's title. `layoutFor` finds those lines at each
    // height.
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
  // Fifteen digits fill the prompt to its limit, and with the long name the line has more to show
  // than 80 cells allow. Enter is not pressed, so the price used for the expected cost stays put.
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

// The same figure serves as price, holding and cash, so the products reach its square: 1e300
// shares at 1e300 overflow to inf. The day's change takes the figure negated, which adds a sign to
// the widest cases.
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
      // A gap is the cell just after a column's last one. The table's layout is built separately
      // for the same width, so the positions are known without reading them off the screen.
      for (std::size_t column = 0; column < fullscreen::companyColumns().size(); ++column)
        if (table.shows(column)) gaps.push_back(table.start(column) + table.width(column));
      gaps.pop_back();  // after the last column
      for (int row = 3; row < 3 + 23; ++row) {
        for (const int gap : gaps)
          EXPECT_EQ(canvas.at(row, gap).glyph, U' ') << what << " row " << row;
        const std::string line = canvas.line(row);
        // The company's name may be cut with an ellipsis, so the search starts after that column;
        // in the figures to its right a cut would hide digits.
        EXPECT_EQ(line.substr(static_cast<std::size_t>(table.start(fullscreen::kNameColumn + 1)))
                      .find("…"),
                  std::string::npos)
            << what << ": " << line;
      }
      for (int row = 0; row < 2; ++row) {
        // Not cut: every field whole, so the line ends as a figure ends.
        const std::string line = canvas.line(row);
        EXPECT_LE(cellsOf(line), width) << what;
        // The set holds the endings a whole field can have: a digit, a percent sign, a closing
        // bracket, a suffix, or the last letter of "inf".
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
  // Walking through every width catches a column that joins one cell too early or a name that
  // shrinks just as others join. The name is compared with its own width at 80 columns, with or
  // without news, because news makes it narrower from the start.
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
      // Exactly one of the two industry columns may be in the table: the short one gives way at
      // the same width at which the full one joins.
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
  // A company that a large trade weighs on moves by more; its industry's
  // range in the help stays the table's.
  game.stocks[0]->setChange(game.stocks[0]->getTotalstock() * 2);
  type(board, "?");
  const Canvas help = screen(board);
  EXPECT_GE(rowWith(help,
                    "Beverage -4..+6%, Automotive -29..+31%, RealEstate -9..+11%, "
                    "Bank -4..+6%"),
            0)
      << help.text();
  // Each line of the help ends inside its box, a blank of the box after it.
  for (const std::string text :
       {"the journal of trades", "the chart of net worth, and back",
        "Every purchase, even a refused one, moves the market.", "Any key closes this help."}) {
    const int row = rowWith(help, text);
    ASSERT_GE(row, 0) << text << "\n" << help.text();
    const std::string line = help.line(row);
    // `find` counts bytes while the canvas counts cells, so the text up to the end of the words is
    // measured in cells. The result is the column just after them.
    const int end = cellsOf(line.substr(0, line.find(text) + text.size()));
    ASSERT_LT(end, help.width()) << line;
    EXPECT_EQ(help.at(row, end).glyph, U' ') << line;
    EXPECT_EQ(help.at(row, end).style, Style::kStatus) << text << ": past the box\n" << line;
  }
}

// Buying three times on one day leaves one day in the history, and each day ended adds one, so
// three more make "days 1 to 4". At 24 rows the chart's title is on row 16, below the heading on
// row 2 and 13 companies.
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
  // A second game loaded from the save must show the same four days, so the history has to be
  // written with the save and not just kept in memory.
  Board again(continued);
  type(again, "2");
  EXPECT_EQ(continued.history.days(), 4u);
  EXPECT_EQ(rowWith(screen(again), "Witchcraft Company inc., days 1 to 4"), 16);
}

}  // namespace
}  // namespace tradevane::testing
