#ifndef TRADEVANE_LEAGUE_PAGE_H_
#define TRADEVANE_LEAGUE_PAGE_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/Wire.h"

namespace tradevane::league {

// The table of a date's round as a small web page: plain HTML and CSS, no
// script, every name escaped, readable on a phone: each player's net worth,
// gain in per cent and net worth by day (a small drawing), times in UTC and
// as a countdown to `now`, a finished round's winner and when the next
// opens (`nextOpens`, when it has not). It says how to join (through
// `host`, the address the page was asked at, when it is one), links to the
// date before and to `next` (none when empty), and asks the browser to load
// it again at the next close or opening.
std::string tablePage(const wire::Table& table, std::string_view host, std::string_view next,
                      std::optional<wire::Time> nextOpens, wire::Time now);
// The same page in two steps, so that it is made once a close and each
// request's own put in: the page with marks where the address and the
// countdown go, and that page with `host` and the time left from `now` in
// their places.
std::string tablePageWithoutHost(const wire::Table& table, std::string_view next,
                                 std::optional<wire::Time> nextOpens = std::nullopt);
std::string forRequest(std::string page, std::string_view host, wire::Time now);
// The time left until a moment `left` ahead, as the page says it: "in 2 h
// 05 min", "in 7 min", "in 40 s", "now".
std::string countdownText(std::chrono::seconds left);
// The season's table as a page: each player's mean judgement over the last
// rounds finished, once it has played enough of them, and how many.
std::string seasonPage(const wire::Season& season);
// A date whose round opens at `opens`, counted down from `now`.
std::string notOpenPage(std::string_view date, wire::Time opens, wire::Time now);
std::string notFoundPage();

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_PAGE_H_
