// The full-screen board playing a challenge: its news, its own save, its
// end, score and table.

#include "fullscreen/Status.h"
#include "game/Judgement.h"
#include "tests/BoardFixture.h"

namespace tradevane::testing {
namespace {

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
  EXPECT_GE(rowWith(summary, "Gain             " +
                                 fullscreen::signedMoney(netWorth(played) - kStartingCash) + " (" +
                                 fullscreen::figureIn(
                                     (netWorth(played) - kStartingCash) / kStartingCash * 100, 12,
                                     fullscreen::Figure::kPercent) +
                                 ")"),
            0)
      << summary.text();
  {
    // The chart from the row under its heading to the row above the status.
    const auto& worths = played.journal.worthByDay();
    const int heading = rowWith(summary, "Net worth, days 0 to 2");
    EXPECT_EQ(summary.line(heading + 1)
                  .rfind(fullscreen::money(*std::max_element(worths.begin(), worths.end())), 2),
              2u)
        << summary.text();
    EXPECT_NE(summary.line(summary.height() - 3)
                  .find(fullscreen::money(*std::min_element(worths.begin(), worths.end()))),
              std::string::npos)
        << summary.text();
  }
  EXPECT_GE(rowWith(summary, "Streak           no daily in a row"), 0)
      << "a daily of two days counts for no streak";
  ASSERT_TRUE(board.challengeEnd());
  const Hindsight& seen = board.challengeEnd()->hindsight;
  EXPECT_GE(rowWith(summary, "Passive          " + fullscreen::money(seen.bestPassive) +
                                 ", the best plan in hindsight (" + seen.bestPlan + ")"),
            0)
      << summary.text();
  // Bank of America was bought on its tip to rise, and rose.
  EXPECT_EQ(seen.tipsFollowed, 1);
  EXPECT_EQ(seen.tipsRight, 1);
  EXPECT_GE(rowWith(summary, "News             1 tip followed, 1 went your way"), 0)
      << summary.text();
  // The chances the letters were dealt, shown once the challenge is over.
  const Chances dealt = board.game().rules.chances(board.game().day - 1)[0];
  std::string letters = "Letters          ";
  for (int letter = 0; letter < kLetters; ++letter)
    letters += std::string(letter == 0 ? "" : ", ") + static_cast<char>('A' + letter) + " " +
               std::to_string(dealt[static_cast<std::size_t>(letter)]) + "%";
  EXPECT_GE(rowWith(summary, letters + ", the chances dealt"), 0) << summary.text();
  // Each day judged by what was held at its close; shown as a whole per cent.
  ASSERT_EQ(seen.days.size(), 2u);
  ASSERT_TRUE(seen.judgement);
  const std::string judged = fullscreen::judgementText(*seen.judgement);
  EXPECT_GE(rowWith(summary, "Judgement        " + judged +
                                 ": of the best move known each day, whatever the dice did"),
            0)
      << summary.text();
  const double gain = (netWorth(played) - 100000) / 1000;  // in percent
  // Too wide for 80 columns beside its label, it stands whole under it.
  const std::string share = "Tradevane 2026-12-14 (2 days): " +
                            fullscreen::figureIn(gain, 12, fullscreen::Figure::kPercent) +
                            ", judgement " + judged + ", first try ";
  const int shareRow = rowWith(summary, share);
  ASSERT_GE(shareRow, 1) << summary.text();
  EXPECT_EQ(summary.line(shareRow).rfind(share, 0), 0u) << "from the first column";
  EXPECT_EQ(summary.line(shareRow - 1), "Share");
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
  // Day by day: what was held at each close, the best move known, what the
  // holdings took of it; any other key goes back.
  type(board, "r");
  ASSERT_EQ(board.phase(), Board::Phase::kReview);
  const Canvas review = screen(board);
  for (std::size_t day = 0; day < 2; ++day) {
    const JudgedDay& judgedDay = seen.days[day];
    const int row = rowWith(review, "   " + std::to_string(day + 1) + "  Bank of America");
    ASSERT_GE(row, 0) << review.text();
    const std::string shown = review.line(row);
    EXPECT_NE(shown.find(", 1% in"), std::string::npos) << "one share, the rest cash: " << shown;
    const std::string best =
        judgedDay.bestSlot < 0 ? "cash" : played.stocks[judgedDay.bestSlot]->getName();
    EXPECT_NE(shown.find("  " + best), std::string::npos) << shown;
    EXPECT_NE(
        shown.find(std::to_string(std::lround(judgedDay.value / judgedDay.best * 100)) + "%  "),
        std::string::npos)
        << shown;
  }
  type(board, "\x1b");
  EXPECT_EQ(board.phase(), Board::Phase::kSummary);
  EXPECT_GE(rowWith(screen(board), "r day by day"), 0) << "the summary offers it";
  type(board, "\n");
  EXPECT_EQ(board.phase(), Board::Phase::kScores);
  const Canvas scores = screen(board);
  const int mine = rowWith(scores, fullscreen::money(netWorth(played)));
  ASSERT_EQ(mine, 2) << scores.text();
  EXPECT_EQ(scores.line(mine).rfind("  1.", 0), 0u);
  EXPECT_NE(scores.line(mine).find("first try, judgement " + judged), std::string::npos)
      << scores.line(mine);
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

// Where there is news, o sorts by tip too: the rises, then the falls, then
// the rest, each in number order, and the first rise selected; a fifth o
// goes back to numbers. The other orders pay the news no heed.
TEST_F(BoardTest, TheTippedCompaniesCanBeSortedTogether) {
  // Seed 5's first day tips rises and falls among one another.
  Board board(game, offerIn(dir.path(), 5, 5));
  type(board, "3");
  const Tips tips = board.tips();
  type(board, "14\nb3\n2\nb40\n7\nb9\n");
  type(board, "ooo");
  ASSERT_EQ(board.sortOrder(), SortOrder::kValue);
  const std::vector<int> byValue = board.rows();
  const auto valueOf = [&board](int slot) { return holdingValue(*board.game().stocks[slot]); };
  for (std::size_t row = 1; row < byValue.size(); ++row)
    EXPECT_GE(valueOf(byValue[row - 1]), valueOf(byValue[row])) << row;
  EXPECT_GT(valueOf(byValue[2]), 0) << "three companies held";
  type(board, "o");
  ASSERT_EQ(board.sortOrder(), SortOrder::kTip);
  EXPECT_EQ(board.status(), "Sorted by tip: rises, then falls");
  const std::vector<int> rows = board.rows();
  std::vector<int> expected;
  for (const Call kind : {Call::kRise, Call::kFall, Call::kNone})
    for (int slot = 0; slot < 23; ++slot)
      if (tips[static_cast<std::size_t>(slot)].call == kind) expected.push_back(slot);
  EXPECT_EQ(rows, expected);
  ASSERT_EQ(tips[static_cast<std::size_t>(rows[0])].call, Call::kRise);
  EXPECT_EQ(board.selected(), rows[0]);
  type(board, "o");
  EXPECT_EQ(board.sortOrder(), SortOrder::kNumber);
}

// `l` turns the chart into the letters' records day by day, the latest days
// that fit, each day's right of tipped for each letter as the rules count
// them ("-" where a letter tipped nothing), and the whole records at the
// right; again, back to the prices. Before any day has ended it says so; free play has no
// such view.
TEST_F(BoardTest, TheLettersRecordsShowDayByDay) {
  Board board(game, offerIn(dir.path(), 42, 30));
  type(board, "3l");
  EXPECT_GE(rowWith(screen(board), "Letters day by day, right of tipped: no day has ended yet"), 0)
      << screen(board).text();
  for (int day = 1; day < 15; ++day) type(board, "n");
  ASSERT_EQ(board.game().day, 15);
  const std::vector<LetterRecords> history = board.game().rules.history(15);
  ASSERT_EQ(history.size(), 14U);
  const Canvas canvas = screen(board);
  const int title = rowWith(canvas, "Letters day by day, right of tipped");
  ASSERT_GE(title, 0) << canvas.text();
  // At 80 columns, the letter, nine days of seven cells and the whole
  // record in nine: days 6 to 14.
  const auto cell = [](const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
  };
  const auto words = [](const LetterRecord& record) {
    return record.calls == 0 ? std::string("-")
                             : std::to_string(record.right) + "/" + std::to_string(record.calls);
  };
  std::string days = "  ";
  for (int day = 6; day <= 14; ++day) days += cell("day " + std::to_string(day), 7);
  EXPECT_EQ(canvas.line(title + 1), days + cell("so far", 9));
  bool silent = false;
  for (int letter = 0; letter < kLetters; ++letter) {
    std::string row = std::string(1, static_cast<char>('A' + letter)) + " ";
    for (int day = 6; day <= 14; ++day) {
      const LetterRecord& record =
          history[static_cast<std::size_t>(day - 1)][static_cast<std::size_t>(letter)];
      silent |= record.calls == 0;
      row += cell(words(record), 7);
    }
    row += cell(words(newsRecords(history)[static_cast<std::size_t>(letter)]), 9);
    EXPECT_EQ(canvas.line(title + 2 + letter).substr(0, row.size()), row);
  }
  EXPECT_TRUE(silent) << "a letter that tipped nothing on a day shown, for the \"-\"";
  type(board, "l");
  EXPECT_EQ(rowWith(screen(board), "Letters day by day"), -1);
  EXPECT_GE(rowWith(screen(board), ", days 1 to 15"), 0) << screen(board).text();
  Board free(game);
  type(free, "1l");
  EXPECT_EQ(rowWith(screen(free), "Letters day by day"), -1) << screen(free).text();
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
    std::string number(slot < 9 ? " " : "");
    number += std::to_string(slot + 1);
    number += ' ';
    int row = 3;
    while (row < 16 && canvas.line(row).rfind(number, 0) != 0) ++row;
    ASSERT_LT(row, 16) << canvas.text();
    const Tip tip = tips[static_cast<std::size_t>(slot)];
    const char32_t mark = tip.call == Call::kRise ? U'▲' : tip.call == Call::kFall ? U'▼' : U' ';
    const char32_t letter = tip.call == Call::kNone ? U' ' : U'A' + tip.letter;
    const int at = table.start(fullscreen::kTipColumn) + 1;
    EXPECT_EQ(canvas.at(row, at).glyph, mark) << canvas.line(row);
    EXPECT_EQ(canvas.at(row, at + 1).glyph, letter) << canvas.line(row);
    std::string words = tip.call == Call::kRise   ? "▲ by "
                        : tip.call == Call::kFall ? "▼ by "
                                                  : " by ";
    words += static_cast<char>('A' + tip.letter);
    words += ", no record yet";
    EXPECT_EQ(canvas.line(16).find(words) != std::string::npos, tip.call != Call::kNone)
        << canvas.line(16);
    rises += tip.call == Call::kRise;
    falls += tip.call == Call::kFall;
  }
  EXPECT_GT(rises, 0);
  EXPECT_GT(falls, 0);
  type(board, "?");
  const Canvas help = screen(board);
  EXPECT_GE(rowWith(help, "end the day: all 23 companies move"), 0) << help.text();
  EXPECT_GE(rowWith(help, "letters A to D: ▲B, B tips a rise at the day's end; ▼B, a fall."), 0)
      << help.text();
  EXPECT_GE(rowWith(help, "are right 95%, 90%, 60% and 10% of the time, dealt anew"), 0)
      << help.text();
  EXPECT_GE(
      rowWith(help, "Read a letter nearly always wrong backwards: its ▲ is a fall, its ▼ a rise."),
      0)
      << help.text();
  EXPECT_GE(rowWith(help,
                    "Beverage -4..+6%, Automotive -29..+31%, RealEstate -9..+11%, "
                    "Bank -4..+6%"),
            0)
      << help.text();
  // At 24 rows the whole help shows, the wide columns' lines too.
  board.resize(fullscreen::kInIssueFrom, 24);
  const Canvas wideHelp = screen(board, fullscreen::kInIssueFrom, 24);
  EXPECT_GE(rowWith(wideHelp, "In issue, Share:"), 0) << wideHelp.text();
  EXPECT_GE(rowWith(wideHelp, "listed with (shown only: it moves nothing)"), 0)
      << "whole, on a line of its own\n"
      << wideHelp.text();
  EXPECT_GE(rowWith(wideHelp, "Any key closes this help."), 0) << wideHelp.text();
  board.resize(80, 24);
  type(board, "?n");
  EXPECT_FALSE(board.tips() == tips) << "a new day, new news";

