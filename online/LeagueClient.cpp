#include "online/LeagueClient.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "game/SafeText.h"

namespace tradevane::online {

namespace {

// What a request came to: the status and body of an answer, or why there is
// none (`problem` not empty).
struct Answer {
  // Stays 0 when there was no answer, so it means something only while `problem` is empty.
  int status = 0;
  std::string body;
  std::string problem;
};

// The host that `url` names (http://HOST:PORT/...), for the words of a
// failure.
std::string hostOf(const std::string& url) {
  // The scheme goes first, as its own colon would otherwise end the host; the path goes next,
  // since it may hold colons too.
  std::string rest = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
  rest = rest.substr(0, rest.find('/'));
  // A bracketed IPv6 host has colons inside it, so it ends at the bracket: "[HOST]:80" gives
  // "HOST".
  if (rest.starts_with("[")) return rest.substr(1, rest.find(']') - 1);
  return rest.substr(0, rest.find(':'));
}

// Why a connection failed, in the player's words.
std::string unreachable(const std::string& url, httplib::Error error, bool timedOut,
                        bool tooLarge) {
  std::string why;
  if (tooLarge) {
    why = "the answer is larger than 1 MiB";
  } else if (timedOut || error == httplib::Error::ConnectionTimeout) {
    why = "timed out";
  } else if (error == httplib::Error::Connection) {
    addrinfo* found = nullptr;
    const int looked = ::getaddrinfo(hostOf(url).c_str(), nullptr, nullptr, &found);
    if (found != nullptr) ::freeaddrinfo(found);
    why = looked == 0 ? "connection refused" : "no such host";
  } else if (error == httplib::Error::SSLServerVerification) {
    why =
        "its certificate is not trusted here: add its issuer to the system's certificates, or "
        "name its certificate with SSL_CERT_FILE";
  } else if (error == httplib::Error::SSLConnection) {
    why = "no secure connection could be made";
  } else if (error == httplib::Error::Read || error == httplib::Error::Write) {
    why = "the connection was broken";
  } else {
    why = httplib::to_string(error);
  }
  return "cannot reach the league at " + shownSafely(url, false) + " (" + why + ")";
}

// One request, with its deadline and its cap: a watch stops it once 10
// seconds have passed, whatever the server is sending.
Answer exchange(const std::string& url, const std::string& method, const std::string& path,
                httplib::Headers headers, const std::string& body = "",
                const std::atomic<bool>* cancelled = nullptr) {
  // The client, the mutex and the flags live on this stack frame and the watch thread uses them by
  // reference, so each path out of here must come after watch.join().
  httplib::Client client(url);
  client.set_connection_timeout(kConnectTime);
  // The watch below ends the request at its deadline; the socket's own
  // timeouts are a second later, so that the deadline is always the watch's.
  client.set_read_timeout(kRequestTime + std::chrono::seconds(1));
  client.set_write_timeout(kRequestTime + std::chrono::seconds(1));
  client.set_tcp_nodelay(true);
  httplib::Request request;
  request.method = method;
  request.path = path;
  request.headers = std::move(headers);
  if (!body.empty()) {
    request.body = body;
    request.set_header("Content-Type", "application/json");
  }
  Answer answer;
  bool tooLarge = false;
  // Adds up the pieces as they arrive, so an oversized body is dropped without being held in
  // memory. A body of exactly kLargestAnswer bytes still passes; returning false makes the library
  // abort the transfer.
  request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
    if (answer.body.size() + size > kLargestAnswer) {
      tooLarge = true;
      return false;
    }
    answer.body.append(data, size);
    return true;
  };
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false, timedOut = false;
  // The watch looks every 50 ms whether the request was cancelled.
  std::thread watch([&] {
    // The 10 seconds start here, before send, so the time spent connecting counts towards them.
    const auto deadline = std::chrono::steady_clock::now() + kRequestTime;
    std::unique_lock lock(mutex);
    // wait_for releases the mutex while it sleeps and returns the value of `done`, so the loop
    // ends within a moment of the request finishing, and its body runs only after 50 ms without
    // that.
    while (!finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
      const bool late = std::chrono::steady_clock::now() >= deadline;
      if (late || (cancelled != nullptr && cancelled->load())) {
        // A cancelled request is not marked as timed out; stop() makes send fail, and the
        // library's own error is then reported.
        timedOut = late;
        client.stop();
        return;
      }
    }
  });
  const httplib::Result result = client.send(request);
  {
    // Set under the mutex so that the watch cannot test `done`, miss the change and then sleep
    // through the notification.
    const std::scoped_lock lock(mutex);
    done = true;
  }
  finished.notify_one();
  // Joining first also makes timedOut readable below without the lock.
  watch.join();
  // A reply that completes just as the watch fires is still dropped, since timedOut wins over a
  // good result.
  if (!result || timedOut || tooLarge) {
    // Part of a body may have been collected before the failure; it must not be mistaken for an
    // answer.
    answer.body.clear();
    answer.problem =
        unreachable(url, result ? httplib::Error::Success : result.error(), timedOut, tooLarge);
    return answer;
  }
  // The body is already in place, because the content receiver took it instead of result->body.
  answer.status = result->status;
  return answer;
}

// The server's words for a refusal, shown safely: they are the server's.
std::string refusalOf(const Answer& answer) {
  const std::optional<wire::ErrorAnswer> refusal = wire::read<wire::ErrorAnswer>(answer.body);
  const std::string said = refusal ? shownSafely(refusal->error.substr(0, 200), false) : "";
  return "the league says " + (said.empty() ? "status " + std::to_string(answer.status) : said);
}

constexpr const char* kUnreadable = "the league's answer cannot be read";

httplib::Headers authorized(const std::string& token) {
  return {{"Authorization", "Bearer " + token}};
}

// The market of a day as the run shows it.
void takeDay(LeagueRun& told, const wire::Day& day) {
  for (std::size_t slot = 0; slot < Max; ++slot) {
    told.prices[slot] = day.companies[slot].price;
    told.moves[slot] = day.companies[slot].move;
    told.tips[slot] = day.companies[slot].tip;
  }
  // Records over every industry alone stand in the first industry's.
  told.records = {};
  told.byDay.clear();
  told.byIndustry = day.byIndustry;
  if (day.byIndustry) {
    told.records = day.industryLetters;
    told.byDay = day.industryByDay;
  } else {
    told.records[0] = day.letters;
    for (const LetterRecords& records : day.byDay) told.byDay.push_back({records});
  }
  told.day = day.day;
  told.finished = day.day > day.days;
}

// The run's account; its day, and whether it is over, come with the day's
// document (takeDay).
void takeRun(LeagueRun& told, const wire::Run& run) {
  told.date = run.date;
  told.days = run.days;
  told.joined = run.joined;
  told.cash = run.cash;
  told.held = run.held;
  told.trades = run.trades;
}

// A new idempotency key: 128 random bits as hexadecimal.
std::string newKey() {
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t bits = random();
    // Takes each 32-bit draw four bits at a time from the top, so leading zeros are kept and the
    // key has 4 x 8 = 32 digits: 0x00ab12cd gives "00ab12cd".
    for (int shift = 28; shift >= 0; shift -= 4) key += kDigits[(bits >> shift) & 15];
  }
  return key;
}

