#ifndef TRADEVANE_LEAGUE_HTTP_H_
#define TRADEVANE_LEAGUE_HTTP_H_

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tradevane::league {

// HTTP for peers that may be hostile: a few threads serve every open
// connection (an idle one costs a socket and a little memory, not a thread),
// and whatever a peer sends is bounded before it reaches the handler.
struct HttpLimits {
  int threads = 8;                                   // requests answered at once
  int perAddress = 32;                               // connections open from one address
  int connections = 16000;                           // connections open in all
  std::size_t largestBody = std::size_t{64} * 1024;  // else 413, however it is sent
  // The request line and headers together, counted as sent (each header's
  // name, value, ": " and line end): else 431, in JSON. The library is given
  // four times this for a connection, and answers a head that does not fit
  // in that with a 431 of its own.
  std::size_t largestHead = std::size_t{16} * 1024;
  // From a connection's start, or its last answer, to the whole of its next
  // request; a peer slower than that is cut off.
  std::chrono::milliseconds requestDeadline{10000};
  // How long stopping waits for the answers being made to be sent.
  std::chrono::milliseconds drainTime{5000};
};

// A request received whole.
struct HttpRequest {
  std::string method, path, version, peer, body;
  // A header's or the query's value, empty when absent; valid during the
  // handler's call only.
  std::function<std::string(const char*name)> header, query;
};

struct HttpAnswer {
  int status = 200;
  std::string contentType;  // none when empty
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Called on the serving threads, at once for different connections.
using HttpHandler = std::function<HttpAnswer(const HttpRequest&)>;
// Told, on the serving thread, of each answer the layer makes itself (a head
// or a body too large), with the request as far as it was read (no body),
// so that it is logged and counted as the handler's answers are.
using HttpRefused = std::function<void(const HttpRequest&, const HttpAnswer&)>;

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandler handler, HttpRefused refused = {});
  ~HttpServer();  // stops
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on `host` (an IP address) and `port` (0: any free one) and
  // serves; the port, or -1 with why in `problem`.
  int start(const std::string& host, int port, std::string& problem);
  // Takes no connection from then on, and closes every connection once the
  // answers being made are sent (within `drainTime`).
  void stop();
  // How many connections are open now.
  std::size_t openConnections() const;

  struct State;  // what the library's callbacks share

 private:
  std::unique_ptr<State> state_;
};

// A peer's address as text (IPv4 dotted, IPv6 as inet_ntop writes it); empty
// for any other family.
std::string addressText(const sockaddr& address);

// The most connections this process can hold open: the limit of open files,
// raised as far as it may be, less a few for the database and the log.
int mostConnections();

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_HTTP_H_