  Board free(game);
  type(free, "1?");
  const Canvas freeHelp = screen(free);
  EXPECT_EQ(rowWith(freeHelp, "Tip"), -1) << freeHelp.text();
  EXPECT_GE(rowWith(freeHelp, "end the day: stocks 2 to 23 move"), 0);
  EXPECT_TRUE(free.tips() == Tips{});
}

// After a few days each letter has a record: its tips so far, and how many
// came true by the moves the days' ends made. The chart's title gives the
// selected company's letter's, the help every letter's.
TEST_F(BoardTest, TheBoardShowsEachLettersRecordSoFar) {
  Board board(game, offerIn(dir.path(), 42, 30));
  type(board, "3");
  LetterRecords counted{};
  for (int day = 1; day <= 3; ++day) {
    const Tips tips = board.tips();
    std::array<double, 23> before{};
    for (int slot = 0; slot < 23; ++slot) before[slot] = board.game().stocks[slot]->getvalue();
    EXPECT_EQ(board.recordsFor(0), counted) << "before day " << day << " ends";
    type(board, "n");
    for (int slot = 0; slot < 23; ++slot) {
      const Tip& tip = tips[static_cast<std::size_t>(slot)];
      if (tip.call == Call::kNone) continue;
      LetterRecord& record = counted[static_cast<std::size_t>(tip.letter)];
      ++record.calls;
      const bool rose = board.game().stocks[slot]->getvalue() > before[slot];
      record.right += rose == (tip.call == Call::kRise) ? 1 : 0;
    }
  }
  ASSERT_EQ(board.game().day, 4);
  ASSERT_EQ(board.recordsFor(0), counted);
  int wrong = 0;
  for (const LetterRecord& record : counted) wrong += record.calls - record.right;
  EXPECT_GT(wrong, 0) << "seed 42 has a letter that misses in three days";

  const Tips tips = board.tips();
  for (int slot = 0; slot < 23; ++slot) {
    const Tip& tip = tips[static_cast<std::size_t>(slot)];
    if (tip.call == Call::kNone) continue;
    type(board, std::to_string(slot + 1) + "\n");
    const LetterRecord& record = counted[static_cast<std::size_t>(tip.letter)];
    const std::string words = std::string(tip.call == Call::kRise ? "▲" : "▼") + " by " +
                              static_cast<char>('A' + tip.letter) + ", " +
                              std::to_string(record.right) + " of " + std::to_string(record.calls) +
                              " right";
    EXPECT_NE(screen(board).line(16).find(words), std::string::npos) << screen(board).line(16);
  }
  // Every letter's record on the board itself, without the help: on a line
  // of its own under the chart's title where the title leaves no room, else
  // at its right.
  std::string all = "Right so far: ";
  for (int letter = 0; letter < kLetters; ++letter) {
    const LetterRecord& record = counted[static_cast<std::size_t>(letter)];
    all += std::string(letter == 0 ? "" : ", ") + static_cast<char>('A' + letter) + " " +
           std::to_string(record.right) + " of " + std::to_string(record.calls);
  }
  // The company's chart has a longer title than the net worth's.
  const struct {
    int width, height;
    bool worth;
    int title, row;
  } sizes[] = {{80, 24, false, 16, 17}, {80, 24, true, 16, 17},   {100, 30, false, 22, 23},
               {100, 30, true, 22, 22}, {132, 40, false, 26, 26}, {200, 60, true, 26, 26}};
  for (const auto& size : sizes) {
    board.resize(size.width, size.height);
    if (board.chartingWorth() != size.worth) type(board, "w");
    const Canvas canvas = screen(board, size.width, size.height);
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                 (size.worth ? ", net worth" : ""));
    EXPECT_EQ(rowWith(canvas, all), size.row) << canvas.text();
    EXPECT_EQ(canvas.line(size.row).find(all) == 0, size.row != size.title)
        << canvas.line(size.row);
    EXPECT_NE(canvas.line(size.title).find(size.worth ? "Net worth, days 1 to 4" : ", days 1 to 4"),
              std::string::npos)
        << canvas.line(size.title);
  }
}

