// The board's table: the order its rows are shown in and the keys that
// select a company.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "fullscreen/Board.h"
#include "fullscreen/Status.h"
#include "game/Figures.h"

namespace tradevane::fullscreen {

std::vector<int> Board::rows() const {
  std::vector<int> order(Max);
  std::iota(order.begin(), order.end(), 0);
  const auto by = [this](auto figure) {
    return [this, figure](int a, int b) {
      // The largest first; a figure that is not a number goes last.
      const double x = figure(*game_->stocks[a]), y = figure(*game_->stocks[b]);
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
    case SortOrder::kTip: {
      const Tips news = tips();
      const auto rank = [&news](int slot) {
        const Call call = news[static_cast<std::size_t>(slot)].call;
        return call == Call::kRise ? 0 : call == Call::kFall ? 1 : 2;
      };
      std::stable_sort(order.begin(), order.end(),
                       [&rank](int a, int b) { return rank(a) < rank(b); });
      break;
    }
  }
  return order;
}

void Board::moveSelection(int step) {
  const std::vector<int> order = rows();
  const auto at = std::find(order.begin(), order.end(), selected_) - order.begin();
  selectRow(static_cast<int>(at) + step);
}

// The keys that move the selection; false for any other.
bool Board::moveByKey(int key) {
  switch (key) {
    case key::kUp:
      moveSelection(-1);
      return true;
    case key::kDown:
      moveSelection(1);
      return true;
    case key::kHome:
      selectRow(0);
      return true;
    case key::kEnd:
      selectRow(Max - 1);
      return true;
    case key::kPageUp:
      moveSelection(-tableRows_);
      return true;
    case key::kPageDown:
      moveSelection(tableRows_);
      return true;
    default:
      return false;
  }
}

void Board::selectRow(int row) {
  selected_ = rows()[static_cast<std::size_t>(std::clamp(row, 0, Max - 1))];
}

// Digits select a company by its number once Enter is pressed; Backspace
// takes one back and Esc forgets them. False for any other key, which also
// forgets them.
bool Board::typeNumber(int key) {
  if (key >= '0' && key <= '9') {
    if (goingTo_.size() < 2) goingTo_ += static_cast<char>(key);
    return true;
  }
  if (goingTo_.empty()) return false;
  if (key == key::kBackspace) {
    goingTo_.pop_back();
    return true;
  }
  if (key == key::kEnter) {
    const int number = std::stoi(goingTo_);
    if (number >= 1 && number <= Max) {
      selected_ = number - 1;
      if (!noSuchCompany_.empty() && status_ == noSuchCompany_) status_.clear();
    } else {
      status_ = noSuchCompany_ = noSuchCompanyStatus(goingTo_);
    }
  }
  const bool used = key == key::kEnter || key == key::kEscape;
  goingTo_.clear();
  return used;
}

}  // namespace tradevane::fullscreen
