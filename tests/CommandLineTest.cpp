// The built game's command line: its options, their errors, and the exit
// status when standard output cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "game/Dates.h"
#include "stocks/Stock.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

// Without a newline `find` gives npos and `substr` then takes the whole text, so a stream that
// printed nothing compares equal to "".
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs the game in `dir` with `args` and `input` on standard input.
Outcome runGame(const std::filesystem::path& dir, const std::vector<std::string>& args,
                const std::string& input) {
  return run(Launch(dir, args), input);
}

// The files a run left in `dir`.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  // Bare names of the direct entries, subdirectories included. The order is whatever the file
  // system gives, so callers compare only an empty list or a single name; a test expecting several
  // names would have to sort them first.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename());
  return names;
}

TEST(CommandLineTest, OptionsAndTheirErrors) {
  const std::string usage = "Usage: tradevane [OPTION]...";
  const std::string version = "tradevane " TRADEVANE_VERSION;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // the first line of each
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--vers"}, 0, version, ""},
      {{"--seed=7", "--help"}, 0, usage, ""},
      {{"--foo"}, 2, "", "tradevane: unknown or ambiguous option '--foo'"},
      {{"--s=1"}, 2, "", "tradevane: unknown or ambiguous option '--s'"},
      {{"-z"}, 2, "", "tradevane: unknown option '-z'"},
      {{"--help=x"}, 2, "", "tradevane: option '--help' takes no argument"},
      {{"--seed"}, 2, "", "tradevane: option '--seed' needs an argument"},
      {{"-f"}, 2, "", "tradevane: option '-f' needs an argument"},
      {{"--save-file"}, 2, "", "tradevane: option '--save-file' needs an argument"},
      {{"--save-file="}, 2, "", "tradevane: the save file name is empty"},
      {{"stray"}, 2, "", "tradevane: unexpected argument 'stray'"},
      {{"--seed=1", "--", "-V"}, 2, "", "tradevane: unexpected argument '-V'"},
      {{"--days=5"}, 2, "", "tradevane: --days goes with --challenge or --scores"},
      {{"--challenge", "--days=0"},
       2,
       "",
       "tradevane: invalid number of days '0': give a whole number from 1 to 3650"},
      {{"--challenge", "--days=3651"},
       2,
       "",
       "tradevane: invalid number of days '3651': give a whole number from 1 to 3650"},
      {{"--challenge", "-f", "x.txt"},
       2,
       "",
       "tradevane: a challenge keeps its own save: --save-file goes without --challenge"},
      {{"--scores", "--days=4"}, 2, "", "tradevane: --scores takes --days only with --seed"},
      {{"--challenge", "--date=2026-02-29"},
       2,
       "",
       "tradevane: invalid date '2026-02-29': give a day of the calendar as YYYY-MM-DD"},
      {{"--challenge", "--date=1999-12-31"},
       2,
       "",
       "tradevane: there is no daily challenge of 1999-12-31: the dailies begin on 2000-01-01"},
      {{"--challenge", "--date=1999-02-29"},
       2,
       "",
       "tradevane: invalid date '1999-02-29': give a day of the calendar as YYYY-MM-DD"},
      {{"--date=2026-12-01"},
       2,
       "",
       "tradevane: --date goes with --challenge, or with --scores --league"},
      {{"--scores", "--date=2026-12-01"},
       2,
       "",
       "tradevane: --date goes with --challenge, or with --scores --league"},
      {{"--league", "http://127.0.0.1:1", "--date=2026-12-01"},
       2,
       "",
       "tradevane: --date goes with --challenge, or with --scores --league"},
      {{"--season"}, 2, "", "tradevane: --season goes with --scores --league"},
      {{"--scores", "--season"}, 2, "", "tradevane: --season goes with --scores --league"},
      {{"--scores", "--league", "http://127.0.0.1:1", "--season", "--date=2026-12-01"},
       2,
       "",
       "tradevane: --season is the last rounds finished: it goes without --date"},
      {{"--challenge", "--date=2026-12-01", "--seed=1"},
       2,
       "",
       "tradevane: --date names a daily challenge and --seed a practice one: give one"},
      {{"--challenge", "--date=9999-12-31"},
       2,
       "",
       "tradevane: the daily challenge of 9999-12-31 is not out yet: today is " +
           dateText(todayUtc()) + " (UTC)"},
      {{"--scores", "-F"}, 2, "", "tradevane: --scores goes only with --seed and --days"},
      {{"--league"}, 2, "", "tradevane: --league needs the league's address (or TRADEVANE_LEAGUE)"},
      {{"--league=ftp://example.org"},
       2,
       "",
       "tradevane: invalid league address: give http://HOST:PORT or https://HOST"},
      {{"--league", "http://a b"},
       2,
       "",
       "tradevane: invalid league address: give http://HOST:PORT or https://HOST"},
      {{"--league", "http://127.0.0.1:1", "--challenge"},
       2,
       "",
       "tradevane: --league plays the league's round open now: it goes without --challenge, "
       "--seed, --days and --save-file"},
      {{"--league", "http://127.0.0.1:1", "--seed=3"},
       2,
       "",
       "tradevane: --league plays the league's round open now: it goes without --challenge, "
       "--seed, --days and --save-file"},
      // An address of 2,000 characters is the longest taken.
      {{"--league", "http://" + std::string(1993, 'a'), "--seed=3"},
       2,
       "",
       "tradevane: --league plays the league's round open now: it goes without --challenge, "
       "--seed, --days and --save-file"},
      {{"--league", "http://" + std::string(1994, 'a'), "--seed=3"},
       2,
       "",
       "tradevane: invalid league address: give http://HOST:PORT or https://HOST"},
      // Rounds among friends.
      {{"--new-round"}, 2, "", "tradevane: --new-round and --round go with --league"},
      {{"--round=abc"}, 2, "", "tradevane: --new-round and --round go with --league"},
      {{"--league", "http://127.0.0.1:1", "--new-round", "--round=abc"},
       2,
       "",
       "tradevane: --new-round makes a round and --round names one: give one"},
      {{"--league", "http://127.0.0.1:1", "--starts-in=2m"},
       2,
       "",
       "tradevane: --starts-in and --day-length go with --new-round"},
      {{"--scores", "--league", "http://127.0.0.1:1", "--new-round"},
       2,
       "",
       "tradevane: --new-round plays the round it makes: it goes without --scores"},
      {{"--scores", "--league", "http://127.0.0.1:1", "--round=abc", "--season"},
       2,
       "",
       "tradevane: --round names a round: it goes without --date and --season"},
      {{"--league", "http://127.0.0.1:1", "--new-round", "--starts-in=1441m"},
       2,
       "",
       "tradevane: invalid start '1441m': give seconds (90s) or minutes (2m), up to a day"},
      {{"--league", "http://127.0.0.1:1", "--new-round", "--starts-in=2h"},
       2,
       "",
       "tradevane: invalid start '2h': give seconds (90s) or minutes (2m), up to a day"},
      {{"--league", "http://127.0.0.1:1", "--new-round", "--day-length=0s"},
       2,
       "",
       "tradevane: invalid day length '0s': give seconds (90s) or minutes (2m), up to a day"},
      {{"--league", "http://127.0.0.1:1", "--round=abc"},
       2,
       "",
       "tradevane: 'abc' is not a round's code: give the 16 letters and digits passed on to you"},
      {{"--scores", "--league", "http://127.0.0.1:1", "--round=abcdefghijkmnpqL"},
       2,
       "",
       "tradevane: 'abcdefghijkmnpqL' is not a round's code: give the 16 letters and digits "
       "passed on to you"},
      // Taken, and the league then asked.
      {{"--league", "http://127.0.0.1:1", "--new-round", "--starts-in=86400s", "--day-length=10s"},
       1,
       "",
       "tradevane: cannot reach the league at http://127.0.0.1:1 (connection refused)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string what = ::testing::PrintToString(c.args);
    const Outcome run = runGame(dir.path(), c.args, "1\n6\n");
    EXPECT_EQ(run.status, c.status) << what;
    EXPECT_EQ(firstLine(run.out), c.out) << what;
    EXPECT_EQ(firstLine(run.err), c.err) << what;
    if (c.status == 2) {
      EXPECT_EQ(run.err, c.err + "\nTry 'tradevane --help'.\n") << what;
    }
    EXPECT_TRUE(filesIn(dir.path()).empty()) << what << ": nothing is played";
  }
}

