#include "fullscreen/CrashGuard.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace tradevane::fullscreen {
namespace {

// What the handler needs, copied out beforehand: it may neither allocate nor
// ask curses.
struct GiveBack {
  int inFd = -1, outFd = -1;
  bool haveModes = false;
  termios modes{};
  char sequence[128] = {};  // leaves the alternate screen, shows the cursor
  std::size_t length = 0;
  struct sigaction previous[std::size(CrashGuard::kFaults)]{};  // the handlers before
};
GiveBack giveBack;

// Appends a string capability of the current terminal, when it has one that
// fits. (Asked only for string capabilities, tigetstr answers the string or
// nothing.)
void append(const char* capability) {
  const char* text = tigetstr(const_cast<char*>(capability));
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  if (giveBack.length + length > sizeof giveBack.sequence) return;
  std::memcpy(giveBack.sequence + giveBack.length, text, length);
  giveBack.length += length;
}

extern "C" void giveTerminalBack(int signal, siginfo_t* info, void*) {
  if (giveBack.haveModes) ::tcsetattr(giveBack.inFd, TCSANOW, &giveBack.modes);
  if (giveBack.length > 0) {
    const ssize_t written = ::write(giveBack.outFd, giveBack.sequence, giveBack.length);
    static_cast<void>(written);
  }
  // The handler from before takes the signal over (the default's end, or a
  // sanitizer's report): a fault comes again once this returns, a signal
  // that was sent is sent again.
  for (std::size_t i = 0; i < std::size(CrashGuard::kFaults); ++i)
    if (CrashGuard::kFaults[i] == signal) ::sigaction(signal, &giveBack.previous[i], nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

}  // namespace

CrashGuard::CrashGuard(int inFd, int outFd) {
  giveBack = GiveBack{};
  giveBack.inFd = inFd;
  giveBack.outFd = outFd;
  giveBack.haveModes = ::tcgetattr(inFd, &giveBack.modes) == 0;
}

void CrashGuard::arm() {
  append("rmcup");
  append("cnorm");
  struct sigaction action {};
  action.sa_sigaction = giveTerminalBack;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  for (std::size_t i = 0; i < std::size(kFaults); ++i)
    sigaction(kFaults[i], &action, &giveBack.previous[i]);
  armed_ = true;
}

CrashGuard::~CrashGuard() {
  if (!armed_) return;
  for (std::size_t i = 0; i < std::size(kFaults); ++i)
    sigaction(kFaults[i], &giveBack.previous[i], nullptr);
}

}  // namespace tradevane::fullscreen
