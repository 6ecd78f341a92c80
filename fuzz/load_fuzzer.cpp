// Feeds arbitrary bytes to the save file loader. A file is either rejected
// with the number of a line that exists or can be the next one, or it loads,
// and then saving the loaded game and loading that again changes nothing.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/SaveFile.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

int countLines(const std::string& text) {
  int lines = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tradevane::ParsedSave parsed = tradevane::parseSaveFile(text);
  if (!parsed.game) {
    check(parsed.badLine >= 1 && parsed.badLine <= tradevane::kSaveFileLines &&
          parsed.badLine <= countLines(text) + 1);
    return 0;
  }
  std::ostringstream sink;
  tradevane::Game game(sink);
  tradevane::applySavedGame(*parsed.game, game);
  const std::string saved = tradevane::saveFileText(game);
  const tradevane::ParsedSave reparsed = tradevane::parseSaveFile(saved);
  check(reparsed.game.has_value());
  tradevane::Game reloaded(sink);
  tradevane::applySavedGame(*reparsed.game, reloaded);
  check(tradevane::saveFileText(reloaded) == saved);
  return 0;
}
