/*
 * Finds a player's folders, name and local time from environment variables and the system clock.
 * Folders are only worked out here, not created.
 */
#include "game/Places.h"

#include <cstdlib>
#include <ctime>

namespace tradevane {

namespace {

// $variable/tradevane, or ~/fallback/tradevane.
Folder xdgFolder(const char* variable, const char* fallback) {
  const char* set = std::getenv(variable);
  // An empty or relative value is treated like an unset one and falls through to HOME.
  if (set != nullptr && set[0] == '/') return {std::filesystem::path(set) / "tradevane", ""};
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return {std::filesystem::path(home) / fallback / "tradevane", ""};
  return {{}, std::string("neither ") + variable + " nor HOME is an absolute path"};
}

}  // namespace

Folder dataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

Folder configFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string playerName() {
  const char* user = std::getenv("USER");
  // An empty USER counts as none, so the name is never empty.
  std::string name = user != nullptr && user[0] != '\0' ? user : "player";
  for (char& c : name)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return name;
}

std::string localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  // With a four-digit year the text takes 16 characters and a terminator, which fit the buffer;
  // strftime returns 0 when they do not.
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, length);
}

}  // namespace tradevane