// A message of the league at `path` (asked for with `token`, when one is
// given), or why there is none.
template <typename Message>
std::pair<std::optional<Message>, std::string> fetched(const std::string& url,
                                                       const std::string& path,
                                                       const std::string& token = "") {
  const Answer answer =
      exchange(url, "GET", path, token.empty() ? httplib::Headers{} : authorized(token));
  if (!answer.problem.empty()) return {std::nullopt, answer.problem};
  if (answer.status != 200) return {std::nullopt, refusalOf(answer)};
  std::optional<Message> message = wire::read<Message>(answer.body);
  if (!message) return {std::nullopt, kUnreadable};
  return {std::move(message), ""};
}

std::string dayPath(const std::string& date, int day) {
  return "/api/days/" + date + "/" + std::to_string(day);
}

}  // namespace

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // For "  ab " the first kept position is 2 and the last is 3, giving a length of 2.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only status 201 yields a token. Statuses 400 and 409 set askAgain, since another name may help;
// other failures leave it false because a new name would not change them.
Registered registerName(const std::string& url, const std::string& name) {
  const Answer made =
      exchange(url, "POST", "/api/players", {}, nlohmann::json{{"name", trimmed(name)}}.dump());
  if (!made.problem.empty()) return {"", made.problem, false};
  if (made.status == 201) {
    const std::optional<wire::Registration> registration =
        wire::read<wire::Registration>(made.body);
    if (!registration) return {"", kUnreadable, false};
    return {registration->token, "", false};
  }
  return {"", refusalOf(made), made.status == 400 || made.status == 409};
}

