#ifndef TRADEVANE_GAME_SAVEFILE_H_
#define TRADEVANE_GAME_SAVEFILE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "game/Game.h"

namespace tradevane {

// The save file is plain text, one value a line, 163 lines: the cash, the day,
// then for each of the 23 stocks in slot order its industry, name, price,
// shares in issue, share, the player's holding and its last move. It holds
// neither the industry kinds (the slots fix them), nor each stock's recorded
// change, nor the state of the random generator.

// One stock's figures as the file holds them.
struct SavedStock {
  std::string industry;
  std::string name;
  double value = 0;
  int totalStock = 0;
  double share = 0;
  double owned = 0;
  double day_changePer = 0;
};

struct SavedGame {
  double cash = 0;
  int day = 0;
  std::array<SavedStock, Max> stocks;
};

inline constexpr int kSaveFileLines = 2 + 7 * Max;

// The text of a save file for the game's cash, day and stocks.
std::string saveFileText(const Game& game);

// Checks a whole save file before anything is taken from it. A number line
// must start, after white space, with a number within the range of a double;
// the day line with an integer within an int; the whole part of a
// shares-in-issue number must be from 1 to the largest int. Text after a number, lines after the
// last record and carriage returns at the end of a line are passed over.
struct ParsedSave {
  std::optional<SavedGame> game;
  int badLine = 0;  // the first wrong or missing line when `game` is empty
};
ParsedSave parseSaveFile(std::string_view file);

// Puts a parsed save into the game's account, day and stocks. Each stock keeps
// its industry kind and its recorded change.
void applySavedGame(const SavedGame& saved, Game& game);

// What Continue Game found in the save file.
struct LoadOutcome {
  enum class Status {
    kLoaded,      // the game was loaded
    kMissing,     // there is no save file
    kUnreadable,  // the file is there but could not be read: `reason` says why
    kDamaged,     // the file is not a whole save: `badLine` is its first bad line
    kOtherRules,  // a whole save of a game under other rules: `savedChallenge`
    kUnproven,    // a challenge's save that its trades do not make
  };
  Status status = Status::kMissing;
  std::string reason;
  int badLine = 0;
  // With kOtherRules, the challenge the file holds; none when it holds free
  // play.
  std::optional<Challenge> savedChallenge;
  bool historyLoaded = false;  // the prices for the charts came back too
  bool journalLoaded = false;  // and the journal and the costs
};

// Reads the save file and, when it is whole and of a game under the game's
// rules, puts it into the game's account, day and stocks; each stock keeps
// its industry kind and its change. The price history comes back when the
// file carries an undamaged history block, and otherwise starts again from
// the loaded prices; the journal when an undamaged journal block follows, and
// otherwise starts empty with each holding costing what it is worth. A file
// without a journal block holds free play. Anything else loads nothing.
LoadOutcome readSaveFile(Game& game);

// Continue Game: loads the save file when it can, and then, loaded or not,
// the rules' opening move. Says what the load found.
LoadOutcome continueGame(Game& game);

// What New/Continue needs to know of the save file at `path` before loading it.
struct SaveSummary {
  bool exists = false;
  std::optional<int> day;  // when the file holds a whole save under `rules`
  double worth = 0;        // and the net worth it holds
  int attempt = 0;         // and the challenge's try it is, when known
  // A whole save under other rules than those asked for (then `day` is
  // empty), and the challenge it holds (none: free play).
  bool otherRules = false;
  std::optional<Challenge> savedChallenge;
};
SaveSummary summariseSaveFile(const std::string& path, const Rules& rules,
                              const FileCalls& calls = realFileCalls());

// What a save came to.
struct SaveOutcome {
  bool saved = true;
  std::string reason;  // the system's reason when it was not
};

// Writes the game over the save file (through a symbolic link to the file it
// leads to), followed by its price history and journal when `withHistory` is
// set. When the
// file cannot be written, any earlier save is left as it was.
SaveOutcome writeSaveFile(const Game& game, bool withHistory = false);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_SAVEFILE_H_
