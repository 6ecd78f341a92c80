// The built game with --full-screen on a pseudo-terminal, its screen read back
// through a terminal emulator: keys are typed once the screen shows what they
// answer.

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fullscreen/Terminal.h"
#include "tests/CommaLocale.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

// How the game is started.
struct Start {
  std::vector<std::string> args;                                 // after --full-screen
  std::vector<std::pair<std::string, std::string>> environment;  // over the test's own
  // Standard input is a second terminal of its own, which the test can hang up
  // to end the input.
  bool ownInput = false;
  // The game runs in a process group of its own under a parent in its
  // session, as a shell runs a job, so that Ctrl-Z stops it.
  bool asAJob = false;
};

class FullScreen {
 public:
  // Starts the game in `dir` on a terminal of `rows` x `columns`.
  FullScreen(const std::filesystem::path& dir, int rows, int columns, const Start& start = {})
      : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, callbacks(), this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    if (start.ownInput && ::openpty(&inputMaster_, &inputSlave_, nullptr, nullptr, &size) != 0)
      return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(start.ownInput ? inputSlave_ : slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      // The game holds no master side, or the input would never hang up.
      for (const int fd : {master_, slave_, inputMaster_, inputSlave_})
        if (fd > 2) ::close(fd);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::unsetenv("NO_COLOR");
      for (const auto& [name, value] : start.environment) ::setenv(name.c_str(), value.c_str(), 1);
      if (start.asAJob) runAsAJob();
      std::vector<char*> argv{const_cast<char*>("tradevane"), const_cast<char*>("--full-screen")};
      for (const std::string& arg : start.args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(TRADEVANE_BINARY, argv.data());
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

  // The terminal is as a shell's prompt wants it again: echo and whole lines,
  // the normal screen, the cursor shown.
  bool givenBack() {
    pump(100);  // what the game wrote last
    termios modes{};
    if (::tcgetattr(slave_, &modes) != 0) return false;
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && !altScreen_ && cursorShown_;
  }

  // Types Ctrl-Z until the foreground job stops; false when it has not
  // within ten seconds. (Curses passes over a Ctrl-Z that comes while it
  // writes the screen, so one may be lost.)
  bool suspend() {
    const pid_t job = ::tcgetpgrp(master_);
    for (int tries = 0; tries < 500; ++tries) {
      if (tries % 10 == 0) type("\x1a");
      std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
      std::string pid, name, state;
      if (stat >> pid >> name >> state && state == "T") return true;
      pump(20);
    }
    return false;
  }
  // Resumes the foreground job, as the shell's fg does.
  void resumeJob() { ::kill(-::tcgetpgrp(master_), SIGCONT); }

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

  // In the child: forks the game into a process group of its own in the
  // foreground, waits for it to end and ends with its status.
  static void runAsAJob() {
    const pid_t game = ::fork();
    if (game == 0) {
      ::setpgid(0, 0);
      std::signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
      ::tcsetpgrp(1, ::getpid());
      std::signal(SIGTTOU, SIG_DFL);
      return;
    }
    int status = 0;
    while (::waitpid(game, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<FullScreen*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorShown_ = value->boolean != 0;
    return 1;
  }
  static const VTermScreenCallbacks* callbacks() {
    static const VTermScreenCallbacks kCallbacks = [] {
      VTermScreenCallbacks all{};
      all.settermprop = setTermProp;
      return all;
    }();
    return &kCallbacks;
  }

  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  bool altScreen_ = false, cursorShown_ = true;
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
  for (const auto& [number, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"},
                                     std::pair{SIGQUIT, "SIGQUIT"}}) {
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
  Start ownInput;
  ownInput.ownInput = true;
  FullScreen terminal(dir.path(), 24, 80, ownInput);
  ASSERT_TRUE(terminal.started());
  EXPECT_SHOWN(terminal, "T R A D E V A N E");
  terminal.hangUpInput();
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_SHOWN(terminal, "End of input: the game was not saved.");
  EXPECT_TRUE(terminal.givenBack());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
}

TEST(FullScreenTerminalTest, CtrlBackslashGivesTheTerminalBack) {
  TempDir dir;
  FullScreen terminal(dir.path(), 24, 80);
  ASSERT_TRUE(terminal.started());
  EXPECT_SHOWN(terminal, "T R A D E V A N E");
  terminal.type("1");
  EXPECT_SHOWN(terminal, "Net worth 100,000.00");
  EXPECT_FALSE(terminal.givenBack()) << "the board has the terminal";
  terminal.type("\x1c");  // Ctrl-\ sends SIGQUIT
  EXPECT_EQ(terminal.exitStatus(), 128 + SIGQUIT);
  EXPECT_SHOWN(terminal, "tradevane: SIGQUIT: the game was not saved.");
  EXPECT_TRUE(terminal.givenBack());
}

TEST(FullScreenTerminalTest, CtrlZStopsTheGameAndFgRedrawsTheBoard) {
  TempDir dir;
  Start job;
  job.asAJob = true;
  FullScreen terminal(dir.path(), 24, 80, job);
  ASSERT_TRUE(terminal.started());
  EXPECT_SHOWN(terminal, "T R A D E V A N E");
  terminal.type("1b10\r");
  EXPECT_SHOWN(terminal, "Cash 90,010.00");
  ASSERT_TRUE(terminal.suspend()) << terminal.text_();
  EXPECT_TRUE(terminal.givenBack()) << "a stopped game leaves the terminal to the shell";
  terminal.resumeJob();
  EXPECT_SHOWN(terminal, "Cash 90,010.00");
  EXPECT_FALSE(terminal.givenBack()) << "the board is back";
  terminal.type("n");
  EXPECT_SHOWN(terminal, "Day 2 begins");
  terminal.type("q");
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_TRUE(terminal.givenBack());
}

TEST(FullScreenTerminalTest, ATerminalThatCannotMoveTheCursorIsRefused) {
  const struct {
    const char* term;
    const char* message;
  } cases[] = {
      {"dumb", "tradevane: --full-screen needs a terminal that can move the cursor (TERM)"},
      {"no-such-terminal", "tradevane: --full-screen cannot drive this terminal (TERM)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Start start;
    start.environment = {{"TERM", c.term}};
    FullScreen terminal(dir.path(), 24, 80, start);
    ASSERT_TRUE(terminal.started());
    EXPECT_EQ(terminal.exitStatus(), 2) << c.term;
    EXPECT_SHOWN(terminal, c.message);
    EXPECT_TRUE(terminal.givenBack()) << c.term;
  }
}

TEST(FullScreenTerminalTest, TheSameKeysSaveTheSameFileInACommaDecimalLocale) {
  ASSERT_TRUE(haveCommaLocale());
  std::string saves[2];
  const char* locales[] = {"C.UTF-8", kCommaLocale};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    Start start;
    start.args = {"--seed=7"};
    start.environment = {{"LC_ALL", locales[i]}};
    FullScreen terminal(dir.path(), 24, 80, start);
    ASSERT_TRUE(terminal.started());
    EXPECT_SHOWN(terminal, "T R A D E V A N E");
    terminal.type("1b10.5\r");
    EXPECT_SHOWN(terminal, "Bought 10.5 Witchcraft Company inc. for 10,489.50");
    EXPECT_SHOWN(terminal, "Cash 89,510.50");
    terminal.type("jba\r");
    EXPECT_SHOWN(terminal, "Bought ");
    terminal.type("nq");
    EXPECT_EQ(terminal.exitStatus(), 0) << locales[i];
    saves[i] = readFile(dir.path() / "Tradevane-Save.txt");
    EXPECT_NE(saves[i].find("\nWitchcraft Company inc.\n"), std::string::npos) << locales[i];
    EXPECT_NE(saves[i].find("\n121120\n0.01\n10.5\n"), std::string::npos)
        << locales[i] << "\n"
        << saves[i].substr(0, 100);
    EXPECT_EQ(saves[i].find(','), std::string::npos) << locales[i];
  }
  EXPECT_EQ(saves[1], saves[0]);
}

TEST(CursesSessionTest, AnExceptionGivesTheTerminalBack) {
  int master = -1, slave = -1;
  winsize size{24, 80, 0, 0};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const std::string oldTerm = std::getenv("TERM") != nullptr ? std::getenv("TERM") : "";
  ::setenv("TERM", "xterm-256color", 1);
  std::FILE* out = ::fdopen(::dup(slave), "w");
  std::FILE* in = ::fdopen(::dup(slave), "r");
  termios during{};
  try {
    const fullscreen::CursesSession session(out, in);
    ASSERT_TRUE(session.started());
    mvaddstr(0, 0, "the board");
    refresh();
    ::tcgetattr(slave, &during);
    throw std::runtime_error("a fault");
  } catch (const std::runtime_error&) {
  }
  if (oldTerm.empty()) {
    ::unsetenv("TERM");
  } else {
    ::setenv("TERM", oldTerm.c_str(), 1);
  }
  std::fflush(out);
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_FALSE(during.c_lflag & ICANON) << "curses had the terminal";
  EXPECT_TRUE((after.c_lflag & ICANON) && (after.c_lflag & ECHO)) << "and gave it back";
  std::string written;
  char buffer[8192];
  pollfd ready{master, POLLIN, 0};
  for (ssize_t n; ::poll(&ready, 1, 100) > 0 && (n = ::read(master, buffer, sizeof buffer)) > 0;)
    written.append(buffer, static_cast<std::size_t>(n));
  const std::size_t board = written.find("the board");
  ASSERT_NE(board, std::string::npos);
  EXPECT_NE(written.find("\x1b[?1049l", board), std::string::npos) << "off the alternate screen";
  EXPECT_NE(written.find("\x1b[?25h", board), std::string::npos) << "the cursor shown";
  std::fclose(out);
  std::fclose(in);
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace tradevane::testing
