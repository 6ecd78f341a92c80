#include "fullscreen/View.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fullscreen/Chart.h"
#include "fullscreen/Columns.h"
#include "fullscreen/Format.h"
#include "game/Figures.h"

namespace tradevane::fullscreen {
namespace {

using Phase = Board::Phase;

Style changeStyle(double change) {
  if (change > 0) return Style::kRise;
  if (change < 0) return Style::kFall;
  return Style::kNormal;
}

void drawTooSmall(Canvas& canvas) {
  const std::string size = std::to_string(canvas.width()) + "x" + std::to_string(canvas.height());
  canvas.write(0, 0, "Tradevane needs a terminal of at least 80x24;", Style::kWarning);
  canvas.write(1, 0, "this one is " + size + ". Make it larger to play on.", Style::kWarning);
}

void drawChooser(const Board& board, Canvas& canvas) {
  const SaveSummary& save = board.saveSummary();
  const std::string& file = board.game().saveFile;
  const int top = canvas.height() / 2 - 4, left = canvas.width() / 2 - 30;
  canvas.write(top, left, "T R A D E V A N E", Style::kHeading);
  canvas.write(top + 2, left, "  1  New Game");
  std::string second = "  2  Continue Game";
  if (save.day) {
    second += ": day " + std::to_string(*save.day) + " in " + file;
  } else if (save.exists) {
    second += ": " + file + " cannot be loaded";
  } else {
    second += ": no saved game yet";
  }
  canvas.write(top + 3, left, second, Style::kNormal, 60);
  canvas.restyle(top + (board.continueChosen() ? 3 : 2), left, 60, Style::kSelected);
  canvas.write(top + 5, left, "1 or 2 chooses; Enter takes the highlighted one.");
  canvas.write(top + 6, left, "Up and down move the highlight; x leaves.");
}

// The day, the cash, the holdings and the net worth; then the net worth's
// change since the start and since the day began.
void drawPanel(const Board& board, Canvas& canvas) {
  const Game& game = board.game();
  const double worth = netWorth(game);
  int column = 0;
  const auto field = [&canvas, &column](int row, const std::string& label, const std::string& value,
                                        Style style) {
    column = canvas.write(row, column, label, Style::kHeading);
    column = canvas.write(row, column + 1, value, style) + 3;
  };
  // The day takes five cells whatever its digits, so the panel does not shift
  // (and go to the terminal again whole) when the day reaches 10 or 100.
  field(0, "Day", fitCells(std::to_string(game.day), 5), Style::kNormal);
  field(0, "Cash", money(game.player.getCash()), Style::kNormal);
  field(0, "Holdings", money(holdingsValue(game)), Style::kNormal);
  field(0, "Net worth", money(worth), Style::kNormal);
  column = 0;
  const auto change = [&field](const std::string& label, double amount, double base) {
    std::string text = signedMoney(amount);
    if (base != 0 && std::isfinite(amount / base))
      text += " (" + percent(amount / base * 100) + ")";
    field(1, label, text, changeStyle(amount));
  };
  change("Since the start", worthChange(worth, kStartingCash), kStartingCash);
  change("Today", worthChange(worth, board.dayStartWorth()), board.dayStartWorth());
}

// The heading and `visible` rows from `top`, scrolled so that the selected row
// is on screen.
void drawTable(const Board& board, Canvas& canvas, int top, int visible) {
  const Columns columns(canvas.width());
  canvas.write(top, 0, headingRow(columns), Style::kHeading);
  canvas.restyle(top, 0, canvas.width(), Style::kHeading);

  const std::vector<int> order = board.rows();
  const int at =
      static_cast<int>(std::find(order.begin(), order.end(), board.selected()) - order.begin());
  const int first = std::clamp(at - visible / 2, 0, Max - visible);
  for (int i = 0; i < visible; ++i) {
    const int slot = order[first + i];
    const Stock& stock = *board.game().stocks[slot];
    const int row = top + 1 + i;
    canvas.write(row, 0, stockRow(columns, slot, stock));
    canvas.restyle(row, moveColumnStart(columns), columns.move,
                   changeStyle(stock.getDay_changePer()));
    if (slot == board.selected()) canvas.restyle(row, 0, canvas.width(), Style::kSelected);
  }
}

// The selected company's recorded prices under a title.
void drawPrices(const Board& board, Canvas& canvas, int top, int height) {
  const Game& game = board.game();
  const auto& prices = game.history.prices(board.selected());
  const int drawn = drawChart(canvas, {top + 1, 0, canvas.width(), height}, prices);
  canvas.write(top, 0,
               game.stocks[board.selected()]->getName() + ": the last " + std::to_string(drawn) +
                   " of " + std::to_string(prices.size()) + " recorded prices",
               Style::kHeading);
}

// The amount prompt or the quit question while they are open; otherwise what
// the last key did.
void drawStatus(const Board& board, Canvas& canvas) {
  const int row = canvas.height() - 2;
  if (board.phase() == Phase::kAmount) {
    const Game& game = board.game();
    const Stock& stock = *game.stocks[board.selected()];
    const double amount = AmountPrompt::amountOf(board.typed());
    const std::string figure = board.buying() ? "cost " + money(amount * stock.getvalue()) +
                                                    " of " + money(game.player.getCash())
                                              : "proceeds " + money(amount * stock.getvalue()) +
                                                    ", " + shares(stock.getOwned()) + " held";
    const std::string text = std::string(board.buying() ? "Buy " : "Sell ") + stock.getName() +
                             ": " + board.typed() + "_  " + figure + "  (Enter, Esc, a = most)";
    canvas.write(row, 0, text, Style::kWarning);
    canvas.restyle(row, 0, canvas.width(), Style::kWarning);
    return;
  }
  if (board.phase() == Phase::kConfirmQuit) {
    canvas.write(row, 0, "Quit without saving? y/n", Style::kWarning);
    canvas.restyle(row, 0, canvas.width(), Style::kWarning);
    return;
  }
  canvas.write(row, 0, board.status(), Style::kStatus);
  canvas.restyle(row, 0, canvas.width(), Style::kStatus);
}

void drawKeys(Canvas& canvas) {
  const int row = canvas.height() - 1;
  canvas.write(row, 0,
               "↑↓/kj select  b buy  s sell  n end day  o sort  ? help  q save & quit  x quit",
               Style::kKeys);
  canvas.restyle(row, 0, canvas.width(), Style::kKeys);
}

void drawHelp(Canvas& canvas) {
  static constexpr const char* kLines[] = {
      "Keys",
      "",
      "  Up, Down, k, j   select a company",
      "  b                buy the selected company's shares",
      "  s                sell them",
      "     at the amount prompt: digits and one point, Backspace,",
      "     a for the most you can afford or hold, Enter, Esc",
      "  n                end the day: stocks 2 to 23 move",
      "  o                sort by number, price, move, holding value",
      "  q                save and quit",
      "  x                quit without saving (asks y/n)",
      "",
      "Every purchase, even a refused one, moves the whole market.",
      "Any key closes this help.",
  };
  const int height = static_cast<int>(std::size(kLines)) + 2, width = 66;
  const int top = (canvas.height() - height) / 2, left = (canvas.width() - width) / 2;
  for (int row = 0; row < height; ++row) {
    canvas.write(top + row, left, std::string(static_cast<std::size_t>(width), ' '),
                 Style::kStatus);
  }
  for (int i = 0; i < static_cast<int>(std::size(kLines)); ++i)
    canvas.write(top + 1 + i, left + 2, kLines[i], Style::kStatus);
}

}  // namespace

void drawBoard(const Board& board, Canvas& canvas) {
  const int width = canvas.width(), height = canvas.height();
  if (width < kLeastWidth || height < kLeastHeight) {
    drawTooSmall(canvas);
    return;
  }
  if (board.phase() == Phase::kChooser || (board.finished() && board.status().empty())) {
    drawChooser(board, canvas);
    return;
  }
  drawPanel(board, canvas);
  // Two panel lines, the table's heading, the chart's title, the status line
  // and the key bar; the rest is shared by the table and the chart.
  const int free = height - 6;
  const int visible = std::min(Max, free - 5);
  drawTable(board, canvas, 2, visible);
  drawPrices(board, canvas, 3 + visible, free - visible);
  drawStatus(board, canvas);
  drawKeys(canvas);
  if (board.phase() == Phase::kHelp) drawHelp(canvas);
}

}  // namespace tradevane::fullscreen
