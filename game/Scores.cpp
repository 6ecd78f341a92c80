#include "game/Scores.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "game/AtomicFile.h"
#include "game/FileText.h"
#include "game/NumberText.h"
#include "game/Rules.h"
#include "game/SaveFile.h"

namespace tradevane {
namespace {

constexpr const char* kTableName = "scores.tsv";
constexpr const char* kLockName = "scores.lock";

constexpr std::size_t kFields = 6;

// The six tab-separated fields of a line; false when there are more or fewer.
bool fieldsOf(std::string_view line, std::array<std::string_view, kFields>& fields) {
  for (std::size_t i = 0; i < kFields; ++i) {
    const std::size_t tab = line.find('\t');
    fields[i] = line.substr(0, tab);
    if (tab == std::string_view::npos) return i + 1 == kFields;
    line.remove_prefix(tab + 1);
  }
  return false;
}

std::optional<Score> scoreOf(std::string_view line) {
  std::array<std::string_view, kFields> fields;
  if (!fieldsOf(line, fields)) return std::nullopt;
  const auto seed = readWhole(fields[0], 0, kLargestSeed);
  const auto days = readWhole(fields[1], 1, kLongestChallenge);
  const auto attempt = readWhole(fields[5], 1, INT_MAX);
  const std::optional<ReadNumber> worth = readNumber(fields[2]);
  if (!seed || !days || !attempt || !worth || worth->used != fields[2].size() ||
      fields[3].empty() || fields[4].empty())
    return std::nullopt;
  return Score{static_cast<std::uint32_t>(*seed),
               static_cast<int>(*days),
               worth->value,
               std::string(fields[3]),
               std::string(fields[4]),
               static_cast<int>(*attempt)};
}

// Holds an exclusive lock on `path` for its life.
class Lock {
 public:
  explicit Lock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

ScoreTable parseScores(std::string_view text) {
  ScoreTable table;
  table.scores.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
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
         std::to_string(score.attempt);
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

std::vector<Score> bestScores(const ScoreTable& table, std::uint32_t seed, int days) {
  std::vector<Score> scores = challengeScores(table, seed, days);
  if (scores.size() > kBestShown) scores.resize(kBestShown);
  return scores;
}

std::vector<std::pair<std::uint32_t, int>> challengesNewestFirst(const ScoreTable& table) {
  struct Seen {
    std::uint32_t seed;
    int days;
    std::string latest;
  };
  std::vector<Seen> seen;
  for (const Score& score : table.scores) {
    auto at = std::find_if(seen.begin(), seen.end(), [&score](const Seen& s) {
      return s.seed == score.seed && s.days == score.days;
    });
    if (at == seen.end()) {
      seen.push_back({score.seed, score.days, score.when});
    } else {
      at->latest = std::max(at->latest, score.when);
    }
  }
  std::stable_sort(seen.begin(), seen.end(),
                   [](const Seen& a, const Seen& b) { return a.latest > b.latest; });
  std::vector<std::pair<std::uint32_t, int>> challenges;
  challenges.reserve(seen.size());
  for (const Seen& s : seen) challenges.emplace_back(s.seed, s.days);
  return challenges;
}

std::filesystem::path dataDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::filesystem::path(data) / "tradevane";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && home[0] != '\0' ? home : ".") / ".local" /
         "share" / "tradevane";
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

ScoreTable readScores(const std::filesystem::path& directory, const FileCalls& calls) {
  const FileText file = readFileText((directory / kTableName).string(), calls);
  return parseScores(file.status == FileText::Status::kRead ? file.text : std::string());
}

Recorded recordScore(const std::filesystem::path& directory, Score score, const FileCalls& calls) {
  Recorded recorded;
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    recorded.reason = error.message();
    return recorded;
  }
  const Lock lock(directory / kLockName);
  if (!lock.held()) {
    recorded.reason = std::strerror(errno);
    return recorded;
  }
  const std::string path = (directory / kTableName).string();
  const FileText file = readFileText(path, calls);
  if (file.status == FileText::Status::kUnreadable) {
    recorded.reason = file.reason;
    return recorded;
  }
  ScoreTable table = parseScores(file.text);
  score.attempt = 1;
  for (const Score& earlier : table.scores)
    if (earlier.seed == score.seed && earlier.days == score.days) ++score.attempt;
  // The table as it was, its damaged lines too, and the new score after it.
  std::string text = file.text;
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += scoreLine(score) + "\n";
  if (std::optional<std::string> failure = replaceFile(path, text, calls)) {
    recorded.reason = *failure;
    return recorded;
  }
  table.scores.push_back(score);
  const std::vector<Score> ranked = challengeScores(table, score.seed, score.days);
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (ranked[i].attempt == score.attempt) recorded.rank = static_cast<int>(i) + 1;
  }
  recorded.saved = true;
  recorded.score = score;
  recorded.damagedLines = table.damagedLines;
  return recorded;
}

}  // namespace tradevane
