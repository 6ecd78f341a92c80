// Standard output's stream buffer: every byte reaches the file, or the first
// failure is kept to be reported.

#include "cli/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tradevane {
namespace {

// What the fake write call does, and what it was given.
struct Fake {
  std::string written;
  int calls = 0;
  // Each call's answer in turn: bytes to take (the rest of the request when
  // larger), or an errno to fail with when negative; the last is kept.
  std::vector<long> answers;
};
Fake fake;

ssize_t fakeWrite(int, const void* data, size_t size) {
  const long answer = fake.answers[std::min<std::size_t>(fake.calls, fake.answers.size() - 1)];
  ++fake.calls;
  if (answer < 0) {
    errno = static_cast<int>(-answer);
    return -1;
  }
  const size_t taken = std::min<size_t>(size, static_cast<size_t>(answer));
  fake.written.append(static_cast<const char*>(data), taken);
  return static_cast<ssize_t>(taken);
}

TEST(OutputFileTest, EveryByteArrivesOrTheFirstFailureIsKept) {
  const std::string text = "Select from the options:";
  const struct {
    const char* what;
    std::vector<long> answers;
    std::string written;
    int error;
  } cases[] = {
      {"all at once", {1000}, text, 0},
      {"a byte at a time", {1}, text, 0},
      {"interrupted, then taken", {-EINTR, -EINTR, 1000}, text, 0},
      {"a closed pipe", {-EPIPE}, "", EPIPE},
      {"part, then a full disk", {5, -ENOSPC}, text.substr(0, 5), ENOSPC},
      {"nothing taken", {0}, "", EIO},
  };
  for (const auto& c : cases) {
    fake = Fake{};
    fake.answers = c.answers;
    errno = ENOTTY;  // what a write that takes nothing leaves is not its reason
    OutputFile file(1, fakeWrite);
    std::ostream out(&file);
    out << text << std::flush;
    EXPECT_EQ(fake.written, c.written) << c.what;
    EXPECT_EQ(file.error(), c.error) << c.what;
    EXPECT_EQ(out.good(), c.error == 0) << c.what;
    // A second failure does not replace the first.
    if (c.error != 0) {
      fake.answers = {-EIO};
      out.clear();
      out << text << std::flush;
      EXPECT_EQ(file.error(), c.error) << c.what;
    }
  }
}

// Output far larger than the buffer arrives byte for byte, whether written a
// character at a time, in pieces that do not fit what is left of the buffer,
// or taken by the file in small parts.
TEST(OutputFileTest, OutputLargerThanTheBufferArrivesByteForByte) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{5} << 16) + 321; ++i)
    text += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
  for (const long taken : {1L << 20, 4093L}) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{70000}}) {
      fake = Fake{};
      fake.answers = {taken};
      {
        OutputFile file(1, fakeWrite);
        std::ostream out(&file);
        for (std::size_t at = 0; at < text.size(); at += piece) {
          if (piece == 1) {
            out.put(text[at]);
          } else {
            out << std::string_view(text).substr(at, piece);
          }
        }
        out << std::flush;
        EXPECT_EQ(file.error(), 0);
      }
      ASSERT_EQ(fake.written.size(), text.size()) << piece << " at a time, " << taken << " taken";
      EXPECT_TRUE(fake.written == text)
          << piece << " at a time, " << taken << " taken: differs at "
          << std::mismatch(text.begin(), text.end(), fake.written.begin()).first - text.begin();
    }
  }
}

}  // namespace
}  // namespace tradevane