LeagueClient::LeagueClient(std::string url, std::string token, std::string round)
    : url_(std::move(url)), token_(std::move(token)), round_(std::move(round)) {
  if (::pipe2(ready_, O_CLOEXEC | O_NONBLOCK) != 0) ready_[0] = ready_[1] = -1;
}

LeagueClient::~LeagueClient() {
  // The flag must be set before the join, so that the watch of a running request sees it at its
  // next 50 ms look. The pipe is closed only after the join, because the worker writes to it.
  cancelled_ = true;
  if (worker_.joinable()) worker_.join();
  for (const int fd : ready_)
    if (fd >= 0) ::close(fd);
}

void LeagueClient::start(std::function<LeagueAnswer()> request) {
  // One request is out at a time: the one before has answered by now.
  if (worker_.joinable()) worker_.join();
  {
    const std::scoped_lock lock(answerMutex_);
    answer_.reset();
  }
  worker_ = std::thread([this, request = std::move(request)] {
    // Runs without the lock, so answer() can be called meanwhile and returns nullopt at once.
    LeagueAnswer got = request();
    {
      const std::scoped_lock lock(answerMutex_);
      // Stored before the byte is written, so a reader woken by the pipe finds the answer there.
      answer_ = std::move(got);
    }
    if (ready_[1] >= 0) {
      const char byte = 1;
      // The result can be ignored: if the pipe is full, the bytes already in it keep it readable.
      [[maybe_unused]] const ssize_t written = ::write(ready_[1], &byte, 1);
    }
  });
}

void LeagueClient::sendTrade(const LeagueRun& run, const DayTrade& trade) {
  // Run and trade are copied into the closure, as the caller's references may be gone before the
  // thread ends. `this->` is needed because the captured `trade` hides the method.
  start([this, run, trade] { return this->trade(run, trade); });
}

void LeagueClient::askNextDay(const LeagueRun& run) {
  start([this, run] { return nextDay(run); });
}

std::optional<LeagueAnswer> LeagueClient::answer() {
  const std::scoped_lock lock(answerMutex_);
  if (!answer_) return std::nullopt;
  char byte = 0;
  // A byte left behind would keep the descriptor readable and wake the board's wait again for an
  // answer already taken.
  while (ready_[0] >= 0 && ::read(ready_[0], &byte, 1) == 1) {
  }
  std::optional<LeagueAnswer> taken = std::move(answer_);
  answer_.reset();
  return taken;
}

void LeagueClient::askToJoin() {
  start([this] {
    Joined joined = join();
    if (joined.told)
      return LeagueAnswer{LeagueAnswer::Outcome::kAnswered, joined.told, "",
                          std::move(joined.past)};
    return LeagueAnswer{LeagueAnswer::Outcome::kUnreachable, std::nullopt, joined.problem, {}};
  });
}

std::optional<wire::Run> LeagueClient::runOf(const std::string& body, const std::string& date) {
  std::optional<wire::Run> run = wire::read<wire::Run>(body);
  if (!run || (!date.empty() && run->date != date)) return std::nullopt;
  if (name_.empty()) name_ = run->name;
  if (run->name != name_) return std::nullopt;
  return run;
}

