// One-line string drawing: pango lays the line out and hands over its glyph outlines, which are
// placed in the rectangle and filled through the bitmap context, so that the context's transform,
// clip and y-up rules apply to text as to every other shape.
#include "port/text/string_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "port/gfx/path.h"
#include "port/text/pango_p.h"
#include "port/tkb/logger.h"

namespace port::text {

namespace {

using port::gfx::AffineTransform;
using port::gfx::Path;
using port::gfx::Point;
using port::gfx::Rect;

constexpr char kCaller[] = "port::text::draw_string_in_rect";

bool refuse(const char* reason) {
  tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s] refused %s", kCaller, reason);
  return false;
}

struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct PathDestroy {
  void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};

PangoRectangle logical_extents(PangoLayout* layout) {
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  return logical;
}

// The line laid out for a box of box_width; *offset receives how far right of the box's left
// edge the layout has to start for the alignment. Pango aligns nothing itself: the outlines stay
// near the layout's origin whatever the box's width, and the placement moves them.
detail::LayoutPtr lay_out_line(PangoContext* context, std::string_view utf8,
                               const StringAttributes& attributes, double box_width,
                               double* offset) {
  detail::LayoutPtr layout(pango_layout_new(context));
  const detail::FontDescriptionPtr description = detail::make_description(attributes.font);
  pango_layout_set_font_description(layout.get(), description.get());
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  // Without a width pango never wraps.
  PangoRectangle logical = logical_extents(layout.get());
  const bool too_long = static_cast<double>(logical.width) / PANGO_SCALE > box_width;
  if (attributes.line_break_mode == LineBreakMode::kTruncatingTail && too_long) {
    // An ellipsized paragraph is one line that fits the width, which is less than the line's.
    pango_layout_set_width(layout.get(), detail::pango_width(box_width));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    logical = logical_extents(layout.get());
  }
  *offset = detail::aligned_offset(attributes.alignment, box_width,
                           static_cast<double>(logical.width) / PANGO_SCALE) -
            static_cast<double>(logical.x) / PANGO_SCALE;
  return layout;
}

// From the layout's y-down units to user space, the layout's top-left corner `offset` right of
// the rectangle's top-left corner as the space sees it.
AffineTransform placement(const Rect& rect, double offset, CoordinateSpace space) {
  const double left = rect.x + offset;
  if (space == CoordinateSpace::kFlipped) return AffineTransform::translation(left, rect.y);
  return {1, 0, 0, -1, left, rect.y + rect.height};
}

bool fill_clipped(port::gfx::BitmapContext& context, const Path& glyphs, const Rect& rect,
                  const port::gfx::Color& color) {
  context.save_gstate();
  context.begin_path();
  const bool drawn = context.clip_to_rect(rect) && context.set_fill_color(color) &&
                     context.add_path(glyphs) && context.fill_path(port::gfx::FillRule::kWinding);
  context.begin_path();  // whatever a refusal left of the outlines
  const bool restored = context.restore_gstate();
  return drawn && restored;
}

}  // namespace

namespace detail {

std::optional<Path> outline_of(PangoLayout* layout) {
  // Outlines need no pixels, but a surface with an extent drops the glyphs that lie outside it:
  // an unbounded recording surface carries the cairo context that collects them.
  const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr));
  const std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  cairo_move_to(cr.get(), 0, 0);
  pango_cairo_layout_path(cr.get(), layout);
  const std::unique_ptr<cairo_path_t, PathDestroy> path(cairo_copy_path(cr.get()));
  if (path->status != CAIRO_STATUS_SUCCESS) return std::nullopt;

  Path outline;
  bool kept = true;
  for (int i = 0; i < path->num_data && kept; i += path->data[i].header.length) {
    const cairo_path_data_t* data = &path->data[i];
    const auto point = [data](int k) { return Point{data[k].point.x, data[k].point.y}; };
    switch (data->header.type) {
      case CAIRO_PATH_MOVE_TO: kept = outline.move_to(point(1)); break;
      case CAIRO_PATH_LINE_TO: kept = outline.add_line_to(point(1)); break;
      case CAIRO_PATH_CURVE_TO: kept = outline.add_curve_to(point(1), point(2), point(3)); break;
      case CAIRO_PATH_CLOSE_PATH: outline.close_subpath(); break;
    }
  }
  if (!kept) return std::nullopt;
  return outline;
}

}  // namespace detail

bool draw_string_in_rect(port::gfx::BitmapContext& context, std::string_view utf8,
                         const Rect& rect, const StringAttributes& attributes,
                         CoordinateSpace space) {
  if (!rect.is_finite()) return refuse("a rectangle that is not finite");
  if (!attributes.foreground_color.is_finite()) return refuse("a colour that is not finite");
  if (utf8.size() > kMaxDrawnStringBytes) return refuse("a string longer than one line can hold");
  if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
    return refuse("a string that is not UTF-8");
  }
  if (utf8.empty() || !(rect.width > 0) || !(rect.height > 0)) return true;

  const detail::ContextPtr pango_context = detail::make_context();
  if (!pango_context) return refuse("text without a font map");
  double offset = 0;
  const detail::LayoutPtr layout =
      lay_out_line(pango_context.get(), utf8, attributes, rect.width, &offset);
  const std::optional<Path> outline = detail::outline_of(layout.get());
  if (!outline) return refuse("glyph outlines that could not be collected");
  if (outline->is_empty()) return true;  // only blanks

  Path placed;
  if (!placed.add_path(*outline, placement(rect, offset, space))) {
    return refuse("outlines out of reach");
  }
  if (!fill_clipped(context, placed, rect, attributes.foreground_color)) {
    return refuse("outlines the context would not fill");
  }
  return true;
}

}  // namespace port::text