// The board needs a terminal, and the refusal names the option the player
// typed; a game built without curses says it has no board.
TEST(CommandLineTest, TheFullScreenNeedsATerminal) {
  // --challenge opens the board too, though its name does not say so. Standard input and output
  // are not terminals here, so both options must be refused before anything is drawn or saved.
  for (const char* option : {"--full-screen", "--challenge"}) {
    TempDir dir;
    const Outcome run = runGame(dir.path(), {option}, "1\nq\n");
    EXPECT_EQ(run.status, 2) << option;
#ifdef TRADEVANE_FULL_SCREEN
    // The message stands alone: unlike the errors in the table above, status 2 comes here without
    // the "Try 'tradevane --help'" line.
    EXPECT_EQ(run.err, std::string("tradevane: ") + option +
                           " needs a terminal on standard input and output\n");
#else
    EXPECT_EQ(run.err,
              "tradevane: this build has no full-screen front end: it was built without curses\n");
#endif
    EXPECT_EQ(run.out, "") << option;
    EXPECT_TRUE(filesIn(dir.path()).empty()) << option;
  }
}

TEST(CommandLineTest, SeedsThatAreNotAnUnsigned32BitNumberAreRefused) {
  // 4294967296 is 2^32, one more than the largest seed, and must not wrap round to 0. The signs,
  // the leading space and the trailing letter are forms that the strtoul family would take in
  // whole or in part; "-1" would even come back as a huge positive number.
  for (const char* seed : {"abc", "-1", "+1", " 1", "1x", "", "4294967296", "99999999999"}) {
    TempDir dir;
    const Outcome run = runGame(dir.path(), {std::string("--seed=") + seed}, "1\n6\n");
    EXPECT_EQ(run.status, 2) << seed;
    EXPECT_EQ(firstLine(run.err), std::string("tradevane: invalid seed '") + seed +
                                      "': give a whole number from 0 to 4294967295")
        << seed;
    EXPECT_EQ(run.out, "") << seed;
  }
}

