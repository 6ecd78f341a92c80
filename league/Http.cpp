#include "league/Http.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace tradevane::league {

namespace {

using Clock = std::chrono::steady_clock;

// A connection open, as the deadline's watcher sees it.
struct Open {
  int fd = -1;
  Clock::time_point since;  // of the request it waits for
  bool waiting = true;      // for a request to come whole
  bool cut = false;         // shut down by the watcher
};

// A request coming in.
struct Incoming {
  std::string body;
  bool answered = false;  // refused before its body was read
  bool tooLarge = false;  // its body passed the limit
  bool handled = false;   // given to the handler, and counted in `answering`
};

std::string peerOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return info != nullptr && info->client_addr != nullptr ? addressText(*info->client_addr) : "";
}

MHD_Result send(MHD_Connection* connection, const HttpAnswer& answer) {
  // The library must copy the body: `answer` is often a temporary that is gone when this returns,
  // while the sending goes on afterwards.
  MHD_Response* response = MHD_create_response_from_buffer(
      answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  if (!answer.contentType.empty())
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
  for (const auto& [name, value] : answer.headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
  // Gives up this function's reference only; a queued response stays alive until the library has
  // sent it.
  MHD_destroy_response(response);
  return queued;
}

// A refusal before the handler, of what is larger than `largest` bytes: JSON,
// as the handler's are.
HttpAnswer tooLarge(int status, const char* what, std::size_t largest) {
  return {status,
          "application/json",
          std::string(R"({"error":")") + what + " larger than " + std::to_string(largest / 1024) +
              R"( KiB"})",
          {}};
}

// The request line and headers of a request, counted as they were sent.
std::size_t headSize(MHD_Connection* connection, const char* method, const char* url,
                     const char* version) {
  std::size_t size = std::strlen(method) + std::strlen(url) + std::strlen(version) + 4;
  const auto count = [](void* total, MHD_ValueKind kind, const char* key, const char* value) {
    // A query's values are counted with their '?', '=' and '&'.
    *static_cast<std::size_t*>(total) += std::strlen(key) +
                                         (value != nullptr ? std::strlen(value) : 0) +
                                         (kind == MHD_HEADER_KIND ? 4 : 2);
    return MHD_YES;
  };
  MHD_get_connection_values(connection, MHD_HEADER_KIND, count, &size);
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, count, &size);
  return size;
}

// Nothing when the header is absent or holds anything but digits. A chunked body has no such
// header, so `access` also counts the bytes as they come.
std::optional<unsigned long long> contentLength(MHD_Connection* connection) {
  const char* text =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (text == nullptr) return std::nullopt;
  unsigned long long length = 0;
  const char* end = text + std::strlen(text);
  if (std::from_chars(text, end, length).ptr != end) return std::nullopt;
  return length;
}

}  // namespace

struct HttpServer::State {
  HttpLimits limits;
  HttpHandler handler;
  HttpRefused refused;
  MHD_Daemon* daemon = nullptr;
  std::atomic<bool> closed{false};  // takes no more connections
  std::mutex mutex;                 // guards what follows
  std::condition_variable wake;
  std::unordered_map<MHD_Connection*, Open> open;
  int answering = 0;  // requests given to the handler whose answers are not sent yet
  std::condition_variable answered;
  bool stopping = false;
  std::thread watcher;

  // Restarts the deadline's clock along with the flag. A connection that is not in the table is
  // left out, not added.
  void setWaiting(MHD_Connection* connection, bool waiting) {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = open.find(connection);
    if (found == open.end()) return;
    found->second.waiting = waiting;
    found->second.since = Clock::now();
  }

