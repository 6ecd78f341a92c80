#ifndef TRADEVANE_CLI_MAIN_H_
#define TRADEVANE_CLI_MAIN_H_

namespace tradevane {

// The whole program: parses the command line and plays the game on standard
// input and output. Returns the exit status: 0 when the game ends (or after
// --help and --version), 1 when standard output could not be written (said
// once on standard error), 2 when the command line is wrong (one line naming
// the problem, then a hint at --help, on standard error).
int runProgram(int argc, char* argv[]);

}  // namespace tradevane

#endif  // TRADEVANE_CLI_MAIN_H_
