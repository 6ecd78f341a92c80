#include "fullscreen/Terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "fullscreen/Board.h"
#include "fullscreen/Status.h"
#include "fullscreen/View.h"
#include "game/ExitStatus.h"

namespace tradevane::fullscreen {
namespace {

volatile std::sig_atomic_t caughtSignal = 0;

using exit_status::kInternalError;
using exit_status::kMisused;

extern "C" void catchSignal(int signal) { caughtSignal = signal; }

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Catches the signals that end the game, so that the terminal is given back
// before the process ends; restores the old handlers when it goes. They and
// SIGWINCH stay blocked but while the game waits for a key (waitMask), so
// that none can slip in between the check for it and the wait.
class SignalCatcher {
 public:
  SignalCatcher() {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = catchSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a signal wakes the wait for a key
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGWINCH);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &action, &old_[i]);
      sigaddset(&blocked, kEndingSignals[i]);
    }
    sigprocmask(SIG_BLOCK, &blocked, &oldMask_);
    waitMask_ = oldMask_;
    sigdelset(&waitMask_, SIGWINCH);
    for (const int signal : kEndingSignals) sigdelset(&waitMask_, signal);
  }
  ~SignalCatcher() {
    sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      sigaction(kEndingSignals[i], &old_[i], nullptr);
  }
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  const sigset_t* waitMask() const { return &waitMask_; }

 private:
  struct sigaction old_[std::size(kEndingSignals)]{};
  sigset_t oldMask_{};
  sigset_t waitMask_{};
};

// The locale that the environment set writes UTF-8.
bool localeWritesUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Colour where the terminal has it and NO_COLOR does not say otherwise.
bool wantColour() {
  const char* noColour = std::getenv("NO_COLOR");
  return has_colors() && (noColour == nullptr || *noColour == '\0');
}

int boardKey(int key) {
  switch (key) {
    case KEY_UP:
      return key::kUp;
    case KEY_DOWN:
      return key::kDown;
    case KEY_HOME:
      return key::kHome;
    case KEY_END:
      return key::kEnd;
    case KEY_PPAGE:
      return key::kPageUp;
    case KEY_NPAGE:
      return key::kPageDown;
    case KEY_ENTER:
    case '\n':
    case '\r':
      return key::kEnter;
    case 27:
      return key::kEscape;
    case KEY_BACKSPACE:
    case 127:
    case 8:
      return key::kBackspace;
    default:
      return key;
  }
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "SIGHUP";
  }
}

}  // namespace

CursesSession::CursesSession(std::FILE* out, std::FILE* in)
    : guard_(fileno(in), fileno(out)), screen_(newterm(nullptr, out, in)) {
  if (screen_ == nullptr) return;
  guard_.arm();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
}

CursesSession::~CursesSession() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
}

TerminalFit checkTerminal(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return TerminalFit::kUnknown;
  // Some terminals (TERM=dumb) can only write on, line after line.
  // ("cup" is a string capability, so the answer is the string or nothing.)
  const bool moves = tigetstr(const_cast<char*>("cup")) != nullptr;
  del_curterm(cur_term);
  return moves ? TerminalFit::kFits : TerminalFit::kCannotMoveTheCursor;
}

namespace {

// Plays until the board is finished, a signal ends the game or the input
// ends; whether the input ended.
bool playUntilTheEnd(Board& board, const sigset_t* waitMask) {
  const bool colour = wantColour();
  const bool utf8 = localeWritesUtf8();
  if (colour) setUpColours();
  while (!board.finished() && caughtSignal == 0) {
    // A league's board counts down to its close and takes the next day then.
    board.tick(std::chrono::system_clock::now());
    if (board.finished()) break;
    Canvas canvas(COLS, LINES);
    drawBoard(board, canvas);
    erase();
    paint(canvas, colour, utf8);
    refresh();

    // Waits for a key; a signal (a resize among them) wakes the wait too,
    // and so does the league's answer to a request out. A countdown wakes it
    // each second.
    pollfd waited[2] = {{STDIN_FILENO, POLLIN, 0}, {board.leagueAnswerReady(), POLLIN, 0}};
    const pollfd& input = waited[0];
    const timespec second{1, 0};
    const int ready = ::ppoll(waited, waited[1].fd >= 0 ? 2 : 1,
                              board.untilClose() ? &second : nullptr, waitMask);
    if (ready > 0 && waited[1].fd >= 0 && (waited[1].revents & POLLIN)) board.collect();
    board.resize(COLS, LINES);  // a small screen takes only the keys that leave
    bool sawKey = false;
    for (int key; !board.finished() && (key = getch()) != ERR;) {
      sawKey = true;
      if (key == KEY_RESIZE) {
        board.resize(COLS, LINES);
        continue;
      }
      board.press(boardKey(key));
    }
    // Readable with no key to take: the input has ended.
    if (ready > 0 && !sawKey && (input.revents & (POLLIN | POLLHUP | POLLERR))) return true;
  }
  return false;
}

}  // namespace

