#include "fullscreen/View.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "fullscreen/Chart.h"
#include "fullscreen/Columns.h"
#include "fullscreen/Format.h"
#include "fullscreen/Status.h"
#include "game/Figures.h"
#include "game/Scores.h"

namespace tradevane::fullscreen {
namespace {

using Phase = Board::Phase;

Style changeStyle(double change) {
  if (change > 0) return Style::kRise;
  if (change < 0) return Style::kFall;
  return Style::kNormal;
}

// What a terminal too small to play on shows: the size it needs, and the
// keys that still work.
void drawTooSmall(const Board& board, Canvas& canvas) {
  const std::string size = std::to_string(canvas.width()) + "x" + std::to_string(canvas.height());
  canvas.write(0, 0, "Tradevane needs a terminal of at least 80x24;", Style::kWarning);
  canvas.write(1, 0, "this one is " + size + ". Make it larger to play on,", Style::kWarning);
  canvas.write(2, 0, "or press q to save and quit, x to quit.", Style::kWarning);
  if (board.phase() == Phase::kConfirmQuit)
    canvas.write(3, 0, "Quit without saving? y/n", Style::kWarning);
}

void drawChooser(const Board& board, Canvas& canvas) {
  const SaveSummary& save = board.saveSummary();
  const std::string& file = board.game().saveFile;
  const int top = canvas.height() / 2 - 4, left = canvas.width() / 2 - 30;
  canvas.write(top, left, "T R A D E V A N E", Style::kHeading);
  canvas.write(top + 2, left, "  1  New Game");
  std::string second = "  2  Continue Game";
  if (save.day) {
    second += ": day " + std::to_string(*save.day) + " in " + file;
  } else if (save.otherRules) {
    second += ": " + file + " " + otherRulesWords(save.savedChallenge);
  } else if (save.exists) {
    second += ": " + file + " cannot be loaded";
  } else {
    second += ": no saved game yet";
  }
  canvas.write(top + 3, left, second, Style::kNormal, 60);
  int below = top + 5;
  if (const auto& offer = board.offer()) {
    const Challenge& challenge = offer->challenge;
    std::string third = (offer->today ? "  3  Today's challenge ("
                                      : "  3  Challenge " + std::to_string(challenge.seed) + " (") +
                        std::to_string(challenge.days) + " days)";
    const SaveSummary& played = board.offerLook().save;
    if (board.offerLook().finished) {
      third += ": finished with " + money(played.worth);
    } else if (played.day) {
      third += ": day " + std::to_string(*played.day) + " of " + std::to_string(challenge.days);
    }
    canvas.write(top + 4, left, third, Style::kNormal, 60);
    below = top + 6;
  }
  canvas.restyle(top + (board.continueChosen() ? 3 : 2), left, 60, Style::kSelected);
  canvas.write(below, left,
               board.offer() ? "1, 2 or 3 chooses; Enter takes the highlighted one."
                             : "1 or 2 chooses; Enter takes the highlighted one.");
  canvas.write(below + 1, left, "Up and down move the highlight; x leaves.");
  if (!board.status().empty()) canvas.write(below + 3, left, board.status(), Style::kWarning, 60);
}

// A challenge played to its end: the final net worth, the gain, the rank,
// the best and the worst sale and the net worth by day.
void drawSummary(const Board& board, Canvas& canvas) {
  const Game& game = board.game();
  const Challenge& challenge = *game.rules.challenge();
  const double worth = netWorth(game);
  int row = 0;
  canvas.write(row++, 0,
               "Challenge " + std::to_string(challenge.seed) + ", " +
                   std::to_string(challenge.days) + " days: finished",
               Style::kHeading);
  ++row;
  canvas.write(row++, 0, "Final net worth  " + money(worth));
  canvas.write(row++, 0,
               "Gain             " + signedMoney(worth - kStartingCash) + " (" +
                   figureIn((worth - kStartingCash) / kStartingCash * 100, 12, Figure::kPercent) +
                   ")",
               changeStyle(worth - kStartingCash));
  if (const Recorded* recorded = board.challengeEnd() ? &board.challengeEnd()->recorded : nullptr;
      recorded != nullptr && recorded->saved) {
    canvas.write(row++, 0,
                 "Rank             " + std::to_string(recorded->rank) + " in this challenge, " +
                     (recorded->score.attempt == 1
                          ? std::string("your first try")
                          : "try " + std::to_string(recorded->score.attempt) + " on this machine"));
  } else {
    canvas.write(row++, 0, "Rank             not recorded", Style::kWarning);
  }
  const JournalEntry* best = nullptr;
  const JournalEntry* worst = nullptr;
  for (const JournalEntry& entry : game.journal.entries()) {
    if (entry.buying) continue;
    if (best == nullptr || entry.gain > best->gain) best = &entry;
    if (worst == nullptr || entry.gain < worst->gain) worst = &entry;
  }
  const auto sale = [&game](const JournalEntry* entry) {
    if (entry == nullptr) return std::string("no sale");
    return signedMoney(entry->gain) + " on " + shares(entry->shares) + " " +
           game.stocks[entry->slot]->getName() + ", day " + std::to_string(entry->day);
  };
  canvas.write(row++, 0, "Best sale        " + sale(best));
  canvas.write(row++, 0, "Worst sale       " + sale(worst));
  ++row;
  const auto& byDay = game.journal.worthByDay();
  const int drawn =
      drawChart(canvas, {row + 1, 0, canvas.width(), canvas.height() - row - 3}, byDay);
  canvas.write(
      row, 0,
      "Net worth, days " + std::to_string(game.day - drawn + 1) + " to " + std::to_string(game.day),
      Style::kHeading);
}

// The challenge's best ten, the player's score highlighted.
void drawScores(const Board& board, Canvas& canvas) {
  const auto& offer = board.offer();
  const Challenge& challenge = offer->challenge;
  canvas.write(0, 0,
               "Challenge " + std::to_string(challenge.seed) + ", " +
                   std::to_string(challenge.days) + " days: the best ten",
               Style::kHeading);
  const std::vector<Score>& scores = board.challengeEnd()->best;
  const Recorded& recorded = board.challengeEnd()->recorded;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const Score& s = scores[i];
    const int row = 2 + static_cast<int>(i);
    canvas.write(row, 0,
                 fitCells(std::to_string(i + 1) + ".", 4, Align::kRight) + " " +
                     fitCells(money(s.worth), 16, Align::kRight) + "  " + fitCells(s.name, 16) +
                     "  " + s.when + (s.attempt == 1 ? "  first try" : ""));
    if (recorded.saved && s.attempt == recorded.score.attempt)
      canvas.restyle(row, 0, canvas.width(), Style::kSelected);
  }
  if (scores.empty()) canvas.write(2, 0, "No score recorded.");
}

// The trades, newest first, from the board's scroll position: the day, buy or
// sell, the shares, the company (which takes what the figures leave), the
// price, the amount, the cash after it and a sale's gain.
void drawJournal(const Board& board, Canvas& canvas, int top, int rows) {
  const Game& game = board.game();
  const int company = std::max(13, canvas.width() - 67);
  canvas.write(
      top, 0,
      fitCells("Day", 5, Align::kRight) + " " + fitCells("", 4) + " " +
          fitCells("Shares", 8, Align::kRight) + " " + fitCells("Company", company) + " " +
          fitCells("Price", 10, Align::kRight) + " " + fitCells("Amount", 11, Align::kRight) + " " +
          fitCells("Cash after", 12, Align::kRight) + " " + fitCells("Gain", 10, Align::kRight),
      Style::kHeading);
  canvas.restyle(top, 0, canvas.width(), Style::kHeading);
  const auto& entries = game.journal.entries();
  if (entries.empty()) canvas.write(top + 1, 0, "No trade yet.");
  for (int i = 0; i < rows; ++i) {
    const int index = static_cast<int>(entries.size()) - 1 - board.journalTop() - i;
    if (index < 0) break;
    const JournalEntry& e = entries[static_cast<std::size_t>(index)];
    const int row = top + 1 + i;
    canvas.write(row, 0,
                 fitCells(std::to_string(e.day), 5, Align::kRight) + " " +
                     fitCells(e.buying ? "buy" : "sell", 4) + " " +
                     figureCell(e.shares, 8, Figure::kShares) + " " +
                     fitCells(game.stocks[e.slot]->getName(), company) + " " +
                     figureCell(e.price, 10, Figure::kMoney) + " " +
                     figureCell(e.amount(), 11, Figure::kMoney) + " " +
                     figureCell(e.cashAfter, 12, Figure::kMoney) +
                     (e.buying ? std::string() : " " + figureCell(e.gain, 10, Figure::kMoney)));
    if (!e.buying) canvas.restyle(row, company + 57, 10, changeStyle(e.gain));
  }
}

// A field of a panel line: a label and a figure, written in full while the
// line fits the width and otherwise shortened, the longest first, until it
// does (the day is never shortened).
struct Field {
  std::string label;
  double value = 0;
  Style style = Style::kNormal;
  bool withSign = false;   // a change: a plus sign before a rise
  std::string after = {};  // written after the figure (a percentage)
  std::string fixed = {};  // the figure's text, when it is not a sum of money
  bool optional = false;   // left out when the line cannot hold it
  std::string text = {};   // the figure as shown
};

std::string moneyField(const Field& field, std::size_t width) {
  return field.withSign ? signedMoneyIn(field.value, width) : moneyIn(field.value, width);
}

void drawPanelLine(Canvas& canvas, int row, std::vector<Field> fields) {
  for (Field& f : fields) f.text = f.fixed.empty() ? moneyField(f, 40) : f.fixed;
  const auto length = [&fields] {
    int total = 0;
    for (const Field& f : fields) total += cellsOf(f.label + " " + f.text + f.after) + 3;
    return total - 3;
  };
  while (length() > canvas.width()) {
    Field* longest = nullptr;
    for (Field& f : fields)
      if (f.fixed.empty() && (longest == nullptr || f.text.size() > longest->text.size()))
        longest = &f;
    if (longest == nullptr) break;
    const std::string shorter = moneyField(*longest, longest->text.size() - 1);
    if (shorter.size() >= longest->text.size()) {
      // As short as it goes: an optional field gives way, the last first.
      const auto dropped =
          std::find_if(fields.rbegin(), fields.rend(), [](const Field& f) { return f.optional; });
      if (dropped == fields.rend()) break;
      fields.erase(std::next(dropped).base());
      continue;
    }
    longest->text = shorter;
  }
  int column = 0;
  for (const Field& f : fields) {
    column = canvas.write(row, column, f.label, Style::kHeading);
    column = canvas.write(row, column + 1, f.text + f.after, f.style) + 3;
  }
}

// A change of net worth from `base`, with its sign and its percentage.
Field changeField(const std::string& label, double amount, double base) {
  Field field{label, amount, changeStyle(amount), true};
  if (base != 0 && std::isfinite(amount / base))
    field.after = " (" + figureIn(amount / base * 100, 10, Figure::kPercent) + ")";
  return field;
}

// The day, the cash, the holdings and the net worth; then the net worth's
// change since the start and since the day began.
void drawPanel(const Board& board, Canvas& canvas) {
  const Game& game = board.game();
  const double worth = netWorth(game);
  // The day takes five cells whatever its digits, so the panel does not shift
  // (and go to the terminal again whole) when the day reaches 10 or 100.
  Field day{"Day"};
  day.fixed = fitCells(std::to_string(game.day), 5);
  if (const auto& challenge = game.rules.challenge()) {
    day.label = "Challenge";
    day.fixed = std::to_string(challenge->seed) + ", day " +
                std::to_string(std::min(game.day, challenge->days)) + " of " +
                std::to_string(challenge->days);
  }
  drawPanelLine(canvas, 0,
                {day, Field{"Cash", game.player.getCash()}, Field{"Holdings", holdingsValue(game)},
                 Field{"Net worth", worth}});
  std::vector<Field> second;
  if (board.bestScore()) second.push_back(Field{"Best", *board.bestScore()});
  second.push_back(
      changeField("Since the start", worthChange(worth, kStartingCash), kStartingCash));
  second.push_back(
      changeField("Today", worthChange(worth, board.dayStartWorth()), board.dayStartWorth()));
  const double gained = holdingsGain(game);
  Field gain{"Gain", gained, changeStyle(gained), true};
  gain.optional = true;
  second.push_back(gain);
  drawPanelLine(canvas, 1, second);
}

// The companies out of view above and below the table.
struct Hidden {
  int above = 0, below = 0;
};

// The heading and `visible` rows from `top`, scrolled so that the selected row
// is on screen.
Hidden drawTable(const Board& board, Canvas& canvas, int top, int visible) {
  const Columns columns(canvas.width());
  canvas.write(top, 0, headingRow(columns), Style::kHeading);
  canvas.restyle(top, 0, canvas.width(), Style::kHeading);

  const std::vector<int> order = board.rows();
  const int at =
      static_cast<int>(std::find(order.begin(), order.end(), board.selected()) - order.begin());
  const int first = std::clamp(at - visible / 2, 0, Max - visible);
  for (int i = 0; i < visible; ++i) {
    const int slot = order[first + i];
    const Stock& stock = *board.game().stocks[slot];
    const int row = top + 1 + i;
    const Game& game = board.game();
    const double gain = holdingGain(game, slot);
    canvas.write(
        row, 0,
        stockRow(columns, slot, stock, game.journal.averageCost(slot, stock.getOwned()), gain));
    canvas.restyle(row, moveColumnStart(columns), columns.move,
                   changeStyle(stock.getDay_changePer()));
    if (gainColumnStart(columns) >= 0)
      canvas.restyle(row, gainColumnStart(columns), columns.gain, changeStyle(gain));
    if (slot == board.selected()) canvas.restyle(row, 0, canvas.width(), Style::kSelected);
  }
  return {first, Max - first - visible};
}

// "▲ 4 more" at the right of the table's heading, "▼ 3 more" at the right of
// the line under its last row, for the companies out of view.
void markHidden(Canvas& canvas, const Layout& layout, const Hidden& hidden) {
  const auto mark = [&canvas](int row, const char* arrow, int count) {
    if (count == 0) return;
    const std::string text = std::string(" ") + arrow + " " + std::to_string(count) + " more";
    canvas.write(row, canvas.width() - cellsOf(text), text, Style::kHeading);
  };
  mark(layout.tableTop, "▲", hidden.above);
  mark(layout.chartTop, "▼", hidden.below);
}

// The selected company's price at the end of each day, today's last, under
// its title: "Bank of Mars, days 1 to 32".
void drawPrices(const Board& board, Canvas& canvas, int top, int height) {
  const Game& game = board.game();
  const bool worth = board.chartingWorth();
  const auto& prices = worth ? game.journal.worthByDay() : game.history.prices(board.selected());
  const int drawn = drawChart(canvas, {top + 1, 0, canvas.width(), height}, prices);
  const int firstDay = game.day - drawn + 1;
  canvas.write(
      top, 0,
      (worth ? std::string("Net worth") : game.stocks[board.selected()]->getName()) +
          (drawn == 1 ? ", day " + std::to_string(game.day)
                      : ", days " + std::to_string(firstDay) + " to " + std::to_string(game.day)),
      Style::kHeading);
}

// The amount prompt: what is bought or sold, the amount typed, what it comes
// to and a hint, or what the prompt has to say. The hint gives way first,
// then the company's name, so that the amount and its figure always show.
std::string promptLine(const Board& board, int width) {
  const Game& game = board.game();
  const Stock& stock = *game.stocks[board.selected()];
  const double amount = AmountPrompt::amountOf(board.typed());
  const std::string figure = board.buying() ? "cost " + money(amount * stock.getvalue()) + " of " +
                                                  money(game.player.getCash())
                                            : "proceeds " + money(amount * stock.getvalue()) +
                                                  ", " + shares(stock.getOwned()) + " held";
  const std::string verb = board.buying() ? "Buy " : "Sell ";
  const std::string rest = ": " + board.typed() + "_  " + figure;
  const std::string hint =
      board.promptNote().empty() ? "  (Enter, Esc, a = most)" : "  " + board.promptNote();
  const int room = width - cellsOf(verb) - cellsOf(rest);
  const std::string& name = stock.getName();
  if (cellsOf(name) + cellsOf(hint) <= room) return verb + name + rest + hint;
  if (!board.promptNote().empty()) {
    // The note matters more than the name.
    const int nameRoom = std::max(4, room - cellsOf(hint));
    return verb + fitCells(name, std::min(nameRoom, cellsOf(name))) + rest + hint;
  }
  return verb + fitCells(name, std::clamp(room, 4, cellsOf(name))) + rest;
}

// The amount prompt or the quit question while they are open, the number of
// a company being typed; otherwise what the last key did.
void drawStatus(const Board& board, Canvas& canvas) {
  const int row = canvas.height() - 2;
  Style style = Style::kWarning;
  std::string text;
  if (board.phase() == Phase::kAmount) {
    text = promptLine(board, canvas.width());
  } else if (board.phase() == Phase::kConfirmQuit) {
    text = "Quit without saving? y/n";
  } else if (!board.goingTo().empty()) {
    text = "Go to company " + board.goingTo() + "_  (1 to 23, Enter, Esc)";
  } else {
    text = board.status();
    style = Style::kStatus;
  }
  canvas.write(row, 0, text, style);
  canvas.restyle(row, 0, canvas.width(), style);
}

// The keys that work now, as many as the width holds, the most used first.
void drawKeys(const Board& board, Canvas& canvas) {
  static constexpr const char* kPlaying[] = {
      "↑↓/kj select",     "b buy",         "s sell",       "n end day",      "o sort",
      "? help",           "q save & quit", "x quit",       "g/G first/last", "PgUp/PgDn page",
      "1-23 Enter go to", "t journal",     "w worth chart"};
  static constexpr const char* kAmount[] = {"0-9 . amount", "Backspace delete", "a most",
                                            "Enter trade", "Esc cancel"};
  static constexpr const char* kGoingTo[] = {"0-9 number", "Backspace delete", "Enter go to",
                                             "Esc cancel"};
  static constexpr const char* kJournal[] = {"↑↓/kj scroll", "PgUp/PgDn page", "g newest",
                                             "any other key closes"};
  static constexpr const char* kSummary[] = {"Enter the score table", "q quit"};
  static constexpr const char* kScores[] = {"Enter back", "q quit"};
  std::vector<const char*> keys;
  if (board.phase() == Phase::kJournal) {
    keys.assign(std::begin(kJournal), std::end(kJournal));
  } else if (board.phase() == Phase::kSummary) {
    keys.assign(std::begin(kSummary), std::end(kSummary));
  } else if (board.phase() == Phase::kScores) {
    keys.assign(std::begin(kScores), std::end(kScores));
  } else if (board.phase() == Phase::kAmount) {
    keys.assign(std::begin(kAmount), std::end(kAmount));
    if (board.game().rules.step() == AmountStep::kWholeShares) keys.front() = "0-9 amount";
  } else if (!board.goingTo().empty()) {
    keys.assign(std::begin(kGoingTo), std::end(kGoingTo));
  } else {
    keys.assign(std::begin(kPlaying), std::end(kPlaying));
  }
  std::string bar;
  for (const char* key : keys) {
    const std::string next = bar.empty() ? key : bar + "  " + key;
    if (cellsOf(next) > canvas.width()) break;
    bar = next;
  }
  const int row = canvas.height() - 1;
  canvas.write(row, 0, bar, Style::kKeys);
  canvas.restyle(row, 0, canvas.width(), Style::kKeys);
}

void drawHelp(Canvas& canvas) {
  static constexpr const char* kLines[] = {
      "Keys",
      "",
      "  Up, Down, k, j   select a company",
      "  g, G, Home, End  the first or the last; PgUp, PgDn a page",
      "  1 to 23, Enter   the company of that number",
      "  b                buy the selected company's shares",
      "  s                sell them",
      "     at the amount prompt: digits and one point, Backspace,",
      "     a for the most you can afford or hold, Enter, Esc",
      "  n                end the day: stocks 2 to 23 move",
      "  o                sort by number, price, move, holding value",
      "  t                the journal of trades;  w  the chart of net worth",
      "  q                save and quit",
      "  x                quit without saving (asks y/n)",
      "",
      "Free play: every purchase, even a refused one, moves the market.",
      "A challenge: prices move only when a day ends; whole shares.",
      "Any key closes this help.",
  };
  const int height = static_cast<int>(std::size(kLines)) + 2, width = 66;
  const int top = (canvas.height() - height) / 2, left = (canvas.width() - width) / 2;
  for (int row = 0; row < height; ++row) {
    canvas.write(top + row, left, std::string(static_cast<std::size_t>(width), ' '),
                 Style::kStatus);
  }
  for (int i = 0; i < static_cast<int>(std::size(kLines)); ++i)
    canvas.write(top + 1 + i, left + 2, kLines[i], Style::kStatus);
}

}  // namespace

