#include "fullscreen/View.h"

#include "fullscreen/Regions.h"

namespace tradevane::fullscreen {

// Zero and NaN both fail the two comparisons and get the normal style.
Style changeStyle(double change) {
  if (change > 0) return Style::kRise;
  if (change < 0) return Style::kFall;
  return Style::kNormal;
}

void drawBoard(const Board& board, Canvas& canvas) {
  using Phase = Board::Phase;
  const int width = canvas.width(), height = canvas.height();
  // A league's round not open yet, or left before it opened.
  if (board.phase() == Phase::kWaiting || !board.hasGame()) {
    drawWaiting(board, canvas);
    return;
  }
  if (width < kLeastWidth || height < kLeastHeight) {
    drawTooSmall(board, canvas);
    return;
  }
  // The quit question shows on the status line over what it was asked on.
  const Phase shown = board.phase() == Phase::kConfirmQuit ? board.underneath() : board.phase();
  if (shown == Phase::kChooser || (board.finished() && board.status().empty())) {
    drawChooser(board, canvas);
    return;
  }
  if (shown == Phase::kSummary || shown == Phase::kScores || shown == Phase::kReview) {
    if (shown == Phase::kScores) {
      drawScores(board, canvas);
    } else if (shown == Phase::kReview) {
      drawReview(board, canvas);
    } else {
      drawSummary(board, canvas);
    }
    drawStatus(board, canvas);
    drawKeys(board, canvas);
    return;
  }
  drawPanel(board, canvas);
  const Layout layout = layoutFor(height);
  if (shown == Phase::kJournal) {
    drawJournal(board, canvas, layout.tableTop, height - layout.tableTop - 3);
  } else {
    drawTable(board, canvas, layout);
    drawPrices(board, canvas, layout);
  }
  drawStatus(board, canvas);
  drawKeys(board, canvas);
  if (shown == Phase::kHelp) drawHelp(board, canvas);
}

}  // namespace tradevane::fullscreen
