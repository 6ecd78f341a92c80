// The full-screen board playing a league's round against a server that
// answers as the test says.

#include <tuple>

#include "fullscreen/Format.h"
#include "tests/BoardFixture.h"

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
  void askToJoin() override { asked.push_back(0); }
  // The next answer given in advance, or none while `out` holds it back.
  std::optional<LeagueAnswer> answer() override {
    if (out) return std::nullopt;
    if (answers.empty())
      return LeagueAnswer{LeagueAnswer::Outcome::kUnreachable, std::nullopt, "no answer", {}};
    LeagueAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<LeagueAnswer> answers;
  bool out = false;  // the request is out: no answer yet
  std::vector<std::pair<int, DayTrade>> trades;
  std::vector<int> asked;  // the days whose next was asked for (0: to join)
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
  told.tips[4] = {Call::kRise, 2};
  told.records[0][2] = {7, 5};
  told.closes = kNoon + std::chrono::minutes(7) * day;
  return told;
}

LeagueAnswer answered(const LeagueRun& told) {
  return {LeagueAnswer::Outcome::kAnswered, told, "", {}};
}

// In a round whose industries have deals of their own, a tip is read by its
// industry's records as the server sends them; from a server that sends
// them over every industry alone, by those, and the board names no
// industry.
TEST_F(BoardTest, ALeaguesRecordsByIndustryAreReadByTheCompanysIndustry) {
  for (const bool byIndustry : {true, false}) {
    SCOPED_TRACE(byIndustry ? "records by industry" : "an older server's");
    LeagueRun told = toldOn(1);
    told.date = "2027-01-11";
    told.tips[17] = {Call::kRise, 2};  // Bank of America, by C
    told.records = {};
    told.records[byIndustry ? 3 : 0][2] = {7, 5};
    told.byIndustry = byIndustry;
    FakeLeague league;
    Board board(league, told);
    board.tick(kNoon);
    ASSERT_TRUE(board.game().rules.dealsByIndustry());
    type(board, "18\n");
    const Canvas shown = screen(board, 132, 40);
    EXPECT_NE(rowWith(shown, "▲ by C, 5 of 7 right"), -1) << shown.text();
    EXPECT_NE(rowWith(shown, byIndustry ? "Right so far in Bank: A 0 of 0, B 0 of 0, C 5 of 7"
                                        : "Right so far: A 0 of 0, B 0 of 0, C 5 of 7"),
              -1)
        << shown.text();
  }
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
  EXPECT_EQ(board.tips()[4], (Tip{Call::kRise, 2})) << "the server's news";
  type(board, "5\n");
  EXPECT_NE(rowWith(screen(board), "▲ by C, 5 of 7 right"), -1) << "the server's record";
  type(board, "1\n");
  // The letters day by day are the server's too, its last days ending the
  // day before the one open.
  {
    LeagueRun later = toldOn(4);
    later.byDay = {{}, {}, {}};
    later.byDay[1][0][2] = {3, 2};
    later.byDay[2][0][2] = {4, 3};
    later.records[0][2] = {7, 5};
    FakeLeague other;
    Board letters(other, later);
    letters.tick(kNoon);
    type(letters, "l");
    const Canvas shown = screen(letters);
    const int title = rowWith(shown, "Letters day by day, right of tipped");
    ASSERT_GE(title, 0) << shown.text();
    EXPECT_EQ(shown.line(title + 1), "    day 1  day 2  day 3   so far");
    EXPECT_EQ(shown.line(title + 4), "C       -    2/3    3/4      5/7");
  }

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
      {LeagueAnswer::Outcome::kRefused, std::nullopt, "the league says not enough cash", {}});
  type(board, "b5\n");
  EXPECT_EQ(board.status(), "Not traded: the league says not enough cash");
  league.answers.push_back({LeagueAnswer::Outcome::kUnreachable,
                            std::nullopt,
                            "cannot reach the league at http://x (timed out)",
                            {}});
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

