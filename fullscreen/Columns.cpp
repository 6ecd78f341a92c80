#include "fullscreen/Columns.h"

#include <algorithm>

#include "fullscreen/Canvas.h"
#include "fullscreen/Format.h"
#include "game/Figures.h"

namespace tradevane::fullscreen {

Columns::Columns(int width) {
  if (width >= 100) industry = 10;
  const int fixed = number + industry + price + move + available + held + value + 7;
  name = std::max(8, width - fixed);
}

std::string headingRow(const Columns& c) {
  return fitCells("#", c.number, Align::kRight) + " " + fitCells("Company", c.name) + " " +
         fitCells(c.industry < 10 ? "Ind." : "Industry", c.industry) + " " +
         fitCells("Price", c.price, Align::kRight) + " " + fitCells("Move", c.move, Align::kRight) +
         " " + fitCells("Available", c.available, Align::kRight) + " " +
         fitCells("Held", c.held, Align::kRight) + " " + fitCells("Value", c.value, Align::kRight);
}

std::string stockRow(const Columns& c, int slot, const Stock& stock) {
  // A narrow table shows the industry's first letters ("Real" for RealEstate),
  // without an ellipsis.
  return fitCells(std::to_string(slot + 1), c.number, Align::kRight) + " " +
         fitCells(stock.getName(), c.name) + " " +
         fitCells(stock.getIndustry(), c.industry, Align::kLeft, Cut::kPlain) + " " +
         fitCells(moneyIn(stock.getvalue(), c.price), c.price, Align::kRight) + " " +
         fitCells(percent(stock.getDay_changePer()), c.move, Align::kRight) + " " +
         fitCells(shares(sharesAvailable(stock)), c.available, Align::kRight) + " " +
         fitCells(shares(stock.getOwned()), c.held, Align::kRight) + " " +
         fitCells(moneyIn(holdingValue(stock), c.value), c.value, Align::kRight);
}

int moveColumnStart(const Columns& c) {
  return c.number + 1 + c.name + 1 + c.industry + 1 + c.price + 1;
}

}  // namespace tradevane::fullscreen