std::optional<LeaguePast> LeagueClient::pastOf(const LeagueRun& run) {
  const Answer answer =
      exchange(url_, "GET", "/api/past?date=" + run.date, authorized(token_), "", &cancelled_);
  if (!answer.problem.empty() || answer.status != 200) return std::nullopt;
  const std::optional<wire::Past> past = wire::read<wire::Past>(answer.body);
  if (!past || past->date != run.date || past->joined != run.joined || past->day != run.day ||
      past->days != run.days)
    return std::nullopt;
  LeaguePast taken;
  taken.prices = past->prices;
  for (const wire::Trade& trade : past->trades)
    taken.trades.push_back(
        {trade.day, {trade.company - 1, trade.buying, static_cast<double>(trade.shares)}});
  return taken;
}

Joined LeagueClient::join() {
  if (!wire::isToken(token_))
    return {std::nullopt, "the kept token is not a league token", "", {}, {}};
  auto sent = std::chrono::system_clock::now();
  Answer answer =
      exchange(url_, "POST", "/api/daily", authorized(token_),
               round_.empty() ? "" : nlohmann::json{{"round", round_}}.dump(), &cancelled_);
  // Joined before, or no round open: the run as it stands, if there is one.
  if (answer.problem.empty() && answer.status == 409) {
    sent = std::chrono::system_clock::now();
    const Answer run =
        exchange(url_, "GET", round_.empty() ? "/api/daily" : "/api/daily?date=" + round_,
                 authorized(token_), "", &cancelled_);
    if (run.problem.empty() && run.status == 404) {
      Joined none{std::nullopt, refusalOf(answer), "", {}, {}};
      // No round open: the next, when the server says which.
      if (const auto notOpen = wire::read<wire::RoundNotOpen>(answer.body)) {
        none.date = notOpen->date;
        none.opens = notOpen->opens;
      }
      return none;
    }
    answer = run;
  }
  if (!answer.problem.empty()) return {std::nullopt, answer.problem, "", {}, {}};
  if (answer.status != 200 && answer.status != 201)
    return {std::nullopt, refusalOf(answer), "", {}, {}};
  const std::optional<wire::Run> run = runOf(answer.body, round_);
  if (!run) return {std::nullopt, kUnreadable, "", {}, {}};
  // The server's clock is read in whole seconds, at a moment after the
  // request was sent: at most a second past `now` when it was. The offset is
  // taken as the most it can be, so that a close is never shown later than
  // it comes (a trade sent at "closes in 00:01" is one the server takes).
  offset_ = run->now + std::chrono::seconds(1) - sent;
  const Answer market =
      exchange(url_, "GET", dayPath(run->date, run->day), authorized(token_), "", &cancelled_);
  if (!market.problem.empty()) return {std::nullopt, market.problem, "", {}, {}};
  if (market.status != 200) return {std::nullopt, refusalOf(market), "", {}, {}};
  const std::optional<wire::Day> day = wire::read<wire::Day>(market.body);
  if (!day || day->date != run->date || day->day != run->day)
    return {std::nullopt, kUnreadable, "", {}, {}};
  LeagueRun told;
  takeRun(told, *run);
  takeDay(told, *day);
  told.closes = run->closes - offset_;
  // A run that has a past: its days and trades, so that the board shows the
  // round as it was left.
  std::optional<LeaguePast> past;
  if (told.day > told.joined || told.trades > 0) past = pastOf(told);
  return {told, "", "", {}, std::move(past)};
}

LeagueAnswer LeagueClient::trade(const LeagueRun& run, const DayTrade& trade) {
  const wire::Trade asked{run.date, run.day, trade.slot + 1, trade.buying,
                          static_cast<std::int64_t>(trade.shares)};
  const std::string key =
      unanswered_ && unanswered_->first == asked ? unanswered_->second : newKey();
  httplib::Headers headers = authorized(token_);
  headers.emplace("Idempotency-Key", key);
  const Answer answer =
      exchange(url_, "POST", "/api/trades", headers, wire::write(asked), &cancelled_);
  unanswered_.reset();
  if (!answer.problem.empty() || answer.status >= 500 || answer.status == 429) {
    unanswered_.emplace(asked, key);
    return {LeagueAnswer::Outcome::kUnreachable,
            std::nullopt,
            answer.problem.empty() ? refusalOf(answer) : answer.problem,
            {}};
  }
  if (answer.status != 200)
    return {LeagueAnswer::Outcome::kRefused, std::nullopt, refusalOf(answer), {}};
  const std::optional<wire::Run> after = runOf(answer.body, run.date);
  if (!after) {
    unanswered_.emplace(asked, key);
    return {LeagueAnswer::Outcome::kUnreachable, std::nullopt, kUnreadable, {}};
  }
  LeagueRun told = run;
  told.cash = after->cash;
  told.held = after->held;
  told.trades = after->trades;
  return {LeagueAnswer::Outcome::kAnswered, told, "", {}};
}

