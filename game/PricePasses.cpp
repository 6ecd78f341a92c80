#include "game/PricePasses.h"

#include <climits>

namespace tradevane {
namespace {

void reprice(Stock& stock) {
  const double changedValue = 1 + stock.getDay_changePer() / 100;
  const double newValue = changedValue * stock.getvalue();
  stock.setValue(newValue);
}

void rollAndRepriceFromSecondStock(Market& stocks) {
  for (int i = 1; i < Max; ++i) {
    Stock& stock = *stocks[i];
    stock.setDay_changePer(stock.stockChange());
    reprice(stock);
  }
}

}  // namespace

void openingUpdate(Market& stocks) { rollAndRepriceFromSecondStock(stocks); }

void advanceDay(Market& stocks, int& day) {
  rollAndRepriceFromSecondStock(stocks);
  if (day < INT_MAX) day = day + 1;
}

void rerollAndReprice(Market& stocks) {
  for (auto& stock : stocks) stock->setDay_changePer(stock->stockChange());
  for (auto& stock : stocks) reprice(*stock);
}

}  // namespace tradevane
