// What the text layer's sources share about pango: owning handles for its objects, the one way a
// pango context is set up (72 dpi, no hinting, unrounded glyph positions) and font descriptions.
#pragma once

#include <pango/pangocairo.h>

#include <memory>

#include "port/text/font.h"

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

}  // namespace port::text::detail
