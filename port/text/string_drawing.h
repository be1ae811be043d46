// Drawing a plain string on one line into a rectangle of a bitmap context, in one font, colour and
// alignment, the way the platform draws a string with attributes into a rectangle.
#pragma once

#include <cstddef>
#include <string_view>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/geometry.h"
#include "port/gfx/gfx_types.h"
#include "port/text/font.h"
#include "port/text/paragraph_style.h"

namespace port::text {

struct StringAttributes {
  Font font;
  port::gfx::Color foreground_color{0, 0, 0, 1};
  TextAlignment alignment = TextAlignment::kLeft;
  LineBreakMode line_break_mode = LineBreakMode::kClipping;
};

// Which way y runs in the user space the rectangle is given in. In the context's own y-up space
// the line hangs from the rectangle's top edge, its larger y. A flipped space is the y-down space
// of a flipped view (the context's transform turns it over): the line hangs from the smaller y.
// Glyphs stand upright in both, as long as the transform really is what the space says.
enum class CoordinateSpace { kYUp, kFlipped };

// Line breaking in single-line drawing: kWordWrapping is drawn as kClipping. Justified and natural
// alignment are drawn left.

// Longer strings are refused rather than laid out on one line.
inline constexpr size_t kMaxDrawnStringBytes = size_t{1} << 20;

// Draws the UTF-8 string on one line in the rectangle (origin and size in user space): the line's
// top at the rectangle's top edge, aligned between its left and right edges, painted with the
// foreground colour and clipped to the rectangle. Line breaks in the string do not start new
// lines. The context's clip, colours and transform are as before afterwards; its current path is
// consumed.
//
// True with nothing drawn for an empty string or a rectangle whose width or height is not above
// 0. False (logged, nothing drawn) for a rectangle or colour that is not finite, a string that is
// not UTF-8 or longer than kMaxDrawnStringBytes, or when the context refuses the outlines (text
// that would land beyond the drawing layer's reach).
bool draw_string_in_rect(port::gfx::BitmapContext& context, std::string_view utf8,
                         const port::gfx::Rect& rect, const StringAttributes& attributes,
                         CoordinateSpace space);

}  // namespace port::text
