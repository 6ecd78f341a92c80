#include "game/LeagueDays.h"

#include <stdexcept>

#include "game/Figures.h"
#include "game/Trades.h"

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

bool madeElsewhere(const LeagueRun& known, const LeagueRun& told) {
  return told.cash != known.cash || told.held != known.held ||
         (told.trades >= 0 && told.trades != known.trades);
}

NewsRules roundNewsRules(std::string_view round) { return newsRulesFor(parseDate(round)); }

Rules toldRules(int days, NewsRules news) {
  return Rules::drawnBy(days, std::make_shared<DrawnByTheServer>(), news);
}

std::unique_ptr<Game> leagueGame(std::ostream& quiet, const LeagueRun& told) {
  auto game = std::make_unique<Game>(quiet, toldRules(told.days, roundNewsRules(told.date)));
  setMarketAndAccount(*game, told);
  game->history.restart(game->stocks);
  game->journal.costAtPrices(game->stocks);
  game->journal.setWorthToday(netWorth(*game));
  return game;
}

ReplayedGame replayedGame(std::ostream& quiet, const LeagueRun& told, const LeaguePast& past) {
  // Without a day's prices there is no past to play.
  const int days = told.day - told.joined + 1;
  if (days < 1 || past.prices.size() != static_cast<std::size_t>(days))
    return {leagueGame(quiet, told), true};
  auto game = std::make_unique<Game>(quiet, toldRules(told.days, roundNewsRules(told.date)));
  const auto setPrices = [&](int day) {
    const std::array<double, Max>& prices =
        past.prices[static_cast<std::size_t>(day - told.joined)];
    for (int slot = 0; slot < Max; ++slot)
      game->stocks[slot]->setValue(prices[static_cast<std::size_t>(slot)]);
    game->day = day;
  };
  std::size_t next = 0;  // the next trade to make
  for (int day = told.joined; day <= told.day; ++day) {
    setPrices(day);
    if (day == told.joined) {
      game->history.restart(game->stocks);
      game->journal.costAtPrices(game->stocks);
      game->journal.setWorthToday(netWorth(*game));
    } else {
      game->history.beginDay(game->stocks);
      game->journal.beginDay(netWorth(*game));
    }
    // A trade the rules refuse is not in the journal; the account below
    // then differs from the one told.
    for (; next < past.trades.size() && past.trades[next].day == day; ++next) {
      const DayTrade& trade = past.trades[next].trade;
      if (trade.buying) {
        buyShares(*game, trade.slot, trade.shares);
      } else {
        sellShares(*game, trade.slot, trade.shares);
      }
    }
  }
  // A trade left over was of no day played, or out of order.
  bool differs = next != past.trades.size() || game->player.getCash() != told.cash;
  for (int slot = 0; slot < Max; ++slot)
    differs =
        differs || game->stocks[slot]->getOwned() != told.held[static_cast<std::size_t>(slot)];
  setMarketAndAccount(*game, told);
  game->journal.setWorthToday(netWorth(*game));
  return {std::move(game), differs};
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
