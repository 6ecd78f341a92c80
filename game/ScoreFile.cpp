// The score table on disk: read whole, and a score added under a lock that
// two games ending at once share.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include "game/AtomicFile.h"
#include "game/FileText.h"
#include "game/Scores.h"

namespace tradevane {
namespace {

constexpr const char* kTableName = "scores.tsv";
constexpr const char* kLockName = "scores.lock";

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

}  // namespace

namespace {

// A table of 4 GiB or more is refused before it is read: a row keeps where
// its line starts in 32 bits.
FileText readTable(const std::string& path, const FileCalls& calls) {
  return readFileText(path, calls, std::numeric_limits<std::uint32_t>::max());
}

// The score table at `path`, read under its lock: `unreadable` says why
// when it cannot be read (or is larger than the memory allowed).
ScoreTable readLockedTable(const std::string& path, const FileCalls& calls) {
  ScoreTable table;
  try {
    FileText file = readTable(path, calls);
    if (file.status == FileText::Status::kUnreadable) {
      table.unreadable = file.reason;
      return table;
    }
    table = parseScores(std::move(file.text));
  } catch (const std::bad_alloc&) {
    table.unreadable = std::strerror(ENOMEM);
  }
  return table;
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
  ScoreTable table = readLockedTable(path, calls);
  if (!table.unreadable.empty()) {
    recorded.reason = table.unreadable;
    return recorded;
  }
  recorded.damagedLines = table.damagedLines;
  Challenge of{score.seed, score.days, score.daily.empty() ? std::nullopt : parseDate(score.daily)};
  of.news = score.news;
  if (score.attempt == 0) {
    score.attempt = nextTry(table, of, score.name);
  } else if (const std::optional<std::uint32_t> at =
                 rowOfTry(table, of, score.attempt, score.name)) {
    recorded.saved = recorded.already = true;
    recorded.score = table.score(*at);
    recorded.rank = rankOf(table, *at);
    return recorded;
  }
  // The table as it was, its damaged lines too, and the new score after it
  // (appended, not concatenated, which GCC 12 warns of wrongly: -Wrestrict).
  std::string added = !table.text.empty() && table.text.back() != '\n' ? "\n" : "";
  added += scoreLine(score);
  added += '\n';
  const std::string_view pieces[] = {table.text, added};
  if (std::optional<std::string> failure = replaceFile(path, pieces, calls, FileMode::kKept)) {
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
  row.daily = !score.daily.empty();
  row.news = score.news;
  table.rows.push_back(row);
  recorded.rank = rankOf(table, static_cast<std::uint32_t>(table.rows.size() - 1));
  recorded.saved = true;
  recorded.score = score;
  return recorded;
}

}  // namespace tradevane
