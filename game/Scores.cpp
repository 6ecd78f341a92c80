#include "game/Scores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <set>
#include <utility>

#include "game/NumberText.h"
#include "game/Prefault.h"
#include "game/Rules.h"

namespace tradevane {
namespace {

constexpr std::size_t kFields = 10, kJudgedFields = 9, kFinishedFields = 8, kUndatedFields = 7,
                      kOlderFields = 6;
constexpr std::string_view kPractice = "practice";
// A practice's eighth field, in a line of nine or ten: no date it was
// finished on; and the ninth in a line of ten: no judgement.
constexpr std::string_view kNoDate = "-";
constexpr std::string_view kNoJudgement = "-";
// The tenth field of a challenge under the news's later rules: its version.
constexpr std::string_view kRedealtNews = "2", kByIndustryNews = "3";

using Fields = std::array<std::string_view, kFields>;

// The tab-separated fields of the line that begins at `at` of `text`, in one
// pass over its bytes, and `at` moved past its line end (carriage returns
// before it are no part of the last field): ten fields, or the older nine,
// eight, seven or six; 0 when there are more or fewer.
std::size_t splitLine(std::string_view text, std::size_t& at, Fields& fields) {
  const char* const stop = text.data() + text.size();
  const char* start = text.data() + at;
  const auto* end =
      static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(stop - start)));
  if (end == nullptr) end = stop;
  at = static_cast<std::size_t>(end - text.data()) + (end != stop ? 1 : 0);
  std::size_t count = 0;
  while (const auto* tab = static_cast<const char*>(
             std::memchr(start, '\t', static_cast<std::size_t>(end - start)))) {
    if (count + 1 == kFields) return 0;  // a field too many
    fields[count++] = std::string_view(start, static_cast<std::size_t>(tab - start));
    start = tab + 1;
  }
  while (end > start && end[-1] == '\r') --end;
  fields[count++] = std::string_view(start, static_cast<std::size_t>(end - start));
  return count >= kOlderFields ? count : 0;
}

