#include "game/SaveFile.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <utility>

#include "game/AtomicFile.h"
#include "game/ChallengeProof.h"
#include "game/Days.h"
#include "game/Figures.h"
#include "game/FileText.h"
#include "game/Journal.h"
#include "game/NumberText.h"

namespace tradevane {
namespace {

// A number at the start of the line, after white space, and within the range
// of a double. Underflow towards zero is within the range.
std::optional<double> leadingNumber(std::string_view line) {
  const std::optional<ReadNumber> number = readNumber(line);
  if (!number) return std::nullopt;
  return number->value;
}

// A base-10 integer at the start of the line, after white space, within an int.
std::optional<int> leadingInt(std::string_view line) {
  const std::optional<long long> value = readInteger(line);
  if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

// Shares in issue: a number whose whole part is from 1 to the largest int,
// cut toward zero. The game never writes fewer than one share: a company with
// none would divide 0 by 0 at its next move and lose its price for good.
std::optional<int> leadingShareCount(std::string_view line) {
  const std::optional<double> number = leadingNumber(line);
  if (!number) return std::nullopt;
  const double whole = std::trunc(*number);
  if (!(whole >= 1 && whole <= INT_MAX)) return std::nullopt;
  return static_cast<int>(whole);
}

// Hands out the file's lines one by one, counting them, with the carriage
// returns of other systems' line ends dropped.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}

  std::optional<std::string_view> next() {
    std::optional<std::string_view> line = nextLine(rest_);
    if (!line) {
      ended_ = true;
    } else {
      ++number_;
    }
    return line;
  }
  // The line a failed take stopped at: the one that did not parse, or the
  // first missing one.
  int failedLine() const { return ended_ ? number_ + 1 : number_; }
  // What follows the lines taken.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  int number_ = 0;
  bool ended_ = false;
};

// Takes the next line through `parse` into `field`; false when the line is
// missing or does not parse.
template <class T, class Parse>
bool take(LineReader& lines, Parse parse, T& field) {
  const std::optional<std::string_view> line = lines.next();
  if (!line) return false;
  const std::optional<T> value = parse(*line);
  if (!value) return false;
  field = *value;
  return true;
}

std::optional<std::string> anyText(std::string_view line) { return std::string(line); }

bool takeRecord(LineReader& lines, SavedStock& stock) {
  return take(lines, anyText, stock.industry) && take(lines, anyText, stock.name) &&
         take(lines, leadingNumber, stock.value) &&
         take(lines, leadingShareCount, stock.totalStock) &&
         take(lines, leadingNumber, stock.share) && take(lines, leadingNumber, stock.owned) &&
         take(lines, leadingNumber, stock.day_changePer);
}

}  // namespace

std::string saveFileText(const Game& game) {
  std::string text;
  const auto line = [&text](const std::string& value) {
    text += value;
    text += '\n';
  };
  line(formatNumber(game.player.getCash()));
  line(std::to_string(game.day));
  for (const auto& stock : game.stocks) {
    line(stock->getIndustry());
    line(stock->getName());
    line(formatNumber(stock->getvalue()));
    line(formatNumber(stock->getTotalstock()));
    line(formatNumber(stock->getShare()));
    line(formatNumber(stock->getOwned()));
    line(formatNumber(stock->getDay_changePer()));
  }
  return text;
}

ParsedSave parseSaveFile(std::string_view file) {
  LineReader lines(file);
  SavedGame game;
  bool whole = take(lines, leadingNumber, game.cash) && take(lines, leadingInt, game.day);
  for (std::size_t k = 0; whole && k < game.stocks.size(); ++k)
    whole = takeRecord(lines, game.stocks[k]);
  if (!whole) return {std::nullopt, lines.failedLine()};
  return {game, 0};
}

void applySavedGame(const SavedGame& saved, Game& game) {
  game.player.setCash(saved.cash);
  game.day = saved.day;
  for (std::size_t k = 0; k < saved.stocks.size(); ++k) {
    const SavedStock& from = saved.stocks[k];
    Stock& to = *game.stocks[k];
    to.setIndustry(from.industry);
    to.setName(from.name);
    to.setValue(from.value);
    to.setTotalstock(from.totalStock);
    to.setShare(from.share);
    to.setOwned(from.owned);
    to.setDay_changePer(from.day_changePer);
  }
}

namespace {

// Where the history block starts: after the line end of the last record.
std::string_view afterRecords(std::string_view text) {
  for (int line = 0; line < kSaveFileLines; ++line)
    if (!nextLine(text)) return {};
  return text;
}

// The rules a save's blocks name: free play without a journal block; nullopt
// when its rules line cannot be read.
std::optional<Rules> savedRules(std::string_view blocks) {
  const std::size_t journalAt = blocks.find(kJournalHeading);
  if (journalAt == std::string_view::npos) return Rules::freePlay();
  return Journal::rulesOf(blocks.substr(journalAt));
}

// Puts a parsed save and the blocks after it into `game`.
LoadOutcome loadInto(Game& game, const SavedGame& saved, std::string_view blocks) {
  LoadOutcome outcome;
  applySavedGame(saved, game);
  outcome.status = LoadOutcome::Status::kLoaded;
  // A game of day n has had n days (a block that counted moves may hold more).
  const std::size_t days = game.day > 0 ? static_cast<std::size_t>(game.day) : 1;
  if (std::optional<PriceHistory> history = PriceHistory::fromBlock(blocks)) {
    game.history = std::move(*history);
    game.history.keepLast(days);
    game.history.setToday(game.stocks);
    outcome.historyLoaded = true;
  } else {
    game.history.restart(game.stocks);
  }
  // The journal follows the price history; without one, each holding costs
  // what it is worth today.
  const std::size_t journalAt = blocks.find(kJournalHeading);
  std::optional<Journal::Read> read;
  if (outcome.historyLoaded && journalAt != std::string_view::npos)
    read = Journal::fromBlock(blocks.substr(journalAt));
  if (read) {
    game.journal = std::move(read->journal);
    game.journal.keepLastDays(days);
    outcome.journalLoaded = true;
  } else {
    const bool whole = game.journal.whole();
    game.journal = Journal();
    if (whole) game.journal.keepWhole();
    game.journal.costAtPrices(game.stocks);
  }
  game.journal.setWorthToday(netWorth(game));
  return outcome;
}

}  // namespace

LoadOutcome readSaveFile(Game& game) {
  LoadOutcome outcome;
  const FileText file = readFileText(game.saveFile, game.fileCalls);
  switch (file.status) {
    case FileText::Status::kMissing:
      outcome.status = LoadOutcome::Status::kMissing;
      return outcome;
    case FileText::Status::kUnreadable:
      outcome.status = LoadOutcome::Status::kUnreadable;
      outcome.reason = file.reason;
      return outcome;
    case FileText::Status::kRead:
      break;
  }
  const ParsedSave parsed = parseSaveFile(file.text);
  if (!parsed.game) {
    outcome.status = LoadOutcome::Status::kDamaged;
    outcome.badLine = parsed.badLine;
    return outcome;
  }
  const std::string_view blocks = afterRecords(file.text);
  if (const std::optional<Rules> rules = savedRules(blocks); rules && *rules != game.rules) {
    outcome.status = LoadOutcome::Status::kOtherRules;
    outcome.savedChallenge = rules->challenge();
    return outcome;
  }
  if (game.rules.provesSaves()) {
    // Tried on a game of its own first: one its trades do not prove loads
    // nothing.
    std::ostream quiet(nullptr);
    Game trial(quiet, game.rules);
    loadInto(trial, *parsed.game, blocks);
    if (!provenByItsTrades(trial)) {
      outcome.status = LoadOutcome::Status::kUnproven;
      return outcome;
    }
  }
  return loadInto(game, *parsed.game, blocks);
}

SaveSummary summariseSaveFile(const std::string& path, const Rules& rules, const FileCalls& calls) {
  const FileText file = readFileText(path, calls);
  SaveSummary summary;
  summary.exists = file.status != FileText::Status::kMissing;
  if (file.status != FileText::Status::kRead) return summary;
  const ParsedSave parsed = parseSaveFile(file.text);
  if (!parsed.game) return summary;
  if (const std::optional<Rules> saved = savedRules(afterRecords(file.text));
      saved && *saved != rules) {
    summary.otherRules = true;
    summary.savedChallenge = saved->challenge();
    return summary;
  }
  summary.day = parsed.game->day;
  std::array<double, Max> owned{}, prices{};
  for (std::size_t slot = 0; slot < Max; ++slot) {
    owned[slot] = parsed.game->stocks[slot].owned;
    prices[slot] = parsed.game->stocks[slot].value;
  }
  summary.worth = netWorthOf(parsed.game->cash, owned, prices);
  const std::string_view blocks = afterRecords(file.text);
  if (const std::size_t at = blocks.find(kJournalHeading); at != std::string_view::npos) {
    if (const std::optional<Journal::Read> read = Journal::fromBlock(blocks.substr(at)))
      summary.attempt = read->journal.attempt();
  }
  return summary;
}

SaveOutcome writeSaveFile(const Game& game, bool withHistory) {
  std::string text = saveFileText(game);
  if (withHistory) text += game.history.blockText() + game.journal.blockText(game.rules);
  if (std::optional<std::string> failure = replaceFile(game.saveFile, text, game.fileCalls))
    return {false, std::move(*failure)};
  return {};
}

LoadOutcome continueGame(Game& game) {
  LoadOutcome outcome = readSaveFile(game);
  game.rules.openMarket(game.stocks);
  noteToday(game);
  return outcome;
}

}  // namespace tradevane
