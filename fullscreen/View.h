#ifndef TRADEVANE_FULLSCREEN_VIEW_H_
#define TRADEVANE_FULLSCREEN_VIEW_H_

#include "fullscreen/Board.h"
#include "fullscreen/Canvas.h"
#include "fullscreen/Layout.h"

namespace tradevane::fullscreen {

// Draws the board on a canvas of any size from kLeastWidth x kLeastHeight up,
// one function a region: the chooser, or the panel, the table, the chart, the
// status line, the key bar and the help over them; below the least size, a
// message asking for room.

void drawBoard(const Board& board, Canvas& canvas);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_VIEW_H_
