/*
 * Keeps a local Game in step with the run a league's server tells, taking prices, holdings and
 * cash as given. leagueGame builds the game from one run; after that advanceToRun takes a new day,
 * and takeRunAccount a change within the day, which touches neither the history nor the journal.
 */
#include "game/LeagueDays.h"

#include <stdexcept>

#include "game/Figures.h"

namespace tradevane {

namespace {

// A league's draws are its server's: a game here never makes one.
class DrawnByTheServer final : public MarketDraws {
 public:
  int draw(int, int, Stream) const override {
    throw std::logic_error("a league's market is drawn by its server");
  }
};

void setAccount(Game& game, const LeagueRun& told) {
  for (int slot = 0; slot < Max; ++slot)
    game.stocks[slot]->setOwned(told.held[static_cast<std::size_t>(slot)]);
  game.player.setCash(told.cash);
}

void setMarketAndAccount(Game& game, const LeagueRun& told) {
  for (int slot = 0; slot < Max; ++slot) {
    Stock& stock = *game.stocks[slot];
    stock.setValue(told.prices[static_cast<std::size_t>(slot)]);
    stock.setDay_changePer(told.moves[static_cast<std::size_t>(slot)]);
  }
  setAccount(game, told);
  game.day = told.day;
}

}  // namespace

Rules toldRules(int days) { return Rules::drawnBy(days, std::make_shared<DrawnByTheServer>()); }

std::unique_ptr<Game> leagueGame(std::ostream& quiet, const LeagueRun& told) {
  auto game = std::make_unique<Game>(quiet, toldRules(told.days));
  setMarketAndAccount(*game, told);
  // From here on the told market and account must be in place: the history restarts from these
  // prices, replacing the opening market's, and holdings are costed at them, so gains count from
  // this day.
  game->history.restart(game->stocks);
  game->journal.costAtPrices(game->stocks);
  game->journal.setWorthToday(netWorth(*game));
  return game;
}

void advanceToRun(Game& game, const LeagueRun& told) {
  setMarketAndAccount(game, told);
  // Only after the market and account are set, since the new day's prices and net worth are taken
  // from them.
  game.history.beginDay(game.stocks);
  game.journal.beginDay(netWorth(game));
}

void takeRunAccount(Game& game, const LeagueRun& told) { setAccount(game, told); }

}  // namespace tradevane
