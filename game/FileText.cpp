/*
 * Reads a file whole into one string and hands text out line by line. Once the file is open, each
 * outcome of readFileText becomes a status in `file` and runs down to the one close at the end.
 * nextLine copies nothing: its lines are views, so the string they come from must outlive them.
 */
#include "game/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "game/Prefault.h"

namespace tradevane {
namespace {

FileText unreadable(int error) { return {FileText::Status::kUnreadable, "", std::strerror(error)}; }

}  // namespace

std::optional<std::string_view> nextLine(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // A last line without a line end takes all that is left, and a newline at the very end gives no
  // empty line after it.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

FileText readFileText(const std::string& path, const FileCalls& calls, std::size_t largest) {
  // Non-blocking, so that opening a pipe does not wait for a writer.
  const int fd = calls.open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    // A default FileText has the status kMissing.
    if (errno == ENOENT) return {};
    return unreadable(errno);
  }
  FileText file;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    file = unreadable(errno);
  } else if (S_ISDIR(status.st_mode)) {
    file = unreadable(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    file = {FileText::Status::kUnreadable, "", "not a regular file"};
  } else if (static_cast<std::uintmax_t>(status.st_size) > largest) {
    file = unreadable(EFBIG);  // refused before a byte is read
  } else {
    file.status = FileText::Status::kRead;
    // Read straight into the text, sized as the file is (one byte more, to
    // see its end) and grown should it grow meanwhile.
    constexpr std::size_t kLeast = 65536;
    std::size_t size = 0;
    // A file of 1000 bytes gets 1001: one read can bring all 1000, and the next still has a byte
    // of room and returns 0 for the end, with no growing.
    const std::size_t room =
        status.st_size > 0 && static_cast<std::size_t>(status.st_size) < largest
            ? static_cast<std::size_t>(status.st_size) + 1
            : kLeast;
    file.text.reserve(room);
    // Between the reserve and the resize, which stays within the reserved capacity and so keeps
    // the buffer prefaulted here.
    prefault(file.text.data(), file.text.capacity());
    file.text.resize(room);
    while (file.status == FileText::Status::kRead) {
      // There must be room before each read: a read of 0 bytes returns 0, which would be taken for
      // the end of the file.
      if (size == file.text.size()) file.text.resize(size + std::max(size / 2, kLeast));
      const ssize_t got = calls.read(fd, file.text.data() + size, file.text.size() - size);
      if (got == 0) break;
      if (got < 0) {
        // An interrupted read leaves the status at kRead, so the loop tries again.
        if (errno != EINTR) file = unreadable(errno);
      } else {
        size += static_cast<std::size_t>(got);
        // Checked again here because the file can grow after fstat gave its size.
        if (size > largest) file = unreadable(EFBIG);
      }
    }
    if (file.status == FileText::Status::kRead) file.text.resize(size);
  }
  calls.close(fd);
  return file;
}

}  // namespace tradevane