TEST(CommandLineTest, ASaveFileElsewhereIsSavedAndContinued) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "here");
  std::filesystem::create_directories(dir.path() / "games");
  // The relative name is resolved from the directory the game runs in, so ../games leads from
  // "here" to its sibling folder. Key 4 moves to day 2 before 6 saves, which lets the continued
  // game below be told from a new one.
  const Outcome first =
      runGame(dir.path() / "here", {"--save-file=../games/second.txt"}, "1\n4\n6\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out,
            std::string(kTitle) + menu(1) + "\nMove to the next day\n" + menu(2) + "Saved.\n");
  EXPECT_TRUE(filesIn(dir.path() / "here").empty());
  const std::string absolute = (dir.path() / "games" / "second.txt").string();
  // Continues the same file by its absolute name and the short option, from another working
  // directory. Opening at menu(2) proves that the day was read back from the save.
  const Outcome second = runGame(dir.path(), {"-f", absolute}, "2\n6\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, std::string(kTitle) + menu(2) + "Saved.\n");
  // Saving twice must leave the one file and no temporary or backup beside it.
  EXPECT_EQ(filesIn(dir.path() / "games"), std::vector<std::string>{"second.txt"});

  // The folder "missing" does not exist and the game does not create it. A failed save is told to
  // the player in the game's output, but the exit status remains 0.
  const Outcome failing = runGame(dir.path(), {"-f", "missing/game.txt"}, "1\n6\n");
  EXPECT_EQ(failing.status, 0);
  EXPECT_NE(
      failing.out.find("Save failed: missing/game.txt: " + std::string(std::strerror(ENOENT))),
      std::string::npos);
}

TEST(CommandLineTest, TheSameSeedReplaysTheSameGameAtAnyClock) {
  const std::string keys = "1\n1\nx\n2\n6 3\n4\n2\n20 1e9\n1\nx\n6\n";
  TempDir dir;
  // Taken before the first run; the loop after that run then waits for the next second, so the two
  // runs cannot both start at the same clock reading. A game seeded from the time would otherwise
  // be able to pass by being quick.
  const std::time_t before = std::time(nullptr);
  const Outcome first = runGame(dir.path(), {"--seed=42"}, keys);
  while (std::time(nullptr) == before) ::usleep(20000);  // the clock moves on
  const Outcome second = runGame(dir.path(), {"--seed=42"}, keys);
  // A different seed must change the output, or the equality above would also hold for a game that
  // ignored its seed.
  const Outcome other = runGame(dir.path(), {"--seed=43"}, keys);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out, other.out);

  // The seed stands in for the clock at every reseed, so the game in-process
  // with the same fixed seed writes the same bytes.
  const FixedSeed seed(42);
  std::ostringstream out;
  Game game(out);
  // The full path puts the save where the launched runs keep theirs, since this process has a
  // working directory of its own.
  game.saveFile = (dir.path() / "Tradevane-Save.txt").string();
  std::istringstream in(keys);
  tradevane::play(game, in, out);
  EXPECT_EQ(out.str(), first.out);
}

