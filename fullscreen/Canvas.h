#ifndef TRADEVANE_FULLSCREEN_CANVAS_H_
#define TRADEVANE_FULLSCREEN_CANVAS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tradevane::fullscreen {

// How a cell is shown; the terminal turns each into its colours.
enum class Style : std::uint8_t {
  kNormal,
  kHeading,   // the table's heading and the panel's labels
  kSelected,  // the selected row
  kRise,      // a price or worth that went up
  kFall,      // a price or worth that went down
  kStatus,    // the status line
  kKeys,      // the key bar
  kWarning,   // a message that asks for attention
};

struct Cell {
  char32_t glyph = U' ';
  Style style = Style::kNormal;
  char32_t mark = 0;  // a combining mark drawn over the glyph; 0: none
};

// The glyph of the cell right of a wide character, which covers it.
inline constexpr char32_t kCovered = 0;

// The screen as a grid of cells, drawn by the board and shown by the
// terminal; tests read it back as text.
class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Writes UTF-8 `text` from the cell at (row, column), each character in
  // the cells it takes (a wide one in two, a combining mark over the one
  // before it, a byte that is not part of a character as "?"), cut at the
  // right edge and at `limit` cells when given; returns the column after
  // the text.
  int write(int row, int column, std::string_view text, Style style = Style::kNormal,
            int limit = -1);
  // Gives `count` cells from (row, column) a style, keeping their glyphs.
  void restyle(int row, int column, int count, Style style);
  // One cell's glyph (a wide one covers the cell to its right too).
  void put(int row, int column, char32_t glyph, Style style = Style::kNormal);

  const Cell& at(int row, int column) const { return cells_[row * width_ + column]; }

  // A row as UTF-8, without its trailing blanks; the whole grid, a row a line.
  std::string line(int row) const;
  std::string text() const;

 private:
  bool inside(int row, int column) const {
    return row >= 0 && row < height_ && column >= 0 && column < width_;
  }

  int width_;
  int height_;
  std::vector<Cell> cells_;
};

// The number of cells UTF-8 `text` takes on the canvas.
int cellsOf(std::string_view text);

enum class Align { kLeft, kRight };
enum class Cut { kEllipsis, kPlain };

// UTF-8 `text` in exactly `width` cells: padded with blanks on the right (or,
// aligned right, on the left), or cut to its first characters, the last of
// them an ellipsis unless the cut is plain (and a blank where a wide
// character would have been cut in two).
std::string fitCells(std::string_view text, int width, Align align = Align::kLeft,
                     Cut cut = Cut::kEllipsis);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_CANVAS_H_
