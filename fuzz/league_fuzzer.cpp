// The league's request handling on any body: whatever comes, the answer is a
// status from 200 to 599 with a JSON body, and nothing crashes.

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

struct Fixture {
  std::unique_ptr<tradevane::league::Store> store = tradevane::league::openSqliteStore(":memory:");
  League league{*store, [] { return tradevane::Date{2026, 12, 14}; }, {1e9, 1e9}};
  std::string token;

  Fixture() {
    const Response made =
        league.handle({"POST", "/api/players", "", "", R"({"name":"fuzz"})", "f"});
    token = nlohmann::json::parse(made.body).value("token", "");
    league.handle({"POST", "/api/daily", "", "Bearer " + token, "", "f"});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  static const char* const kPaths[] = {"/api/daily/end", "/api/players", "/api/daily",
                                       "/api/table"};
  const char* path = kPaths[data[0] % 4];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const Response answer = fixture.league.handle(
      {data[0] % 8 < 4 ? "POST" : "GET", path, "", "Bearer " + fixture.token, body, "f"});
  if (answer.status < 200 || answer.status > 599) std::abort();
  if (nlohmann::json::parse(answer.body, nullptr, false).is_discarded()) std::abort();
  return 0;
}
