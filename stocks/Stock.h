#ifndef TRADEVANE_STOCKS_STOCK_H_
#define TRADEVANE_STOCKS_STOCK_H_

#include <array>
#include <optional>
#include <string>

// One listed company: its industry, name, share price, shares in issue, share
// percentage, the player's holding, its last move in percent and the change in
// holding that the player's last trade in it left behind.
//
// Stock's own stockChange gives the base move, the part of a move that depends
// on how large the last trade was against all of the company's shares. The four
// industry kinds replace it with a random daily move from their own table plus
// that base move.
class Stock {
 public:
  // The holding comes before the share count here; the industry kinds take the
  // share count first. `total` is truncated toward zero (and held to the range
  // of an int; NaN gives 0).
  Stock(std::string in, std::string na, double own, double total, double dc, double val,
        double sha);

  // The next move in percent: 1.0 while the recorded change is below the share
  // count, else 100 times change / totalStock. A ratio of exactly 1 gives 100,
  // and a ratio that is not a number stays not a number.
  virtual double stockChange();
  // Writes "show stock price" to standard output, with no line end.
  virtual void display_stock() const;
  virtual ~Stock() = default;

  std::string getIndustry() const;
  std::string getName() const;
  double getOwned() const;
  double getvalue() const;
  double getDay_changePer() const;
  double getTotalstock() const;
  void setTotalstock(int total);
  void setIndustry(std::string in);
  void setName(std::string na);
  void setOwned(double own);
  void setValue(double val);
  void setDay_changePer(double dc);
  void setChange(double change);
  double getChange() const;
  void setShare(double share);
  double getShare() const;

  // Moves in percent for the eleven ranges of a roll from 1 to 100:
  // 1-10, 11-20, 21-40, 41-60, 61-65, 66-70, 71-72, 73-75, 76-85, 86-95, 96-100.
  using MoveTable = std::array<double, 11>;

  // The move that a roll of `roll` (1 to 100) gives this company, as
  // stockChange() gives one drawn from rand(): its industry's table move for
  // the roll's range, left in day_changePer, plus the base move. A plain
  // Stock's table moves nothing.
  double moveForRoll(int roll);
  // The move that moveForRoll(roll) would give, with nothing changed.
  double moveIfRolled(int roll) const;

  // Makes every later reseed use `seed` instead of the clock, so that the same
  // keys replay the same game; nullopt goes back to the clock.
  static void fixSeed(std::optional<unsigned> seed);

 protected:
  // Draws one roll from rand(), stores the table move of its range as
  // day_changePer and returns that move plus the base move.
  double rollDailyMove(const MoveTable& moves);
  // The industry's table of daily moves.
  virtual const MoveTable& moveTable() const;
  // Reseeds the C library generator from the calendar clock, in whole seconds,
  // or from the seed that fixSeed set.
  static void reseed();

 private:
  double moveFor(int roll, const MoveTable& moves);
  double baseMove() const;

  std::string industry;
  std::string name;
  double owned;
  double day_changePer;
  int totalStock;
  double value;
  double change;
  double share;
};

#endif  // TRADEVANE_STOCKS_STOCK_H_
