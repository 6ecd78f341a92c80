#include "league/League.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "game/DayTrades.h"
#include "game/Figures.h"
#include "league/KeyedDraws.h"
#include "league/Page.h"
#include "league/Secrets.h"

namespace tradevane::league {

namespace {

using Json = nlohmann::json;

// The most lines of each part of a date's table.
constexpr int kTableLines = 50;

Response refusal(int status, const std::string& message) {
  return {status, "application/json", errorBody(message)};
}

Response answer(int status, const Json& body) { return {status, "application/json", body.dump()}; }

// The first field of `object` that is not one of `known`; empty when none.
std::string unknownField(const Json& object, std::initializer_list<std::string_view> known) {
  for (const auto& [name, value] : object.items())
    if (std::find(known.begin(), known.end(), name) == known.end()) return name;
  return "";
}

// A request's body as a JSON object of no fields but `known`, or why it is
// not one.
std::optional<Json> objectOf(const std::string& body, std::initializer_list<std::string_view> known,
                             std::string& problem) {
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded()) {
    problem = "the body is not JSON";
    return std::nullopt;
  }
  if (!parsed.is_object()) {
    problem = "the body is not a JSON object";
    return std::nullopt;
  }
  if (const std::string unknown = unknownField(parsed, known); !unknown.empty()) {
    problem = "unknown field \"" + unknown + "\"";
    return std::nullopt;
  }
  return parsed;
}

// A whole number in [least, most] from a JSON value (most at most INT64_MAX).
std::optional<std::int64_t> wholeIn(const Json& value, std::int64_t least, std::int64_t most) {
  if (!value.is_number_integer()) return std::nullopt;
  // An unsigned number past the int64 range is past `most` too.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(most))
    return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < least || number > most) return std::nullopt;
  return number;
}

// The trades of a day's end as sent, checked for form (whether the rules
// allow them is the game's to say), or why they cannot be read.
std::optional<std::vector<DayTrade>> tradesOf(const Json& list, std::string& problem) {
  if (!list.is_array()) {
    problem = "\"trades\" is not a list";
    return std::nullopt;
  }
  if (list.size() > kMostTrades) {
    problem = "more than " + std::to_string(kMostTrades) + " trades in one day";
    return std::nullopt;
  }
  std::vector<DayTrade> trades;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& trade = list[i];
    const std::string which = "trade " + std::to_string(i + 1);
    if (!trade.is_object()) {
      problem = which + " is not an object";
      return std::nullopt;
    }
    if (const std::string unknown = unknownField(trade, {"company", "action", "shares"});
        !unknown.empty()) {
      problem = which;
      problem += ": unknown field \"" + unknown + "\"";
      return std::nullopt;
    }
    const auto company =
        trade.contains("company") ? wholeIn(trade["company"], 1, Max) : std::nullopt;
    if (!company) {
      problem = which + ": \"company\" is not a company (1 to " + std::to_string(Max) + ")";
      return std::nullopt;
    }
    const bool buying = trade.contains("action") && trade["action"] == "buy";
    if (!buying && !(trade.contains("action") && trade["action"] == "sell")) {
      problem = which + ": \"action\" is neither \"buy\" nor \"sell\"";
      return std::nullopt;
    }
    constexpr std::int64_t kMostShares = 1'000'000'000'000'000;
    const auto shares =
        trade.contains("shares") ? wholeIn(trade["shares"], 1, kMostShares) : std::nullopt;
    if (!shares) {
      problem = which + ": \"shares\" is not a whole number from 1";
      return std::nullopt;
    }
    trades.push_back({static_cast<int>(*company - 1), buying, static_cast<double>(*shares)});
  }
  return trades;
}

// The trades in the one form they are kept and compared in.
std::string tradesText(const std::vector<DayTrade>& trades) {
  Json list = Json::array();
  for (const DayTrade& trade : trades)
    list.push_back({{"company", trade.slot + 1},
                    {"action", trade.buying ? "buy" : "sell"},
                    {"shares", static_cast<std::int64_t>(trade.shares)}});
  return list.dump();
}

