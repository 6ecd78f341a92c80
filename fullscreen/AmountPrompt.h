#ifndef TRADEVANE_FULLSCREEN_AMOUNTPROMPT_H_
#define TRADEVANE_FULLSCREEN_AMOUNTPROMPT_H_

#include <cstddef>
#include <string>

#include "game/Rules.h"

namespace tradevane::fullscreen {

// The amount typed at the board's prompt: digits and at most one point, up to
// kLongest characters, with Backspace.
class AmountPrompt {
 public:
  static constexpr std::size_t kLongest = kMostShareDigits;

  // What a key did to the amount.
  enum class Edit {
    kTaken,     // a digit, a point or Backspace
    kRefused,   // a point where `step` is whole shares
    kNotAnEdit  // any other key
  };
  // Takes a digit, a point (where `step` allows one) or Backspace.
  Edit edit(int key, int backspace, AmountStep step);
  void clear() { text_.clear(); }
  // Puts the shortest plain decimal that reads back as `amount` in the
  // prompt; false, leaving it as it was, when that is longer than kLongest.
  bool fill(double amount);

  const std::string& text() const { return text_; }
  // The amount typed; nothing, or a lone point, reads as 0.
  double amount() const { return amountOf(text_); }
  static double amountOf(const std::string& typed);

 private:
  std::string text_;
};

// The board's own rule beside the shared test of an amount: it sends no empty
// or zero amount, since a purchase of nothing would still move the market.
bool boardSendsAmount(double amount);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_AMOUNTPROMPT_H_
