/*
 * Runs a program in a forked child and collects what it writes, either over plain pipes or on a
 * pseudo-terminal whose bytes are fed to libvterm. Both paths end in execute, which sets up
 * directory, environment and arguments and then replaces the child. On the pipe path, readUntil
 * and finish gather output into the same buffers, and finish reaps the child and moves those
 * buffers into the Outcome. On the terminal path, pump is the one place that reads the master
 * side, so the waiting methods call it in short slices to keep both the emulated screen and the
 * raw byte log current. A failed pipe, pseudo-terminal or fork leaves pid_ at or below zero, which
 * started() reports.
 */
#include "tests/Harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tradevane::testing {
namespace {

using Clock = std::chrono::steady_clock;

// In the child: the working directory and the environment of `launch`, then
// the program; never returns.
[[noreturn]] void execute(const Launch& launch) {
  if (!launch.dir.empty() && ::chdir(launch.dir.c_str()) != 0) ::_exit(126);
  // Scores and challenges go in the working directory's "data", never in the
  // home of whoever runs the tests, unless the launch says where.
  if (!launch.dir.empty()) ::setenv("XDG_DATA_HOME", (launch.dir / "data").c_str(), 1);
  // Applied after the default data folder, and in a Terminal after TERM and LC_ALL, so an entry of
  // the launch replaces any of them.
  for (const auto& [name, value] : launch.environment) ::setenv(name.c_str(), value.c_str(), 1);
  // A signal the caller ignores would stay ignored in the program.
  std::signal(SIGPIPE, SIG_DFL);
  // The pointers lead into the strings of `launch`, which stay alive until execv replaces the
  // process; execv wants char* but does not write through them.
  std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
  for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(launch.program.c_str(), argv.data());
  ::_exit(127);
}

// The -1 makes a second close harmless, and poll skips negative descriptors, which the loop in
// Process::finish relies on.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The exit status and signal of a wait status.
void noteEnd(int status, Outcome& outcome) {
  if (WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
}

double secondsOf(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tradevane-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` must be writable and holds the real name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, file-system failures are not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Process::Process(const Launch& launch, int standardOutput) {
  // Applies to the whole calling process: a write to a pipe without a reader then returns EPIPE
  // instead of killing the tests. An ignored signal survives fork and exec, hence the reset in
  // execute.
  std::signal(SIGPIPE, SIG_IGN);
  int input[2], output[2] = {-1, -1}, error[2];
  // Close-on-exec drops the caller's pipe ends in the program, while the dup2 copies on 0, 1 and 2
  // stay open. If the program kept the write end of its own input, it would never see that input
  // end.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) return;
  if (standardOutput < 0 && ::pipe2(output, O_CLOEXEC) != 0) return;
  start_ = Clock::now();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(input[0], 0);
    ::dup2(standardOutput < 0 ? output[1] : standardOutput, 1);
    ::dup2(error[1], 2);
    execute(launch);
  }
  ::close(input[0]);
  ::close(error[1]);
  // The caller must give up its copies of the child's ends, or reads would not report the end of
  // output. With a descriptor from the caller both `output` entries are -1, so output_ stays -1
  // and finish reads just standard error.
  if (output[1] >= 0) ::close(output[1]);
  input_ = input[1];
  output_ = output[0];
  error_ = error[0];
}

Process::~Process() {
  closeFd(input_);
  closeFd(output_);
  closeFd(error_);
  // Once finish has reaped the child, its pid may belong to another process and must not be
  // signalled.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool Process::type(std::string_view keys) {
  while (!keys.empty()) {
    // A pipe may take just part of the keys, so the rest is offered again; a failure such as EPIPE
    // ends the loop.
    const ssize_t n = ::write(input_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Process::closeInput() { closeFd(input_); }

bool Process::readUntil(std::string_view text) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // matched_ is the offset just past the last match, so the same text can be awaited twice. With
  // "ready ready" in out_, the first call for "ready" leaves matched_ at 5, the second finds it at
  // 6 and leaves 11.
  while (out_.find(text, matched_) == std::string::npos) {
    if (output_ < 0 || Clock::now() > deadline) return false;
    pollfd ready{output_, POLLIN, 0};
    // The short wait brings the loop back to the deadline check even when the program stays
    // silent.
    if (::poll(&ready, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    out_.append(buffer, static_cast<std::size_t>(n));
  }
  matched_ = out_.find(text, matched_) + text.size();
  return true;
}

void Process::closeOutput() { closeFd(output_); }

Outcome Process::finish(const Finish& how) {
  Outcome outcome;
  if (pid_ <= 0) return outcome;
  // A blocking write of a large input could stall here while the program is itself stalled on a
  // full output pipe that nobody reads.
  if (input_ >= 0) ::fcntl(input_, F_SETFL, O_NONBLOCK);
  std::string_view pending = how.input;
  if (pending.empty() && !how.repeat) closeInput();
  const auto deadline = Clock::now() + how.limit;
  std::vector<char> buffer(1 << 16);
  // Until standard output (when read here) and standard error have ended.
  while (output_ >= 0 || error_ >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      ::kill(pid_, SIGKILL);
      outcome.timedOut = true;
      break;
    }
    // Fixed slots: a closed or unused descriptor is -1, which poll ignores and gives no events.
    pollfd fds[3] = {{input_, POLLOUT, 0}, {output_, POLLIN, 0}, {error_, POLLIN, 0}};
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = ::write(input_, pending.data(), pending.size());
      if (n > 0) pending.remove_prefix(static_cast<std::size_t>(n));
      // With "y\n" and `repeat`, writing both bytes empties `pending` and it is refilled, so the
      // input stays open until a write fails. Without `repeat`, an empty `pending` closes the
      // input and the program sees its end.
      if (pending.empty() && how.repeat) pending = how.input;
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || pending.empty()) closeInput();
    }
    for (int i = 1; i <= 2; ++i) {
      // A hang-up can arrive with data still in the pipe, so the stream is closed when read
      // returns nothing, not at the first POLLHUP.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n <= 0) {
        closeFd(i == 1 ? output_ : error_);
        continue;
      }
      const std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
      if (i == 2) {
        err_ += piece;
      } else if (how.sink) {
        // `piece` points into `buffer`, which the next read overwrites, so a sink must copy what
        // it wants to keep.
        how.sink(piece);
      } else {
        out_ += piece;
      }
    }
  }
  closeInput();
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and also gives its resource usage, the source of the CPU time and peak
  // memory below.
  while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ended_ = true;
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  outcome.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  outcome.peakKb = usage.ru_maxrss;
  noteEnd(status, outcome);
  // Includes what readUntil had already read; output() no longer holds it after this.
  outcome.out = std::move(out_);
  outcome.err = std::move(err_);
  return outcome;
}

Outcome run(const Launch& launch, std::string_view input) {
  Process process(launch);
  Process::Finish how;
  how.input = input;
  return process.finish(how);
}

namespace {

int setTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* modes = static_cast<ScreenModes*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) modes->altScreen = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORVISIBLE) modes->cursorShown = value->boolean != 0;
  // 1 tells libvterm that the change is accepted; on 0 it would not take it over.
  return 1;
}

const VTermScreenCallbacks* screenCallbacks() {
  // Static because libvterm keeps the pointer rather than a copy.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks all{};
    all.settermprop = setTermProp;
    return all;
  }();
  return &callbacks;
}

// In the child: forks the program into a process group of its own in the
// foreground, waits for it to end and ends with its status.
void runAsAJob() {
  // Returns in the new job alone, which goes on to execute. The process in between stays as its
  // parent, and its pid is the one Terminal holds.
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    std::signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
    ::tcsetpgrp(1, ::getpid());
    // An ignored signal would stay ignored across exec.
    std::signal(SIGTTOU, SIG_DFL);
    return;
  }
  int status = 0;
  while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

Terminal::Terminal(const Launch& launch, const Options& options)
    : vt_(vterm_new(options.rows, options.columns)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the address of modes_, so a Terminal must stay where it was built.
  vterm_screen_set_callbacks(screen_, screenCallbacks(), &modes_);
  // Without an alternate buffer libvterm refuses the switch, and modes_.altScreen would stay
  // false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  winsize size{static_cast<unsigned short>(options.rows),
               static_cast<unsigned short>(options.columns), 0, 0};
  // The caller keeps slave_ open as well, so givenBack can still query the terminal's modes after
  // the program has ended.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  if (options.ownInput && ::openpty(&inputMaster_, &inputSlave_, nullptr, nullptr, &size) != 0)
    return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(options.ownInput ? inputSlave_ : slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    // The program holds no master side, or the input would never hang up.
    for (const int fd : {master_, slave_, inputMaster_, inputSlave_})
      if (fd > 2) ::close(fd);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("NO_COLOR");
    if (options.asAJob) runAsAJob();
    execute(launch);
  }
}

Terminal::~Terminal() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {master_, slave_, inputMaster_, inputSlave_})
    if (fd >= 0) ::close(fd);
  vterm_free(vt_);
}

void Terminal::pump(int waitMs) {
  pollfd ready{master_, POLLIN, 0};
  // Waits up to `waitMs` for the first bytes, then takes whatever else is ready without waiting.
  while (::poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
    char buffer[8192];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    output_.append(buffer, static_cast<std::size_t>(n));
    waitMs = 0;
  }
}

// Looks at the screen as it stands, so text already showing matches at once; text across two rows
// must include the '\n' between them.
bool Terminal::waitFor(std::string_view text, std::chrono::seconds within) {
  const auto deadline = Clock::now() + within;
  while (this->text().find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    pump(50);
  }
  return true;
}

bool Terminal::waitForOutput(std::string_view text) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (output_.find(text, matched_) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    pump(50);
  }
  matched_ = output_.find(text, matched_) + text.size();
  return true;
}

// If bytes come 10 and 25 ms after the call with `quietMs` 30, the third pump finds nothing and
// the result is the 25 ms mark, without the quiet time. If nothing comes, it is the time of the
// call.
Clock::time_point Terminal::settle(int quietMs) {
  Clock::time_point last = Clock::now();
  const std::size_t before = output_.size();
  pump(quietMs);
  while (output_.size() != before) {
    last = Clock::now();
    const std::size_t seen = output_.size();
    pump(quietMs);
    if (output_.size() == seen) break;
  }
  return last;
}

void Terminal::type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = ::write(master_, keys.data(), keys.size());
    if (n <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::resize(int rows, int columns) {
  // The emulator changes first, so it has the new size before the program redraws for it.
  vterm_set_size(vt_, rows, columns);
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ::ioctl(master_, TIOCSWINSZ, &size);  // the program's process group gets SIGWINCH
}

// With asAJob this reaches the waiting parent, not the program.
void Terminal::signal(int number) { ::kill(pid_, number); }

void Terminal::hangUpInput() { closeFd(inputMaster_); }

int Terminal::exitStatus() {
  for (int tries = 0; tries < 500; ++tries) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      pump(0);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Reading between tries keeps a program from blocking on a full terminal while its end is
    // awaited.
    pump(20);
  }
  return -1;
}

bool Terminal::givenBack() {
  pump(100);  // what the program wrote last
  termios modes{};
  if (::tcgetattr(slave_, &modes) != 0) return false;
  return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && !modes_.altScreen &&
         modes_.cursorShown;
}

bool Terminal::suspend() {
  // The foreground group's id is also the pid of its leader, so it names the process to look up in
  // /proc.
  const pid_t job = ::tcgetpgrp(master_);
  for (int tries = 0; tries < 500; ++tries) {
    // Ctrl-Z goes out on tries 0, 10, 20 and so on, about 200 ms apart when no output comes.
    if (tries % 10 == 0) type("\x1a");
    std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
    std::string pid, name, state;
    // The third field is the state, "T" once a signal has stopped the process; splitting on blanks
    // needs a program name without spaces.
    if (stat >> pid >> name >> state && state == "T") return true;
    pump(20);
  }
  return false;
}

// The negative number addresses the whole process group.
void Terminal::resumeJob() { ::kill(-::tcgetpgrp(master_), SIGCONT); }

std::string Terminal::text() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const uint32_t c = cell.chars[0];
      // One character per cell keeps columns aligned: at 24 by 80, row r and column c lie at
      // offset r * 81 + c. Empty cells become spaces.
      text += c == 0 ? ' ' : c < 0x80 ? static_cast<char>(c) : '?';
    }
    text += '\n';
  }
  return text;
}

}  // namespace tradevane::testing
