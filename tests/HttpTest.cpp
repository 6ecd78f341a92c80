// The league's HTTP layer in process, on a loopback port, with limits small
// enough to reach: the request's deadline, a body said to be too large, the
// peer's address, and the connections the process may hold.

#include "league/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tradevane::league {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A connection to the server on 127.0.0.1:`port`.
class Peer {
 public:
  explicit Peer(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return connected_; }
  bool say(const std::string& text) const {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // What the server sends until it closes the connection, or `limit` passes.
  std::string heard(milliseconds limit) {
    std::string text;
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      pollfd ready{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return text;
      char buffer[4096];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed_ = true;
        return text;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  bool closed() const { return closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

// A server with a deadline of `deadline`, answering with `handler`.
struct Served {
  Served(milliseconds deadline, HttpHandler handler)
      : server(limitsOf(deadline), std::move(handler)) {
    std::string problem;
    port = server.start("127.0.0.1", 0, problem);
    EXPECT_GT(port, 0) << problem;
  }
  static HttpLimits limitsOf(milliseconds deadline) {
    HttpLimits limits;
    limits.threads = 2;
    limits.largestBody = 1024;
    limits.requestDeadline = deadline;
    return limits;
  }
  HttpServer server;
  int port = 0;
};

// The deadline is for the peer's request, not for the answer: a handler
// slower than it still answers, and an idle peer is cut off at it.
TEST(HttpTest, TheDeadlineCutsOffASlowPeerAndNeverASlowAnswer) {
  Served served(milliseconds(300), [](const HttpRequest& request) {
    if (request.path == "/slow") std::this_thread::sleep_for(milliseconds(1500));
    return HttpAnswer{200, "text/plain", "answered " + request.path, {}};
  });
  {
    Peer slowAnswer(served.port);
    ASSERT_TRUE(slowAnswer.connected());
    ASSERT_TRUE(slowAnswer.say("GET /slow HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string heard = slowAnswer.heard(milliseconds(10000));
    EXPECT_EQ(heard.rfind("HTTP/1.1 200", 0), 0u) << heard;
    EXPECT_NE(heard.find("answered /slow"), std::string::npos) << heard;
  }
  {
    Peer idle(served.port);
    ASSERT_TRUE(idle.connected());
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(idle.heard(milliseconds(10000)), "");
    EXPECT_TRUE(idle.closed());
    // Not before the deadline (counted from the server's accept, which may
    // come a little before the peer's clock is read).
    EXPECT_GE(Clock::now() - start, milliseconds(250)) << "not before the deadline";
  }
  {
    Peer halfway(served.port);
    ASSERT_TRUE(halfway.connected());
    ASSERT_TRUE(halfway.say("GET /never-finished HTTP/1.1\r\nHost: x\r\n"));
    EXPECT_EQ(halfway.heard(milliseconds(10000)), "") << "no answer to half a request";
    EXPECT_TRUE(halfway.closed());
  }
}

// Stopping while the serving threads wait on their sockets, as a server
// does when it stops soon after starting or between requests: the library's
// threads once aborted the process here when they raced with the stop.
TEST(HttpTest, StoppingAtOnceAfterStartingNeverAborts) {
  for (int round = 0; round < 300; ++round) {
    HttpLimits limits = Served::limitsOf(milliseconds(1000));
    limits.threads = 4;
    limits.drainTime = milliseconds(50);
    HttpServer server(limits, [](const HttpRequest&) { return HttpAnswer{200, "", "", {}}; });
    std::string problem;
    const int port = server.start("127.0.0.1", 0, problem);
    ASSERT_GT(port, 0) << problem;
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < round % 3; ++i) peers.push_back(std::make_unique<Peer>(port));
    server.stop();
  }
}

// A body said to be larger than the limit is refused, in JSON, unread, and
// the handler never sees it; one sent in chunks is refused once it passes.
TEST(HttpTest, ABodyLargerThanTheLimitIsRefusedAndNeverHandled) {
  std::atomic<int> handled{0};
  Served served(milliseconds(1000), [&handled](const HttpRequest& request) {
    ++handled;
    return HttpAnswer{200, "text/plain", "read " + std::to_string(request.body.size()), {}};
  });
  const std::string refused = R"({"error":"the body is larger than 1 KiB"})";
  const struct {
    const char* what;
    std::string request;
  } cases[] = {
      {"said too large, and sent",
       "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 2000\r\n\r\n" + std::string(2000, 'b')},
      {"said too large, not sent", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 99999\r\n\r\n"},
      {"in chunks", "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" +
                        std::string(1024, 'c') + "\r\n1\r\nc\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    Peer peer(served.port);
    ASSERT_TRUE(peer.connected()) << c.what;
    ASSERT_TRUE(peer.say(c.request)) << c.what;
    const std::string heard = peer.heard(milliseconds(5000));
    EXPECT_EQ(heard.rfind("HTTP/1.1 413", 0), 0u) << c.what << ": " << heard;
    EXPECT_NE(heard.find(refused), std::string::npos) << c.what << ": " << heard;
    EXPECT_EQ(heard.find("HTTP/1.1", 1), std::string::npos) << c.what << ": one answer";
  }
  EXPECT_EQ(handled.load(), 0);
  Peer within(served.port);
  ASSERT_TRUE(within.connected());
  ASSERT_TRUE(within.say(
      "POST /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 1024\r\n\r\n" +
      std::string(1024, 'd')));
  EXPECT_NE(within.heard(milliseconds(5000)).find("read 1024"), std::string::npos);
  EXPECT_EQ(handled.load(), 1);
}

// Stopping takes no more connections, and sends the answers being made
// before it closes the rest.
TEST(HttpTest, StoppingSendsTheAnswersBeingMade) {
  std::atomic<bool> begun{false};
  Served served(milliseconds(3000), [&begun](const HttpRequest&) {
    begun = true;
    std::this_thread::sleep_for(milliseconds(800));
    return HttpAnswer{200, "text/plain", "made", {}};
  });
  Peer asking(served.port);
  ASSERT_TRUE(asking.connected());
  Peer idle(served.port);
  ASSERT_TRUE(idle.connected());
  ASSERT_TRUE(asking.say("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"));
  for (int i = 0; i < 200 && !begun; ++i) std::this_thread::sleep_for(milliseconds(10));
  ASSERT_TRUE(begun);
  const Clock::time_point stopAsked = Clock::now();
  Clock::time_point stopped{};
  std::thread stopping([&served, &stopped] {
    served.server.stop();
    stopped = Clock::now();
  });
  std::this_thread::sleep_for(milliseconds(200));
  Peer late(served.port);
  EXPECT_FALSE(late.connected() && late.say("GET / HTTP/1.1\r\nHost: x\r\n\r\n") &&
               late.heard(milliseconds(2000)).starts_with("HTTP/1.1"))
      << "a connection after the stop began was answered";
  const std::string heard = asking.heard(milliseconds(5000));
  EXPECT_EQ(heard.rfind("HTTP/1.1 200", 0), 0u) << heard;
  EXPECT_NE(heard.find("made"), std::string::npos) << heard;
  // Once the answer is sent (0.8 s in), the stop goes on at once, not at the
  // end of the five seconds it may wait.
  stopping.join();
  EXPECT_LT(stopped - stopAsked, milliseconds(3000));
  EXPECT_EQ(idle.heard(milliseconds(1000)), "");
  EXPECT_TRUE(idle.closed()) << "an idle connection is closed";
}

// A request line and headers of 16 KiB in all are taken, counted as sent;
// past that they are refused 431, in JSON, however they are made up.
TEST(HttpTest, AHeadOf16KiBIsTakenAndALargerOneRefusedInJson) {
  Served served(milliseconds(3000), [](const HttpRequest&) {
    return HttpAnswer{200, "text/plain", "read", {}};
  });
  const auto headOf = [](const std::string& headers) {
    return "GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n";
  };
  // The head's bytes but for the headers added, and a header of `bytes`.
  const std::size_t base = headOf("").size() - 2;  // less the blank line, not counted
  const auto header = [](std::size_t bytes) {
    return "X-Big: " + std::string(bytes - 9, 'y') + "\r\n";  // 9: "X-Big: " and the line end
  };
  std::string small;
  for (int i = 0; i < 300; ++i)
    small += "X-" + std::to_string(1000 + i) + ": " + std::string(50, 'z') + "\r\n";
  const struct {
    const char* what;
    std::string head;
    int status;
  } cases[] = {
      {"16 KiB to the byte", headOf(header(16384 - base)), 200},
      {"a byte more", headOf(header(16384 - base + 1)), 431},
      {"one header of 20 KiB", headOf(header(20480)), 431},
      {"300 headers of 60 bytes", headOf(small), 431},
      {"a query of 17 KiB",
       "GET /a?date=" + std::string(17408, 'd') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    Peer peer(served.port);
    ASSERT_TRUE(peer.connected()) << c.what;
    ASSERT_TRUE(peer.say(c.head)) << c.what;
    const std::string heard = peer.heard(milliseconds(5000));
    EXPECT_EQ(heard.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u)
        << c.what << ": " << heard;
    if (c.status == 431) {
      EXPECT_NE(heard.find(R"({"error":"the request line and headers are larger than 16 KiB"})"),
                std::string::npos)
          << c.what << ": " << heard;
    }
  }
}

TEST(HttpTest, AddressesAreWrittenAsText) {
  sockaddr_in four{};
  four.sin_family = AF_INET;
  ASSERT_EQ(inet_pton(AF_INET, "192.0.2.7", &four.sin_addr), 1);
  EXPECT_EQ(addressText(reinterpret_cast<const sockaddr&>(four)), "192.0.2.7");
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  ASSERT_EQ(inet_pton(AF_INET6, "2001:db8::1", &six.sin6_addr), 1);
  EXPECT_EQ(addressText(reinterpret_cast<const sockaddr&>(six)), "2001:db8::1");
  sockaddr_un local{};
  local.sun_family = AF_UNIX;
  EXPECT_EQ(addressText(reinterpret_cast<const sockaddr&>(local)), "");
}

// The open files' limit is raised as far as it goes, and a few files are
// kept back for the database and the log; tried in a child, since a limit
// lowered cannot be raised again.
TEST(HttpTest, TheConnectionsHeldAreTheFilesAllowedLessAFew) {
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_max < 1024) GTEST_SKIP() << "a hard limit of open files below 1024";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit status: which expectation failed, 0 when none did.
    rlimit low{300, files.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(10);
    const auto raised = static_cast<rlim_t>(mostConnections());
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    if (now.rlim_cur != files.rlim_max) _exit(1);
    if (raised != std::min<rlim_t>(files.rlim_max - 128, 1'000'000)) _exit(2);
    rlimit few{200, 200};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(11);
    if (mostConnections() != 100) _exit(3);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: the limit was not raised; 2: not the raised limit less 128; 3: not half of a low one";
}

}  // namespace
}  // namespace tradevane::league
