// The built game with --full-screen on a pseudo-terminal, its screen read back
// through a terminal emulator: keys are typed once the screen shows what they
// answer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <utility>

#include "tests/Session.h"

namespace tradevane::testing {
namespace {

class FullScreen {
 public:
  // Starts the game in `dir` on a terminal of `rows` x `columns`. With
  // `ownInput`, standard input is a second terminal of its own, which the
  // test can hang up to end the input.
  FullScreen(const std::filesystem::path& dir, int rows, int columns, bool ownInput = false)
      : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    if (ownInput && ::openpty(&inputMaster_, &inputSlave_, nullptr, nullptr, &size) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(ownInput ? inputSlave_ : slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      // The game holds no master side, or the input would never hang up.
      for (const int fd : {master_, slave_, inputMaster_, inputSlave_})
        if (fd > 2) ::close(fd);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::unsetenv("NO_COLOR");
      ::execl(TRADEVANE_BINARY, "tradevane", "--full-screen", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~FullScreen() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {master_, slave_, inputMaster_, inputSlave_})
      if (fd >= 0) ::close(fd);
    vterm_free(vt_);
  }
  FullScreen(const FullScreen&) = delete;
  FullScreen& operator=(const FullScreen&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads the terminal until the screen shows `text`; false after ten seconds.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text_().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump(50);
    }
    return true;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  void resize(int rows, int columns) {
    vterm_set_size(vt_, rows, columns);
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);  // the game's process group gets SIGWINCH
  }

  void signal(int number) { ::kill(pid_, number); }

  // Ends the input: the second terminal hangs up.
  void hangUpInput() {
    ::close(inputMaster_);
    inputMaster_ = -1;
  }

  // The exit status once the game has ended; -1 if it has not within ten seconds.
  int exitStatus() {
    for (int tries = 0; tries < 500; ++tries) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        pump(0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pump(20);
    }
    return -1;
  }

  // The terminal's modes are those of a shell's prompt again.
  bool givenBack() const {
    termios modes{};
    if (::tcgetattr(slave_, &modes) != 0) return false;
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
  }

  std::string text_() const {
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string text;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        const uint32_t c = cell.chars[0];
        text += c == 0 ? ' ' : c < 0x80 ? static_cast<char>(c) : '?';
      }
      text += '\n';
    }
    return text;
  }

 private:
  void pump(int waitMs) {
    pollfd ready{master_, POLLIN, 0};
    while (::poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
      char buffer[8192];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
      waitMs = 0;
    }
  }

  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  int master_ = -1, slave_ = -1, inputMaster_ = -1, inputSlave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
};

#define EXPECT_SHOWN(terminal, text) \
  ASSERT_TRUE((terminal).waitFor(text)) << "never shown: " << (text) << "\n" << (terminal).text_()

TEST(FullScreenTerminalTest, PlaysSavesAndContinues) {
  TempDir dir;
  {
    FullScreen terminal(dir.path(), 24, 80);
    ASSERT_TRUE(terminal.started());
    EXPECT_SHOWN(terminal, "2  Continue Game: no saved game yet");
    terminal.type("1");
    EXPECT_SHOWN(terminal, "Day 1       Cash 100,000.00");
    terminal.type("b10\r");
    EXPECT_SHOWN(terminal, "Bought 10 Witchcraft Company inc. for 9,990.00");
    EXPECT_SHOWN(terminal, "Cash 90,010.00");
    terminal.type("n");
    EXPECT_SHOWN(terminal, "Day 2 begins");
    terminal.resize(20, 70);
    EXPECT_SHOWN(terminal, "this one is 70x20");
    terminal.type("n");  // waits for room: no day passes
    terminal.resize(30, 110);
    EXPECT_SHOWN(terminal, "Industry");
    EXPECT_SHOWN(terminal, "Day 2       Cash");
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_SHOWN(terminal, "Saved to Tradevane-Save.txt.");
    EXPECT_TRUE(terminal.givenBack());
  }
  FullScreen terminal(dir.path(), 24, 80);
  EXPECT_SHOWN(terminal, "2  Continue Game: day 2 in Tradevane-Save.txt");
  terminal.type("\r");
  EXPECT_SHOWN(terminal, "Continued from Tradevane-Save.txt, day 2");
  EXPECT_SHOWN(terminal, "Day 2       Cash 90,010.00");
  terminal.type("\x03");  // Ctrl-C
  EXPECT_EQ(terminal.exitStatus(), 128 + SIGINT);
  EXPECT_SHOWN(terminal, "tradevane: SIGINT: the game was not saved.");
  EXPECT_TRUE(terminal.givenBack());
}

TEST(FullScreenTerminalTest, SignalsEndTheGameUnsavedAndGiveTheTerminalBack) {
  for (const auto& [number, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}}) {
    TempDir dir;
    FullScreen terminal(dir.path(), 24, 80);
    ASSERT_TRUE(terminal.started());
    EXPECT_SHOWN(terminal, "T R A D E V A N E");
    terminal.type("1");
    EXPECT_SHOWN(terminal, "Net worth 100,000.00");
    terminal.signal(number);
    EXPECT_EQ(terminal.exitStatus(), 128 + number) << name;
    EXPECT_SHOWN(terminal, std::string("tradevane: ") + name + ": the game was not saved.");
    EXPECT_TRUE(terminal.givenBack()) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt")) << name;
  }
}

TEST(FullScreenTerminalTest, TheEndOfInputGivesTheTerminalBack) {
  TempDir dir;
  FullScreen terminal(dir.path(), 24, 80, true);
  ASSERT_TRUE(terminal.started());
  EXPECT_SHOWN(terminal, "T R A D E V A N E");
  terminal.hangUpInput();
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_SHOWN(terminal, "End of input: the game was not saved.");
  EXPECT_TRUE(terminal.givenBack());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
}

}  // namespace
}  // namespace tradevane::testing
