// Where a player's files go: the XDG base directories, absolute paths only.

#include "game/Places.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tradevane::testing {
namespace {

// Sets an environment variable for a test's life (unset: none).
class Setting {
 public:
  // Keeps the name as a bare pointer, so it must outlive the object. The old value is copied
  // before the change, because setenv and unsetenv may invalidate what getenv returned.
  Setting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // A variable that was unset before is removed again, not left as an empty string.
  ~Setting() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the same variable a second time, perhaps over a later setting.
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlacesTest, FoldersFollowTheXdgVariablesThenHome) {
  const struct {
    const char* data;
    const char* config;
    const char* home;
    std::string dataFolder, configFolder;  // empty: none, with a problem
  } cases[] = {
      {"/x/data", "/x/config", "/home/ann", "/x/data/tradevane", "/x/config/tradevane"},
      {nullptr, nullptr, "/home/ann", "/home/ann/.local/share/tradevane",
       "/home/ann/.config/tradevane"},
      {"relative/data", "", "/home/ann", "/home/ann/.local/share/tradevane",
       "/home/ann/.config/tradevane"},
      {nullptr, "/x/config", "relative", "", "/x/config/tradevane"},
      {nullptr, nullptr, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // These last for one pass and are undone in reverse order, so each case starts from the
    // environment the test found.
    const Setting data("XDG_DATA_HOME", c.data), config("XDG_CONFIG_HOME", c.config),
        home("HOME", c.home);
    const Folder dataFound = dataFolder(), configFound = configFolder();
    EXPECT_EQ(dataFound.path.string(), c.dataFolder) << (c.data ? c.data : "unset");
    // Path and problem exclude each other: a problem is given exactly when there is no folder.
    EXPECT_EQ(dataFound.problem.empty(), !c.dataFolder.empty());
    EXPECT_EQ(configFound.path.string(), c.configFolder) << (c.config ? c.config : "unset");
    EXPECT_EQ(configFound.problem.empty(), !c.configFolder.empty());
  }
  const Setting home("HOME", nullptr), config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(configFolder().problem, "neither XDG_CONFIG_HOME nor HOME is an absolute path");
}

TEST(PlacesTest, ThePlayersNameIsOneFieldOfTheTable) {
  const struct {
    const char* user;
    // A tab, line feed or carriage return each becomes one blank, so "a\tb\nc\r" gives "a b c ";
    // unset and empty both give "player".
    std::string name;
  } cases[] = {{"ann", "ann"}, {nullptr, "player"}, {"", "player"}, {"a\tb\nc\r", "a b c "}};
  for (const auto& c : cases) {
    const Setting user("USER", c.user);
    EXPECT_EQ(playerName(), c.name);
  }
}

}  // namespace
}  // namespace tradevane::testing
