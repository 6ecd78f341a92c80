#ifndef TRADEVANE_FULLSCREEN_CRASHGUARD_H_
#define TRADEVANE_FULLSCREEN_CRASHGUARD_H_

#include <csignal>
#include <iterator>

namespace tradevane::fullscreen {

// Once armed and while it lives, a signal that ends the process by a fault
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) first gives the terminal back as
// it was before curses took it (its modes, the normal screen, the cursor
// shown), then hands the signal to the handler from before (the default, which
// ends the process as it would have, or a sanitizer's). The handler does only
// what is safe in a signal handler. One at a time.
class CrashGuard {
 public:
  // Made before curses takes the terminal: keeps its modes.
  CrashGuard(int inFd, int outFd);
  ~CrashGuard();
  CrashGuard(const CrashGuard&) = delete;
  CrashGuard& operator=(const CrashGuard&) = delete;

  // Once curses has set the terminal up: takes its words for the normal
  // screen and the cursor, and catches the faults.
  void arm();

  static constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

 private:
  bool armed_ = false;
};

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_CRASHGUARD_H_
