#ifndef TRADEVANE_GAME_PREFAULT_H_
#define TRADEVANE_GAME_PREFAULT_H_

#include <cstddef>

namespace tradevane {

// Asks the system to back the whole pages within `bytes` from `data` with
// memory now, in large pages where it can, instead of one page at a time as
// each is first written: a large buffer about to be filled (a file read
// whole, a row for each of its lines) then costs a few calls rather than
// thousands of page faults. Small buffers, and systems that cannot, are left
// as they are; nothing else changes either way.
void prefault(void* data, std::size_t bytes);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_PREFAULT_H_
