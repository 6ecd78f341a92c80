#include "cli/OutputFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "game/ExitStatus.h"

namespace tradevane {

OutputFile::OutputFile(int fd, WriteCall write) : fd_(fd), write_(write) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputFile::~OutputFile() { drain(); }

bool OutputFile::drain() {
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t written = write_(fd_, next, static_cast<std::size_t>(pptr() - next));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (error_ == 0) error_ = written < 0 ? errno : EIO;
      break;
    }
    next += written;
  }
  // What could not be written is dropped, so that the game goes on.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

OutputFile::int_type OutputFile::overflow(int_type c) {
  const bool drained = drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return drained ? traits_type::not_eof(c) : traits_type::eof();
}

std::streamsize OutputFile::xsputn(const char* data, std::streamsize size) {
  // What fits goes to the buffer at once; the rest through overflow, a
  // character at a time, as the stream buffer would.
  const std::streamsize room = epptr() - pptr();
  if (size <= room) {
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  return std::streambuf::xsputn(data, size);
}

int OutputFile::sync() { return drain() ? 0 : -1; }

int statusAfterOutput(const OutputFile& file, int status) {
  if (file.error() == 0) return status;
  std::cerr << "tradevane: standard output: " << std::strerror(file.error()) << std::endl;
  return exit_status::kFailed;
}

}  // namespace tradevane
