/*
 * Settles trades against one cash balance. The holding is only passed through, so callers must
 * check for -1 before storing the result.
 */
#include "portfolio/Portfolio.h"

#include <iostream>

Portfolio::Portfolio(double cash) : Portfolio(cash, std::cout) {}

// The stream is kept by address and must outlive the account.
Portfolio::Portfolio(double cash, std::ostream& out) : cash(cash), out(&out) {}

double Portfolio::buyStock(double input, double value, double ownval) {
  const double total = input * value;
  // With cash 100, buying 4 at 25 passes and leaves 0.
  if (cash >= total) {
    cash = cash - total;
    *out << "Transition was succeed\n";
    return ownval + input;
  }
  *out << "insufficient cash\n";
  return -1;
}

double Portfolio::sellStock(double input, double value, double ownval) {
  if (ownval >= input) {
    const double total = input * value;
    cash = cash + total;
    *out << "Transition was succeed\n";
    return ownval - input;
  }
  *out << "insufficient stock\n";
  return -1;
}

void Portfolio::setCash(double cash) { this->cash = cash; }

double Portfolio::getCash() const { return cash; }
