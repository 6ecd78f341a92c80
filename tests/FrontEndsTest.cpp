// The two front ends play one game: the same seed and the same trades give the
// same figures, and each continues the other's save.

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <sstream>
#include <string>

#include "fullscreen/Board.h"
#include "game/SaveFile.h"
#include "stocks/Stock.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

std::string firstLines(const std::string& path, int count) {
  std::ifstream in(path);
  std::string text;
  std::string line;
  for (int i = 0; i < count && std::getline(in, line); ++i) text += line + "\n";
  return text;
}

TEST(FrontEndsTest, OneScriptedSessionGivesTheSameGameThroughEither) {
  TempDir dir;
  // Buys 10 of stock 3, ends the day, sells 4 of them, buys 2.5 of stock 21
  // (refused, but the market moves all the same) and saves.
  const FixedSeed seed(77);
  std::ostringstream out;
  Game console(out);
  console.saveFile = (dir.path() / "console.txt").string();
  console.player.setCash(5000);
  std::istringstream in("1\n2\n3 10\n4\n3\n3 4\n2\n21 2.5\n6\n");
  play(console, in, out);

  std::ostream nowhere(nullptr);
  Game screen(nowhere);
  screen.saveFile = (dir.path() / "screen.txt").string();
  screen.player.setCash(5000);
  fullscreen::Board board(screen);
  const auto type = [&board](const std::string& keys) {
    for (const char c : keys) board.press(c == '\n' ? fullscreen::key::kEnter : c);
  };
  type("1jjb10\nns4\n");
  type(std::string(18, 'j') + "b2.5\nq");

  ASSERT_TRUE(board.saved());
  EXPECT_EQ(screen.player.getCash(), console.player.getCash());
  EXPECT_EQ(screen.day, 2);
  for (int slot = 0; slot < 23; ++slot) {
    EXPECT_EQ(screen.stocks[slot]->getvalue(), console.stocks[slot]->getvalue()) << slot;
    EXPECT_EQ(screen.stocks[slot]->getOwned(), console.stocks[slot]->getOwned()) << slot;
    EXPECT_EQ(screen.stocks[slot]->getChange(), console.stocks[slot]->getChange()) << slot;
  }
  EXPECT_EQ(screen.stocks[2]->getOwned(), 6);
  EXPECT_NE(board.status().find("Saved to"), std::string::npos);
  EXPECT_EQ(firstLines(screen.saveFile, 163), firstLines(console.saveFile, 163));
  EXPECT_NE(firstLines(screen.saveFile, 164), firstLines(console.saveFile, 164))
      << "only the full-screen save carries the history";

  // The line dialogue continues the full-screen save with the same figures.
  std::ostringstream again;
  Game continued(again);
  continued.saveFile = screen.saveFile;
  EXPECT_EQ(readSaveFile(continued).status, LoadOutcome::Status::kLoaded);
  EXPECT_EQ(saveFileText(continued), saveFileText(screen));
}

}  // namespace
}  // namespace tradevane::testing
