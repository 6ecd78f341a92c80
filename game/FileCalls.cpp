/*
 * Wraps the platform's file calls with their results and errno left as they are. Open alone adds a
 * flag, O_CLOEXEC, so that a program started by exec does not inherit the descriptor.
 */
#include "game/FileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tradevane {

FileCalls realFileCalls() {
  // Matched to the members of FileCalls by position, so the order here must stay that of the
  // struct.
  return {
      [](const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); },
      [](int fd, void* data, size_t size) { return ::read(fd, data, size); },
      [](char* pathTemplate) { return ::mkstemp(pathTemplate); },
      [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](int fd) { return ::close(fd); },
      [](const char* from, const char* to) { return std::rename(from, to); },
  };
}

}  // namespace tradevane
