#include "game/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tradevane {
namespace {

int realMkstemp(char* pathTemplate) { return ::mkstemp(pathTemplate); }
ssize_t realWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int realFsync(int fd) { return ::fsync(fd); }
int realClose(int fd) { return ::close(fd); }
int realRename(const char* from, const char* to) { return ::rename(from, to); }

std::string directoryOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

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
void syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileCalls realFileCalls() { return {realMkstemp, realWrite, realFsync, realClose, realRename}; }

std::optional<std::string> replaceFile(const std::string& path, std::string_view contents,
                                       const FileCalls& calls) {
  std::string temp = path + ".XXXXXX";  // mkstemp fills in the Xs
  const int fd = calls.mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);

  std::optional<std::string> failure;
  if (::fchmod(fd, newFileMode()) != 0 || !writeAll(calls, fd, contents) || calls.fsync(fd) != 0)
    failure = std::strerror(errno);
  if (calls.close(fd) != 0 && !failure) failure = std::strerror(errno);
  if (!failure && calls.rename(temp.c_str(), path.c_str()) != 0) failure = std::strerror(errno);
  if (failure) {
    ::unlink(temp.c_str());
    return failure;
  }
  syncDirectory(directoryOf(path));
  return std::nullopt;
}

}  // namespace tradevane
