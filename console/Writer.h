#ifndef TRADEVANE_CONSOLE_WRITER_H_
#define TRADEVANE_CONSOLE_WRITER_H_

#include <charconv>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "console/Number.h"

namespace tradevane {

// Ends a line as std::endl does: a line break, then a flush.
struct EndLine {};
inline constexpr EndLine endLine{};

// Builds the dialogue's text in memory and hands it to the stream in one
// piece at each flush (or when asked), so that a line costs one write into
// the stream instead of one insertion a piece. The stream gets the same bytes
// and the same flushes as if each piece had been inserted. Whatever else
// writes to the stream (a read's flush, the account) must come after send().
class Writer {
 public:
  explicit Writer(std::ostream& out) : out_(out) {}
  ~Writer() { send(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Writer& operator<<(std::string_view text) {
    if (text.size() > kRoom - used_) {
      send();
      if (text.size() > kRoom) return pass(text.data(), text.size());
    }
    std::memcpy(text_ + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  Writer& operator<<(const std::string& text) { return *this << std::string_view(text); }
  Writer& operator<<(const char* text) { return *this << std::string_view(text); }
  Writer& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // An integer in plain decimal.
  Writer& operator<<(int value) {
    char digits[16];
    return *this << std::string_view(
               digits, static_cast<std::size_t>(
                           std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  }
  // A figure as the screens show it (printf's %g, six significant digits).
  Writer& operator<<(Number number) {
    char digits[kNumberRoom];
    return *this << std::string_view(
               digits, static_cast<std::size_t>(writeNumber(digits, number.value) - digits));
  }
  Writer& operator<<(EndLine) {
    *this << '\n';
    send();
    if (out_.good() && out_.rdbuf()->pubsync() == -1) out_.setstate(std::ios::badbit);
    return *this;
  }

  // Hands what was built to the stream, without a flush.
  void send() {
    pass(text_, used_);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kRoom = 4096;

  // Puts `size` bytes in the stream's buffer as the stream's write() would.
  Writer& pass(const char* data, std::size_t size) {
    if (size == 0 || !out_.good()) return *this;
    if (std::ostream* tied = out_.tie()) tied->flush();
    const auto count = static_cast<std::streamsize>(size);
    if (out_.rdbuf()->sputn(data, count) != count) out_.setstate(std::ios::badbit);
    if ((out_.flags() & std::ios::unitbuf) && out_.rdbuf()->pubsync() == -1)
      out_.setstate(std::ios::badbit);
    return *this;
  }

  std::ostream& out_;
  char text_[kRoom];
  std::size_t used_ = 0;
};

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_WRITER_H_
