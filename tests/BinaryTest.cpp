// The built game run as a player's shell would run it: through a pipe, in a
// working directory of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/Days.h"
#include "game/FileText.h"
#include "game/SaveFile.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

int countLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

TEST(BinaryTest, NewGameThenSaveAndExitWritesTheSaveFile) {
  TempDir dir;
  const Outcome run = testing::run(Launch(dir.path()), "1\n6\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kTitle) + menu(1) + "Saved.\n");
  EXPECT_EQ(countLines(dir.path() / "Tradevane-Save.txt"), 163);
}

TEST(BinaryTest, EndOfInputEndsWithStatusZeroAndNoSave) {
  TempDir dir;
  const Outcome run = testing::run(Launch(dir.path()), "1\n4\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            std::string(kTitle) + menu(1) + "\nMove to the next day\n" + menu(2) + kEndOfInput);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
}

TEST(BinaryTest, SavedGameContinuesInTheNextRun) {
  TempDir dir;
  ASSERT_EQ(testing::run(Launch(dir.path()), "1\n4\n4\n6\n").status, 0);
  const Outcome run = testing::run(Launch(dir.path()), "2\n6\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kTitle) + menu(3) + "Saved.\n");
}

// A challenge's save named as the free game's file is never written over:
// neither front end starts on it, and the file is as it was.
TEST(BinaryTest, AChallengesSaveIsNeverWrittenOverByAFreeGame) {
  TempDir dir;
  const std::string file = (dir.path() / "challenge-42-3.txt").string();
  {
    std::ostringstream sink;
    Game challenge(sink, Rules::of(Challenge{42, 3}));
    startNewGame(challenge);
    ASSERT_TRUE(endDay(challenge));
    challenge.saveFile = file;
    ASSERT_TRUE(writeSaveFile(challenge, true).saved);
  }
  const std::string kept = readFileText(file).text;
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* keys;
  } cases[] = {
      {"Continue Game, then Save&Exit", {"-f", file}, "2\n6\n"},
      {"New Game, then Save&Exit", {"-f", file}, "1\n6\n"},
      {"the board", {"--full-screen", "-f", file}, "q"},
  };
  for (const auto& c : cases) {
    const Outcome run = testing::run(Launch(dir.path(), c.args), c.keys);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find("holds challenge 42 of 3 days, which only --challenge --seed=42 "
                           "--days=3 plays"),
              std::string::npos)
        << c.what << ": " << run.err;
    EXPECT_EQ(readFileText(file).text, kept) << c.what;
  }
  // A free game's own save is played as ever.
  const std::string free = (dir.path() / "free.txt").string();
  ASSERT_EQ(testing::run(Launch(dir.path(), {"-f", free}), "1\n6\n").status, 0);
  EXPECT_EQ(testing::run(Launch(dir.path(), {"-f", free}), "2\n6\n").out,
            std::string(kTitle) + menu(1) + "Saved.\n");
}

}  // namespace
}  // namespace tradevane::testing
