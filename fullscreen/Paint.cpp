// A canvas put on the terminal through curses, in colour where there is any.

#include <curses.h>

#include "fullscreen/Terminal.h"

namespace tradevane::fullscreen {
namespace {

// The colour pair of each style; 0 where the terminal has no colour.
short pairOf(Style style) { return static_cast<short>(static_cast<int>(style) + 1); }

}  // namespace

void setUpColours() {
  start_color();
  use_default_colors();
  const struct {
    Style style;
    short foreground, background;
  } colours[] = {
      {Style::kNormal, -1, -1},
      {Style::kHeading, COLOR_CYAN, -1},
      {Style::kSelected, COLOR_BLACK, COLOR_CYAN},
      {Style::kRise, COLOR_GREEN, -1},
      {Style::kFall, COLOR_RED, -1},
      {Style::kStatus, COLOR_WHITE, COLOR_BLUE},
      {Style::kKeys, COLOR_BLACK, COLOR_WHITE},
      {Style::kWarning, COLOR_BLACK, COLOR_YELLOW},
  };
  for (const auto& c : colours) init_pair(pairOf(c.style), c.foreground, c.background);
}

namespace {

// The attributes of a style without colour: reverse video where colour would
// set a background.
attr_t plainAttributes(Style style) {
  switch (style) {
    case Style::kSelected:
    case Style::kStatus:
    case Style::kKeys:
    case Style::kWarning:
      return A_REVERSE;
    case Style::kHeading:
      return A_BOLD;
    default:
      return A_NORMAL;
  }
}

// What a terminal without UTF-8 shows for the board's few other characters.
char32_t plainGlyph(char32_t glyph) {
  if (glyph < 0x80) return glyph;
  switch (glyph) {
    case U'│':
      return U'|';
    case U'…':
      return U'~';
    case U'↑':
      return U'^';
    case U'↓':
    case U'▼':
      return U'v';
    case U'▲':
      return U'^';
    case U'▁':
    case U'▂':
    case U'▃':
      return U'.';
    case U'▄':
    case U'▅':
    case U'▆':
      return U':';
    default:
      return U'#';
  }
}

}  // namespace

void paint(const Canvas& canvas, bool colour, bool utf8) {
  for (int row = 0; row < canvas.height(); ++row) {
    for (int column = 0; column < canvas.width(); ++column) {
      const Cell& cell = canvas.at(row, column);
      // Drawn with the wide character left of it, which a terminal without
      // UTF-8 shows in one cell.
      if (cell.glyph == kCovered && utf8) continue;
      // The bottom-right cell would scroll some terminals; it stays empty.
      if (row == canvas.height() - 1 && column == canvas.width() - 1) continue;
      const char32_t shownGlyph = utf8                     ? cell.glyph
                                  : cell.glyph == kCovered ? U' '
                                                           : plainGlyph(cell.glyph);
      const bool marked = utf8 && cell.mark != 0;
      const wchar_t glyph[] = {static_cast<wchar_t>(shownGlyph),
                               marked ? static_cast<wchar_t>(cell.mark) : L'\0', L'\0'};
      cchar_t shown;
      const attr_t attributes = colour ? (cell.style == Style::kHeading ? A_BOLD : A_NORMAL)
                                       : plainAttributes(cell.style);
      setcchar(&shown, glyph, attributes, colour ? pairOf(cell.style) : short{0}, nullptr);
      mvadd_wch(row, column, &shown);
    }
  }
}

}  // namespace tradevane::fullscreen
