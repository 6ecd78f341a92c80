/*
 * Checks that a game written as text comes back the same, and that a save which fails leaves the
 * old file in place. saveFileText builds the text, writeSaveFile puts it in a temporary file and
 * renames that over the old one, and readSaveFile with loadMessage loads it or says why a new game
 * starts. Tests replace single entries of a game's fileCalls to make a system call fail, stop
 * short or be logged. Games from anotherGame share the fixture's save path, so one game can load
 * what another saved.
 */
#include "console/SaveScreens.h"
#include "game/FileText.h"
#include "game/SaveFile.h"

#include "game/Days.h"
#include "game/Figures.h"
#include "game/NumberText.h"
#include "game/Trades.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <typeinfo>

#include "stocks/BeverageCompanyStock.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

// With == a zero would equal a negative zero and a NaN would not equal itself; comparing the bits
// tells the zeros apart and lets identical NaNs match.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Binary mode keeps carriage returns and null bytes as given. The temporary stream closes at the
// end of the statement, so the file is complete on return.
void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A last line without a line end still counts, and a final line end adds no empty line. A carriage
// return stays in its line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts the end after the last line too, so joining what splitLines gave restores any text that
// ended in a line feed.
std::string joinLines(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Six digits would turn 0.1 + 0.2 into 0.3, a different double, so it takes 17; 1234567 would
// become 1.23457e+06, so it takes seven. 1e6 reads back exactly from "1e+06" and keeps that form.
TEST(FormatNumberTest, SixDigitsWhereTheyReadBackExactlyElseTheFewestThatDo) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {100000, "100000"},
      {999, "999"},
      {0.01, "0.01"},
      {0, "0"},
      {1e6, "1e+06"},
      {2.5e6, "2.5e+06"},
      {-2.5e6, "-2.5e+06"},
      {5e-5, "5e-05"},
      {121120, "121120"},
      {1234567, "1234567"},
      {93846.16, "93846.16"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text);
}

TEST(FormatNumberTest, EveryFiniteDoubleReadsBackBitForBit) {
  // The fixed seed draws the same patterns on each run, so a failure can be repeated.
  std::mt19937_64 bits(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t pattern = bits();
    double value;
    // Random bits rather than random values spread the draws over the whole range of exponents,
    // tiny and huge alike.
    std::memcpy(&value, &pattern, sizeof value);
    // Infinities and NaNs are passed over; the bits of a NaN cannot be expected to survive as
    // text.
    if (!std::isfinite(value)) continue;
    const std::string text = formatNumber(value);
    EXPECT_TRUE(sameBits(std::strtod(text.c_str(), nullptr), value)) << text;
  }
  // Edges the random draws are unlikely to hit: the sign of zero, the smallest subnormal and the
  // two largest magnitudes.
  for (const double value :
       {-0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest()})
    EXPECT_TRUE(sameBits(std::strtod(formatNumber(value).c_str(), nullptr), value));
}

class SaveFileTest : public SessionTest {
 protected:
  std::filesystem::path savePath() const { return game.saveFile; }

  // The text a new game saves, before any price moved.
  std::string newGameText() {
    std::ostringstream sink;
    const Game fresh(sink);
    return saveFileText(fresh);
  }

  // Loads `text` from the save file into a new game and returns what was written.
  std::string load(const std::string& text, Game& into) {
    writeFile(into.saveFile, text);
    // A load that goes through has no message, so callers compare with an empty string.
    std::ostringstream messages;
    messages << loadMessage(readSaveFile(into));
    return messages.str();
  }
};

TEST_F(SaveFileTest, NewGameSavesItsOpeningRecordsInOrder) {
  const std::vector<std::string> lines = splitLines(newGameText());
  ASSERT_EQ(lines.size(), 163u);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 9);
  EXPECT_EQ(head, (std::vector<std::string>{"100000", "1", "Beverage", "Witchcraft Company inc.",
                                            "999", "121120", "0.01", "0", "0"}));
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 7, lines.end()),
      (std::vector<std::string>{"Bank", "Bank of Apple", "2340", "121312", "0.01", "0", "0"}));
}

