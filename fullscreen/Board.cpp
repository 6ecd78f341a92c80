#include "fullscreen/Board.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "fullscreen/Chart.h"
#include "fullscreen/Format.h"
#include "game/NumberText.h"
#include "game/SaveFile.h"
#include "game/Trades.h"

namespace tradevane::fullscreen {
namespace {

constexpr const char* kSortNames[] = {"number", "price", "move", "holding value"};
constexpr std::size_t kLongestAmount = 15;

bool isDigit(int key) { return key >= '0' && key <= '9'; }

// The amount typed at the prompt (digits and at most one point); nothing, or
// a lone point, reads as 0.
double typedAmount(const std::string& typed) {
  return readNumber(typed).value_or(ReadNumber{}).value;
}

// What a refused or accepted load says on the status line.
std::string loadStatus(const LoadOutcome& outcome, const Game& game) {
  switch (outcome.status) {
    case LoadOutcome::Status::kLoaded:
      return "Continued from " + game.saveFile + ", day " + std::to_string(game.day);
    case LoadOutcome::Status::kMissing:
      return "No saved game in " + game.saveFile + ": a new game begins";
    case LoadOutcome::Status::kUnreadable:
      return game.saveFile + " could not be read (" + outcome.reason + "): a new game begins";
    case LoadOutcome::Status::kDamaged:
      return game.saveFile + " is damaged at line " + std::to_string(outcome.badLine) +
             ": a new game begins";
  }
  return "";
}

// Text padded with blanks, or cut, to exactly `width` cells; numbers are put
// on the right.
std::string cell(const std::string& text, int width, bool right = false, bool ellipsis = true) {
  const int cells = cellsOf(text);
  if (cells > width && !ellipsis) return text.substr(0, static_cast<std::size_t>(width));
  if (cells > width) {
    // Cut by characters, ending with an ellipsis.
    std::string cut;
    int taken = 0;
    for (std::size_t at = 0; at < text.size() && taken < width - 1; ++at) {
      cut += text[at];
      if (at + 1 == text.size() || (static_cast<unsigned char>(text[at + 1]) & 0xC0) != 0x80)
        ++taken;
    }
    return cut + "…";
  }
  const std::string pad(static_cast<std::size_t>(width - cells), ' ');
  return right ? pad + text : text + pad;
}

Style changeStyle(double change) {
  if (change > 0) return Style::kRise;
  if (change < 0) return Style::kFall;
  return Style::kNormal;
}

// The column widths of the table for a canvas `width` cells wide: the name
// takes what the figures leave.
struct Columns {
  int number = 2, name = 20, industry = 4, price = 11, move = 8, available = 9, held = 9,
      value = 12;
  explicit Columns(int width) {
    if (width >= 100) industry = 10;
    const int fixed = number + industry + price + move + available + held + value + 7;
    name = std::max(8, width - fixed);
  }
};

}  // namespace

Board::Board(Game& game) : game_(game), save_(summariseSaveFile(game.saveFile, game.fileCalls)) {
  continueChosen_ = save_.exists;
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

void Board::press(int key) {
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
      if (key == 'y' || key == 'Y') {
        phase_ = Phase::kFinished;
        status_ = "Left without saving";
      } else {
        phase_ = Phase::kPlaying;
        status_ = "The game goes on";
      }
      break;
    case Phase::kHelp:
      phase_ = beforeHelp_;
      break;
    case Phase::kFinished:
      break;
  }
}

void Board::pressChooser(int key) {
  if (key == '1' || key == '2') {
    begin(key == '2');
  } else if (key == key::kEnter) {
    begin(continueChosen_);
  } else if (key == key::kUp || key == key::kDown || key == 'k' || key == 'j') {
    continueChosen_ = !continueChosen_;
  } else if (key == 'x' || key == 'q') {
    phase_ = Phase::kFinished;
  }
}

void Board::begin(bool continuing) {
  if (continuing) {
    const LoadOutcome outcome = continueGame(game_);
    status_ = loadStatus(outcome, game_);
  } else {
    startNewGame(game_);
    if (save_.day) {
      status_ = "New game: saving will replace the game of day " + std::to_string(*save_.day) +
                " in " + game_.saveFile;
    } else if (save_.exists) {
      status_ = "New game: saving will replace " + game_.saveFile;
    } else {
      status_ = "New game: day 1, 100,000.00 in cash";
    }
  }
  dayStartWorth_ = netWorth(game_);
  phase_ = Phase::kPlaying;
}

void Board::moveSelection(int step) {
  const std::vector<int> order = rows();
  const auto at = std::find(order.begin(), order.end(), selected_) - order.begin();
  const auto next = std::clamp<long>(at + step, 0, Max - 1);
  selected_ = order[static_cast<std::size_t>(next)];
}

void Board::pressPlaying(int key) {
  switch (key) {
    case key::kUp:
    case 'k':
      moveSelection(-1);
      break;
    case key::kDown:
    case 'j':
      moveSelection(1);
      break;
    case 'b':
    case 's':
      buying_ = key == 'b';
      typed_.clear();
      phase_ = Phase::kAmount;
      break;
    case 'n':
      endDay(game_);
      dayStartWorth_ = netWorth(game_);
      status_ = "Day " + std::to_string(game_.day) + " begins";
      break;
    case 'o':
      sort_ = static_cast<SortOrder>((static_cast<int>(sort_) + 1) % 4);
      status_ = std::string("Sorted by ") + kSortNames[static_cast<int>(sort_)];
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
  if (isDigit(key)) {
    if (typed_.size() < kLongestAmount) typed_ += static_cast<char>(key);
  } else if (key == '.') {
    if (typed_.find('.') == std::string::npos && typed_.size() < kLongestAmount) typed_ += '.';
  } else if (key == key::kBackspace) {
    if (!typed_.empty()) typed_.pop_back();
  } else if (key == 'a') {
    fillMost();
  } else if (key == key::kEscape) {
    typed_.clear();
    phase_ = Phase::kPlaying;
    status_ = buying_ ? "Purchase cancelled" : "Sale cancelled";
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
      status_ = "Nothing to fill in: the price is " + money(price);
      return;
    }
    if (!(cash >= 0)) {
      status_ = "Nothing to fill in: the cash is " + money(cash);
      return;
    }
    const std::optional<double> affordable = mostAffordable(cash, price);
    if (!affordable) {
      status_ = "Nothing to fill in: " + money(cash) + " buys more shares than the prompt holds";
      return;
    }
    most = *affordable;
  } else if (!(most > 0)) {
    return;
  }
  // The shortest plain decimal that reads back as the same amount, if the
  // prompt holds it.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, most, std::chars_format::fixed);
  if (end.ec != std::errc() || static_cast<std::size_t>(end.ptr - text) > kLongestAmount) {
    status_ = "Nothing to fill in: " + shares(most) + " is more than the prompt holds";
    return;
  }
  typed_.assign(text, end.ptr);
}

void Board::confirmAmount() {
  const double amount = typedAmount(typed_);
  if (!(amount > 0)) {
    status_ = "Type an amount above zero";
    return;
  }
  const Stock& stock = *game_.stocks[selected_];
  const std::string name = stock.getName();
  const double cashBefore = game_.player.getCash();
  const double holdingBefore = stock.getOwned();
  if (buying_) {
    const TradeOutcome outcome = buyShares(game_, selected_, amount);
    status_ = outcome.accepted ? "Bought " + shares(amount) + " " + name + " for " +
                                     money(amount * outcome.price)
                               : "Not enough cash: " + money(amount * outcome.price) + " needed, " +
                                     money(cashBefore) + " held";
  } else {
    const TradeOutcome outcome = sellShares(game_, selected_, amount);
    status_ = outcome.accepted
                  ? "Sold " + shares(amount) + " " + name + " for " + money(amount * outcome.price)
                  : "Not enough shares: " + shares(holdingBefore) + " held";
  }
  typed_.clear();
  phase_ = Phase::kPlaying;
}

void Board::saveAndQuit() {
  const SaveOutcome outcome = writeSaveFile(game_, true);
  if (!outcome.saved) {
    status_ = "Save failed: " + game_.saveFile + ": " + outcome.reason;
    return;
  }
  status_ = "Saved to " + game_.saveFile;
  saved_ = true;
  phase_ = Phase::kFinished;
}

void Board::draw(Canvas& canvas) const {
  const int width = canvas.width(), height = canvas.height();
  if (width < kLeastWidth || height < kLeastHeight) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    canvas.write(0, 0, "Tradevane needs a terminal of at least 80x24;", Style::kWarning);
    canvas.write(1, 0, "this one is " + size + ". Make it larger to play on.", Style::kWarning);
    return;
  }
  if (phase_ == Phase::kChooser || (phase_ == Phase::kFinished && status_.empty())) {
    drawChooser(canvas);
    return;
  }
  drawPanel(canvas);
  // Two panel lines, the table's heading, the chart's title, the status line
  // and the key bar; the rest is shared by the table and the chart.
  const int free = height - 6;
  const int visible = std::min(Max, free - 5);
  const int chartHeight = free - visible;
  drawTable(canvas, 2, visible);
  drawChart(canvas, 3 + visible, chartHeight);
  drawStatus(canvas);
  drawKeys(canvas);
  if (phase_ == Phase::kHelp) drawHelp(canvas);
}

