#include "fullscreen/Board.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "fullscreen/Status.h"
#include "game/Figures.h"
#include "game/Trades.h"

namespace tradevane::fullscreen {

Board::Board(Game& game, std::optional<ChallengeOffer> offer)
    : game_(game),
      save_(summariseSaveFile(game.saveFile, game.fileCalls)),
      offer_(std::move(offer)) {
  continueChosen_ = save_.exists;
  if (offer_) {
    offerSave_ = summariseSaveFile(offer_->saveFile, game.fileCalls);
    const std::vector<Score> scores =
        challengeScores(readScores(offer_->scores), offer_->challenge.seed, offer_->challenge.days);
    if (!scores.empty()) best_ = scores.front().worth;
    if (offer_->startAtOnce) beginChallenge();
  }
}

// The offered challenge: continued from its save, or new; one played to its
// end is not continued but played again from its first day, as the next try.
void Board::beginChallenge() {
  const Challenge& challenge = offer_->challenge;
  const bool finished = offerSave_.day && challenge.finishedOn(*offerSave_.day);
  // Its save goes in the data folder, made when it is first needed; one that
  // cannot be made shows when the save fails.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(offer_->saveFile).parent_path(),
                                      ignored);
  game_.saveFile = offer_->saveFile;
  game_.challenge = challenge;
  if (finished) {
    startNewGame(game_);
    status_ = finishedChallengeStatus(challenge, offerSave_.worth);
  } else if (offerSave_.exists) {
    const LoadOutcome outcome = continueGame(game_);
    status_ = continuedStatus(outcome, game_);
    game_.challenge = challenge;  // whatever the file said, it is this challenge
  } else {
    startNewGame(game_);
    status_ = newChallengeStatus(challenge);
  }
  dayStartWorth_ = netWorth(game_);
  phase_ = Phase::kPlaying;
}

// The last day has ended: the challenge is saved as finished, its score
// recorded, and its summary shown.
void Board::finishChallenge() {
  const SaveOutcome saved = writeSaveFile(game_, true);
  Score score{game_.challenge->seed, game_.challenge->days, netWorth(game_),
              playerName(),          localTimeNow(),        1};
  recorded_ = recordScore(offer_->scores, score, game_.fileCalls);
  if (recorded_->saved && (!best_ || score.worth > *best_)) best_ = score.worth;
  status_ = !saved.saved       ? saveStatus(saved, game_.saveFile)
            : recorded_->saved ? "Challenge finished"
                               : scoreNotRecordedStatus(recorded_->reason);
  saved_ = saved.saved;
  phase_ = Phase::kSummary;
}

std::vector<int> Board::rows() const {
  std::vector<int> order(Max);
  std::iota(order.begin(), order.end(), 0);
  const auto by = [this](auto figure) {
    return [this, figure](int a, int b) {
      // The largest first; a figure that is not a number goes last.
      const double x = figure(*game_.stocks[a]), y = figure(*game_.stocks[b]);
      return std::isnan(y) ? !std::isnan(x) : x > y;
    };
  };
  switch (sort_) {
    case SortOrder::kNumber:
      break;
    case SortOrder::kPrice:
      std::stable_sort(order.begin(), order.end(), by([](const Stock& s) { return s.getvalue(); }));
      break;
    case SortOrder::kMove:
      std::stable_sort(order.begin(), order.end(),
                       by([](const Stock& s) { return s.getDay_changePer(); }));
      break;
    case SortOrder::kValue:
      std::stable_sort(order.begin(), order.end(),
                       by([](const Stock& s) { return holdingValue(s); }));
      break;
  }
  return order;
}

void Board::resize(int width, int height) {
  roomy_ = width >= kLeastWidth && height >= kLeastHeight;
  tableRows_ = layoutFor(height).tableRows;
}

