#ifndef TRADEVANE_LEAGUE_MARKET_H_
#define TRADEVANE_LEAGUE_MARKET_H_

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Judgement.h"
#include "game/Rules.h"
#include "wire/Wire.h"

namespace tradevane::league {

// A round's market, drawn once from the key: every day's prices, the moves
// that brought them and the news for the day's end, the same for everyone.
class Market {
 public:
  // `key`: the market key (keyProblem() empty); `days`: the round's length.
  Market(const std::string& key, const std::string& date, int days);

  int days() const { return days_; }
  // The companies on `day` (1 to days + 1: the round's end, with no news).
  const std::vector<wire::Company>& on(int day) const { return companies_.at(day - 1); }
  // The companies' prices on `day`, in order.
  std::array<double, Max> prices(int day) const;
  // Each company's shares in issue.
  const std::array<double, Max>& issued() const { return issued_; }
  // The rules that trades are judged by: the challenge's, on this market.
  const Rules& rules() const { return rules_; }
  // Each company's expected log growth over the end of `day` (1 to days),
  // from what could be known while it was open (see game/Judgement.h).
  const std::array<double, Max>& growth(int day) const { return growth_.at(day - 1); }

 private:
  int days_;
  Rules rules_;
  std::vector<std::array<double, Max>> growth_;
  std::vector<std::vector<wire::Company>> companies_;
  std::array<double, Max> issued_{};
};

// A player's account in a round.
struct Account {
  double cash = 0;
  std::array<double, Max> held{};

  // Net worth at the prices of `day`.
  double worth(const Market& market, int day) const;
};

// A run's way through a round to `day`, from `cash` on the day it joined
// and its `trades`, each made on its day (in any order within it) as it was
// kept: its net worth at each day's prices from the day joined, and each
// day it held through the close of judged (days joined to day - 1, and no
// further than the round's last).
struct RunWay {
  std::vector<double> byDay;
  std::vector<JudgedDay> judged;
};
RunWay wayOf(const Market& market, int joined, int day, double cash,
             std::vector<wire::Trade> trades);

// What a trade came to: the account after it, or the rules' refusal.
struct Judged {
  std::optional<Account> after;
  Refusal refusal = Refusal::kNone;
};

// Judges `shares` of the company in `slot`, bought or sold at `day`'s prices
// from `account`, by the challenge's rules (whole shares, no more than are
// available or than the cash pays for, no more than are held).
Judged judgeTrade(const Market& market, int day, const Account& account, int slot, bool buying,
                  double shares);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_MARKET_H_
