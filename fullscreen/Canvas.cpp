/*
 * Lays UTF-8 text out on a grid held row after row in one vector, and reads the grid back as text.
 * write splits its text with nextCharacter and hands each glyph to put, which keeps wide
 * characters whole: the right half is a kCovered cell, and overwriting either half blanks the
 * other. line skips those covered cells, so a wide character is read back once. fitCells cuts with
 * nextCharacter too, so it steps through text as write does.
 */
#include "fullscreen/Canvas.h"

#include "game/Utf8.h"

namespace tradevane::fullscreen {
namespace {

// A character of text to draw and the cells it takes; a byte that does not
// start a well-formed character, or a control character, is drawn as "?".
struct Drawn {
  char32_t glyph;
  int cells;
  std::size_t length;
};

// Expects text that is not empty. The length is at least 1 even for a bad byte, so the loops that
// skip by it always move on.
Drawn nextCharacter(std::string_view text) {
  const utf8::Character c = utf8::first(text);
  if (c.length == 0) return {U'?', 1, 1};
  const int cells = utf8::cells(c.point);
  if (cells < 0) return {U'?', 1, c.length};
  return {c.point, cells, c.length};
}

}  // namespace

// A negative size becomes 0. cells_ is sized from the members, which are declared before it and so
// already hold the clamped values.
Canvas::Canvas(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

int Canvas::write(int row, int column, std::string_view text, Style style, int limit) {
  int written = 0;
  while (!text.empty()) {
    const Drawn next = nextCharacter(text);
    text.remove_prefix(next.length);
    if (next.cells == 0) {
      // A mark goes over the character just written, if it has none yet.
      if (written > 0 && inside(row, column + written - 1)) {
        int at = column + written - 1;
        // After a wide character at column 4, written is 2 and this lands on covered column 5; the
        // mark belongs on column 4.
        if (cells_[row * width_ + at].glyph == kCovered && at > 0) --at;
        Cell& under = cells_[row * width_ + at];
        if (under.mark == 0) under.mark = next.glyph;
      }
      continue;
    }
    // A wide character with one cell left ends the text: with limit 5 and 4 written, 6 is too
    // many.
    const bool fits =
        (limit < 0 || written + next.cells <= limit) && column + written + next.cells <= width_;
    if (!fits) break;
    put(row, column + written, next.glyph, style);
    written += next.cells;
  }
  return column + written;
}

void Canvas::put(int row, int column, char32_t glyph, Style style) {
  if (!inside(row, column)) return;
  Cell& cell = cells_[row * width_ + column];
  // Whatever was wide here, or covered this cell, is gone in full.
  if (cell.glyph == kCovered && column > 0) cells_[row * width_ + column - 1] = {U' ', cell.style};
  // Both neighbours are mended before the cell is overwritten, as its old glyph and style are
  // still needed.
  if (inside(row, column + 1) && cells_[row * width_ + column + 1].glyph == kCovered)
    cells_[row * width_ + column + 1] = {U' ', cell.style};
  // This also drops any mark the old glyph carried.
  cell = {glyph, style};
  if (utf8::cells(glyph) == 2) {
    if (!inside(row, column + 1)) {
      cell.glyph = U' ';
      return;
    }
    Cell& covered = cells_[row * width_ + column + 1];
    // The cell about to be covered may itself start a wide character, whose right half must not be
    // left behind.
    if (inside(row, column + 2) && cells_[row * width_ + column + 2].glyph == kCovered)
      cells_[row * width_ + column + 2] = {U' ', covered.style};
    covered = {kCovered, style};
  }
}

void Canvas::restyle(int row, int column, int count, Style style) {
  for (int i = 0; i < count; ++i)
    if (inside(row, column + i)) cells_[row * width_ + column + i].style = style;
}

std::string Canvas::line(int row) const {
  std::string out;
  if (row < 0 || row >= height_) return out;
  // A blank that carries a mark is kept, since the mark shows.
  int end = width_;
  while (end > 0 && at(row, end - 1).glyph == U' ' && at(row, end - 1).mark == 0) --end;
  for (int column = 0; column < end; ++column) {
    const Cell& cell = at(row, column);
    if (cell.glyph == kCovered) continue;
    utf8::append(out, cell.glyph);
    if (cell.mark != 0) utf8::append(out, cell.mark);
  }
  return out;
}

std::string Canvas::text() const {
  std::string out;
  for (int row = 0; row < height_; ++row) {
    out += line(row);
    out += '\n';
  }
  return out;
}

int cellsOf(std::string_view text) { return utf8::cells(text); }

std::string fitCells(std::string_view text, int width, Align align, Cut cut) {
  if (width <= 0) return "";
  const int cells = cellsOf(text);
  if (cells <= width) {
    const auto pad = static_cast<std::size_t>(width - cells);
    std::string out;
    out.reserve(text.size() + pad);
    if (align == Align::kRight) out.append(pad, ' ');
    out += text;
    if (align != Align::kRight) out.append(pad, ' ');
    return out;
  }
  // Cut by characters: as many whole ones as the room holds, their marks
  // with them.
  const int room = cut == Cut::kEllipsis ? width - 1 : width;
  std::size_t end = 0;
  int taken = 0;
  while (end < text.size()) {
    const Drawn next = nextCharacter(text.substr(end));
    // Marks take no cells, so they pass even when the room is full. Three wide characters cut to
    // width 4 leave room 3: one is taken, then a blank and the ellipsis.
    if (taken + next.cells > room) break;
    taken += next.cells;
    end += next.length;
  }
  std::string out(text.substr(0, end));
  out.append(static_cast<std::size_t>(room - taken), ' ');
  if (cut == Cut::kEllipsis) out += "…";
  return out;
}

}  // namespace tradevane::fullscreen
