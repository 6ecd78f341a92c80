// Plays scripted sessions of 1,000, 10,000 and 100,000 menu passes through a
// pipe into the built game, and the same bytes through a minimal baseline
// program, and prints for each: the wall time, the time per menu pass, the
// peak resident memory and the write calls per pass against the least number
// that the dialogue's flushes require.
//
// Both programs run with a preloaded shim that counts their write calls and
// fixes the clock the game seeds its generator from; the same session played
// in-process with that seed gives the expected output and its flush points.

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
#include "tests/Harness.h"

namespace {

using namespace tradevane::testing;

constexpr const char* kClock = "1700000000";
constexpr int kPairs = 11;  // the medians are of this many runs of each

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

// What one run of a program came to.
struct Run {
  double seconds = 0, cpuSeconds = 0;
  long peakKb = 0;
  long writes = 0;
  std::uint64_t outputSize = 0;
  std::uint64_t outputHash = kFnvStart;
  int status = -1;
};

// Runs `program` (with `args`) in `dir` with the shim preloaded and `input`
// piped in; its output is hashed as it comes.
Run runOnce(const std::string& program, const std::vector<std::string>& args,
            const std::filesystem::path& dir, const std::string& input) {
  std::filesystem::remove(dir / "Tradevane-Save.txt");
  const std::filesystem::path reportFile = dir / "report.txt";
  Launch launch(dir, args);
  launch.program = program;
  launch.with("LD_PRELOAD", TRADEVANE_IO_SHIM)
      .with("TRADEVANE_BENCH_CLOCK", kClock)
      .with("TRADEVANE_BENCH_REPORT", reportFile.string());
  Run run;
  Process process(launch);
  Process::Finish how;
  how.input = input;
  how.limit = std::chrono::minutes(10);
  how.sink = [&run](std::string_view piece) {
    run.outputSize += piece.size();
    run.outputHash = fnv1a(run.outputHash, piece.data(), piece.size());
  };
  const Outcome outcome = process.finish(how);
  run.seconds = outcome.seconds;
  run.cpuSeconds = outcome.cpuSeconds;
  run.status = outcome.status;
  std::ifstream(reportFile) >> run.writes >> run.peakKb;
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tradevane-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path chunksFile = dir / "chunks.bin";

  std::printf("%8s | %15s | %15s | %11s | %8s | %23s\n", "", "game, us a pass", "baseline", "ratio",
              "", "write calls a pass");
  std::printf("%8s | %7s %7s | %7s %7s | %5s %5s | %8s | %7s %7s %7s\n", "passes", "wall", "cpu",
              "wall", "cpu", "wall", "cpu", "peak KB", "game", "needed", "base");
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

    // Pairs of runs, game and baseline in turns (which goes first alternates),
    // so that a busy spell of the machine weighs on both alike.
    std::vector<double> gameWall, gameCpu, baseWall, baseCpu, wallRatios, cpuRatios;
    Run gameRun, baseRun;
    bool same = true;
    for (int pair = 0; pair < kPairs; ++pair) {
      const auto game = [&] { return runOnce(kGame, {}, dir, script); };
      const auto base = [&] {
        return runOnce(TRADEVANE_BASELINE, {chunksFile.string()}, dir, script);
      };
      if (pair % 2 == 0) {
        gameRun = game();
        baseRun = base();
      } else {
        baseRun = base();
        gameRun = game();
      }
      same = same && gameRun.status == 0 && baseRun.status == 0 &&
             gameRun.outputSize == expectedSize && gameRun.outputHash == expectedHash &&
             baseRun.outputHash == expectedHash;
      gameWall.push_back(gameRun.seconds);
      gameCpu.push_back(gameRun.cpuSeconds);
      baseWall.push_back(baseRun.seconds);
      baseCpu.push_back(baseRun.cpuSeconds);
      wallRatios.push_back(gameRun.seconds / baseRun.seconds);
      cpuRatios.push_back(gameRun.cpuSeconds / baseRun.cpuSeconds);
    }
    if (!same) {
      std::printf("%8d | the runs did not write the expected output\n", passes);
      ok = false;
      continue;
    }
    if (firstPeak == 0) firstPeak = gameRun.peakKb;
    const double perPass = 1e6 / passes;
    std::printf("%8d | %7.2f %7.2f | %7.2f %7.2f | %5.2f %5.2f | %8ld | %7.2f %7.2f %7.2f\n",
                passes, median(gameWall) * perPass, median(gameCpu) * perPass,
                median(baseWall) * perPass, median(baseCpu) * perPass, median(wallRatios),
                median(cpuRatios), gameRun.peakKb, static_cast<double>(gameRun.writes) / passes,
                needed, static_cast<double>(baseRun.writes) / passes);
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
