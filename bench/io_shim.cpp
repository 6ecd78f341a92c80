// Preloaded into the game and the baseline by the session benchmark, never
// into a game that is played. It counts the write calls made on standard
// output and reports them at exit with the peak resident memory of the
// program (VmHWM: its own, not that of the benchmark it was forked from).
// When TRADEVANE_BENCH_CLOCK is set, time() returns that second, so that the
// game's generator is seeded as the benchmark expects.

#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long outputWrites = 0;

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

long peakResidentKb() {
  long kb = -1;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
  }
  return kb;
}

// Writes "<write calls> <peak kB>" to the file named by TRADEVANE_BENCH_REPORT
// at exit.
struct Report {
  ~Report() {
    const char* path = std::getenv("TRADEVANE_BENCH_REPORT");
    if (path == nullptr) return;
    if (std::FILE* file = std::fopen(path, "w")) {
      std::fprintf(file, "%ld %ld\n", outputWrites, peakResidentKb());
      std::fclose(file);
    }
  }
} report;

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == 1) ++outputWrites;
  return real(fd, data, size);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (fd == 1) ++outputWrites;
  return real(fd, parts, count);
}

time_t time(time_t* out) {
  static const auto real = next<time_t (*)(time_t*)>("time");
  const char* clock = std::getenv("TRADEVANE_BENCH_CLOCK");
  if (clock == nullptr) return real(out);
  const time_t now = static_cast<time_t>(std::strtoll(clock, nullptr, 10));
  if (out != nullptr) *out = now;
  return now;
}

}  // extern "C"
