#ifndef TRADEVANE_FUZZ_WORKFOLDER_H_
#define TRADEVANE_FUZZ_WORKFOLDER_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tradevane::fuzz {

// A folder of a fuzz run's own under the temporary folder, named from
// `pattern` (ending in XXXXXX) and removed when the run ends, but not when it
// crashes, when what it holds may tell why.
class WorkFolder {
 public:
  explicit WorkFolder(const char* pattern) {
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    if (::mkdtemp(path.data()) == nullptr) std::abort();
    path_ = path;
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tradevane::fuzz

#endif  // TRADEVANE_FUZZ_WORKFOLDER_H_
