// The status line, the key bar, the help and what a terminal too small to
// play on shows.

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fullscreen/Columns.h"
#include "fullscreen/Format.h"
#include "fullscreen/NewsWords.h"
#include "fullscreen/Regions.h"
#include "game/Figures.h"
#include "game/News.h"
#include "game/Utf8.h"

namespace tradevane::fullscreen {
namespace {

using Phase = Board::Phase;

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

// The end of UTF-8 `text` that takes at most `cells` cells.
std::string cutFront(const std::string& text, int cells) {
  std::string_view rest = text;
  int left = cellsOf(rest);
  while (left > cells) {
    const std::size_t length = std::max<std::size_t>(utf8::first(rest).length, 1);
    left -= cellsOf(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  return std::string(rest);
}

// Whether `c` parts words or folders.
bool parts(char c) { return c == ' ' || c == '/'; }

// `text`, wider than `width`, in `width` cells: its first third or so and its
// end, "…" between. The first part ends after a blank or a slash, and the end
// begins after one, where either is in the part's second half (its first
// half for the end), so that no word is cut in two where it can be helped.
std::string withoutItsMiddle(const std::string& text, int width) {
  std::string head = fitCells(text, width / 3, Align::kLeft, Cut::kPlain);
  const bool endsAWord = head.size() < text.size() && parts(text[head.size()]);
  if (const std::size_t at = head.find_last_of(" /");
      !endsAWord && at != std::string::npos && at + 1 >= head.size() / 2 && at + 1 < head.size())
    head.resize(at + 1);
  std::string tail = cutFront(text, width - cellsOf(head) - 1);
  const std::size_t start = text.size() - tail.size();
  if (start > 0 && !parts(text[start - 1]))
    if (const std::size_t at = tail.find_first_of(" /");
        at != std::string::npos && at < tail.size() / 2)
      tail.erase(0, at + 1);
  const std::string cut = head + "…" + tail;
  return fitCells(cut, width);
}

// Each industry's range of moves at a day's end, on one line:
// "Beverage -4..+6%, Automotive -29..+31%, ...".
std::string movesHelp(const std::vector<IndustryMoves>& moves) {
  // A move with its sign, as few digits as it needs, in every locale.
  const auto signedMove = [](double value) {
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4).ptr;
    std::string move(value >= 0 ? "+" : "");
    move.append(text, end);
    return move;
  };
  std::string line;
  for (const IndustryMoves& m : moves) {
    if (!line.empty()) line += ", ";
    line += m.industry;
    line += ' ';
    line += signedMove(m.least);
    line += "..";
    line += signedMove(m.most);
    line += '%';
  }
  return line;
}

}  // namespace

void drawTooSmall(const Board& board, Canvas& canvas) {
  const std::string size = std::to_string(canvas.width()) + "x" + std::to_string(canvas.height());
  canvas.write(0, 0,
               "Tradevane needs a terminal of at least " + std::to_string(kLeastWidth) + "x" +
                   std::to_string(kLeastHeight) + ";",
               Style::kWarning);
  canvas.write(1, 0, "this one is " + size + ". Make it larger to play on,", Style::kWarning);
  canvas.write(2, 0, board.mode().tooSmallKeys, Style::kWarning);
  if (board.phase() == Phase::kConfirmQuit)
    canvas.write(3, 0, board.mode().leaveQuestion, Style::kWarning);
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
    text = board.mode().leaveQuestion;
  } else if (!board.goingTo().empty()) {
    text = "Go to company " + board.goingTo() + "_  (1 to 23, Enter, Esc)";
  } else {
    // Too long a status gives up its middle (a file's folders, say), so that
    // what it ends with, the reason, shows whole; cut between words or
    // folders where one is near.
    text = board.status();
    if (cellsOf(text) > canvas.width()) text = withoutItsMiddle(text, canvas.width());
    style = Style::kStatus;
  }
  canvas.write(row, 0, text, style);
  canvas.restyle(row, 0, canvas.width(), style);
}

// The keys that work now, as many as the width holds, the most used first.
void drawKeys(const Board& board, Canvas& canvas) {
  static constexpr const char* kAmount[] = {"0-9 . amount", "Backspace delete", "a most",
                                            "Enter trade", "Esc cancel"};
  static constexpr const char* kGoingTo[] = {"0-9 number", "Backspace delete", "Enter go to",
                                             "Esc cancel"};
  static constexpr const char* kJournal[] = {"↑↓/kj scroll", "PgUp/PgDn page", "g newest",
                                             "any other key closes"};
  static constexpr const char* kSummary[] = {"Enter the score table", "r day by day", "q quit"};
  static constexpr const char* kReview[] = {"↑↓/kj scroll", "PgUp/PgDn page", "any other key back",
                                            "q quit"};
  static constexpr const char* kScores[] = {"Enter back", "q quit"};
  static constexpr const char* kQuestion[] = {"y quit without saving", "n go on"};
  std::vector<const char*> keys;
  if (board.phase() == Phase::kConfirmQuit) {
    keys.assign(std::begin(kQuestion), std::end(kQuestion));
  } else if (board.phase() == Phase::kJournal) {
    keys.assign(std::begin(kJournal), std::end(kJournal));
  } else if (board.phase() == Phase::kSummary) {
    keys.assign(std::begin(kSummary), std::end(kSummary));
  } else if (board.phase() == Phase::kScores) {
    keys.assign(std::begin(kScores), std::end(kScores));
  } else if (board.phase() == Phase::kReview) {
    keys.assign(std::begin(kReview), std::end(kReview));
  } else if (board.phase() == Phase::kAmount) {
    keys.assign(std::begin(kAmount), std::end(kAmount));
    if (board.game().rules.step() == AmountStep::kWholeShares) keys.front() = "0-9 amount";
  } else if (!board.goingTo().empty()) {
    keys.assign(std::begin(kGoingTo), std::end(kGoingTo));
  } else {
    // Where the days close on a clock there is no `n`; where nothing is kept
    // here, `q` only leaves and is the only quit.
    const BoardMode& mode = board.mode();
    keys = {"↑↓/kj select", "b buy", "s sell"};
    if (mode.endsDays) keys.push_back("n end day");
    keys.insert(keys.end(), {"o sort", "? help", mode.quitKey});
    if (mode.keepsGames) keys.push_back("x quit");
    keys.insert(keys.end(), {"g/G first/last", "PgUp/PgDn page", "1-23 Enter go to", "t journal",
                             "w worth chart"});
    if (board.game().rules.hasNews()) keys.push_back("l letters");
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

// A box in the middle, as wide as its longest line and a margin: the keys,
// and what the game's rules move.
void drawHelp(const Board& board, Canvas& canvas) {
  const bool challenge = board.game().rules.challenge().has_value();
  std::vector<std::string> lines = {
      "Keys",
      "  Up, Down, k, j   select a company",
      "  g, G, Home, End  the first or the last; PgUp, PgDn a page",
      "  1 to 23, Enter   the company of that number",
      "  b                buy the selected company's shares",
      "  s                sell them",
      "     at the amount prompt: digits and one point, Backspace,",
      "     a for the most you can afford or hold, Enter, Esc",
      board.mode().endDayHelp,
      board.mode().sortHelp,
      "  t                the journal of trades",
      challenge ? "  w, l             the chart of net worth, or the letters' records day by day"
                : "  w                the chart of net worth, and back",
      board.mode().quitHelp,
  };
  if (board.mode().leaveHelp != nullptr) lines.emplace_back(board.mode().leaveHelp);
  lines.emplace_back(board.mode().pricesHelp);
  lines.emplace_back(movesHelp(industryMoves(board.game().stocks)));
  if (challenge) {
    const std::vector<std::string> news = newsHelp(board.game().rules.challenge()->news);
    lines.insert(lines.end(), news.begin(), news.end());
  }
  // The columns that a wide terminal adds (24 rows hold them too).
  if (canvas.width() >= kCostAndGainFrom)
    lines.emplace_back("Avg cost, Gain: what a held share cost, and the gain so far");
  if (canvas.width() >= kInIssueFrom)
    lines.emplace_back(
        "In issue, Share: the shares in issue, and the share percentage the company is listed "
        "with (shown only: it moves nothing)");
  lines.emplace_back("Any key closes this help.");
  constexpr int kMargin = 2;
  int longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, cellsOf(line));
  const int height = static_cast<int>(lines.size()) + 2;
  const int width = std::min(longest + 2 * kMargin, canvas.width());
  const int top = (canvas.height() - height) / 2, left = (canvas.width() - width) / 2;
  for (int row = 0; row < height; ++row) {
    canvas.write(top + row, left, std::string(static_cast<std::size_t>(width), ' '),
                 Style::kStatus);
  }
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    canvas.write(top + 1 + i, left + kMargin, lines[static_cast<std::size_t>(i)], Style::kStatus,
                 width - 2 * kMargin);
}

}  // namespace tradevane::fullscreen
