#ifndef TRADEVANE_CONSOLE_DIALOGUE_H_
#define TRADEVANE_CONSOLE_DIALOGUE_H_

#include <iosfwd>
#include <optional>

namespace tradevane {

// Thrown by a read that finds the input ended (or broken); the menu loop
// catches it and ends the game without saving.
struct EndOfInput {};

// Thrown by a read when what was written before it could not be shown (a
// closed pipe, a full disk): the game reads nothing more and ends.
struct OutputFailed {};

// The player's side of the game: every read flushes what was written first,
// skips leading white space (line ends included) and takes one item, leaving
// the rest of the line for the next read.
class Dialogue {
 public:
  Dialogue(std::istream& in, std::ostream& out) : in(in), out(out) {}

  // One non-blank character.
  char readKey();
  // A stock number from 1 to 23, returned as its slot (0 to 22); nullopt for
  // anything else, after the rest of the line has been discarded.
  std::optional<int> readStockSlot();
  // An amount of shares: any number from zero up that the stream can read
  // within the range of a double; nullopt for a negative number and for text
  // that is not a number or is beyond that range, after the rest of the line
  // has been discarded.
  std::optional<double> readAmount();

  std::istream& in;
  std::ostream& out;

 private:
  // Flushes the output and skips white space; throws OutputFailed when the
  // output could not be written and EndOfInput when nothing is left to read.
  void awaitItem();
  void discardLine();
};

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_DIALOGUE_H_
