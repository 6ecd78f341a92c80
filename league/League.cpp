#include "league/League.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "game/Figures.h"
#include "league/KeyedDraws.h"
#include "league/Names.h"
#include "league/Page.h"
#include "league/Secrets.h"

namespace tradevane::league {

namespace {

using Json = nlohmann::json;
using answers::answer;
using answers::kNoSuchRound;
using answers::refusal;
using requests::objectOf;

// The refusal of a request past its allowance under `limit`.
Response tooManyRequests(const RateLimit& limit) {
  return refusal(429, "too many requests: at most " +
                          std::to_string(static_cast<int>(limit.perSecond)) + " a second");
}

// `response`, counted as a trade that came to `outcome`.
Response tagged(Response response, TradeOutcome outcome) {
  response.trade = outcome;
  return response;
}

TradeOutcome outcomeOf(Refusal why) {
  switch (why) {
    case Refusal::kCash:
      return TradeOutcome::kCash;
    case Refusal::kShares:
      return TradeOutcome::kShares;
    case Refusal::kAvailable:
      return TradeOutcome::kAvailable;
    case Refusal::kWholeShares:
      return TradeOutcome::kWholeShares;
    case Refusal::kOverCap:
      return TradeOutcome::kOverCap;
    case Refusal::kNone:
      break;
  }
  return TradeOutcome::kNone;
}

std::string refusalText(Refusal why) {
  switch (why) {
    case Refusal::kCash:
      return "not enough cash";
    case Refusal::kShares:
      return "not enough shares held";
    case Refusal::kAvailable:
      return "more shares than are available";
    case Refusal::kWholeShares:
      return "not a whole number of shares";
    case Refusal::kOverCap:
      return "more than a third of net worth in one company";
    case Refusal::kNone:
      break;
  }
  return "refused";
}

// An idempotency key: 1 to 64 letters, digits, '-' and '_'.
bool isIdempotencyKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

}  // namespace

std::string errorBody(const std::string& message) { return Json{{"error", message}}.dump(); }

namespace requests {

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
  for (const auto& [name, value] : parsed.items())
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      problem = "unknown field \"" + name + "\"";
      return std::nullopt;
    }
  return parsed;
}

}  // namespace requests

namespace answers {

Response refusal(int status, const std::string& message) {
  return {status, "application/json", errorBody(message), std::nullopt, "", ""};
}

Response answer(int status, std::string body) {
  return {status, "application/json", std::move(body), std::nullopt, "", ""};
}

Response cached(const std::string& body, const std::string& etag, long long seconds,
                const std::string& ifNoneMatch) {
  const long long age = std::max(0LL, seconds);
  if (ifNoneMatch == etag) return {304, "application/json", "", age, etag, ""};
  return {200, "application/json", body, age, etag, ""};
}

Response webPage(int status, std::string body) {
  return {status, "text/html; charset=utf-8", std::move(body), std::nullopt, "", ""};
}

std::string noRound(const std::string& date) { return "no round was played on " + date; }

}  // namespace answers

Response storeFailure(const StoreError& error) {
  Response response = refusal(503, "the database failed; try again");
  response.failure = error.what();
  response.database = error.stalled ? Response::Database::kStalled : Response::Database::kFailed;
  return response;
}

League::League(Store& store, Schedule schedule, std::function<wire::Time()> now, RateLimit limit,
               RateLimit registrations, PrivateLimits rounds)
    : store_(store),
      schedule_(schedule),
      now_(std::move(now)),
      marketKey_(store.marketKey()),
      limit_(limit),
      registrations_(registrations),
      limits_(rounds),
      rounds_(store, schedule, now_) {
  if (const std::string problem = keyProblem(marketKey_); !problem.empty())
    throw std::invalid_argument(problem);
}

std::shared_ptr<const Market> League::marketOf(const std::string& date) {
  {
    const std::scoped_lock lock(mutex_);
    if (const auto found = markets_.find(date); found != markets_.end()) return found->second;
  }
  // Drawn outside the lock: two requests may draw the same market at once,
  // and both draw the same.
  auto market = std::make_shared<const Market>(marketKey_, date, schedule_.days);
  const std::scoped_lock lock(mutex_);
  // A few dates are asked for at once, and the private rounds playing.
  constexpr std::size_t kMarketsKept = 16;
  makeRoomFor(markets_, date, kMarketsKept);
  return markets_.emplace(date, std::move(market)).first->second;
}

