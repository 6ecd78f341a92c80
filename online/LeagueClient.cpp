#include "online/LeagueClient.h"

#include <httplib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "game/AtomicFile.h"
#include "game/FileText.h"
#include "game/SafeText.h"

namespace tradevane::online {

namespace {

using Json = nlohmann::json;

std::unique_ptr<httplib::Client> clientFor(const std::string& url) {
  auto client = std::make_unique<httplib::Client>(url);
  client->set_connection_timeout(3, 0);
  client->set_read_timeout(5, 0);
  client->set_write_timeout(5, 0);
  client->set_tcp_nodelay(true);
  return client;
}

// Why a request got no answer, or the server's words for a refusal (shown
// safely: they are the server's, not the game's).
std::string problemOf(const httplib::Result& result) {
  if (!result) return "cannot reach the league (" + httplib::to_string(result.error()) + ")";
  const Json body = Json::parse(result->body, nullptr, false);
  const Json* error = body.is_object() && body.contains("error") ? &body["error"] : nullptr;
  const std::string said = error != nullptr && error->is_string()
                               ? shownSafely(error->get<std::string>().substr(0, 200), false)
                               : "";
  return "the league says " + (said.empty() ? "status " + std::to_string(result->status) : said);
}

// A run's state as the server sends it; nullopt when it cannot be read.
std::optional<ToldDay> toldOf(const std::string& text) {
  const Json state = Json::parse(text, nullptr, false);
  if (!state.is_object()) return std::nullopt;
  try {
    ToldDay told;
    told.date = state.at("date").get<std::string>();
    told.day = state.at("day").get<int>();
    told.days = state.at("days").get<int>();
    told.finished = state.at("finished").get<bool>();
    told.cash = state.at("cash").get<double>();
    const Json& companies = state.at("companies");
    if (!companies.is_array() || companies.size() != Max || told.day < 1 || told.days < 1 ||
        told.days > kLongestChallenge || told.day > told.days + 1)
      return std::nullopt;
    for (std::size_t slot = 0; slot < Max; ++slot) {
      const Json& company = companies[slot];
      told.prices[slot] = company.at("price").get<double>();
      told.held[slot] = company.at("held").get<double>();
      told.moves[slot] = company.at("move").get<double>();
      const std::string tip = company.at("tip").get<std::string>();
      told.tips[slot] = tip == "rise" ? Tip::kRise : tip == "fall" ? Tip::kFall : Tip::kNone;
    }
    return told;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

constexpr const char* kUnreadable = "the league's answer cannot be read";

}  // namespace

Registered registerName(const std::string& url, const std::string& name) {
  const auto client = clientFor(url);
  const httplib::Result made =
      client->Post("/api/players", Json{{"name", name}}.dump(), "application/json");
  if (made && made->status == 201) {
    const Json body = Json::parse(made->body, nullptr, false);
    if (body.is_object() && body.contains("token") && body["token"].is_string())
      return {body["token"].get<std::string>(), "", false};
    return {"", kUnreadable, false};
  }
  return {"", problemOf(made), made && (made->status == 400 || made->status == 409)};
}

LeagueClient::LeagueClient(const std::string& url, std::string token)
    : client_(clientFor(url)), token_(std::move(token)) {}

LeagueClient::~LeagueClient() = default;

Joined LeagueClient::join() {
  const httplib::Headers auth{{"Authorization", "Bearer " + token_}};
  httplib::Result answer = client_->Post("/api/daily", auth, "{}", "application/json");
  // Started before: the run as it stands.
  if (answer && answer->status == 409) answer = client_->Get("/api/daily", auth);
  if (!answer || (answer->status != 200 && answer->status != 201))
    return {std::nullopt, problemOf(answer)};
  std::optional<ToldDay> told = toldOf(answer->body);
  if (!told) return {std::nullopt, kUnreadable};
  date_ = told->date;
  return {told, ""};
}

LeagueAnswer LeagueClient::endDay(int day, std::span<const DayTrade> trades) {
  const httplib::Headers auth{{"Authorization", "Bearer " + token_}};
  Json list = Json::array();
  for (const DayTrade& trade : trades)
    list.push_back({{"company", trade.slot + 1},
                    {"action", trade.buying ? "buy" : "sell"},
                    {"shares", static_cast<long long>(trade.shares)}});
  const httplib::Result answer = client_->Post(
      "/api/daily/end", auth, Json{{"date", date_}, {"day", day}, {"trades", list}}.dump(),
      "application/json");
  if (answer && answer->status == 200) {
    std::optional<ToldDay> told = toldOf(answer->body);
    if (!told) return {LeagueAnswer::Outcome::kUnreachable, std::nullopt, kUnreadable};
    return {LeagueAnswer::Outcome::kEnded, told, ""};
  }
  // No answer, or a failure of the server's own: the same end may be sent again.
  if (!answer || answer->status >= 500 || answer->status == 429)
    return {LeagueAnswer::Outcome::kUnreachable, std::nullopt, problemOf(answer)};
  // Refused: the run as the server has it, for the board to play on.
  const std::string refused = problemOf(answer);
  const httplib::Result state = client_->Get("/api/daily", httplib::Params{{"date", date_}}, auth);
  std::optional<ToldDay> told = state && state->status == 200 ? toldOf(state->body) : std::nullopt;
  if (!told) return {LeagueAnswer::Outcome::kUnreachable, std::nullopt, refused};
  return {LeagueAnswer::Outcome::kRefused, told, refused};
}

LeagueTable fetchTable(const std::string& url) {
  LeagueTable table;
  const auto client = clientFor(url);
  const httplib::Result answer = client->Get("/api/table");
  if (!answer || answer->status != 200) {
    table.problem = problemOf(answer);
    return table;
  }
  const Json body = Json::parse(answer->body, nullptr, false);
  try {
    table.date = body.at("date").get<std::string>();
    for (const Json& row : body.at("finished"))
      table.finished.push_back(
          {row.at("name").get<std::string>(), row.at("netWorth").get<double>(), 0});
    for (const Json& row : body.at("playing"))
      table.playing.push_back({row.at("name").get<std::string>(), row.at("netWorth").get<double>(),
                               row.at("day").get<int>()});
  } catch (const Json::exception&) {
    table = {};
    table.problem = kUnreadable;
  }
  return table;
}

std::filesystem::path tokenFile(std::string& problem) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/')
    return std::filesystem::path(config) / "tradevane" / "league";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".config" / "tradevane" / "league";
  problem = "neither XDG_CONFIG_HOME nor HOME is an absolute path";
  return {};
}

std::optional<KeptName> keptName(const std::filesystem::path& file, const std::string& url) {
  const FileText kept = readFileText(file.string());
  if (kept.status != FileText::Status::kRead) return std::nullopt;
  std::string_view text = kept.text;
  while (const std::optional<std::string_view> line = nextLine(text)) {
    const std::size_t first = line->find('\t');
    const std::size_t second =
        line->find('\t', first == std::string_view::npos ? first : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    if (line->substr(0, first) != url) continue;
    return KeptName{std::string(line->substr(first + 1, second - first - 1)),
                    std::string(line->substr(second + 1))};
  }
  return std::nullopt;
}

std::string keepName(const std::filesystem::path& file, const std::string& url,
                     const KeptName& kept) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return error.message();
  // The other servers' lines as they were, and this one's anew.
  std::string text;
  const FileText old = readFileText(file.string());
  std::string_view lines = old.text;
  while (const std::optional<std::string_view> line = nextLine(lines))
    if (!line->starts_with(url + "\t") && !line->empty()) (text += *line) += '\n';
  text += url + "\t" + kept.name + "\t" + kept.token + "\n";
  // Made readable by its owner alone, from its first byte.
  const mode_t before = ::umask(077);
  const std::optional<std::string> failed = replaceFile(file.string(), text);
  ::umask(before);
  if (failed) return *failed;
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
  return error ? error.message() : "";
}

}  // namespace tradevane::online
