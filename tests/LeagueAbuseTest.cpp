// The league server against peers that mean it harm: requests too large to
// keep, connections that never finish, many at once from one address, and a
// stop while they are open.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/Harness.h"
#include "tests/LeagueServer.h"

namespace tradevane::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A connection of the test's own to the server, from `source`, one of the
// loopback addresses (127.0.0.0/8), so that a test can be several peers.
class Peer {
 public:
  Peer(int port, const char* source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  Peer(Peer&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

  bool connected() const { return fd_ >= 0; }

  // Sends the pieces that `next` gives (until it gives none) while reading
  // what comes back, as a peer that keeps sending whatever the server says;
  // the answer's status line and headers, or what came before the server
  // closed. `sent` counts the bytes the server took.
  std::string send(const std::function<bool(std::string&)>& next, std::size_t& sent) {
    std::string answer, piece;
    std::size_t at = 0;
    bool more = next(piece);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until && answer.find("\r\n\r\n") == std::string::npos) {
      pollfd ready{fd_, static_cast<short>(POLLIN | (more ? POLLOUT : 0)), 0};
      if (::poll(&ready, 1, 1000) < 0) break;
      if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
      } else if (ready.revents & POLLOUT) {
        const ssize_t wrote = ::send(fd_, piece.data() + at, piece.size() - at, MSG_NOSIGNAL);
        if (wrote < 0) break;
        sent += static_cast<std::size_t>(wrote);
        at += static_cast<std::size_t>(wrote);
        if (at == piece.size()) {
          piece.clear();
          at = 0;
          more = next(piece);
        }
      }
    }
    return answer;
  }

  // Sends one byte; false once the server has cut the connection.
  bool trickle(char byte) {
    if (closed(milliseconds(0))) return false;
    return ::send(fd_, &byte, 1, MSG_NOSIGNAL) == 1;
  }

  // Whether the server closes the connection within `wait`.
  bool closed(milliseconds wait) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return false;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_ = -1;
};

// The status of an answer's head, 0 when there was none.
int statusOf(const std::string& answer) {
  return answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : 0;
}

TEST(LeagueAbuseTest, WhatIsTooLargeIsRefusedAndNothingKept) {
  TempDir dir;
  LeagueServer server({"--data", (dir.path() / "league.db").string()});
  ASSERT_TRUE(server.listening());

  const std::string registration =
      "POST /api/players HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  const struct {
    const char* what;
    std::function<bool(std::string&)> pieces;
    int status;
    std::size_t mostSent;  // what the server may take of it
  } cases[] = {
      {"a registration of 200 MB in chunks",
       [&, n = 0](std::string& piece) mutable {
         if (n == 0)
           piece = registration + "Transfer-Encoding: chunked\r\n\r\n";
         else if (n <= 3200)
           piece = "10000\r\n{\"name\":\"big\"}" + std::string(65536 - 14, ' ') + "\r\n";
         else if (n == 3201)
           piece = "0\r\n\r\n";
         return n++ <= 3201;
       },
       413, SIZE_MAX},
      {"a registration of 70 KB in chunks, just past the cap",
       [&, n = 0](std::string& piece) mutable {
         if (n == 0)
           piece = registration + "Transfer-Encoding: chunked\r\n\r\n";
         else if (n == 1)
           piece = "e\r\n{\"name\":\"big\"}\r\n";
         else if (n <= 71)
           piece = "3e8\r\n" + std::string(1000, ' ') + "\r\n";
         else if (n == 72)
           piece = "0\r\n\r\n";
         return n++ <= 72;
       },
       413, SIZE_MAX},
      {"a registration that says it is 200 MB",
       [&, n = 0](std::string& piece) mutable {
         if (n == 0)
           piece = registration + "Content-Length: 209715200\r\n\r\n{\"name\":\"big\"";
         else
           piece = std::string(65536, ' ');
         return n++ < 3200;
       },
       413, 8 << 20},
      {"a million headers",
       [&, n = 0](std::string& piece) mutable {
         if (n == 0)
           piece = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
         else if (n <= 1000)
           for (int i = 0; i < 1000; ++i) piece += "X-" + std::to_string(i) + ": y\r\n";
         else
           piece = "\r\n";
         return n++ <= 1001;
       },
       431, 8 << 20},
      {"one header of 20 KiB",
       [&, n = 0](std::string& piece) mutable {
         piece =
             "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20480, 'y') + "\r\n\r\n";
         return n++ == 0;
       },
       431, SIZE_MAX},
  };
  for (const auto& c : cases) {
    // A peer that goes on sending past the refusal may see the connection
    // reset before it reads the answer (about once in 300 on a loaded
    // machine): such a try is made again, and the second must be answered.
    std::string answer;
    for (int attempt = 0; attempt < 2 && statusOf(answer) == 0; ++attempt) {
      Peer peer(server.port(), "127.0.0.1");
      ASSERT_TRUE(peer.connected()) << c.what;
      std::size_t sent = 0;
      auto pieces = c.pieces;  // each try from its first piece
      answer = peer.send(pieces, sent);
      EXPECT_LE(sent, c.mostSent) << c.what;
    }
    EXPECT_EQ(statusOf(answer), c.status) << c.what << ": " << answer;
  }
  EXPECT_LT(server.peakMiB(), 100) << "the most memory the server held";

  // None of it was registered, and the server answers as before.
  httplib::Client client("127.0.0.1", server.port());
  const httplib::Result made = client.Post("/api/players", R"({"name":"big"})", "application/json");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->status, 201) << made->body;
}