// A trade the league refuses at the close keeps its refusal on the status
// line through the close, until a key is pressed: the day's result does not
// cover it as if the trade were made.
TEST_F(BoardTest, ATradeRefusedAtTheCloseSaysSoUntilAKey) {
  FakeLeague league;
  Board board(league, toldOn(1));
  board.tick(kNoon + std::chrono::seconds(7 * 60 - 1));
  league.answers.push_back({LeagueAnswer::Outcome::kRefused,
                            std::nullopt,
                            "day 1 is not open: day 2 is, until 12:14:00",
                            {}});
  type(board, "b1\n");
  const std::string refused = "Not traded: day 1 is not open: day 2 is, until 12:14:00";
  EXPECT_EQ(board.status(), refused);
  league.answers.push_back(answered(toldOn(2)));
  board.tick(kNoon + std::chrono::minutes(7));
  EXPECT_EQ(board.game().day, 2) << "the next day is taken";
  EXPECT_EQ(board.status(), refused) << "and the refusal still shows";
  type(board, "j");
  league.answers.push_back(answered(toldOn(3)));
  board.tick(toldOn(2).closes);
  EXPECT_EQ(board.game().day, 3);
  EXPECT_EQ(board.status().rfind("Day 2: ", 0), 0u) << "a key was pressed: " << board.status();

  // A refusal that the wait for the next day has replaced holds back no
  // day's result.
  league.answers.push_back({LeagueAnswer::Outcome::kRefused, std::nullopt, "refused", {}});
  type(board, "b1\n");
  EXPECT_EQ(board.status(), "Not traded: refused");
  board.tick(toldOn(3).closes);
  EXPECT_EQ(board.status().rfind("Day 3 has closed; waiting for the league", 0), 0u)
      << board.status();
  league.answers.push_back(answered(toldOn(4)));
  board.tick(toldOn(3).closes + std::chrono::seconds(2));
  EXPECT_EQ(board.game().day, 4);
  EXPECT_EQ(board.status().rfind("Day 3: ", 0), 0u) << board.status();
}

// A round not open yet is counted down to at any size, joined when it
// opens (asked again a little later while it cannot be), and played; q
// leaves before.
TEST_F(BoardTest, ALeaguesRoundNotOpenYetIsCountedDownToAndJoined) {
  FakeLeague league;
  const Time opens = kNoon + std::chrono::minutes(5);
  Board board(league, "2026-12-14", opens);
  EXPECT_EQ(board.phase(), Board::Phase::kWaiting);
  board.tick(kNoon);
  for (const auto& [width, height] : {std::pair{80, 24}, std::pair{50, 8}}) {
    board.resize(width, height);
    const Canvas canvas = screen(board, width, height);
    EXPECT_NE(rowWith(canvas, "League 2026-12-14 opens in 05:00"), -1) << canvas.text();
  }
  board.resize(80, 24);
  // The countdown, and the keys on the row under it, from the left edge.
  const Canvas waiting = screen(board);
  const int heading = rowWith(waiting, "League 2026-12-14 opens in 05:00, at 12:05:00 UTC");
  ASSERT_NE(heading, -1) << waiting.text();
  EXPECT_EQ(waiting.line(heading).find("League"), 0u);
  EXPECT_EQ(waiting.line(heading + 1).find("The board opens with it; q or x leaves now."), 0u)
      << waiting.text();
  type(board, "b1\nnj?");
  EXPECT_EQ(board.phase(), Board::Phase::kWaiting) << "nothing to play yet";
  EXPECT_TRUE(league.trades.empty());
  board.tick(opens - std::chrono::seconds(1));
  EXPECT_TRUE(league.asked.empty());
  board.tick(opens);
  EXPECT_EQ(league.asked, std::vector<int>{0});
  EXPECT_EQ(board.status(), "The round has opened; joining it: no answer");
  const Canvas joining = screen(board);
  EXPECT_EQ(joining.line(heading + 3).find("The round has opened; joining it: no answer"), 0u)
      << "two rows under the keys, from the left edge\n"
      << joining.text();
  board.tick(opens + std::chrono::seconds(1));
  EXPECT_EQ(league.asked.size(), 1u) << "asked again a little later, not at every tick";
  league.answers.push_back(answered(toldOn(1)));
  board.tick(opens + std::chrono::seconds(2));
  EXPECT_EQ(league.asked, (std::vector<int>{0, 0}));
  EXPECT_EQ(board.phase(), Board::Phase::kPlaying);
  EXPECT_EQ(board.status(),
            "League 2026-12-14: day 1 of 30; each trade goes to the league as it is made");
  EXPECT_EQ(board.game().day, 1);
  EXPECT_EQ(board.game().stocks[3]->getvalue(), toldOn(1).prices[3]);
  EXPECT_NE(rowWith(screen(board), "League, day 1 of 30, closes in"), -1) << screen(board).text();

  Board left(league, "2026-12-15", opens);
  type(left, "q");
  EXPECT_TRUE(left.finished());
  EXPECT_EQ(left.status(), "Left before League 2026-12-15 opened");
  EXPECT_NE(rowWith(screen(left), "Left before League 2026-12-15 opened"), -1)
      << "drawn without a game";
}

