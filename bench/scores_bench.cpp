// The score table at size: `tradevane --scores` on tables of 10,000, 100,000
// and 1,000,000 lines (each line a challenge of its own, and all lines one
// challenge), the record of a finish on each, and a million damaged lines.
// Prints wall time (the median of three runs, --scores writing to /dev/null)
// and the memory each takes
// beyond the same run on an empty table, against the table's size; exits
// non-zero when --scores takes 100 ms or more at 100,000 lines, either takes
// twice the table's size in memory or more from 100,000 lines up, or a
// million damaged lines take a second or more.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Scores.h"
#include "tests/Harness.h"

namespace {

using tradevane::Score;
using tradevane::testing::Launch;
using tradevane::testing::Outcome;
using tradevane::testing::Process;
using tradevane::testing::TempDir;

struct Run {
  double ms = 0;
  long peakKb = 0;
  std::size_t errorLines = 0;
};

// `tradevane --scores` on the table in `data`, its output to /dev/null (the
// game's own time, not a reader's): the median of three runs.
Run scores(const TempDir& dir) {
  std::vector<Run> runs;
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (int i = 0; i < 3; ++i) {
    Launch launch(dir.path(), {"--scores"});
    launch.with("XDG_DATA_HOME", (dir.path() / "data").string());
    Process process(launch, nowhere);
    const Outcome outcome = process.finish();
    runs.push_back(
        {outcome.seconds * 1000, outcome.peakKb,
         static_cast<std::size_t>(std::count(outcome.err.begin(), outcome.err.end(), '\n'))});
  }
  ::close(nowhere);
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  return runs[1];
}

struct Record {
  double ms = -1;  // -1 when it failed
  long peakKb = 0;
};

// The record of a finish on the table in `data`, in a child process of its
// own so that its peak memory is its own.
Record record(const TempDir& dir) {
  int pipes[2];
  if (::pipe(pipes) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const auto start = std::chrono::steady_clock::now();
    const tradevane::Recorded recorded =
        tradevane::recordScore(dir.path() / "data" / "tradevane",
                               Score{20260100, 30, 123456, "bench", "2026-12-14 12:00", 0, ""});
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!recorded.saved) ms = -1;
    const bool written = ::write(pipes[1], &ms, sizeof ms) == sizeof ms;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipes[1]);
  Record result;
  if (::read(pipes[0], &result.ms, sizeof result.ms) != sizeof result.ms) result.ms = -1;
  ::close(pipes[0]);
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return {};
  result.peakKb = usage.ru_maxrss;
  return result;
}

}  // namespace

int main() {
  bool ok = true;
  // The memory of the same runs on an empty table, taken from the others.
  long scoresBaseKb = 0, recordBaseKb = 0;
  {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data" / "tradevane");
    std::ofstream(dir.path() / "data" / "tradevane" / "scores.tsv");
    scoresBaseKb = scores(dir).peakKb;
    recordBaseKb = record(dir).peakKb;
  }
  std::printf("%9s %-9s %10s %12s %14s %10s %14s\n", "lines", "table", "size KB", "--scores ms",
              "memory / size", "record ms", "memory / size");
  for (const int lines : {10000, 100000, 1000000}) {
    for (const bool distinct : {true, false}) {
      TempDir dir;
      const std::filesystem::path folder = dir.path() / "data" / "tradevane";
      std::filesystem::create_directories(folder);
      {
        std::ofstream table(folder / "scores.tsv");
        for (int i = 0; i < lines; ++i) {
          const Score score{distinct ? static_cast<std::uint32_t>(i) : 20260100U,
                            30,
                            90000.0 + (i * 7919) % 20000,
                            "player" + std::to_string(i % 50),
                            "2026-12-14 12:00",
                            distinct ? 1 : i + 1,
                            ""};
          table << tradevane::scoreLine(score) << '\n';
        }
      }
      const double sizeKb =
          static_cast<double>(std::filesystem::file_size(folder / "scores.tsv")) / 1024;
      const Run run = scores(dir);
      const Record recorded = record(dir);
      const double scoresRatio = static_cast<double>(run.peakKb - scoresBaseKb) / sizeKb;
      const double recordRatio = static_cast<double>(recorded.peakKb - recordBaseKb) / sizeKb;
      std::printf("%9d %-9s %10.0f %12.1f %14.2f %10.1f %14.2f\n", lines,
                  distinct ? "distinct" : "one", sizeKb, run.ms, scoresRatio, recorded.ms,
                  recordRatio);
      if (lines == 100000) ok = ok && run.ms < 100;
      if (lines >= 100000) ok = ok && scoresRatio < 2 && recordRatio < 2 && recorded.ms >= 0;
    }
  }
  {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "data" / "tradevane";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "scores.tsv") << std::string(1000000, '\n');
    const Run run = scores(dir);
    std::printf("1,000,000 damaged lines: %.1f ms, %zu line(s) on standard error, peak %ld KB\n",
                run.ms, run.errorLines, run.peakKb);
    ok = ok && run.ms < 1000 && run.errorLines == 1;
  }
  return ok ? 0 : 1;
}
