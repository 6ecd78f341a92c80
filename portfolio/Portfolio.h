#ifndef TRADEVANE_PORTFOLIO_PORTFOLIO_H_
#define TRADEVANE_PORTFOLIO_PORTFOLIO_H_

#include <iosfwd>

// The player's cash account and the two rules of a trade: a purchase must be
// affordable, and a sale must not exceed the shares held. Holdings live on the
// stocks; the caller passes the current holding in and stores the one that
// comes back.
//
// Each trade prints one outcome line: "Transition was succeed\n",
// "insufficient cash\n" or "insufficient stock\n". They go to standard output
// unless the account was given another stream.
class Portfolio {
 public:
  explicit Portfolio(double cash);
  Portfolio(double cash, std::ostream& out);

  // Buys `input` shares at `value` each. Succeeds when cash >= input * value
  // (equality passes) and returns ownval + input; otherwise returns -1 and
  // leaves the cash alone. Neither the sign nor the size of `input` is checked.
  double buyStock(double input, double value, double ownval);
  // Sells `input` shares at `value` each. Succeeds when ownval >= input and
  // returns ownval - input; otherwise returns -1 and leaves the cash alone.
  double sellStock(double input, double value, double ownval);

  void setCash(double cash);
  double getCash() const;

 private:
  double cash;
  std::ostream* out;
};

#endif  // TRADEVANE_PORTFOLIO_PORTFOLIO_H_
