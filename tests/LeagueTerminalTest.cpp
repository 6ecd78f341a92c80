// tradevane --league on a pseudo-terminal against a league server of the
// test's own whose days last ten seconds: the name asked once, trades sent as
// they are made, the days closing on the clock, the server stopped in the
// middle, and the table.

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include "game/Dates.h"
#include "tests/Harness.h"
#include "tests/LeagueServer.h"
#include "tests/NeedsBoard.h"

namespace tradevane::testing {
namespace {

#define EXPECT_SHOWN(terminal, shown) \
  ASSERT_TRUE((terminal).waitFor(shown)) << "never shown: " << (shown) << "\n" << (terminal).text()
// A day closes within ten seconds, and the board asks each second.
#define EXPECT_SHOWN_BY_A_CLOSE(terminal, shown)                   \
  ASSERT_TRUE((terminal).waitFor(shown, std::chrono::seconds(15))) \
      << "never shown: " << (shown) << "\n"                        \
      << (terminal).text()

// The line of a screen that holds `text`.
std::string lineWith(const std::string& screen, const std::string& text) {
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return "";
  const std::size_t begin = screen.rfind('\n', at), end = screen.find('\n', at);
  return screen.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - begin - 1);
}

// The day the panel shows ("day 3 of 30"); 0 when none.
int dayShown(const std::string& screen) {
  std::smatch found;
  if (!std::regex_search(screen, found, std::regex("day ([0-9]+) of 30"))) return 0;
  return std::stoi(found[1]);
}

// The seconds to the close the panel shows ("closes in 00:07"); -1 when none.
int secondsShown(const std::string& screen) {
  std::smatch found;
  if (!std::regex_search(screen, found, std::regex("closes in 00:([0-9]{2})"))) return -1;
  return std::stoi(found[1]);
}

// The current minute, UTC, as --opens takes it.
std::string thisMinute() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", utc.tm_hour, utc.tm_min);
  return text;
}

// Wide enough for the panel's date beside its countdown.
const Terminal::Options kWide{24, 100};

