/*
 * Trims a buffer to its whole pages and advises the kernel about them; the results of madvise are
 * ignored because the buffer works without it.
 */
#include "game/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tradevane {

void prefault(void* data, std::size_t bytes) {
  constexpr std::size_t kWorthIt = std::size_t{1} << 20;
  if (data == nullptr || bytes < kWorthIt) return;
  // The whole pages within the buffer: from its first page boundary on.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(data) % page;
  const std::size_t skip = misaligned == 0 ? 0 : page - misaligned;
  // Needed before the unsigned subtraction below, which would otherwise wrap.
  if (bytes <= skip) return;
  // With 4096-byte pages, 1048576 bytes starting 100 past a boundary skip 3996 and leave 255
  // pages, 1044480 bytes.
  const std::size_t length = (bytes - skip) / page * page;
  if (length == 0) return;
  void* const start = static_cast<char*>(data) + skip;
#ifdef MADV_HUGEPAGE
  ::madvise(start, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(start, length, MADV_POPULATE_WRITE);
#endif
}

}  // namespace tradevane
