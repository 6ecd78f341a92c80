#ifndef TRADEVANE_LEAGUE_PAGE_H_
#define TRADEVANE_LEAGUE_PAGE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/Wire.h"

namespace tradevane::league {

// The table of a date's round as a small web page: plain HTML and CSS, no
// script, every name escaped, readable on a phone: each player's net worth
// and gain in per cent, times in UTC, a finished round's winner and when
// the next opens (`nextOpens`, when it has not). It says how to join
// (through `host`, the address the page was asked at, when it is one) and
// links to the date before and to `next` (none when empty).
std::string tablePage(const wire::Table& table, std::string_view host, std::string_view next,
                      std::optional<wire::Time> nextOpens = std::nullopt);
// The same page in two steps, so that it is made once a close and each
// request's address put in: the page with a mark where the address goes,
// and that page with `host` in its place.
std::string tablePageWithoutHost(const wire::Table& table, std::string_view next,
                                 std::optional<wire::Time> nextOpens = std::nullopt);
std::string withHost(std::string page, std::string_view host);
// A date whose round opens at `opens`.
std::string notOpenPage(std::string_view date, wire::Time opens);
std::string notFoundPage();

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_PAGE_H_
