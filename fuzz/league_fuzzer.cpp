// The league's request handling on any body: whatever comes, the answer is a
// status from 200 to 599 with a JSON body, and nothing crashes.
//
// The first byte picks the address and the method; the rest is the body (or,
// for a day's document, the end of its address).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "league/League.h"

namespace {

using tradevane::league::League;
using tradevane::league::Response;

// The middle of day 1 of the round of 2026-12-14.
tradevane::wire::Time duringDay1() {
  return tradevane::wire::Time(std::chrono::days(tradevane::dayNumber({2026, 12, 14}))) +
         std::chrono::minutes(24);
}

tradevane::league::Request request(std::string method, std::string path, std::string body,
                                   std::string token = "", std::string key = "") {
  return {std::move(method),
          std::move(path),
          "",
          std::move(token),
          std::move(body),
          "f",
          std::move(key),
          "",
          ""};
}

struct Fixture {
  std::unique_ptr<tradevane::league::Store> store = tradevane::league::openSqliteStore(":memory:");
  League league{*store, {}, duringDay1, {1e9, 1e9}};
  std::string token;

  Fixture() {
    const Response made = league.handle(request("POST", "/api/players", R"({"name":"fuzz"})"));
    token = "Bearer " + nlohmann::json::parse(made.body).value("token", "");
    league.handle(request("POST", "/api/daily", "", token));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  static const char* const kPaths[] = {"/api/trades", "/api/players", "/api/daily", "/api/table",
                                       "/api/days/"};
  const std::size_t which = data[0] % 5;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool days = which == 4;
  const std::string path = days ? kPaths[which] + rest : kPaths[which];
  // A key of its own for each input, so that trades are made, not replayed.
  const std::string key = "k" + std::to_string(std::hash<std::string>{}(rest));
  const Response answer = fixture.league.handle(request(
      days || data[0] % 10 >= 5 ? "GET" : "POST", path, days ? "" : rest, fixture.token, key));
  if (answer.status < 200 || answer.status > 599) std::abort();
  if (nlohmann::json::parse(answer.body, nullptr, false).is_discarded()) std::abort();
  return 0;
}
