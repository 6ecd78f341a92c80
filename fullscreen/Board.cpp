#include "fullscreen/Board.h"

#include <algorithm>
#include <optional>

#include "fullscreen/Status.h"
#include "game/Days.h"
#include "game/Figures.h"
#include "game/Hindsight.h"
#include "game/LeagueDays.h"
#include "game/Play.h"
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

void Board::workOutRecords() const {
  const bool league = mode_->sendsTrades;
  RecordsKey key{game().rules.challenge(), league ? run_.day : game().day, league,
                 league ? run_.records : IndustryRecords{}, league ? run_.byDay.size() : 0};
  if (recordsKey_ == key) return;
  const std::vector<IndustryRecords> days =
      league ? run_.byDay : game().rules.industryHistory(game().day);
  const IndustryRecords whole = league ? run_.records : industryRecords(days);
  for (std::size_t industry = 0; industry < kIndustries; ++industry) {
    records_[industry] = whole[industry];
    byDay_[industry].clear();
    for (const IndustryRecords& day : days) byDay_[industry].push_back(day[industry]);
  }
  records_[kIndustries] = pooled(whole);
  byDay_[kIndustries].clear();
  for (const IndustryRecords& day : days) byDay_[kIndustries].push_back(pooled(day));
  recordsKey_ = std::move(key);
}

// The offered challenge, in a game of its own under its rules: continued
// from its save, or new; one played to its end is played again from its
// first day, as the next try.
void Board::beginChallenge() {
  challengeGame_ = std::make_unique<Game>(quiet_, Rules::of(offer_->challenge));
  mode_ = &kChallengeMode;
  title_ = challengeTitle(*offer_);
  challengeGame_->fileCalls = game_->fileCalls;
  game_ = challengeGame_.get();
  const ChallengeBegun begun = tradevane::beginChallenge(*game_, *offer_, look_);
  status_ = challengeBegunStatus(begun, look_, *offer_, *game_);
  dayStartWorth_ = todayBase();
  phase_ = Phase::kPlaying;
}

// Ends the day; a challenge is kept at once, and after its last day its
// summary shows.
void Board::endTheDay() {
  const std::optional<ChallengeOffer> played =
      game_->rules.challenge() ? offer_ : std::optional<ChallengeOffer>();
  DayOutcome outcome = endDayAndKeep(playing(), played);
  if (!outcome.ended) return;
  dayStartWorth_ = todayBase();
  if (const std::optional<DayEnd> end = lastDayEnd(*game_))
    status_ = dayEndStatus(*end, game_->stocks[end->biggestMover]->getName());
  if (outcome.finished) {
    end_ = std::move(outcome.finished);
    const Recorded& recorded = end_->recorded;
    if (recorded.saved && (!look_.best || recorded.score.worth > *look_.best))
      look_.best = recorded.score.worth;
    status_ = challengeEndStatus(*end_, game_->saveFile);
    saved_ = end_->saved.saved;
    phase_ = Phase::kSummary;
  } else if (outcome.saved && !outcome.saved->saved) {
    status_ = saveStatus(*outcome.saved, game_->saveFile);
  }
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
  refusalShown_ = false;
  if (phase_ == Phase::kWaiting) {
    // Nothing to play yet: only leaving.
    if (key == 'q' || key == 'x') {
      status_ = leagueLeftWaitingStatus(title_);
      phase_ = Phase::kFinished;
    }
    return;
  }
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
      if (key == 'r' && end_) {
        journalTop_ = 0;
        open(Phase::kReview);
      }
      if (key == 'q' || key == 'x') phase_ = Phase::kFinished;
      break;
    case Phase::kReview:
      if (key == 'q' || key == 'x') {
        phase_ = Phase::kFinished;
      } else if (!scrollList(key, static_cast<int>(end_->hindsight.days.size()))) {
        close();  // any other key goes back to the summary
      }
      break;
    case Phase::kScores:
      if (key == 'q' || key == 'x') phase_ = Phase::kFinished;
      if (key == key::kEnter || key == key::kEscape) close();
      break;
    case Phase::kFinished:
    case Phase::kWaiting:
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
    leftUnsaved_ = true;
  } else {
    close();
  }
  status_ = quit ? mode_->leftStatus : "The game goes on";
}

