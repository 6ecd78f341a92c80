// Plays a whole game on arbitrary bytes as the keyboard, in a working
// directory of its own, so Save&Exit and Continue Game run for real. The game
// must end on its own, and write no more than a bounded amount per byte read.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/Console.h"
#include "fuzz/WorkFolder.h"
#include "game/Game.h"

namespace {

// The largest screen (the stock list) is about 4 KB and takes two keys.
constexpr std::size_t kOutputPerByte = 4096;
constexpr std::size_t kOutputConstant = 8192;

// A saved game for Continue Game to load: a few trades and days into a game.
const char* const kSavedGameInput = "1\n2\n3\n10.5\n4\n3\n3\n0.25\n2\n12\n1\n4\n6\n";

const std::filesystem::path& workDir() {
  static const tradevane::fuzz::WorkFolder folder("tradevane-fuzz-XXXXXX");
  return folder.path();
}

// Plays `input` on a game whose account writes to `out` too.
void playOnce(tradevane::Game& game, const std::string& input, std::ostream& out) {
  std::istringstream in(input);
  if (tradevane::play(game, in, out) != 0) std::abort();
}

const std::string& savedGame() {
  static const std::string text = [] {
    std::ostringstream out;
    tradevane::Game game(out);
    game.saveFile = (workDir() / "seed-save.txt").string();
    std::srand(1);
    playOnce(game, kSavedGameInput, out);
    std::ifstream file(game.saveFile, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string saveFile = (workDir() / "Tradevane-Save.txt").string();
  std::ofstream(saveFile, std::ios::binary | std::ios::trunc) << savedGame();

  std::ostringstream out;
  tradevane::Game game(out);
  game.saveFile = saveFile;
  std::srand(1);
  playOnce(game, std::string(reinterpret_cast<const char*>(data), size), out);
  if (out.str().size() > kOutputPerByte * size + kOutputConstant) std::abort();
  return 0;
}