TEST(LeagueTerminalTest, PlaysTheRoundOnTheClockAndOnWhenTheServerComesBack) {
  TRADEVANE_SKIP_WITHOUT_BOARD();
  TempDir dir;
  const std::vector<std::string> serverArgs = {"--data", (dir.path() / "league.db").string(),
                                               "--day-length=10s", "--opens=" + thisMinute()};
  auto server = std::make_unique<LeagueServer>(serverArgs);
  ASSERT_TRUE(server->listening());
  const int port = server->port();
  const std::string url = server->url();
  Launch game(dir.path(), {"--league", url});
  game.with("XDG_CONFIG_HOME", (dir.path() / "config").string()).with("LC_ALL", "C.UTF-8");
  const std::string league = "League " + dateText(todayUtc());
  {
    Terminal terminal(game, kWide);
    ASSERT_TRUE(terminal.started());
    EXPECT_SHOWN(terminal, "Your name in the league at " + url);
    terminal.type("a\tb\r");  // refused: another is asked for
    EXPECT_SHOWN(terminal,
                 "the league says the name has a control, formatting or invisible character.");
    terminal.type("  ann \r");  // sent without the blanks
    EXPECT_SHOWN(terminal, league + ", day ");
    EXPECT_SHOWN(terminal, ", closes in 00:");
    // A trade typed in a day's last seconds may meet its close (and be
    // refused while the next day is fetched): the next day is traded in.
    if (secondsShown(terminal.text()) < 3) {
      const int closing = dayShown(terminal.text());
      EXPECT_SHOWN_BY_A_CLOSE(terminal, "day " + std::to_string(closing + 1) + " of 30");
    }
    const int first = dayShown(terminal.text());
    ASSERT_GT(first, 0) << terminal.text();
    terminal.type("b10\r");
    EXPECT_SHOWN(terminal, "Bought 10 Witchcraft Company inc.");
    // Of its 121,120 shares, 10 are held.
    EXPECT_NE(lineWith(terminal.text(), "Witchcraft Company").find(" 121,110 "), std::string::npos)
        << terminal.text();
    terminal.type("n");
    EXPECT_SHOWN(terminal, "Days close on the clock: day " + std::to_string(first));
    // The close comes by itself, with the day's result.
    EXPECT_SHOWN_BY_A_CLOSE(terminal, "day " + std::to_string(first + 1) + " of 30");
    EXPECT_SHOWN(terminal, "Day " + std::to_string(first) + ": ");

    // A second player on another terminal meets the same market on the same
    // day, whatever each traded.
    {
      Launch other = game;
      other.with("XDG_CONFIG_HOME", (dir.path() / "other").string());
      Terminal bob(other, kWide);
      EXPECT_SHOWN(bob, "Your name in the league at " + url);
      bob.type("bob\r");
      EXPECT_SHOWN(bob, league + ", day ");
      // Both on one day, both frames drawn whole (the panel can come before
      // the rows).
      for (int tries = 0; tries < 3 && dayShown(bob.text()) != dayShown(terminal.text()); ++tries) {
        bob.settle(500);
        terminal.settle(500);
      }
      bob.settle(100);
      terminal.settle(100);
      EXPECT_EQ(dayShown(bob.text()), dayShown(terminal.text()));
      EXPECT_EQ(lineWith(bob.text(), "Mr.Green Tea inc."),
                lineWith(terminal.text(), "Mr.Green Tea inc."));
      bob.type("q");
      EXPECT_EQ(bob.exitStatus(), 0);
    }

    // The server goes: a trade is not made, the close waits for it, and
    // nothing is lost.
    server->stop(SIGTERM);
    terminal.type("b1\r");
    EXPECT_SHOWN(terminal,
                 "Not traded: cannot reach the league at " + url + " (connection refused)");
    EXPECT_NE(lineWith(terminal.text(), "Witchcraft Company").find(" 121,110 "), std::string::npos)
        << "nothing bought\n"
        << terminal.text();
    const int before = dayShown(terminal.text());
    EXPECT_SHOWN_BY_A_CLOSE(terminal, "has closed; waiting for the");
    server = std::make_unique<LeagueServer>(serverArgs, port);
    ASSERT_TRUE(server->listening());
    EXPECT_SHOWN_BY_A_CLOSE(terminal, "day " + std::to_string(before + 1) + " of 30");
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_SHOWN(terminal, "Left " + league + " on day ");
    EXPECT_SHOWN(terminal, "; every trade made is the league's.");
    EXPECT_TRUE(terminal.givenBack());
  }
  const std::filesystem::path kept = dir.path() / "config" / "tradevane" / "league";
  EXPECT_EQ(std::filesystem::status(kept).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Started again, the game takes up the run without asking a name, and
  // with its past: the journal has the purchase.
  {
    Terminal terminal(game, kWide);
    EXPECT_SHOWN(terminal, league + ", day ");
    EXPECT_SHOWN(terminal, "Witchcraft Company inc.");
    terminal.type("t");
    EXPECT_SHOWN(terminal, "Cash after");
    // The journal's rows may come after its head on a loaded machine.
    EXPECT_SHOWN(terminal, " buy ");
    EXPECT_NE(lineWith(terminal.text(), " buy ").find("Witchcraft Company inc."), std::string::npos)
        << terminal.text();
    terminal.type("qq");
    EXPECT_EQ(terminal.exitStatus(), 0);
  }

  Launch table(dir.path(), {"--scores", "--league=" + url});
  const Outcome shown = run(table, "");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out.rfind(league + ", live at day ", 0), 0u) << shown.out;
  EXPECT_NE(shown.out.find(" of 30, ranked by judgement\n"), std::string::npos) << shown.out;
  EXPECT_NE(lineWith(shown.out, "  ann  joined on day ").find("  judgement "), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("  ann  joined on day "), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("  bob  joined on day "), std::string::npos) << shown.out;
  Launch season(dir.path(), {"--scores", "--league=" + url, "--season"});
  const Outcome seasonShown = run(season, "");
  EXPECT_EQ(seasonShown.status, 0) << seasonShown.err;
  EXPECT_EQ(seasonShown.out, "The league's season: no round has finished yet\n");
  Launch earlier(dir.path(), {"--scores", "--league=" + url,
                              "--date=" + dateText(dateOfDayNumber(dayNumber(todayUtc()) - 1))});
  const Outcome none = run(earlier, "");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no round was played on"), std::string::npos) << none.err;

  server->stop(SIGTERM);
  const Outcome unreachable = run(table, "");
  EXPECT_EQ(unreachable.status, 1);
  EXPECT_NE(unreachable.err.find("cannot reach the league at " + url + " (connection refused)"),
            std::string::npos)
      << unreachable.err;
}