// A net worth as the table writes it: plain decimal digits with a point and
// an exponent where they are needed (-12.5, 9.64e+26), nothing else.
bool isPlainDecimal(std::string_view field) {
  std::size_t at = field.starts_with('-') ? 1 : 0;
  const auto digits = [&field, &at] {
    const std::size_t from = at;
    while (at < field.size() && field[at] >= '0' && field[at] <= '9') ++at;
    return at > from;
  };
  if (!digits()) return false;
  if (at < field.size() && field[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < field.size() && field[at] == 'e') {
    ++at;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == field.size();
}

// A line's figures, when it is a score; its words stay in the text.
std::optional<ScoreRow> rowOf(const Fields& fields, std::size_t count) {
  if (count == 0) return std::nullopt;
  const bool daily = count >= kUndatedFields && fields[6] != kPractice;
  if (daily && !parseDate(fields[6])) return std::nullopt;
  // Only a daily's line says when it was finished; a practice's line of nine
  // says it has no date there.
  if (count == kFinishedFields && (!daily || !parseDate(fields[7]))) return std::nullopt;
  if (count >= kJudgedFields && (daily ? !parseDate(fields[7]) : fields[7] != kNoDate))
    return std::nullopt;
  if (count == kFields && fields[9] != kRedealtNews && fields[9] != kByIndustryNews)
    return std::nullopt;
  // The judgement: a plain decimal of at most 1 (or, in a line of ten, none).
  if (count >= kJudgedFields && !(count == kFields && fields[8] == kNoJudgement)) {
    const std::optional<ReadNumber> judged =
        isPlainDecimal(fields[8]) ? readNumber(fields[8]) : std::nullopt;
    if (!judged || judged->used != fields[8].size() || !(judged->value <= 1)) return std::nullopt;
  }
  const auto seed = readWhole(fields[0], 0, kLargestSeed);
  const auto days = readWhole(fields[1], 1, kLongestChallenge);
  const auto attempt = readWhole(fields[5], 1, INT_MAX);
  const std::optional<ReadNumber> worth =
      isPlainDecimal(fields[2]) ? readNumber(fields[2]) : std::nullopt;
  if (!seed || !days || !attempt || !worth || worth->used != fields[2].size() ||
      fields[3].empty() || fields[4].empty())
    return std::nullopt;
  ScoreRow row;
  row.worth = worth->value;
  row.seed = static_cast<std::uint32_t>(*seed);
  row.attempt = static_cast<std::int32_t>(*attempt);
  row.days = static_cast<std::uint16_t>(*days);
  row.daily = daily;
  row.news = count < kFields             ? NewsRules::kOneDeal
             : fields[9] == kRedealtNews ? NewsRules::kRedealt
                                         : NewsRules::kByIndustry;
  row.streak =
      daily && row.days == kChallengeDays && (count < kFinishedFields || fields[7] == fields[6]);
  return row;
}

// The fields of the line that begins at `offset` of `text`.
Fields fieldsAt(const std::string& text, std::uint32_t offset) {
  Fields fields{};
  std::size_t at = offset;
  splitLine(text, at, fields);
  return fields;
}

// A challenge as its rows name it: its seed, its days, a daily's or a
// practice's, and its news's rules.
struct Named {
  std::uint32_t seed;
  int days;
  bool daily;
  NewsRules news;
};
Named namedBy(const Challenge& challenge) {
  return {challenge.seed, challenge.days, challenge.daily.has_value(), challenge.news};
}
Named namedBy(const ScoreRow& row) { return {row.seed, row.days, row.daily, row.news}; }

// Whether `row` is a score of the challenge `named`.
bool isOf(const ScoreRow& row, const Named& named) {
  return row.seed == named.seed && row.days == named.days && row.daily == named.daily &&
         row.news == named.news;
}

// The rows of one challenge.
std::vector<std::uint32_t> rowsOf(const ScoreTable& table, const Named& named) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t i = 0; i < table.rows.size(); ++i)
    if (isOf(table.rows[i], named)) rows.push_back(i);
  return rows;
}

// A byte-order mark that an editor may have put before the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ranksBefore(const ScoreTable& table, std::uint32_t a, std::uint32_t b) {
  const double x = table.rows[a].worth, y = table.rows[b].worth;
  if (std::isnan(x) != std::isnan(y)) return std::isnan(y);
  if (x != y && !std::isnan(x)) return x > y;
  return a < b;
}

ScoreTable parseScores(std::string text) {
  ScoreTable table;
  table.text = std::move(text);
  if (table.text.size() > std::numeric_limits<std::uint32_t>::max()) {
    table.unreadable = "too large to read (4 GiB or more)";
    table.text.clear();
    return table;
  }
  const std::string_view all = table.text;
  std::size_t at = all.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // Room for a score a line, but none for lines without the tabs of one
  // (a table of blank lines takes no room).
  std::size_t lines = 1, tabs = 0;
  for (const char c : all) {
    lines += c == '\n' ? 1 : 0;
    tabs += c == '\t' ? 1 : 0;
  }
  lines = std::min(lines, tabs / (kOlderFields - 1));
  table.rows.reserve(lines);
  prefault(table.rows.data(), table.rows.capacity() * sizeof(ScoreRow));
  int number = 0;
  Fields fields;
  while (at < all.size()) {
    const auto offset = static_cast<std::uint32_t>(at);
    const std::size_t count = splitLine(all, at, fields);
    ++number;
    if (std::optional<ScoreRow> row = rowOf(fields, count)) {
      row->line = offset;
      table.rows.push_back(*row);
    } else {
      table.damagedLines.push_back(number);
    }
  }
  return table;
}

ScoreTable::Words ScoreTable::words(std::size_t row) const {
  const Fields fields = fieldsAt(text, rows[row].line);
  return {fields[3], fields[4], fields[6] == kPractice ? std::string_view() : fields[6],
          fields[7] == kNoDate ? std::string_view() : fields[7],
          fields[8] == kNoJudgement ? std::string_view() : fields[8]};
}

