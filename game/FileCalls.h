#ifndef TRADEVANE_GAME_FILECALLS_H_
#define TRADEVANE_GAME_FILECALLS_H_

#include <sys/types.h>

#include <functional>

namespace tradevane {

// The system calls that reading and replacing the save file go through, so
// that a test can watch them or make any one of them fail. Each behaves as the
// system call of its name and reports a failure through errno.
struct FileCalls {
  std::function<int(const char* path, int flags)> open;
  std::function<ssize_t(int fd, void* data, size_t size)> read;
  std::function<int(char* pathTemplate)> mkstemp;
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
};

// The calls of the running system.
FileCalls realFileCalls();

}  // namespace tradevane

#endif  // TRADEVANE_GAME_FILECALLS_H_