void Board::press(int key) {
  if (!roomy_) {
    pressSmall(key);
    return;
  }
  switch (phase_) {
    case Phase::kChooser:
      pressChooser(key);
      break;
    case Phase::kPlaying:
      pressPlaying(key);
      break;
    case Phase::kAmount:
      pressAmount(key);
      break;
    case Phase::kConfirmQuit:
      answerQuit(key);
      break;
    case Phase::kHelp:
      phase_ = beforeHelp_;
      break;
    case Phase::kJournal:
      pressJournal(key);
      break;
    case Phase::kSummary:
      if (key == key::kEnter) phase_ = Phase::kScores;
      if (key == 'q' || key == 'x') phase_ = Phase::kFinished;
      break;
    case Phase::kScores:
      if (key == 'q' || key == 'x') phase_ = Phase::kFinished;
      if (key == key::kEnter || key == key::kEscape) phase_ = Phase::kSummary;
      break;
    case Phase::kFinished:
      break;
  }
}

void Board::answerQuit(int key) {
  const bool quit = key == 'y' || key == 'Y';
  phase_ = quit ? Phase::kFinished : Phase::kPlaying;
  status_ = quitStatus(quit);
}

void Board::pressSmall(int key) {
  if (phase_ == Phase::kConfirmQuit) {
    answerQuit(key);
  } else if (phase_ == Phase::kChooser && (key == 'q' || key == 'x')) {
    phase_ = Phase::kFinished;
  } else if (key == 'q') {
    saveAndQuit();
  } else if (key == 'x') {
    phase_ = Phase::kConfirmQuit;
  }
}

void Board::pressChooser(int key) {
  if (key == '1' || key == '2') {
    begin(key == '2');
  } else if (key == '3' && offer_) {
    beginChallenge();
  } else if (key == key::kEnter) {
    begin(continueChosen_);
  } else if (key == key::kUp || key == key::kDown || key == 'k' || key == 'j') {
    continueChosen_ = !continueChosen_;
  } else if (key == 'x' || key == 'q') {
    phase_ = Phase::kFinished;
  }
}

void Board::pressJournal(int key) {
  const int entries = static_cast<int>(game_.journal.entries().size());
  const int page = std::max(1, tableRows_);
  if (key == key::kDown || key == 'j') {
    journalTop_ = std::min(journalTop_ + 1, std::max(0, entries - 1));
  } else if (key == key::kUp || key == 'k') {
    journalTop_ = std::max(journalTop_ - 1, 0);
  } else if (key == key::kPageDown) {
    journalTop_ = std::min(journalTop_ + page, std::max(0, entries - 1));
  } else if (key == key::kPageUp) {
    journalTop_ = std::max(journalTop_ - page, 0);
  } else if (key == key::kHome || key == 'g') {
    journalTop_ = 0;
  } else {
    phase_ = Phase::kPlaying;  // any other key closes it
  }
}

void Board::begin(bool continuing) {
  if (continuing) {
    status_ = continuedStatus(continueGame(game_), game_);
  } else {
    startNewGame(game_);
    status_ = newGameStatus(save_, game_.saveFile);
  }
  dayStartWorth_ = netWorth(game_);
  phase_ = Phase::kPlaying;
}

void Board::moveSelection(int step) {
  const std::vector<int> order = rows();
  const auto at = std::find(order.begin(), order.end(), selected_) - order.begin();
  selectRow(static_cast<int>(at) + step);
}

void Board::selectRow(int row) {
  selected_ = rows()[static_cast<std::size_t>(std::clamp(row, 0, Max - 1))];
}

// Digits select a company by its number once Enter is pressed; Backspace
// takes one back and Esc forgets them. False for any other key, which also
// forgets them.
bool Board::typeNumber(int key) {
  if (key >= '0' && key <= '9') {
    if (goingTo_.size() < 2) goingTo_ += static_cast<char>(key);
    return true;
  }
  if (goingTo_.empty()) return false;
  if (key == key::kBackspace) {
    goingTo_.pop_back();
    return true;
  }
  if (key == key::kEnter) {
    const int number = std::stoi(goingTo_);
    if (number >= 1 && number <= Max) {
      selected_ = number - 1;
    } else {
      status_ = noSuchCompanyStatus(goingTo_);
    }
  }
  const bool used = key == key::kEnter || key == key::kEscape;
  goingTo_.clear();
  return used;
}