void drawBoard(const Board& board, Canvas& canvas) {
  const int width = canvas.width(), height = canvas.height();
  if (width < kLeastWidth || height < kLeastHeight) {
    drawTooSmall(board, canvas);
    return;
  }
  if (board.phase() == Phase::kChooser || (board.finished() && board.status().empty())) {
    drawChooser(board, canvas);
    return;
  }
  if (board.phase() == Phase::kSummary || board.phase() == Phase::kScores) {
    if (board.phase() == Phase::kSummary) {
      drawSummary(board, canvas);
    } else {
      drawScores(board, canvas);
    }
    drawStatus(board, canvas);
    drawKeys(board, canvas);
    return;
  }
  drawPanel(board, canvas);
  const Layout layout = layoutFor(height);
  if (board.phase() == Phase::kJournal) {
    drawJournal(board, canvas, layout.tableTop, height - layout.tableTop - 3);
    drawStatus(board, canvas);
    drawKeys(board, canvas);
    return;
  }
  const Hidden hidden = drawTable(board, canvas, layout.tableTop, layout.tableRows);
  drawPrices(board, canvas, layout.chartTop, layout.chartHeight);
  markHidden(canvas, layout, hidden);
  drawStatus(board, canvas);
  drawKeys(board, canvas);
  if (board.phase() == Phase::kHelp) drawHelp(canvas);
}

}  // namespace tradevane::fullscreen
