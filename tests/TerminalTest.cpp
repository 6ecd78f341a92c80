// The built game on a pseudo-terminal, typed at as a person would: each key
// is typed only once its prompt is on the screen, which shows that the game
// flushed the prompt before it waited.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tests/Session.h"

namespace tradevane::testing {
namespace {

class Terminal {
 public:
  // Starts the game on a new pseudo-terminal, working in `dir`.
  explicit Terminal(const std::filesystem::path& dir) {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execl(TRADEVANE_BINARY, "tradevane", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads the screen until `text` appears after everything already seen;
  // false if it has not appeared within a few seconds.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (screen_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !readSome()) return false;
    }
    seen_ = screen_.find(text, seen_) + text.size();
    return true;
  }

  // Types a line, Enter included.
  void type(const std::string& line) {
    const std::string keys = line + "\r";
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The exit status once the game has ended; -1 if it did not end in time.
  int exitStatus() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      // Once the terminal is closed, reading returns at once: wait a little.
      if (!readSome()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  const std::string& screen() const { return screen_; }

 private:
  bool readSome() {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, 10) < 0) return false;
    if (!(ready.revents & (POLLIN | POLLHUP))) return true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

TEST(TerminalTest, EachPromptIsShownBeforeTheGameWaitsForItsKey) {
  TempDir dir;
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.started());
  const struct {
    const char* prompt;
    const char* keys;
  } steps[] = {
      {"(2)Continue Game\r\n", "1"},
      {"DAY 1\r\n", nullptr},
      {"Select from the options:", "2"},
      {"Select the Stock:", "1"},
      {"Selected stock is Witchcraft Company inc.\r\nSet the trade amount:", "10"},
      {"Transition was succeed\r\n", nullptr},
      {"Select from the options:", "5"},
      {"Company Name:\t\tWitchcraft Company inc.\r\n", nullptr},
      {"Owned Stock by player:\t\t10\r\nCurrent Balance is 90010\r\n", nullptr},
      {"Select from the options:", "6"},
      {"Saved.\r\n", nullptr},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(terminal.waitFor(step.prompt)) << "never shown: " << step.prompt << "\nscreen:\n"
                                               << terminal.screen();
    if (step.keys != nullptr) terminal.type(step.keys);
  }
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
}

}  // namespace
}  // namespace tradevane::testing
