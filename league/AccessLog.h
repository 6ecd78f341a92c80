#ifndef TRADEVANE_LEAGUE_ACCESSLOG_H_
#define TRADEVANE_LEAGUE_ACCESSLOG_H_

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace tradevane::league {

// The address a request comes from, as the limits count it and the access
// log shows it: its peer's, or, from the trusted proxy (`trustProxy`, empty
// for none), the last address that proxy added to X-Forwarded-For
// (`forwarded`); the peer's again when that is missing or longer than any
// address.
std::string clientAddress(std::string_view peer, std::string_view forwarded,
                          std::string_view trustProxy);

// What one line of the access log tells of a request.
struct Access {
  std::string_view client;  // as clientAddress gives it
  std::time_t when = 0;     // when it was answered
  std::string_view method, path, version;
  int status = 0;
  std::size_t bytes = 0;           // the body sent
  std::chrono::microseconds took;  // from the request whole to its answer made
};

// The line, in the Common Log Format followed by the time the answer took in
// microseconds (Apache's %D): 203.0.113.7 - - [14/Dec/2026:00:01:07 +0000]
// "GET /api/table HTTP/1.1" 200 154 412. A part of the path that is a
// round's code is written as "-" (/r/-, /api/days/-/3). The path and the method and version
// are cut to 200 and 16 bytes, and a control character, a quote or DEL in
// any of them becomes ?, so that a line is one line whatever was asked.
std::string accessLine(const Access& access);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_ACCESSLOG_H_