void Board::drawChooser(Canvas& canvas) const {
  const int top = canvas.height() / 2 - 4, left = canvas.width() / 2 - 30;
  canvas.write(top, left, "T R A D E V A N E", Style::kHeading);
  canvas.write(top + 2, left, "  1  New Game");
  std::string second = "  2  Continue Game";
  if (save_.day) {
    second += ": day " + std::to_string(*save_.day) + " in " + game_.saveFile;
  } else if (save_.exists) {
    second += ": " + game_.saveFile + " cannot be loaded";
  } else {
    second += ": no saved game yet";
  }
  canvas.write(top + 3, left, second, Style::kNormal, 60);
  canvas.restyle(top + (continueChosen_ ? 3 : 2), left, 60, Style::kSelected);
  canvas.write(top + 5, left, "1 or 2 chooses; Enter takes the highlighted one.");
  canvas.write(top + 6, left, "Up and down move the highlight; x leaves.");
}

void Board::drawPanel(Canvas& canvas) const {
  const double holdings = holdingsValue(game_);
  const double worth = netWorth(game_);
  int column = 0;
  const auto field = [&canvas, &column](int row, const std::string& label, const std::string& value,
                                        Style style) {
    column = canvas.write(row, column, label, Style::kHeading);
    column = canvas.write(row, column + 1, value, style) + 3;
  };
  // The day takes five cells whatever its digits, so the panel does not shift
  // (and go to the terminal again whole) when the day reaches 10 or 100.
  field(0, "Day", cell(std::to_string(game_.day), 5), Style::kNormal);
  field(0, "Cash", money(game_.player.getCash()), Style::kNormal);
  field(0, "Holdings", money(holdings), Style::kNormal);
  field(0, "Net worth", money(worth), Style::kNormal);
  column = 0;
  const auto change = [&field](const std::string& label, double amount, double base) {
    std::string text = signedMoney(amount);
    if (base != 0 && std::isfinite(amount / base))
      text += " (" + percent(amount / base * 100) + ")";
    field(1, label, text, changeStyle(amount));
  };
  change("Since the start", worthChange(worth, kStartingCash), kStartingCash);
  change("Today", worthChange(worth, dayStartWorth_), dayStartWorth_);
}