int League::dayOpenNow() { return std::min(rounds_.openByClock(), schedule_.days + 1); }

wire::Run League::runOf(const Run& run, const Named& named, const std::string& name) {
  const Round& round = *named.round;
  const std::shared_ptr<const Market> market = marketOf(run.date);
  const int shown = std::min(round.day, schedule_.days + 1);
  const Account account{run.cash, run.held};
  wire::Run state;
  state.date = run.date;
  state.name = name;
  state.joined = run.joined;
  state.day = shown;
  state.days = schedule_.days;
  state.finished = shown > schedule_.days;
  state.now = now_();
  state.closes = dayCloses(round.schedule, named.date, shown);
  state.cash = run.cash;
  state.netWorth = account.worth(*market, shown);
  state.held = run.held;
  for (std::size_t slot = 0; slot < Max; ++slot)
    state.available[slot] = std::max(0.0, market->issued()[slot] - run.held[slot]);
  state.trades = run.version;
  return state;
}

std::optional<Player> League::playerOf(const std::string& hash) {
  std::optional<Player> player = store_.playerByToken(hash);
  if (!player) return std::nullopt;
  // Known from now on: a player is never removed.
  const std::scoped_lock lock(playersMutex_);
  constexpr std::size_t kMostPlayers = 100000;
  if (players_.size() >= kMostPlayers) players_.clear();
  players_.emplace(hash, *player);
  return player;
}

std::optional<Player> League::knownPlayer(const std::string& hash) {
  const std::scoped_lock lock(playersMutex_);
  if (const auto found = players_.find(hash); found != players_.end()) return found->second;
  return std::nullopt;
}

League::Held League::held() {
  Held held;
  held.datesOpened = rounds_.held();
  {
    const std::scoped_lock lock(mutex_);
    held.markets = markets_.size();
    held.documents =
        tables_.size() + days_.size() + pages_.size() + seasons_.size() + seasonPages_.size();
    held.privateRounds = privateRounds_.size();
  }
  const std::scoped_lock lock(playersMutex_);
  held.players = players_.size();
  return held;
}

Response League::handle(const Request& request) {
  // HEAD is answered as GET is; the HTTP layer sends its head alone.
  if (request.method == "HEAD") {
    Request asGet = request;
    asGet.method = "GET";
    return handle(asGet);
  }
  try {
    return route(request);
  } catch (const StoreError& error) {
    Response response = storeFailure(error);
    if (request.path == "/api/trades") response.trade = TradeOutcome::kBusy;
    return response;
  }
}

Response League::health() {
  const wire::Time now = now_();
  const std::scoped_lock lock(healthMutex_);
  if (healthAt_ == now) return health_;
  Response asked;
  try {
    asked = store_.marketKey().empty() ? refusal(503, "the database has no market key")
                                       : answer(200, R"({"status":"ok"})");
  } catch (const StoreError& error) {
    asked = storeFailure(error);
  }
  // Said again until the next second; the database's failure counted once.
  health_ = asked;
  health_.database = Response::Database::kAnswered;
  healthAt_ = now;
  return asked;
}

