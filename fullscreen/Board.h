#ifndef TRADEVANE_FULLSCREEN_BOARD_H_
#define TRADEVANE_FULLSCREEN_BOARD_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fullscreen/AmountPrompt.h"
#include "fullscreen/Layout.h"
#include "game/Game.h"
#include "game/SaveFile.h"
#include "game/Scores.h"

namespace tradevane::fullscreen {

// What each key does on the full-screen board: the state machine of the
// chooser, the table, the amount prompt, the quit question and the help, which
// plays every rule through the game core. Drawing it is View.h's job.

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

// A challenge the board offers, and where it keeps its save and its scores.
struct ChallengeOffer {
  Challenge challenge;
  std::string saveFile;
  std::filesystem::path scores;  // the score table's folder
  bool startAtOnce = false;      // no chooser first, unless it was finished
};

// The orders `o` cycles the table through.
enum class SortOrder { kNumber, kPrice, kMove, kValue };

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
    kFinished,     // saved with `q`, or left with `x`
  };

  explicit Board(Game& game, std::optional<ChallengeOffer> offer = std::nullopt);

  void press(int key);
  // The terminal's size, for the keys that move a page and for a terminal
  // too small to play on, where only q, x and the answer to x work.
  void resize(int width, int height);
  bool roomy() const { return roomy_; }

  Phase phase() const { return phase_; }
  bool finished() const { return phase_ == Phase::kFinished; }
  bool saved() const { return saved_; }
  // The outcome of the last key, for the status line.
  const std::string& status() const { return status_; }

  const Game& game() const { return game_; }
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
  // The net worth when the day began.
  double dayStartWorth() const { return dayStartWorth_; }

  // The challenge the chooser offers, and what its save holds.
  const std::optional<ChallengeOffer>& offer() const { return offer_; }
  const SaveSummary& offerSave() const { return offerSave_; }
  // The best net worth recorded on the game's challenge.
  std::optional<double> bestScore() const { return best_; }
  // What recording the finished challenge came to.
  const std::optional<Recorded>& recorded() const { return recorded_; }
  // The chart shows the net worth by day instead of the selected company.
  bool chartingWorth() const { return chartingWorth_; }
  // The first journal entry shown, counted from the newest.
  int journalTop() const { return journalTop_; }

 private:
  void pressChooser(int key);
  void pressPlaying(int key);
  void pressAmount(int key);
  void begin(bool continuing);
  void moveSelection(int step);
  void selectRow(int row);
  bool typeNumber(int key);
  void pressSmall(int key);
  void beginChallenge();
  void finishChallenge();
  void pressJournal(int key);
  void answerQuit(int key);
  void fillMost();
  void confirmAmount();
  void saveAndQuit();

  Game& game_;
  Phase phase_ = Phase::kChooser;
  Phase beforeHelp_ = Phase::kPlaying;
  const SaveSummary save_;
  bool continueChosen_ = false;
  int selected_ = 0;
  SortOrder sort_ = SortOrder::kNumber;
  bool buying_ = true;
  AmountPrompt prompt_;
  std::string promptNote_;
  std::string goingTo_;
  int tableRows_ = 13;
  bool roomy_ = true;
  std::string status_;
  bool saved_ = false;
  double dayStartWorth_ = 0;
  std::optional<ChallengeOffer> offer_;
  SaveSummary offerSave_;
  std::optional<double> best_;
  std::optional<Recorded> recorded_;
  bool chartingWorth_ = false;
  int journalTop_ = 0;
};

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_BOARD_H_
