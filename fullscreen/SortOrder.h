#ifndef TRADEVANE_FULLSCREEN_SORTORDER_H_
#define TRADEVANE_FULLSCREEN_SORTORDER_H_

namespace tradevane::fullscreen {

// The orders `o` cycles the board's table through; by tip (rises, then
// falls, then the rest) only where there is news.
enum class SortOrder { kNumber, kPrice, kMove, kValue, kTip };

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_SORTORDER_H_
