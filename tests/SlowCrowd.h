#ifndef TRADEVANE_TESTS_SLOWCROWD_H_
#define TRADEVANE_TESTS_SLOWCROWD_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace tradevane::testing {

// Connections to a server on loopback that hold its sockets and ask nothing
// of it: `idle` that send nothing, and `trickling` that send a request's
// head a byte a second and never finish it. Each comes from one of the
// loopback addresses 127.1.x.y, `perAddress` to an address, and is opened
// again whenever the server cuts it, as a patient attacker would. One thread
// of their own serves them all until the crowd goes.
class SlowCrowd {
 public:
  SlowCrowd(int port, int idle, int trickling, int perAddress = 30);
  ~SlowCrowd();
  SlowCrowd(const SlowCrowd&) = delete;
  SlowCrowd& operator=(const SlowCrowd&) = delete;

  // Waits until every connection has been accepted once, or `within` has
  // passed; whether they were.
  bool opened(std::chrono::seconds within) const;
  std::size_t open() const { return open_; }        // connected now
  std::size_t cut() const { return cut_; }          // closed by the server
  std::size_t refused() const { return refused_; }  // connections that failed to open

 private:
  struct Peer {
    int fd = -1;
    bool trickles = false;
    bool connected = false;
    std::size_t sent = 0;  // bytes of the head sent
  };
  void run();
  void connect(std::size_t index);

  int port_, perAddress_;
  std::vector<Peer> peers_;
  std::atomic<std::size_t> open_{0}, cut_{0}, refused_{0}, everOpened_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_SLOWCROWD_H_
