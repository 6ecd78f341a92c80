#include "game/Scores.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <numeric>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "game/AtomicFile.h"
#include "game/FileText.h"
#include "game/NumberText.h"
#include "game/Prefault.h"
#include "game/Rules.h"

namespace tradevane {
namespace {

constexpr const char* kTableName = "scores.tsv";
constexpr const char* kLockName = "scores.lock";

constexpr std::size_t kFields = 7, kOlderFields = 6;
constexpr std::string_view kPractice = "practice";

using Fields = std::array<std::string_view, kFields>;

// The tab-separated fields of the line that begins at `at` of `text`, in one
// pass over its bytes, and `at` moved past its line end (carriage returns
// before it are no part of the last field): seven fields or the older six;
// 0 when there are more or fewer.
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
  if (count == kFields && fields[6] != kPractice && !parseDate(fields[6])) return std::nullopt;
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
  row.daily = count == kFields && fields[6] != kPractice;
  return row;
}

// The fields of the line that begins at `offset` of `text`.
Fields fieldsAt(const std::string& text, std::uint32_t offset) {
  Fields fields{};
  std::size_t at = offset;
  splitLine(text, at, fields);
  return fields;
}

// Whether row `a` of a challenge ranks before row `b`: the greater net worth
// (not a number last), and the earlier line among equals.
bool ranksBefore(const ScoreTable& table, std::uint32_t a, std::uint32_t b) {
  const double x = table.rows[a].worth, y = table.rows[b].worth;
  if (std::isnan(x) != std::isnan(y)) return std::isnan(y);
  if (x != y && !std::isnan(x)) return x > y;
  return a < b;
}

// A finish's time as the game writes it, "2026-12-14 11:55" (from the year
// 2000 to 9000), as minutes since 2000 counted in the field's own units, so
// that two such times compare as their text does; 0 for any other text.
std::uint32_t minuteOf(std::string_view when) {
  if (when.size() != 16 || when[4] != '-' || when[7] != '-' || when[10] != ' ' || when[13] != ':')
    return 0;
  std::uint64_t minute = 0;
  for (const auto& [at, size, radix] :
       {std::tuple{0, 4, 0}, std::tuple{5, 2, 13}, std::tuple{8, 2, 32}, std::tuple{11, 2, 24},
        std::tuple{14, 2, 60}}) {
    int value = 0;
    for (int i = at; i < at + size; ++i) {
      const char c = when[static_cast<std::size_t>(i)];
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    if (radix == 0) {
      if (value < 2000 || value > 9000) return 0;
      minute = static_cast<std::uint64_t>(value - 2000);
    } else {
      if (value >= radix) return 0;
      minute = minute * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(value);
    }
  }
  return static_cast<std::uint32_t>(minute + 1);  // 0 is for none
}

// The rows of one challenge.
std::vector<std::uint32_t> rowsOf(const ScoreTable& table, std::uint32_t seed, int days) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t i = 0; i < table.rows.size(); ++i)
    if (table.rows[i].seed == seed && table.rows[i].days == days) rows.push_back(i);
  return rows;
}

// The rank of `row` in its challenge, 1 the best.
int rankOf(const ScoreTable& table, std::uint32_t row) {
  int rank = 1;
  for (const std::uint32_t other : rowsOf(table, table.rows[row].seed, table.rows[row].days))
    rank += ranksBefore(table, other, row) ? 1 : 0;
  return rank;
}

// Whether a signal is waiting to be delivered: the game is being ended.
bool signalWaiting() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  for (int signal = 1; signal < NSIG; ++signal)
    if (::sigismember(&pending, signal) == 1) return true;
  return false;
}

// Holds an exclusive lock on `path` for its life, taken within `waitMs`.
class Lock {
 public:
  Lock(const std::filesystem::path& path, int waitMs)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) {
      reason_ = std::strerror(errno);
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        reason_ = std::strerror(errno);
      } else if (signalWaiting() || std::chrono::steady_clock::now() >= deadline) {
        reason_ = kTableBusy;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  bool held() const { return fd_ >= 0; }
  const std::string& reason() const { return reason_; }

 private:
  int fd_;
  std::string reason_;
};

// A byte-order mark that an editor may have put before the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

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
  return {fields[3], fields[4], fields[6] == kPractice ? std::string_view() : fields[6]};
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
               std::string(said.daily)};
}

std::string scoreLine(const Score& score) {
  return std::to_string(score.seed) + "\t" + std::to_string(score.days) + "\t" +
         formatNumber(score.worth) + "\t" + score.name + "\t" + score.when + "\t" +
         std::to_string(score.attempt) + "\t" +
         (score.daily.empty() ? std::string(kPractice) : score.daily);
}

