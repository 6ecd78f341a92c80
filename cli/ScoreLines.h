#ifndef TRADEVANE_CLI_SCORELINES_H_
#define TRADEVANE_CLI_SCORELINES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tradevane {

// A line of a score table as --scores prints it, in `line`: the rank (1 the
// best) right-aligned in four cells, the net worth in eighteen, then the
// name, shown as it is only where the terminal reads UTF-8.
void appendRankedScore(std::string& line, std::size_t rank, double worth, std::string_view name,
                       bool utf8);

}  // namespace tradevane

#endif  // TRADEVANE_CLI_SCORELINES_H_
