#include "game/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

namespace tradevane {
namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMostLinks = 40;

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file that `path` leads to once every symbolic link on the way has been
// followed; nullopt with errno set when the chain is too long.
std::optional<std::string> followLinks(std::string path) {
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return path;  // not a link (or nothing there): the file itself
    target.resize(static_cast<std::size_t>(length));
    // A relative target is relative to the directory that holds the link.
    if (!target.empty() && target.front() != '/' && path.find('/') != std::string::npos)
      target.insert(0, directoryOf(path) + '/');
    path = std::move(target);
  }
  errno = ELOOP;
  return std::nullopt;
}

// Writes all of `contents`, resuming after short and interrupted writes. A
// write that makes no progress is an I/O error rather than a loop.
bool writeAll(const FileCalls& calls, int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = calls.write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Flushes the directory entry of the rename to disk. The new file is already
// in place, so a directory that cannot be flushed is not a failed replacement.
void syncDirectory(const FileCalls& calls, const std::string& directory) {
  const int fd = calls.open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  calls.fsync(fd);
  calls.close(fd);
}

// The temporary file of a replacement is "<name>.part-XXXXXX", mkstemp
// filling in the Xs.
constexpr std::string_view kPartMark = ".part-";

// Removes the temporary files that interrupted replacements of `file` left
// beside it once they are a minute old, so that none is taken from a
// replacement still under way.
void removeLeftovers(const std::string& file) {
  const std::string folder = directoryOf(file);
  const std::string prefix = file.substr(file.rfind('/') + 1) + std::string(kPartMark);
  constexpr std::size_t kRandom = 6;
  constexpr std::time_t kOldSeconds = 60;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string other = entry.path().filename().string();
    if (other.size() != prefix.size() + kRandom || !other.starts_with(prefix)) continue;
    const std::string_view random = std::string_view(other).substr(prefix.size());
    if (!std::all_of(random.begin(), random.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (std::time(nullptr) - status.st_mtime >= kOldSeconds) ::unlink(entry.path().c_str());
  }
}

}  // namespace

std::string directoryOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<std::string> replaceFile(const std::string& path, std::string_view contents,
                                       const FileCalls& calls, FileMode mode) {
  return replaceFile(path, std::span<const std::string_view>(&contents, 1), calls, mode);
}

std::optional<std::string> replaceFile(const std::string& path,
                                       std::span<const std::string_view> pieces,
                                       const FileCalls& calls, FileMode fileMode) {
  const std::optional<std::string> file = followLinks(path);
  if (!file) return std::strerror(errno);
  removeLeftovers(*file);
  // (mkstemp makes the temporary file its owner's alone, and the mode is set
  // before anything is written to it.)
  mode_t mode = fileMode == FileMode::kOwnerOnly ? S_IRUSR | S_IWUSR : newFileMode();
  struct stat old {};
  if (fileMode == FileMode::kKept && ::stat(file->c_str(), &old) == 0) mode = old.st_mode & 07777;
  std::string temp = *file + std::string(kPartMark) + "XXXXXX";  // mkstemp fills in the Xs
  const int fd = calls.mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);

  std::optional<std::string> failure;
  const auto writeEach = [&calls, fd, pieces] {
    return std::all_of(pieces.begin(), pieces.end(),
                       [&calls, fd](std::string_view piece) { return writeAll(calls, fd, piece); });
  };
  if (::fchmod(fd, mode) != 0 || !writeEach() || calls.fsync(fd) != 0)
    failure = std::strerror(errno);
  if (calls.close(fd) != 0 && !failure) failure = std::strerror(errno);
  if (!failure && calls.rename(temp.c_str(), file->c_str()) != 0) failure = std::strerror(errno);
  if (failure) {
    ::unlink(temp.c_str());
    return failure;
  }
  syncDirectory(calls, directoryOf(*file));
  return std::nullopt;
}

}  // namespace tradevane