  // Cuts off each connection that has been sending its request for longer
  // than the deadline (an idle one too: it has been sending nothing). The
  // library tells of a connection's end before it closes its socket, under
  // the same lock, so a socket cut here is never another's.
  void watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      // The wait releases the mutex, so the callbacks can work meanwhile. Waking early does no
      // harm, as each pass compares the times afresh; a late peer is cut up to about 200 ms after
      // its deadline.
      wake.wait_for(lock, std::chrono::milliseconds(200));
      const Clock::time_point now = Clock::now();
      for (auto& [connection, state] : open) {
        if (state.waiting && !state.cut && now - state.since >= limits.requestDeadline) {
          ::shutdown(state.fd, SHUT_RDWR);
          // The entry stays until `notified` erases it, so the mark keeps later passes from
          // shutting the socket down again. The descriptor is shut down but not closed, since
          // closing it is the library's part.
          state.cut = true;
        }
      }
    }
  }

  // Each new connection is closed at once after the stop has begun.
  static MHD_Result admit(void* self, const sockaddr* /*peer*/, socklen_t /*size*/) {
    return static_cast<State*>(self)->closed ? MHD_NO : MHD_YES;
  }

  static void notified(void* self, MHD_Connection* connection, void** /*socket*/,
                       MHD_ConnectionNotificationCode code) {
    State& state = *static_cast<State*>(self);
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      // `waiting` starts out true, so the deadline runs from the connection's start, before a byte
      // has come.
      state.open[connection] = {info != nullptr ? info->connect_fd : -1, Clock::now()};
    } else {
      state.open.erase(connection);
    }
  }

  static void completed(void* self, MHD_Connection* connection, void** context,
                        MHD_RequestTerminationCode /*code*/) {
    State& state = *static_cast<State*>(self);
    const auto* incoming = static_cast<Incoming*>(*context);
    if (incoming != nullptr && incoming->handled) {
      const std::lock_guard<std::mutex> lock(state.mutex);
      --state.answering;
      state.answered.notify_all();
    }
    delete incoming;
    *context = nullptr;
    state.setWaiting(connection, true);
  }

  static MHD_Result access(void* self, MHD_Connection* connection, const char* url,
                           const char* method, const char* version, const char* upload,
                           std::size_t* uploadSize, void** context) {
    State& state = *static_cast<State*>(self);
    auto* incoming = static_cast<Incoming*>(*context);
    if (incoming == nullptr) {
      // The head is in: one too large is refused, and so is a body said to
      // be too large, unread.
      *context = incoming = new Incoming;
      if (headSize(connection, method, url, version) > state.limits.largestHead) {
        incoming->answered = true;
        return state.refuse(
            connection, method, url, version,
            tooLarge(431, "the request line and headers are", state.limits.largestHead));
      }
      const std::optional<unsigned long long> length = contentLength(connection);
      if (length && *length > state.limits.largestBody) {
        incoming->answered = true;
        return state.refuse(connection, method, url, version,
                            tooLarge(413, "the body is", state.limits.largestBody));
      }
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      // A body sent in chunks is dropped once it passes the limit, and read
      // to its end (within the request's deadline) to be refused: the
      // library answers only a request that it has read.
      if (incoming->body.size() + *uploadSize > state.limits.largestBody) {
        incoming->tooLarge = true;
        std::string().swap(incoming->body);
      }
      if (!incoming->tooLarge) incoming->body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (incoming->answered) return MHD_YES;
    if (incoming->tooLarge)
      return state.refuse(connection, method, url, version,
                          tooLarge(413, "the body is", state.limits.largestBody));
    state.setWaiting(connection, false);
    {
      const std::lock_guard<std::mutex> lock(state.mutex);
      ++state.answering;
      incoming->handled = true;
    }
    return send(connection, state.handler(requestOf(connection, method, url, version,
                                                    std::move(incoming->body))));
  }

  static HttpRequest requestOf(MHD_Connection* connection, const char* method, const char* url,
                               const char* version, std::string body) {
    HttpRequest request{method, url, version, peerOf(connection), std::move(body), {}, {}};
    request.header = [connection](const char* name) {
      const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
      return std::string(value != nullptr ? value : "");
    };
    request.query = [connection](const char* name) {
      const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
      return std::string(value != nullptr ? value : "");
    };
    return request;
  }

  // Sends the layer's own refusal, told to `refused` first.
  MHD_Result refuse(MHD_Connection* connection, const char* method, const char* url,
                    const char* version, const HttpAnswer& answer) const {
    if (refused) refused(requestOf(connection, method, url, version, ""), answer);
    return send(connection, answer);
  }
};

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler, HttpRefused refused)
    : state_(std::make_unique<State>()) {
  state_->limits = limits;
  state_->handler = std::move(handler);
  state_->refused = std::move(refused);
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::start(const std::string& host, int port, std::string& problem) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    problem = "cannot listen on " + host + ": not an IP address";
    return -1;
  }
  sockaddr_storage address{};
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  const bool six = address.ss_family == AF_INET6;
  const auto networkPort = htons(static_cast<std::uint16_t>(port));
  if (six)
    reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = networkPort;
  else
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = networkPort;

  State& state = *state_;
  const HttpLimits& limits = state.limits;
  const auto seconds = static_cast<unsigned>(std::max<long long>(
      1, std::chrono::ceil<std::chrono::seconds>(limits.requestDeadline).count()));
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
  if (six) flags |= MHD_USE_IPv6;
  state.daemon = MHD_start_daemon(
      flags, static_cast<std::uint16_t>(port), &State::admit, &state, &State::access, &state,
      MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_THREAD_POOL_SIZE,
      static_cast<unsigned>(limits.threads), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(limits.connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      static_cast<unsigned>(limits.perAddress), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      4 * limits.largestHead, MHD_OPTION_CONNECTION_TIMEOUT, seconds, MHD_OPTION_NOTIFY_CONNECTION,
      &State::notified, &state, MHD_OPTION_NOTIFY_COMPLETED, &State::completed, &state,
      MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096U, MHD_OPTION_END);
  if (state.daemon == nullptr) {
    problem = "cannot listen on " + host + ":" + std::to_string(port);
    return -1;
  }
  state.watcher = std::thread([&state] { state.watch(); });
  const MHD_DaemonInfo* info = MHD_get_daemon_info(state.daemon, MHD_DAEMON_INFO_BIND_PORT);
  return info != nullptr ? info->port : port;
}

