#include "league/Store.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <thread>

#include "league/Names.h"
#include "league/Secrets.h"
#include "league/Sql.h"

namespace tradevane::league {

std::string heldText(const std::array<double, Max>& held) {
  std::string text;
  for (const double shares : held) {
    char number[64];
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out.
    const auto written = std::to_chars(number, number + sizeof number, shares);
    if (!text.empty()) text += ' ';
    text.append(number, written.ptr);
  }
  return text;
}

std::string heldBytes(const std::array<double, Max>& held) {
  static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
  std::string bytes(1, kHeldForm);
  for (std::size_t slot = 0; slot < Max; ++slot) {
    if (!(held[slot] > 0)) continue;
    bytes += static_cast<char>(slot);
    const auto bits = std::bit_cast<std::uint64_t>(held[slot]);
    for (std::size_t i = 0; i < 8; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  return bytes;
}

std::optional<std::array<double, Max>> heldOfBytes(std::string_view bytes) {
  if (bytes.empty() || bytes.front() != kHeldForm || (bytes.size() - 1) % 9 != 0)
    return std::nullopt;
  std::array<double, Max> held{};
  int last = -1;
  for (std::size_t at = 1; at < bytes.size(); at += 9) {
    const int slot = static_cast<unsigned char>(bytes[at]);
    if (slot <= last || slot >= Max) return std::nullopt;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
      bits |= std::uint64_t{static_cast<unsigned char>(bytes[at + 1 + i])} << (8 * i);
    const auto shares = std::bit_cast<double>(bits);
    if (!(shares > 0)) return std::nullopt;
    held[static_cast<std::size_t>(slot)] = shares;
    last = slot;
  }
  return held;
}

std::optional<std::array<double, Max>> parseHeld(std::string_view text) {
  std::array<double, Max> held{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t slot = 0; slot < Max; ++slot) {
    if (slot > 0) {
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
    const auto read = std::from_chars(at, end, held[slot]);
    // Written as !(x >= 0) so that NaN is refused along with negative numbers; x < 0 would let it
    // through.
    if (read.ec != std::errc() || !(held[slot] >= 0)) return std::nullopt;
    at = read.ptr;
  }
  if (at != end) return std::nullopt;
  return held;
}

void setUpSchema(const SchemaDatabase& database) {
  const std::string version = std::to_string(kSchemaVersion);
  if (database.empty) {
    database.script(
        sql::schema(database.key, database.bytes, database.bytesConstant("01")).c_str());
    database.first(sql::kSetSchemaVersion, {std::string_view(version)});
    const std::string key = newSecret();
    database.first(sql::kSetMarketKey, {std::string_view(key)});
    return;
  }
  const std::string found = database.first(sql::kSchemaVersion, {});
  int older = 0;
  const bool whole = std::from_chars(found.data(), found.data() + found.size(), older).ptr ==
                     found.data() + found.size();
  if (whole && older >= kOldestSchemaVersion && older < kSchemaVersion) {
    if (older < 4) {
      database.script(sql::kRegistrationsTable);
      const std::vector<Player> players = database.players();
      const std::vector<std::string> keys = renamedKeys(players);
      database.first(sql::kClearNameKeys, {});
      for (std::size_t i = 0; i < players.size(); ++i)
        database.first(sql::kSetNameKey, {std::string_view(keys[i]), players[i].id});
    }
    if (older < 5) {
      database.script(sql::kRoundSchedules);
      database.script(sql::kDocumentsTable);
    }
    database.script(sql::kPrivateRoundsTable);
    if (older < 6) {
      // Each run's holdings from their text to their bytes: a text that
      // cannot be read fails the whole change, and the database stays as it
      // was.
      const std::string form = database.bytesConstant("01");
      database.script(sql::heldAsBytes(database.bytes, form).c_str());
      for (const auto& [run, text] : database.rows(sql::kHeldTexts)) {
        const std::optional<std::array<double, Max>> held = parseHeld(text);
        if (!held)
          throw StoreError("run " + std::to_string(run) + "'s holdings cannot be read: " + text);
        const std::string bytes = heldBytes(*held);
        database.first(sql::kSetHeld, {Bytes{bytes}, run});
      }
      database.script(sql::kDropHeldTexts);
    }
    database.first(sql::kUpdateSchemaVersion, {std::string_view(version)});
  } else if (found != version) {
    throw StoreError("the database's schema is version " +
                     (found.empty() ? std::string("unknown") : found) +
                     "; this server reads version " + version);
  }
}

Round roundRead(std::int64_t day, std::int64_t opens, std::int64_t dayLength,
                const Schedule& schedule) {
  Round round{static_cast<int>(day), schedule};
  if (opens >= 0) {
    round.schedule.opens = std::chrono::minutes(opens);
    round.schedule.dayLength = std::chrono::seconds(dayLength);
  }
  return round;
}

PrivateRound privateRoundRead(std::string_view code, std::int64_t owner, std::int64_t made,
                              std::string date, std::int64_t opens, std::int64_t dayLength,
                              int days) {
  return {std::string(code), owner, made, std::move(date),
          Schedule{std::chrono::minutes(opens), std::chrono::seconds(dayLength), days}};
}

bool raiseWrites(const std::optional<Round>& kept, int day, const Schedule& schedule) {
  if (!kept) return day >= 1 && day <= schedule.days;
  return day > kept->day && kept->schedule == schedule;
}

std::vector<std::string> renamedKeys(const std::vector<Player>& players) {
  std::vector<std::string> keys;
  std::set<std::string> taken;
  for (const Player& player : players) {
    std::string key = nameKey(player.name);
    // If players 4 and 9 share the key K, player 4 keeps K and player 9 gets K#9. This relies on
    // the list being in id order.
    if (!taken.insert(key).second) {
      key += '#';
      key += std::to_string(player.id);
    }
    keys.push_back(key);
  }
  return keys;
}

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace tradevane::league
