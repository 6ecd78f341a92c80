// The built game with --full-screen on a pseudo-terminal, its screen read back
// through a terminal emulator: keys are typed once the screen shows what they
// answer.

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fullscreen/Terminal.h"
#include "game/ChallengeMarket.h"
#include "tests/CommaLocale.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

// The game with --full-screen and `more` arguments, working in `dir`.
Launch fullScreen(const std::filesystem::path& dir, std::vector<std::string> more = {}) {
  more.insert(more.begin(), "--full-screen");
  return Launch(dir, more);
}

#define EXPECT_SHOWN(terminal, shown) \
  ASSERT_TRUE((terminal).waitFor(shown)) << "never shown: " << (shown) << "\n" << (terminal).text()

TEST(FullScreenTerminalTest, PlaysSavesAndContinues) {
  TempDir dir;
  {
    Terminal terminal(fullScreen(dir.path()));
    ASSERT_TRUE(terminal.started());
    EXPECT_SHOWN(terminal, "2  Continue Game: no saved game yet");
    terminal.type("1");
    EXPECT_SHOWN(terminal, "Day 1       Cash 100,000.00");
    terminal.type("b10\r");
    EXPECT_SHOWN(terminal, "Bought 10 Witchcraft Company inc. for 9,990.00");
    EXPECT_SHOWN(terminal, "Cash 90,010.00");
    terminal.type("n");
    EXPECT_SHOWN(terminal, "Day 1: ");
    terminal.resize(20, 70);
    EXPECT_SHOWN(terminal, "this one is 70x20");
    terminal.type("n");  // waits for room: no day passes
    terminal.resize(30, 110);
    EXPECT_SHOWN(terminal, "Industry");
    EXPECT_SHOWN(terminal, "Day 2       Cash");
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_SHOWN(terminal, "Saved to Tradevane-Save.txt.");
    EXPECT_TRUE(terminal.givenBack());
  }
  Terminal terminal(fullScreen(dir.path()));
  EXPECT_SHOWN(terminal, "2  Continue Game: day 2 in Tradevane-Save.txt");
  terminal.type("\r");
  EXPECT_SHOWN(terminal, "Continued from Tradevane-Save.txt, day 2");
  EXPECT_SHOWN(terminal, "Day 2       Cash 90,010.00");
  terminal.type("\x03");  // Ctrl-C
  EXPECT_EQ(terminal.exitStatus(), 128 + SIGINT);
  EXPECT_SHOWN(terminal, "tradevane: SIGINT: the game was not saved.");
  EXPECT_TRUE(terminal.givenBack());
}