TEST_F(SaveFileTest, SaveAndExitWritesTheWholeGame) {
  EXPECT_EQ(play("1\n6\n"), std::string(kTitle) + menu(1) + "Saved.\n");
  const std::string text = readFile(savePath());
  EXPECT_EQ(text, saveFileText(game));
  // Fifty characters reach past the first company's price into its shares in issue. They still
  // match an unplayed game because the opening update starts from the second stock.
  EXPECT_EQ(text.substr(0, 50), newGameText().substr(0, 50));
  // Nothing but the save file is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Fills each saved field with a figure that is awkward as text, loads it into a second game and
// compares bits, so a lost digit or a lost sign of zero shows.
TEST_F(SaveFileTest, ALoadRestoresEveryFigureBitForBit) {
  game.player.setCash(93846.123456789);
  game.day = 77;
  for (int slot = 0; slot < 23; ++slot) {
    Stock& stock = *game.stocks[slot];
    stock.setValue(std::acos(-1.0) * (slot + 1) * 1e3);
    stock.setOwned(slot / 3.0);
    // Slot 0 gets -0.1 * 0, a negative zero, whose sign must survive the file.
    stock.setDay_changePer(-0.1 * slot);
    stock.setShare(slot * 0.0123456789);
    // The 5 keeps slot 0 above zero, since a company with no shares in issue is refused as
    // damaged.
    stock.setTotalstock(1234567 * slot + 5);
    // Double and trailing blanks show that a name is taken as its whole line, not word by word.
    stock.setName("Company " + std::to_string(slot) + "  with blanks ");
    // Set to something other than 0, so that the 0 expected after loading shows the change was
    // left out.
    stock.setChange(9);
  }
  // Slot 0 is a beverage company, so text and kind now disagree on purpose.
  game.stocks[0]->setIndustry("Bank");
  const std::string text = saveFileText(game);

  std::ostringstream sink;
  Game loaded = anotherGame(sink);
  EXPECT_EQ(load(text, loaded), "");
  EXPECT_TRUE(sameBits(loaded.player.getCash(), game.player.getCash()));
  EXPECT_EQ(loaded.day, 77);
  for (int slot = 0; slot < 23; ++slot) {
    const Stock& from = *game.stocks[slot];
    const Stock& to = *loaded.stocks[slot];
    SCOPED_TRACE(slot);
    EXPECT_EQ(to.getIndustry(), from.getIndustry());
    EXPECT_EQ(to.getName(), from.getName());
    EXPECT_TRUE(sameBits(to.getvalue(), from.getvalue()));
    EXPECT_EQ(to.getTotalstock(), from.getTotalstock());
    EXPECT_TRUE(sameBits(to.getShare(), from.getShare()));
    EXPECT_TRUE(sameBits(to.getOwned(), from.getOwned()));
    EXPECT_TRUE(sameBits(to.getDay_changePer(), from.getDay_changePer()));
    EXPECT_EQ(to.getChange(), 0) << "the change is not saved";
  }
  // The slot fixes the kind, whatever the industry text says.
  const Stock& first = *loaded.stocks[0];
  EXPECT_EQ(typeid(first), typeid(BeverageCompanyStock));
  // Saving the loaded game again must give the same text, which covers the fields together and in
  // their order.
  EXPECT_EQ(saveFileText(loaded), text);
  // Its summary's net worth is the game's, to the cent as everywhere.
  ASSERT_TRUE(writeSaveFile(game, true).saved);
  EXPECT_EQ(summariseSaveFile(game.saveFile, game.rules).worth, netWorth(game));
}

TEST_F(SaveFileTest, APlayedGameContinuesWhereItWasSaved) {
  // Buys 10.5 of company 3, ends the day, sells 0.25 of it, buys 1 of company 12, ends the day and
  // saves. The screen numbers companies from 1, so these are slots 2 and 11, and the game stops on
  // day 3.
  play("1\n2\n3\n10.5\n4\n3\n3\n0.25\n2\n12\n1\n4\n6\n");
  ASSERT_TRUE(std::filesystem::exists(savePath()));
  std::array<double, 23> savedPrices;
  for (int slot = 0; slot < 23; ++slot) savedPrices[slot] = game.stocks[slot]->getvalue();

  std::ostringstream output;
  Game continued = anotherGame(output);
  // Seeded again because the first session used up draws; continuing must now make the moves that
  // ExpectedMarket works out from the same seed.
  std::srand(kSeed);
  std::istringstream in("2\n6\n");
  tradevane::play(continued, in, output);
  EXPECT_EQ(output.str(), std::string(kTitle) + menu(3) + "Saved.\n");
  EXPECT_TRUE(sameBits(continued.player.getCash(), game.player.getCash()));
  EXPECT_EQ(continued.day, 3);
  ExpectedMarket expected(kSeed);
  expected.price = savedPrices;
  // The opening update skips the first stock, so its last move is the one that was saved, while
  // the other 22 move on from their saved prices.
  expected.move[0] = game.stocks[0]->getDay_changePer();
  expected.fromSecondStock();
  expectMarket(continued, expected);
  for (int slot = 0; slot < 23; ++slot)
    EXPECT_TRUE(sameBits(continued.stocks[slot]->getOwned(), game.stocks[slot]->getOwned()));
  EXPECT_EQ(continued.stocks[2]->getOwned(), 10.25);
  EXPECT_EQ(continued.stocks[11]->getOwned(), 1);
}

TEST_F(SaveFileTest, ContinueWithoutASaveFileStartsANewGame) {
  EXPECT_EQ(play("2\n5\n6\n"), std::string(kTitle) + "No saveData found Starting a New Game\n" +
                                   menu(1) +
                                   "\nPlayer's Portfolio\n\nPlayer currently does not own any "
                                   "stock.\nCurrent Balance is 100000\n\n" +
                                   menu(1) + "Saved.\n");
}

TEST_F(SaveFileTest, LoadingIsLenientWhereTheFileIsStillClear) {
  std::vector<std::string> lines = splitLines(newGameText());
  lines[0] = "  2.5e+06 dollars";
  lines[1] = "7.9";
  lines[2] = "Bank";
  lines[5] = "12.9";
  lines[12] = "1.99";
  lines[6] = "\t0.5abc";
  lines.push_back("lines after the last record are passed over");
  std::ostringstream sink;
  Game loaded = anotherGame(sink);
  EXPECT_EQ(load(joinLines(lines), loaded), "");
  EXPECT_EQ(loaded.player.getCash(), 2.5e6);
  EXPECT_EQ(loaded.day, 7);
  EXPECT_EQ(loaded.stocks[0]->getIndustry(), "Bank");
  EXPECT_EQ(loaded.stocks[0]->getTotalstock(), 12);
  EXPECT_EQ(loaded.stocks[0]->getShare(), 0.5);
  EXPECT_EQ(loaded.stocks[1]->getTotalstock(), 1);
}

TEST_F(SaveFileTest, CarriageReturnsAndAMissingLastLineEndAreAccepted) {
  std::ostringstream sink;
  Game withReturns = anotherGame(sink);
  game.player.setCash(123.25);
  game.stocks[4]->setName("Name");
  const std::string text = saveFileText(game);
  // Each line now ends in a carriage return and a line feed. Saving again must give plain line
  // feeds, so no return may stay inside a name or an industry.
  EXPECT_EQ(load(joinLines(splitLines(text), "\r\n"), withReturns), "");
  EXPECT_EQ(saveFileText(withReturns), text);

  Game unterminated = anotherGame(sink);
  // Drops just the final line feed; the last figure itself is still there.
  EXPECT_EQ(load(text.substr(0, text.size() - 1), unterminated), "");
  EXPECT_EQ(saveFileText(unterminated), text);
}

TEST_F(SaveFileTest, ADamagedFileLoadsNothingAndNamesItsFirstBadLine) {
  const std::vector<std::string> good = splitLines(newGameText());
  // Takes line numbers from 1, as the message does, and replaces that one line of a good file.
  const auto with = [&good](int lineNumber, const std::string& text) {
    std::vector<std::string> lines = good;
    lines[lineNumber - 1] = text;
    return joinLines(lines);
  };
  const auto firstLines = [&good](int count) {
    return joinLines(std::vector<std::string>(good.begin(), good.begin() + count));
  };
  // A badLine of 0 marks text that loads. A file that stops early is blamed on the first line it
  // lacks: two good lines give 3. Shares in issue are judged after the fraction is dropped, so
  // 0.99 becomes 0 and is refused. 2147483648 is one more than an int holds. The null bytes need
  // an explicit length, as a C string would end at the first.
  const struct {
    std::string text;
    int badLine;
  } cases[] = {
      {"", 1},
      {"\n", 1},
      {"\r\n", 1},
      {std::string("\0\0\0\n", 4), 1},
      {"\x7f\x45\x4c\x46\x02\x01\x01", 1},
      {std::string(100000, 'x'), 1},
      {"100000", 2},
      {"100000\n1\n", 3},
      {firstLines(162), 163},
      {firstLines(162) + "\n", 163},
      {with(1, "abc"), 1},
      {with(1, "1e999"), 1},
      {with(1, "-1e999"), 1},
      {with(2, "abc"), 2},
      {with(2, "99999999999"), 2},
      {with(2, "2147483648"), 2},
      {with(2, "0x10"), 0},  // reads as day 0: text after a number is passed over
      {with(5, ""), 5},
      {with(6, "2147483648"), 6},
      {with(6, "-2147483649.5"), 6},
      {with(6, "-2.7"), 6},
      {with(6, "0.99"), 6},
      {with(6, "-0"), 6},
      {with(6, "nan"), 6},
      {with(6, "1e10"), 6},
      {with(6, "abc"), 6},
      {with(13, ""), 13},
      {with(7, "."), 7},
      {with(8, "-"), 8},
      {with(9, "e5"), 9},
      {with(100, "abc"), 100},
      {with(163, ""), 163},
      {with(5, "abc") + "junk", 5},
  };
  for (const auto& c : cases) {
    std::ostringstream sink;
    Game loaded = anotherGame(sink);
    const std::string message = load(c.text, loaded);
    // Keeps the case of 100000 characters from flooding a failure message.
    const std::string shownText = c.text.substr(0, 40);
    if (c.badLine == 0) {
      EXPECT_EQ(message, "") << shownText;
      continue;
    }
    EXPECT_EQ(message,
              "Save file damaged at line " + std::to_string(c.badLine) + ", Starting a New Game\n")
        << shownText;
    EXPECT_EQ(loaded.player.getCash(), 100000) << shownText;
    EXPECT_EQ(loaded.day, 1) << shownText;
    EXPECT_EQ(saveFileText(loaded), newGameText()) << shownText;
  }
}

TEST_F(SaveFileTest, NoSharesInIssueIsDamagedOnEveryCompanysLine) {
  // A company without shares would divide 0 by 0 at its next move.
  const std::vector<std::string> good = splitLines(newGameText());
  for (int company = 1; company <= 23; ++company) {
    std::vector<std::string> lines = good;
    const int sharesLine = 7 * company - 1;
    lines[sharesLine - 1].assign(1, '0');
    std::ostringstream sink;
    Game loaded = anotherGame(sink);
    EXPECT_EQ(
        load(joinLines(lines), loaded),
        "Save file damaged at line " + std::to_string(sharesLine) + ", Starting a New Game\n");
  }
}

TEST_F(SaveFileTest, ExtremeButReadableFiguresLoad) {
  // Spelled-out inf and nan are accepted for cash and price, though 1e999, which overflows, is
  // refused. 2147483647.9 still fits an int once its fraction is dropped, and 1e-320 is subnormal
  // but not damaged.
  std::vector<std::string> lines = splitLines(newGameText());
  lines[0] = "-inf";
  lines[1] = "-2147483648";
  lines[4] = "nan";
  lines[5] = "2147483647.9";
  lines[6] = "1e-320";
  std::ostringstream sink;
  Game loaded = anotherGame(sink);
  EXPECT_EQ(load(joinLines(lines), loaded), "");
  EXPECT_EQ(loaded.player.getCash(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(loaded.day, -2147483648);
  EXPECT_TRUE(std::isnan(loaded.stocks[0]->getvalue()));
  EXPECT_EQ(loaded.stocks[0]->getTotalstock(), 2147483647.0);
  EXPECT_EQ(loaded.stocks[0]->getShare(), 1e-320);
}

TEST_F(SaveFileTest, ADamagedFileGoesOnAsANewGame) {
  writeFile(savePath(), "100000\n1\n");
  EXPECT_EQ(play("2\n6\n"), std::string(kTitle) +
                                "Save file damaged at line 3, Starting a New Game\n" + menu(1) +
                                "Saved.\n");
  EXPECT_EQ(splitLines(readFile(savePath())).size(), 163u);
}

// The line dialogue plays free play only: a challenge's save is not
// continued under free rules, and the player is told how to play it.
TEST_F(SaveFileTest, AChallengesSaveIsNotContinuedByTheLineDialogue) {
  // A dated challenge is named by its date and its seed is not shown: the third case has seed 7,
  // which its words leave out. One day is written in the singular.
  const struct {
    Challenge saved;
    std::string words;
  } cases[] = {
      {Challenge{42, 3}, "challenge 42 of 3 days: play it with --challenge --seed=42 --days=3"},
      {Challenge{42, 1}, "challenge 42 of 1 day: play it with --challenge --seed=42 --days=1"},
      {Challenge{7, 30, Date{2026, 12, 1}},
       "the daily of 2026-12-01 of 30 days: play it with --challenge --date=2026-12-01 "
       "--days=30"},
  };
  for (const auto& c : cases) {
    std::ostringstream sink;
    Game challenge(sink, Rules::of(c.saved));
    // The challenge is saved where the fixture's own game, which has free rules, looks for its
    // file.
    challenge.saveFile = savePath();
    startNewGame(challenge);
    buyShares(challenge, 0, 10);
    endDay(challenge);
    ASSERT_TRUE(writeSaveFile(challenge, true).saved);
    // The session's whole output so far: this run's is its end.
    const std::string shown = play("2\n6\n");
    const std::string expected = std::string(kTitle) + "Save file is " + c.words +
                                 ", Starting a New Game\n" + menu(1) + "Saved.\n";
    EXPECT_TRUE(shown.ends_with(expected)) << shown;
    EXPECT_EQ(game.stocks[0]->getOwned(), 0) << "nothing of the challenge was loaded";
    // The refused save must not leave its rules behind in the game that goes on.
    EXPECT_FALSE(game.rules.challenge());
  }
}

TEST_F(SaveFileTest, SavingReplacesTheWholeFileWithTheUsualPermissions) {
  // The expected mode is 0666 without the bits of the umask: 027 leaves 0640. mkstemp makes its
  // file 0600, so the save has to set the mode itself.
  const struct { mode_t umask, mode; } cases[] = {{027, 0640}, {077, 0600}, {002, 0664}};
  for (const auto& c : cases) {
    std::vector<std::string> old = splitLines(newGameText());
    // Longer than the 163 lines of a save, so a file overwritten in place without being cut would
    // show old lines at its end.
    old.resize(200, "an old line");
    writeFile(savePath(), joinLines(old));
    ::chmod(savePath().c_str(), 0600);
    // The umask belongs to the whole process, so it is put back right after the save, before any
    // check can leave the test.
    const mode_t before = ::umask(c.umask);
    const bool saved = saveAndSay(game, out);
    ::umask(before);
    EXPECT_TRUE(saved);
    EXPECT_EQ(readFile(savePath()), saveFileText(game));
    struct stat status {};
    ASSERT_EQ(::stat(savePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, c.mode) << "umask " << c.umask;
  }
}

// Works in a directory of the test's own for as long as it lives.
class InDirectory {
 public:
  // The working directory is shared by the whole process, so two of these must end in the reverse
  // order of their making.
  explicit InDirectory(const std::filesystem::path& dir)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(before_); }
  // A copy would change the working directory back a second time.
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

// The real calls, logging what is done to which file: "rename to <path>",
// "open <path>", and "fsync" and "close" with the path of the descriptor.
struct CallLog {
  std::vector<std::string> events;
  // Names each descriptor by its latest use. The system hands out closed numbers again, so an
  // entry is overwritten when that happens.
  std::map<int, std::string> paths;

  // The returned calls hold a pointer to this log, so the log must outlive their last use and must
  // not be moved.
  FileCalls calls() {
    // Starts as a full set of real calls, so those not replaced below, such as write, still work,
    // unlogged.
    FileCalls logged = realFileCalls();
    const FileCalls real = realFileCalls();
    logged.open = [this, real](const char* path, int flags) {
      const int fd = real.open(path, flags);
      paths[fd] = path;
      events.push_back(std::string("open ") + path);
      return fd;
    };
    logged.mkstemp = [this, real](char* pathTemplate) {
      const int fd = real.mkstemp(pathTemplate);
      // A fixed name, because mkstemp fills in a random one that no expected list could hold.
      paths[fd] = "the temporary file";
      return fd;
    };
    logged.fsync = [this, real](int fd) {
      events.push_back("fsync " + paths[fd]);
      return real.fsync(fd);
    };
    logged.close = [this, real](int fd) {
      events.push_back("close " + paths[fd]);
      return real.close(fd);
    };
    logged.rename = [this, real](const char* from, const char* to) {
      events.push_back(std::string("rename to ") + to);
      return real.rename(from, to);
    };
    return logged;
  }
};

// The order is what makes a save survive a crash. The data is flushed before the rename, so the
// name does not come to stand for contents not yet on disk; the directory is flushed after it,
// since the rename itself is a change to the directory.
TEST_F(SaveFileTest, TheFileIsFlushedThenRenamedThenItsDirectoryIsFlushed) {
  // The relative paths in the cases are resolved from here.
  const InDirectory inDir(dir.path());
  std::filesystem::create_directories("dir/sub");
  std::filesystem::create_directory("elsewhere");
  std::filesystem::create_symlink("elsewhere/target.txt", "link.txt");
  const std::string absolute = (dir.path() / "abs.txt").string();
  const struct {
    std::string path, file, directory;
  } cases[] = {
      {"save.txt", "save.txt", "."},
      {"dir/sub/save.txt", "dir/sub/save.txt", "dir/sub"},
      {absolute, absolute, dir.path().string()},
      {"link.txt", "elsewhere/target.txt", "elsewhere"},
  };
  for (const auto& c : cases) {
    CallLog log;
    game.saveFile = c.path;
    game.fileCalls = log.calls();
    ASSERT_TRUE(saveAndSay(game, out)) << c.path;
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"fsync the temporary file", "close the temporary file",
                                        "rename to " + c.file, "open " + c.directory,
                                        "fsync " + c.directory, "close " + c.directory}))
        << c.path;
    EXPECT_EQ(readFile(c.file), saveFileText(game)) << c.path;
  }
}

TEST_F(SaveFileTest, ShortInterruptedAndStalledWrites) {
  // The count is shared through a pointer because std::function copies the lambda; each copy then
  // advances the same count.
  const auto interruptedEveryOtherCall = [calls = std::make_shared<int>(0)](
                                             int fd, const void* data, size_t size) -> ssize_t {
    // The comma sets errno and then yields -1. Calls 0, 2, 4 and so on fail, so each interrupted
    // write succeeds when tried again.
    if ((*calls)++ % 2 == 0) return errno = EINTR, -1;
    return ::write(fd, data, size);
  };
  // A write that returns 0 sets no errno and would be repeated for ever; the save has to give up
  // and report EIO.
  const struct {
    const char* name;
    std::function<ssize_t(int, const void*, size_t)> write;
    int error;  // 0 when the save goes through
  } cases[] = {
      {"one byte at a time", [](int fd, const void* data, size_t) { return ::write(fd, data, 1); },
       0},
      {"interrupted", interruptedEveryOtherCall, 0},
      {"no progress", [](int, const void*, size_t) -> ssize_t { return 0; }, EIO},
  };
  for (const auto& c : cases) {
    const std::string old = "an earlier save\n";
    // Written anew for each case, since a save that went through has replaced it.
    writeFile(savePath(), old);
    game.fileCalls.write = c.write;
    std::ostringstream output;
    EXPECT_EQ(saveAndSay(game, output), c.error == 0) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(output.str(), "Saved.\n") << c.name;
      EXPECT_EQ(readFile(savePath()), saveFileText(game)) << c.name;
    } else {
      EXPECT_EQ(output.str(),
                "Save failed: " + game.saveFile + ": " + std::strerror(c.error) + "\n")
          << c.name;
      EXPECT_EQ(readFile(savePath()), old) << c.name;
    }
    // One entry means that no temporary file is left, whether the save went through or not.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.name;
  }
}

