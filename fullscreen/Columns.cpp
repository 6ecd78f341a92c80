#include "fullscreen/Columns.h"

#include <algorithm>

#include "fullscreen/Format.h"

namespace tradevane::fullscreen {

// Keeps a view of the columns, not a copy, so they must outlive the layout. A hidden column keeps
// width 0, which is what shows() tests.
TableLayout::TableLayout(std::span<const Column> columns, int width, bool news)
    : columns_(columns), starts_(columns.size(), 0), widths_(columns.size(), 0) {
  const auto shown = [width, news](const Column& c) {
    return width >= c.from && width < c.until && (news || !c.news);
  };
  // Starts at -1 because each shown column adds a blank, one more than the gaps between them. The
  // company table at 80 cells without news comes to 58, leaving 22 for the name; with news it
  // comes to 62, leaving 18, its least.
  int fixed = -1, flexible = -1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!shown(columns[i])) continue;
    fixed += 1 + (columns[i].most > 0 ? 0 : columns[i].width);
    if (columns[i].most > 0) flexible = static_cast<int>(i);
  }
  int at = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!shown(columns[i])) continue;
    const Column& c = columns[i];
    // The clamp needs width no greater than most in the column's description. On a narrow terminal
    // the least width wins, and the row runs past the edge.
    widths_[i] =
        static_cast<int>(i) == flexible ? std::clamp(width - fixed, c.width, c.most) : c.width;
    starts_[i] = at;
    at += widths_[i] + 1;
  }
}

std::string TableLayout::heading() const {
  // Titles go through row() to get the same fitting and alignment as the cells under them.
  return row([this](std::size_t column, int) { return std::string(columns_[column].title); });
}

std::string TableLayout::row(const std::function<std::string(std::size_t, int)>& cell) const {
  std::string text;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!shows(i)) continue;
    if (!text.empty()) text += ' ';
    text += fitCells(cell(i, widths_[i]), widths_[i], columns_[i].align);
  }
  return text;
}

namespace {

constexpr int kLongestName = 28;

// The order must match TableColumn, whose values index this list. The two industry columns share
// one bound, as the end of one and the start of the other, so just one of them shows at any width.
constexpr Column kCompanyColumns[] = {
    {"#", 2, Align::kRight},
    {"Company", 18, Align::kLeft, 0, kNoEnd, kLongestName},
    {"Ind.", 4, Align::kLeft, 0, kIndustryInFullFrom},
    {"Industry", 10, Align::kLeft, kIndustryInFullFrom},
    {"Price", 10, Align::kRight},
    {"Move", 8, Align::kRight},
    {"Tip", 3, Align::kLeft, 0, kNoEnd, 0, true},
    {"Available", 9, Align::kRight},
    {"Held", 8, Align::kRight},
    {"Value", 10, Align::kRight},
    {"Avg cost", 10, Align::kRight, kCostAndGainFrom},
    {"Gain", 10, Align::kRight, kCostAndGainFrom},
    {"In issue", 11, Align::kRight, kInIssueFrom},
    {"Share", 8, Align::kRight, kInIssueFrom},
};

constexpr Column kJournalColumns[] = {
    {"Day", 5, Align::kRight},
    {"", 4},
    {"Shares", 8, Align::kRight},
    {"Company", 13, Align::kLeft, 0, kNoEnd, kNoEnd},
    {"Price", 10, Align::kRight},
    {"Amount", 11, Align::kRight},
    {"Cash after", 12, Align::kRight},
    {"Gain", 10, Align::kRight},
    {"Judged", 7, Align::kRight, kDayJudgedFrom, kNoEnd, 0, true},
};

// A gain in its column: with its sign, and blank for none.
std::string signedFigure(double value, int width) {
  // Only an exact zero is blank; a tiny gain still shows as +0.00.
  if (value == 0) return "";
  return signedMoneyIn(value, static_cast<std::size_t>(width));
}

// A share percentage in its column: as a move, without the plus sign.
std::string sharePercent(double value, int width) {
  // Asks for one character more than the column has, since the plus sign is then removed.
  std::string text = figureIn(value, static_cast<std::size_t>(width) + 1, Figure::kPercent);
  if (text[0] == '+') text.erase(0, 1);
  return text;
}

}  // namespace

std::span<const Column> companyColumns() { return kCompanyColumns; }
std::span<const Column> journalColumns() { return kJournalColumns; }

// The text may be shorter than the width: row() pads it to the column's side.
std::string companyCell(const CompanyFigures& c, std::size_t column, int width) {
  const auto figure = [width](double value, Figure kind) {
    return figureIn(value, static_cast<std::size_t>(width), kind);
  };
  switch (column) {
    case kNumberColumn:
      // Slots count from 0, the numbers shown from 1.
      return std::to_string(c.slot + 1);
    case kNameColumn:
      return c.name;
    case kShortIndustryColumn:
      // "Real" for RealEstate, without an ellipsis.
      return fitCells(c.industry, width, Align::kLeft, Cut::kPlain);
    case kIndustryColumn:
      return c.industry;
    case kPriceColumn:
      return figure(c.price, Figure::kMoney);
    case kMoveColumn:
      return figure(c.move, Figure::kPercent);
    case kTipColumn:  // under the title's i
      if (c.tip.call == Call::kNone) return "";
      return (c.tip.call == Call::kRise ? " ▲" : " ▼") + letterName(c.tip.letter);
    case kAvailableColumn:
      return figure(c.available, Figure::kShares);
    case kHeldColumn:
      return figure(c.held, Figure::kShares);
    case kValueColumn:
      return figure(c.value, Figure::kMoney);
    case kCostColumn:  // blank where nothing is held
      return c.held > 0 ? figure(c.averageCost, Figure::kMoney) : "";
    case kGainColumn:
      return signedFigure(c.gain, width);
    case kIssuedColumn:
      return figure(c.issued, Figure::kShares);
    case kShareColumn:
      return sharePercent(c.share, width);
    default:
      return "";
  }
}

}  // namespace tradevane::fullscreen