int Board::drawTable(Canvas& canvas, int top, int visible) const {
  const Columns c(canvas.width());
  std::string heading = cell("#", c.number, true) + " " + cell("Company", c.name) + " " +
                        cell(c.industry < 10 ? "Ind." : "Industry", c.industry) + " " +
                        cell("Price", c.price, true) + " " + cell("Move", c.move, true) + " " +
                        cell("Available", c.available, true) + " " + cell("Held", c.held, true) +
                        " " + cell("Value", c.value, true);
  canvas.write(top, 0, heading, Style::kHeading);
  canvas.restyle(top, 0, canvas.width(), Style::kHeading);

  const std::vector<int> order = rows();
  const int at = static_cast<int>(std::find(order.begin(), order.end(), selected_) - order.begin());
  // Scrolls so that the selected row is always on screen.
  const int first = std::clamp(at - visible / 2, 0, Max - visible);
  for (int i = 0; i < visible; ++i) {
    const int slot = order[first + i];
    const Stock& stock = *game_.stocks[slot];
    const int row = top + 1 + i;
    int column = 0;
    const auto put = [&](const std::string& text, int width, bool right, Style style) {
      canvas.write(row, column, cell(text, width, right), style);
      column += width + 1;
    };
    const double move = stock.getDay_changePer();
    put(std::to_string(slot + 1), c.number, true, Style::kNormal);
    put(stock.getName(), c.name, false, Style::kNormal);
    // A narrow table shows the industry's first letters ("Real" for RealEstate).
    canvas.write(row, column, cell(stock.getIndustry(), c.industry, false, false));
    column += c.industry + 1;
    put(moneyIn(stock.getvalue(), c.price), c.price, true, Style::kNormal);
    put(percent(move), c.move, true, changeStyle(move));
    put(shares(stock.getTotalstock() - stock.getOwned()), c.available, true, Style::kNormal);
    put(shares(stock.getOwned()), c.held, true, Style::kNormal);
    put(moneyIn(holdingValue(stock), c.value), c.value, true, Style::kNormal);
    if (slot == selected_) canvas.restyle(row, 0, canvas.width(), Style::kSelected);
  }
  return first;
}

