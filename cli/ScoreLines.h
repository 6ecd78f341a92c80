#ifndef TRADEVANE_CLI_SCORELINES_H_
#define TRADEVANE_CLI_SCORELINES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/Options.h"

namespace tradevane {

// The score tables that --scores prints.

// A rank (1 the best) as a table's line begins, in `line`: "  1.",
// right-aligned in four cells.
void appendRank(std::string& line, std::size_t rank);

// A line of a score table as --scores prints it, in `line`: the rank, the
// net worth in eighteen cells, then the name, shown as it is only where the
// terminal reads UTF-8.
void appendRankedScore(std::string& line, std::size_t rank, double worth, std::string_view name,
                       bool utf8);

// A place in a table in words: 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, ...
// 21st, ... 111th.
std::string ordinal(std::size_t n);

// Whether the terminal's locale writes UTF-8, for names shown as they are.
bool localeIsUtf8();

// --scores: the best ten of each challenge in the score table, the one
// played most recently first, or of the one that --seed and --days name;
// returns the exit status.
int printScores(const Options& options);

}  // namespace tradevane

#endif  // TRADEVANE_CLI_SCORELINES_H_
