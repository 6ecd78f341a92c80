#include "tests/Attack.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "game/Dates.h"

namespace tradevane::testing {

namespace {

using Clock = std::chrono::steady_clock;

enum Kind { kNewAddress, kHealth, kOldDate };

// The loopback address of number `n`: 127.2.0.0 and on, 127.0.0.1 never.
in_addr_t loopback(std::size_t n) {
  const std::size_t spread = n % (248UL * 65536);
  return htonl((127U << 24) |
               static_cast<std::uint32_t>(((2 + spread / 65536) << 16) | (spread % 65536)));
}

// Sends `request` from `from` to the port and reads the answer's status;
// 0 when there is none within two seconds.
int ask(int port, in_addr_t from, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = from;
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0 &&
      ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(2);
    std::string head;
    char buffer[4096];
    while (head.size() < 12 && Clock::now() < until) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 200) != 1) continue;
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    if (head.size() >= 12 && head.starts_with("HTTP/1.1 ")) status = std::atoi(head.c_str() + 9);
  }
  ::close(fd);
  return status;
}

}  // namespace

Attack::Attack(int port, const AttackPlan& plan) : port_(port) {
  // Two peers for each kind, each at half its rate.
  const std::pair<int, int> kinds[] = {
      {kNewAddress, plan.newAddresses}, {kHealth, plan.health}, {kOldDate, plan.oldDates}};
  for (const std::pair<int, int>& kind : kinds)
    if (kind.second > 0)
      for (int peer = 0; peer < 2; ++peer)
        peers_.emplace_back([this, kind] { run(kind.first, (kind.second + 1) / 2); });
}

Attack::~Attack() {
  stopping_ = true;
  peers_.clear();
}

void Attack::run(int kind, int perSecond) {
  const Clock::duration every =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond));
  const long today = dayNumber(todayUtc());
  Clock::time_point due = Clock::now();
  while (!stopping_) {
    std::this_thread::sleep_until(due);
    due += every;
    // Behind, it sends as fast as it can, never in a burst to catch up.
    if (Clock::now() - due > std::chrono::seconds(1)) due = Clock::now();
    std::string request;
    in_addr_t from = 0;
    if (kind == kHealth) {
      request = "GET /healthz HTTP/1.1\r\nHost: attack\r\nConnection: close\r\n\r\n";
      from = htonl((127U << 24) | (1U << 16) | 0xfffeU);
    } else {
      from = loopback(nextAddress_++);
      if (kind == kNewAddress) {
        request = "GET /api/daily HTTP/1.1\r\nHost: attack\r\nAuthorization: Bearer made-up-" +
                  std::to_string(sent_.load()) + "\r\nConnection: close\r\n\r\n";
      } else {
        // Every date of the last 40 years in turn, then again.
        const long back = 1 + static_cast<long>(nextDate_++ % (40 * 365));
        request = "GET /api/days/" + dateText(dateOfDayNumber(today - back)) +
                  "/1 HTTP/1.1\r\nHost: attack\r\nConnection: close\r\n\r\n";
      }
    }
    ++sent_;
    const int status = ask(port_, from, request);
    if (status >= 100 && status < 600) {
      ++byClass_.at(static_cast<std::size_t>(status / 100));
    } else {
      ++unanswered_;
    }
  }
}

}  // namespace tradevane::testing