// At a close the account is the league's: one changed elsewhere (another
// terminal with the same token, a restore) replaces the board's, and the
// status line says so; one that agrees gives the day's result.
TEST_F(BoardTest, TheAccountAtACloseIsTheLeagues) {
  FakeLeague league;
  Board board(league, toldOn(1));
  board.tick(kNoon);
  LeagueRun elsewhere = toldOn(2, 55000);
  elsewhere.held[6] = 4;
  league.answers.push_back(answered(elsewhere));
  board.tick(toldOn(1).closes);
  EXPECT_EQ(board.game().day, 2);
  EXPECT_EQ(board.game().player.getCash(), 55000);
  EXPECT_EQ(board.game().stocks[6]->getOwned(), 4);
  EXPECT_EQ(board.status(),
            "Day 2: the league's account differs from this board's, and is shown: cash 55,000.00");
  league.answers.push_back(answered(toldOn(3, 55000)));
  LeagueRun same = toldOn(3, 55000);
  same.held[6] = 4;
  league.answers.back() = answered(same);
  board.tick(toldOn(2).closes);
  EXPECT_EQ(board.game().day, 3);
  EXPECT_EQ(board.status().rfind("Day 2: ", 0), 0u) << "agreeing: " << board.status();
  EXPECT_EQ(board.status().find("differs"), std::string::npos) << board.status();
}

// What a board shows of a run's past: its journal, its net worth by day,
// what each holding cost and each day's prices.
void expectSamePast(const Game& one, const Game& other) {
  const auto& entries = one.journal.entries();
  ASSERT_EQ(entries.size(), other.journal.entries().size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const JournalEntry &a = entries[i], &b = other.journal.entries()[i];
    EXPECT_EQ(std::tie(a.day, a.buying, a.slot, a.shares, a.price, a.cashAfter, a.gain),
              std::tie(b.day, b.buying, b.slot, b.shares, b.price, b.cashAfter, b.gain))
        << "trade " << i;
  }
  EXPECT_EQ(one.journal.worthByDay(), other.journal.worthByDay());
  ASSERT_EQ(one.history.days(), other.history.days());
  for (int slot = 0; slot < Max; ++slot) {
    EXPECT_EQ(one.journal.cost(slot), other.journal.cost(slot)) << slot;
    EXPECT_EQ(one.history.prices(slot), other.history.prices(slot)) << slot;
    EXPECT_EQ(one.stocks[slot]->getOwned(), other.stocks[slot]->getOwned()) << slot;
  }
  EXPECT_EQ(one.player.getCash(), other.player.getCash());
  EXPECT_EQ(one.day, other.day);
}

