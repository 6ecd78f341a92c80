#include "league/Page.h"

#include "game/Dates.h"
#include "game/Game.h"
#include "game/NumberText.h"

namespace tradevane::league {

namespace {

// `text` safe inside HTML text and attribute values.
std::string escapeHtml(std::string_view text) {
  // One pass over the input, so the & of an entity just written is not escaped again: A<B becomes
  // A&lt;B and not A&amp;lt;B.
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
    "{refresh}<title>{title}</title>\n<style>\n"
    "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:40rem;padding:1rem;"
    "color:#1d2430;background:#f7f8fa}\n"
    "h1{font-size:1.4rem}h2{font-size:1.1rem;margin-top:1.5rem}\n"
    "table{width:100%;border-collapse:collapse}\n"
    "th,td{padding:.35rem .5rem;border-bottom:1px solid #d6dae1;text-align:left}\n"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}td.n{white-space:nowrap}\n"
    "td.name{max-width:11rem;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}\n"
    "td.way{padding-top:0;padding-bottom:0;vertical-align:middle}svg{display:block}\n"
    "p.none{color:#5b6472}nav{margin-top:1.5rem}.date,.left{white-space:nowrap}\n"
    "span.below{display:none}span.under{display:block;font-size:.8em;color:#5b6472}\n"
    "@media (max-width:30rem){body{padding:.5rem;font-size:.95rem}th,td{padding:.3rem "
    ".2rem}th{font-size:.8em}"
    ".joined,.gain{display:none}span.below{display:block;font-size:.85em;color:#5b6472}"
    "td.name{max-width:5.5rem}svg{width:3rem;height:auto}}\n"
    "</style>\n</head>\n<body>\n";

// Only the first mark is replaced, and a text without it comes back unchanged. The new text goes
// in as it stands, so a caller escapes it beforehand.
std::string replaced(std::string_view text, std::string_view mark, std::string_view with) {
  std::string out(text);
  const std::size_t at = out.find(mark);
  if (at != std::string::npos) out.replace(at, mark.size(), with);
  return out;
}

// The head of a page titled `title` (escaped), with `head` in it.
std::string headOf(std::string_view title, std::string_view head = "") {
  return replaced(replaced(kHead, "{refresh}", head), "{title}", title);
}

// Whether `host` (a Host header) is a host and port as they are written.
bool isHost(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  // These characters cover names, IPv4 addresses and bracketed IPv6 ones, with a port. Only the
  // characters are checked, not their order.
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
// A page that counts down begins with a line of this byte and the moment it
// counts down to (seconds since 1970), and holds the marks of the time left
// in words and of the seconds after which the browser loads it again.
constexpr char kTargetMark = '\x02';
constexpr std::string_view kLeftMark = "\x03";
constexpr std::string_view kRefreshMark = "\x04";

// The start of a page titled `title` that counts down to `target` and is
// loaded again after it (a plain head when there is no target).
std::string countingDownTo(std::optional<wire::Time> target, std::string_view title) {
  if (!target) return headOf(title);
  std::string start(1, kTargetMark);
  start += std::to_string(target->time_since_epoch().count());
  start += '\n';
  // The refresh's seconds are its mark until each request puts them in.
  std::string refresh = "<meta http-equiv=\"refresh\" content=\"";
  refresh += kRefreshMark;
  refresh += "\">\n";
  start += headOf(title, refresh);
  return start;
}

// "12:48 UTC (in 7 min)": a moment and the time left to it.
std::string momentText(wire::Time time, std::string_view date) {
  return utcText(time, date) + " <span class=\"left\">(" + std::string(kLeftMark) + ")</span>";
}

// Each player's net worth by day as a small line, all on one scale, the
// round's days across: the drawings of `standings`, "" where there is none.
std::vector<std::string> wayDrawings(const std::vector<wire::Standing>& standings, int through) {
  double low = kStartingCash, high = kStartingCash;
  for (const wire::Standing& row : standings)
    for (const double worth : row.byDay) {
      low = std::min(low, worth);
      high = std::max(high, worth);
    }
  constexpr double kWidth = 64, kHeight = 18, kMargin = 1.5;
  const auto x = [&](int day) {
    return through <= 1 ? kWidth / 2 : kMargin + (kWidth - 2 * kMargin) * (day - 1) / (through - 1);
  };
  const auto y = [&](double worth) {
    const double share = high > low ? (worth - low) / (high - low) : 0.5;
    return kHeight - kMargin - (kHeight - 2 * kMargin) * share;
  };
  const auto point = [](double at) { return fixedText(at, 1); };
  std::vector<std::string> drawings;
  for (const wire::Standing& row : standings) {
    if (row.byDay.empty()) {
      drawings.emplace_back();
      continue;
    }
    std::string points;
    for (std::size_t i = 0; i < row.byDay.size(); ++i) {
      if (i > 0) points += ' ';
      (points += point(x(row.joined + static_cast<int>(i)))) += ',';
      points += point(y(row.byDay[i]));
    }
    const double last = row.byDay.back();
    std::string drawing =
        "<svg width=\"64\" height=\"18\" viewBox=\"0 0 64 18\" role=\"img\" aria-label=\"net "
        "worth by day\">";
    if (row.byDay.size() > 1)
      drawing += "<polyline points=\"" + points +
                 "\" fill=\"none\" stroke=\"#2f6fde\" stroke-width=\"1.5\"/>";
    drawing += "<circle cx=\"" + point(x(row.joined + static_cast<int>(row.byDay.size()) - 1)) +
               "\" cy=\"" + point(y(last)) + "\" r=\"2\" fill=\"" +
               (last >= kStartingCash ? "#1a7f37" : "#c9302c") + "\"/></svg>";
    drawings.push_back(std::move(drawing));
  }
  return drawings;
}

}  // namespace

std::string tablePage(const wire::Table& table, std::string_view host, std::string_view next,
                      std::optional<wire::Time> nextOpens, wire::Time now) {
  return forRequest(tablePageWithoutHost(table, next, nextOpens), host, now);
}

std::string countdownText(std::chrono::seconds left) {
  const long long seconds = left.count();
  if (seconds <= 0) return "now";
  if (seconds < 60) return "in " + std::to_string(seconds) + " s";
  const long long minutes = (seconds + 59) / 60;  // never less than is left
  if (minutes < 60) return "in " + std::to_string(minutes) + " min";
  const long long rest = minutes % 60;
  return "in " + std::to_string(minutes / 60) + " h " + (rest < 10 ? "0" : "") +
         std::to_string(rest) + " min";
}

std::string forRequest(std::string page, std::string_view host, wire::Time now) {
  const std::size_t at = page.rfind(kHostMark);
  if (at != std::string::npos)
    page.replace(at, kHostMark.size(), isHost(host) ? "http://" + escapeHtml(host) : "URL");
  if (page.empty() || page.front() != kTargetMark) return page;
  const std::size_t end = page.find('\n');
  const wire::Time target{std::chrono::seconds(std::stoll(page.substr(1, end - 1)))};
  page.erase(0, end + 1);
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(target - now);
  const std::string words = countdownText(left);
  for (std::size_t mark = page.find(kLeftMark); mark != std::string::npos;
       mark = page.find(kLeftMark, mark))
    page.replace(mark, kLeftMark.size(), words);
  // Loaded again just after the moment, and never more often than twice a
  // minute.
  const long long refresh = std::max<long long>(left.count() + 2, 30);
  if (const std::size_t mark = page.find(kRefreshMark); mark != std::string::npos)
    page.replace(mark, kRefreshMark.size(), std::to_string(refresh));
  return page;
}

std::string tablePageWithoutHost(const wire::Table& table, std::string_view next,
                                 std::optional<wire::Time> nextOpens) {
  const std::string date = escapeHtml(table.date);
  // A date's round, or a round among friends named by its code.
  const bool own = !parseDate(table.date);
  const std::string title = own ? "Tradevane round " : "Tradevane league ";
  // The moment the page counts down to: the next close, or the next round's
  // opening once this one is over.
  std::string page = countingDownTo(table.final ? nextOpens : table.closes, title + date);
  // The date is never broken at its hyphens on a narrow screen.
  page += "<h1>" + title + "<span class=\"date\">" + date + "</span></h1>\n";
  if (own) page += "<p>A round among friends: its players alone are listed.</p>\n";
  page += "<p>Everyone plays the same market of " + std::to_string(Max) + " companies from " +
          groupedText(kStartingCash, 0) + " in cash, " + std::to_string(table.days) +
          " days, each day closing for everyone at once. ";
  page += table.final ? "<strong>Final</strong>: the round is over."
                      : "<strong>Live</strong>, at the prices of day " + std::to_string(table.day) +
                            " of " + std::to_string(table.days) + "; the next close is at " +
                            momentText(table.closes, table.date) + ".";
  if (table.final && !table.standings.empty()) {
    (page += ' ') += escapeHtml(table.standings.front().name);
    page += " won, with " + gainText(table.standings.front().netWorth) + ".";
  }
  if (table.final && nextOpens)
    page += " The next round opens at " + momentText(*nextOpens, table.date) + ".";
  page += "</p>\n";
  page +=
      table.byJudgement
          ? "<p>Ranked by judgement: the share of the best move that could be known each day "
            "(from the news and the letters' records) that a player's holdings took, whatever "
            "the dice then did; beside it, the share of the field each beats. Net worth is shown "
            "too, and never breaks a tie.</p>\n"
          : "<p>Ranked by net worth.</p>\n";
  if (table.standings.empty()) {
    page += table.final ? "<p class=\"none\">Nobody played this round.</p>\n"
                        : "<p class=\"none\">Nobody yet.</p>\n";
  } else {
    page +=
        "<table>\n<thead><tr><th class=\"n\">#</th><th>Name</th>"
        "<th class=\"n\">Judgement</th>"
        "<th class=\"n joined\">Joined</th><th class=\"n\">Net worth</th>"
        "<th class=\"n gain\">Gain</th><th>By day</th></tr></thead>\n<tbody>\n";
    const std::vector<std::string> ways =
        wayDrawings(table.standings, std::min(table.day, table.days + 1));
    for (std::size_t i = 0; i < table.standings.size(); ++i) {
      const wire::Standing& row = table.standings[i];
      const std::string name = escapeHtml(row.name);
      const std::string gain = gainText(row.netWorth);
      // The whole name on hovering, where the cell cuts it; on a phone, the
      // gain under the net worth, in place of its column.
      page += "<tr><td class=\"n\">";
      page += std::to_string(row.place > 0 ? static_cast<std::size_t>(row.place) : i + 1);
      ((page += "</td><td class=\"name\" title=\"") += name) += "\">";
      (page += name) += "</td><td class=\"n\">";
      // None before a line's first close: never shown as nothing taken.
      page += row.judgement ? fixedText(*row.judgement * 100, 1) + "%" : "&ndash;";
      if (row.judgement && row.place > 0)
        ((page += "<span class=\"under\">beats ") += std::to_string(row.betterThan)) += "%</span>";
      page += "</td><td class=\"n joined\">day ";
      (page += std::to_string(row.joined)) += "</td><td class=\"n\">";
      (page += groupedText(row.netWorth, 2)) += "<span class=\"below\">";
      ((page += gain) += "</span></td><td class=\"n gain\">") += gain;
      ((page += "</td><td class=\"way\">") += ways[i]) += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
  }
  if (!table.final) {
    page += "<p>Join with <code>tradevane --league " + std::string(kHostMark);
    if (own) page += " --round " + date;
    page += "</code>.</p>\n";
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
  page += " &middot; <a href=\"/season\">the season</a>";
  page += "</nav>\n</body>\n</html>\n";
  return page;
}

std::string seasonPage(const wire::Season& season) {
  std::string page = headOf("Tradevane league season");
  page += "<h1>Tradevane league season</h1>\n<p>";
  if (season.dates == 0) {
    page += "No round has finished yet.";
  } else {
    page += "Each player's mean judgement over the last " + std::to_string(season.dates) +
            (season.dates == 1 ? " round" : " rounds") +
            " finished, through <span class=\"date\">" + escapeHtml(season.through) +
            "</span>, listed once they have played " + std::to_string(season.least) +
            " of them: one lucky day is not a season.";
  }
  page += "</p>\n";
  if (season.standings.empty()) {
    page += "<p class=\"none\">Nobody yet.</p>\n";
  } else {
    page +=
        "<table>\n<thead><tr><th class=\"n\">#</th><th>Name</th><th class=\"n\">Judgement</th>"
        "<th class=\"n\">Rounds</th></tr></thead>\n<tbody>\n";
    for (const wire::SeasonLine& line : season.standings) {
      const std::string name = escapeHtml(line.name);
      page += "<tr><td class=\"n\">";
      page += std::to_string(line.place);
      ((page += "</td><td class=\"name\" title=\"") += name) += "\">";
      (page += name) += "</td><td class=\"n\">";
      (page += fixedText(line.judgement * 100, 1)) += "%</td><td class=\"n\">";
      (page += std::to_string(line.rounds)) += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
  }
  page += "<nav><a href=\"/\">Today's table</a></nav>\n</body>\n</html>\n";
  return page;
}

std::string notOpenPage(std::string_view date, wire::Time opens, wire::Time now) {
  std::string page = countingDownTo(opens, "Not open yet");
  page += "<h1>Not open yet</h1>\n<p>The round " + std::string(parseDate(date) ? "of " : "") +
          "<span class=\"date\">" + escapeHtml(date) + "</span> opens at " +
          momentText(opens, date) +
          ".</p>\n<p>Today's table is at <a href=\"/\">/</a>.</p>\n</body>\n</html>\n";
  return forRequest(std::move(page), "", now);
}

std::string notFoundPage() {
  std::string page = headOf("Not found");
  page +=
      "<h1>Not found</h1>\n<p>A table is at <a href=\"/\">/</a> or at /YYYY-MM-DD.</p>\n"
      "</body>\n</html>\n";
  return page;
}

}  // namespace tradevane::league