Response League::route(const Request& request) {
  // The health check, for a load balancer or a service manager: whether the
  // database answers. It is asked often, and by the operator's own tools.
  // It has an allowance of its own, and asks the database at most once a
  // second, however often it is asked.
  if (request.path == "/healthz") {
    if (!limiter_.allowed("health " + limitedAddress(request.client, 64), limit_))
      return tooManyRequests(limit_);
    return health();
  }
  // The token: "Authorization: Bearer TOKEN".
  std::string token;
  if (request.authorization.starts_with("Bearer ")) token = request.authorization.substr(7);
  const std::string hash = token.empty() ? std::string() : tokenHash(token);
  // A player's token has its own allowance once it is known to be one; any
  // other request, a made-up token's too, counts against its address.
  std::optional<Player> player = hash.empty() ? std::nullopt : knownPlayer(hash);
  // An address counts by what one subscriber has: an IPv6 address by its /64.
  if (!limiter_.allowed(player ? "token " + hash : "address " + limitedAddress(request.client, 64),
                        limit_))
    return tooManyRequests(limit_);

  // The round a request names; the current round's when none.
  if (!request.date.empty() && !wire::isRoundName(request.date))
    return refusal(400, "the date is not a date (YYYY-MM-DD) nor a round's code");
  const std::string date = request.date.empty() ? dateText(rounds_.current()) : request.date;
  const auto admitted = [&](const std::string& name) { return admits(name, hash, player); };

  if (request.path == "/api/season" || request.path == "/season") {
    if (request.method != "GET") return refusal(405, "the season is read with GET");
    return season(request.path == "/season", request.ifNoneMatch);
  }
  if (!request.path.starts_with("/api/")) {
    if (request.method != "GET") return refusal(405, "only GET is served here");
    // A date's page at /D, and a private round's, to whoever holds its
    // code, at /r/CODE.
    if (request.path.starts_with("/r/")) {
      const std::string code = request.path.substr(3);
      if (!wire::isRoundCode(code)) return answers::webPage(404, notFoundPage());
      return page(code, request.host);
    }
    const std::string shown = request.path == "/" ? date : request.path.substr(1);
    if (!parseDate(shown)) return answers::webPage(404, notFoundPage());
    return page(shown, request.host);
  }
  if (request.path == "/api/table") {
    if (request.method != "GET") return refusal(405, "the table is read with GET");
    if (!admitted(date)) return refusal(404, kNoSuchRound);
    return table(date, request.ifNoneMatch);
  }
  if (request.path.starts_with("/api/days/")) {
    if (request.method != "GET") return refusal(405, "a day is read with GET");
    return day(request.path, request.ifNoneMatch, admitted);
  }
  if (request.path == "/api/players") {
    if (request.method != "POST") return refusal(405, "a player is registered with POST");
    // Registrations count by a /56 of IPv6, what a subscriber may be given:
    // here first, then in the database, which every server of the league
    // counts in (as many as the burst within the time the burst takes to
    // come back).
    const std::string address = limitedAddress(request.client, 56);
    const std::int64_t now = now_().time_since_epoch().count();
    const auto window =
        static_cast<std::int64_t>(std::ceil(registrations_.burst / registrations_.perSecond));
    if (!limiter_.allowed("registration " + address, registrations_) ||
        !store_.allowRegistration(address, now, now - window,
                                  static_cast<int>(registrations_.burst)))
      return refusal(429, "too many registrations from one address: at most " +
                              std::to_string(std::lround(registrations_.perSecond * 60)) +
                              " a minute");
    return registerPlayer(request.body);
  }
  if (request.path != "/api/daily" && request.path != "/api/trades" &&
      request.path != "/api/past" && request.path != "/api/rounds")
    return refusal(404, "no such address");
  if (token.empty()) return refusal(401, "no token: send \"Authorization: Bearer TOKEN\"");
  if (!player) player = playerOf(hash);
  if (!player) return refusal(401, "the token is not a player's");
  if (request.path == "/api/rounds") {
    if (request.method != "POST") return refusal(405, "a round is made with POST");
    return makeRound(*player, request.body);
  }
  if (request.path == "/api/daily" && request.method == "POST") {
    if (request.body.empty()) return join(*player);
    std::string problem;
    const std::optional<Json> body = objectOf(request.body, {"round"}, problem);
    if (!body) return refusal(400, problem);
    if (!body->contains("round")) return join(*player);
    const Json& code = (*body)["round"];
    if (!code.is_string() || !wire::isRoundCode(code.get<std::string>()))
      return refusal(400, "\"round\" is not a round's code (16 letters and digits)");
    return joinPrivate(*player, code.get<std::string>());
  }
  if (request.path == "/api/daily" && request.method == "GET") return runState(*player, date);
  if (request.path == "/api/past") {
    if (request.method != "GET") return refusal(405, "a run's past is read with GET");
    return past(*player, date);
  }
  if (request.path == "/api/daily" || request.method != "POST")
    return refusal(405, "a trade is made with POST");
  return trade(*player, request);
}

Response League::registerPlayer(const std::string& text) {
  std::string problem;
  const std::optional<Json> body = objectOf(text, {"name"}, problem);
  if (!body) return refusal(400, problem);
  if (!body->contains("name") || !(*body)["name"].is_string())
    return refusal(400, "\"name\" is missing or not text");
  const NameRead name = readName((*body)["name"].get<std::string>());
  if (!name.problem.empty()) return refusal(400, name.problem);
  const std::string fresh = newSecret();
  if (!store_.addPlayer(name.name, nameKey(name.name), tokenHash(fresh)))
    return refusal(409, "the name is taken, or one that looks like it");
  return answer(201, wire::write(wire::Registration{name.name, fresh}));
}

