// Measures the full-screen front end:
//  1. the bytes curses sends to the terminal for a day advance, against a full
//     repaint of the same screen (80x24, in colour);
//  2. the time from a key to the screen settled, for a day advance and for a
//     purchase, with the built game on a pseudo-terminal: median and 99th
//     percentile;
//  3. the peak memory of a game of 1,000 and of 100,000 days, each drawn after
//     every day.
//  4. the time to read a score table of 100,000 lines and rank a challenge.
// Exits non-zero when a day advance sends more than a quarter of a full
// repaint, the memory of the long game is more than 10% above the short one,
// a key with the journal open takes 16 ms or more at the 99th percentile, or
// the score table takes 50 ms or more.

#include <curses.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fullscreen/Board.h"
#include "fullscreen/Terminal.h"
#include "fullscreen/View.h"
#include "game/Scores.h"
#include "stocks/Stock.h"
#include "tests/Harness.h"

namespace {

using namespace tradevane;
using Clock = std::chrono::steady_clock;

// 1. Bytes: curses writes to a temporary file instead of a terminal.
struct Bytes {
  long medianDay = 0, largestDay = 0;  // over 100 day advances
  long fullRepaint = 0;
};

Bytes measureBytes() {
  ::setenv("LINES", "24", 1);
  ::setenv("COLUMNS", "80", 1);
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm("xterm-256color", out, in);
  if (screen == nullptr) std::exit(2);
  fullscreen::setUpColours();
  std::ostream nowhere(nullptr);
  Stock::fixSeed(1);
  Game game(nowhere);
  game.saveFile = "/nonexistent/benchmark-save.txt";
  fullscreen::Board board(game);
  board.press('1');
  const auto show = [&] {
    fullscreen::Canvas canvas(COLS, LINES);
    drawBoard(board, canvas);
    erase();
    fullscreen::paint(canvas, true, true);
    refresh();
    std::fflush(out);
    return std::ftell(out);
  };
  long before = show();
  std::vector<long> days;
  for (int day = 0; day < 100; ++day) {
    board.press('n');
    const long after = show();
    days.push_back(after - before);
    before = after;
  }
  std::sort(days.begin(), days.end());
  Bytes bytes;
  bytes.medianDay = days[days.size() / 2];
  bytes.largestDay = days.back();
  clearok(curscr, TRUE);
  bytes.fullRepaint = show() - before;
  endwin();
  delscreen(screen);
  std::fclose(out);
  std::fclose(in);
  return bytes;
}

// 2. Latency: the built game on a pseudo-terminal.

struct Spread {
  double median, p99;
};

Spread spread(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

struct Latency {
  Spread days, purchases, journal;
};

Latency measureLatency(int presses) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tradevane-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<double> days, purchases, journal;
  {
    testing::Terminal pty(testing::Launch(dir, {"--full-screen", "--seed=1"}));
    if (!pty.started()) std::exit(2);
    pty.settle(300);
    pty.type("1");
    pty.settle(100);
    const auto timed = [&pty](const std::string& key) {
      const auto sent = Clock::now();
      pty.type(key);
      return std::chrono::duration<double, std::micro>(pty.settle() - sent).count();
    };
    for (int i = 0; i < presses; ++i) days.push_back(timed("n"));
    for (int i = 0; i < presses; ++i) {
      pty.type("b0.01");
      pty.settle();
      purchases.push_back(timed("\r"));
    }
    // The journal open, its trades scrolled a line a key.
    pty.type("t");
    pty.settle(100);
    for (int i = 0; i < presses; ++i) journal.push_back(timed(i % 40 < 20 ? "j" : "k"));
  }
  std::filesystem::remove_all(dir);
  return {spread(days), spread(purchases), spread(journal)};
}

// 3. Memory: a long game in a child of its own, reporting its peak.
long peakKbAfterDays(int days) {
  int report[2];
  if (::pipe(report) != 0) std::exit(2);
  const pid_t child = ::fork();
  if (child == 0) {
    std::ostream nowhere(nullptr);
    Game game(nowhere);
    game.saveFile = "/nonexistent/benchmark-save.txt";
    fullscreen::Board board(game);
    board.press('1');
    for (int day = 0; day < days; ++day) {
      board.press('n');
      fullscreen::Canvas canvas(80, 24);
      drawBoard(board, canvas);
    }
    long kb = -1;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) kb = std::atol(line.c_str() + 6);
    if (::write(report[1], &kb, sizeof kb) != sizeof kb) ::_exit(1);
    ::_exit(0);
  }
  ::close(report[1]);
  long kb = -1;
  if (::read(report[0], &kb, sizeof kb) != sizeof kb) kb = -1;
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  return kb;
}

}  // namespace

int main() {
  bool ok = true;
  const Bytes bytes = measureBytes();
  const double repaint = static_cast<double>(bytes.fullRepaint);
  std::printf(
      "bytes to the terminal, 80x24: a full repaint %ld; a day advance %ld in the median "
      "(%.2f of a repaint), %ld at most (%.2f), over 100 days\n",
      bytes.fullRepaint, bytes.medianDay, bytes.medianDay / repaint, bytes.largestDay,
      bytes.largestDay / repaint);
  ok = ok && bytes.largestDay <= repaint / 4;

  const Latency latency = measureLatency(200);
  std::printf(
      "key to screen settled on a pseudo-terminal, 200 presses each:\n"
      "  day advance  median %7.0f us   99th percentile %7.0f us\n"
      "  purchase     median %7.0f us   99th percentile %7.0f us\n"
      "  journal      median %7.0f us   99th percentile %7.0f us\n",
      latency.days.median, latency.days.p99, latency.purchases.median, latency.purchases.p99,
      latency.journal.median, latency.journal.p99);
  ok = ok && latency.journal.p99 < 16000;

  const long shortGame = peakKbAfterDays(1000), longGame = peakKbAfterDays(100000);
  std::printf("peak memory: 1,000 days %ld KB, 100,000 days %ld KB (%+.1f%%)\n", shortGame,
              longGame, 100.0 * (static_cast<double>(longGame) / shortGame - 1));
  ok = ok && shortGame > 0 && longGame <= shortGame * 1.1;

  // 4. The score table: 100,000 lines read and one challenge ranked.
  {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tradevane-scores-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
      std::ofstream table(dir / "scores.tsv");
      for (int i = 0; i < 100000; ++i) {
        table << scoreLine(Score{static_cast<std::uint32_t>(20260000 + i % 365), 30,
                                 90000.0 + (i * 7919) % 20000, "player" + std::to_string(i % 50),
                                 "2026-12-14 12:00", 1 + i / 365, ""})
              << "\n";
      }
    }
    const auto start = Clock::now();
    const ScoreTable table = readScores(dir);
    const std::vector<Score> ranked = bestScores(table, Challenge{20260100, 30});
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("score table of %zu lines read and a challenge's best %zu ranked: %.1f ms\n",
                table.rows.size(), ranked.size(), ms);
    std::filesystem::remove_all(dir);
    ok = ok && table.rows.size() == 100000 && ms < 50;
  }

  return ok ? 0 : 1;
}
