// The board's amount prompt: what each key does to the amount, `a`, and the
// trade Enter makes.

#include <string>

#include "fullscreen/Board.h"
#include "fullscreen/Status.h"
#include "game/Figures.h"
#include "game/LeagueDays.h"
#include "game/Trades.h"

namespace tradevane::fullscreen {

// Opens the amount prompt for a purchase or a sale of the selected company
// (a sale only of one held).
void Board::openPrompt(bool buying) {
  const Stock& stock = *game_->stocks[selected_];
  if (!buying && game_->rules.mostToSell(stock.getOwned()).limit == Most::Limit::kNoneHeld) {
    status_ = holdNoneStatus(stock.getName());
    return;
  }
  buying_ = buying;
  prompt_.clear();
  promptNote_.clear();
  phase_ = Phase::kAmount;
}

void Board::pressAmount(int key) {
  switch (prompt_.edit(key, key::kBackspace, game_->rules.step())) {
    case AmountPrompt::Edit::kTaken:
      promptNote_.clear();
      return;
    case AmountPrompt::Edit::kRefused:
      promptNote_ = wholeSharesStatus();
      return;
    case AmountPrompt::Edit::kNotAnEdit:
      break;
  }
  if (key == 'a') {
    fillMost();
  } else if (key == key::kEscape) {
    prompt_.clear();
    phase_ = Phase::kPlaying;
    status_ = cancelledStatus(buying_);
  } else if (key == key::kEnter) {
    confirmAmount();
  }
}

// `a`: the most the rules let the player buy or sell, or why there is none.
void Board::fillMost() {
  const Stock& stock = *game_->stocks[selected_];
  const Most most =
      buying_ ? game_->rules.mostToBuy(game_->player.getCash(), stock.getvalue(),
                                       sharesAvailable(stock), stock.getOwned(), netWorth(*game_))
              : game_->rules.mostToSell(stock.getOwned());
  if (most.limit != Most::Limit::kNone) {
    promptNote_ =
        noMostStatus(most.limit, game_->player.getCash(), stock.getvalue(), game_->rules.step());
  } else if (!prompt_.fill(most.shares)) {
    promptNote_ = tooManySharesStatus(most.shares);
  }
}

void Board::confirmAmount() {
  const double amount = prompt_.amount();
  if (!boardSendsAmount(amount)) {
    promptNote_ = zeroAmountStatus();  // shown on the prompt, which stays open
    return;
  }
  prompt_.clear();
  phase_ = Phase::kPlaying;
  if (mode_->sendsTrades && !sendLeagueTrade(amount)) return;
  makeTrade(buying_, selected_, amount);
}

void Board::makeTrade(bool buying, int slot, double amount) {
  const Stock& stock = *game_->stocks[slot];
  const std::string name = stock.getName();
  const TradeBefore before{game_->player.getCash(), stock.getOwned(), sharesAvailable(stock),
                           netWorth(*game_)};
  const TradeOutcome outcome =
      buying ? buyShares(playing(), slot, amount) : sellShares(playing(), slot, amount);
  status_ = tradeStatus(outcome, buying, amount, name, before);
}

}  // namespace tradevane::fullscreen
