#include "game/LeagueDays.h"

#include "game/Figures.h"

namespace tradevane {

namespace {

void setMarketAndAccount(Game& game, const ToldDay& told) {
  for (int slot = 0; slot < Max; ++slot) {
    Stock& stock = *game.stocks[slot];
    stock.setValue(told.prices[static_cast<std::size_t>(slot)]);
    stock.setOwned(told.held[static_cast<std::size_t>(slot)]);
    stock.setDay_changePer(told.moves[static_cast<std::size_t>(slot)]);
  }
  game.player.setCash(told.cash);
  game.day = told.day;
}

}  // namespace

std::unique_ptr<Game> leagueGame(std::ostream& quiet, const ToldDay& told) {
  // The seed is the server's: here the rules judge trades and never move the
  // market.
  auto game = std::make_unique<Game>(quiet, Rules::of(Challenge{0, told.days}));
  setMarketAndAccount(*game, told);
  game->history.restart(game->stocks);
  game->journal.costAtPrices(game->stocks);
  game->journal.setWorthToday(netWorth(*game));
  return game;
}

void takeToldDay(Game& game, const ToldDay& told) {
  setMarketAndAccount(game, told);
  game.history.beginDay(game.stocks);
  game.journal.beginDay(netWorth(game));
}

std::vector<DayTrade> tradesToday(const Game& game) {
  std::vector<DayTrade> trades;
  for (const JournalEntry& entry : game.journal.entries())
    if (entry.day == game.day) trades.push_back({entry.slot, entry.buying, entry.shares});
  return trades;
}

}  // namespace tradevane
