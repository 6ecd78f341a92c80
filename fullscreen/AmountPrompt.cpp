/*
 * Edits an amount as text, key by key, and reads it as a number only on request, so a half-typed
 * "12." can stand.
 */
#include "fullscreen/AmountPrompt.h"

#include <charconv>

#include "game/Figures.h"
#include "game/NumberText.h"

namespace tradevane::fullscreen {

AmountPrompt::Edit AmountPrompt::edit(int key, int backspace, AmountStep step) {
  if (key >= '0' && key <= '9') {
    // A digit beyond kLongest is dropped but still counts as taken, like a second point or
    // Backspace on empty text.
    if (text_.size() < kLongest) text_ += static_cast<char>(key);
  } else if (key == '.') {
    if (step == AmountStep::kWholeShares) return Edit::kRefused;
    if (text_.find('.') == std::string::npos && text_.size() < kLongest) text_ += '.';
  } else if (key == backspace) {
    if (!text_.empty()) text_.pop_back();
  } else {
    return Edit::kNotAnEdit;
  }
  return Edit::kTaken;
}

bool AmountPrompt::fill(double amount) {
  // Fixed notation spells 1e300 out in 301 digits, hence the room; text_ changes only once the
  // length is known to fit.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed);
  if (end.ec != std::errc() || static_cast<std::size_t>(end.ptr - text) > kLongest) return false;
  text_.assign(text, end.ptr);
  return true;
}

double AmountPrompt::amountOf(const std::string& typed) {
  return readNumber(typed).value_or(ReadNumber{}).value;
}

bool boardSendsAmount(double amount) { return isUsableAmount(amount) && amount > 0; }

}  // namespace tradevane::fullscreen
