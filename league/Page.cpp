#include "league/Page.h"

#include "game/Dates.h"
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
    "td.name{overflow-wrap:anywhere}\n"
    "p.none{color:#5b6472}nav{margin-top:1.5rem}.date{white-space:nowrap}\n"
    "</style>\n</head>\n<body>\n";

std::string replaced(std::string_view text, std::string_view mark, std::string_view with) {
  std::string out(text);
  const std::size_t at = out.find(mark);
  if (at != std::string::npos) out.replace(at, mark.size(), with);
  return out;
}

void addTable(std::string& page, std::string_view heading, const std::vector<Standing>& rows,
              bool days) {
  page += "<h2>";
  page += heading;
  page += "</h2>\n";
  if (rows.empty()) {
    page += "<p class=\"none\">Nobody yet.</p>\n";
    return;
  }
  page += "<table>\n<thead><tr><th class=\"n\">#</th><th>Name</th>";
  if (days) page += "<th class=\"n\">Day</th>";
  page += "<th class=\"n\">Net worth</th></tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    page += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td class=\"name\">" +
            escapeHtml(rows[i].name) + "</td>";
    if (days) page += "<td class=\"n\">" + std::to_string(rows[i].day) + "</td>";
    page += "<td class=\"n\">" + groupedText(rows[i].worth, 2) + "</td></tr>\n";
  }
  page += "</tbody>\n</table>\n";
}

}  // namespace

std::string tablePage(std::string_view date, const std::vector<Standing>& finished,
                      const std::vector<Standing>& playing) {
  const std::string title = "Tradevane league " + std::string(date);
  std::string page = replaced(kHead, "{title}", escapeHtml(title));
  // The date is never broken at its hyphens on a narrow screen.
  page += "<h1>Tradevane league <span class=\"date\">" + escapeHtml(date) + "</span></h1>\n";
  page +=
      "<p>Everyone plays the same market of 23 companies for 30 days from 100,000 in cash; "
      "each day's prices are drawn only when the day's trades are in.</p>\n";
  addTable(page, "Finished", finished, false);
  addTable(page, "Still playing", playing, true);
  if (const std::optional<Date> shown = parseDate(date)) {
    const std::string before = dateText(dateOfDayNumber(dayNumber(*shown) - 1));
    page += "<nav><a href=\"/" + before + "\">" + before + "</a></nav>\n";
  }
  page += "</body>\n</html>\n";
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
