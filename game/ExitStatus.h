#ifndef TRADEVANE_GAME_EXITSTATUS_H_
#define TRADEVANE_GAME_EXITSTATUS_H_

namespace tradevane {

// The exit statuses of the game and the league server, named once.
namespace exit_status {
inline constexpr int kDone = 0;
// The program could not do what it was asked: a file, a database or a
// server that failed it.
inline constexpr int kFailed = 1;
// A command line that asks for what cannot be done, or a terminal that
// cannot play what was asked.
inline constexpr int kMisused = 2;
// A fault of the program's own (EX_SOFTWARE).
inline constexpr int kInternalError = 70;
// Ended by `signal`, as a shell reports it.
constexpr int bySignal(int signal) { return 128 + signal; }
}  // namespace exit_status

}  // namespace tradevane

#endif  // TRADEVANE_GAME_EXITSTATUS_H_