void Board::pressSmall(int key) {
  if (phase_ == Phase::kConfirmQuit) {
    answerQuit(key);
  } else if (phase_ == Phase::kChooser && (key == 'q' || key == 'x')) {
    phase_ = Phase::kFinished;
  } else if (key == 'q') {
    saveAndQuit();
  } else if (key == 'x') {
    quitWithoutSaving();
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

// The days of a challenge that have ended, judged by what was held at each
// close.
void Board::judgeDays() {
  daysJudged_.clear();
  if (!mode_->judgesDays || !game_->journal.whole()) return;
  const Hindsight seen = hindsightOf(*game_);
  for (std::size_t day = 0;
       day + 1 < static_cast<std::size_t>(game_->day) && day < seen.days.size(); ++day)
    daysJudged_.push_back(judgement(std::span(&seen.days[day], 1)));
}

// Scrolls a list of `count` lines by `key`; false when the key does not
// scroll.
bool Board::scrollList(int key, int count) {
  const int page = std::max(1, tableRows_);
  const int last = std::max(0, count - 1);
  if (key == key::kDown) {
    journalTop_ = std::min(journalTop_ + 1, last);
  } else if (key == key::kUp) {
    journalTop_ = std::max(journalTop_ - 1, 0);
  } else if (key == key::kPageDown) {
    journalTop_ = std::min(journalTop_ + page, last);
  } else if (key == key::kPageUp) {
    journalTop_ = std::max(journalTop_ - page, 0);
  } else if (key == key::kHome) {
    journalTop_ = 0;
  } else {
    return false;
  }
  return true;
}

void Board::pressJournal(int key) {
  // Any other key closes it.
  if (!scrollList(key, static_cast<int>(game_->journal.entries().size()))) close();
}

// Where purchases move prices within a day, "Today" counts from when the day
// began; where only a day's end moves them, it is what the last end made.
double Board::todayBase() const {
  if (!game_->rules.purchaseMovesMarket())
    if (const std::optional<DayEnd> end = lastDayEnd(*game_)) return end->worthBefore;
  return netWorth(*game_);
}

void Board::begin(bool continuing) {
  if (continuing) {
    status_ = continuedStatus(continueGame(playing()), *game_);
  } else {
    startNewGame(playing());
    status_ = newGameStatus(save_, game_->saveFile);
  }
  dayStartWorth_ = todayBase();
  phase_ = Phase::kPlaying;
}

void Board::pressPlaying(int key) {
  if (typeNumber(key) || moveByKey(key)) return;
  switch (key) {
    case 's':
    case 'b':
      openPrompt(key == 'b');
      break;
    case 'n':
      if (!mode_->endsDays) {
        status_ = leagueClockStatus(run_, untilClose());
        break;
      }
      endTheDay();
      break;
    case 't':
      journalTop_ = 0;
      judgeDays();
      open(Phase::kJournal);
      break;
    case 'w':
      chart_ = chart_ == Chart::kWorth ? Chart::kPrices : Chart::kWorth;
      break;
    case 'l':
      if (game_->rules.hasNews())
        chart_ = chart_ == Chart::kLetters ? Chart::kPrices : Chart::kLetters;
      break;
    case 'o':
      sort_ = static_cast<SortOrder>((static_cast<int>(sort_) + 1) % mode_->sortOrders);
      status_ = sortedStatus(sort_);
      selectRow(0);  // the top of the new order: the dearest, the biggest mover, a rise
      break;
    case '?':
      open(Phase::kHelp);
      break;
    case 'q':
      saveAndQuit();
      break;
    case 'x':
      quitWithoutSaving();
      break;
    default:
      break;
  }
}

// Where nothing is kept here to lose, x leaves as q does; elsewhere it asks.
void Board::quitWithoutSaving() {
  if (mode_->keepsGames) {
    open(Phase::kConfirmQuit);
  } else {
    saveAndQuit();
  }
}

void Board::saveAndQuit() {
  if (!mode_->keepsGames) {
    // The server keeps every trade it made; there is nothing to save.
    status_ = leagueLeftStatus(run_, pending_ && pending_->trade);
    phase_ = Phase::kFinished;
    return;
  }
  const SaveOutcome outcome = saveToContinue(*game_);
  status_ = saveStatus(outcome, game_->saveFile);
  if (!outcome.saved) return;
  saved_ = true;
  phase_ = Phase::kFinished;
}

}  // namespace tradevane::fullscreen
