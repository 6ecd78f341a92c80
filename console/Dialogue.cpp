/*
 * Takes the player's input one item at a time: each read starts with awaitItem, and the numeric
 * reads drop the rest of a line they reject.
 */
#include "console/Dialogue.h"

#include <istream>
#include <limits>
#include <ostream>

#include "game/Figures.h"
#include "game/OpeningMarket.h"

namespace tradevane {

void Dialogue::awaitItem() {
  out.flush();
  if (!out.good()) throw OutputFailed{};
  in >> std::ws;
  if (!in.good()) throw EndOfInput{};
}

void Dialogue::discardLine() {
  // Clearing comes first, because ignore takes nothing from a stream still in a failed state.
  in.clear();
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

char Dialogue::readKey() {
  awaitItem();
  char key = ' ';
  in >> key;
  return key;
}

std::optional<int> Dialogue::readStockSlot() {
  awaitItem();
  int number = 0;
  if (in >> number && number >= 1 && number <= Max) return number - 1;
  discardLine();
  return std::nullopt;
}

std::optional<double> Dialogue::readAmount() {
  awaitItem();
  double amount = 0;
  // A negative amount would buy on credit or sell into cash; -0 is zero.
  if (in >> amount && isUsableAmount(amount)) return amount;
  discardLine();
  return std::nullopt;
}

}  // namespace tradevane
