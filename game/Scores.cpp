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
#include <set>
#include <thread>
#include <unordered_map>

#include "game/AtomicFile.h"
#include "game/FileText.h"
#include "game/NumberText.h"
#include "game/Rules.h"
#include "game/SaveFile.h"

namespace tradevane {
namespace {

constexpr const char* kTableName = "scores.tsv";
constexpr const char* kLockName = "scores.lock";

constexpr std::size_t kFields = 7, kOlderFields = 6;
constexpr std::string_view kPractice = "practice";

// The tab-separated fields of a line, seven or the older six; 0 when there
// are more or fewer.
std::size_t fieldsOf(std::string_view line, std::array<std::string_view, kFields>& fields) {
  for (std::size_t i = 0; i < kFields; ++i) {
    const std::size_t tab = line.find('\t');
    fields[i] = line.substr(0, tab);
    if (tab == std::string_view::npos) return i + 1 >= kOlderFields ? i + 1 : 0;
    line.remove_prefix(tab + 1);
  }
  return 0;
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

std::optional<Score> scoreOf(std::string_view line) {
  std::array<std::string_view, kFields> fields;
  const std::size_t count = fieldsOf(line, fields);
  if (count == 0) return std::nullopt;
  std::string daily;
  if (count == kFields && fields[6] != kPractice) {
    const std::optional<Date> date = parseDate(fields[6]);
    if (!date) return std::nullopt;
    daily = dateText(*date);
  }
  const auto seed = readWhole(fields[0], 0, kLargestSeed);
  const auto days = readWhole(fields[1], 1, kLongestChallenge);
  const auto attempt = readWhole(fields[5], 1, INT_MAX);
  const std::optional<ReadNumber> worth =
      isPlainDecimal(fields[2]) ? readNumber(fields[2]) : std::nullopt;
  if (!seed || !days || !attempt || !worth || worth->used != fields[2].size() ||
      fields[3].empty() || fields[4].empty())
    return std::nullopt;
  return Score{static_cast<std::uint32_t>(*seed),
               static_cast<int>(*days),
               worth->value,
               std::string(fields[3]),
               std::string(fields[4]),
               static_cast<int>(*attempt),
               std::move(daily)};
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

ScoreTable parseScores(std::string_view text) {
  ScoreTable table;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // A score has five tabs: room for as many as the text can hold, and none
  // for lines that cannot be scores.
  table.scores.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t')) /
                       (kFields - 1));
  int number = 0;
  while (const std::optional<std::string_view> line = nextLine(text)) {
    ++number;
    if (std::optional<Score> score = scoreOf(*line)) {
      table.scores.push_back(std::move(*score));
    } else {
      table.damagedLines.push_back(number);
    }
  }
  return table;
}

std::string scoreLine(const Score& score) {
  return std::to_string(score.seed) + "\t" + std::to_string(score.days) + "\t" +
         formatNumber(score.worth) + "\t" + score.name + "\t" + score.when + "\t" +
         std::to_string(score.attempt) + "\t" +
         (score.daily.empty() ? std::string(kPractice) : score.daily);
}

std::vector<Score> challengeScores(const ScoreTable& table, std::uint32_t seed, int days) {
  std::vector<Score> scores;
  for (const Score& score : table.scores)
    if (score.seed == seed && score.days == days) scores.push_back(score);
  // Stable: among equal net worths the earlier line first; nan last.
  std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) {
    return std::isnan(b.worth) ? !std::isnan(a.worth) : a.worth > b.worth;
  });
  return scores;
}

int nextTry(const ScoreTable& table, std::uint32_t seed, int days, std::string_view player) {
  int next = 1;
  for (const Score& score : table.scores)
    if (score.seed == seed && score.days == days && score.name == player)
      next = std::max(next, score.attempt + 1);
  return next;
}

int dailyStreak(const ScoreTable& table, std::string_view player, const Date& today) {
  std::set<long> finished;
  for (const Score& score : table.scores)
    if (score.name == player && !score.daily.empty())
      if (const std::optional<Date> date = parseDate(score.daily))
        finished.insert(dayNumber(*date));
  long day = dayNumber(today);
  if (!finished.contains(day)) --day;
  int streak = 0;
  while (finished.contains(day - streak)) ++streak;
  return streak;
}

std::vector<Score> bestScores(const ScoreTable& table, std::uint32_t seed, int days) {
  std::vector<Score> scores = challengeScores(table, seed, days);
  if (scores.size() > kBestShown) scores.resize(kBestShown);
  return scores;
}

std::vector<std::pair<std::uint32_t, int>> challengesNewestFirst(const ScoreTable& table) {
  struct Seen {
    std::string_view latest;
    std::size_t first;  // the first line of it, for a stable order among equals
  };
  std::unordered_map<std::uint64_t, Seen> seen;
  for (std::size_t i = 0; i < table.scores.size(); ++i) {
    const Score& score = table.scores[i];
    const std::uint64_t key =
        std::uint64_t{score.seed} << 32 | static_cast<std::uint32_t>(score.days);
    const auto [at, added] = seen.try_emplace(key, Seen{score.when, i});
    if (!added) at->second.latest = std::max(at->second.latest, std::string_view(score.when));
  }
  std::vector<std::pair<std::uint64_t, Seen>> order(seen.begin(), seen.end());
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    if (a.second.latest != b.second.latest) return a.second.latest > b.second.latest;
    return a.second.first < b.second.first;
  });
  std::vector<std::pair<std::uint32_t, int>> challenges;
  challenges.reserve(order.size());
  for (const auto& [key, s] : order)
    challenges.emplace_back(static_cast<std::uint32_t>(key >> 32),
                            static_cast<int>(key & 0xFFFFFFFF));
  return challenges;
}

