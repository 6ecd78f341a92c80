#include "tests/SlowCrowd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tradevane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A head that never ends: one header whose value goes on and on.
constexpr std::string_view kHead = "GET /api/table HTTP/1.1\r\nHost: crowd\r\nX-Slow: ";

}  // namespace

SlowCrowd::SlowCrowd(int port, int idle, int trickling, int perAddress)
    : port_(port), perAddress_(perAddress) {
  // A socket each, beside the load's own.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  peers_.resize(static_cast<std::size_t>(idle + trickling));
  for (std::size_t i = 0; i < peers_.size(); ++i)
    peers_[i].trickles = i >= static_cast<std::size_t>(idle);
  thread_ = std::thread([this] { run(); });
}

SlowCrowd::~SlowCrowd() {
  stop_ = true;
  thread_.join();
  for (Peer& peer : peers_)
    if (peer.fd >= 0) ::close(peer.fd);
}

bool SlowCrowd::opened(std::chrono::seconds within) const {
  const Clock::time_point until = Clock::now() + within;
  while (everOpened_ < peers_.size() && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return everOpened_ >= peers_.size();
}

void SlowCrowd::connect(std::size_t index) {
  Peer& peer = peers_[index];
  peer = {-1, peer.trickles, false, 0};
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ++refused_;
    return;
  }
  // 127.1.x.y, perAddress_ peers to each.
  const std::size_t address = index / static_cast<std::size_t>(perAddress_);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr =
      htonl((127U << 24) | (1U << 16) | static_cast<std::uint32_t>((address / 250) << 8) |
            static_cast<std::uint32_t>(address % 250 + 1));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port_));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
    ::close(fd);
    ++refused_;
    return;
  }
  peer.fd = fd;
}

void SlowCrowd::run() {
  for (std::size_t i = 0; i < peers_.size() && !stop_; ++i) connect(i);
  std::vector<pollfd> ready(peers_.size());
  Clock::time_point nextByte = Clock::now();
  while (!stop_) {
    for (std::size_t i = 0; i < peers_.size(); ++i)
      ready[i] = {peers_[i].fd, static_cast<short>(POLLIN | (peers_[i].connected ? 0 : POLLOUT)),
                  0};
    ::poll(ready.data(), ready.size(), 100);
    const bool byteDue = Clock::now() >= nextByte;
    if (byteDue) nextByte += std::chrono::seconds(1);
    std::size_t connected = 0;
    for (std::size_t i = 0; i < peers_.size(); ++i) {
      Peer& peer = peers_[i];
      if (peer.fd < 0) {
        connect(i);
        continue;
      }
      const short events = ready[i].revents;
      bool closed = (events & (POLLERR | POLLHUP)) != 0;
      if (!closed && (events & POLLIN)) {
        char buffer[512];
        closed = ::recv(peer.fd, buffer, sizeof buffer, 0) <= 0;
      }
      if (!closed && !peer.connected && (events & POLLOUT)) {
        peer.connected = true;
        ++everOpened_;
      }
      if (!closed && peer.connected && peer.trickles && byteDue) {
        const char byte = peer.sent < kHead.size() ? kHead[peer.sent] : 'x';
        closed = ::send(peer.fd, &byte, 1, MSG_NOSIGNAL) != 1 && errno != EAGAIN;
        ++peer.sent;
      }
      if (closed) {
        if (peer.connected) ++cut_;
        ::close(peer.fd);
        connect(i);
        continue;
      }
      connected += peer.connected ? 1 : 0;
    }
    open_ = connected;
  }
}

}  // namespace tradevane::testing
