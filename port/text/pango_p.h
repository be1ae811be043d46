// What the text layer's sources share about pango: owning handles for its objects, the one way a
// pango context is set up (72 dpi, no hinting, unrounded glyph positions) and font descriptions.
#pragma once

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "port/gfx/path.h"

#include "port/text/font.h"
#include "port/text/paragraph_style.h"

namespace port::text::detail {

inline constexpr char kLoggerName[] = "PORT";

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
  }
};

using ContextPtr = std::unique_ptr<PangoContext, GObjectUnref>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;
using FontPtr = std::unique_ptr<PangoFont, GObjectUnref>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// A context over the calling thread's font map: 72 dpi (one point is one unit of user space),
// hinting off for outlines and metrics, glyph positions left unrounded. Null (logged) when pango
// has no font map.
ContextPtr make_context();

// The family, weight, style and size (absolute, in points) of the font.
FontDescriptionPtr make_description(const Font& font);

// A width in pango units; widths beyond what they hold are as good as unlimited.
inline int pango_width(double width) {
  return static_cast<int>(std::min(width * PANGO_SCALE, static_cast<double>(INT_MAX)));
}

// Where a line of line_width starts inside a box of box_width: pango aligns nothing in a layout
// without a width, so the caller places it.
inline double aligned_offset(TextAlignment alignment, double box_width, double line_width) {
  switch (alignment) {
    case TextAlignment::kCenter: return (box_width - line_width) / 2;
    case TextAlignment::kRight: return box_width - line_width;
    default: return 0;
  }
}

// The glyph outlines of the layout (underlines and strikethroughs included), its top-left corner
// at the origin, in the layout's y-down units; none when cairo cannot collect them.
std::optional<port::gfx::Path> outline_of(PangoLayout* layout);

}  // namespace port::text::detail