int nextTry(const ScoreTable& table, std::uint32_t seed, int days, std::string_view player) {
  int next = 1;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const ScoreRow& row = table.rows[i];
    if (row.seed == seed && row.days == days && row.attempt >= next &&
        table.words(i).name == player)
      next = row.attempt + 1;
  }
  return next;
}

int dailyStreak(const ScoreTable& table, std::string_view player, const Date& today) {
  std::set<long> finished;
  for (const ScoreRow& row : table.rows) {
    if (!row.daily) continue;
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

std::vector<std::uint32_t> bestRows(const ScoreTable& table, std::uint32_t seed, int days) {
  std::vector<std::uint32_t> rows = rowsOf(table, seed, days);
  const std::size_t shown = std::min(rows.size(), kBestShown);
  std::partial_sort(
      rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(shown), rows.end(),
      [&table](std::uint32_t a, std::uint32_t b) { return ranksBefore(table, a, b); });
  rows.resize(shown);
  return rows;
}

std::vector<Score> bestScores(const ScoreTable& table, std::uint32_t seed, int days) {
  std::vector<Score> best;
  for (const std::uint32_t row : bestRows(table, seed, days)) best.push_back(table.score(row));
  return best;
}

namespace {

// The row numbers, each challenge's together in the order of their lines, the
// challenges by seed and then length: a stable radix sort on the key's bytes
// (seed and days, six of them), which passes over a byte that every row
// shares, as in a table of one challenge.
std::vector<std::uint32_t> rowsByChallenge(const ScoreTable& table) {
  constexpr int kBytes = 6;
  const auto byteOf = [&table](std::uint32_t row, int byte) -> std::uint8_t {
    const ScoreRow& r = table.rows[row];
    const std::uint64_t key = std::uint64_t{r.seed} << 16 | r.days;
    return static_cast<std::uint8_t>(key >> (8 * byte));
  };
  const auto rows = static_cast<std::uint32_t>(table.rows.size());
  std::array<std::array<std::uint32_t, 256>, kBytes> counts{};
  for (std::uint32_t row = 0; row < rows; ++row)
    for (int byte = 0; byte < kBytes; ++byte) ++counts[byte][byteOf(row, byte)];
  std::vector<std::uint32_t> order(rows), spare;
  prefault(order.data(), order.size() * sizeof(std::uint32_t));
  std::iota(order.begin(), order.end(), 0U);
  for (int byte = 0; byte < kBytes; ++byte) {
    std::array<std::uint32_t, 256>& count = counts[byte];
    if (std::find(count.begin(), count.end(), rows) != count.end()) continue;
    if (spare.empty()) spare.resize(rows);
    std::uint32_t at = 0;
    for (std::uint32_t& slot : count) at += std::exchange(slot, at);
    for (const std::uint32_t row : order) spare[count[byteOf(row, byte)]++] = row;
    order.swap(spare);
  }
  return order;
}

}  // namespace

void forEachChallengeBest(const ScoreTable& table,
                          const std::function<void(const ChallengeBest&)>& visit) {
  // Every row, each challenge's together, in the order of their lines.
  const auto keyOf = [&table](std::uint32_t row) {
    return std::uint64_t{table.rows[row].seed} << 16 | table.rows[row].days;
  };
  std::vector<std::uint32_t> order = rowsByChallenge(table);
  // Each challenge's run of rows in `order`, with, when there is more than
  // one challenge to order, its latest finish (where its text is). A run ends
  // where its key does, which keeps a run to twelve bytes.
  struct Run {
    std::uint32_t begin, latestAt, stamp;
  };
  const auto endOf = [&](const Run& run) {
    std::uint32_t end = run.begin + 1;
    while (end < order.size() && keyOf(order[end]) == keyOf(order[run.begin])) ++end;
    return end;
  };
  std::size_t challenges = order.empty() ? 0 : 1;
  for (std::size_t i = 1; i < order.size(); ++i)
    challenges += keyOf(order[i - 1]) != keyOf(order[i]) ? 1 : 0;
  std::vector<Run> runs;
  runs.reserve(challenges);
  prefault(runs.data(), runs.capacity() * sizeof(Run));
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    if (runs.empty() || keyOf(order[runs.back().begin]) != keyOf(order[i]))
      runs.push_back({i, 0, 0});
  }
  // A finish's date and time is its field's text, up to the tab after it.
  const auto latestOf = [&table](const Run& run) {
    const std::string_view rest = std::string_view(table.text).substr(run.latestAt);
    return rest.substr(0, rest.find('\t'));
  };
  if (runs.size() > 1) {
    for (Run& run : runs) {
      std::string_view latest;
      for (std::uint32_t i = run.begin, end = endOf(run); i < end; ++i) {
        const std::string_view when = table.words(order[i]).when;
        if (i == run.begin || when > latest) {
          latest = when;
          run.latestAt = static_cast<std::uint32_t>(when.data() - table.text.data());
        }
      }
      run.stamp = minuteOf(latest);
    }
  }
  // The challenge played most recently first; among equals, the one whose
  // first line comes first (a run's first row, its rows being in line order).
  std::sort(runs.begin(), runs.end(), [&](const Run& x, const Run& y) {
    if (x.stamp != 0 && y.stamp != 0) {
      if (x.stamp != y.stamp) return x.stamp > y.stamp;
    } else if (const std::string_view p = latestOf(x), q = latestOf(y); p != q) {
      return p > q;
    }
    return order[x.begin] < order[y.begin];
  });
  const auto better = [&table](std::uint32_t a, std::uint32_t b) {
    return ranksBefore(table, a, b);
  };
  for (const Run& run : runs) {
    const ScoreRow& r = table.rows[order[run.begin]];
    const std::uint32_t end = endOf(run);
    const std::uint32_t shown = std::min<std::uint32_t>(end - run.begin, kBestShown);
    const auto first = order.begin() + run.begin;
    std::partial_sort(first, first + shown, order.begin() + end, better);
    visit({r.seed, r.days, std::span<const std::uint32_t>(order).subspan(run.begin, shown)});
  }
}

namespace {

// A table of 4 GiB or more is refused before it is read: a row keeps where
// its line starts in 32 bits.
FileText readTable(const std::string& path, const FileCalls& calls) {
  return readFileText(path, calls, std::numeric_limits<std::uint32_t>::max());
}

}  // namespace

ScoreTable readScores(const std::filesystem::path& directory, const FileCalls& calls) {
  ScoreTable unread;
  try {
    FileText file = readTable((directory / kTableName).string(), calls);
    if (file.status != FileText::Status::kUnreadable) return parseScores(std::move(file.text));
    unread.unreadable = file.reason;
  } catch (const std::bad_alloc&) {
    unread.unreadable = std::strerror(ENOMEM);  // a table larger than the memory allowed
  }
  return unread;
}

Recorded recordScore(const std::filesystem::path& directory, Score score, const FileCalls& calls,
                     int lockWaitMs) {
  Recorded recorded;
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    recorded.reason = error.message();
    return recorded;
  }
  const Lock lock(directory / kLockName, lockWaitMs);
  if (!lock.held()) {
    recorded.reason = lock.reason();
    return recorded;
  }
  const std::string path = (directory / kTableName).string();
  ScoreTable table;
  try {
    FileText file = readTable(path, calls);
    if (file.status == FileText::Status::kUnreadable) {
      recorded.reason = file.reason;
      return recorded;
    }
    table = parseScores(std::move(file.text));
  } catch (const std::bad_alloc&) {
    table.unreadable = std::strerror(ENOMEM);  // a table larger than the memory allowed
  }
  if (!table.unreadable.empty()) {
    recorded.reason = table.unreadable;
    return recorded;
  }
  recorded.damagedLines = table.damagedLines;
  if (score.attempt > 0) {
    for (std::uint32_t i = 0; i < table.rows.size(); ++i) {
      const ScoreRow& row = table.rows[i];
      if (row.seed == score.seed && row.days == score.days && row.attempt == score.attempt &&
          table.words(i).name == score.name) {
        recorded.saved = recorded.already = true;
        recorded.score = table.score(i);
        recorded.rank = rankOf(table, i);
        return recorded;
      }
    }
  } else {
    score.attempt = nextTry(table, score.seed, score.days, score.name);
  }
  // The table as it was, its damaged lines too, and the new score after it.
  const std::string added =
      (!table.text.empty() && table.text.back() != '\n' ? "\n" : "") + scoreLine(score) + "\n";
  const std::string_view pieces[] = {table.text, added};
  if (std::optional<std::string> failure = replaceFile(path, pieces, calls, true)) {
    recorded.reason = *failure;
    return recorded;
  }
  // Ranked as the table now holds it: after every line before it (its words
  // are not needed for that).
  ScoreRow row;
  row.worth = score.worth;
  row.seed = score.seed;
  row.attempt = score.attempt;
  row.days = static_cast<std::uint16_t>(score.days);
  table.rows.push_back(row);
  recorded.rank = rankOf(table, static_cast<std::uint32_t>(table.rows.size() - 1));
  recorded.saved = true;
  recorded.score = score;
  return recorded;
}

}  // namespace tradevane
