#ifndef TRADEVANE_FULLSCREEN_BOARD_H_
#define TRADEVANE_FULLSCREEN_BOARD_H_

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fullscreen/AmountPrompt.h"
#include "fullscreen/Layout.h"
#include "fullscreen/Mode.h"
#include "fullscreen/SortOrder.h"
#include "game/ChallengePlay.h"
#include "game/Game.h"
#include "game/LeagueDays.h"
#include "game/SaveFile.h"

namespace tradevane::fullscreen {

// What each key does on the full-screen board: the state machine of the
// chooser, the table, the amount prompt, the quit question and the help, which
// plays every rule through the game core and asks the game's rules whatever
// differs between free play and a challenge. Drawing it is View.h's job.

// Keys that are not characters, as the terminal reports them to the board.
namespace key {
inline constexpr int kUp = 0x110000;
inline constexpr int kDown = 0x110001;
inline constexpr int kEnter = 0x110002;
inline constexpr int kEscape = 0x110003;
inline constexpr int kBackspace = 0x110004;
inline constexpr int kHome = 0x110005;
inline constexpr int kEnd = 0x110006;
inline constexpr int kPageUp = 0x110007;
inline constexpr int kPageDown = 0x110008;
}  // namespace key

class Board {
 public:
  // What the board is waiting for.
  enum class Phase {
    kChooser,      // New Game or Continue Game
    kPlaying,      // a key on the table
    kAmount,       // an amount at the prompt
    kConfirmQuit,  // y or n: quit without saving?
    kHelp,         // any key closes the help
    kJournal,      // the trades, newest first
    kSummary,      // a challenge played to its end
    kScores,       // the challenge's score table
    kReview,       // a finished challenge day by day
    kFinished,     // saved with `q`, or left with `x`
    kWaiting,      // a league's round counted down to, joined once it opens
  };

  // A board on the free game `game`, offering `offer` beside it; choosing
  // the challenge makes a game of its own under its rules.
  explicit Board(Game& game, std::optional<ChallengeOffer> offer = std::nullopt);
  // A board on a league's round as its server told it (`told`, and the
  // run's `past` when it has one), played at once: each trade goes through
  // `league` as it is made, and the days close on the clock (tick).
  Board(LeagueDays& league, const LeagueRun& told,
        const std::optional<LeaguePast>& past = std::nullopt);
  // A board on a league's round of `date` that opens at `opens` (this
  // machine's clock): it counts down, joins the round then through `league`
  // (and, refused or without an answer, tries again a few seconds later) and
  // plays it; q or x leaves before.
  Board(LeagueDays& league, const std::string& date, std::chrono::system_clock::time_point opens);

  void press(int key);
  // The time now, on this machine's clock: once a league's open day has
  // closed, the board fetches the next (and, without an answer, tries again a
  // few seconds later).
  void tick(std::chrono::system_clock::time_point now);
  // How long until the league's open day closes (or, waiting, its round
  // opens), as of the last tick; none off the league, or once the round is
  // over.
  std::optional<std::chrono::seconds> untilClose() const;
  // Takes the league's answer to the request out, once it has come.
  void collect();
  // A descriptor readable once the league's answer has come (-1: none).
  int leagueAnswerReady() const { return league_ ? league_->answerReady() : -1; }
  // A request to the league is out.
  bool waiting() const { return pending_.has_value(); }
  // The terminal's size, for the keys that move a page and for a terminal
  // too small to play on, where only q, x and the answer to x work.
  void resize(int width, int height);
  bool roomy() const { return roomy_; }

  Phase phase() const { return phase_; }
  // What the open overlay was opened over.
  Phase underneath() const { return under_.empty() ? Phase::kPlaying : under_.back(); }
  bool finished() const { return phase_ == Phase::kFinished; }
  bool saved() const { return saved_; }
  // The player left with x, answering yes, without saving.
  bool leftUnsaved() const { return leftUnsaved_; }
  // The outcome of the last key, for the status line.
  const std::string& status() const { return status_; }

  // The game played: the free one, or the challenge once it is chosen.
  // None on a league's board left before its round opened.
  bool hasGame() const { return game_ != nullptr; }
  const Game& game() const { return *game_; }
  // The save file as the board found it, for the chooser.
  const SaveSummary& saveSummary() const { return save_; }
  // The chooser's highlighted entry is Continue Game.
  bool continueChosen() const { return continueChosen_; }
  // The selected company's slot.
  int selected() const { return selected_; }
  SortOrder sortOrder() const { return sort_; }
  // The slots in the order the table shows them.
  std::vector<int> rows() const;
  // The prompt's purchase or sale, and the amount typed so far (empty when
  // no prompt is open).
  bool buying() const { return buying_; }
  const std::string& typed() const { return prompt_.text(); }
  // What the prompt has to say of the amount (why Enter traded nothing);
  // empty when it has nothing.
  const std::string& promptNote() const { return promptNote_; }
  // The digits of a company's number typed to select it; empty when none.
  const std::string& goingTo() const { return goingTo_; }
  // The net worth that the panel's "Today" counts from.
  double dayStartWorth() const { return dayStartWorth_; }
  // The news's tips for the end of the day played; none without news. Where
  // a server makes the trades, they are its.
  Tips tips() const {
    return mode_->sendsTrades ? run_.tips : game().rules.tips(game().stocks, game().day);
  }
  // The newsletters' records that a tip of the company in `slot` is read
  // by, over the days ended so far and on each of them, the oldest first
  // (where a server makes the trades, on as many of the last as it sends):
  // its industry's where each industry has its own deal, else every
  // industry's. Worked out once a day (a long challenge's take
  // milliseconds), not once a frame.
  const LetterRecords& recordsFor(int slot) const {
    workOutRecords();
    return records_[recordsIndex(slot)];
  }
  const std::vector<LetterRecords>& recordsByDayFor(int slot) const {
    workOutRecords();
    return byDay_[recordsIndex(slot)];
  }
  // The industry whose records those are; empty for every industry's.
  std::string recordsIndustry(int slot) const {
    return readsByIndustry() ? game().stocks[slot]->getIndustry() : "";
  }
  // What the keys do and say in the game played.
  const BoardMode& mode() const { return *mode_; }
  // What the game played is called on the panel ("Daily 2026-12-14",
  // "League 2026-12-14"); empty in free play.
  const std::string& title() const { return title_; }
  // Waiting for a league's round: when it opens, on this machine's clock.
  std::chrono::system_clock::time_point opens() const { return run_.closes; }

