#ifndef TRADEVANE_FULLSCREEN_BOARD_H_
#define TRADEVANE_FULLSCREEN_BOARD_H_

#include <string>
#include <vector>

#include "fullscreen/Canvas.h"
#include "game/Game.h"
#include "game/SaveFile.h"

namespace tradevane::fullscreen {

// Keys that are not characters, as the terminal reports them to the board.
namespace key {
inline constexpr int kUp = 0x110000;
inline constexpr int kDown = 0x110001;
inline constexpr int kEnter = 0x110002;
inline constexpr int kEscape = 0x110003;
inline constexpr int kBackspace = 0x110004;
}  // namespace key

// The orders `o` cycles the table through.
enum class SortOrder { kNumber, kPrice, kMove, kValue };

// The whole full-screen game apart from the terminal: what the player sees and
// what each key does. It opens on the New/Continue chooser, plays every rule
// through the game core, and draws itself on a canvas of any size from
// kLeastWidth x kLeastHeight up.
class Board {
 public:
  static constexpr int kLeastWidth = 80;
  static constexpr int kLeastHeight = 24;

  explicit Board(Game& game);

  void press(int key);
  void draw(Canvas& canvas) const;

  // The game is over: saved with `q`, or left with `x`.
  bool finished() const { return phase_ == Phase::kFinished; }
  bool saved() const { return saved_; }

  const std::string& status() const { return status_; }
  int selected() const { return selected_; }
  SortOrder sortOrder() const { return sort_; }
  // The slots in the order the table shows them.
  std::vector<int> rows() const;
  // The amount being typed at the prompt; empty when no prompt is open.
  const std::string& typed() const { return typed_; }

 private:
  enum class Phase { kChooser, kPlaying, kAmount, kConfirmQuit, kHelp, kFinished };

  void pressChooser(int key);
  void pressPlaying(int key);
  void pressAmount(int key);
  void begin(bool continuing);
  void moveSelection(int step);
  void fillMost();
  void confirmAmount();
  void saveAndQuit();

  void drawChooser(Canvas& canvas) const;
  void drawPanel(Canvas& canvas) const;
  int drawTable(Canvas& canvas, int top, int visible) const;
  void drawChart(Canvas& canvas, int top, int height) const;
  void drawStatus(Canvas& canvas) const;
  void drawKeys(Canvas& canvas) const;
  void drawHelp(Canvas& canvas) const;

  Game& game_;
  Phase phase_ = Phase::kChooser;
  Phase beforeHelp_ = Phase::kPlaying;
  const SaveSummary save_;       // the save file as the game found it
  bool continueChosen_ = false;  // the chooser's highlighted entry
  int selected_ = 0;
  SortOrder sort_ = SortOrder::kNumber;
  bool buying_ = true;
  std::string typed_;
  std::string status_;
  bool saved_ = false;
  double dayStartWorth_ = 0;
};

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_BOARD_H_