std::size_t HttpServer::openConnections() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->open.size();
}

void HttpServer::stop() {
  State& state = *state_;
  if (state.daemon == nullptr) return;
  // No connection is taken from now on; the answers being made are sent,
  // for a few seconds at most, before every connection is closed. The
  // listening socket stays open until then: the library's own way to stop
  // listening (quiescing) races with its epoll threads, which abort the
  // process when they lose.
  state.closed = true;
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    state.answered.wait_for(lock, state.limits.drainTime,
                            [&state] { return state.answering == 0; });
    state.stopping = true;
  }
  state.wake.notify_all();
  state.watcher.join();
  MHD_stop_daemon(state.daemon);
  state.daemon = nullptr;
}

std::string addressText(const sockaddr& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text,
              sizeof text);
  else if (address.sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text,
              sizeof text);
  return text;
}

int mostConnections() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 1000;
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // Read again because raising the limit may have failed; what follows counts on the limit in
    // force.
    getrlimit(RLIMIT_NOFILE, &files);
  }
  // The database's connections, the log, the listening sockets and the
  // library's own take the rest.
  constexpr rlim_t kKept = 128;
  // A limit of 1024 leaves 896. At 256 or less half is kept instead, so 200 gives 100 and the
  // subtraction cannot wrap below zero.
  const rlim_t most = files.rlim_cur > 2 * kKept ? files.rlim_cur - kKept : files.rlim_cur / 2;
  return static_cast<int>(std::min<rlim_t>(most, 1'000'000));
}

}  // namespace tradevane::league
