#include "league/Page.h"

#include "game/Dates.h"
#include "game/Game.h"
#include "game/NumberText.h"

namespace tradevane::league {

namespace {

// `text` safe inside HTML text and attribute values.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

constexpr std::string_view kHead =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>{title}</title>\n<style>\n"
    "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:40rem;padding:1rem;"
    "color:#1d2430;background:#f7f8fa}\n"
    "h1{font-size:1.4rem}h2{font-size:1.1rem;margin-top:1.5rem}\n"
    "table{width:100%;border-collapse:collapse}\n"
    "th,td{padding:.35rem .5rem;border-bottom:1px solid #d6dae1;text-align:left}\n"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "td.name{max-width:11rem;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}\n"
    "p.none{color:#5b6472}nav{margin-top:1.5rem}.date{white-space:nowrap}\n"
    "</style>\n</head>\n<body>\n";

std::string replaced(std::string_view text, std::string_view mark, std::string_view with) {
  std::string out(text);
  const std::size_t at = out.find(mark);
  if (at != std::string::npos) out.replace(at, mark.size(), with);
  return out;
}

// Whether `host` (a Host header) is a host and port as they are written.
bool isHost(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  for (const char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '-' || c == ':' || c == '[' || c == ']'))
      return false;
  return true;
}

// A moment as a reader of the page of `date` reads it: "12:48 UTC", with
// its date when it is another's ("2026-12-15 00:12 UTC").
std::string utcText(wire::Time time, std::string_view date) {
  const std::string text = wire::timeText(time);  // 2026-12-14T12:48:00Z
  const std::string day = text.substr(0, 10), minute = text.substr(11, 5);
  return (day == date ? minute : day + " " + minute) + " UTC";
}

// A gain over the starting cash in per cent, signed: "+23.46%".
std::string gainText(double worth) {
  const double gain = (worth / kStartingCash - 1) * 100;
  // Appended: "+" + ... draws a false -Wrestrict from GCC 12.
  std::string text(gain >= 0 ? "+" : "");
  text += groupedText(gain, 2);
  text += '%';
  return text;
}

// Where the joining address goes: a byte that no escaped text holds, the
// last of its kind in the page (only dates follow it).
constexpr std::string_view kHostMark = "\x01";

}  // namespace

std::string tablePage(const wire::Table& table, std::string_view host, std::string_view next,
                      std::optional<wire::Time> nextOpens) {
  return withHost(tablePageWithoutHost(table, next, nextOpens), host);
}

std::string withHost(std::string page, std::string_view host) {
  const std::size_t at = page.rfind(kHostMark);
  if (at != std::string::npos)
    page.replace(at, kHostMark.size(), isHost(host) ? "http://" + escapeHtml(host) : "URL");
  return page;
}

std::string tablePageWithoutHost(const wire::Table& table, std::string_view next,
                                 std::optional<wire::Time> nextOpens) {
  const std::string date = escapeHtml(table.date);
  std::string page = replaced(kHead, "{title}", "Tradevane league " + date);
  // The date is never broken at its hyphens on a narrow screen.
  page += "<h1>Tradevane league <span class=\"date\">" + date + "</span></h1>\n";
  page += "<p>Everyone plays the same market of " + std::to_string(Max) + " companies from " +
          groupedText(kStartingCash, 0) + " in cash, " + std::to_string(table.days) +
          " days, each day closing for everyone at once; ranked by net worth. ";
  page += table.final ? "<strong>Final</strong>: the round is over."
                      : "<strong>Live</strong>, at the prices of day " + std::to_string(table.day) +
                            " of " + std::to_string(table.days) + "; the next close is at " +
                            utcText(table.closes, table.date) + ".";
  if (table.final && !table.standings.empty()) {
    (page += ' ') += escapeHtml(table.standings.front().name);
    page += " won, with " + gainText(table.standings.front().netWorth) + ".";
  }
  if (table.final && nextOpens)
    page += " The next round opens at " + utcText(*nextOpens, table.date) + ".";
  page += "</p>\n";
  if (table.standings.empty()) {
    page += table.final ? "<p class=\"none\">Nobody played this round.</p>\n"
                        : "<p class=\"none\">Nobody yet.</p>\n";
  } else {
    page +=
        "<table>\n<thead><tr><th class=\"n\">#</th><th>Name</th><th class=\"n\">Joined</th>"
        "<th class=\"n\">Net worth</th><th class=\"n\">Gain</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < table.standings.size(); ++i) {
      const wire::Standing& row = table.standings[i];
      page += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td class=\"name\">" +
              escapeHtml(row.name) + "</td><td class=\"n\">day " + std::to_string(row.joined) +
              "</td><td class=\"n\">" + groupedText(row.netWorth, 2) + "</td><td class=\"n\">" +
              gainText(row.netWorth) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
  }
  if (!table.final) {
    page += "<p>Join with <code>tradevane --league " + std::string(kHostMark) + "</code>.</p>\n";
  }
  page += "<nav>";
  if (const std::optional<Date> shown = parseDate(table.date)) {
    const std::string before = dateText(dateOfDayNumber(dayNumber(*shown) - 1));
    page += "<a href=\"/" + before + "\">&larr; " + before + "</a>";
  }
  if (!next.empty()) {
    const std::string after = escapeHtml(next);
    page += " &middot; <a href=\"/" + after + "\">" + after + " &rarr;</a>";
  }
  page += "</nav>\n</body>\n</html>\n";
  return page;
}

std::string notOpenPage(std::string_view date, wire::Time opens) {
  std::string page = replaced(kHead, "{title}", "Not open yet");
  page += "<h1>Not open yet</h1>\n<p>The round of <span class=\"date\">" + escapeHtml(date) +
          "</span> opens at " + utcText(opens, date) +
          ".</p>\n<p>Today's table is at <a href=\"/\">/</a>.</p>\n</body>\n</html>\n";
  return page;
}

std::string notFoundPage() {
  std::string page = replaced(kHead, "{title}", "Not found");
  page +=
      "<h1>Not found</h1>\n<p>A table is at <a href=\"/\">/</a> or at /YYYY-MM-DD.</p>\n"
      "</body>\n</html>\n";
  return page;
}

}  // namespace tradevane::league