TEST(FullScreenTerminalTest, SavesToTheSaveFileItIsGiven) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "games");
  {
    Terminal terminal(fullScreen(dir.path(), {"--save-file=games/second.txt"}));
    EXPECT_SHOWN(terminal, "2  Continue Game: no saved game yet");
    terminal.type("1n");
    EXPECT_SHOWN(terminal, "Day 1: ");
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_SHOWN(terminal, "Saved to games/second.txt.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
  Terminal terminal(fullScreen(dir.path(), {"-f", "games/second.txt"}));
  EXPECT_SHOWN(terminal, "2  Continue Game: day 2 in games/second.txt");
}

TEST(FullScreenTerminalTest, KeysWaitForRoomOnATerminalTooNarrowOrTooLow) {
  // Too narrow but tall enough, and wide enough but too low.
  for (const auto& [rows, columns] : {std::pair{30, 79}, std::pair{23, 120}}) {
    SCOPED_TRACE(::testing::Message() << columns << "x" << rows);
    TempDir dir;
    Terminal terminal(fullScreen(dir.path()));
    EXPECT_SHOWN(terminal, "T R A D E V A N E");
    terminal.type("1");
    EXPECT_SHOWN(terminal, "Day 1 ");
    terminal.resize(rows, columns);
    EXPECT_SHOWN(terminal, "this one is " + std::to_string(columns) + "x" + std::to_string(rows));
    terminal.type("nn");  // no day passes
    terminal.settle(100);
    terminal.resize(24, 80);
    EXPECT_SHOWN(terminal, "Net worth");
    EXPECT_NE(terminal.text().find("Day 1 "), std::string::npos) << terminal.text();
    // There, q saves and quits.
    terminal.resize(rows, columns);
    EXPECT_SHOWN(terminal, "or press q to save and quit, x to quit.");
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_SHOWN(terminal, "Saved to Tradevane-Save.txt.");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
  }
}

TEST(FullScreenTerminalTest, AChallengePlayedToItsScoreTableAndListed) {
  TempDir dir;
  {
    Terminal terminal(Launch(dir.path(), {"--challenge", "--seed=42", "--days=3"}));
    EXPECT_SHOWN(terminal, "Practice 42, day 1 of 3");
    terminal.type("b5\r");
    EXPECT_SHOWN(terminal, "Bought 5 Witchcraft Company inc. for 4,995.00");
    terminal.type("n");
    EXPECT_SHOWN(terminal, "Day 1: ");
    terminal.type("s5\r");
    EXPECT_SHOWN(terminal, "Sold 5 Witchcraft Company inc.");
    terminal.type("nn");
    EXPECT_SHOWN(terminal, "Practice 42, 3 days: finished");
    EXPECT_SHOWN(terminal, "Rank             1 in this challenge, your first try");
    terminal.type("\r");
    EXPECT_SHOWN(terminal, "Practice 42, 3 days: the best ten");
    EXPECT_SHOWN(terminal, "first try");
    terminal.type("q");
    // The line to share, under the words of the ending.
    EXPECT_SHOWN(terminal, "Challenge finished.");
    EXPECT_SHOWN(terminal, "Tradevane practice 42 (3 days): ");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_TRUE(terminal.givenBack());
    // The start and three days' ends, each a block glyph (the emulator's
    // text shows a character past ASCII as '?').
    const std::string text = terminal.text();
    std::string line = text.substr(text.find("Tradevane practice 42"));
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line.substr(line.find(", first try ") + 12), "????") << line;
  }
  {
    // Where the locale has no UTF-8, the line is plain ASCII.
    Launch plain(dir.path(), {"--challenge", "--seed=4", "--days=1"});
    plain.with("LC_ALL", "C");
    Terminal terminal(plain);
    EXPECT_SHOWN(terminal, "Practice 4, day 1 of 1");
    terminal.type("n");
    EXPECT_SHOWN(terminal, "Practice 4, 1 day: finished");
    terminal.type("\rq");
    EXPECT_SHOWN(terminal, "Tradevane practice 4 (1 day): ");
    EXPECT_EQ(terminal.exitStatus(), 0);
    const std::string text = terminal.text();
    std::string line = text.substr(text.find("Tradevane practice 4"));
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    const std::string glyphs = line.substr(line.find(", first try ") + 12);
    EXPECT_EQ(glyphs.size(), 2u) << line;
    EXPECT_EQ(glyphs.find_first_not_of("_.,-=+*#"), std::string::npos) << line;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "tradevane" / "challenge-42-3.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
  const Outcome scores = run(Launch(dir.path(), {"--scores"}), "");
  EXPECT_EQ(scores.status, 0);
  EXPECT_EQ(scores.out.rfind("Practice challenge 42, 3 days\n  1.", 0), 0u) << scores.out;
  EXPECT_NE(scores.out.find("first try"), std::string::npos);
}

// A challenge's prices come from the game's own generator: with the C
// library's rand() and srand() replaced by others that draw other numbers, a
// challenge played the same way saves the same bytes; free play's market,
// which rand() moves, does change (so the replacement is in effect).
TEST(FullScreenTerminalTest, AChallengesMarketOwesNothingToTheCLibrarysRand) {
  const auto withOtherRand = [](Launch launch) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // A sanitizer's runtime would otherwise insist on being loaded first.
    return launch.with("LD_PRELOAD", TRADEVANE_OTHER_RAND)
        .with("ASAN_OPTIONS",
              std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0");
  };
  const auto challengeSave = [&withOtherRand](bool otherRand) {
    TempDir dir;
    const Launch launch(dir.path(), {"--challenge", "--seed=42", "--days=5"});
    Terminal terminal(otherRand ? withOtherRand(launch) : launch);
    EXPECT_TRUE(terminal.waitFor("Practice 42, day 1 of 5")) << terminal.text();
    terminal.type("b3\rnnn");
    EXPECT_TRUE(terminal.waitFor("Day 3: ")) << terminal.text();
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
    return readFile(dir.path() / "data" / "tradevane" / "challenge-42-5.txt");
  };
  const std::string own = challengeSave(false);
  ASSERT_NE(own.find("rules challenge 42 5"), std::string::npos) << own;
  EXPECT_EQ(challengeSave(true), own);

  const auto freeSave = [&withOtherRand](bool otherRand) {
    TempDir dir;
    const Launch launch(dir.path(), {"--seed=1"});
    EXPECT_EQ(run(otherRand ? withOtherRand(launch) : launch, "1\n4\n6\n").status, 0);
    return readFile(dir.path() / "Tradevane-Save.txt");
  };
  const std::string freePlay = freeSave(false);
  ASSERT_FALSE(freePlay.empty());
  EXPECT_NE(freeSave(true), freePlay);
}

// --date plays an earlier day's daily on its date's market; its score is
// the daily's, named by its date.
TEST(FullScreenTerminalTest, AnEarlierDaysDailyIsPlayedAndScoredAsThatDays) {
  TempDir dir;
  {
    Terminal terminal(Launch(dir.path(), {"--challenge", "--date=2026-12-10", "--days=1"}));
    EXPECT_SHOWN(terminal, "Daily 2026-12-10, day 1 of 1");
    terminal.type("n");
    EXPECT_SHOWN(terminal, "Daily 2026-12-10, 1 day: finished");
    terminal.type("\rq");
    EXPECT_SHOWN(terminal, "Tradevane 2026-12-10 (1 day): ");
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
  // Its save is named by its date, never by a seed that a practice could type.
  EXPECT_TRUE(
      std::filesystem::exists(dir.path() / "data" / "tradevane" / "daily-2026-12-10-1.txt"));
  const std::string seed = std::to_string(dailySeed(Date{2026, 12, 10}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "tradevane" /
                                       ("challenge-" + seed + "-1.txt")));
  const Outcome scores = run(Launch(dir.path(), {"--scores"}), "");
  EXPECT_EQ(scores.out.rfind("Daily challenge 2026-12-10, 1 day\n  1.", 0), 0u) << scores.out;
}

// Leaving with x says, once the terminal is given back, what was dropped in
// the words of the game's kind: a challenge keeps each day's end.
TEST(FullScreenTerminalTest, LeavingWithXSaysWhatWasDropped) {
  const struct {
    std::vector<std::string> options;
    const char* first;  // shown first
    const char* start;  // the key that starts the game there
    const char* left;
  } cases[] = {
      {{"--full-screen"}, "T R A D E V A N E", "1", "Left without saving."},
      {{"--challenge", "--seed=4", "--days=3"},
       "Practice 4, day 1 of 3",
       "",
       "Left; today's trades were dropped, each day's end is kept."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Terminal terminal(Launch(dir.path(), c.options));
    EXPECT_SHOWN(terminal, c.first);
    terminal.type(c.start);
    EXPECT_SHOWN(terminal, "Net worth 100,000.00");
    terminal.type("xy");
    EXPECT_EQ(terminal.exitStatus(), 0) << c.left;
    EXPECT_SHOWN(terminal, c.left);
    EXPECT_TRUE(terminal.givenBack()) << c.left;
  }
}

// A finished challenge whose save fails keeps its score, and the words on
// leaving say both.
TEST(FullScreenTerminalTest, AScoreKeptWhenTheLastSaveFailsIsSaidOnLeaving) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data" / "tradevane";
  // A folder where the challenge's save would go: nothing can replace it.
  std::filesystem::create_directories(data / "challenge-4-1.txt");
  Terminal terminal(Launch(dir.path(), {"--challenge", "--seed=4", "--days=1"}));
  EXPECT_SHOWN(terminal, "Practice 4, day 1 of 1");
  terminal.type("n");
  EXPECT_SHOWN(terminal, "Practice 4, 1 day: finished");
  EXPECT_SHOWN(terminal, "Save failed: ");
  terminal.type("\rq");
  EXPECT_SHOWN(terminal, "Score recorded; the game was not saved.");
  EXPECT_SHOWN(terminal, "Tradevane practice 4 (1 day): ");
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_EQ(readFile(data / "scores.tsv").rfind("4\t1\t100000\t", 0), 0u)
      << readFile(data / "scores.tsv");
}

// Begins a new game of free play on the board, which then holds the terminal.
void beginFreePlay(Terminal& terminal) {
  ASSERT_TRUE(terminal.started());
  EXPECT_SHOWN(terminal, "T R A D E V A N E");
  terminal.type("1");
  EXPECT_SHOWN(terminal, "Net worth 100,000.00");
  EXPECT_FALSE(terminal.givenBack()) << "the board has the terminal";
}

TEST(FullScreenTerminalTest, SignalsEndTheGameUnsavedAndGiveTheTerminalBack) {
  const struct {
    int number;
    const char* name;
    const char* typed;  // the key that sends it; sent with kill when none
  } cases[] = {
      {SIGTERM, "SIGTERM", nullptr},
      {SIGHUP, "SIGHUP", nullptr},
      {SIGQUIT, "SIGQUIT", nullptr},
      {SIGQUIT, "SIGQUIT", "\x1c"},  // Ctrl-backslash
  };
  for (const auto& c : cases) {
    TempDir dir;
    Terminal terminal(fullScreen(dir.path()));
    ASSERT_NO_FATAL_FAILURE(beginFreePlay(terminal));
    if (c.typed != nullptr) {
      terminal.type(c.typed);
    } else {
      terminal.signal(c.number);
    }
    EXPECT_EQ(terminal.exitStatus(), 128 + c.number) << c.name;
    EXPECT_SHOWN(terminal, std::string("tradevane: ") + c.name + ": the game was not saved.");
    EXPECT_TRUE(terminal.givenBack()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt")) << c.name;
  }
}

// A fault (sent here with kill, as the kernel would send it) ends the game by
// its signal, as it would have, but gives the terminal back first. Under the
// address sanitizer, which takes the faults it reports on, its report ends
// the game: with status 1, or by SIGABRT where ASAN_OPTIONS says to abort.
TEST(FullScreenTerminalTest, AFaultEndsTheGameByItsSignalAndGivesTheTerminalBack) {
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    std::vector<int> endings = {128 + fault};
#ifdef TRADEVANE_ADDRESS_SANITIZER
    if (fault != SIGILL && fault != SIGABRT) endings = {1, 128 + SIGABRT};
#endif
    TempDir dir;
    Terminal terminal(fullScreen(dir.path()));
    ASSERT_NO_FATAL_FAILURE(beginFreePlay(terminal));
    terminal.signal(fault);
    const int status = terminal.exitStatus();
    EXPECT_NE(std::find(endings.begin(), endings.end(), status), endings.end())
        << strsignal(fault) << ": " << status;
    EXPECT_TRUE(terminal.givenBack()) << strsignal(fault);
  }
}

// A score table locked by another program: SIGTERM while the last day's end
// waits for it ends the game at once and gives the terminal back.
TEST(FullScreenTerminalTest, ASignalWhileTheScoreTableIsBusyEndsTheGame) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data" / "tradevane";
  std::filesystem::create_directories(data);
  const int lock = ::open((data / "scores.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // held here, in another process than the game
  Terminal terminal(Launch(dir.path(), {"--challenge", "--seed=4", "--days=1"}));
  EXPECT_SHOWN(terminal, "Practice 4, day 1 of 1");
  terminal.type("n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // waiting for the lock
  const auto sent = std::chrono::steady_clock::now();
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.exitStatus(), 128 + SIGTERM);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 2.5)
      << "no longer than the lock's wait";
  EXPECT_TRUE(terminal.givenBack());
  ::close(lock);
}

TEST(FullScreenTerminalTest, TheEndOfInputGivesTheTerminalBack) {
  TempDir dir;
  Terminal::Options ownInput;
  ownInput.ownInput = true;
  Terminal terminal(fullScreen(dir.path()), ownInput);
  ASSERT_TRUE(terminal.started());
  EXPECT_SHOWN(terminal, "T R A D E V A N E");
  terminal.hangUpInput();
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_SHOWN(terminal, "End of input: the game was not saved.");
  EXPECT_TRUE(terminal.givenBack());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
}

TEST(FullScreenTerminalTest, CtrlZStopsTheGameAndFgRedrawsTheBoard) {
  TempDir dir;
  Terminal::Options job;
  job.asAJob = true;
  Terminal terminal(fullScreen(dir.path()), job);
  ASSERT_TRUE(terminal.started());
  EXPECT_SHOWN(terminal, "T R A D E V A N E");
  terminal.type("1b10\r");
  EXPECT_SHOWN(terminal, "Cash 90,010.00");
  ASSERT_TRUE(terminal.suspend()) << terminal.text();
  EXPECT_TRUE(terminal.givenBack()) << "a stopped game leaves the terminal to the shell";
  terminal.resumeJob();
  EXPECT_SHOWN(terminal, "Cash 90,010.00");
  EXPECT_FALSE(terminal.givenBack()) << "the board is back";
  terminal.type("n");
  EXPECT_SHOWN(terminal, "Day 1: ");
  terminal.type("q");
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_TRUE(terminal.givenBack());
}

TEST(FullScreenTerminalTest, ATerminalThatCannotMoveTheCursorIsRefused) {
  const struct {
    const char* term;
    const char* message;
  } cases[] = {
      {"dumb", "tradevane: --full-screen needs a terminal that can move the cursor (TERM)"},
      {"no-such-terminal", "tradevane: --full-screen cannot drive this terminal (TERM)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Terminal terminal(fullScreen(dir.path()).with("TERM", c.term));
    ASSERT_TRUE(terminal.started());
    EXPECT_EQ(terminal.exitStatus(), 2) << c.term;
    EXPECT_SHOWN(terminal, c.message);
    EXPECT_TRUE(terminal.givenBack()) << c.term;
  }
}

TEST(FullScreenTerminalTest, TheSameKeysSaveTheSameFileInACommaDecimalLocale) {
  TRADEVANE_SKIP_WITHOUT_COMMA_LOCALE();
  std::string saves[2];
  const char* locales[] = {"C.UTF-8", kCommaLocale};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    Terminal terminal(fullScreen(dir.path(), {"--seed=7"}).with("LC_ALL", locales[i]));
    ASSERT_TRUE(terminal.started());
    EXPECT_SHOWN(terminal, "T R A D E V A N E");
    terminal.type("1b10.5\r");
    EXPECT_SHOWN(terminal, "Bought 10.5 Witchcraft Company inc. for 10,489.50");
    EXPECT_SHOWN(terminal, "Cash 89,510.50");
    terminal.type("jba\r");
    EXPECT_SHOWN(terminal, "Bought ");
    terminal.type("nq");
    EXPECT_EQ(terminal.exitStatus(), 0) << locales[i];
    saves[i] = readFile(dir.path() / "Tradevane-Save.txt");
    EXPECT_NE(saves[i].find("\nWitchcraft Company inc.\n"), std::string::npos) << locales[i];
    EXPECT_NE(saves[i].find("\n121120\n0.01\n10.5\n"), std::string::npos)
        << locales[i] << "\n"
        << saves[i].substr(0, 100);
    EXPECT_EQ(saves[i].find(','), std::string::npos) << locales[i];
  }
  EXPECT_EQ(saves[1], saves[0]);
}

TEST(CursesSessionTest, AnExceptionGivesTheTerminalBack) {
  int master = -1, slave = -1;
  winsize size{24, 80, 0, 0};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const std::string oldTerm = std::getenv("TERM") != nullptr ? std::getenv("TERM") : "";
  ::setenv("TERM", "xterm-256color", 1);
  std::FILE* out = ::fdopen(::dup(slave), "w");
  std::FILE* in = ::fdopen(::dup(slave), "r");
  termios during{};
  try {
    const fullscreen::CursesSession session(out, in);
    ASSERT_TRUE(session.started());
    mvaddstr(0, 0, "the board");
    refresh();
    ::tcgetattr(slave, &during);
    throw std::runtime_error("a fault");
  } catch (const std::runtime_error&) {
  }
  if (oldTerm.empty()) {
    ::unsetenv("TERM");
  } else {
    ::setenv("TERM", oldTerm.c_str(), 1);
  }
  std::fflush(out);
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_FALSE(during.c_lflag & ICANON) << "curses had the terminal";
  EXPECT_TRUE((after.c_lflag & ICANON) && (after.c_lflag & ECHO)) << "and gave it back";
  std::string written;
  char buffer[8192];
  pollfd ready{master, POLLIN, 0};
  for (ssize_t n; ::poll(&ready, 1, 100) > 0 && (n = ::read(master, buffer, sizeof buffer)) > 0;)
    written.append(buffer, static_cast<std::size_t>(n));
  const std::size_t board = written.find("the board");
  ASSERT_NE(board, std::string::npos);
  EXPECT_NE(written.find("\x1b[?1049l", board), std::string::npos) << "off the alternate screen";
  EXPECT_NE(written.find("\x1b[?25h", board), std::string::npos) << "the cursor shown";
  std::fclose(out);
  std::fclose(in);
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace tradevane::testing
