#include "fullscreen/Columns.h"

#include <algorithm>

#include "fullscreen/Canvas.h"
#include "fullscreen/Format.h"
#include "game/Figures.h"

namespace tradevane::fullscreen {

Columns::Columns(int width) {
  if (width >= 100) {
    industry = 10;
    cost = 10;
    gain = 10;
  }
  if (width >= 141) {
    issued = 11;
    share = 8;
  }
  int fixed = number + industry + price + move + available + held + value + 7;
  if (cost > 0) fixed += cost + gain + 2;
  if (issued > 0) fixed += issued + share + 2;
  name = std::max(8, width - fixed);
  if (width >= 120) name = std::min(name, kLongestName);
}

namespace {

// A gain in its column: with its sign, and blank for none.
std::string signedFigure(double value, int width) {
  if (value == 0) return std::string(static_cast<std::size_t>(width), ' ');
  return fitCells(signedMoneyIn(value, static_cast<std::size_t>(width)), width, Align::kRight);
}

// A share percentage in its column: as a move, without the plus sign.
std::string sharePercent(double value, int width) {
  std::string text = figureIn(value, static_cast<std::size_t>(width) + 1, Figure::kPercent);
  if (text[0] == '+') text.erase(0, 1);
  return fitCells(text, width, Align::kRight);
}

}  // namespace

std::string headingRow(const Columns& c) {
  return fitCells("#", c.number, Align::kRight) + " " + fitCells("Company", c.name) + " " +
         fitCells(c.industry < 10 ? "Ind." : "Industry", c.industry) + " " +
         fitCells("Price", c.price, Align::kRight) + " " + fitCells("Move", c.move, Align::kRight) +
         " " + fitCells("Available", c.available, Align::kRight) + " " +
         fitCells("Held", c.held, Align::kRight) + " " + fitCells("Value", c.value, Align::kRight) +
         (c.cost > 0 ? " " + fitCells("Avg cost", c.cost, Align::kRight) + " " +
                           fitCells("Gain", c.gain, Align::kRight)
                     : "") +
         (c.issued > 0 ? " " + fitCells("In issue", c.issued, Align::kRight) + " " +
                             fitCells("Share", c.share, Align::kRight)
                       : "");
}

std::string stockRow(const Columns& c, int slot, const Stock& stock, double averageCost,
                     double gain) {
  // A narrow table shows the industry's first letters ("Real" for RealEstate),
  // without an ellipsis.
  return fitCells(std::to_string(slot + 1), c.number, Align::kRight) + " " +
         fitCells(stock.getName(), c.name) + " " +
         fitCells(stock.getIndustry(), c.industry, Align::kLeft, Cut::kPlain) + " " +
         figureCell(stock.getvalue(), c.price, Figure::kMoney) + " " +
         figureCell(stock.getDay_changePer(), c.move, Figure::kPercent) + " " +
         figureCell(sharesAvailable(stock), c.available, Figure::kShares) + " " +
         figureCell(stock.getOwned(), c.held, Figure::kShares) + " " +
         figureCell(holdingValue(stock), c.value, Figure::kMoney) +
         (c.cost > 0 ? " " + figureCell(averageCost, c.cost, Figure::kMoney) + " " +
                           signedFigure(gain, c.gain)
                     : "") +
         (c.issued > 0 ? " " + figureCell(stock.getTotalstock(), c.issued, Figure::kShares) + " " +
                             sharePercent(100 * stock.getShare(), c.share)
                       : "");
}

int gainColumnStart(const Columns& c) {
  if (c.gain == 0) return -1;
  return c.number + c.name + c.industry + c.price + c.move + c.available + c.held + c.value +
         c.cost + 9;
}

int moveColumnStart(const Columns& c) {
  return c.number + 1 + c.name + 1 + c.industry + 1 + c.price + 1;
}

}  // namespace tradevane::fullscreen