Response League::join(const Player& player) {
  const Date date = rounds_.current();
  const std::string text = dateText(date);
  const std::optional<Round> round = rounds_.of(date);
  const int day = round ? round->day : schedule_.days + 1;
  if (day == 0 || day > schedule_.days) {
    // The next round opens on the schedule this server was given.
    const Date next = day == 0 ? date : dateOfDayNumber(dayNumber(date) + 1);
    wire::RoundNotOpen notOpen;
    notOpen.date = dateText(next);
    notOpen.opens = dayOpens(day == 0 ? round->schedule : schedule_, next, 1);
    notOpen.error = "no round is open: the round of " + notOpen.date + " opens at " +
                    wire::timeText(notOpen.opens);
    return answer(409, wire::write(notOpen));
  }
  if (!store_.startRun(player.id, text, day, kStartingCash))
    return refusal(409, "you have joined the round of " + text + " already");
  const std::optional<Run> run = store_.run(player.id, text);
  if (!run) return refusal(503, "the run just begun cannot be read; try again");
  return answer(201, wire::write(runOf(*run, {date, round, false}, player.name)));
}

Response League::runState(const Player& player, const std::string& date) {
  const std::optional<Run> run = store_.run(player.id, date);
  if (!run) return refusal(404, "you have not joined the round of " + date);
  const Named round = named(date);
  if (!round.round) return refusal(503, "the round cannot be read; try again");
  return answer(200, wire::write(runOf(*run, round, player.name)));
}

Response League::past(const Player& player, const std::string& date) {
  const std::optional<Run> run = store_.run(player.id, date);
  if (!run) return refusal(404, "you have not joined the round of " + date);
  const std::optional<Round> round = named(date).round;
  if (!round) return refusal(503, "the round cannot be read; try again");
  const std::shared_ptr<const Market> market = marketOf(date);
  wire::Past past;
  past.date = date;
  past.joined = run->joined;
  past.day = std::min(round->day, schedule_.days + 1);
  past.days = schedule_.days;
  for (int day = past.joined; day <= past.day; ++day) past.prices.push_back(market->prices(day));
  // Each trade kept, in the order its answer counts it.
  std::vector<std::pair<std::int64_t, wire::Trade>> made;
  for (const KeptTrade& kept : store_.tradesOf(run->id)) {
    const std::optional<wire::Trade> trade = wire::read<wire::Trade>(kept.request);
    const std::optional<wire::Run> after = wire::read<wire::Run>(kept.answer);
    if (!trade || !after) return refusal(503, "a trade kept cannot be read");
    made.emplace_back(after->trades, *trade);
  }
  std::stable_sort(made.begin(), made.end(), [](const auto& one, const auto& other) {
    return std::pair(one.second.day, one.first) < std::pair(other.second.day, other.first);
  });
  for (auto& [count, trade] : made) past.trades.push_back(std::move(trade));
  return answer(200, wire::write(past));
}

namespace {

// The trade that a request's body asks for; none, with the problem, when it
// is not one.
std::optional<wire::Trade> tradeAsked(const std::string& text, std::string& problem) {
  const Json body = Json::parse(text, nullptr, false);
  if (body.is_discarded()) {
    problem = "the body is not JSON";
    return std::nullopt;
  }
  try {
    return body.get<wire::Trade>();
  } catch (const Json::exception& error) {
    // nlohmann's words after its "[json.exception...] " tag.
    const std::string what = error.what();
    const std::size_t tag = what.find("] ");
    problem = tag == std::string::npos ? what : what.substr(tag + 2);
    return std::nullopt;
  }
}

}  // namespace