TEST(CommandLineTest, ScoresArePrintedBestFirstNewestChallengeFirst) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data" / "tradevane";
  std::filesystem::create_directories(data);
  std::ofstream(data / "scores.tsv")
      << "7\t3\t101000\tann\t2026-12-13 10:00\t1\n"
      << "20261214\t30\t99000\tbob\t2026-12-14 09:00\t1\n"
      << "a damaged line\n"
      << "7\t3\t105000\tcy\t2026-12-13 11:00\t2\tpractice\t-\t0.9349\n"
      << "11\t1\t98000\tann\t2026-12-12 10:00\t1\t2026-12-12\n"
      << "7\t3\t103000\tdee\t2026-12-14 10:00\t1\tpractice\t-\t-\t2\n"
      << "7\t3\t104000\teve\t2026-12-15 10:00\t1\tpractice\t-\t-\t3\n";
  Launch scores(dir.path(), {"--scores"});
  scores.with("XDG_DATA_HOME", (dir.path() / "data").string()).with("USER", "ann");
  const Outcome all = run(scores, "");
  EXPECT_EQ(all.status, 0);
  // The dailies finished in a row end with the 12th: none in a row today.
  // A practice under the news of before is named so, apart from the same
  // seed's under the news of each version.
  EXPECT_EQ(all.out,
            "Practice challenge 7, 3 days\n"
            "  1.        104,000.00  eve  2026-12-15 10:00  first try\n"
            "\n"
            "Practice challenge 7, 3 days, news dealt again\n"
            "  1.        103,000.00  dee  2026-12-14 10:00  first try\n"
            "\n"
            "Practice challenge 20261214, 30 days, news dealt once\n"
            "  1.         99,000.00  bob  2026-12-14 09:00  first try\n"
            "\n"
            "Practice challenge 7, 3 days, news dealt once\n"
            "  1.        105,000.00  cy  2026-12-13 11:00  try 2  judgement 93%\n"
            "  2.        101,000.00  ann  2026-12-13 10:00  first try\n"
            "\n"
            "Daily challenge 2026-12-12, 1 day\n"
            "  1.         98,000.00  ann  2026-12-12 10:00  first try\n"
            "\n"
            "Daily challenges finished in a row: 0\n");
  EXPECT_EQ(all.err, "tradevane: " + (data / "scores.tsv").string() +
                         ": line 3 is not a score; it was passed over\n");
  Launch one(dir.path(), {"--scores", "--seed=7", "--days=3"});
  one.with("XDG_DATA_HOME", (dir.path() / "data").string());
  const Outcome seven = run(one, "");
  EXPECT_EQ(seven.out.rfind("Practice challenge 7, 3 days\n  1.        104,000.00  eve", 0), 0u)
      << seven.out;
  EXPECT_NE(seven.out.find("\n\nPractice challenge 7, 3 days, news dealt again\n  1."),
            std::string::npos)
      << seven.out;
  EXPECT_NE(seven.out.find("\n\nPractice challenge 7, 3 days, news dealt once\n  1."),
            std::string::npos)
      << seven.out;
  EXPECT_EQ(seven.out.find("20261214"), std::string::npos);
  // Without --days, every length of the seed recorded (a daily whose date
  // reads as the seed is not one); the usual length when none is.
  one.args = {"--scores", "--seed=7"};
  EXPECT_EQ(run(one, "").out.rfind("Practice challenge 7, 3 days\n  1.", 0), 0u)
      << "a practice of 3 days, though 30 is the usual length";
  one.args = {"--scores", "--seed=11"};
  EXPECT_EQ(run(one, "").out.rfind("Practice challenge 11, 30 days\n  no score recorded\n", 0), 0u)
      << "the daily of 2026-12-12 is not practice 11";
  one.args = {"--scores", "--seed=8"};
  EXPECT_EQ(run(one, "").out.rfind("Practice challenge 8, 30 days\n  no score recorded\n", 0), 0u)
      << "none recorded: the challenge's usual length";
}

