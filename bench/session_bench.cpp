// Plays scripted sessions of 1,000, 10,000 and 100,000 menu passes through a
// pipe into the built game, and the same bytes through a minimal baseline
// program, and prints for each: the wall time, the time per menu pass, the
// peak resident memory and the write calls per pass against the least number
// that the dialogue's flushes require.
//
// Both programs run with a preloaded shim that counts their write calls and
// fixes the clock the game seeds its generator from; the same session played
// in-process with that seed gives the expected output and its flush points.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "console/Console.h"
#include "game/Game.h"

namespace {

constexpr const char* kClock = "1700000000";
constexpr int kRepeats = 3;

// A realistic mix of menu passes, ending with Save&Exit.
std::string makeScript(int passes) {
  std::mt19937 pick(passes);
  std::uniform_int_distribution<int> percent(1, 100), stock(1, 23), amount(1, 5);
  std::string script = "1\n";
  for (int pass = 0; pass < passes; ++pass) {
    const int p = percent(pick);
    if (p <= 20) {
      script += "1\nx\n";
    } else if (p <= 45) {
      script += "2\n" + std::to_string(stock(pick)) + " " + std::to_string(amount(pick)) + "\n";
    } else if (p <= 65) {
      script += "3\n" + std::to_string(stock(pick)) + " 1\n";
    } else if (p <= 85) {
      script += "4\n";
    } else {
      script += "5\n";
    }
  }
  return script + "6\n";
}

// Keeps what is written, cut into the pieces between flushes that had
// something to flush: each piece is one write call at the least.
class FlushRecorder : public std::streambuf {
 public:
  std::vector<std::string> chunks;
  std::string pending;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    pending.append(data, static_cast<std::size_t>(size));
    return size;
  }
  int sync() override {
    if (!pending.empty()) chunks.push_back(std::move(pending));
    pending.clear();
    return 0;
  }
};

std::uint64_t fnv1a(std::uint64_t hash, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211u;
  return hash;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037u;

struct Run {
  double seconds = 0;
  long peakKb = 0;
  long writes = 0;
  std::uint64_t outputSize = 0;
  std::uint64_t outputHash = kFnvStart;
  int status = -1;
};

// Runs `argv` in `dir` with the shim preloaded, `input` piped in and its
// output drained from a pipe.
Run runThroughPipes(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                    const std::string& input) {
  const std::filesystem::path reportFile = dir / "report.txt";
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) std::exit(2);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("LD_PRELOAD", TRADEVANE_IO_SHIM, 1);
    ::setenv("TRADEVANE_BENCH_CLOCK", kClock, 1);
    ::setenv("TRADEVANE_BENCH_REPORT", reportFile.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  Run run;
  std::size_t sent = 0;
  std::vector<char> buffer(1 << 16);
  bool outputOpen = true;
  while (outputOpen) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {sent < input.size() ? in[1] : -1, POLLOUT, 0}};
    ::poll(fds, 2, -1);
    if (fds[1].revents & (POLLOUT | POLLERR)) {
      const ssize_t n = ::write(in[1], input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN) sent = input.size();
      if (sent == input.size()) ::close(in[1]);
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = ::read(out[0], buffer.data(), buffer.size());
      if (n <= 0) {
        outputOpen = false;
      } else {
        run.outputSize += static_cast<std::uint64_t>(n);
        run.outputHash = fnv1a(run.outputHash, buffer.data(), static_cast<std::size_t>(n));
      }
    }
  }
  if (sent < input.size()) ::close(in[1]);
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream(reportFile) >> run.writes >> run.peakKb;
  return run;
}

// The fastest of a few runs.
Run bestOf(const std::vector<std::string>& argv, const std::filesystem::path& dir,
           const std::string& input) {
  Run best;
  for (int i = 0; i < kRepeats; ++i) {
    std::filesystem::remove(dir / "Tradevane-Save.txt");
    const Run run = runThroughPipes(argv, dir, input);
    if (i == 0 || run.seconds < best.seconds) best = run;
  }
  return best;
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tradevane-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path chunksFile = dir / "chunks.bin";

  std::printf("%8s | %9s %9s | %9s %9s | %5s | %8s | %7s %7s %7s\n", "passes", "game s", "us/pass",
              "base s", "us/pass", "ratio", "peak KB", "writes", "needed", "base");
  std::printf("%8s | %19s | %19s | %5s | %8s | %23s\n", "", "the game", "baseline", "", "",
              "write calls per pass");
  bool ok = true;
  long firstPeak = 0;
  for (const int passes : {1000, 10000, 100000}) {
    const std::string script = makeScript(passes);

    // The expected output and its flush points, played in-process.
    FlushRecorder recorder;
    std::ostream out(&recorder);
    tradevane::Game game(out);
    game.saveFile = (dir / "in-process-save.txt").string();
    std::srand(static_cast<unsigned>(std::strtoul(kClock, nullptr, 10)));
    std::istringstream in(script);
    tradevane::play(game, in, out);
    std::uint64_t expectedSize = 0, expectedHash = kFnvStart;
    {
      std::ofstream chunks(chunksFile, std::ios::binary);
      for (const std::string& chunk : recorder.chunks) {
        const std::uint64_t size = chunk.size();
        chunks.write(reinterpret_cast<const char*>(&size), sizeof size);
        chunks.write(chunk.data(), static_cast<std::streamsize>(size));
        expectedSize += size;
        expectedHash = fnv1a(expectedHash, chunk.data(), chunk.size());
      }
    }
    const double needed = static_cast<double>(recorder.chunks.size()) / passes;

    const Run gameRun = bestOf({TRADEVANE_BINARY}, dir, script);
    const Run baseRun = bestOf({TRADEVANE_BASELINE, chunksFile.string()}, dir, script);
    if (gameRun.status != 0 || baseRun.status != 0 || gameRun.outputSize != expectedSize ||
        gameRun.outputHash != expectedHash || baseRun.outputHash != expectedHash) {
      std::printf("%8d | the runs did not write the expected output\n", passes);
      ok = false;
      continue;
    }
    if (firstPeak == 0) firstPeak = gameRun.peakKb;
    const double ratio = gameRun.seconds / baseRun.seconds;
    std::printf("%8d | %9.3f %9.2f | %9.3f %9.2f | %5.2f | %8ld | %7.2f %7.2f %7.2f\n", passes,
                gameRun.seconds, 1e6 * gameRun.seconds / passes, baseRun.seconds,
                1e6 * baseRun.seconds / passes, ratio, gameRun.peakKb,
                static_cast<double>(gameRun.writes) / passes, needed,
                static_cast<double>(baseRun.writes) / passes);
    std::fflush(stdout);
    if (passes == 100000 && gameRun.peakKb > firstPeak * 1.1) {
      std::printf("peak memory grew by more than 10%% from 1,000 passes\n");
      ok = false;
    }
    if (gameRun.writes > static_cast<long>(recorder.chunks.size())) {
      std::printf("more write calls than the flushes need\n");
      ok = false;
    }
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
