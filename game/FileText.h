#ifndef TRADEVANE_GAME_FILETEXT_H_
#define TRADEVANE_GAME_FILETEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/FileCalls.h"

namespace tradevane {

// The whole text of a file, or why there is none.
struct FileText {
  enum class Status {
    kRead,        // `text` holds the file
    kMissing,     // nothing by that name
    kUnreadable,  // something is there but could not be read: `reason` says why
  };
  Status status = Status::kMissing;
  std::string text;
  std::string reason;
};

// Takes the next line of `text` off its front, without its line end (and the
// carriage returns of other systems' line ends); nullopt when none is left.
std::optional<std::string_view> nextLine(std::string_view& text);

// No save file comes near this size (the longest challenge with a hundred
// trades every day is about 20 MiB); a larger file is refused rather than
// read into memory.
inline constexpr std::size_t kLargestFileText = std::size_t{128} << 20;

// Reads the regular file at `path` whole. A folder, a device or a pipe in its
// place is unreadable, and so is a file larger than `largest`; a read never
// waits on a pipe that nobody writes.
FileText readFileText(const std::string& path, const FileCalls& calls = realFileCalls(),
                      std::size_t largest = kLargestFileText);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_FILETEXT_H_
