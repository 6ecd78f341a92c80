// The access log's lines and the client they name, as the limits count it.

#include "league/AccessLog.h"

#include <gtest/gtest.h>

#include <string>

namespace tradevane::league {
namespace {

TEST(AccessLogTest, TheClientIsTheProxysLastForwardedAddressOnlyFromTheProxy) {
  const struct {
    const char* peer;
    std::string forwarded;
    const char* trusted;
    const char* client;
  } cases[] = {
      {"192.0.2.1", "203.0.113.9", "", "192.0.2.1"},
      {"192.0.2.1", "203.0.113.9", "192.0.2.2", "192.0.2.1"},
      {"192.0.2.2", "203.0.113.9", "192.0.2.2", "203.0.113.9"},
      {"192.0.2.2", "10.1.1.1, 203.0.113.9", "192.0.2.2", "203.0.113.9"},
      {"192.0.2.2", "10.1.1.1,203.0.113.9 ", "192.0.2.2", "203.0.113.9"},
      {"192.0.2.2", "", "192.0.2.2", "192.0.2.2"},
      {"192.0.2.2", "10.1.1.1, ", "192.0.2.2", "192.0.2.2"},
      {"192.0.2.2", std::string(64, 'a'), "192.0.2.2",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"192.0.2.2", std::string(65, 'a'), "192.0.2.2", "192.0.2.2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clientAddress(c.peer, c.forwarded, c.trusted), c.client) << c.forwarded;
}

TEST(AccessLogTest, ALineIsTheCommonLogFormatWithTheTimeTakenAndOneLineWhateverWasAsked) {
  Access access{"203.0.113.9", 1797206467, "GET", "/api/table",
                "HTTP/1.1",    200,        154,   std::chrono::microseconds(412)};
  EXPECT_EQ(
      accessLine(access),
      "203.0.113.9 - - [14/Dec/2026:00:01:07 +0000] \"GET /api/table HTTP/1.1\" 200 154 412\n");
  // A round's code is a secret of its players, kept out of the log.
  for (const auto& [asked, logged] : {std::pair{"/r/k7q2mxhw9dfr3tbp", "/r/-"},
                                      {"/api/days/k7q2mxhw9dfr3tbp/3", "/api/days/-/3"},
                                      {"/api/days/2026-12-14/3", "/api/days/2026-12-14/3"},
                                      {"/r/k7q2mxhw9dfr3tbpp", "/r/k7q2mxhw9dfr3tbpp"},
                                      {"//k7q2mxhw9dfr3tbp/", "//-/"}}) {
    access.path = asked;
    EXPECT_NE(accessLine(access).find(std::string(" ") + logged + " HTTP/1.1"), std::string::npos)
        << accessLine(access);
  }
  // The client and the method are cut to 64 and 16 bytes.
  const std::string client(70, 'c'), method(20, 'M');
  access.path = "/";
  access.client = client;
  access.method = method;
  EXPECT_EQ(accessLine(access).rfind(std::string(64, 'c') + " - - [", 0), 0u) << accessLine(access);
  EXPECT_NE(accessLine(access).find("] \"" + std::string(16, 'M') + " / HTTP"), std::string::npos)
      << accessLine(access);
  access.client = "203.0.113.9";
  access.method = "GET";
  const std::string hostile = "/\"a\x1b[2J\nb\x7f" + std::string(300, 'p');
  access.path = hostile;
  access.method = "GET\r\n";
  access.client = "x\ny";
  const std::string line = accessLine(access);
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  EXPECT_NE(line.find("x?y - - ["), std::string::npos) << line;
  EXPECT_NE(line.find("\"GET?? /?a?[2J?b?" + std::string(190, 'p') + " HTTP/1.1\""),
            std::string::npos)
      << line;
}

}  // namespace
}  // namespace tradevane::league
