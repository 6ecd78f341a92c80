#ifndef TRADEVANE_CLI_OUTPUTFILE_H_
#define TRADEVANE_CLI_OUTPUTFILE_H_

#include <unistd.h>

#include <array>
#include <streambuf>

namespace tradevane {

// A stream buffer over a file descriptor that remembers why its first write
// failed, so that the program can say so when it ends. Each flush is one write
// call for whatever was buffered (more only when the system takes part of it).
class OutputFile : public std::streambuf {
 public:
  // The write call, which a test may replace to fail or interrupt it.
  using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);

  explicit OutputFile(int fd, WriteCall write = ::write);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The errno of the first failed write; 0 while every write has succeeded.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  WriteCall write_;
  int error_ = 0;
  std::array<char, 65536> buffer_;
};

// The exit status once standard output (`file`) is done with: `status`, or
// 1 (said once on standard error) when any write to it failed.
int statusAfterOutput(const OutputFile& file, int status);

}  // namespace tradevane

#endif  // TRADEVANE_CLI_OUTPUTFILE_H_
