#ifndef TRADEVANE_TESTS_NEEDSBOARD_H_
#define TRADEVANE_TESTS_NEEDSBOARD_H_

// For the tests that play the built game's full-screen board: a game built
// without curses has none, and says so (CommandLineTest checks its words).

#include <gtest/gtest.h>

#ifdef TRADEVANE_FULL_SCREEN
#define TRADEVANE_SKIP_WITHOUT_BOARD() static_cast<void>(0)
#else
#define TRADEVANE_SKIP_WITHOUT_BOARD() \
  GTEST_SKIP() << "the game was built without curses (./setup tests installs it)"
#endif

#endif  // TRADEVANE_TESTS_NEEDSBOARD_H_
