// The built game on a pseudo-terminal, typed at as a person would: each key
// is typed only once its prompt is on the screen, which shows that the game
// flushed the prompt before it waited.

#include <gtest/gtest.h>

#include <string>

#include "tests/Session.h"

namespace tradevane::testing {
namespace {

TEST(TerminalTest, EachPromptIsShownBeforeTheGameWaitsForItsKey) {
  TempDir dir;
  Terminal terminal(Launch(dir.path()));
  ASSERT_TRUE(terminal.started());
  const struct {
    const char* prompt;
    const char* keys;
  } steps[] = {
      {"(2)Continue Game\r\n", "1"},
      {"DAY 1\r\n", nullptr},
      {"Select from the options:", "2"},
      {"Select the Stock:", "1"},
      {"Selected stock is Witchcraft Company inc.\r\nSet the trade amount:", "10"},
      {"Transition was succeed\r\n", nullptr},
      {"Select from the options:", "5"},
      {"Company Name:\t\tWitchcraft Company inc.\r\n", nullptr},
      {"Owned Stock by player:\t\t10\r\nCurrent Balance is 90010\r\n", nullptr},
      {"Select from the options:", "6"},
      {"Saved.\r\n", nullptr},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(terminal.waitForOutput(step.prompt))
        << "never shown: " << step.prompt << "\nscreen:\n"
        << terminal.output();
    if (step.keys != nullptr) terminal.type(std::string(step.keys) + "\r");
  }
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Tradevane-Save.txt"));
}

}  // namespace
}  // namespace tradevane::testing