std::string refusalText(std::size_t index, Refusal why) {
  const std::string which = "trade " + std::to_string(index + 1) + ": ";
  switch (why) {
    case Refusal::kCash:
      return which + "not enough cash";
    case Refusal::kShares:
      return which + "not enough shares held";
    case Refusal::kAvailable:
      return which + "more shares than are available";
    case Refusal::kWholeShares:
      return which + "not a whole number of shares";
    case Refusal::kNone:
      break;
  }
  return which + "refused";
}

// A run's state as the player sees it: the day, the market with its news,
// the account.
Json stateOf(const Game& game, const std::string& date) {
  const Challenge& challenge = *game.rules.challenge();
  const bool over = game.rules.over(game.day);
  const Tips tips = over ? Tips{} : game.rules.tips(game.stocks, game.day);
  Json companies = Json::array();
  for (int slot = 0; slot < Max; ++slot) {
    const Stock& stock = *game.stocks[slot];
    const char* tip = tips[slot] == Tip::kRise   ? "rise"
                      : tips[slot] == Tip::kFall ? "fall"
                                                 : "none";
    companies.push_back({{"company", slot + 1},
                         {"name", stock.getName()},
                         {"industry", stock.getIndustry()},
                         {"price", stock.getvalue()},
                         {"move", stock.getDay_changePer()},
                         {"held", stock.getOwned()},
                         {"available", sharesAvailable(stock)},
                         {"tip", tip}});
  }
  return {{"date", date},
          {"day", game.day},
          {"days", challenge.days},
          {"finished", over},
          {"cash", game.player.getCash()},
          {"netWorth", netWorth(game)},
          {"companies", companies}};
}

}  // namespace

std::string nameProblem(std::string_view name) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(name[at]);
    const std::size_t size = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
    if (size == 0 || at + size > name.size()) return "the name is not UTF-8";
    char32_t code = size == 1 ? lead : lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
      const auto next = static_cast<unsigned char>(name[at + i]);
      if ((next & 0xC0) != 0x80) return "the name is not UTF-8";
      code = code << 6 | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return "the name is not UTF-8";
    // Controls (C0, DEL, C1), and the characters that change how text around
    // them shows: zero widths, direction marks and overrides, separators.
    const bool hidden = code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD ||
                        (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
                        (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF ||
                        (code >= 0xFFF9 && code <= 0xFFFB) || (code & 0xFFFE) == 0xFFFE;
    if (hidden) return "the name has a control or formatting character";
    at += size;
  }
  if (characters == 0) return "the name is empty";
  if (characters > kLongestName)
    return "the name is longer than " + std::to_string(kLongestName) + " characters";
  if (name.front() == ' ' || name.back() == ' ') return "the name begins or ends with a blank";
  return "";
}

std::string errorBody(const std::string& message) { return Json{{"error", message}}.dump(); }

std::string nameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

League::League(Store& store, std::function<Date()> today, RateLimit limit)
    : store_(store), today_(std::move(today)), marketKey_(store.marketKey()), limit_(limit) {
  if (const std::string problem = keyProblem(marketKey_); !problem.empty())
    throw std::invalid_argument(problem);
}

Rules League::rulesOf(const std::string& date) {
  const std::scoped_lock lock(drawsMutex_);
  auto found = draws_.find(date);
  if (found == draws_.end()) {
    // A few dates are played at once at most (today's, and yesterday's
    // finishing): the earliest goes first.
    constexpr std::size_t kDatesKept = 4;
    if (draws_.size() >= kDatesKept) draws_.erase(draws_.begin());
    found = draws_.emplace(date, std::make_shared<const KeyedDraws>(marketKey_, date, kLeagueDays))
                .first;
  }
  return Rules::drawnBy(kLeagueDays, found->second);
}

