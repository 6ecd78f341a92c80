/*
 * Unties iostream from C stdio before any output, then makes runProgram's result the exit status.
 */
#include <iostream>

#include "cli/Main.h"

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  return tradevane::runProgram(argc, argv);
}