// A player who comes back finds the round as they left it: the past the
// league keeps, played again, is what the board showed. A close after trades
// made elsewhere takes them, journal and all.
TEST_F(BoardTest, ARunTakenUpAgainShowsThePastAsItWasLeft) {
  FakeLeague league;
  Board left(league, toldOn(1));
  left.tick(kNoon);
  LeagueRun run = toldOn(1);
  const auto trade = [&](const std::string& keys, int slot, double shares) {
    const bool buying = keys[0] == 'b';
    const double price = run.prices[static_cast<std::size_t>(slot)];
    run.cash = buying ? run.cash - shares * price : run.cash + shares * price;
    run.held[static_cast<std::size_t>(slot)] += buying ? shares : -shares;
    run.trades = run.trades < 0 ? 1 : run.trades + 1;
    league.answers.push_back(answered(run));
    type(left, keys);
  };
  const auto close = [&](int day) {
    LeagueRun next = toldOn(day, run.cash);
    next.held = run.held;
    next.trades = run.trades;
    run = next;
    league.answers.push_back(answered(run));
    left.tick(toldOn(day - 1).closes);
    ASSERT_EQ(left.game().day, day) << left.status();
  };
  trade("b10\n", 0, 10);
  type(left, "4\n");
  trade("b5\n", 3, 5);
  close(2);
  type(left, "1\n");
  trade("s4\n", 0, 4);
  close(3);
  ASSERT_EQ(left.game().journal.entries().size(), 3u);

  LeaguePast past;
  for (int day = 1; day <= 3; ++day) past.prices.push_back(toldOn(day).prices);
  past.trades = {{1, {0, true, 10}}, {1, {3, true, 5}}, {2, {0, false, 4}}};
  FakeLeague again;
  const Board back(again, run, past);
  expectSamePast(left.game(), back.game());
  EXPECT_EQ(back.status().find("add up"), std::string::npos) << back.status();
  // Unrealised: what the holdings are worth above their cost.
  EXPECT_NE(back.game().journal.cost(3), 5 * run.prices[3]);

  // Trades made elsewhere on day 3: at the close the board takes the past
  // the league keeps with the next day.
  LeaguePast later = past;
  later.prices.push_back(toldOn(4).prices);
  later.trades.push_back({3, {6, true, 2}});
  LeagueRun fourth = toldOn(4, run.cash - 2 * toldOn(3).prices[6]);
  fourth.held = run.held;
  fourth.held[6] = 2;
  fourth.trades = run.trades + 1;
  LeagueAnswer elsewhere = answered(fourth);
  elsewhere.past = later;
  league.answers.push_back(elsewhere);
  left.tick(toldOn(3).closes);
  ASSERT_EQ(left.game().day, 4);
  EXPECT_EQ(left.game().journal.entries().back().slot, 6);
  EXPECT_EQ(left.status().rfind("Day 4: the league's account differs", 0), 0u) << left.status();
  FakeLeague third;
  expectSamePast(left.game(), Board(third, fourth, later).game());

  // A past that does not come to the account told: the account is the
  // league's, and the board says so.
  LeaguePast wrong = past;
  wrong.trades[2].trade.shares = 40;  // more than held
  const Board doubtful(again, run, wrong);
  EXPECT_EQ(doubtful.game().player.getCash(), run.cash);
  EXPECT_EQ(doubtful.game().stocks[0]->getOwned(), 6);
  EXPECT_EQ(doubtful.status(),
            "Day 3: the league's trades of this run do not add up to its account, which is shown: "
            "cash " +
                fullscreen::money(run.cash));
  LeaguePast otherPrices = past;
  otherPrices.prices[1][0] *= 2;  // the day-2 sale at another price: the same holdings
  const Board priced(again, run, otherPrices);
  EXPECT_EQ(priced.game().player.getCash(), run.cash);
  EXPECT_NE(priced.status().find("do not add up"), std::string::npos) << priced.status();
  LeaguePast shortOfADay = past;  // no prices for the day open: no past to play
  shortOfADay.prices.pop_back();
  const Board unplayable(again, run, shortOfADay);
  EXPECT_NE(unplayable.status().find("do not add up"), std::string::npos) << unplayable.status();
  EXPECT_EQ(unplayable.game().player.getCash(), run.cash);
  EXPECT_TRUE(unplayable.game().journal.entries().empty());
  LeaguePast unplayed = past;  // trades of a day not played, that come to nothing
  unplayed.trades.push_back({5, {2, true, 1}});
  unplayed.trades.push_back({5, {2, false, 1}});
  EXPECT_NE(Board(again, run, unplayed).status().find("do not add up"), std::string::npos);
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
// second quit: nothing here is lost. So on a terminal too small to play on.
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
    EXPECT_NE(
        rowWith(help, "Prices move at each close; a trade in its last second may arrive too late."),
        -1)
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

TEST_F(BoardTest, ALeaguesRoundOnATerminalTooSmallLeavesByQOrX) {
  for (const char* keys : {"q", "x"}) {
    FakeLeague league;
    Board board(league, toldOn(3));
    board.tick(kNoon);
    board.resize(60, 20);
    const Canvas small = screen(board, 60, 20);
    EXPECT_EQ(small.line(2), "or press q to quit.") << small.text();
    type(board, keys);
    EXPECT_EQ(board.phase(), Board::Phase::kFinished) << keys;
    EXPECT_EQ(board.status(), "Left League 2026-12-14 on day 3; every trade made is the league's");
    const Canvas left = screen(board, 60, 20);  // drawn once more on the way out
    EXPECT_EQ(left.line(0), "Tradevane needs a terminal of at least 80x24;") << left.text();
    EXPECT_FALSE(std::filesystem::exists(game.saveFile));
  }
}

}  // namespace
}  // namespace tradevane::testing
