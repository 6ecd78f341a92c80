// The built game's command line: its options, their errors, and the exit
// status when standard output cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "stocks/Stock.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs the game in `dir` with `args`, `input` on standard input and standard
// output going to `outputFile` (a file in `dir`, read back, unless given).
Outcome runGame(const std::filesystem::path& dir, const std::vector<std::string>& args,
                const std::string& input, std::string outputFile = "") {
  std::ofstream(dir / ".input") << input;
  const bool ownOutput = outputFile.empty();
  if (ownOutput) outputFile = (dir / ".out").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>("tradevane")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int in = ::open((dir / ".input").c_str(), O_RDONLY);
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((dir / ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(TRADEVANE_BINARY, argv.data());
    ::_exit(127);
  }
  Outcome run;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (ownOutput) run.out = readFile(outputFile);
  run.err = readFile(dir / ".err");
  return run;
}

// The files a run left in `dir`, but for the runner's own.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().front() != '.') names.push_back(entry.path().filename());
  return names;
}

TEST(CommandLineTest, OptionsAndTheirErrors) {
  const std::string usage = "Usage: tradevane [OPTION]...";
  const std::string version = "tradevane " TRADEVANE_VERSION;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // the first line of each
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--vers"}, 0, version, ""},
      {{"--seed=7", "--help"}, 0, usage, ""},
      {{"--foo"}, 2, "", "tradevane: unknown or ambiguous option '--foo'"},
      {{"--s=1"}, 2, "", "tradevane: unknown or ambiguous option '--s'"},
      {{"-z"}, 2, "", "tradevane: unknown option '-z'"},
      {{"--help=x"}, 2, "", "tradevane: option '--help' takes no argument"},
      {{"--seed"}, 2, "", "tradevane: option '--seed' needs an argument"},
      {{"-f"}, 2, "", "tradevane: option '-f' needs an argument"},
      {{"--save-file"}, 2, "", "tradevane: option '--save-file' needs an argument"},
      {{"--save-file="}, 2, "", "tradevane: the save file name is empty"},
      {{"stray"}, 2, "", "tradevane: unexpected argument 'stray'"},
      {{"--seed=1", "--", "-V"}, 2, "", "tradevane: unexpected argument '-V'"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string what = ::testing::PrintToString(c.args);
    const Outcome run = runGame(dir.path(), c.args, "1\n6\n");
    EXPECT_EQ(run.status, c.status) << what;
    EXPECT_EQ(firstLine(run.out), c.out) << what;
    EXPECT_EQ(firstLine(run.err), c.err) << what;
    if (c.status == 2) {
      EXPECT_EQ(run.err, c.err + "\nTry 'tradevane --help'.\n") << what;
    }
    EXPECT_TRUE(filesIn(dir.path()).empty()) << what << ": nothing is played";
  }
}

TEST(CommandLineTest, TheFullScreenNeedsATerminal) {
  TempDir dir;
  const Outcome run = runGame(dir.path(), {"--full-screen"}, "1\nq\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tradevane: --full-screen needs a terminal on standard input and output\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(CommandLineTest, SeedsThatAreNotAnUnsigned32BitNumberAreRefused) {
  for (const char* seed : {"abc", "-1", "+1", " 1", "1x", "", "4294967296", "99999999999"}) {
    TempDir dir;
    const Outcome run = runGame(dir.path(), {std::string("--seed=") + seed}, "1\n6\n");
    EXPECT_EQ(run.status, 2) << seed;
    EXPECT_EQ(firstLine(run.err), std::string("tradevane: invalid seed '") + seed +
                                      "': give a whole number from 0 to 4294967295")
        << seed;
    EXPECT_EQ(run.out, "") << seed;
  }
}

TEST(CommandLineTest, ASaveFileElsewhereIsSavedAndContinued) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "here");
  std::filesystem::create_directories(dir.path() / "games");
  const Outcome first =
      runGame(dir.path() / "here", {"--save-file=../games/second.txt"}, "1\n4\n6\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out,
            std::string(kTitle) + menu(1) + "\nMove to the next day\n" + menu(2) + "Saved.\n");
  EXPECT_TRUE(filesIn(dir.path() / "here").empty());
  const std::string absolute = (dir.path() / "games" / "second.txt").string();
  const Outcome second = runGame(dir.path(), {"-f", absolute}, "2\n6\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, std::string(kTitle) + menu(2) + "Saved.\n");
  EXPECT_EQ(filesIn(dir.path() / "games"), std::vector<std::string>{"second.txt"});

  const Outcome failing = runGame(dir.path(), {"-f", "missing/game.txt"}, "1\n6\n");
  EXPECT_EQ(failing.status, 0);
  EXPECT_NE(
      failing.out.find("Save failed: missing/game.txt: " + std::string(std::strerror(ENOENT))),
      std::string::npos);
}