TEST(LeagueAbuseTest, SlowAndManyConnectionsNeverKeepOutAnHonestPlayer) {
  TempDir dir;
  LeagueServer server({"--data", (dir.path() / "league.db").string(), "--per-address=8"});
  ASSERT_TRUE(server.listening());

  // One address holds as many connections as it may; one more is closed.
  // Which of the nine that is depends on the order the server's threads take
  // them in, so the test counts them.
  std::vector<Peer> idle;
  for (int i = 0; i < 9; ++i) idle.emplace_back(server.port(), "127.0.0.2");
  const auto closedNow = [&idle] {
    return std::count_if(idle.begin(), idle.end(),
                         [](Peer& peer) { return peer.closed(milliseconds(0)); });
  };
  for (const Clock::time_point until = Clock::now() + milliseconds(2000);
       closedNow() == 0 && Clock::now() < until;)
    std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(closedNow(), 1) << "a ninth connection from one address, and only it";

  // Another sends its requests a byte at a time.
  std::vector<Peer> slow;
  for (int i = 0; i < 4; ++i) slow.emplace_back(server.port(), "127.0.0.3");
  const Clock::time_point start = Clock::now();

  // A player is answered at once meanwhile.
  httplib::Client client("127.0.0.1", server.port());
  const Clock::time_point asked = Clock::now();
  const httplib::Result health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_LT(Clock::now() - asked, milliseconds(1000));

  // The slow are cut off once their requests take 10 s, the idle too.
  const std::string request = "GET /healthz HTTP/1.1\r\nHost: " + std::string(100, 'x');
  std::vector<Clock::duration> cut(slow.size(), Clock::duration::zero());
  for (std::size_t byte = 0;
       byte < request.size() && Clock::now() - start < std::chrono::seconds(15); ++byte) {
    for (std::size_t i = 0; i < slow.size(); ++i)
      if (cut[i] == Clock::duration::zero() && !slow[i].trickle(request[byte]))
        cut[i] = Clock::now() - start;
    if (std::all_of(cut.begin(), cut.end(), [](auto d) { return d != Clock::duration::zero(); }))
      break;
    std::this_thread::sleep_for(milliseconds(250));
  }
  for (const Clock::duration d : cut) {
    EXPECT_GT(d, std::chrono::seconds(9));
    EXPECT_LT(d, std::chrono::seconds(12));
  }
  for (Peer& peer : idle) EXPECT_TRUE(peer.closed(milliseconds(2000)));
}

TEST(LeagueAbuseTest, StopsWithinFiveSecondsOfSigtermWhateverIsOpen) {
  TempDir dir;
  LeagueServer server({"--data", (dir.path() / "league.db").string()});
  ASSERT_TRUE(server.listening());
  std::vector<Peer> peers;
  for (int i = 0; i < 40; ++i) {
    const std::string source = "127.0.0." + std::to_string(2 + i % 4);
    peers.emplace_back(server.port(), source.c_str());
  }
  // Some half-way through a body, the rest half-way through a head.
  for (std::size_t i = 0; i < peers.size(); ++i) {
    const std::string part = i % 2 ? "POST /api/players HTTP/1.1\r\nContent-Length: 20\r\n\r\n{\"na"
                                   : "GET /api/table HTTP/1.1\r\nHo";
    for (const char byte : part) ASSERT_TRUE(peers[i].trickle(byte));
  }
  const Clock::time_point asked = Clock::now();
  const Outcome stopped = server.stop(SIGTERM);
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  for (Peer& peer : peers) EXPECT_TRUE(peer.closed(milliseconds(1000)));
}

}  // namespace
}  // namespace tradevane::testing
