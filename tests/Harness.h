#ifndef TRADEVANE_TESTS_HARNESS_H_
#define TRADEVANE_TESTS_HARNESS_H_

// Starts programs, the built game above all, for the tests and the benchmarks:
// through pipes (Process) or on a pseudo-terminal read back through a terminal
// emulator (Terminal). Nothing here asserts: callers check what comes back.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

// Whether the address sanitizer is in, here and so in the built game (GCC
// says so by a macro, clang by a feature).
#if defined(__SANITIZE_ADDRESS__)
#define TRADEVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRADEVANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace tradevane::testing {

// The built game.
inline constexpr const char* kGame = TRADEVANE_BINARY;

// A fresh directory under the system's temporary folder, removed with its
// contents at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole content of the file at `path`; empty when there is none.
std::string readFile(const std::filesystem::path& path);

// What to start and how.
struct Launch {
  explicit Launch(std::filesystem::path dir = {}, std::vector<std::string> args = {})
      : args(std::move(args)), dir(std::move(dir)) {}
  // Sets `name` to `value` in the program's environment.
  Launch& with(const std::string& name, const std::string& value) {
    environment.emplace_back(name, value);
    return *this;
  }

  std::vector<std::string> args;  // after the program's name
  std::string program = kGame;
  // The working directory, the caller's when empty; its folder "data" stands
  // for the data folder (XDG_DATA_HOME) unless `environment` says otherwise.
  std::filesystem::path dir;
  std::vector<std::pair<std::string, std::string>> environment;  // set over the caller's
};

// How a program ended.
struct Outcome {
  int status = -1;        // its exit status; -1 when a signal ended it
  int signal = 0;         // the signal that ended it
  bool timedOut = false;  // it was killed at the time limit
  std::string out;        // standard output, when the process read it
  std::string err;        // standard error
  double seconds = 0;     // wall-clock time from start to end
  double cpuSeconds = 0;  // user and system time
  long peakKb = 0;        // its peak resident memory
};

// A program with its standard input on a pipe that the caller writes, its
// standard error read back, and its standard output read back too, or sent
// to a descriptor of the caller's (a file, /dev/full, a pipe). Broken pipes
// are failed writes, never signals, in the caller too.
class Process {
 public:
  explicit Process(const Launch& launch, int standardOutput = -1);
  ~Process();  // kills the program if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Standard output as read so far (by readUntil).
  const std::string& output() const { return out_; }

  // Writes `keys` to standard input; false once the program no longer reads.
  bool type(std::string_view keys);
  void closeInput();
  // Reads standard output until what came since the last match holds `text`;
  // false when the output ends or ten seconds pass first.
  bool readUntil(std::string_view text);
  // Stops reading standard output: the program's next write to it fails.
  void closeOutput();

  // Writes `input` (over and over when `repeat`, as `yes` would), reads the
  // output (handing each piece to `sink` instead of keeping it, when given)
  // and waits for the end; kills the program after `limit`.
  struct Finish {
    std::string_view input;
    bool repeat = false;
    std::chrono::milliseconds limit = std::chrono::seconds(60);
    std::function<void(std::string_view)> sink;
  };
  Outcome finish(const Finish& how);
  Outcome finish() { return finish(Finish{}); }

 private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1, error_ = -1;
  std::string out_, err_;
  std::size_t matched_ = 0;
  std::chrono::steady_clock::time_point start_;
  bool ended_ = false;
};

// Runs `launch` to its end with `input` on standard input.
Outcome run(const Launch& launch, std::string_view input);

// What a program last set on its terminal.
struct ScreenModes {
  bool altScreen = false;
  bool cursorShown = true;
};

// The built game on a pseudo-terminal of its own, as a person's terminal
// emulator would show it (TERM=xterm-256color, LC_ALL=C.UTF-8 unless the
// launch says otherwise).
class Terminal {
 public:
  struct Options {
    int rows = 24, columns = 80;
    // Standard input is a second terminal of its own, which the test can hang
    // up to end the input.
    bool ownInput = false;
    // The program runs in a process group of its own under a parent in its
    // session, as a shell runs a job, so that Ctrl-Z stops it.
    bool asAJob = false;
  };
  Terminal(const Launch& launch, const Options& options);
  explicit Terminal(const Launch& launch) : Terminal(launch, Options{}) {}
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads until the screen shows `text`; false after `within`.
  bool waitFor(std::string_view text, std::chrono::seconds within = std::chrono::seconds(10));
  // Reads until the bytes written since the last match hold `text` (line
  // ends as the terminal sends them, "\r\n"); false after ten seconds.
  bool waitForOutput(std::string_view text);
  // Reads until nothing has come for `quietMs`; the time of the last byte.
  std::chrono::steady_clock::time_point settle(int quietMs = 30);

  void type(std::string_view keys);
  void resize(int rows, int columns);
  void signal(int number);
  // Ends the input: the second terminal hangs up.
  void hangUpInput();
  // The exit status once the program has ended, 128 and the signal's number
  // when a signal ended it (as a shell says); -1 if it has not within ten
  // seconds.
  int exitStatus();

  // The terminal is as a shell's prompt wants it: echo and whole lines, the
  // normal screen, the cursor shown.
  bool givenBack();
  // Types Ctrl-Z until the foreground job stops; false when it has not within
  // ten seconds (curses passes over a Ctrl-Z that comes while it writes).
  bool suspend();
  // Resumes the foreground job, as a shell's fg does.
  void resumeJob();

  // The screen, a line a row; characters beyond ASCII as '?'.
  std::string text() const;
  // Every byte the program wrote.
  const std::string& output() const { return output_; }

 private:
  void pump(int waitMs);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1, slave_ = -1, inputMaster_ = -1, inputSlave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  ScreenModes modes_;
  std::string output_;
  std::size_t matched_ = 0;
};

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_HARNESS_H_