TEST(CommandLineTest, TheSameSeedReplaysTheSameGameAtAnyClock) {
  const std::string keys = "1\n1\nx\n2\n6 3\n4\n2\n20 1e9\n1\nx\n6\n";
  TempDir dir;
  const std::time_t before = std::time(nullptr);
  const Outcome first = runGame(dir.path(), {"--seed=42"}, keys);
  while (std::time(nullptr) == before) ::usleep(20000);  // the clock moves on
  const Outcome second = runGame(dir.path(), {"--seed=42"}, keys);
  const Outcome other = runGame(dir.path(), {"--seed=43"}, keys);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out, other.out);

  // The seed stands in for the clock at every reseed, so the game in-process
  // with the same fixed seed writes the same bytes.
  Stock::fixSeed(42);
  std::ostringstream out;
  Game game(out);
  game.saveFile = (dir.path() / "Tradevane-Save.txt").string();
  std::istringstream in(keys);
  tradevane::play(game, in, out);
  Stock::fixSeed(std::nullopt);
  EXPECT_EQ(out.str(), first.out);
}

// The game started in `dir` with its standard input on a pipe that the test
// writes, standard output on `output` and standard error read back.
class PipedGame {
 public:
  PipedGame(const std::filesystem::path& dir, int output) : dir_(dir) {
    int input[2];
    if (::pipe(input) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open((dir / ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(input[0], 0);
      ::dup2(output, 1);
      ::dup2(err, 2);
      ::close(input[1]);
      ::execl(TRADEVANE_BINARY, "tradevane", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    input_ = input[1];
    ::fcntl(input_, F_SETFL, O_NONBLOCK);
  }
  ~PipedGame() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && status_ == -2) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PipedGame(const PipedGame&) = delete;
  PipedGame& operator=(const PipedGame&) = delete;

  void type(const std::string& keys) {
    ASSERT_EQ(::write(input_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Types `keys` over and over (as `yes` would) until the game ends; its exit
  // status, or -1 when it has not ended within `limit`.
  int statusTypingEndlessly(const std::string& keys, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      static_cast<void>(::write(input_, keys.data(), keys.size()));  // a full pipe waits
      if (ended()) return status_;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
  }

  // The exit status once the game has ended (-1 for a signal); waits for it.
  int status() {
    if (status_ == -2) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return status_;
  }

  std::string err() const { return readFile(dir_ / ".err"); }

 private:
  bool ended() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int input_ = -1;
  int status_ = -2;  // -2 while running
};

// The test writes to pipes whose reader may have gone.
class IgnoringSigpipe {
 public:
  IgnoringSigpipe() : old_(std::signal(SIGPIPE, SIG_IGN)) {}
  ~IgnoringSigpipe() { std::signal(SIGPIPE, old_); }
  IgnoringSigpipe(const IgnoringSigpipe&) = delete;
  IgnoringSigpipe& operator=(const IgnoringSigpipe&) = delete;

 private:
  void (*old_)(int);
};

TEST(CommandLineTest, AnOutputThatCannotBeWrittenEndsTheGameAtOnceWithStatusOne) {
  const IgnoringSigpipe ignoring;
  const auto said = [](int error) {
    return "tradevane: standard output: " + std::string(std::strerror(error)) + "\n";
  };
  {
    SCOPED_TRACE("a full disk, keys without end");
    TempDir dir;
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    PipedGame game(dir.path(), full);
    ::close(full);
    EXPECT_EQ(game.statusTypingEndlessly("1\n", std::chrono::seconds(1)), 1);
    EXPECT_EQ(game.err(), said(ENOSPC));
    EXPECT_TRUE(filesIn(dir.path()).empty()) << "nothing was saved";
  }
  {
    SCOPED_TRACE("a closed pipe, keys without end");
    TempDir dir;
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    ::close(output[0]);
    PipedGame game(dir.path(), output[1]);
    ::close(output[1]);
    EXPECT_EQ(game.statusTypingEndlessly("1\n", std::chrono::seconds(1)), 1)
        << "not killed by SIGPIPE";
    EXPECT_EQ(game.err(), said(EPIPE));
  }
  {
    SCOPED_TRACE("a pipe closed after the save was made");
    TempDir dir;
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);  // the game holds no reading end
    PipedGame game(dir.path(), output[1]);
    ::close(output[1]);
    game.type("1\n");
    // Reads until the menu is shown, then stops reading: "Saved." cannot be
    // written.
    std::string shown;
    char buffer[4096];
    for (ssize_t n; shown.find("Select from the options:") == std::string::npos &&
                    (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
      shown.append(buffer, static_cast<std::size_t>(n));
    ::close(output[0]);
    game.type("6\n");
    EXPECT_EQ(game.status(), 1);
    EXPECT_EQ(game.err(), said(EPIPE));
    std::ifstream save(dir.path() / "Tradevane-Save.txt");
    int lines = 0;
    for (std::string line; std::getline(save, line);) ++lines;
    EXPECT_EQ(lines, 163) << "the save stays";
  }
  {
    SCOPED_TRACE("--version on a full disk");
    TempDir dir;
    const Outcome help = runGame(dir.path(), {"--version"}, "", "/dev/full");
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(help.err, said(ENOSPC));
  }
}

}  // namespace
}  // namespace tradevane::testing
