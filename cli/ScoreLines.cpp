#include "cli/ScoreLines.h"

#include "fullscreen/Format.h"
#include "game/SafeText.h"

namespace tradevane {

void appendRankedScore(std::string& line, std::size_t rank, double worth, std::string_view name,
                       bool utf8) {
  const std::string number = std::to_string(rank) + '.';
  line.append(number.size() < 4 ? 4 - number.size() : 0, ' ');
  line += number;
  line += fullscreen::figureCell(worth, 18, fullscreen::Figure::kMoney);
  line += "  ";
  line += shownSafely(name, utf8);
}

}  // namespace tradevane
