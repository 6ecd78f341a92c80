/*
 * Moves prices by setting a stock's percentage move and then multiplying its value accordingly.
 * Most passes take the move from the stock's own roll, moveWholeMarket from the caller's. They
 * also differ in which slots they touch and in whether rolling and repricing alternate.
 */
#include "game/PricePasses.h"

#include <climits>

namespace tradevane {
namespace {

// A move of 5 on a price of 200 gives 1.05 * 200 = 210, and a move of -100 gives 0.
void reprice(Stock& stock) {
  const double changedValue = 1 + stock.getDay_changePer() / 100;
  const double newValue = changedValue * stock.getvalue();
  stock.setValue(newValue);
}

void rollAndReprice(Stocks& stocks, int from) {
  for (int i = from; i < Max; ++i) {
    Stock& stock = *stocks[i];
    stock.setDay_changePer(stock.stockChange());
    reprice(stock);
  }
}

}  // namespace

void openingUpdate(Stocks& stocks) { rollAndReprice(stocks, 1); }

void advanceDay(Stocks& stocks, int& day) {
  rollAndReprice(stocks, 1);
  if (day < INT_MAX) day = day + 1;
}

void moveWholeMarket(Stocks& stocks, int& day, const std::function<int(int slot)>& rollOf) {
  for (int i = 0; i < Max; ++i) {
    Stock& stock = *stocks[i];
    stock.setDay_changePer(stock.moveForRoll(rollOf(i)));
    reprice(stock);
  }
  if (day < INT_MAX) day = day + 1;
}

void rerollAndReprice(Stocks& stocks) {
  for (auto& stock : stocks) stock->setDay_changePer(stock->stockChange());
  for (auto& stock : stocks) reprice(*stock);
}

}  // namespace tradevane