  // The challenge the chooser offers, and what is known of it.
  const std::optional<ChallengeOffer>& offer() const { return offer_; }
  const ChallengeLook& offerLook() const { return look_; }
  // The best net worth recorded on the challenge being played; none in free
  // play, whatever the chooser looked up beside it.
  std::optional<double> bestScore() const {
    return game_->rules.challenge() ? look_.best : std::nullopt;
  }
  // What the end of the challenge came to, once its last day has ended.
  const std::optional<ChallengeEnd>& challengeEnd() const { return end_; }
  // The chart shows the net worth by day instead of the selected company, or
  // the letters' records day by day.
  bool chartingWorth() const { return chart_ == Chart::kWorth; }
  bool chartingLetters() const { return chart_ == Chart::kLetters; }
  // The first journal entry shown, counted from the newest.
  // How far the journal, or the review of a finished challenge, is scrolled.
  int journalTop() const { return journalTop_; }
  // A challenge's judgement of each day that has ended (none for a day with
  // nothing to take), as the journal was opened; empty in a game not judged.
  const std::vector<std::optional<double>>& daysJudged() const { return daysJudged_; }

 private:
  // The game played, to change.
  Game& playing() { return *game_; }
  void pressChooser(int key);
  void pressPlaying(int key);
  void openPrompt(bool buying);
  void pressAmount(int key);
  void begin(bool continuing);
  bool moveByKey(int key);
  void moveSelection(int step);
  void selectRow(int row);
  bool typeNumber(int key);
  void pressSmall(int key);
  void beginChallenge();
  void endTheDay();
  void pressJournal(int key);
  bool scrollList(int key, int count);
  void judgeDays();
  void open(Phase overlay);
  void close();
  void answerQuit(int key);
  void fillMost();
  void confirmAmount();
  void saveAndQuit();
  void quitWithoutSaving();
  void playRun(const std::optional<LeaguePast>& past);
  void takeNextDay(const LeagueAnswer& answer);
  void takeJoined(const LeagueAnswer& answer);
  bool sendLeagueTrade(double amount);
  void makeTrade(bool buying, int slot, double amount);
  double todayBase() const;

  Game* game_ = nullptr;
  const BoardMode* mode_ = &kFreePlay;
  std::string title_;
  std::ostream quiet_{nullptr};  // the challenge's account says nothing
  std::unique_ptr<Game> challengeGame_;
  LeagueDays* league_ = nullptr;
  std::unique_ptr<Game> leagueGame_;
  LeagueRun run_;
  // The records as last worked out, and for which game's day and league
  // run: each industry's, then every industry's.
  using RecordsKey = std::tuple<std::optional<Challenge>, int, bool, IndustryRecords, std::size_t>;
  mutable std::optional<RecordsKey> recordsKey_;
  mutable std::array<LetterRecords, kIndustries + 1> records_{};
  mutable std::array<std::vector<LetterRecords>, kIndustries + 1> byDay_;
  // Whether a tip is read by its industry's records: where each industry
  // has its own deal, and the records are by industry (a league's server
  // that sends them over every industry alone leaves every industry's).
  bool readsByIndustry() const {
    return game().rules.dealsByIndustry() && (!mode_->sendsTrades || run_.byIndustry);
  }
  std::size_t recordsIndex(int slot) const {
    return readsByIndustry() ? static_cast<std::size_t>(industryOfSlot(slot)) : kIndustries;
  }
  void workOutRecords() const;
  std::chrono::system_clock::time_point now_{};
  // When to ask again for the next day, after no answer.
  std::chrono::system_clock::time_point askAgainAt_{};
  // The request out to the league: a trade (what it is), or the next day.
  struct Pending {
    bool trade = false;
    bool buying = true;
    int slot = 0;
    double amount = 0;
  };
  std::optional<Pending> pending_;
  Phase phase_ = Phase::kChooser;
  std::vector<Phase> under_;  // where each open overlay returns to, the last opened last
  const SaveSummary save_;
  bool continueChosen_ = false;
  int selected_ = 0;
  SortOrder sort_ = SortOrder::kNumber;
  bool buying_ = true;
  AmountPrompt prompt_;
  std::string promptNote_;
  std::string goingTo_;
  // The status a number that named no company left, cleared by a valid one.
  std::string noSuchCompany_;
  int tableRows_ = 13;
  bool roomy_ = true;
  std::string status_;
  // The status is the league's refusal of a trade, which a close does not
  // replace before a key is pressed: it must not read as if made.
  bool refusalShown_ = false;
  bool saved_ = false;
  bool leftUnsaved_ = false;
  double dayStartWorth_ = 0;
  std::optional<ChallengeOffer> offer_;
  ChallengeLook look_;
  std::optional<ChallengeEnd> end_;
  enum class Chart { kPrices, kWorth, kLetters };
  Chart chart_ = Chart::kPrices;
  int journalTop_ = 0;
  std::vector<std::optional<double>> daysJudged_;
};

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_BOARD_H_
