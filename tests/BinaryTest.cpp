// The built game run as a player's shell would run it: through a pipe, in a
// working directory of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

}  // namespace
}  // namespace tradevane::testing
