// Standard output's stream buffer: every byte reaches the file, or the first
// failure is kept to be reported.

#include "cli/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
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

}  // namespace
}  // namespace tradevane
