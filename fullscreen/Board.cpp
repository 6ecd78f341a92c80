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
    : game_(&game),
      save_(summariseSaveFile(game.saveFile, game.rules, game.fileCalls)),
      offer_(std::move(offer)) {
  continueChosen_ = save_.exists;
  if (offer_) {
    look_ = lookAtChallenge(*offer_, game.fileCalls);
    if (offer_->startAtOnce) beginChallenge();
  }
}

// The offered challenge, in a game of its own under its rules: continued
// from its save, or new; one played to its end is played again from its
// first day, as the next try.
void Board::beginChallenge() {
  challengeGame_ = std::make_unique<Game>(quiet_, Rules::of(offer_->challenge));
  challengeGame_->fileCalls = game_->fileCalls;
  game_ = challengeGame_.get();
  const ChallengeBegun begun = tradevane::beginChallenge(*game_, *offer_, look_);
  status_ = challengeBegunStatus(begun, look_, *game_);
  dayStartWorth_ = netWorth(*game_);
  phase_ = Phase::kPlaying;
}

// The last day has ended: the challenge is saved as finished, its score
// recorded, and its summary shown.
void Board::finishChallenge() {
  end_ = tradevane::finishChallenge(*game_, *offer_, game_->fileCalls);
  const Recorded& recorded = end_->recorded;
  if (recorded.saved && (!look_.best || recorded.score.worth > *look_.best))
    look_.best = recorded.score.worth;
  status_ = challengeEndStatus(*end_, game_->saveFile);
  saved_ = end_->saved.saved;
  phase_ = Phase::kSummary;
}

std::vector<int> Board::rows() const {
  std::vector<int> order(Max);
  std::iota(order.begin(), order.end(), 0);
  const auto by = [this](auto figure) {
    return [this, figure](int a, int b) {
      // The largest first; a figure that is not a number goes last.
      const double x = figure(*game_->stocks[a]), y = figure(*game_->stocks[b]);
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

namespace {

// The letters that stand for keys: j and k for Down and Up, g and G for Home
// and End.
int keyOf(int key) {
  switch (key) {
    case 'j':
      return key::kDown;
    case 'k':
      return key::kUp;
    case 'g':
      return key::kHome;
    case 'G':
      return key::kEnd;
    default:
      return key;
  }
}

}  // namespace

void Board::press(int typed) {
  // The amount prompt takes letters as they are; everywhere else they stand
  // for the keys they name.
  const int key = phase_ == Phase::kAmount ? typed : keyOf(typed);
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
      close();
      break;
    case Phase::kJournal:
      pressJournal(key);
      break;
    case Phase::kSummary:
      if (key == key::kEnter) open(Phase::kScores);
      if (key == 'q' || key == 'x') phase_ = Phase::kFinished;
      break;
    case Phase::kScores:
      if (key == 'q' || key == 'x') phase_ = Phase::kFinished;
      if (key == key::kEnter || key == key::kEscape) close();
      break;
    case Phase::kFinished:
      break;
  }
}

// Opens an overlay over the current phase, which closing it returns to.
void Board::open(Phase overlay) {
  if (phase_ == overlay) return;
  under_.push_back(phase_);
  phase_ = overlay;
}

void Board::close() {
  phase_ = under_.empty() ? Phase::kPlaying : under_.back();
  if (!under_.empty()) under_.pop_back();
}

void Board::answerQuit(int key) {
  const bool quit = key == 'y' || key == 'Y';
  if (quit) {
    phase_ = Phase::kFinished;
  } else {
    close();
  }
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
    open(Phase::kConfirmQuit);
  }
}

void Board::pressChooser(int key) {
  if (key == '1' || key == '2') {
    begin(key == '2');
  } else if (key == '3' && offer_) {
    beginChallenge();
  } else if (key == key::kEnter) {
    begin(continueChosen_);
  } else if (key == key::kUp || key == key::kDown) {
    continueChosen_ = !continueChosen_;
  } else if (key == 'x' || key == 'q') {
    phase_ = Phase::kFinished;
  }
}

void Board::pressJournal(int key) {
  const int entries = static_cast<int>(game_->journal.entries().size());
  const int page = std::max(1, tableRows_);
  if (key == key::kDown) {
    journalTop_ = std::min(journalTop_ + 1, std::max(0, entries - 1));
  } else if (key == key::kUp) {
    journalTop_ = std::max(journalTop_ - 1, 0);
  } else if (key == key::kPageDown) {
    journalTop_ = std::min(journalTop_ + page, std::max(0, entries - 1));
  } else if (key == key::kPageUp) {
    journalTop_ = std::max(journalTop_ - page, 0);
  } else if (key == key::kHome) {
    journalTop_ = 0;
  } else {
    close();  // any other key closes it
  }
}

void Board::begin(bool continuing) {
  if (continuing) {
    status_ = continuedStatus(continueGame(play()), *game_);
  } else {
    startNewGame(play());
    status_ = newGameStatus(save_, game_->saveFile);
  }
  dayStartWorth_ = netWorth(*game_);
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
      moveSelection(-1);
      break;
    case key::kDown:
      moveSelection(1);
      break;
    case key::kHome:
      selectRow(0);
      break;
    case key::kEnd:
      selectRow(Max - 1);
      break;
    case key::kPageUp:
      moveSelection(-tableRows_);
      break;
    case key::kPageDown:
      moveSelection(tableRows_);
      break;
    case 's':
      if (game_->rules.mostToSell(game_->stocks[selected_]->getOwned()).limit ==
          Most::Limit::kNoneHeld) {
        status_ = holdNoneStatus(game_->stocks[selected_]->getName());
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
      if (!endDay(play())) break;
      dayStartWorth_ = netWorth(*game_);
      status_ = dayStatus(game_->day);
      if (game_->rules.over(game_->day) && offer_) finishChallenge();
      break;
    case 't':
      journalTop_ = 0;
      open(Phase::kJournal);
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
      open(Phase::kHelp);
      break;
    case 'q':
      saveAndQuit();
      break;
    case 'x':
      open(Phase::kConfirmQuit);
      break;
    default:
      break;
  }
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
  const Most most = buying_ ? game_->rules.mostToBuy(game_->player.getCash(), stock.getvalue(),
                                                     sharesAvailable(stock))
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
  const Stock& stock = *game_->stocks[selected_];
  const std::string name = stock.getName();
  const TradeBefore before{game_->player.getCash(), stock.getOwned(), sharesAvailable(stock)};
  const TradeOutcome outcome =
      buying_ ? buyShares(play(), selected_, amount) : sellShares(play(), selected_, amount);
  status_ = tradeStatus(outcome, buying_, amount, name, before);
  prompt_.clear();
  phase_ = Phase::kPlaying;
}

void Board::saveAndQuit() {
  const SaveOutcome outcome = writeSaveFile(*game_, true);
  status_ = saveStatus(outcome, game_->saveFile);
  if (!outcome.saved) return;
  saved_ = true;
  phase_ = Phase::kFinished;
}

}  // namespace tradevane::fullscreen