// Renaming over the link would replace it with a plain file and leave the target out of date, so
// the save has to follow the links first and rename over the last target.
TEST_F(SaveFileTest, SavingThroughASymbolicLinkUpdatesItsTargetAndKeepsTheLink) {
  const std::filesystem::path synced = dir.path() / "synced";
  std::filesystem::create_directory(synced);
  const std::filesystem::path target = synced / "game.txt";
  const struct {
    const char* name;
    // Each pair is a link and the text stored in it. A relative text counts from the link's own
    // folder, not the working directory; the chain goes through a second link and a path with
    // "..".
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> links;  // link, to
  } cases[] = {
      {"absolute", {{savePath(), target}}},
      {"relative", {{savePath(), "synced/game.txt"}}},
      {"chain", {{savePath(), "middle"}, {dir.path() / "middle", "synced/../synced/game.txt"}}},
  };
  // A link to a file that does not exist yet must create that file, not fail.
  for (const bool targetExists : {true, false}) {
    for (const auto& c : cases) {
      const std::string what = std::string(c.name) + (targetExists ? "" : " to nothing yet");
      std::filesystem::remove(target);
      if (targetExists) writeFile(target, "an earlier save\n");
      for (const auto& [link, to] : c.links) std::filesystem::create_symlink(to, link);
      EXPECT_TRUE(saveAndSay(game, out)) << what;
      EXPECT_EQ(readFile(target), saveFileText(game)) << what;
      for (const auto& [link, to] : c.links) {
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << what;
        EXPECT_EQ(std::filesystem::read_symlink(link), to) << what;
        // Removed so that the next case can make its link at the same path.
        std::filesystem::remove(link);
      }
      // The target's folder holds the game alone, with no temporary file beside it.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(synced), {}), 1) << what;
    }
  }
}

