// The game's way to a league against servers that misbehave on a loopback
// port of the test's own: slow, huge, silent, or saying what they must not.
// Whatever comes, each request ends within its deadline, nothing unchecked is
// taken, and nothing unsafe reaches the player's screen or token file.

#include "online/LeagueClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/AtomicFile.h"
#include "game/FileText.h"
#include "league/Market.h"
#include "online/KeptNames.h"
#include "tests/Harness.h"
#include "tests/NeedsBoard.h"

namespace tradevane::online {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TempDir;

// A server on 127.0.0.1 that reads each request's head and then does to the
// connection what `serve` does.
class RawServer {
 public:
  // Binds to port 0, so the system picks a free port, which `getsockname` then reads back; tests
  // can run side by side without agreeing on numbers. One thread accepts, and each connection gets
  // a thread of its own, so a `serve` that stalls does not hold up the next connection.
  explicit RawServer(std::function<void(int fd, const std::string& head)> serve)
      : serve_(std::move(serve)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    accepting_ = std::thread([this] {
      for (;;) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        // The way out of the loop: the destructor shuts the listener down, which makes the waiting
        // `accept` fail.
        if (fd < 0) return;
        connections_.emplace_back([this, fd] {
          std::string head;
          char byte = 0;
          // Reading a byte at a time stops exactly at the blank line, so a request's body is still
          // in the socket for `serve` to read. If the peer closes early, `serve` gets what came so
          // far.
          while (head.find("\r\n\r\n") == std::string::npos && ::read(fd, &byte, 1) == 1)
            head += byte;
          serve_(fd, head);
          ::close(fd);
        });
      }
    });
  }
  ~RawServer() {
    // Set before any join, so that a `serve` which watches `stopping()` can return instead of
    // keeping the destructor waiting.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // The accepting thread goes first, because it is the one that adds to `connections_`; after
    // this join the vector no longer changes and can be walked without a lock.
    accepting_.join();
    // Once the destructor is done no `serve` is running, so a test may read what its handler wrote
    // without further locking.
    for (std::thread& connection : connections_) connection.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool stopping() const { return stopping_; }

 private:
  std::function<void(int, const std::string&)> serve_;
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor's thread writes it while connection threads read it.
  std::atomic<bool> stopping_{false};
  std::thread accepting_;
  std::vector<std::thread> connections_;
};

// Repeats until the whole text is out, since `send` may take only part of it. It gives up quietly
// when the client has hung up, and MSG_NOSIGNAL keeps that from ending the test process with
// SIGPIPE.
void say(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

// A complete answer with the length of its body in bytes. It announces the close because the
// server closes each connection after one answer.
std::string answer(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A token in the form the client accepts; the tests below spoil it or replace it to see it
// refused.
const std::string kToken(64, 'a');

// However slowly a server sends, or if it sends nothing, a request ends
// within its deadline; an answer past 1 MiB is cut off.
TEST(LeagueClientTest, ASlowHugeOrSilentServerNeverHoldsARequestPastItsDeadline) {
  const struct {
    const char* what;
    std::function<void(int, const std::string&)> serve;
    const char* problem;
  } cases[] = {
      {"a byte every half second",
       [](int fd, const std::string&) {
         say(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
         for (int i = 0; i < 25; ++i) {
           say(fd, "{");
           std::this_thread::sleep_for(std::chrono::milliseconds(500));
         }
       },
       "(timed out)"},
      {"a head a byte at a time",
       [](int fd, const std::string&) {
         for (int i = 0; i < 25; ++i) {
           say(fd, "H");
           std::this_thread::sleep_for(std::chrono::milliseconds(500));
         }
       },
       "(timed out)"},
      {"nothing at all",
       [](int, const std::string&) { std::this_thread::sleep_for(std::chrono::seconds(12)); },
       "(timed out)"},
      {"50 MB",
       [](int fd, const std::string&) {
         say(fd, "HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n");
         const std::string block(1 << 20, 'x');
         for (int i = 0; i < 48; ++i) say(fd, block);
       },
       "(the answer is larger than 1 MiB)"},
  };
  std::vector<std::thread> asked;
  // A slow answer within the deadline is taken, and so is one of 1 MiB.
  asked.emplace_back([] {
    RawServer server([](int fd, const std::string&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      say(fd, answer(200, R"({"date":"2026-12-14","day":1,"days":30,"final":false,)"
                          R"("closes":"2026-12-14T00:48:00Z","standings":[]})"));
    });
    const LeagueTable table = fetchTable(server.url(), "");
    EXPECT_TRUE(table.table) << "an answer after 0.3 s: " << table.problem;
  });
  constexpr std::size_t kMiB = std::size_t{1} << 20;  // the limit the manual states
  for (const std::size_t size : {kMiB, kMiB + 1}) {
    asked.emplace_back([size] {
      std::string body = R"({"date":"2026-12-14","day":1,"days":30,"final":false,)"
                         R"("closes":"2026-12-14T00:48:00Z","standings":[]})";
      body.resize(size, ' ');  // JSON may end in blanks
      RawServer server([&body](int fd, const std::string&) { say(fd, answer(200, body)); });
      const LeagueTable table = fetchTable(server.url(), "");
      EXPECT_EQ(table.table.has_value(), size == kMiB) << size << ": " << table.problem;
    });
  }
  for (const auto& c : cases) {
    asked.emplace_back([&c] {
      RawServer server(c.serve);
      const Clock::time_point start = Clock::now();
      const LeagueTable table = fetchTable(server.url(), "");
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      EXPECT_FALSE(table.table) << c.what;
      EXPECT_LT(seconds, 11.5) << c.what;
      EXPECT_NE(table.problem.find("cannot reach the league at " + server.url() + " " + c.problem),
                std::string::npos)
          << c.what << ": " << table.problem;
    });
  }
  for (std::thread& t : asked) t.join();
}

// What a server says is taken only in the league's form, and its words
// reach the player only through the safe display.
TEST(LeagueClientTest, NothingAServerSaysIsTakenUnchecked) {
  TempDir dir;
  const std::string runWithEscape =
      R"({"date":"2026-12-14\u001b[2J","joined":1,"day":1,"days":30,"finished":false,)"
      R"("now":"2026-12-14T00:01:00Z","closes":"2026-12-14T00:48:00Z","cash":1,"netWorth":1,)"
      R"("held":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
      R"("available":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})";
  const struct {
    const char* what;
    int status;
    std::string body;
    std::string problem;  // what the player is told
  } cases[] = {
      {"a run whose date has an escape", 201, runWithEscape, "the league's answer cannot be read"},
      {"a refusal with escapes", 409, R"({"error":"\u001b[2J\u001b]0;pwned\u0007 no"})",
       "the league says \\e[2J\\e]0;pwned? no"},
      {"a refusal that is no JSON", 418, "\x1b[2J<html>", "the league says status 418"},
  };
  for (const auto& c : cases) {
    RawServer server([&c](int fd, const std::string&) { say(fd, answer(c.status, c.body)); });
    LeagueClient client(server.url(), kToken);
    const Joined joined = client.join();
    EXPECT_FALSE(joined.told) << c.what;
    EXPECT_EQ(joined.problem, c.problem) << c.what;
    EXPECT_EQ(joined.problem.find('\x1b'), std::string::npos) << c.what;
  }

  // A token with a line break is never kept, nor sent in a header.
  RawServer registrar([](int fd, const std::string&) {
    say(fd,
        answer(201, R"({"name":"ann","token":")" + std::string(32, 'a') + R"(\r\nX-Evil: 1"})"));
  });
  const Registered registered = registerName(registrar.url(), "ann");
  EXPECT_EQ(registered.token, "");
  EXPECT_EQ(registered.problem, "the league's answer cannot be read");
  EXPECT_FALSE(registered.askAgain) << "the name was not what was wrong";
  const std::filesystem::path file = dir.path() / "league";
  EXPECT_NE(keepName(file, registrar.url(), {"ann", "abc\nX-Evil: 1"}), "");
  EXPECT_NE(keepName(file, registrar.url(), {"a\nb", kToken}), "");
  EXPECT_FALSE(std::filesystem::exists(file));
  std::string heads;
  {
    RawServer watcher([&heads](int fd, const std::string& head) {
      heads += head;
      say(fd, answer(404, R"({"error":"no"})"));
    });
    LeagueClient bad(watcher.url(), "abc\r\nX-Evil: 1");
    EXPECT_EQ(bad.join().problem, "the kept token is not a league token");
  }
  EXPECT_EQ(heads, "") << "nothing was sent";
  // A kept line whose token is not a token is no name.
  // (Kept for its owner alone, whatever the umask lets a new file be.)
  const mode_t before = ::umask(0);
  ASSERT_EQ(keepName(file, registrar.url(), {"ann", kToken}), "");
  ::umask(before);
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Kept again for the same league, the line is replaced; another league's
  // lines stay.
  ASSERT_EQ(keepName(file, "http://other.example", {"bob", std::string(64, 'b')}), "");
  ASSERT_EQ(keepName(file, registrar.url(), {"ann", std::string(64, 'c')}), "");
  ASSERT_EQ(keepName(file, registrar.url(), {"ann", kToken}), "");
  EXPECT_EQ(readFileText(file.string()).text, "http://other.example\tbob\t" + std::string(64, 'b') +
                                                  "\n" + registrar.url() + "\tann\t" + kToken +
                                                  "\n");
  const std::optional<KeptName> kept = keptName(file, registrar.url());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "ann");
  EXPECT_EQ(kept->token, kToken);
  std::string text = readFileText(file.string()).text;
  text.replace(text.find(kToken), 1, "\x1b");
  ASSERT_EQ(replaceFile(file.string(), text), std::nullopt);
  EXPECT_FALSE(keptName(file, registrar.url()));

  // A day's document of another day, or of another date, than the run's.
  const league::Market market(std::string(64, 'e'), "2026-12-14", 30);
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  wire::Run run{"2026-12-14",    1,  2, 30, false, now, now, 100000, 100000, {},
                market.issued(), "", -1};
  for (const auto& [date, day] : {std::pair{"2026-12-14", 3}, std::pair{"2026-12-15", 2}}) {
    const wire::Day other{date, day, 30, now, now, market.on(day), market.rules().records(day)};
    RawServer server([&](int fd, const std::string& head) {
      say(fd, head.starts_with("POST") ? answer(201, wire::write(run))
                                       : answer(200, wire::write(other)));
    });
    LeagueClient client(server.url(), kToken);
    EXPECT_EQ(client.join().problem, "the league's answer cannot be read") << date << " " << day;
  }

  // A run's past is taken only when it is the run's: its date, the day it
  // joined on and the day open. A run of another player after the first is
  // no answer.
  run.name = "ann";
  run.trades = 1;
  const wire::Day second{"2026-12-14", 2, 30, now, now, market.on(2), market.rules().records(2)};
  const wire::Day third{"2026-12-14", 3, 30, now, now, market.on(3), market.rules().records(3)};
  const auto pricesOf = [&](int day) {
    std::array<double, Max> prices{};
    for (std::size_t slot = 0; slot < Max; ++slot) prices[slot] = market.on(day)[slot].price;
    return prices;
  };
  const wire::Trade bought{"2026-12-14", 1, 5, true, 10};
  const wire::Past good{"2026-12-14", 1, 2, 30, {pricesOf(1), pricesOf(2)}, {bought}};
  wire::Past otherDate = good, otherJoined = good, otherDay = good;
  otherDate.date = "2026-12-13";
  otherDate.trades[0].date = "2026-12-13";
  otherJoined.joined = 2;
  otherJoined.prices.erase(otherJoined.prices.begin());
  otherJoined.trades.clear();
  otherDay.day = 3;
  otherDay.prices.push_back(pricesOf(3));
  for (const auto& [sent, taken] : {std::pair{good, true}, std::pair{otherDate, false},
                                    std::pair{otherJoined, false}, std::pair{otherDay, false}}) {
    const wire::Past& past = sent;  // a name the server's lambda can take
    wire::Run bobs = run;
    bobs.name = "bob";
    RawServer server([&](int fd, const std::string& head) {
      if (head.starts_with("POST")) return say(fd, answer(201, wire::write(run)));
      if (head.starts_with("GET /api/past")) return say(fd, answer(200, wire::write(past)));
      if (head.starts_with("GET /api/daily")) return say(fd, answer(200, wire::write(bobs)));
      say(fd, answer(200,
                     wire::write(head.starts_with("GET /api/days/2026-12-14/3") ? third : second)));
    });
    LeagueClient client(server.url(), kToken);
    const Joined joined = client.join();
    ASSERT_TRUE(joined.told) << joined.problem;
    EXPECT_EQ(joined.past.has_value(), taken) << wire::write(past);
    if (taken) {
      EXPECT_EQ(joined.past->prices, good.prices);
      EXPECT_EQ(joined.past->trades, (std::vector<LeagueTrade>{{1, {4, true, 10}}}));
    }
    const LeagueAnswer next = client.nextDay(*joined.told);
    EXPECT_EQ(next.outcome, LeagueAnswer::Outcome::kUnreachable);
    EXPECT_EQ(next.problem, "the league's answer cannot be read");
  }
}

// The season printed by --scores --league --season: each line's place,
// mean judgement, name (shown safely) and rounds; an unreadable season is
// no season.
TEST(LeagueClientTest, TheSeasonIsPrintedAsTheLeagueGivesIt) {
  const wire::Season season{
      "2026-12-14",
      30,
      10,
      {{"ann", 0.9434, 12, 1}, {"\x1b[2Jbob", 0.9431, 10, 1}, {"cy", -0.05, 30, 3}}};
  for (const bool readable : {true, false}) {
    RawServer server([&](int fd, const std::string& head) {
      if (!head.starts_with("GET /api/season")) return say(fd, answer(404, R"({"error":"no"})"));
      say(fd, answer(200, readable ? wire::write(season) : R"({"dates":"many"})"));
    });
    TempDir dir;
    testing::Launch print(dir.path(), {"--scores", "--league=" + server.url(), "--season"});
    print.with("LC_ALL", "C.UTF-8");
    const testing::Outcome shown = testing::run(print, "");
    if (!readable) {
      EXPECT_EQ(shown.status, 1);
      EXPECT_EQ(shown.err, "tradevane: the league's answer cannot be read\n");
      continue;
    }
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "The league's season: 30 rounds through 2026-12-14, by mean judgement, players of "
              "at least 10\n"
              "  1.  94.3%  ann  12 rounds\n"
              "  1.  94.3%  \\e[2Jbob  10 rounds\n"
              "  3.  -5.0%  cy  30 rounds\n");
  }
}

// A name is sent without blanks at either end; an unreachable league says
// what failed and where.
TEST(LeagueClientTest, ANameIsTrimmedAndAnUnreachableLeagueSaysWhy) {
  std::string sent;
  {
    RawServer server([&sent](int fd, const std::string& head) {
      const std::size_t length = head.find("Content-Length: ");
      std::string body(length == std::string::npos ? 0 : std::stoul(head.substr(length + 16)),
                       '\0');
      std::size_t got = 0;
      while (got < body.size()) {
        const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      sent = body;
      say(fd, answer(201, R"({"name":"ann","token":")" + kToken + R"("})"));
    });
    EXPECT_EQ(registerName(server.url(), " \tann  ").token, kToken);
  }
  EXPECT_EQ(sent, R"({"name":"ann"})");
  EXPECT_EQ(trimmed("  a b\t"), "a b");

  const struct {
    std::string url;
    const char* problem;
  } cases[] = {
      {"http://127.0.0.1:1", "cannot reach the league at http://127.0.0.1:1 (connection refused)"},
      {"http://no-such-host.invalid:8470",
       "cannot reach the league at http://no-such-host.invalid:8470 (no such host)"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetchTable(c.url, "").problem, c.problem) << c.url;
  EXPECT_EQ(fetchTable("http://localhost:1", "").problem,
            "cannot reach the league at http://localhost:1 (connection refused)");
  // A server that closes without a word: the library's reason, named.
  RawServer silent([](int, const std::string&) {});
  const std::string closed = fetchTable(silent.url(), "").problem;
  EXPECT_EQ(closed.rfind("cannot reach the league at " + silent.url() + " (", 0), 0u) << closed;
  EXPECT_EQ(closed.find("()"), std::string::npos) << closed;

  // A league that cannot be reached says so before a name is asked for.
  {
    TempDir dir;
    testing::Launch game(dir.path(), {"--league", "http://127.0.0.1:1"});
    game.with("XDG_CONFIG_HOME", (dir.path() / "config").string());
    const testing::Outcome refused = testing::run(game, "ann\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "tradevane: cannot reach the league at http://127.0.0.1:1 (connection refused)\n");
    EXPECT_EQ(refused.out.find("Your name"), std::string::npos) << refused.out;
  }

  // A name refused may be asked for again; a league unreachable or failing
  // is not asked again.
  const struct {
    int status;  // 0: nobody listening
    bool askAgain;
  } registrations[] = {{400, true}, {409, true}, {503, false}, {0, false}};
  for (const auto& r : registrations) {
    RawServer server(
        [&r](int fd, const std::string&) { say(fd, answer(r.status, R"({"error":"no"})")); });
    const Registered got = registerName(r.status == 0 ? "http://127.0.0.1:1" : server.url(), "ann");
    EXPECT_EQ(got.token, "") << r.status;
    EXPECT_EQ(got.askAgain, r.askAgain) << r.status;
  }
}

// A self-signed certificate for 127.0.0.1 and its key, written to `dir`.
void writeSelfSigned(const std::filesystem::path& dir) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* alt = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name,
                                            const_cast<char*>("IP:127.0.0.1"));
  X509_add_ext(cert, alt, -1);
  X509_EXTENSION_free(alt);
  X509_sign(cert, key, EVP_sha256());
  std::FILE* out = std::fopen((dir / "cert.pem").c_str(), "w");
  PEM_write_X509(out, cert);
  std::fclose(out);
  out = std::fopen((dir / "key.pem").c_str(), "w");
  PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
}

// A league behind a certificate that is not trusted here says how to trust
// it; named with SSL_CERT_FILE, it is trusted.
TEST(LeagueClientTest, AnUntrustedCertificateSaysHowToTrustIt) {
  TempDir dir;
  writeSelfSigned(dir.path());
  httplib::SSLServer server((dir.path() / "cert.pem").c_str(), (dir.path() / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/api/table", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"date":"2026-12-14","day":1,"days":30,"final":false,)"
                         R"("closes":"2026-12-14T00:48:00Z","standings":[]})",
                         "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::jthread serving([&server] { server.listen_after_bind(); });
  // Stopped before the thread is joined, whatever the test finds.
  const std::unique_ptr<httplib::SSLServer, void (*)(httplib::SSLServer*)> stopping(
      &server, [](httplib::SSLServer* running) { running->stop(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string url = "https://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(fetchTable(url, "").problem,
            "cannot reach the league at " + url +
                " (its certificate is not trusted here: add its issuer to the system's "
                "certificates, or name its certificate with SSL_CERT_FILE)");
  ::setenv("SSL_CERT_FILE", (dir.path() / "cert.pem").c_str(), 1);
  const LeagueTable trusted = fetchTable(url, "");
  ::unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(trusted.problem, "");
  ASSERT_TRUE(trusted.table);
  EXPECT_EQ(trusted.table->date, "2026-12-14");
}

// The server's clock is read in whole seconds: the close is shown at the
// earliest it can come, never after it (a trade sent at "closes in 00:01"
// reaches a day still open). Joined half a second into a second, a close
// taken from the server's whole second would be half a second late.
TEST(LeagueClientTest, ACloseIsNeverShownLaterThanItComes) {
  const league::Market market(std::string(64, 'b'), "2026-12-14", 30);
  const auto wait = std::chrono::system_clock::now();
  std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(wait) +
                                std::chrono::milliseconds(500));
  // A server on this machine's clock, and ones far ahead and behind: each
  // is taken as it is, and the close comes 20 s on by its clock.
  for (const std::chrono::seconds ahead :
       {std::chrono::seconds(0), std::chrono::seconds(300), std::chrono::seconds(-3600)}) {
    const auto here = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto now = here + ahead;
    const auto closes = now + std::chrono::seconds(20);
    wire::Run run{"2026-12-14", 3, 3, 30, false, now, closes, 100000, 100000, {}, {}, "", -1};
    run.available = market.issued();
    const wire::Day day{"2026-12-14", 3, 30, now, closes, market.on(3), market.rules().records(3)};
    RawServer server([&](int fd, const std::string& head) {
      if (head.starts_with("POST /api/daily")) {
        say(fd, answer(201, wire::write(run)));
      } else if (head.starts_with("GET /api/days/2026-12-14/3")) {
        say(fd, answer(200, wire::write(day)));
      } else {
        say(fd, answer(404, R"({"error":"no"})"));
      }
    });
    LeagueClient client(server.url(), kToken);
    const Joined joined = client.join();
    ASSERT_TRUE(joined.told) << joined.problem;
    const auto closesHere = here + std::chrono::seconds(20);
    EXPECT_LE(joined.told->closes, closesHere) << ahead.count();
    EXPECT_GE(joined.told->closes, closesHere - std::chrono::seconds(2)) << ahead.count();
  }
}

// The last day is played like any other: the round is over only once the
// day after it, the round's end, is the one open.
TEST(LeagueClientTest, TheLastDayIsPlayedAndTheRoundIsOverOnlyAfterIt) {
  const league::Market market(std::string(64, 'b'), "2026-12-14", 30);
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  for (const auto& [open, byIndustry] :
       {std::pair{1, false}, std::pair{29, false}, std::pair{30, false}, std::pair{31, false},
        std::pair{2, true}, std::pair{30, true}}) {
    const bool over = open > 30;
    wire::Run run{"2026-12-14", 1,      open, 30, over, now, now + std::chrono::minutes(10),
                  100000,       100000, {},   {}, "",   -1};
    run.available = market.issued();
    // The last 30 days' records one by one: none on day 1, all 30 after;
    // and, from a server that sends them, each industry's apart.
    wire::Day day{"2026-12-14",
                  open,
                  30,
                  now,
                  now + std::chrono::minutes(10),
                  market.on(open),
                  market.rules().records(open),
                  market.rules().history(open)};
    if (byIndustry) {
      day.byIndustry = true;
      day.industryByDay = market.rules().industryHistory(open);
      day.industryLetters = industryRecords(day.industryByDay);
    }
    const std::string dayPath = "GET /api/days/2026-12-14/" + std::to_string(open) + " ";
    RawServer server([&](int fd, const std::string& head) {
      if (head.starts_with("POST /api/daily")) {
        say(fd, answer(201, wire::write(run)));
      } else if (head.starts_with(dayPath)) {
        say(fd, answer(200, wire::write(day)));
      } else {
        say(fd, answer(404, R"({"error":"no"})"));
      }
    });
    LeagueClient client(server.url(), kToken);
    const Joined joined = client.join();
    ASSERT_TRUE(joined.told) << open << ": " << joined.problem;
    EXPECT_EQ(joined.told->day, open);
    EXPECT_EQ(joined.told->finished, over) << "day " << open << " of 30";
    // The day's market and news as its document has them.
    for (std::size_t slot = 0; slot < Max; ++slot) {
      EXPECT_EQ(joined.told->prices[slot], day.companies[slot].price) << slot;
      EXPECT_EQ(joined.told->moves[slot], day.companies[slot].move) << slot;
      EXPECT_EQ(joined.told->tips[slot], day.companies[slot].tip) << slot;
    }
    // Records over every industry alone stand in the first industry's.
    ASSERT_EQ(joined.told->byDay.size(), static_cast<std::size_t>(open - 1));
    EXPECT_EQ(joined.told->byIndustry, byIndustry);
    if (byIndustry) {
      EXPECT_EQ(joined.told->records, day.industryLetters);
      EXPECT_EQ(joined.told->byDay, day.industryByDay);
      EXPECT_NE(joined.told->records[1], LetterRecords{}) << "the second industry's own";
    } else {
      EXPECT_EQ(joined.told->records, (IndustryRecords{day.letters}));
      for (std::size_t i = 0; i < day.byDay.size(); ++i)
        EXPECT_EQ(joined.told->byDay[i], (IndustryRecords{day.byDay[i]})) << i;
    }
  }
}

// A stand-in league for one player's run of 2026-12-14: the join, the days'
// documents, the run's state and trades, each answered as `trades` says.
struct StandIn {
  explicit StandIn(const std::function<std::string(const std::string& head)>& tradeAnswer)
      : market(std::string(64, 'd'), "2026-12-14", 30),
        now(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())),
        server([this, tradeAnswer](int fd, const std::string& head) {
          const std::scoped_lock lock(mutex);
          heads.push_back(head);
          if (head.starts_with("POST /api/daily")) {
            say(fd, answer(201, wire::write(run)));
          } else if (head.starts_with("GET /api/daily?date=2026-12-14")) {
            say(fd, answer(200, wire::write(later)));
          } else if (head.starts_with("GET /api/days/2026-12-14/")) {
            std::this_thread::sleep_for(dayDelay.load());
            const int day = std::stoi(head.substr(std::string("GET /api/days/2026-12-14/").size()));
            say(fd,
                answer(200, wire::write(wire::Day{"2026-12-14", day, 30, now, now, market.on(day),
                                                  market.rules().records(day)})));
          } else if (head.starts_with("POST /api/trades")) {
            say(fd, tradeAnswer(head));
          } else {
            say(fd, answer(404, R"({"error":"no"})"));
          }
        }) {
    run = {"2026-12-14", 1, 2, 30, false, now, now, 90000, 95000, {}, {}, "", -1};
    run.held[4] = 7;
    run.available = market.issued();
    later = run;
    later.cash = 80000;
    later.held[4] = 9;
  }
  int asked(const std::string& start) {
    const std::scoped_lock lock(mutex);
    return static_cast<int>(std::count_if(
        heads.begin(), heads.end(), [&](const std::string& h) { return h.starts_with(start); }));
  }
  std::string lastHead() {
    const std::scoped_lock lock(mutex);
    return heads.empty() ? "" : heads.back();
  }
  // The Idempotency-Key of each trade sent, in order.
  std::vector<std::string> tradeKeys() {
    const std::scoped_lock lock(mutex);
    std::vector<std::string> keys;
    for (const std::string& head : heads) {
      const std::size_t at = head.find("Idempotency-Key: ");
      if (head.starts_with("POST /api/trades") && at != std::string::npos)
        keys.push_back(head.substr(at + 17, head.find("\r\n", at) - at - 17));
    }
    return keys;
  }

  league::Market market;
  wire::Time now;
  wire::Run run, later;  // joined; and as the server has it after a trade not answered
  std::atomic<std::chrono::milliseconds> dayDelay{std::chrono::milliseconds(0)};
  std::mutex mutex;
  std::vector<std::string> heads;
  RawServer server;
};

// A trade answered is taken; one refused changes nothing; one that gets no
// answer (or a 5xx, or a 429) leaves the account unsure, and the next day
// asks the server for it once.
TEST(LeagueClientTest, ATradeIsTakenRefusedOrLeftUnsureAndTheAccountIsTheServersAtEachClose) {
  std::atomic<int> status{200};
  std::optional<wire::Run> after;
  StandIn league([&](const std::string&) {
    return status == 200 ? answer(200, wire::write(*after))
                         : answer(status, R"({"error":"d\u00eda dos"})");
  });
  after = league.run;
  after->cash = 70000;
  after->held[2] = 3;
  LeagueClient client(league.server.url(), kToken);
  const Joined joined = client.join();
  ASSERT_TRUE(joined.told) << joined.problem;
  EXPECT_EQ(joined.told->day, 2);
  EXPECT_EQ(joined.told->cash, 90000);
  EXPECT_EQ(joined.told->held[4], 7);
  EXPECT_FALSE(joined.told->finished);
  const LeagueRun run = *joined.told;

  const LeagueAnswer made = client.trade(run, {2, true, 3});
  ASSERT_EQ(made.outcome, LeagueAnswer::Outcome::kAnswered) << made.problem;
  EXPECT_EQ(made.told->cash, 70000);
  EXPECT_EQ(made.told->held[2], 3);
  // Each trade under an idempotency key of 32 hexadecimal digits.
  const std::string head = league.lastHead();
  const std::size_t key = head.find("Idempotency-Key: ");
  ASSERT_NE(key, std::string::npos) << head;
  const std::string digits = head.substr(key + 17, head.find("\r\n", key) - key - 17);
  EXPECT_EQ(digits.size(), 32u) << digits;
  EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << digits;

  const struct {
    int status;
    LeagueAnswer::Outcome outcome;
  } cases[] = {{422, LeagueAnswer::Outcome::kRefused},
               {500, LeagueAnswer::Outcome::kUnreachable},
               {503, LeagueAnswer::Outcome::kUnreachable},
               {429, LeagueAnswer::Outcome::kUnreachable}};
  for (const auto& c : cases) {
    status = c.status;
    const LeagueAnswer got = client.trade(run, {2, true, 3});
    EXPECT_EQ(got.outcome, c.outcome) << c.status;
    EXPECT_FALSE(got.told) << c.status;
    // The server's words, each byte outside ASCII shown as ?.
    EXPECT_EQ(got.problem, "the league says d??a dos") << c.status;
  }
  // A trade sent again after no answer goes under its key, so that the
  // server answers it as made if it kept it; any other trade, or one sent
  // after an answer, under a key of its own.
  status = 503;
  client.trade(run, {5, false, 1});
  std::vector<std::string> keys = league.tradeKeys();
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_NE(keys[1], keys[0]) << "the 422, after an answer";
  EXPECT_NE(keys[2], keys[1]) << "the 500, after the 422's answer";
  EXPECT_EQ(keys[3], keys[2]) << "the 503: the same trade again";
  EXPECT_EQ(keys[4], keys[2]) << "the 429: the same trade again";
  EXPECT_NE(keys[5], keys[2]) << "another trade";
  status = 200;
  client.trade(run, {5, false, 1});
  client.trade(run, {5, false, 1});
  keys = league.tradeKeys();
  EXPECT_EQ(keys[6], keys[5]) << "sent again after no answer, then answered";
  EXPECT_NE(keys[7], keys[6]) << "after an answer, a key of its own";

  // A trade whose answer cannot be read is taken at the next day as the
  // server has it.
  {
    LeagueClient other(league.server.url(), kToken);
    ASSERT_TRUE(other.join().told);
    after->date = "2026-12-15";
    EXPECT_EQ(other.trade(run, {2, true, 3}).outcome, LeagueAnswer::Outcome::kUnreachable);
    after->date = "2026-12-14";
    EXPECT_EQ(other.nextDay(run).outcome, LeagueAnswer::Outcome::kAnswered);
    EXPECT_EQ(league.asked("GET /api/daily?date="), 1);
  }

  // Each next day takes the account as the server has it: a trade left
  // unsure, or made elsewhere.
  const LeagueAnswer next = client.nextDay(run);
  ASSERT_EQ(next.outcome, LeagueAnswer::Outcome::kAnswered) << next.problem;
  EXPECT_EQ(next.told->day, 3);
  EXPECT_EQ(next.told->cash, 80000);
  EXPECT_EQ(next.told->held[4], 9);
  EXPECT_EQ(league.asked("GET /api/daily?date="), 2);
  {
    const std::scoped_lock lock(league.mutex);
    league.later.cash = 12345;
  }
  const LeagueAnswer later = client.nextDay(*next.told);
  EXPECT_EQ(later.told->day, 4);
  EXPECT_EQ(later.told->cash, 12345) << "changed elsewhere";
  EXPECT_EQ(league.asked("GET /api/daily?date="), 3);
  // The round's end: the day after the last.
  LeagueRun last = run;
  last.day = 30;
  const LeagueAnswer end = client.nextDay(last);
  ASSERT_TRUE(end.told) << end.problem;
  EXPECT_TRUE(end.told->finished);
}

// An answer is taken once, with the byte that said it had come, and a new
// request never hands back the one before.
TEST(LeagueClientTest, AnAnswerIsTakenOnceAndNeverTheOneBefore) {
  StandIn league([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return answer(422, R"({"error":"not enough cash"})");
  });
  LeagueClient client(league.server.url(), kToken);
  const Joined joined = client.join();
  ASSERT_TRUE(joined.told) << joined.problem;
  const auto readable = [&client](int milliseconds) {
    pollfd ready{client.answerReady(), POLLIN, 0};
    return ::poll(&ready, 1, milliseconds) == 1;
  };
  client.sendTrade(*joined.told, {0, true, 1});
  ASSERT_TRUE(readable(5000));
  league.dayDelay = std::chrono::milliseconds(500);  // the next day is out a while
  client.askNextDay(*joined.told);                   // the trade's answer not taken
  EXPECT_FALSE(client.answer()) << "the trade's answer is not the next day's";
  ASSERT_TRUE(readable(5000));
  std::optional<LeagueAnswer> got = client.answer();
  for (int i = 0; i < 100 && !got; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    got = client.answer();
  }
  ASSERT_TRUE(got);
  ASSERT_TRUE(got->told) << got->problem;
  EXPECT_EQ(got->told->day, 3);
  EXPECT_FALSE(readable(0)) << "the byte taken with it";
  EXPECT_FALSE(client.answer()) << "taken once";
}

// A client gives back the descriptors it opened.
TEST(LeagueClientTest, AClientClosesWhatItOpened) {
  const auto open = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = open();
  for (int i = 0; i < 20; ++i) LeagueClient client("http://127.0.0.1:1", kToken);
  EXPECT_EQ(open(), before);
}

// Started before the round opens, the game counts down to it on the board
// and joins it when it opens (asked again while the server says it has not
// yet); keys and Ctrl-C act while it waits.
TEST(LeagueClientTest, ARoundNotOpenYetIsWaitedForOnTheBoard) {
  TRADEVANE_SKIP_WITHOUT_BOARD();
  const league::Market market(std::string(64, 'e'), "2026-12-14", 30);
  for (const bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "Ctrl-C while it waits" : "waited for");
    TempDir dir;
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto opens = now + std::chrono::seconds(3);
    wire::Run run{"2026-12-14", 1,      1,  30, false, opens, opens + std::chrono::minutes(10),
                  100000,       100000, {}, {}, "",    -1};
    run.available = market.issued();
    const wire::Day day{"2026-12-14", 1, 30, opens, opens + std::chrono::minutes(10), market.on(1)};
    std::atomic<int> joins{0};
    std::atomic<bool> refusedOpen{false};
    RawServer server([&](int fd, const std::string& head) {
      if (head.starts_with("POST /api/players")) {
        say(fd, answer(201, wire::write(wire::Registration{"ann", kToken})));
      } else if (head.starts_with("POST /api/daily")) {
        // Refused before it opens, and once more after, as a server a little
        // behind (however late a loaded machine asks).
        ++joins;
        if (std::chrono::system_clock::now() < opens || !refusedOpen.exchange(true)) {
          say(fd, answer(409, wire::write(wire::RoundNotOpen{
                                  "no round is open: the round of 2026-12-14 opens at " +
                                      wire::timeText(opens),
                                  "2026-12-14", opens})));
        } else {
          say(fd, answer(201, wire::write(run)));
        }
      } else if (head.starts_with("GET /api/daily")) {
        say(fd, answer(404, R"({"error":"you have not joined the round of 2026-12-14"})"));
      } else if (head.starts_with("GET /api/days/2026-12-14/1")) {
        say(fd, answer(200, wire::write(day)));
      } else if (head.starts_with("GET /healthz")) {
        say(fd, answer(200, R"({"status":"ok"})"));
      } else {
        say(fd, answer(404, R"({"error":"no"})"));
      }
    });
    testing::Launch game(dir.path(), {"--league", server.url()});
    game.with("XDG_CONFIG_HOME", (dir.path() / "config").string()).with("LC_ALL", "C.UTF-8");
    testing::Terminal terminal(game, {24, 80});
    ASSERT_TRUE(terminal.waitFor("Your name in the league")) << terminal.text();
    terminal.type("ann\r");
    ASSERT_TRUE(terminal.waitFor("League 2026-12-14 opens in 00:0")) << terminal.text();
    EXPECT_NE(terminal.text().find(", at " + wire::timeText(opens).substr(11, 8) + " UTC"),
              std::string::npos)
        << terminal.text();
    if (interrupted) {
      terminal.type("\x03");
      EXPECT_EQ(terminal.exitStatus(), 128 + SIGINT);
      EXPECT_TRUE(terminal.givenBack());
      continue;
    }
    terminal.type("bn");  // nothing to play yet
    ASSERT_TRUE(terminal.waitFor("League, day 1 of 30, closes in")) << terminal.text();
    EXPECT_GE(joins.load(), 3) << "the first ask, one refused at the opening, then joined";
    terminal.type("q");
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
}

// A server that answers the game's way in (a name, the run, the day) and
// then never answers a trade: the board goes on answering its keys, and
// Ctrl-C ends the game at once.
TEST(LeagueClientTest, TheBoardAnswersKeysAndCtrlCWhileATradeIsOut) {
  TRADEVANE_SKIP_WITHOUT_BOARD();
  TempDir dir;
  const league::Market market(std::string(64, 'b'), "2026-12-14", 30);
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  wire::Run run{"2026-12-14", 3,      3,  30, false, now, now + std::chrono::minutes(10),
                100000,       100000, {}, {}, "",    -1};
  run.available = market.issued();
  const wire::Day day{"2026-12-14",
                      3,
                      30,
                      now,
                      now + std::chrono::minutes(10),
                      market.on(3),
                      market.rules().records(3)};
  RawServer server([&](int fd, const std::string& head) {
    if (head.starts_with("POST /api/players")) {
      say(fd, answer(201, wire::write(wire::Registration{"ann", kToken})));
    } else if (head.starts_with("POST /api/daily")) {
      say(fd, answer(201, wire::write(run)));
    } else if (head.starts_with("GET /api/days/2026-12-14/3")) {
      say(fd, answer(200, wire::write(day)));
    } else if (head.starts_with("GET /healthz")) {
      say(fd, answer(200, R"({"status":"ok"})"));
    } else {  // a trade: no answer, ever
      for (int i = 0; i < 300 && !server.stopping(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  testing::Launch game(dir.path(), {"--league", server.url()});
  game.with("XDG_CONFIG_HOME", (dir.path() / "config").string()).with("LC_ALL", "C.UTF-8");
  testing::Terminal terminal(game, {24, 100});
  ASSERT_TRUE(terminal.waitFor("Your name in the league")) << terminal.text();
  terminal.type("ann\r");
  ASSERT_TRUE(terminal.waitFor("League 2026-12-14, day 3 of 30, closes in 09:")) << terminal.text();
  terminal.type("b1\r");
  ASSERT_TRUE(terminal.waitFor("Buying 1 Witchcraft Company inc.: waiting for the league"))
      << terminal.text();
  std::string records = "Right so far: ";
  for (int letter = 0; letter < kLetters; ++letter) {
    const LetterRecord& record = day.letters[static_cast<std::size_t>(letter)];
    records += std::string(letter == 0 ? "" : ", ") + static_cast<char>('A' + letter) + " " +
               std::to_string(record.right) + " of " + std::to_string(record.calls);
  }
  EXPECT_NE(terminal.text().find(records), std::string::npos)
      << "the league's records, on the board\n"
      << terminal.text();
  Clock::time_point asked = Clock::now();
  terminal.type("?");
  ASSERT_TRUE(terminal.waitFor("Any key closes this help")) << terminal.text();
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "the help, while the trade is out";

  terminal.type(" ");
  terminal.settle(100);
  asked = Clock::now();
  terminal.type("\x03");
  EXPECT_EQ(terminal.exitStatus(), 128 + SIGINT);
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "Ctrl-C, while the trade is out";
  EXPECT_TRUE(terminal.givenBack());
}

// A run taken up once its round is over is its finish, not a board: the net
// worth, the rank to share and the table's page; without the rank when the
// table cannot be had.
TEST(LeagueClientTest, ARoundThatIsOverShowsWhereThePlayerFinished) {
  TRADEVANE_SKIP_WITHOUT_BOARD();
  const league::Market market(std::string(64, 'c'), "2026-12-14", 30);
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  wire::Run run{"2026-12-14", 1, 31, 30, true, now, now, 123456.78, 123456.78, {}, {}, "", -1};
  run.available = market.issued();
  const wire::Day end{"2026-12-14", 31, 30, now, now, market.on(31)};
  const wire::Table table{"2026-12-14",
                          31,
                          30,
                          true,
                          now,
                          {{"bob", 150000, 1, {}, 0.9431, 1, 33},
                           {"ann", 123456.78, 1, {}, 0.9434, 1, 33},  // a place shared
                           {"cy", 99000, 4, {}, std::nullopt, 3, 0}}};
  for (const bool tableServed : {true, false}) {
    SCOPED_TRACE(tableServed ? "the table served" : "the table unavailable");
    TempDir dir;
    RawServer server([&](int fd, const std::string& head) {
      if (head.starts_with("POST /api/players")) {
        say(fd, answer(201, wire::write(wire::Registration{"ann", kToken})));
      } else if (head.starts_with("POST /api/daily")) {
        say(fd, answer(409, R"({"error":"no round is open"})"));
      } else if (head.starts_with("GET /api/daily")) {
        say(fd, answer(200, wire::write(run)));
      } else if (head.starts_with("GET /api/days/2026-12-14/31")) {
        say(fd, answer(200, wire::write(end)));
      } else if (head.starts_with("GET /api/table?date=2026-12-14") && tableServed) {
        say(fd, answer(200, wire::write(table)));
      } else if (head.starts_with("GET /api/table?date=2026-12-14")) {
        say(fd, answer(503, R"({"error":"the database is busy"})"));
      } else {
        say(fd, answer(404, R"({"error":"no"})"));
      }
    });
    testing::Launch game(dir.path(), {"--league", server.url()});
    game.with("XDG_CONFIG_HOME", (dir.path() / "config").string()).with("LC_ALL", "C.UTF-8");
    testing::Terminal terminal(game, {24, 100});
    ASSERT_TRUE(terminal.waitFor("Your name in the league")) << terminal.text();
    terminal.type("ann\r");
    EXPECT_EQ(terminal.exitStatus(), 0);
    const std::string shown = terminal.text();
    EXPECT_NE(shown.find("League 2026-12-14 is over: net worth 123,456.78."), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Tradevane league 2026-12-14: +23.46%, judgement 94%, 1st of 3") !=
                  std::string::npos,
              tableServed)
        << shown;
    EXPECT_EQ(shown.find("The table: " + server.url() + "/2026-12-14") != std::string::npos,
              tableServed)
        << shown;
  }
}

}  // namespace
}  // namespace tradevane::online