Score ScoreTable::score(std::size_t row) const {
  const Words said = words(row);
  const ScoreRow& r = rows[row];
  return Score{r.seed,
               r.days,
               r.worth,
               std::string(said.name),
               std::string(said.when),
               r.attempt,
               std::string(said.daily),
               std::string(said.finishedOn),
               said.judgement.empty() ? std::nullopt
                                      : std::optional<double>(readNumber(said.judgement)->value),
               r.news};
}

int rankOf(const ScoreTable& table, std::uint32_t row) {
  int rank = 1;
  const ScoreRow& r = table.rows[row];
  for (const std::uint32_t other : rowsOf(table, namedBy(r)))
    rank += ranksBefore(table, other, row) ? 1 : 0;
  return rank;
}

std::string scoreLine(const Score& score) {
  std::string line = std::to_string(score.seed) + "\t" + std::to_string(score.days) + "\t" +
                     formatNumber(score.worth) + "\t" + score.name + "\t" + score.when + "\t" +
                     std::to_string(score.attempt) + "\t" +
                     (score.daily.empty() ? std::string(kPractice) : score.daily);
  const bool finished = !score.daily.empty() && !score.finishedOn.empty();
  const bool later = score.news != NewsRules::kOneDeal;
  if (finished || score.judgement || later)
    // A daily finished on a date not said: on its own, as a line of seven reads.
    line.append("\t").append(finished              ? score.finishedOn
                             : score.daily.empty() ? std::string(kNoDate)
                                                   : score.daily);
  if (score.judgement || later)
    line.append("\t").append(score.judgement ? formatNumber(*score.judgement)
                                             : std::string(kNoJudgement));
  if (later)
    line.append("\t").append(score.news == NewsRules::kRedealt ? kRedealtNews : kByIndustryNews);
  return line;
}

int nextTry(const ScoreTable& table, const Challenge& challenge, std::string_view player) {
  int next = 1;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const ScoreRow& row = table.rows[i];
    if (isOf(row, namedBy(challenge)) && row.attempt >= next && table.words(i).name == player)
      next = row.attempt + 1;
  }
  return next;
}

std::optional<std::uint32_t> rowOfTry(const ScoreTable& table, const Challenge& challenge,
                                      int attempt, std::string_view player) {
  for (std::uint32_t i = 0; i < table.rows.size(); ++i) {
    const ScoreRow& row = table.rows[i];
    if (isOf(row, namedBy(challenge)) && row.attempt == attempt && table.words(i).name == player)
      return i;
  }
  return std::nullopt;
}

int dailyStreak(const ScoreTable& table, std::string_view player, const Date& today) {
  std::set<long> finished;
  for (const ScoreRow& row : table.rows) {
    if (!row.streak) continue;
    const Fields fields = fieldsAt(table.text, row.line);
    if (fields[3] == player)
      if (const std::optional<Date> date = parseDate(fields[6])) finished.insert(dayNumber(*date));
  }
  long day = dayNumber(today);
  if (!finished.contains(day)) --day;
  int streak = 0;
  while (finished.contains(day - streak)) ++streak;
  return streak;
}

std::vector<std::uint32_t> bestRows(const ScoreTable& table, const Challenge& challenge) {
  std::vector<std::uint32_t> rows = rowsOf(table, namedBy(challenge));
  const std::size_t shown = std::min(rows.size(), kBestShown);
  std::partial_sort(
      rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(shown), rows.end(),
      [&table](std::uint32_t a, std::uint32_t b) { return ranksBefore(table, a, b); });
  rows.resize(shown);
  return rows;
}

std::vector<Score> bestScores(const ScoreTable& table, const Challenge& challenge) {
  std::vector<Score> best;
  for (const std::uint32_t row : bestRows(table, challenge)) best.push_back(table.score(row));
  return best;
}

}  // namespace tradevane
