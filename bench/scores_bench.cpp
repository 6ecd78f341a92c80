// The score table at size: `tradevane --scores` on tables of 10,000, 100,000
// and 1,000,000 lines (each line a challenge of its own, and all lines one
// challenge), the record of a finish on each, and a million damaged lines.
// Prints wall time (the median of three runs), peak memory against the
// table's size, and exits non-zero when --scores takes 100 ms or more at
// 100,000 lines or a million damaged lines take a second or more.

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

// `tradevane --scores` on the table in `data`: the median of three runs.
Run scores(const TempDir& dir) {
  std::vector<Run> runs;
  for (int i = 0; i < 3; ++i) {
    Launch launch(dir.path(), {"--scores"});
    launch.with("XDG_DATA_HOME", (dir.path() / "data").string());
    Process process(launch);
    Process::Finish how;
    how.sink = [](std::string_view) {};
    const Outcome outcome = process.finish(how);
    runs.push_back(
        {outcome.seconds * 1000, outcome.peakKb,
         static_cast<std::size_t>(std::count(outcome.err.begin(), outcome.err.end(), '\n'))});
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  return runs[1];
}

double recordMs(const TempDir& dir) {
  const auto start = std::chrono::steady_clock::now();
  const tradevane::Recorded recorded =
      tradevane::recordScore(dir.path() / "data" / "tradevane",
                             Score{20260100, 30, 123456, "bench", "2026-12-14 12:00", 0, ""});
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return recorded.saved ? ms : -1;
}

}  // namespace

int main() {
  bool ok = true;
  std::printf("%9s %-9s %10s %12s %12s %10s\n", "lines", "table", "size KB", "--scores ms",
              "peak KB", "record ms");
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
      const long sizeKb =
          static_cast<long>(std::filesystem::file_size(folder / "scores.tsv") / 1024);
      const Run run = scores(dir);
      const double record = recordMs(dir);
      std::printf("%9d %-9s %10ld %12.1f %12ld %10.1f\n", lines, distinct ? "distinct" : "one",
                  sizeKb, run.ms, run.peakKb, record);
      if (lines == 100000) ok = ok && run.ms < 100;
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
