#include "league/AccessLog.h"

#include <algorithm>

#include "wire/Wire.h"

namespace tradevane::league {

namespace {

// `text` cut to `most` bytes, each control character, quote or DEL made ?.
std::string shown(std::string_view text, std::size_t most) {
  std::string out(text.substr(0, most));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f) c = '?';
  return out;
}

// `path` with each part of it that is a round's code (the invite to a round
// among friends) written as "-": the log keeps no code, as it keeps no token.
std::string withoutCodes(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    out += wire::isRoundCode(part) ? "-" : part;
    if (slash < path.size()) out += '/';
    start = slash + 1;
  }
  return out;
}

}  // namespace

std::string clientAddress(std::string_view peer, std::string_view forwarded,
                          std::string_view trustProxy) {
  if (trustProxy.empty() || peer != trustProxy) return std::string(peer);
  const std::size_t comma = forwarded.rfind(',');
  std::string_view last = forwarded.substr(comma == std::string_view::npos ? 0 : comma + 1);
  const std::size_t first = last.find_first_not_of(' ');
  last = first == std::string_view::npos ? std::string_view() : last.substr(first);
  last = last.substr(0, last.find_last_not_of(' ') + 1);
  // The longest address written out, IPv6 with IPv4 at its end, is 45.
  if (last.empty() || last.size() > 64) return std::string(peer);
  return std::string(last);
}

std::string accessLine(const Access& access) {
  std::tm utc{};
  gmtime_r(&access.when, &utc);
  char when[40];
  std::strftime(when, sizeof when, "%d/%b/%Y:%H:%M:%S +0000", &utc);
  return shown(access.client, 64) + " - - [" + when + "] \"" + shown(access.method, 16) + " " +
         shown(withoutCodes(access.path), 200) + " " + shown(access.version, 16) + "\" " +
         std::to_string(access.status) + " " + std::to_string(access.bytes) + " " +
         std::to_string(access.took.count()) + "\n";
}

}  // namespace tradevane::league
