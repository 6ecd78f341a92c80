// Plays the full-screen board on arbitrary bytes as keys, in a working
// directory of its own with a saved game to continue, and draws it after every
// key on a canvas whose size the first two bytes choose (small ones included).
// A save with `q` must read back as the game that was saved.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "fullscreen/Board.h"
#include "fullscreen/View.h"
#include "game/SaveFile.h"

namespace {

namespace key = tradevane::fullscreen::key;

const std::filesystem::path& workDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tradevane-board-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// A few bytes stand for the keys that are not characters.
int keyOf(std::uint8_t byte) {
  switch (byte) {
    case 0x01:
      return key::kUp;
    case 0x02:
      return key::kDown;
    case 0x03:
      return key::kHome;
    case 0x04:
      return key::kEnd;
    case 0x05:
      return key::kPageUp;
    case 0x06:
      return key::kPageDown;
    case '\r':
    case '\n':
      return key::kEnter;
    case 0x1b:
      return key::kEscape;
    case 0x7f:
      return key::kBackspace;
    default:
      return byte;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string saveFile = (workDir() / "Tradevane-Save.txt").string();
  {
    std::ostringstream sink;
    tradevane::Game saved(sink);
    saved.day = 4;
    saved.stocks[2]->setOwned(10.25);
    std::ofstream(saveFile, std::ios::binary | std::ios::trunc) << tradevane::saveFileText(saved);
  }
  const int width = 60 + data[0] % 100, height = 18 + data[1] % 40;

  std::ostream nowhere(nullptr);
  tradevane::Game game(nowhere);
  game.saveFile = saveFile;
  std::srand(1);
  // Every other input offers a short challenge, which '3' begins.
  std::optional<tradevane::ChallengeOffer> offer;
  if (data[0] & 1) {
    offer = tradevane::offerPractice(tradevane::Challenge{data[1], 1 + data[0] % 4},
                                     workDir() / "data", false);
  }
  tradevane::fullscreen::Board board(game, offer);
  board.resize(width, height);
  for (std::size_t i = 2; i < size && !board.finished(); ++i) {
    board.press(keyOf(data[i]));
    tradevane::fullscreen::Canvas canvas(width, height);
    drawBoard(board, canvas);
  }
  if (board.saved()) {
    // The game played, free or the challenge, reads back as it was saved.
    const tradevane::Game& played = board.game();
    std::ostringstream sink;
    tradevane::Game loaded(sink, played.rules);
    loaded.saveFile = played.saveFile;
    if (tradevane::readSaveFile(loaded).status != tradevane::LoadOutcome::Status::kLoaded)
      std::abort();
    if (tradevane::saveFileText(loaded) != tradevane::saveFileText(played)) std::abort();
  }
  return 0;
}