bool League::allowed(const std::string& key) {
  const Clock::time_point now = Clock::now();
  const std::scoped_lock lock(bucketsMutex_);
  // Buckets long full again are forgotten, so that the map stays small.
  constexpr std::size_t kMostBuckets = 100000;
  if (buckets_.size() >= kMostBuckets) {
    const auto full = std::chrono::duration<double>(limit_.burst / limit_.perSecond);
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.at > full; });
  }
  auto [bucket, made] = buckets_.try_emplace(key, Bucket{limit_.burst, now});
  Bucket& b = bucket->second;
  if (!made) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(limit_.burst, b.tokens + seconds * limit_.perSecond);
    b.at = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

Response League::handle(const Request& request) {
  // The token: "Authorization: Bearer TOKEN".
  std::string token;
  if (request.authorization.starts_with("Bearer ")) token = request.authorization.substr(7);
  const std::string hash = token.empty() ? std::string() : tokenHash(token);
  if (!allowed(token.empty() ? "address " + request.client : "token " + hash))
    return refusal(429, "too many requests: at most " +
                            std::to_string(static_cast<int>(limit_.perSecond)) + " a second");

  // The date a request names, today's when none.
  const std::string date = request.date.empty() ? dateText(today_()) : request.date;
  if (!parseDate(date)) return refusal(400, "the date is not a date (YYYY-MM-DD)");

  if (!request.path.starts_with("/api/")) {
    if (request.method != "GET") return refusal(405, "only GET is served here");
    return page(request.path == "/" ? date : request.path.substr(1));
  }
  if (request.path == "/api/table") {
    if (request.method != "GET") return refusal(405, "the table is read with GET");
    return table(date);
  }
  if (request.path == "/api/players") {
    if (request.method != "POST") return refusal(405, "a player is registered with POST");
    return registerPlayer(request.body);
  }
  if (request.path != "/api/daily" && request.path != "/api/daily/end")
    return refusal(404, "no such address");
  if (token.empty()) return refusal(401, "no token: send \"Authorization: Bearer TOKEN\"");
  const std::optional<Player> player = store_.playerByToken(hash);
  if (!player) return refusal(401, "the token is not a player's");
  if (request.path == "/api/daily" && request.method == "POST")
    return startDaily(*player, request.body);
  if (request.path == "/api/daily" && request.method == "GET") return runState(*player, date);
  if (request.path == "/api/daily" || request.method != "POST")
    return refusal(405, "a day is ended with POST");
  return endDay(*player, request.body);
}

Response League::page(const std::string& date) {
  if (!parseDate(date)) return {404, "text/html; charset=utf-8", notFoundPage()};
  return {200, "text/html; charset=utf-8",
          tablePage(date, store_.standings(date, true, kTableLines),
                    store_.standings(date, false, kTableLines))};
}

Response League::table(const std::string& date) {
  Json finished = Json::array(), playing = Json::array();
  for (const Standing& s : store_.standings(date, true, kTableLines))
    finished.push_back({{"name", s.name}, {"netWorth", s.worth}});
  for (const Standing& s : store_.standings(date, false, kTableLines))
    playing.push_back({{"name", s.name}, {"netWorth", s.worth}, {"day", s.day}});
  return answer(200, {{"date", date}, {"finished", finished}, {"playing", playing}});
}

Response League::registerPlayer(const std::string& text) {
  std::string problem;
  const std::optional<Json> body = objectOf(text, {"name"}, problem);
  if (!body) return refusal(400, problem);
  if (!body->contains("name") || !(*body)["name"].is_string())
    return refusal(400, "\"name\" is missing or not text");
  const auto name = (*body)["name"].get<std::string>();
  if (const std::string why = nameProblem(name); !why.empty()) return refusal(400, why);
  const std::string fresh = newSecret();
  if (!store_.addPlayer(name, nameKey(name), tokenHash(fresh)))
    return refusal(409, "the name is taken");
  return answer(201, {{"name", name}, {"token", fresh}});
}

