#include "fullscreen/Canvas.h"

namespace tradevane::fullscreen {
namespace {

// Decodes the next UTF-8 character of `text` from `at`; a byte that does not
// start a well-formed character stands for itself.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  if (extra > 0 && at + extra >= text.size()) extra = 0;
  char32_t glyph = extra == 0 ? first : first & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return first;
    }
    glyph = (glyph << 6) | (byte(at + i) & 0x3F);
  }
  at += 1 + extra;
  return glyph;
}

void appendUtf8(std::string& out, char32_t glyph) {
  if (glyph < 0x80) {
    out += static_cast<char>(glyph);
  } else if (glyph < 0x800) {
    out += static_cast<char>(0xC0 | (glyph >> 6));
    out += static_cast<char>(0x80 | (glyph & 0x3F));
  } else if (glyph < 0x10000) {
    out += static_cast<char>(0xE0 | (glyph >> 12));
    out += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (glyph & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (glyph >> 18));
    out += static_cast<char>(0x80 | ((glyph >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (glyph & 0x3F));
  }
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

int Canvas::write(int row, int column, std::string_view text, Style style, int limit) {
  std::size_t at = 0;
  int written = 0;
  while (at < text.size() && (limit < 0 || written < limit)) {
    put(row, column + written, nextCharacter(text, at), style);
    ++written;
  }
  return column + written;
}

void Canvas::put(int row, int column, char32_t glyph, Style style) {
  if (!inside(row, column)) return;
  cells_[row * width_ + column] = {glyph, style};
}

void Canvas::restyle(int row, int column, int count, Style style) {
  for (int i = 0; i < count; ++i)
    if (inside(row, column + i)) cells_[row * width_ + column + i].style = style;
}

std::string Canvas::line(int row) const {
  std::string out;
  if (row < 0 || row >= height_) return out;
  int end = width_;
  while (end > 0 && at(row, end - 1).glyph == U' ') --end;
  for (int column = 0; column < end; ++column) appendUtf8(out, at(row, column).glyph);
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

int cellsOf(std::string_view text) {
  int cells = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++cells;
  return cells;
}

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
  // Cut by characters: the bytes up to the start of the character after the
  // last one kept.
  const int kept = cut == Cut::kEllipsis ? width - 1 : width;
  std::size_t end = 0;
  for (int taken = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && taken++ == kept) break;
  }
  std::string out(text.substr(0, end));
  if (cut == Cut::kEllipsis) out += "…";
  return out;
}

}  // namespace tradevane::fullscreen
