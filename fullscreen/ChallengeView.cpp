// The chooser, and a finished challenge's summary and best scores.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fullscreen/Chart.h"
#include "fullscreen/Format.h"
#include "fullscreen/NewsWords.h"
#include "fullscreen/Regions.h"
#include "fullscreen/Status.h"
#include "game/Figures.h"
#include "game/SafeText.h"

namespace tradevane::fullscreen {
namespace {

// The chooser's lines are at most this wide.
constexpr int kChooserWidth = 60;

}  // namespace

void drawChooser(const Board& board, Canvas& canvas) {
  const SaveSummary& save = board.saveSummary();
  const std::string& file = board.game().saveFile;
  // Centres the block: a canvas of 80 by 24 puts the title at row 8, column 10.
  const int top = canvas.height() / 2 - 4, left = canvas.width() / 2 - kChooserWidth / 2;
  canvas.write(top, left, "T R A D E V A N E", Style::kHeading);
  canvas.write(top + 2, left, "  1  New Game");
  std::string second = "  2  Continue Game";
  // The first case that holds describes the save, so the order matters: a known day, then a save
  // under other rules, then a file that exists but gives neither, and last no file at all.
  if (save.day) {
    second += ": day " + std::to_string(*save.day) + " in " + file;
  } else if (save.otherRules) {
    second += ": " + file + " " + otherRulesWords(save.savedChallenge);
  } else if (save.exists) {
    second += ": " + file + " cannot be loaded";
  } else {
    second += ": no saved game yet";
  }
  canvas.write(top + 3, left, second, Style::kNormal, kChooserWidth);
  // The row where the help starts. The third line pushes it down by one, so one blank row
  // separates it from the choices either way.
  int below = top + 5;
  if (const auto& offer = board.offer()) {
    const Challenge& challenge = offer->challenge;
    std::string third = "  3  " + (offer->today ? "Today's challenge" : challengeTitle(*offer)) +
                        " (" + daysText(challenge.days) + ")";
    const ChallengeLook& look = board.offerLook();
    // A finished challenge shows its worth even if its save also has a day; one with neither gets
    // no ending.
    if (look.finished) {
      third += ": finished with " + money(look.save.worth);
    } else if (look.save.day) {
      third += ": day " + std::to_string(*look.save.day) + " of " + std::to_string(challenge.days);
    }
    canvas.write(top + 4, left, third, Style::kNormal, kChooserWidth);
    below = top + 6;
  }
  // Comes after the lines are written, because write would set their style again. It covers the
  // full chooser width, blanks included, and falls on the first or second line only; the third is
  // chosen by its key.
  canvas.restyle(top + (board.continueChosen() ? 3 : 2), left, kChooserWidth, Style::kSelected);
  canvas.write(below, left,
               board.offer() ? "1, 2 or 3 chooses; Enter takes the highlighted one."
                             : "1 or 2 chooses; Enter takes the highlighted one.");
  canvas.write(below + 1, left, "Up and down move the highlight; x leaves.");
  if (!board.status().empty())
    canvas.write(below + 3, left, board.status(), Style::kWarning, kChooserWidth);
}

// The final net worth, the gain, the rank, the best and the worst sale and
// the net worth by day.
void drawSummary(const Board& board, Canvas& canvas) {
  const Game& game = board.game();
  const double worth = netWorth(game);
  int row = 0;
  canvas.write(row++, 0, challengeHeading(*board.offer()) + ": finished", Style::kHeading);
  ++row;
  canvas.write(row++, 0, "Final net worth  " + money(worth));
  canvas.write(row++, 0,
               "Gain             " + signedMoney(worth - kStartingCash) + " (" +
                   figureIn((worth - kStartingCash) / kStartingCash * 100, 12, Figure::kPercent) +
                   ")",
               changeStyle(worth - kStartingCash));
  const auto& end = board.challengeEnd();
  if (end && end->recorded.saved) {
    const Recorded& recorded = end->recorded;
    canvas.write(row++, 0,
                 "Rank             " + std::to_string(recorded.rank) + " in this challenge, " +
                     "your " + tryText(recorded.score.attempt));
  } else {
    canvas.write(row++, 0, "Rank             not recorded", Style::kWarning);
  }
  if (end) {
    canvas.write(row++, 0, "Streak           " + streakText(end->streak));
    const Hindsight& seen = end->hindsight;
    canvas.write(row++, 0,
                 "Passive          " + money(seen.bestPassive) + ", the best plan in hindsight (" +
                     seen.bestPlan + ")");
    canvas.write(
        row++, 0,
        "News             " + std::to_string(seen.tipsFollowed) +
            (seen.tipsFollowed == 1 ? " tip followed" : " tips followed") +
            (seen.tipsReversed > 0 ? " (" + std::to_string(seen.tipsReversed) + " read backwards)"
                                   : std::string()) +
            ", " + std::to_string(seen.tipsRight) + " went your way");
    // The chances dealt, for every industry at once or for each apart.
    const std::vector<Deal> deals = game.rules.deals(game.day - 1);
    if (std::all_of(deals.begin(), deals.end(), dealtAlike)) {
      canvas.write(row++, 0, "Letters          " + dealsWords(industryDeals(deals, 0)));
    } else {
      for (int slot = 0; slot < Max; ++slot) {
        const int industry = industryOfSlot(slot);
        if (slot > 0 && industryOfSlot(slot - 1) == industry) continue;
        canvas.write(row++, 0,
                     (slot == 0 ? "Letters          " : "                 ") +
                         game.stocks[slot]->getIndustry() + ": " +
                         dealsWords(industryDeals(deals, industry)));
      }
    }
    if (seen.judgement)
      canvas.write(row++, 0,
                   "Judgement        " + judgementText(*seen.judgement) +
                       ": of the best move known each day, whatever the dice did");
  }
  // The line to share, whole: beside its label where it fits, else under it.
  const std::string share =
      shareLine(*board.offer(), game, end ? end->hindsight.judgement : std::nullopt, true);
  const std::string label = "Share            ";
  if (cellsOf(label + share) <= canvas.width()) {
    canvas.write(row++, 0, label + share);
  } else {
    canvas.write(row++, 0, "Share");
    canvas.write(row++, 0, share);
  }
  const auto sale = [&game](const JournalEntry* entry) {
    if (entry == nullptr) return std::string("no sale");
    return signedMoney(entry->gain) + " on " + shares(entry->shares) + " " +
           game.stocks[entry->slot]->getName() + ", day " + std::to_string(entry->day);
  };
  if (game.journal.bestSale() == game.journal.worstSale()) {
    canvas.write(row++, 0, "Sale             " + sale(game.journal.bestSale()));
  } else {
    canvas.write(row++, 0, "Best sale        " + sale(game.journal.bestSale()));
    canvas.write(row++, 0, "Worst sale       " + sale(game.journal.worstSale()));
  }
  ++row;
  // A bar for the net worth at the end of each day, day 0 the start.
  const auto& byDay = game.journal.worthByDay();
  const int drawn =
      drawChart(canvas, {row + 1, 0, canvas.width(), canvas.height() - row - 3}, byDay);
  canvas.write(
      row, 0,
      "Net worth, days " + std::to_string(game.day - drawn) + " to " + std::to_string(game.day - 1),
      Style::kHeading);
}

// Each day of a finished challenge: what was held at its close, the best
// move that could be known while it was open, what the holdings took of it
// and what that cost in expected growth.
void drawReview(const Board& board, Canvas& canvas) {
  const Game& game = board.game();
  canvas.write(0, 0, challengeHeading(*board.offer()) + ": day by day", Style::kHeading);
  const auto& end = board.challengeEnd();
  if (!end || end->hindsight.days.empty()) {
    canvas.write(2, 0, "No day to review.");
    return;
  }
  const Hindsight& seen = end->hindsight;
  const auto name = [&game](int slot) {
    return slot < 0 ? std::string("cash") : game.stocks[slot]->getName();
  };
  // An expected log growth as the per cent it makes of net worth.
  const auto percent = [](double growth) {
    return figureIn((std::exp(growth) - 1) * 100, 8, Figure::kPercent);
  };
  canvas.write(1, 0,
               "Took: the share of the day's best the holdings took. Cost: what they gave up of "
               "it, in expected growth of net worth.");
  const int width = canvas.width();
  const int names = std::max(12, (width - 26) / 2);
  canvas.write(3, 0,
               fitCells("Day", 4, Align::kRight) + "  " + fitCells("Held", names) + "  " +
                   fitCells("Best known", names) + "  " + fitCells("Took", 6, Align::kRight) +
                   "  " + fitCells("Cost", 8, Align::kRight),
               Style::kHeading);
  const int rows = canvas.height() - 6;
  for (int i = 0; i < rows; ++i) {
    const int shown = board.journalTop() + i;
    const auto day = static_cast<std::size_t>(shown);
    if (day >= seen.days.size()) break;
    const JudgedDay& judged = seen.days[day];
    const Hindsight::Held& held = seen.held[day];
    std::string holding = name(held.largest);
    if (held.others > 0) holding += " +" + std::to_string(held.others);
    if (held.largest >= 0 && held.invested < 0.995)
      holding += ", " + std::to_string(std::lround(held.invested * 100)) + "% in";
    // The best company's name, and how many more the best spread over.
    // (Each piece appended after its blank, which GCC 12 warns of wrongly
    // otherwise: -Wrestrict.)
    std::string best = "cash (nothing to rise)";
    if (judged.bestSlot >= 0) {
      best = name(judged.bestSlot);
      if (judged.bestCompanies > 1) {
        best += " +";
        best += std::to_string(judged.bestCompanies - 1);
      }
      best += ' ';
      best += percent(judged.best);
    }
    const std::string took =
        judged.best > 0 ? std::to_string(std::lround(judged.value / judged.best * 100)) + "%" : "-";
    const int row = 4 + i;
    canvas.write(row, 0,
                 fitCells(std::to_string(day + 1), 4, Align::kRight) + "  " +
                     fitCells(holding, names) + "  " + fitCells(best, names) + "  " +
                     fitCells(took, 6, Align::kRight) + "  " +
                     fitCells(percent(judged.cost()), 8, Align::kRight));
    if (judged.cost() > 0.005) canvas.restyle(row, 0, width, Style::kWarning);
  }
}

// The challenge's best scores, the player's highlighted.
void drawScores(const Board& board, Canvas& canvas) {
  canvas.write(0, 0, challengeHeading(*board.offer()) + ": the best ten", Style::kHeading);
  const auto& end = board.challengeEnd();
  if (!end || end->best.empty()) {
    canvas.write(2, 0, "No score recorded.");
    return;
  }
  for (std::size_t i = 0; i < end->best.size(); ++i) {
    const Score& s = end->best[i];
    const int row = 2 + static_cast<int>(i);
    canvas.write(row, 0,
                 fitCells(std::to_string(i + 1) + ".", 4, Align::kRight) + " " +
                     figureCell(s.worth, 14, Figure::kMoney) + "  " +
                     fitCells(shownSafely(s.name, true), 13) + "  " + shownSafely(s.when, true) +
                     "  " + tryText(s.attempt) +
                     (s.judgement ? ", judgement " + judgementText(*s.judgement) : ""));
    if (end->recorded.saved && s == end->recorded.score)
      canvas.restyle(row, 0, canvas.width(), Style::kSelected);
  }
}

}  // namespace tradevane::fullscreen
