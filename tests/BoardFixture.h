#ifndef TRADEVANE_TESTS_BOARDFIXTURE_H_
#define TRADEVANE_TESTS_BOARDFIXTURE_H_

// The full-screen board's tests, drawn on a plain grid of characters with no
// terminal: the fixture they share and the challenges they offer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "fullscreen/Chart.h"
#include "fullscreen/Columns.h"
#include "fullscreen/Format.h"
#include "fullscreen/Layout.h"
#include "game/Figures.h"
#include "game/LeagueDays.h"
#include "game/NumberText.h"
#include "game/Rules.h"
#include "game/SaveFile.h"
#include "game/Scores.h"
#include "tests/CommaLocale.h"
#include "tests/Session.h"

#include "fullscreen/Board.h"
#include "fullscreen/View.h"
#include "game/ChallengePlay.h"

namespace tradevane::testing {

using fullscreen::Board;
using fullscreen::Canvas;
using fullscreen::cellsOf;
using fullscreen::Layout;
using fullscreen::layoutFor;
using fullscreen::SortOrder;
using fullscreen::Style;
using fullscreen::TableLayout;
namespace key = fullscreen::key;

class BoardTest : public SessionTest {
 protected:
  // Types `keys`; "\n" is Enter.
  static void type(Board& board, const std::string& keys) {
    for (const char c : keys) board.press(c == '\n' ? key::kEnter : c);
  }
  static Canvas screen(const Board& board, int width = 80, int height = 24) {
    Canvas canvas(width, height);
    drawBoard(board, canvas);
    return canvas;
  }
  // The row of the canvas that holds `text`; -1 when none does.
  static int rowWith(const Canvas& canvas, const std::string& text) {
    for (int row = 0; row < canvas.height(); ++row)
      if (canvas.line(row).find(text) != std::string::npos) return row;
    return -1;
  }
  void writeSave(int day) {
    std::ostringstream sink;
    Game saved(sink);
    saved.day = day;
    std::ofstream(game.saveFile) << saveFileText(saved);
  }
};

// A practice challenge offered to the board, kept in the test's folder.
// A practice under `news`: by default the news dealt again over every
// industry, whose records the board's tests count (one test reads the
// latest's, by industry).
inline ChallengeOffer offerIn(const std::filesystem::path& dir, std::uint32_t seed, int days,
                              NewsRules news = NewsRules::kRedealt) {
  std::filesystem::create_directories(dir / "data");
  Challenge challenge{seed, days};
  challenge.news = news;
  return offerPractice(challenge, dir / "data", false);
}

// Today's daily challenge, today being 2026-12-14.
inline ChallengeOffer todayIn(const std::filesystem::path& dir, int days) {
  std::filesystem::create_directories(dir / "data");
  constexpr Date kToday{2026, 12, 14};
  return offerDaily(kToday, days, kToday, dir / "data", false);
}

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_BOARDFIXTURE_H_
