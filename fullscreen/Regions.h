#ifndef TRADEVANE_FULLSCREEN_REGIONS_H_
#define TRADEVANE_FULLSCREEN_REGIONS_H_

#include "fullscreen/Board.h"
#include "fullscreen/Canvas.h"
#include "fullscreen/Layout.h"

namespace tradevane::fullscreen {

// The regions drawBoard puts together, each drawing what the board holds and
// nothing else: no file is read and no clock.

// A rise green, a fall red.
Style changeStyle(double change);

// PanelView.cpp: the day, cash, holdings and net worth, and their changes.
void drawPanel(const Board& board, Canvas& canvas);

// TableView.cpp: the company table from `top`, `rows` companies, with marks
// for those out of view; the chart of the selected company (or of the net
// worth) under it.
void drawTable(const Board& board, Canvas& canvas, const Layout& layout);
void drawPrices(const Board& board, Canvas& canvas, const Layout& layout);

// JournalView.cpp: the trades, newest first, from `top`, `rows` of them.
void drawJournal(const Board& board, Canvas& canvas, int top, int rows);

// ChallengeView.cpp: the chooser, a finished challenge's summary and its
// best scores.
void drawChooser(const Board& board, Canvas& canvas);
void drawSummary(const Board& board, Canvas& canvas);
void drawScores(const Board& board, Canvas& canvas);
// A finished challenge day by day: what was held at each close, the best
// move that could be known that day, and what the day's holdings took of it.
void drawReview(const Board& board, Canvas& canvas);

// Bars.cpp: the status line (or the prompt, or the quit question), the key
// bar, the help over everything, and what a terminal too small shows.
void drawStatus(const Board& board, Canvas& canvas);
void drawKeys(const Board& board, Canvas& canvas);
void drawHelp(const Board& board, Canvas& canvas);
void drawTooSmall(const Board& board, Canvas& canvas);
// A league's round not open yet, at any size: when it opens, counted down,
// and the keys; the status under them.
void drawWaiting(const Board& board, Canvas& canvas);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_REGIONS_H_