void Board::pressPlaying(int key) {
  if (typeNumber(key)) return;
  switch (key) {
    case key::kUp:
    case 'k':
      moveSelection(-1);
      break;
    case key::kDown:
    case 'j':
      moveSelection(1);
      break;
    case key::kHome:
    case 'g':
      selectRow(0);
      break;
    case key::kEnd:
    case 'G':
      selectRow(Max - 1);
      break;
    case key::kPageUp:
      moveSelection(-tableRows_);
      break;
    case key::kPageDown:
      moveSelection(tableRows_);
      break;
    case 's':
      if (!(game_.stocks[selected_]->getOwned() > 0)) {
        status_ = holdNoneStatus(game_.stocks[selected_]->getName());
        break;
      }
      [[fallthrough]];
    case 'b':
      buying_ = key == 'b';
      prompt_.clear();
      promptNote_.clear();
      phase_ = Phase::kAmount;
      break;
    case 'n':
      endDay(game_);
      dayStartWorth_ = netWorth(game_);
      status_ = dayStatus(game_.day);
      if (game_.challenge && game_.challenge->finishedOn(game_.day) && offer_) finishChallenge();
      break;
    case 't':
      journalTop_ = 0;
      phase_ = Phase::kJournal;
      break;
    case 'w':
      chartingWorth_ = !chartingWorth_;
      break;
    case 'o':
      sort_ = static_cast<SortOrder>((static_cast<int>(sort_) + 1) % 4);
      status_ = sortedStatus(sort_);
      selectRow(0);  // the top of the new order: the dearest, the biggest mover
      break;
    case '?':
      beforeHelp_ = phase_;
      phase_ = Phase::kHelp;
      break;
    case 'q':
      saveAndQuit();
      break;
    case 'x':
      phase_ = Phase::kConfirmQuit;
      break;
    default:
      break;
  }
}

void Board::pressAmount(int key) {
  if (prompt_.edit(key, key::kBackspace, game_.challenge.has_value())) {
    promptNote_.clear();
    return;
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

void Board::fillMost() {
  const Stock& stock = *game_.stocks[selected_];
  double most = stock.getOwned();  // selling: the whole holding
  if (buying_) {
    const double price = stock.getvalue(), cash = game_.player.getCash();
    if (!(price > 0) || !std::isfinite(price)) {
      promptNote_ = unusablePriceStatus(price);
      return;
    }
    if (!(cash >= 0)) {
      promptNote_ = unusableCashStatus(cash);
      return;
    }
    const std::optional<double> affordable = mostAffordable(cash, price);
    if (!affordable) {
      promptNote_ = tooManySharesStatus(cash / price);
      return;
    }
    most = *affordable;
    // A challenge buys no more than are available.
    if (game_.challenge) most = std::min(most, sharesAvailable(stock));
  } else if (!(most > 0)) {
    return;
  }
  if (game_.challenge) most = std::floor(most);  // and trades whole shares
  if (!prompt_.fill(most)) promptNote_ = tooManySharesStatus(most);
}

void Board::confirmAmount() {
  const double amount = prompt_.amount();
  if (!boardSendsAmount(amount)) {
    promptNote_ = zeroAmountStatus();  // shown on the prompt, which stays open
    return;
  }
  const Stock& stock = *game_.stocks[selected_];
  const std::string name = stock.getName();
  const TradeBefore before{game_.player.getCash(), stock.getOwned(), sharesAvailable(stock)};
  const TradeOutcome outcome =
      buying_ ? buyShares(game_, selected_, amount) : sellShares(game_, selected_, amount);
  status_ = tradeStatus(outcome, buying_, amount, name, before);
  prompt_.clear();
  phase_ = Phase::kPlaying;
}

void Board::saveAndQuit() {
  const SaveOutcome outcome = writeSaveFile(game_, true);
  status_ = saveStatus(outcome, game_.saveFile);
  if (!outcome.saved) return;
  saved_ = true;
  phase_ = Phase::kFinished;
}

}  // namespace tradevane::fullscreen