// Where each industry has its own deal, the board reads a tip by its
// industry's records: the chart's title names the industry and gives its
// letters' records there, the tip its letter's, and the letters' view that
// industry's days; the help says how, and still fits 24 rows. The amount
// prompt's `a` fills in a third of net worth, and a purchase past it is
// refused in words.
TEST_F(BoardTest, NewsByIndustryIsReadByTheCompanysIndustryAndAPurchaseIsCapped) {
  Challenge challenge{42, 30};
  challenge.news = NewsRules::kByIndustry;
  std::filesystem::create_directories(dir.path() / "data");
  Board board(game, offerPractice(challenge, dir.path() / "data", false));
  type(board, "3nnn");
  ASSERT_EQ(board.game().day, 4);
  const std::vector<IndustryRecords> history = board.game().rules.industryHistory(4);
  const Tips tips = board.tips();
  for (const int slot : {0, 17}) {
    const auto industry = static_cast<std::size_t>(industryOfSlot(slot));
    const std::string name = board.game().stocks[slot]->getIndustry();
    LetterRecords own{};
    for (const IndustryRecords& day : history) addRecords(own, day[industry]);
    EXPECT_EQ(board.recordsFor(slot), own) << name;
    EXPECT_NE(own, pooled(history.back())) << "another industry's tips count elsewhere";
    type(board, std::to_string(slot + 1) + "\n");
    std::string line = "Right so far in " + name + ": ";
    for (int letter = 0; letter < kLetters; ++letter)
      line += std::string(letter == 0 ? "" : ", ") + static_cast<char>('A' + letter) + " " +
              std::to_string(own[static_cast<std::size_t>(letter)].right) + " of " +
              std::to_string(own[static_cast<std::size_t>(letter)].calls);
    Canvas canvas = screen(board, 132, 40);
    EXPECT_GE(rowWith(canvas, line), 0) << canvas.text();
    const Tip& tip = tips[static_cast<std::size_t>(slot)];
    if (tip.call != Call::kNone) {
      const LetterRecord& record = own[static_cast<std::size_t>(tip.letter)];
      EXPECT_GE(rowWith(canvas, std::string(" by ") + static_cast<char>('A' + tip.letter) + ", " +
                                    std::to_string(record.right) + " of " +
                                    std::to_string(record.calls) + " right"),
                0)
          << canvas.text();
    }
    type(board, "l");
    canvas = screen(board, 132, 40);
    EXPECT_GE(rowWith(canvas, "Letters in " + name + " day by day, right of tipped"), 0)
        << canvas.text();
    type(board, "l");
  }
  type(board, "?");
  board.resize(fullscreen::kInIssueFrom, 24);
  const Canvas help = screen(board, fullscreen::kInIssueFrom, 24);
  EXPECT_GE(rowWith(help, "are right 95%, 90%, 60% and 10%, dealt for each industry apart"), 0)
      << help.text();
  EXPECT_GE(rowWith(help, "from day 2, unannounced, each on any night at 10%."), 0) << help.text();
  EXPECT_GE(rowWith(help, "Buy at most a third of net worth into one company."), 0) << help.text();
  EXPECT_GE(rowWith(help, "Any key closes this help."), 0) << "the whole help\n" << help.text();
  board.resize(80, 24);
  type(board, "?");

  // Company 18 bought to a third of net worth, then a share more refused.
  const double worth = netWorth(board.game());
  const double price = board.game().stocks[17]->getvalue();
  type(board, "18\nba\n");
  const double bought = board.game().stocks[17]->getOwned();
  EXPECT_LE(bought * price, worth / 3);
  EXPECT_GT((bought + 1) * price, worth / 3);
  type(board, "b1\n");
  EXPECT_EQ(board.game().stocks[17]->getOwned(), bought);
  EXPECT_GE(rowWith(screen(board), "At most a third of net worth in one company"), 0)
      << screen(board).text();
  type(board, "ba");
  EXPECT_GE(rowWith(screen(board), "Nothing to fill in: a third held already"), 0)
      << screen(board).text();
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
  EXPECT_GE(rowWith(scores, "\\e]0;PWNED?"), 0) << scores.text();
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
  EXPECT_EQ(board.saveSummary().savedChallenge, offer.challenge);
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
// The review of a long challenge: every day that fits between the heading
// and the key bar, scrolled by the keys; a day all in the best move known
// took all of it, and a day that gave up much of it stands out.
TEST_F(BoardTest, TheReviewShowsEachDayAndScrolls) {
  const ChallengeOffer offer = offerIn(dir.path(), 9, 25);
  Board board(game, offer);
  type(board, "3");
  // Day 1 all in the best move that could be known, then cash to the end.
  const Game& played = board.game();
  const std::array<double, Max> growth =
      expectedGrowth(played.stocks, played.rules.tips(played.stocks, 1),
                     inEveryIndustry(letterTrust(played.rules.records(1))));
  const int best =
      static_cast<int>(std::max_element(growth.begin(), growth.end()) - growth.begin());
  type(board, std::to_string(best + 1) + "\nba\nn" + std::to_string(best + 1) + "\nsa\n");
  for (int day = 2; day <= 25; ++day) type(board, "n");
  ASSERT_EQ(board.phase(), Board::Phase::kSummary);
  const Hindsight& seen = board.challengeEnd()->hindsight;
  ASSERT_EQ(seen.days.size(), 25u);
  type(board, "r");
  const Canvas review = screen(board);
  const int first = rowWith(review, "   1  ");
  ASSERT_GE(first, 0) << review.text();
  const std::string took =
      std::to_string(std::lround(seen.days[0].value / seen.days[0].best * 100)) + "%";
  EXPECT_NE(review.line(first).find("  " + took + "  "), std::string::npos) << review.line(first);
  EXPECT_GT(seen.days[0].value / seen.days[0].best, 0.9) << "nearly all of it, whole shares";
  EXPECT_NE(review.at(first, 0).style, Style::kWarning) << "a day that took its best";
  // Every later day in cash, where a rise was there to take, gave it up.
  const int second = rowWith(review, "   2  cash");
  ASSERT_EQ(second, first + 1) << review.text();
  EXPECT_EQ(review.at(second, 0).style,
            seen.days[1].cost() > 0.005 ? Style::kWarning : Style::kNormal);
  // Rows down to the one above the status line; the key bar stays.
  const int last = review.height() - 3;
  EXPECT_EQ(review.line(last).rfind("  " + std::to_string(last - first + 1) + "  ", 0), 0u)
      << review.text();
  EXPECT_GE(rowWith(review, "↑↓/kj scroll"), review.height() - 1) << review.text();
  EXPECT_EQ(review.line(review.height() - 2).find('%'), std::string::npos)
      << "no day under the status line\n"
      << review.text();
  type(board, "j");
  EXPECT_EQ(screen(board).line(first).rfind("   2  cash", 0), 0u) << screen(board).text();
  type(board, "x");
  EXPECT_EQ(board.phase(), Board::Phase::kFinished) << "x leaves, as on the summary";
}

// Under the cap the review names the best known as its first company and
// how many more the best spreads over.
TEST_F(BoardTest, UnderTheCapTheReviewNamesTheBestCompaniesOfEachDay) {
  Board board(game, offerIn(dir.path(), 9, 3, NewsRules::kByIndustry));
  type(board, "3nnn");
  ASSERT_EQ(board.phase(), Board::Phase::kSummary);
  const Hindsight& seen = board.challengeEnd()->hindsight;
  ASSERT_EQ(seen.days.size(), 3u);
  type(board, "r");
  const Canvas review = screen(board, 100, 24);
  for (std::size_t day = 0; day < seen.days.size(); ++day) {
    const JudgedDay& judged = seen.days[day];
    ASSERT_GE(judged.bestSlot, 0) << "a rise to take each day";
    ASSERT_GT(judged.bestCompanies, 1) << "spread under the cap";
    const std::string best = board.game().stocks[judged.bestSlot]->getName() + " +" +
                             std::to_string(judged.bestCompanies - 1) + " ";
    const int row = rowWith(review, "   " + std::to_string(day + 1) + "  cash");
    ASSERT_GE(row, 0) << review.text();
    EXPECT_NE(review.line(row).find(best), std::string::npos) << review.line(row);
  }
}

// A challenge's journal gives the judgement of each trade's day once the
// day has ended, where the terminal has room (88 columns and more).
TEST_F(BoardTest, AChallengesJournalJudgesEachDayThatEnded) {
  const ChallengeOffer offer = todayIn(dir.path(), 3);
  Board board(game, offer);
  type(board, "3");
  type(board, std::string(17, 'j') + "b2\n");  // Bank of America, on day 1
  type(board, "n");
  type(board, "s1\n");  // and on day 2, not ended
  type(board, "t");
  ASSERT_EQ(board.daysJudged().size(), 1u);
  ASSERT_TRUE(board.daysJudged()[0]);
  const std::string judged = std::to_string(std::lround(*board.daysJudged()[0] * 100)) + "%";
  const Canvas wide = screen(board, 100);
  EXPECT_GE(rowWith(wide, "Judged"), 0) << wide.text();
  const int first = rowWith(wide, "    1 buy");
  ASSERT_GE(first, 0) << wide.text();
  EXPECT_EQ(wide.line(first).substr(wide.line(first).find_last_not_of(' ') + 1 - judged.size(),
                                    judged.size()),
            judged)
      << wide.line(first);
  const int second = rowWith(wide, "    2 sell");
  ASSERT_GE(second, 0) << wide.text();
  EXPECT_EQ(wide.line(second).find('%'), std::string::npos) << "today is not judged yet";
  EXPECT_EQ(rowWith(screen(board, 80), "Judged"), -1) << "no room at 80 columns";

  // Free play is not judged.
  std::ostringstream sink;
  Game freeGame = anotherGame(sink);
  Board free(freeGame);
  type(free, "1");
  type(free, "b1\nnt");
  EXPECT_TRUE(free.daysJudged().empty());
}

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
  // The trades end on the row above the status, which holds the status alone.
  EXPECT_NE(shown.line(shown.height() - 3).find(" buy "), std::string::npos) << shown.text();
  const std::string status = shown.line(shown.height() - 2);
  EXPECT_EQ(status.find_last_not_of(' ') + 1, board.status().size()) << shown.text();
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

}  // namespace
}  // namespace tradevane::testing
