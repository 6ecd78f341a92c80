// The panel: the day, the cash, the holdings and the net worth; then the net
// worth's change since the start and since the day began, and the gain on
// what is held.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fullscreen/Format.h"
#include "fullscreen/Regions.h"
#include "fullscreen/Status.h"
#include "game/Figures.h"

namespace tradevane::fullscreen {
namespace {

// A field of a panel line: a label and a figure.
struct Field {
  std::string label;
  double value = 0;
  Style style = Style::kNormal;
  bool withSign = false;   // a change: a plus sign before a rise
  std::string after = {};  // written after the figure (a percentage)
  std::string fixed = {};  // the figure's text, when it is not a sum of money
  bool optional = false;   // left out when the line cannot hold it
};

std::string textOf(const Field& field, Form form) {
  if (!field.fixed.empty()) return field.fixed;
  return field.withSign ? signedMoneyAs(field.value, form)
                        : figureAs(field.value, form, Figure::kMoney);
}

// The fields that a line of `width` cells holds in `form`: all of them, or
// all but the optional ones; none when even those do not fit.
std::vector<Field> fitting(const std::vector<Field>& fields, Form form, int width) {
  for (const bool all : {true, false}) {
    std::vector<Field> kept;
    int length = -3;
    for (const Field& f : fields) {
      if (!all && f.optional) continue;
      kept.push_back(f);
      length += cellsOf(f.label + " " + textOf(f, form) + f.after) + 3;
    }
    if (length <= width) return kept;
  }
  return {};
}

void drawLine(Canvas& canvas, int row, const std::vector<Field>& fields, Form form) {
  int column = 0;
  for (const Field& f : fields) {
    column = canvas.write(row, column, f.label, Style::kHeading);
    column = canvas.write(row, column + 1, textOf(f, form) + f.after, f.style) + 3;
  }
}

// A change of net worth from `base`, with its sign and its percentage.
Field changeField(const std::string& label, double amount, double base) {
  Field field{label, amount, changeStyle(amount), true};
  if (base != 0 && std::isfinite(amount / base))
    field.after = " (" + figureIn(amount / base * 100, 10, Figure::kPercent) + ")";
  return field;
}

}  // namespace

void drawPanel(const Board& board, Canvas& canvas) {
  const Game& game = board.game();
  // The holdings are the net worth less the cash, so that the parts shown add
  // up to the whole.
  const double worth = netWorth(game), cash = toTheCent(game.player.getCash());
  const double holdings = worth - cash;
  // The day takes five cells whatever its digits, so the panel does not shift
  // (and go to the terminal again whole) when the day reaches 10 or 100.
  Field day{"Day"};
  day.fixed = fitCells(std::to_string(game.day), 5);
  if (const auto& challenge = game.rules.challenge(); challenge && !board.title().empty()) {
    day.label = board.title() + ",";
    day.fixed = "day " + std::to_string(std::min(game.day, challenge->days)) + " of " +
                std::to_string(challenge->days);
    if (const std::optional<std::chrono::seconds> left = board.untilClose())
      day.fixed += ", closes in " + countdownText(*left);
  }
  // Holdings give way first: the net worth less the cash.
  Field held{"Holdings", holdings};
  held.optional = true;
  std::vector<Field> first = {day, Field{"Cash", cash}, held, Field{"Net worth", worth}};
  // A countdown keeps its place where the title's date gives way.
  if (board.untilClose() && fitting(first, Form::kFull, canvas.width()).empty())
    first.front().label = board.title().substr(0, board.title().find(' ')) + ",";
  std::vector<Field> second;
  if (board.bestScore()) second.push_back(Field{"Best", *board.bestScore()});
  second.push_back(
      changeField("Since the start", worthChange(worth, kStartingCash), kStartingCash));
  second.push_back(
      changeField("Today", worthChange(worth, board.dayStartWorth()), board.dayStartWorth()));
  const double gained = holdingsGain(game);
  Field gain{"Unrealised", gained, changeStyle(gained), true};
  gain.optional = true;
  second.push_back(gain);
  // One form for every figure of the panel: the longest that both lines hold.
  for (const Form form : {Form::kFull, Form::kSuffixed, Form::kExponent}) {
    const std::vector<Field> top = fitting(first, form, canvas.width());
    const std::vector<Field> bottom = fitting(second, form, canvas.width());
    if (top.empty() || bottom.empty()) {
      if (form != Form::kExponent) continue;
    }
    drawLine(canvas, 0, top.empty() ? first : top, form);
    drawLine(canvas, 1, bottom.empty() ? second : bottom, form);
    return;
  }
}

void drawWaiting(const Board& board, Canvas& canvas) {
  const int row = std::max(0, canvas.height() / 2 - 2);
  const int width = canvas.width();
  canvas.write(row, 0,
               leagueOpensText(board.title(), board.untilClose().value_or(std::chrono::seconds(0)),
                               board.opens()),
               Style::kHeading, width);
  canvas.write(row + 1, 0, leagueOpensKeys(), Style::kNormal, width);
  if (!board.status().empty()) canvas.write(row + 3, 0, board.status(), Style::kWarning, width);
}

}  // namespace tradevane::fullscreen
