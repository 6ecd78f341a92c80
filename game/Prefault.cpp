#include "game/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tradevane {

void prefault(void* data, std::size_t bytes) {
  constexpr std::size_t kWorthIt = std::size_t{1} << 20;
  if (data == nullptr || bytes < kWorthIt) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
  if (to <= from) return;
  void* const start = reinterpret_cast<void*>(from);
#ifdef MADV_HUGEPAGE
  ::madvise(start, to - from, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(start, to - from, MADV_POPULATE_WRITE);
#endif
}

}  // namespace tradevane
