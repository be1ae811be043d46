// The layout manager of the text layer: an attributed string laid out in a container of a given
// width, one pango layout per paragraph, with the rectangles of its characters (whole clusters,
// so that letters that share a ligature share its rectangle), its line fragments and the
// rectangle its glyphs use, and the drawing of its glyphs into a bitmap context.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/geometry.h"
#include "port/text/attributed_string.h"
#include "port/text/font.h"
#include "port/text/string_drawing.h"

namespace port::text {

// A laid-out line, in the container's y-down coordinates (origin at its top-left corner).
struct LineFragment {
  port::gfx::Rect rect;       // the container's width (the line's right edge when unlimited)
  port::gfx::Rect used_rect;  // what the line's glyphs take, by its typographic extent
  size_t location = 0;        // first UTF-16 unit
  size_t length = 0;          // units, the paragraph separator that ends the line included
};

// Paragraphs end at a line feed, a carriage return, CR LF or U+2029; a text that ends with one
// has a last, empty paragraph (where a caret after it goes). Lines are laid out at 72 dpi without
// hinting, with unrounded glyph positions.
//
// The container's height does not cut the layout: every line is laid out, and what lies below
// the container is for the caller to report as overflow. Drawing is what truncates
// (truncate_to_height).
class LayoutManager {
 public:
  // Widths at or above this wrap nothing.
  static constexpr double kUnlimitedWidth = std::numeric_limits<float>::max();

  // None (logged) for a width that is not a number, a paragraph style that is not finite, or
  // when pango has no font map. Widths below 0 count as 0.
  static std::optional<LayoutManager> create(const AttributedString& text, double width);

  LayoutManager(LayoutManager&&) noexcept;
  LayoutManager& operator=(LayoutManager&&) noexcept;
  LayoutManager(const LayoutManager&) = delete;
  LayoutManager& operator=(const LayoutManager&) = delete;
  ~LayoutManager();

  // The rectangle of the glyphs that show the unit at index: their cluster's advance by the
  // line's height. A paragraph separator has a zero-width rectangle at the end of its line. An
  // empty rectangle for an index at or past the end.
  port::gfx::Rect bounding_rect_for_character(size_t index) const;
  const std::vector<port::gfx::Rect>& character_rects() const;
  const std::vector<LineFragment>& line_fragments() const;
  // The union of the line fragments' used rectangles.
  port::gfx::Rect used_rect() const;
  // The height of a line of the attributes' font.
  double default_line_height() const;
  // The same for any font; none without a font map.
  static std::optional<double> default_line_height_for_font(const Font& font);

  // Keeps only the lines whose bottom lies within height (at least the first line) and ends the
  // last kept line with an ellipsis when its paragraph went on past it.
  void truncate_to_height(double height);

  // Fills the glyphs (with underlines and strikethroughs) in the attributes' foreground colour,
  // the container's top-left corner at origin, clipped to clip when given. The context's state is
  // as before afterwards; its current path is consumed. False (logged, nothing drawn) when the
  // context refuses the outlines.
  bool draw(port::gfx::BitmapContext& context, const port::gfx::Point& origin,
            CoordinateSpace space, const port::gfx::Rect* clip = nullptr) const;

 private:
  struct Impl;
  explicit LayoutManager(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Draws the attributed string into the rectangle (origin and size in user space) from its top
// edge, wrapping as its paragraph style says, clipped to the rectangle, the last visible line
// truncated with an ellipsis when text goes on below it. True with nothing drawn for an empty
// string or a rectangle without area; false (logged) for a rectangle that is not finite, a colour
// that is not finite, or when the context refuses the outlines.
bool draw_attributed_string_in_rect(port::gfx::BitmapContext& context,
                                    const AttributedString& text, const port::gfx::Rect& rect,
                                    CoordinateSpace space);

}  // namespace port::text