LeagueAnswer LeagueClient::nextDay(const LeagueRun& run) {
  // The account as the server has it at every close: a trade whose answer
  // was lost, one made elsewhere with the same token, or a restore of the
  // server's database shows here by the next day at the latest.
  LeagueRun told = run;
  const Answer state =
      exchange(url_, "GET", "/api/daily?date=" + run.date, authorized(token_), "", &cancelled_);
  const std::optional<wire::Run> now =
      state.problem.empty() && state.status == 200 ? runOf(state.body, run.date) : std::nullopt;
  if (!now)
    return {LeagueAnswer::Outcome::kUnreachable,
            std::nullopt,
            !state.problem.empty() ? state.problem
            : state.status == 200  ? kUnreadable
                                   : refusalOf(state),
            {}};
  told.cash = now->cash;
  told.held = now->held;
  told.trades = now->trades;
  const Answer market =
      exchange(url_, "GET", dayPath(run.date, run.day + 1), authorized(token_), "", &cancelled_);
  if (!market.problem.empty())
    return {LeagueAnswer::Outcome::kUnreachable, std::nullopt, market.problem, {}};
  // Not open yet by the server's clock, a little behind this one's: asked again.
  if (market.status != 200)
    return {LeagueAnswer::Outcome::kUnreachable, std::nullopt, refusalOf(market), {}};
  const std::optional<wire::Day> day = wire::read<wire::Day>(market.body);
  if (!day || day->date != run.date || day->day != run.day + 1)
    return {LeagueAnswer::Outcome::kUnreachable, std::nullopt, kUnreadable, {}};
  takeDay(told, *day);
  told.closes = day->closes - offset_;
  // Trades this side did not make: the past as the server keeps it, once
  // the next day is known.
  std::optional<LeaguePast> past;
  if (madeElsewhere(run, told)) past = pastOf(told);
  return {LeagueAnswer::Outcome::kAnswered, told, "", std::move(past)};
}

std::string unreachableLeague(const std::string& url) {
  return exchange(url, "GET", "/healthz", {}).problem;
}

LeagueTable fetchTable(const std::string& url, const std::string& date, const std::string& token) {
  auto [table, problem] =
      fetched<wire::Table>(url, date.empty() ? "/api/table" : "/api/table?date=" + date, token);
  if (table && !date.empty() && table->date != date) return {std::nullopt, kUnreadable};
  return {std::move(table), std::move(problem)};
}

MadeRound makeRound(const std::string& url, const std::string& token, std::optional<int> startsIn,
                    std::optional<int> dayLength) {
  if (!wire::isToken(token)) return {std::nullopt, "the kept token is not a league token"};
  nlohmann::json asked = nlohmann::json::object();
  if (startsIn) asked["startsIn"] = *startsIn;
  if (dayLength) asked["dayLength"] = *dayLength;
  const Answer made = exchange(url, "POST", "/api/rounds", authorized(token), asked.dump());
  if (!made.problem.empty()) return {std::nullopt, made.problem};
  if (made.status != 201) return {std::nullopt, refusalOf(made)};
  std::optional<wire::MadeRound> round = wire::read<wire::MadeRound>(made.body);
  if (!round) return {std::nullopt, kUnreadable};
  return {std::move(round), ""};
}

LeagueSeason fetchSeason(const std::string& url) {
  auto [season, problem] = fetched<wire::Season>(url, "/api/season");
  return {std::move(season), std::move(problem)};
}

}  // namespace tradevane::online
