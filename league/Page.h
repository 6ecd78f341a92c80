#ifndef TRADEVANE_LEAGUE_PAGE_H_
#define TRADEVANE_LEAGUE_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "league/Store.h"

namespace tradevane::league {

// The table of a date's daily as a small web page: plain HTML and CSS, no
// script, every name escaped, readable on a phone.
std::string tablePage(std::string_view date, const std::vector<Standing>& finished,
                      const std::vector<Standing>& playing);
std::string notFoundPage();

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_PAGE_H_
