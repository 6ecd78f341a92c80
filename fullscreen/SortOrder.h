#ifndef TRADEVANE_FULLSCREEN_SORTORDER_H_
#define TRADEVANE_FULLSCREEN_SORTORDER_H_

namespace tradevane::fullscreen {

// The orders `o` cycles the board's table through.
enum class SortOrder { kNumber, kPrice, kMove, kValue };

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_SORTORDER_H_