TEST_F(SaveFileTest, ALinkThatLeadsToItselfFailsTheSave) {
  // The link holds its own name, so following it never ends and the system answers ELOOP.
  std::filesystem::create_symlink(savePath().filename(), savePath());
  std::ostringstream output;
  EXPECT_FALSE(saveAndSay(game, output));
  EXPECT_EQ(output.str(), "Save failed: " + game.saveFile + ": " + std::strerror(ELOOP) + "\n");
  EXPECT_TRUE(std::filesystem::is_symlink(savePath()));
}

TEST_F(SaveFileTest, ASaveFileThatCannotBeReadStartsANewGameSayingWhy) {
  game.player.setCash(5);  // what the saved text holds, were it read
  const std::string saved = saveFileText(game);
  const auto couldNotRead = [](const std::string& reason) {
    return "Save file could not be read (" + reason + "), Starting a New Game\n";
  };
  // Opening a pipe that has no writer would normally wait, so that case also shows that the load
  // does not hang. A link to nothing counts as no save at all and gets the message for a missing
  // file.
  const struct {
    const char* name;
    std::function<void(Game&)> setUp;
    std::string message;
  } cases[] = {
      {"a folder", [](Game& g) { std::filesystem::create_directory(g.saveFile); },
       couldNotRead(std::strerror(EISDIR))},
      {"a pipe nobody writes to", [](Game& g) { ::mkfifo(g.saveFile.c_str(), 0600); },
       couldNotRead("not a regular file")},
      {"no permission",
       [&saved](Game& g) {
         // The file is good and only the call fails, so the case also holds when the tests run as
         // a user whom file permissions do not stop.
         writeFile(g.saveFile, saved);
         g.fileCalls.open = [](const char*, int) { return errno = EACCES, -1; };
       },
       couldNotRead(std::strerror(EACCES))},
      {"an I/O error",
       [&saved](Game& g) {
         writeFile(g.saveFile, saved);
         g.fileCalls.read = [](int, void*, size_t) -> ssize_t { return errno = EIO, -1; };
       },
       couldNotRead(std::strerror(EIO))},
      {"a link to nothing",
       [](Game& g) { std::filesystem::create_symlink("nothing-here", g.saveFile); },
       "No saveData found Starting a New Game\n"},
  };
  for (const auto& c : cases) {
    // The case before may have left a folder, a pipe, a file or a link here; remove_all clears
    // each of them.
    std::filesystem::remove_all(savePath());
    std::ostringstream sink;
    Game loaded = anotherGame(sink);
    c.setUp(loaded);
    std::ostringstream messages;
    messages << loadMessage(readSaveFile(loaded));
    EXPECT_EQ(messages.str(), c.message) << c.name;
    // The saved text held a cash of 5, so any of it reaching the game would show.
    EXPECT_EQ(saveFileText(loaded), newGameText()) << c.name;
  }
}

