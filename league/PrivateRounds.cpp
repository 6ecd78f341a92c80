// Rounds among friends: made by a player, joined by their code, and told
// apart from the league's own, which are named by their dates.

#include <chrono>
#include <optional>
#include <string>

#include "game/Dates.h"
#include "game/Figures.h"
#include "league/League.h"
#include "league/Secrets.h"

namespace tradevane::league {

using Json = nlohmann::json;
using answers::answer;
using answers::kNoSuchRound;
using answers::refusal;
using requests::objectOf;

std::optional<PrivateRound> League::privateRound(const std::string& code) {
  {
    const std::scoped_lock lock(mutex_);
    if (const auto found = privateRounds_.find(code); found != privateRounds_.end())
      return found->second;
  }
  // None is not kept: a code is made only once it is in the store.
  std::optional<PrivateRound> read = store_.privateRound(code, schedule_.days);
  if (!read || !parseDate(read->date)) return std::nullopt;
  const std::scoped_lock lock(mutex_);
  constexpr std::size_t kPrivateRoundsKept = 4096;
  makeRoomFor(privateRounds_, code, kPrivateRoundsKept);
  privateRounds_.emplace(code, *read);
  return read;
}

League::Named League::named(const std::string& name) {
  if (const std::optional<Date> date = parseDate(name)) return {*date, rounds_.of(*date), false};
  if (!wire::isRoundCode(name)) return {Date{}, std::nullopt, true};
  const std::optional<PrivateRound> own = privateRound(name);
  if (!own) return {Date{}, std::nullopt, true};
  return {*parseDate(own->date), rounds_.of(*own), true};
}

bool League::admits(const std::string& name, const std::string& hash,
                    std::optional<Player>& player) {
  if (parseDate(name)) return true;
  if (hash.empty()) return false;
  if (!player) player = playerOf(hash);
  return player && store_.run(player->id, name).has_value();
}

Response League::joinPrivate(const Player& player, const std::string& code) {
  const Named asked = named(code);
  if (!asked.round) {
    if (privateRound(code)) return refusal(409, "the round " + code + " is over");
    return refusal(404, kNoSuchRound);
  }
  const int day = asked.round->day;
  if (day > schedule_.days) return refusal(409, "the round " + code + " is over");
  if (day == 0) {
    wire::RoundNotOpen notOpen;
    notOpen.date = code;
    notOpen.opens = dayOpens(asked.round->schedule, asked.date, 1);
    notOpen.error = "the round " + code + " opens at " + wire::timeText(notOpen.opens);
    return answer(409, wire::write(notOpen));
  }
  switch (store_.joinRound(player.id, code, day, kStartingCash, limits_.members)) {
    case Store::Joined::kJoined:
      break;
    case Store::Joined::kAlready:
      return refusal(409, "you have joined the round " + code + " already");
    case Store::Joined::kFull:
      return refusal(409, "the round " + code + " is full: it has its " +
                              std::to_string(limits_.members) + " players");
  }
  const std::optional<Run> run = store_.run(player.id, code);
  if (!run) return refusal(503, "the run just begun cannot be read; try again");
  return answer(201, wire::write(runOf(*run, asked, player.name)));
}

Response League::makeRound(const Player& player, const std::string& text) {
  std::string problem;
  const std::optional<Json> body = text.empty()
                                       ? std::optional<Json>(Json::object())
                                       : objectOf(text, {"startsIn", "dayLength"}, problem);
  if (!body) return refusal(400, problem);
  // A field's whole number of seconds from `least` to `most`; `fallback`
  // when it is not given.
  const auto seconds = [&](const char* field, std::chrono::seconds fallback,
                           std::chrono::seconds least,
                           std::chrono::seconds most) -> std::optional<std::chrono::seconds> {
    if (!body->contains(field)) return fallback;
    const Json& value = (*body)[field];
    // A number past 2^63, read as signed, would wrap: it is refused first.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() &&
         value.get<std::uint64_t>() > static_cast<std::uint64_t>(most.count())))
      return std::nullopt;
    const std::chrono::seconds read(value.get<std::int64_t>());
    if (read < least || read > most) return std::nullopt;
    return read;
  };
  const std::optional<std::chrono::seconds> startsIn =
      seconds("startsIn", kRoundStartsIn, std::chrono::seconds(0), limits_.furthestStart);
  if (!startsIn)
    return refusal(400, "\"startsIn\" is not a whole number of seconds from 0 to " +
                            std::to_string(limits_.furthestStart.count()));
  const std::optional<std::chrono::seconds> dayLength =
      seconds("dayLength", kRoundDayLength, limits_.shortestDay, limits_.longestDay);
  if (!dayLength)
    return refusal(400, "\"dayLength\" is not a whole number of seconds from " +
                            std::to_string(limits_.shortestDay.count()) + " to " +
                            std::to_string(limits_.longestDay.count()));
  const wire::Time now = now_();
  // It opens at a whole minute, as a date's round does.
  const wire::Time opens = std::chrono::ceil<std::chrono::minutes>(now + *startsIn);
  const std::chrono::sys_days date = std::chrono::floor<std::chrono::days>(opens);
  PrivateRound round{"", player.id, now.time_since_epoch().count(),
                     dateText(dateOfDayNumber(date.time_since_epoch().count())),
                     Schedule{std::chrono::duration_cast<std::chrono::minutes>(opens - date),
                              *dayLength, schedule_.days}};
  constexpr std::int64_t kADay = std::int64_t{24} * 60 * 60;
  // A code drawn twice, of 2^80, is drawn again.
  for (int tries = 0; tries < 3; ++tries) {
    round.code = newRoundCode();
    switch (store_.makeRound(round, round.made - kADay, limits_.roundsADay)) {
      case Store::Made::kMade:
        return answer(
            201, wire::write(wire::MadeRound{
                     round.code, opens, static_cast<int>(dayLength->count()), schedule_.days}));
      case Store::Made::kTooMany:
        return refusal(429, "at most " + std::to_string(limits_.roundsADay) +
                                " rounds made by one player in a day");
      case Store::Made::kCodeTaken:
        break;
    }
  }
  return refusal(503, "no new code could be kept; try again");
}

}  // namespace tradevane::league
