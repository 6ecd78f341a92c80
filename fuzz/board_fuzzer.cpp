// Plays the full-screen board on arbitrary bytes as keys, in a working
// directory of its own with a saved game to continue, and draws it after every
// key on a canvas whose size the second and third bytes choose, from 1x1 up.
// The first chooses the kind of game: free play, a short challenge, or a
// league's round against a stand-in server that answers as the bytes say
// (and whose clock a byte moves on). A save with `q` must read back as the
// game that was saved.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "fullscreen/Board.h"
#include "fullscreen/View.h"
#include "fuzz/WorkFolder.h"
#include "game/LeagueDays.h"
#include "game/SaveFile.h"

namespace {

namespace key = tradevane::fullscreen::key;

const std::filesystem::path& workDir() {
  static const tradevane::fuzz::WorkFolder folder("tradevane-board-fuzz-XXXXXX");
  return folder.path();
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

using Clock = std::chrono::system_clock;
const Clock::time_point kNoon = Clock::time_point(std::chrono::hours(24 * 20'000 + 12));

// A league's server that answers each request at once: the run as it was
// (for a trade, with the trade made when the shares and the cash allow), a
// refusal, or no answer, as the byte last pressed says; the next day when
// asked for one.
class StandInLeague : public tradevane::LeagueDays {
 public:
  explicit StandInLeague(const tradevane::LeagueRun& told) : run_(told) {}
  void sendTrade(const tradevane::LeagueRun& run, const tradevane::DayTrade& trade) override {
    tradevane::LeagueRun after = run;
    const auto slot = static_cast<std::size_t>(trade.slot);
    const double cost = after.prices[slot] * trade.shares;
    if (trade.buying && cost <= after.cash) {
      after.cash -= cost;
      after.held[slot] += trade.shares;
    } else if (!trade.buying && trade.shares <= after.held[slot]) {
      after.cash += cost;
      after.held[slot] -= trade.shares;
    }
    reply(after);
  }
  void askNextDay(const tradevane::LeagueRun& run) override {
    tradevane::LeagueRun next = run;
    next.day = run.day + 1;
    next.finished = next.day > next.days;
    for (double& price : next.prices) price *= 1.01;
    next.closes = run.closes + std::chrono::minutes(7);
    reply(next);
  }
  void askToJoin() override { reply(run_); }
  std::optional<tradevane::LeagueAnswer> answer() override {
    std::optional<tradevane::LeagueAnswer> given = std::move(pending_);
    pending_.reset();
    return given;
  }
  std::uint8_t mood = 0;  // the byte last pressed

 private:
  void reply(const tradevane::LeagueRun& run) {
    using Outcome = tradevane::LeagueAnswer::Outcome;
    if (mood % 5 == 3) {
      pending_ = tradevane::LeagueAnswer{Outcome::kRefused, std::nullopt, "refused", {}};
    } else if (mood % 5 == 4) {
      pending_ = tradevane::LeagueAnswer{Outcome::kUnreachable, std::nullopt, "unreachable", {}};
    } else {
      pending_ = tradevane::LeagueAnswer{Outcome::kAnswered, run, "", {}};
    }
  }
  tradevane::LeagueRun run_;
  std::optional<tradevane::LeagueAnswer> pending_;
};

// A league's run on day `day` of 30, on the opening market, with a tip.
tradevane::LeagueRun leagueRun(int day) {
  std::ostringstream sink;
  const tradevane::Game opening(sink);
  tradevane::LeagueRun told;
  told.date = "2026-12-14";
  told.day = day;
  told.finished = day > told.days;
  told.cash = 100000;
  for (int slot = 0; slot < tradevane::Max; ++slot)
    told.prices[static_cast<std::size_t>(slot)] = opening.stocks[slot]->getvalue();
  told.tips[4] = {tradevane::Call::kRise, 2};
  told.records[0][2] = {7, 5};
  told.closes = kNoon + std::chrono::minutes(7);
  return told;
}

// Presses the keys, drawing after each; a byte 0x07 moves the clock on by a
// minute instead.
void play(tradevane::fullscreen::Board& board, const std::uint8_t* keys, std::size_t size,
          int width, int height, StandInLeague* league) {
  Clock::time_point now = kNoon;
  board.resize(width, height);
  for (std::size_t i = 0; i < size && !board.finished(); ++i) {
    if (league != nullptr) league->mood = keys[i];
    if (keys[i] == 0x07) {
      now += std::chrono::minutes(1);
      board.tick(now);
    } else {
      board.press(keyOf(keys[i]));
    }
    tradevane::fullscreen::Canvas canvas(width, height);
    drawBoard(board, canvas);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int width = 1 + data[1] % 200, height = 1 + data[2] % 70;
  if (data[0] % 3 == 2) {
    // A league's round: the stand-in's answers and the clock as the bytes
    // say; played at once, or counted down to first.
    const tradevane::LeagueRun told = leagueRun(1 + data[0] / 3 % 31);
    StandInLeague league(told);
    auto board = data[0] / 93 == 1 ? std::make_unique<tradevane::fullscreen::Board>(
                                         league, told.date, kNoon + std::chrono::minutes(2))
                                   : std::make_unique<tradevane::fullscreen::Board>(league, told);
    board->tick(kNoon);
    play(*board, data + 3, size - 3, width, height, &league);
    return 0;
  }
  const std::string saveFile = (workDir() / "Tradevane-Save.txt").string();
  {
    std::ostringstream sink;
    tradevane::Game saved(sink);
    saved.day = 4;
    saved.stocks[2]->setOwned(10.25);
    std::ofstream(saveFile, std::ios::binary | std::ios::trunc) << tradevane::saveFileText(saved);
  }
  std::ostream nowhere(nullptr);
  tradevane::Game game(nowhere);
  game.saveFile = saveFile;
  std::srand(1);
  // Free play, or a short challenge offered, which '3' begins.
  std::optional<tradevane::ChallengeOffer> offer;
  if (data[0] % 3 == 1) {
    offer = tradevane::offerPractice(tradevane::Challenge{data[1], 1 + data[0] % 4},
                                     workDir() / "data", false);
  }
  tradevane::fullscreen::Board board(game, offer);
  play(board, data + 3, size - 3, width, height, nullptr);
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