// Reads one path under each condition and compares status, reason and size, while wrappers around
// open and close count descriptors, so a leak on an error path shows too.
TEST_F(SaveFileTest, AFileIsReadWholeOrSaysWhyNotAndItsDescriptorIsClosed) {
  const std::string text = saveFileText(game);
  const struct {
    const char* name;
    std::function<void(const std::string& path, FileCalls& calls)> setUp;
    FileText::Status status;
    std::string reason;
  } cases[] = {
      {"a save", [&text](const std::string& path, FileCalls&) { writeFile(path, text); },
       FileText::Status::kRead, ""},
      {"a read interrupted at first",
       [&text](const std::string& path, FileCalls& calls) {
         writeFile(path, text);
         // Shared by the copies std::function makes, so only the first read fails and the second
         // goes through.
         auto interrupted = std::make_shared<bool>(false);
         calls.read = [interrupted](int fd, void* data, size_t size) -> ssize_t {
           if (!*interrupted) return *interrupted = true, errno = EINTR, -1;
           return ::read(fd, data, size);
         };
       },
       FileText::Status::kRead, ""},
      {"an I/O error",
       [&text](const std::string& path, FileCalls& calls) {
         writeFile(path, text);
         calls.read = [](int, void*, size_t) -> ssize_t { return errno = EIO, -1; };
       },
       FileText::Status::kUnreadable, std::strerror(EIO)},
      {"the largest file read",
       [](const std::string& path, FileCalls&) {
         // resize_file needs an existing file. It sets the size without any contents being
         // written, so the limit can be tested cheaply, here at exactly the largest size allowed.
         std::ofstream(path).close();
         std::filesystem::resize_file(path, kLargestFileText);
       },
       FileText::Status::kRead, ""},
      {"a byte more",
       [](const std::string& path, FileCalls&) {
         std::ofstream(path).close();
         // One byte past the limit is refused with EFBIG, not cut short.
         std::filesystem::resize_file(path, kLargestFileText + 1);
       },
       FileText::Status::kUnreadable, std::strerror(EFBIG)},
      {"a folder",
       [](const std::string& path, FileCalls&) { std::filesystem::create_directory(path); },
       FileText::Status::kUnreadable, std::strerror(EISDIR)},
      {"nothing", [](const std::string&, FileCalls&) {}, FileText::Status::kMissing, ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(savePath());
    FileCalls calls = realFileCalls();
    c.setUp(savePath(), calls);
    int opened = 0, closed = 0;
    // Taken after setUp, so the counter wraps whichever open the case left in place.
    const auto open = calls.open;
    calls.open = [&opened, open](const char* path, int flags) {
      const int fd = open(path, flags);
      // A failed open gives no descriptor and so needs no close; the missing file therefore ends
      // with 0 and 0.
      if (fd >= 0) ++opened;
      return fd;
    };
    calls.close = [&closed](int fd) { return ++closed, ::close(fd); };
    const FileText file = readFileText(savePath(), calls);
    EXPECT_EQ(file.status, c.status) << c.name;
    EXPECT_EQ(file.reason, c.reason) << c.name;
    if (c.status == FileText::Status::kRead) {
      EXPECT_EQ(file.text.size(), std::filesystem::file_size(savePath())) << c.name;
    }
    EXPECT_EQ(closed, opened) << c.name << ": every descriptor opened is closed";
  }
}

// Each of these fails its step with "No space left on device".
int failMkstemp(char*) { return errno = ENOSPC, -1; }
ssize_t failWrite(int, const void*, size_t) { return errno = ENOSPC, -1; }
int failFsync(int) { return errno = ENOSPC, -1; }
// Really closes the descriptor first, so that none leaks from the test. errno is set last, since
// the close could change it.
int failClose(int fd) { return ::close(fd), errno = ENOSPC, -1; }
int failRename(const char*, const char*) { return errno = ENOSPC, -1; }

// Breaks one step at a time. From write onwards a temporary file already exists, so each of those
// failures also has to remove it.
TEST_F(SaveFileTest, AFailedSaveKeepsTheOldFileAndTheGameGoesOn) {
  const struct {
    const char* step;
    // A plain function pointer is enough, as these lambdas capture nothing.
    void (*breakStep)(FileCalls&);
  } steps[] = {
      {"mkstemp", [](FileCalls& calls) { calls.mkstemp = failMkstemp; }},
      {"write", [](FileCalls& calls) { calls.write = failWrite; }},
      {"fsync", [](FileCalls& calls) { calls.fsync = failFsync; }},
      {"close", [](FileCalls& calls) { calls.close = failClose; }},
      {"rename", [](FileCalls& calls) { calls.rename = failRename; }},
  };
  const std::string old = "an earlier save\n";
  for (const auto& step : steps) {
    writeFile(savePath(), old);
    std::ostringstream output;
    Game failing = anotherGame(output);
    step.breakStep(failing.fileCalls);
    // Starts a new game and tries to save twice. Each failure returns to the menu of day 1 instead
    // of leaving the game, and then the input ends.
    std::istringstream in("1\n6\n6\n");
    tradevane::play(failing, in, output);
    const std::string failed =
        "Save failed: " + game.saveFile + ": " + std::strerror(ENOSPC) + "\n";
    EXPECT_EQ(output.str(),
              std::string(kTitle) + menu(1) + failed + menu(1) + failed + menu(1) + kEndOfInput)
        << step.step;
    EXPECT_EQ(readFile(savePath()), old) << step.step;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << step.step << ": a temporary file was left behind";

    // Once the disk has room again, the same game saves.
    failing.fileCalls = realFileCalls();
    EXPECT_TRUE(saveAndSay(failing, output)) << step.step;
    EXPECT_EQ(readFile(savePath()), saveFileText(failing)) << step.step;
  }
}

// A file cannot be renamed over a directory. The save must say so, keep the directory and remove
// its temporary file, leaving one entry.
TEST_F(SaveFileTest, ADirectoryInTheFilesPlaceIsReported) {
  std::filesystem::create_directory(savePath());
  const std::string output = play("1\n6\n");
  EXPECT_EQ(output, std::string(kTitle) + menu(1) + "Save failed: " + game.saveFile + ": " +
                        std::strerror(EISDIR) + "\n" + menu(1) + kEndOfInput);
  EXPECT_TRUE(std::filesystem::is_directory(savePath()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace tradevane::testing