Response League::startDaily(const Player& player, const std::string& text) {
  std::string problem;
  if (!text.empty() && !objectOf(text, {}, problem)) return refusal(400, problem);
  const std::string today = dateText(today_());
  if (!store_.startRun(player.id, today, kLeagueDays, kStartingCash))
    return refusal(409, "the daily of " + today + " has been started already");
  const ReplayedChallenge replay(rulesOf(today));
  return answer(201, stateOf(replay.game(), today));
}

std::unique_ptr<ReplayedChallenge> League::replayed(const Run& run) {
  if (run.days != kLeagueDays) return nullptr;
  auto replay = std::make_unique<ReplayedChallenge>(rulesOf(run.date));
  for (const DayEnded& ended : store_.dayEnds(run.id)) {
    std::string problem;
    const auto trades = tradesOf(Json::parse(ended.trades, nullptr, false), problem);
    if (!trades || replay->playDay(*trades)) return nullptr;
  }
  return replay;
}

Response League::runState(const Player& player, const std::string& date) {
  const std::optional<Run> run = store_.run(player.id, date);
  if (!run) return refusal(404, "the daily of " + date + " has not been started");
  const std::unique_ptr<ReplayedChallenge> replay = replayed(*run);
  if (!replay) return refusal(500, "a kept day does not replay");
  return answer(200, stateOf(replay->game(), date));
}

Response League::endDay(const Player& player, const std::string& text) {
  std::string problem;
  const std::optional<Json> body = objectOf(text, {"date", "day", "trades"}, problem);
  if (!body) return refusal(400, problem);
  if (!body->contains("date") || !(*body)["date"].is_string() ||
      !parseDate((*body)["date"].get<std::string>()))
    return refusal(400, "\"date\" is missing or not a date (YYYY-MM-DD)");
  const auto date = (*body)["date"].get<std::string>();
  const std::optional<std::int64_t> day =
      body->contains("day") ? wholeIn((*body)["day"], 1, kLongestChallenge) : std::nullopt;
  if (!day) return refusal(400, "\"day\" is missing or not a day of the daily");
  if (!body->contains("trades")) return refusal(400, "\"trades\" is missing");
  const std::optional<std::vector<DayTrade>> trades = tradesOf((*body)["trades"], problem);
  if (!trades) return refusal(400, problem);
  const std::string asText = tradesText(*trades);

  const std::optional<Run> run = store_.run(player.id, date);
  if (!run) return refusal(404, "the daily of " + date + " has not been started");
  // The same day's end again gets the same answer; other trades for a day
  // that has ended, or a day that is not the one being played, are refused.
  const auto again = [&]() -> std::optional<Response> {
    for (const DayEnded& ended : store_.dayEnds(run->id)) {
      if (ended.day != *day) continue;
      if (ended.trades == asText) return Response{200, "application/json", ended.answer};
      return refusal(409, "day " + std::to_string(*day) + " has ended already, with other trades");
    }
    return std::nullopt;
  };
  if (*day < run->day) {
    if (std::optional<Response> kept = again()) return *kept;
    return refusal(500, "a day that ended is not kept");
  }
  if (run->day > run->days) return refusal(409, "the daily of " + date + " is over");
  if (*day > run->day)
    return refusal(409, "day " + std::to_string(*day) + " is not the day being played: day " +
                            std::to_string(run->day) + " is");

  const std::unique_ptr<ReplayedChallenge> replay = replayed(*run);
  if (!replay) return refusal(500, "a kept day does not replay");
  if (const std::optional<DayRefusal> refused = replay->playDay(*trades))
    return refusal(422, refusalText(refused->index, refused->refusal));
  const Json state = stateOf(replay->game(), date);
  Run after = *run;
  after.day = replay->game().day;
  after.worth = netWorth(replay->game());
  if (!store_.endDay(after, {static_cast<int>(*day), asText, state.dump()})) {
    // Another request ended this day meanwhile.
    if (std::optional<Response> kept = again()) return *kept;
    return refusal(409, "day " + std::to_string(*day) + " has ended already");
  }
  return answer(200, state);
}

}  // namespace tradevane::league