Response League::trade(const Player& player, const Request& request) {
  if (!isIdempotencyKey(request.idempotencyKey))
    return tagged(refusal(400,
                          "the Idempotency-Key header is missing or not 1 to 64 letters, "
                          "digits, - or _"),
                  TradeOutcome::kMalformed);
  std::string problem;
  const std::optional<wire::Trade> read = tradeAsked(request.body, problem);
  if (!read) return tagged(refusal(400, problem), TradeOutcome::kMalformed);
  const wire::Trade& asked = *read;
  const std::string canonical = wire::write(asked);
  // A request made again gets the answer it got, whenever it comes.
  const auto again = [&](const KeptTrade& found) {
    if (found.request != canonical)
      return tagged(refusal(422, "the Idempotency-Key was used for another trade"),
                    TradeOutcome::kKeyReused);
    return tagged(answer(200, found.answer), TradeOutcome::kRepeated);
  };
  const auto readRun = [&](Store::Reading reading) {
    return store_.tradingRun(player.id, asked.date, request.idempotencyKey, asked.day, reading);
  };
  std::optional<TradingRun> trading = readRun(Store::Reading::kMayBeKnown);
  if (!trading)
    return tagged(refusal(404, "you have not joined the round of " + asked.date),
                  TradeOutcome::kNotJoined);
  if (trading->kept) return again(*trading->kept);

  const Named where = named(asked.date);
  const auto notOpen = [&](const std::optional<Round>& round) {
    const auto closed = [](const std::string& message) {
      return tagged(refusal(409, message), TradeOutcome::kDayClosed);
    };
    if (!round || round->day > schedule_.days)
      return closed("the round of " + asked.date + " is over");
    if (round->day == 0)
      return closed("the round of " + asked.date + " opens at " +
                    wire::timeText(dayOpens(round->schedule, where.date, 1)));
    return closed("day " + std::to_string(asked.day) + " is not open: day " +
                  std::to_string(round->day) + " is, until " +
                  wire::timeText(dayOpens(round->schedule, where.date, round->day + 1)));
  };
  const std::optional<Round>& round = where.round;
  if (!round || round->day == 0 || asked.day != round->day) return notOpen(round);
  const int open = round->day;

  // Reads the run again; the answer when that ends the trade: none to
  // read, or a trade kept under the key.
  const auto readAgain = [&](Store::Reading reading) -> std::optional<Response> {
    trading = readRun(reading);
    if (!trading)
      return tagged(refusal(503, "the run cannot be read; try again"), TradeOutcome::kBusy);
    if (trading->kept) return again(*trading->kept);
    return std::nullopt;
  };
  const std::shared_ptr<const Market> market = marketOf(asked.date);
  // Judged on the run as read (or as this server knew it); kept only if
  // nobody changed it meanwhile, else judged again on the run as it is now,
  // with the day's count read with it: a trade kept meanwhile is counted.
  for (int tries = 0; tries < 5; ++tries) {
    const Run& run = trading->run;
    const bool tooMany = trading->tradesOn >= kMostTradesADay;
    const Judged judged = tooMany
                              ? Judged{}
                              : judgeTrade(*market, open, {run.cash, run.held}, asked.company - 1,
                                           asked.buying, static_cast<double>(asked.shares));
    if ((tooMany || !judged.after) && !trading->keyAsked) {
      // A refusal on the run as this server knew it: unless the database
      // holds the key's trade, which is the answer instead.
      if (std::optional<Response> ended = readAgain(Store::Reading::kAskingTheKey)) return *ended;
      continue;
    }
    if (tooMany)
      return tagged(refusal(422, "at most " + std::to_string(kMostTradesADay) + " trades a day"),
                    TradeOutcome::kTooMany);
    if (!judged.after)
      return tagged(refusal(422, refusalText(judged.refusal)), outcomeOf(judged.refusal));
    Run after = run;
    after.cash = judged.after->cash;
    after.held = judged.after->held;
    Run counted = after;
    ++counted.version;  // this trade's
    const std::string state = wire::write(runOf(counted, where, player.name));
    const Store::Kept kept =
        store_.keepTrade(after, open, request.idempotencyKey, canonical, state);
    if (kept == Store::Kept::kKept) return tagged(answer(200, state), TradeOutcome::kKept);
    if (kept == Store::Kept::kDayOver)
      // Another server has opened a later day, whatever this one's clock
      // says: this one knows it from now on.
      return notOpen(rounds_.raise(asked.date, where.date, open, round->schedule));
    // The key taken by the same request at once, or the run changed: read
    // again (a store may know the run as it found it changed).
    const bool keyTaken = kept == Store::Kept::kKeyTaken;
    if (std::optional<Response> ended =
            readAgain(keyTaken ? Store::Reading::kAskingTheKey : Store::Reading::kMayBeKnown))
      return *ended;
    if (keyTaken)
      return tagged(refusal(503, "the trade could not be kept; try again"), TradeOutcome::kBusy);
  }
  return tagged(refusal(503, "the run is changing too fast; try again"), TradeOutcome::kBusy);
}

}  // namespace tradevane::league
