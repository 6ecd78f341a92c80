// The built game run as a player's shell would run it: through a pipe, in a
// working directory of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/Session.h"

namespace tradevane::testing {
namespace {

struct GameRun {
  std::string output;
  int status;
};

// Runs the game in `dir` with `input` piped to it.
GameRun runGame(const std::filesystem::path& dir, const std::string& input) {
  const std::filesystem::path script = dir / "input.txt";
  std::ofstream(script) << input;
  const std::string command = "cd '" + dir.string() + "' && '" TRADEVANE_BINARY "' < input.txt";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  GameRun run{"", 0};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int countLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

TEST(BinaryTest, NewGameThenSaveAndExitWritesTheSaveFile) {
  TempDir dir;
  const GameRun run = runGame(dir.path(), "1\n6\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, std::string(kTitle) + menu(1) + "Saved.\n");
  EXPECT_EQ(countLines(dir.path() / "Tradevane-Save.txt"), 163);
}

TEST(BinaryTest, EndOfInputEndsWithStatusZeroAndNoSave) {
  TempDir dir;
  const GameRun run = runGame(dir.path(), "1\n4\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            std::string(kTitle) + menu(1) + "\nMove to the next day\n" + menu(2) + kEndOfInput);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
}

TEST(BinaryTest, SavedGameContinuesInTheNextRun) {
  TempDir dir;
  ASSERT_EQ(runGame(dir.path(), "1\n4\n4\n6\n").status, 0);
  const GameRun run = runGame(dir.path(), "2\n6\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, std::string(kTitle) + menu(3) + "Saved.\n");
}

}  // namespace
}  // namespace tradevane::testing
