#ifndef TRADEVANE_GAME_ATOMICFILE_H_
#define TRADEVANE_GAME_ATOMICFILE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/FileCalls.h"

namespace tradevane {

// The permissions a replaced file gets: those of a newly created file under
// the process's umask, those of the file it replaces, or its owner's alone
// (for a secret), which the file has from its first byte.
enum class FileMode { kAsNew, kKept, kOwnerOnly };

// Replaces the file at `path` with `contents` so that a crash at any moment
// leaves either the old file or the new one, whole: the contents go to a
// temporary file beside it, which is flushed to disk and renamed over it, and
// then its directory is flushed. The new file gets the permissions `mode`
// says.
//
// When `path` is a symbolic link (or a chain of them), the file it leads to is
// replaced in its own directory and the link stays as it was; a link to a file
// that does not exist yet creates that file.
//
// Returns the system's reason when a step fails; the old file is then left as
// it was and the temporary file ("<name>.part-XXXXXX") is removed. Temporary
// files that earlier
// replacements of the file left when they were cut short (a kill, a crash)
// are removed once they are a minute old.
std::optional<std::string> replaceFile(const std::string& path, std::string_view contents,
                                       const FileCalls& calls = realFileCalls(),
                                       FileMode mode = FileMode::kAsNew);
// The same with the contents in pieces, one after another, so that a large
// file and a line added to it need not be joined in memory first.
std::optional<std::string> replaceFile(const std::string& path,
                                       std::span<const std::string_view> pieces,
                                       const FileCalls& calls = realFileCalls(),
                                       FileMode mode = FileMode::kAsNew);

// The directory a path's file is in: "dir/sub" for "dir/sub/save.txt", "/"
// for "/save.txt" and "." for a bare name.
std::string directoryOf(const std::string& path);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_ATOMICFILE_H_
