#ifndef TRADEVANE_GAME_ATOMICFILE_H_
#define TRADEVANE_GAME_ATOMICFILE_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tradevane {

// The system calls a file replacement goes through, so that a test can make
// any one of them fail.
struct FileCalls {
  int (*mkstemp)(char* pathTemplate);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

FileCalls realFileCalls();

// Replaces the file at `path` with `contents` so that a crash at any moment
// leaves either the old file or the new one, whole: the contents go to a
// temporary file beside it, which is flushed to disk and renamed over `path`,
// and then the directory is flushed. The new file gets the permissions of a
// newly created file under the process's umask.
//
// Returns the system's reason when a step fails; the old file is then left as
// it was and the temporary file is removed.
std::optional<std::string> replaceFile(const std::string& path, std::string_view contents,
                                       const FileCalls& calls = realFileCalls());

}  // namespace tradevane

#endif  // TRADEVANE_GAME_ATOMICFILE_H_