// Lines of the score table that are not scores are counted, and the first
// five named.
TEST(CommandLineTest, DamagedScoreLinesAreCountedAndTheFirstFiveNamed) {
  const struct {
    int damaged;
    std::string said;
  } cases[] = {
      {2, "2 lines are not scores (lines 2, 3); they were passed over"},
      {5, "5 lines are not scores (lines 2, 3, 4, 5, 6); they were passed over"},
      {6, "6 lines are not scores (lines 2, 3, 4, 5, 6, ...); they were passed over"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::filesystem::path data = dir.path() / "data" / "tradevane";
    std::filesystem::create_directories(data);
    std::ofstream table(data / "scores.tsv");
    table << "7\t3\t101000\tann\t2026-12-13 10:00\t1\n";
    for (int i = 0; i < c.damaged; ++i) table << "a damaged line\n";
    table.close();
    Launch scores(dir.path(), {"--scores"});
    scores.with("XDG_DATA_HOME", (dir.path() / "data").string());
    const Outcome shown = run(scores, "");
    EXPECT_EQ(shown.status, 0) << c.damaged;
    EXPECT_EQ(shown.err, "tradevane: " + (data / "scores.tsv").string() + ": " + c.said + "\n");
  }
}

// The table as the player reads it: names and dates shown safely, figures
// whole at any size, and a table that cannot be read said with status 1.
TEST(CommandLineTest, ScoresAreShownSafelyWholeOrNotAtAll) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data" / "tradevane";
  std::filesystem::create_directories(data);
  std::ofstream(data / "scores.tsv") << "5\t3650\t9.64e+26\t\x1b]0;PWNED\x07\x1b[2J\x1b[31mEVIL\t"
                                        "2026-12-13 10:00\x1b[H\t1\n"
                                     << "5\t3650\t1000000000000\tann\t2026-12-13 11:00\t2\n";
  for (int i = 0; i < 3; ++i) std::ofstream(data / "scores.tsv", std::ios::app) << "\n";
  Launch scores(dir.path(), {"--scores"});
  scores.with("XDG_DATA_HOME", (dir.path() / "data").string()).with("LC_ALL", "C.UTF-8");
  const Outcome shown = run(scores, "");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
  EXPECT_EQ(
      shown.out,
      "Practice challenge 5, 3650 days, news dealt once\n"
      "  1.          9.64e+26  \\e]0;PWNED?\\e[2J\\e[31mEVIL  2026-12-13 10:00\\e[H  first try\n"
      "  2.             1.00T  ann  2026-12-13 11:00  try 2\n"
      "\n"
      "Daily challenges finished in a row: 0\n");
  EXPECT_EQ(shown.err, "tradevane: " + (data / "scores.tsv").string() +
                           ": 3 lines are not scores (lines 3, 4, 5); they were passed over\n");

  std::filesystem::remove(data / "scores.tsv");
  std::filesystem::create_directory(data / "scores.tsv");
  const Outcome folder = run(scores, "");
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.out, "");
  EXPECT_EQ(folder.err,
            "tradevane: " + (data / "scores.tsv").string() + ": " + std::strerror(EISDIR) + "\n");

  // Without an absolute place for the data, nothing is kept relative to the
  // working directory.
  Launch nowhere(dir.path(), {"--scores"});
  nowhere.with("XDG_DATA_HOME", "data").with("HOME", "relative");
  const Outcome homeless = run(nowhere, "");
  EXPECT_EQ(homeless.status, 1);
  EXPECT_EQ(homeless.err,
            "tradevane: no score table: neither XDG_DATA_HOME nor HOME is an absolute path\n");
}

// A table larger than the memory the game may take is said to be, with
// status 1, rather than ending the game with an abort.
TEST(CommandLineTest, ATableLargerThanTheMemoryAllowedIsSaidWithStatusOne) {
#ifdef TRADEVANE_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data" / "tradevane";
  std::filesystem::create_directories(data);
  // One line of 40 MiB, so that even a reader going line by line has to hold all of it at once.
  std::ofstream(data / "scores.tsv") << std::string(std::size_t{40} << 20, 'x') << '\n';
  // `ulimit -v` counts in KiB: 30000 is about 29 MiB of address space, less than the 40 MiB line
  // needs. The limit binds only this shell and what it becomes, not the test itself. `exec` puts
  // the game in the shell's place, so the status seen is the game's own.
  Launch limited(dir.path(), {"-c", std::string("ulimit -v 30000 && exec ") + kGame + " --scores"});
  limited.program = "/bin/sh";
  limited.with("XDG_DATA_HOME", (dir.path() / "data").string());
  const Outcome outcome = run(limited, "");
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(outcome.err,
            "tradevane: " + (data / "scores.tsv").string() + ": " + std::strerror(ENOMEM) + "\n");
#endif
}