void Board::drawChart(Canvas& canvas, int top, int height) const {
  const auto& prices = game_.history.prices(selected_);
  const int drawn = fullscreen::drawChart(canvas, {top + 1, 0, canvas.width(), height}, prices);
  canvas.write(top, 0,
               game_.stocks[selected_]->getName() + ": the last " + std::to_string(drawn) + " of " +
                   std::to_string(prices.size()) + " recorded prices",
               Style::kHeading);
}

void Board::drawStatus(Canvas& canvas) const {
  const int row = canvas.height() - 2;
  if (phase_ == Phase::kAmount) {
    const Stock& stock = *game_.stocks[selected_];
    const double amount = typedAmount(typed_);
    const std::string figure = buying_ ? "cost " + money(amount * stock.getvalue()) + " of " +
                                             money(game_.player.getCash())
                                       : "proceeds " + money(amount * stock.getvalue()) + ", " +
                                             shares(stock.getOwned()) + " held";
    const std::string text = std::string(buying_ ? "Buy " : "Sell ") + stock.getName() + ": " +
                             typed_ + "_  " + figure + "  (Enter, Esc, a = most)";
    canvas.write(row, 0, text, Style::kWarning);
    canvas.restyle(row, 0, canvas.width(), Style::kWarning);
    return;
  }
  if (phase_ == Phase::kConfirmQuit) {
    canvas.write(row, 0, "Quit without saving? y/n", Style::kWarning);
    canvas.restyle(row, 0, canvas.width(), Style::kWarning);
    return;
  }
  canvas.write(row, 0, status_, Style::kStatus);
  canvas.restyle(row, 0, canvas.width(), Style::kStatus);
}

void Board::drawKeys(Canvas& canvas) const {
  const int row = canvas.height() - 1;
  canvas.write(row, 0,
               "↑↓/kj select  b buy  s sell  n end day  o sort  ? help  q save & quit  x quit",
               Style::kKeys);
  canvas.restyle(row, 0, canvas.width(), Style::kKeys);
}

void Board::drawHelp(Canvas& canvas) const {
  static constexpr const char* kLines[] = {
      "Keys",
      "",
      "  Up, Down, k, j   select a company",
      "  b                buy the selected company's shares",
      "  s                sell them",
      "     at the amount prompt: digits and one point, Backspace,",
      "     a for the most you can afford or hold, Enter, Esc",
      "  n                end the day: stocks 2 to 23 move",
      "  o                sort by number, price, move, holding value",
      "  q                save and quit",
      "  x                quit without saving (asks y/n)",
      "",
      "Every purchase, even a refused one, moves the whole market.",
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

}  // namespace tradevane::fullscreen
