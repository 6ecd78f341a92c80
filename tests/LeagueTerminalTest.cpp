// tradevane --league on a pseudo-terminal against a league server of the
// test's own: the name asked once, days ended through the server, the server
// stopped in the middle, and the table.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "game/Dates.h"
#include "tests/Harness.h"
#include "tests/LeagueServer.h"

namespace tradevane::testing {
namespace {

#define EXPECT_SHOWN(terminal, shown) \
  ASSERT_TRUE((terminal).waitFor(shown)) << "never shown: " << (shown) << "\n" << (terminal).text()

// The line of a screen that holds `text`.
std::string lineWith(const std::string& screen, const std::string& text) {
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return "";
  const std::size_t begin = screen.rfind('\n', at), end = screen.find('\n', at);
  return screen.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - begin - 1);
}

TEST(LeagueTerminalTest, PlaysTheDailyThroughTheServerAndOnWhenItComesBack) {
  TempDir dir;
  const std::vector<std::string> serverArgs = {"--data", (dir.path() / "league.db").string()};
  auto server = std::make_unique<LeagueServer>(serverArgs);
  ASSERT_TRUE(server->listening());
  const int port = server->port();
  const std::string url = server->url();
  Launch game(dir.path(), {"--league", url});
  game.with("XDG_CONFIG_HOME", (dir.path() / "config").string()).with("LC_ALL", "C.UTF-8");
  const std::string league = "League " + dateText(todayUtc());
  {
    Terminal terminal(game);
    ASSERT_TRUE(terminal.started());
    EXPECT_SHOWN(terminal, "Your name in the league at " + url);
    terminal.type("a\tb\r");  // refused: another is asked for
    EXPECT_SHOWN(terminal, "the league says the name has a control or formatting character.");
    terminal.type("ann\r");
    EXPECT_SHOWN(terminal, league + ", day 1 of 30");
    terminal.type("b10\r");
    EXPECT_SHOWN(terminal, "Cash 90,010.00");
    terminal.type("n");
    EXPECT_SHOWN(terminal, league + ", day 2 of 30");
    EXPECT_SHOWN(terminal, "Day 1: ");
    terminal.type("n");
    EXPECT_SHOWN(terminal, league + ", day 3 of 30");

    // A second player on another terminal meets the same market on the same
    // day, whatever each traded.
    {
      Launch other = game;
      other.with("XDG_CONFIG_HOME", (dir.path() / "other").string());
      Terminal bob(other);
      EXPECT_SHOWN(bob, "Your name in the league at " + url);
      bob.type("bob\r");
      EXPECT_SHOWN(bob, league + ", day 1 of 30");
      bob.type("n");
      EXPECT_SHOWN(bob, league + ", day 2 of 30");
      bob.type("n");
      EXPECT_SHOWN(bob, league + ", day 3 of 30");
      // Both frames drawn whole: the panel can come before the rows.
      bob.settle(100);
      terminal.settle(100);
      EXPECT_EQ(lineWith(bob.text(), "Mr.Green Tea inc."),
                lineWith(terminal.text(), "Mr.Green Tea inc."));
      bob.type("q");
      EXPECT_EQ(bob.exitStatus(), 0);
    }

    // The server goes: the day does not end and nothing is lost.
    server->stop(SIGTERM);
    terminal.type("n");
    EXPECT_SHOWN(terminal, "Day not ended: cannot reach the league");
    EXPECT_SHOWN(terminal, league + ", day 3 of 30");
    server = std::make_unique<LeagueServer>(serverArgs, port);
    ASSERT_TRUE(server->listening());
    terminal.type("n");
    EXPECT_SHOWN(terminal, league + ", day 4 of 30");
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_SHOWN(terminal, "Left " + league + " on day 4.");
    EXPECT_TRUE(terminal.givenBack());
  }
  const std::filesystem::path kept = dir.path() / "config" / "tradevane" / "league";
  EXPECT_EQ(std::filesystem::status(kept).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Started again, the game takes up the run without asking a name.
  {
    Terminal terminal(game);
    EXPECT_SHOWN(terminal, league + ", day 4 of 30");
    EXPECT_SHOWN(terminal, "Witchcraft Company inc.");
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
  }

  Launch table(dir.path(), {"--scores", "--league=" + url});
  const Outcome shown = run(table, "");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out.rfind(league + "\nFinished\n  nobody yet\nStill playing\n  1.", 0), 0u)
      << shown.out;
  EXPECT_NE(shown.out.find("  ann  day 4\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("  bob  day 3\n"), std::string::npos) << shown.out;

  server->stop(SIGTERM);
  const Outcome unreachable = run(table, "");
  EXPECT_EQ(unreachable.status, 1);
  EXPECT_NE(unreachable.err.find("cannot reach the league"), std::string::npos) << unreachable.err;
}

}  // namespace
}  // namespace tradevane::testing