TEST(CommandLineTest, AnOutputThatCannotBeWrittenEndsTheGameAtOnceWithStatusOne) {
  const auto said = [](int error) {
    return "tradevane: standard output: " + std::string(std::strerror(error)) + "\n";
  };
  // Keys without end, as `yes 1` types them.
  Process::Finish endless;
  // The input never ends, so the game cannot stop merely because its keys ran out. If it carried
  // on after a failed write it would still be running after a second, and `timedOut` would tell.
  endless.input = "1\n";
  endless.repeat = true;
  endless.limit = std::chrono::seconds(1);
  {
    SCOPED_TRACE("a full disk, keys without end");
    TempDir dir;
    // /dev/full opens normally and fails each write with ENOSPC, which imitates a full disk
    // without filling one.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    Process game(Launch(dir.path()), full);
    ::close(full);
    const Outcome run = game.finish(endless);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, said(ENOSPC));
    EXPECT_TRUE(filesIn(dir.path()).empty()) << "nothing was saved";
  }
  {
    SCOPED_TRACE("a closed pipe, keys without end");
    TempDir dir;
    // The reading end is closed before the game starts, so its first write already meets a broken
    // pipe.
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ::close(output[0]);
    Process game(Launch(dir.path()), output[1]);
    ::close(output[1]);
    const Outcome run = game.finish(endless);
    EXPECT_FALSE(run.timedOut);
    // By default SIGPIPE ends a process before `write` can return EPIPE. Exiting with status 1 and
    // a message is possible only if the signal does not kill the game.
    EXPECT_EQ(run.signal, 0) << "not killed by SIGPIPE";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, said(EPIPE));
  }
  {
    SCOPED_TRACE("output read until the menu, then no more");
    TempDir dir;
    Process game(Launch(dir.path()));
    ASSERT_TRUE(game.type("1\n"));
    // Waiting for the menu makes sure the game is under way and its earlier output went through.
    // The output must then be closed before 6 is typed, or "Saved." could still be written and
    // nothing would fail.
    ASSERT_TRUE(game.readUntil("Select from the options:"));
    game.closeOutput();  // "Saved." cannot be written
    ASSERT_TRUE(game.type("6\n"));
    const Outcome run = game.finish();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, said(EPIPE));
    std::ifstream save(dir.path() / "Tradevane-Save.txt");
    int lines = 0;
    for (std::string line; std::getline(save, line);) ++lines;
    // The save is complete even though the message about it could not be written: losing the
    // output must not undo or cut short the file.
    EXPECT_EQ(lines, 163) << "the save stays";
  }
  {
    SCOPED_TRACE("--version on a full disk");
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // A line this short can sit in a buffer until the program ends, so the error may appear only
    // when the output is flushed. Options that print and leave must check for that too instead of
    // reporting success.
    Process version(Launch({}, {"--version"}), full);
    ::close(full);
    const Outcome run = version.finish();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, said(ENOSPC));
  }
}

// The parse starts afresh each time it runs, even after one that stopped in
// the middle of a cluster of short options (-zF: the z refused, the F not
// yet read).
TEST(CommandLineTest, EachParseStartsAfresh) {
  std::vector<std::string> first = {"tradevane", "-zF"};
  std::vector<std::string> second = {"tradevane", "-h"};
  std::vector<char*> firstArgs, secondArgs;
  for (std::string& arg : first) firstArgs.push_back(arg.data());
  for (std::string& arg : second) secondArgs.push_back(arg.data());
  firstArgs.push_back(nullptr);
  secondArgs.push_back(nullptr);

  const CommandLine refused = parseCommandLine(2, firstArgs.data());
  EXPECT_EQ(refused.action, CommandLine::Action::kMisuse);
  EXPECT_EQ(refused.problem, "unknown option '-z'");
  const CommandLine help = parseCommandLine(2, secondArgs.data());
  EXPECT_EQ(help.action, CommandLine::Action::kHelp);
  EXPECT_FALSE(help.options.fullScreen) << "the F of the parse before";
}

}  // namespace
}  // namespace tradevane::testing