namespace {

// Why the terminals of standard input and output cannot show the board; none
// when they can. `option` is what the player typed for it.
std::optional<Ending> unfitTerminal(const std::string& option) {
  const std::string said = "tradevane: " + option;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return Ending{kMisused, said + " needs a terminal on standard input and output", true};
  // The environment's locale decides which characters the terminal shows, and
  // nothing else: every number is written and read with a point whatever it says.
  std::setlocale(LC_CTYPE, "");
  switch (checkTerminal(STDOUT_FILENO)) {
    case TerminalFit::kFits:
      return std::nullopt;
    case TerminalFit::kUnknown:
      return Ending{kMisused, said + " cannot drive this terminal (TERM)", true};
    case TerminalFit::kCannotMoveTheCursor:
      return Ending{kMisused, said + " needs a terminal that can move the cursor (TERM)", true};
  }
  return std::nullopt;
}

// Plays `board` with curses until it finishes; the ending when something else
// ended it first (an exception, a signal, the end of the input), in which case
// `lost` says what was lost.
std::optional<Ending> playToTheEnd(Board& board, const SignalCatcher& signals,
                                   const std::string& option, const std::string& lost) {
  bool inputEnded = false;
  try {
    const CursesSession session(stdout, stdin);
    if (!session.started())
      return Ending{kMisused, "tradevane: " + option + " cannot drive this terminal (TERM)", true};
    inputEnded = playUntilTheEnd(board, signals.waitMask());
  } catch (const std::exception& error) {
    // The session has given the terminal back by now, so the line can be read.
    return Ending{kInternalError,
                  std::string("tradevane: internal error: ") + error.what() + ": " + lost, true};
  }
  if (caughtSignal != 0)
    return Ending{exit_status::bySignal(caughtSignal),
                  std::string("tradevane: ") + signalName(caughtSignal) + ": " + lost, true};
  if (inputEnded) return Ending{0, "End of input: " + lost};
  return std::nullopt;
}

}  // namespace

Ending playFullScreen(Game& game, std::optional<ChallengeOffer> offer) {
  const std::string option = offer && offer->startAtOnce ? "--challenge" : "--full-screen";
  if (std::optional<Ending> unfit = unfitTerminal(option)) return *unfit;
  const SignalCatcher signals;
  Board board(game, std::move(offer));
  if (std::optional<Ending> cut = playToTheEnd(board, signals, option, "the game was not saved."))
    return *cut;
  // A finished challenge's line to share, under the words of the ending.
  std::string share;
  if (board.challengeEnd()) {
    // Appended rather than "\n" + ..., which GCC 12 warns of wrongly (-Wrestrict).
    share = '\n';
    share += shareLine(*board.offer(), board.game(), board.challengeEnd()->hindsight.judgement,
                       localeWritesUtf8());
  }
  if (board.saved()) return {0, board.status() + "." + share};
  // A finished challenge whose save failed still has its score.
  if (const auto& end = board.challengeEnd(); end && end->recorded.saved)
    return {0, "Score recorded; the game was not saved." + share};
  // Left with x: in its mode's words (a challenge keeps each day's end).
  if (board.leftUnsaved()) return {0, std::string(board.mode().leftStatus) + "." + share};
  return {0, "Left without saving." + share};
}

namespace {

// Plays a league's board to its end.
Ending playLeagueBoard(Board& board, const SignalCatcher& signals) {
  if (std::optional<Ending> cut =
          playToTheEnd(board, signals, "--league", "every trade made is the league's."))
    return *cut;
  return {0, board.status() + "."};
}

}  // namespace

Ending playLeague(LeagueDays& league, const LeagueRun& told,
                  const std::optional<LeaguePast>& past) {
  if (std::optional<Ending> unfit = unfitTerminal("--league")) return *unfit;
  const SignalCatcher signals;
  Board board(league, told, past);
  return playLeagueBoard(board, signals);
}

Ending playLeagueWhenOpen(LeagueDays& league, const std::string& date,
                          std::chrono::system_clock::time_point opens) {
  if (std::optional<Ending> unfit = unfitTerminal("--league")) return *unfit;
  const SignalCatcher signals;
  Board board(league, date, opens);
  return playLeagueBoard(board, signals);
}

}  // namespace tradevane::fullscreen