// A player makes a round among friends in one command and passes its code
// on; two friends join it by the code while it waits to open, and the table
// lists the three of them, and nobody else.
TEST(LeagueTerminalTest, ARoundAmongFriendsIsMadeInOneCommandAndJoinedByItsCode) {
  TRADEVANE_SKIP_WITHOUT_BOARD();
  TempDir dir;
  LeagueServer server({"--data", (dir.path() / "league.db").string()});
  ASSERT_TRUE(server.listening());
  const std::string url = server.url();
  const auto player = [&](const std::string& name, std::vector<std::string> args) {
    Launch game(dir.path(), std::move(args));
    game.with("XDG_CONFIG_HOME", (dir.path() / name).string()).with("LC_ALL", "C.UTF-8");
    return game;
  };
  // Someone in the league's own round, who is not a friend.
  {
    Terminal dan(player("dan", {"--league", url}), kWide);
    EXPECT_SHOWN(dan, "Your name in the league");
    dan.type("dan\r");
    EXPECT_SHOWN(dan, "League " + dateText(todayUtc()) + ", day ");
    dan.type("q");
    EXPECT_EQ(dan.exitStatus(), 0);
  }
  // Made between seconds 2 and 45 of a minute, the round opens at the next
  // whole minute, once the friends have come to wait for it.
  while (std::time(nullptr) % 60 < 2 || std::time(nullptr) % 60 > 45)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Terminal ann(
      player("ann", {"--league", url, "--new-round", "--starts-in=0s", "--day-length=10s"}), kWide);
  EXPECT_SHOWN(ann, "Your name in the league");
  ann.type("ann\r");
  EXPECT_SHOWN(ann, " opens in ");
  std::smatch found;
  const std::string waiting = ann.text();
  ASSERT_TRUE(std::regex_search(waiting, found, std::regex("Round ([a-z2-9]{16}) opens in")))
      << waiting;
  const std::string code = found[1];
  // The code as a friend types it, in capitals.
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::unique_ptr<Terminal>> friends;
  for (const std::string name : {"bob", "cy"}) {
    friends.push_back(
        std::make_unique<Terminal>(player(name, {"--league", url, "--round", typed}), kWide));
    Terminal& terminal = *friends.back();
    EXPECT_SHOWN(terminal, "Your name in the league");
    terminal.type(name + "\r");
    EXPECT_SHOWN(terminal, "Round " + code + " opens in ");
  }
  // It opens at the whole minute after it was made.
  const auto opened = [](Terminal& terminal) {
    return terminal.waitFor("day 1 of 30, closes in", std::chrono::seconds(75));
  };
  ASSERT_TRUE(opened(ann)) << ann.text();
  for (auto& terminal : friends) ASSERT_TRUE(opened(*terminal)) << terminal->text();
  for (Terminal* terminal : {&ann, friends[0].get(), friends[1].get()}) {
    terminal->type("q");
    EXPECT_EQ(terminal->exitStatus(), 0);
  }
  EXPECT_SHOWN(ann, "Pass the code on: tradevane --league " + url + " --round " + code);

  Launch table = player("ann", {"--scores", "--league=" + url, "--round=" + code});
  const Outcome shown = run(table, "");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out.rfind("Round " + code + ", live at day ", 0), 0u) << shown.out;
  for (const char* name :
       {"  ann  joined on day 1", "  bob  joined on day 1", "  cy  joined on day 1"})
    EXPECT_NE(shown.out.find(name), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("dan"), std::string::npos) << shown.out;
  // Not for dan, who is not in it.
  const Outcome refused =
      run(player("dan", {"--scores", "--league=" + url, "--round=" + code}), "");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("no round has that code"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace tradevane::testing