std::vector<ChallengeBest> bestOfEachChallenge(const ScoreTable& table) {
  std::unordered_map<std::uint64_t, std::vector<const Score*>> groups;
  for (const Score& score : table.scores)
    groups[std::uint64_t{score.seed} << 32 | static_cast<std::uint32_t>(score.days)].push_back(
        &score);
  std::vector<ChallengeBest> all;
  all.reserve(groups.size());
  for (const auto& [seed, days] : challengesNewestFirst(table)) {
    std::vector<const Score*>& group =
        groups[std::uint64_t{seed} << 32 | static_cast<std::uint32_t>(days)];
    // As challengeScores ranks them: the best first, the earlier among equals.
    const auto better = [](const Score* a, const Score* b) {
      return std::isnan(b->worth) ? !std::isnan(a->worth) : a->worth > b->worth;
    };
    const std::size_t shown = std::min(group.size(), kBestShown);
    std::stable_sort(group.begin(), group.end(), better);
    ChallengeBest best{seed, days, {}};
    for (std::size_t i = 0; i < shown; ++i) best.best.push_back(*group[i]);
    all.push_back(std::move(best));
  }
  return all;
}

DataFolder dataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return {std::filesystem::path(data) / "tradevane", ""};
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return {std::filesystem::path(home) / ".local" / "share" / "tradevane", ""};
  return {{}, "neither XDG_DATA_HOME nor HOME is an absolute path"};
}

std::string playerName() {
  const char* user = std::getenv("USER");
  std::string name = user != nullptr && user[0] != '\0' ? user : "player";
  for (char& c : name)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return name;
}

std::string localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, length);
}

namespace {

FileText readTable(const std::string& path, const FileCalls& calls) {
  return readFileText(path, calls, std::numeric_limits<std::size_t>::max());
}

}  // namespace

ScoreTable readScores(const std::filesystem::path& directory, const FileCalls& calls) {
  const FileText file = readTable((directory / kTableName).string(), calls);
  ScoreTable table = parseScores(file.status == FileText::Status::kRead ? file.text : "");
  if (file.status == FileText::Status::kUnreadable) table.unreadable = file.reason;
  return table;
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
  const FileText file = readTable(path, calls);
  if (file.status == FileText::Status::kUnreadable) {
    recorded.reason = file.reason;
    return recorded;
  }
  ScoreTable table = parseScores(file.text);
  const auto ranked = [&table](const Score& score) {
    const std::vector<Score> scores = challengeScores(table, score.seed, score.days);
    for (std::size_t i = 0; i < scores.size(); ++i)
      if (scores[i] == score) return static_cast<int>(i) + 1;
    return 0;
  };
  recorded.damagedLines = table.damagedLines;
  if (score.attempt > 0) {
    const auto same =
        std::find_if(table.scores.begin(), table.scores.end(), [&score](const Score& s) {
          return s.seed == score.seed && s.days == score.days && s.attempt == score.attempt &&
                 s.name == score.name;
        });
    if (same != table.scores.end()) {
      recorded.saved = recorded.already = true;
      recorded.score = *same;
      recorded.rank = ranked(*same);
      return recorded;
    }
  } else {
    score.attempt = nextTry(table, score.seed, score.days, score.name);
  }
  // The table as it was, its damaged lines too, and the new score after it.
  std::string text = file.text;
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += scoreLine(score) + "\n";
  if (std::optional<std::string> failure = replaceFile(path, text, calls, true)) {
    recorded.reason = *failure;
    return recorded;
  }
  table.scores.push_back(score);
  recorded.rank = ranked(score);
  recorded.saved = true;
  recorded.score = score;
  return recorded;
}

}  // namespace tradevane
