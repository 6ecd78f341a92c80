// The league server's command line, read in process: each option's value at
// its edges, taken or refused with the words the server says.

#include "league/Options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tradevane::league {
namespace {

TEST(LeagueOptionsTest, ValuesAreTakenToTheirEdges) {
  using Check = std::function<bool(const ServerOptions&)>;
  const struct {
    std::vector<std::string> args;
    Check taken;
  } cases[] = {
      {{"--listen", "127.0.0.1:65535"},
       [](const ServerOptions& o) { return o.host == "127.0.0.1" && o.port == 65535; }},
      {{"--listen=[::1]:0"},
       [](const ServerOptions& o) { return o.host == "[::1]" && o.port == 0; }},
      {{"--opens", "00:30"}, [](const ServerOptions& o) { return o.schedule.opens.count() == 30; }},
      {{"--opens", "19:00"},
       [](const ServerOptions& o) { return o.schedule.opens.count() == 19 * 60; }},
      {{"--day-length", "5m"},
       [](const ServerOptions& o) { return o.schedule.dayLength.count() == 300; }},
      {{"--opens=23:59"}, [](const ServerOptions& o) { return o.schedule.opens.count() == 1439; }},
      {{"--day-length", "10s"},
       [](const ServerOptions& o) { return o.schedule.dayLength.count() == 10; }},
      {{"--day-length", "48m"},
       [](const ServerOptions& o) { return o.schedule.dayLength.count() == 2880; }},
      {{"--threads", "100000"}, [](const ServerOptions& o) { return o.threads == 1000; }},
      {{"--threads", "3"}, [](const ServerOptions& o) { return o.threads == 3; }},
      {{"--connections", "100000"}, [](const ServerOptions& o) { return o.connections == 1000; }},
      {{"--connections", "2"}, [](const ServerOptions& o) { return o.connections == 2; }},
      {{"--per-address", "5"}, [](const ServerOptions& o) { return o.perAddress == 5; }},
      {{"--trust-proxy", std::string(64, 'a')},
       [](const ServerOptions& o) { return o.trustProxy == std::string(64, 'a'); }},
      {{"--registrations", "30"},
       [](const ServerOptions& o) {
         return o.registrations.perSecond == 0.5 && o.registrations.burst == 30;
       }},
      {{},
       [](const ServerOptions& o) {
         return o.host == "127.0.0.1" && o.port == 8470 && o.limit.perSecond == 10 &&
                o.limit.burst == 20 && o.registrations.perSecond == 5.0 / 60 &&
                o.registrations.burst == 5 && o.threads == 16 && o.perAddress == 32 &&
                o.connections == 0 && o.schedule.opens.count() == 19 * 60 &&
                o.schedule.dayLength.count() == 120 && o.rounds.roundsADay == 5 &&
                o.rounds.members == 50;
       }},
      {{"--rate", "7"},
       [](const ServerOptions& o) { return o.limit.perSecond == 7 && o.limit.burst == 14; }},
      {{"--rounds-a-day=1", "--round-players", "100000"},
       [](const ServerOptions& o) {
         return o.rounds.roundsADay == 1 && o.rounds.members == 100000;
       }},
      // As the limits write a client: IPv6 whole, IPv4 mapped as IPv4.
      {{"--metrics=127.0.0.1,2001:DB8::1,::ffff:10.0.0.2"},
       [](const ServerOptions& o) {
         return o.metrics == std::vector<std::string>{"127.0.0.1", "2001:db8::1/128", "10.0.0.2"};
       }},
      {{"--metrics", "::1"},
       [](const ServerOptions& o) { return o.metrics == std::vector<std::string>{"::1/128"}; }},
  };
  for (const auto& c : cases) {
    const ServerCommandLine line = parseServerCommandLine(c.args, "");
    const std::string what = ::testing::PrintToString(c.args);
    ASSERT_EQ(line.action, ServerCommandLine::Action::kServe) << what << ": " << line.problem;
    EXPECT_TRUE(c.taken(line.options)) << what;
  }
}

TEST(LeagueOptionsTest, ValuesPastTheirEdgesAreRefused) {
  const std::string listen = "--listen needs HOST:PORT";
  const std::string opens = "--opens needs a time of day, HH:MM (UTC)";
  const std::string length = "--day-length needs 10s to 48m (seconds: Ns, minutes: Nm)";
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--listen", "127.0.0.1:65536"}, listen},
      {{"--listen", ":8470"}, listen},
      {{"--listen", "8470"}, listen},
      {{"--opens", "1900"}, opens},
      {{"--opens", "19-00"}, opens},
      {{"--opens", "19:000"}, opens},
      {{"--opens", "24:00"}, opens},
      {{"--opens", "12:60"}, opens},
      {{"--day-length", "5"}, length},
      {{"--day-length", "m"}, length},
      {{"--day-length", "9s"}, length},
      {{"--day-length", "49m"}, length},
      {{"--day-length", "2881s"}, length},
      {{"--day-length", "10h"}, length},
      {{"--threads", "0"}, "option '--threads' needs a whole number from 1 to 100000"},
      {{"--rate=100001"}, "option '--rate' needs a whole number from 1 to 100000"},
      {{"--rounds-a-day=0"}, "option '--rounds-a-day' needs a whole number from 1 to 100000"},
      {{"--round-players=-1"}, "option '--round-players' needs a whole number from 1 to 100000"},
      {{"--trust-proxy", "proxy.example"}, "--trust-proxy needs the proxy's IP address"},
      {{"--trust-proxy", std::string(65, 'a')}, "--trust-proxy needs the proxy's IP address"},
      {{"--data="}, "--data needs a file"},
      {{"--rate"}, "option '--rate' needs a value"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"--metrics="}, "--metrics needs IP addresses, separated by commas"},
      {{"--metrics=127.0.0.1,"}, "--metrics needs IP addresses, separated by commas"},
      {{"--metrics=localhost"}, "--metrics needs IP addresses, separated by commas"},
      {{"--metrics=10.0.0.0/8"}, "--metrics needs IP addresses, separated by commas"},
  };
  for (const auto& c : cases) {
    const ServerCommandLine line = parseServerCommandLine(c.args, "");
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(line.action, ServerCommandLine::Action::kMisuse) << what;
    EXPECT_EQ(line.problem, c.problem) << what;
  }
}

}  // namespace
}  // namespace tradevane::league
