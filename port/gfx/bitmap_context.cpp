// The bitmap context over cairo. cairo's matrix is always the user transform followed by the hidden
// base flip (y-up device space to cairo's y-down pixels); the current path is kept here, in y-up
// device space, and loaded into cairo only when it is stroked, filled or clipped.
#include "port/gfx/bitmap_context.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "port/gfx/image_p.h"
#include "port/gfx/pixels_p.h"
#include "port/tkb/logger.h"

namespace port::gfx {
namespace {

using detail::kLoggerName;

// Cairo's defaults differ from the platform's only in the line width.
constexpr double kDefaultLineWidth = 1;
// The clip polygons that stand for half-planes reach this far beyond the bitmap, so that their
// edges never touch a pixel.
constexpr double kDeviceMargin = 1;

void warn(const char* caller, const char* reason) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] refused %s", caller, reason);
}

// The order of the fields matches: cairo's xx, yx, xy, yy, x0, y0 take a, b, c, d, tx, ty, so both
// sides compute x' = a*x + c*y + tx and y' = b*x + d*y + ty.
cairo_matrix_t to_cairo(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

cairo_line_cap_t to_cairo(LineCap cap) {
  switch (cap) {
    case LineCap::kButt: return CAIRO_LINE_CAP_BUTT;
    case LineCap::kRound: return CAIRO_LINE_CAP_ROUND;
    case LineCap::kSquare: return CAIRO_LINE_CAP_SQUARE;
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // point out an enumerator added later.
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t to_cairo(LineJoin join) {
  switch (join) {
    case LineJoin::kMiter: return CAIRO_LINE_JOIN_MITER;
    case LineJoin::kRound: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::kBevel: return CAIRO_LINE_JOIN_BEVEL;
  }
  return CAIRO_LINE_JOIN_MITER;
}

cairo_fill_rule_t to_cairo(FillRule rule) {
  return rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_filter_t to_cairo(InterpolationQuality quality) {
  switch (quality) {
    case InterpolationQuality::kNone: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::kLow: return CAIRO_FILTER_BILINEAR;
    case InterpolationQuality::kHigh: return CAIRO_FILTER_GOOD;
  }
  return CAIRO_FILTER_GOOD;
}

// Decides how memory is used. For these formats cairo draws straight into the bitmap's memory; for
// the remaining one it draws into a surface of its own, and attach and sync_memory_out copy the
// pixels across.
bool is_little_endian_format(PixelFormat format) {
  return format != PixelFormat::kPremultipliedLast32Big;
}

// Issues the path's elements to cairo under whatever matrix cairo has; quadratic segments become
// the cubic segments that trace the same curve.
void issue_path(cairo_t* cr, const Path& path) {
  // The current point is followed here, in the path's own coordinates, because the conversion of a
  // quadratic segment needs the point where the segment starts.
  Point current{};
  Point subpath_start{};
  for (const Path::Element& element : path.elements()) {
    const Point* p = element.points;
    switch (element.type) {
      case Path::ElementType::kMoveTo:
        cairo_move_to(cr, p[0].x, p[0].y);
        subpath_start = p[0];
        break;
      case Path::ElementType::kLineTo:
        cairo_line_to(cr, p[0].x, p[0].y);
        break;
      case Path::ElementType::kQuadCurveTo: {
        // Each cubic control point lies two thirds of the way from an end point to the quadratic
        // control point. From (0, 0) with control (3, 3) to (6, 0) this gives (2, 2) and (4, 2).
        const Point c1{current.x + 2.0 / 3.0 * (p[0].x - current.x),
                       current.y + 2.0 / 3.0 * (p[0].y - current.y)};
        const Point c2{p[1].x + 2.0 / 3.0 * (p[0].x - p[1].x),
                       p[1].y + 2.0 / 3.0 * (p[0].y - p[1].y)};
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p[1].x, p[1].y);
        break;
      }
      case Path::ElementType::kCurveTo:
        cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
      case Path::ElementType::kCloseSubpath:
        cairo_close_path(cr);
        // Closing moves the current point back to the start of the subpath. The element has no end
        // point of its own, so continue skips the line below that would read one.
        current = subpath_start;
        continue;
    }
    // The last point of every other element is where it ends.
    current = p[point_count(element.type) - 1];
  }
}

bool within_device_limits(const Rect& device_bounds) {
  // An empty path has null bounds and fits. Other bounds are limited because cairo stores path
  // points as fixed-point numbers, and coordinates past their range would not keep their place.
  if (device_bounds.is_null()) return true;
  return device_bounds.is_finite() && std::fabs(device_bounds.min_x()) <= kMaxDeviceCoordinate &&
         std::fabs(device_bounds.max_x()) <= kMaxDeviceCoordinate &&
         std::fabs(device_bounds.min_y()) <= kMaxDeviceCoordinate &&
         std::fabs(device_bounds.max_y()) <= kMaxDeviceCoordinate;
}

// The part of `polygon` where value(point) >= 0, for a value that is linear in the point.
template <typename Value>
std::vector<Point> keep_non_negative(const std::vector<Point>& polygon, Value value) {
  // Walks the edges, including the one from the last corner back to the first, keeps the corners
  // on the wanted side and adds a point where an edge crosses zero. The result is empty when every
  // corner is negative.
  std::vector<Point> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    const double va = value(a);
    const double vb = value(b);
    if (va >= 0) kept.push_back(a);
    // The signs differ here, so va - vb is not zero. Between values 3 and -1 the crossing lies at
    // t = 3/4. A corner at exactly 0 counts as kept and may appear twice, which does not change
    // the area.
    if ((va >= 0) != (vb >= 0)) {
      const double t = va / (va - vb);
      kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return kept;
}

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// How a gradient is drawn in cairo: extended both ways or not at all, and which clip then cuts
// the extension that the platform would not paint.
enum class Cut { kNone, kInsideEndCircle, kOutsideEndCircle, kInsideStartCircle,
                 kOutsideStartCircle };

// The default plan paints only between the two circles. plan_radial returns it when there is
// nothing to extend, and also when neither circle holds the other, as no single circle then
// separates the two extensions.
struct RadialPlan {
  cairo_extend_t extend = CAIRO_EXTEND_NONE;
  Cut cut = Cut::kNone;
};

// Circles of a radial gradient beyond its ends keep blending centre and radius; when one end
// circle lies inside the other, those beyond one end stay on one side of that end's circle, so a
// clip to the circle removes exactly them from cairo's two-sided extension. A zero radius at the
// extended end leaves nothing to extend.
RadialPlan plan_radial(Point c0, double r0, Point c1, double r1, bool before, bool after) {
  // With the same wish at both ends cairo's extension modes fit as they are, and no clip is
  // needed.
  if (before == after) return {before ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE, Cut::kNone};
  const double centres = distance(c0, c1);
  // Circles that touch from inside count as contained. With centres 10 apart and radii 5 and 20,
  // 10 + 5 <= 20 holds, so an extension before the start is painted two-sided and clipped to the
  // inside of the end circle.
  const bool start_inside_end = centres + r0 <= r1;
  const bool end_inside_start = centres + r1 <= r0;
  if (before) {
    if (r0 == 0) return {};
    if (start_inside_end) return {CAIRO_EXTEND_PAD, Cut::kInsideEndCircle};
    if (end_inside_start) return {CAIRO_EXTEND_PAD, Cut::kOutsideEndCircle};
    return {};
  }
  if (r1 == 0) return {};
  if (end_inside_start) return {CAIRO_EXTEND_PAD, Cut::kInsideStartCircle};
  if (start_inside_end) return {CAIRO_EXTEND_PAD, Cut::kOutsideStartCircle};
  return {};
}

}  // namespace

// ---- Making and attaching ------------------------------------------------------------------

std::unique_ptr<BitmapContext> BitmapContext::create(int width, int height, PixelFormat format) {
  if (!is_valid_bitmap_size(width, height, "BitmapContext::create")) return nullptr;
  const size_t bytes_per_row = static_cast<size_t>(width) * kBytesPerPixel;
  const size_t size = bytes_per_row * static_cast<size_t>(height);
  std::unique_ptr<BitmapContext> context(new BitmapContext);
  // The trailing parentheses zero the block, so a new bitmap starts with every byte 0.
  // std::nothrow makes a failed allocation a null pointer that can be logged and reported.
  context->owned_memory_.reset(new (std::nothrow) uint8_t[size]());
  if (!context->owned_memory_) {
    tkb::logf(kLoggerName, tkb::log_level::error,
              "[BitmapContext::create] no memory for %d x %d pixels", width, height);
    return nullptr;
  }
  context->width_ = width;
  context->height_ = height;
  context->format_ = format;
  // On failure the half-built context is destroyed here; its destructor skips whichever of
  // surface_ and cr_ is null.
  if (!context->attach(context->owned_memory_.get(), bytes_per_row)) return nullptr;
  return context;
}

std::unique_ptr<BitmapContext> BitmapContext::create_with_data(uint8_t* data, int width,
                                                               int height, size_t bytes_per_row,
                                                               PixelFormat format) {
  // The memory stays the caller's and owned_memory_ stays empty. It must outlive the context,
  // because cairo may draw into it directly and the destructor may still write to it.
  constexpr char kCaller[] = "BitmapContext::create_with_data";
  if (data == nullptr) {
    warn(kCaller, "null memory");
    return nullptr;
  }
  if (!is_valid_bitmap_size(width, height, kCaller)) return nullptr;
  // Rows may be longer than the pixels need, but not shorter. The upper bound is there because
  // attach hands the row length to cairo as an int.
  if (bytes_per_row < static_cast<size_t>(width) * kBytesPerPixel || bytes_per_row > INT_MAX) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[%s] refused %zu bytes per row for %d pixels", kCaller, bytes_per_row, width);
    return nullptr;
  }
  // Alignment matters only where cairo works on this memory itself, as it handles pixels as 32-bit
  // words. The other format is copied row by row, so its memory may start anywhere.
  const bool aligned = reinterpret_cast<uintptr_t>(data) % alignof(uint32_t) == 0 &&
                       bytes_per_row % alignof(uint32_t) == 0;
  if (is_little_endian_format(format) && !aligned) {
    warn(kCaller, "memory or rows not aligned to 4 bytes");
    return nullptr;
  }
  std::unique_ptr<BitmapContext> context(new BitmapContext);
  context->width_ = width;
  context->height_ = height;
  context->format_ = format;
  if (!context->attach(data, bytes_per_row)) return nullptr;
  return context;
}

// Expects width_, height_ and format_ to be set already. A false result may leave surface_ or cr_
// behind for the destructor to release.
bool BitmapContext::attach(uint8_t* memory, size_t bytes_per_row) {
  constexpr char kCaller[] = "BitmapContext::attach";
  memory_ = memory;
  bytes_per_row_ = bytes_per_row;
  if (is_little_endian_format(format_)) {
    surface_ = cairo_image_surface_create_for_data(memory, detail::cairo_format_for(format_),
                                                   width_, height_,
                                                   static_cast<int>(bytes_per_row));
  } else {
    detail::SurfacePtr own = detail::make_surface(width_, height_, CAIRO_FORMAT_ARGB32, kCaller);
    if (!own) return false;
    // cairo wants a flush before its pixels are touched from outside and a mark_dirty afterwards,
    // or it may work from stale contents. The copy brings in what the memory already holds, so
    // that drawing goes on top of it.
    cairo_surface_flush(own.get());
    detail::copy_rows(memory, bytes_per_row, cairo_image_surface_get_data(own.get()),
                      static_cast<size_t>(cairo_image_surface_get_stride(own.get())),
                      static_cast<size_t>(width_) * kBytesPerPixel, height_, true);
    cairo_surface_mark_dirty(own.get());
    surface_ = own.release();
  }
  // cairo reports a failed creation through a surface in an error state, not through a null
  // pointer, so the status has to be asked for.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[%s] cairo made no surface: %s", kCaller,
              cairo_status_to_string(cairo_surface_status(surface_)));
    return false;
  }
  cr_ = cairo_create(surface_);
  if (!check_cairo(kCaller)) return false;
  cairo_set_line_width(cr_, kDefaultLineWidth);
  // Even the identity has to be applied, since it installs the flip. With a height of 100, user y
  // 0 is the bottom edge at pixel y 100, and user y 100 is the top edge at 0.
  return apply_ctm(AffineTransform::identity(), kCaller);
}

BitmapContext::~BitmapContext() {
  // Pending pixels go out first, while the surface still exists. Memory owned by the context is
  // released after this body, when the members are destroyed, so cairo is finished with it by
  // then.
  if (surface_ != nullptr) sync_memory_out();
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// ---- Memory --------------------------------------------------------------------------------

void BitmapContext::drew() { memory_behind_ = !is_little_endian_format(format_); }

void BitmapContext::sync_memory_out() {
  // The flush is needed for both kinds of memory, as cairo may hold back drawing. The copy that
  // follows is needed only if something was painted into the separate surface since the last copy.
  cairo_surface_flush(surface_);
  if (!memory_behind_) return;
  detail::copy_rows(cairo_image_surface_get_data(surface_),
                    static_cast<size_t>(cairo_image_surface_get_stride(surface_)), memory_,
                    bytes_per_row_, static_cast<size_t>(width_) * kBytesPerPixel, height_, true);
  memory_behind_ = false;
}

void BitmapContext::flush() { sync_memory_out(); }

// Shows the drawing done so far. After more drawing it has to be called again, even though the
// pointer is the same, because the pixels may not have reached the memory yet.
uint8_t* BitmapContext::data() {
  sync_memory_out();
  return memory_;
}

std::array<uint8_t, 4> BitmapContext::pixel_bytes(int column, int row) {
  std::array<uint8_t, 4> bytes{};
  // A position outside the bitmap gives four zero bytes. Row 0 is the first row in memory and thus
  // the top of the picture, opposite to user space, where y grows upward.
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return bytes;
  const uint8_t* pixel = data() + static_cast<size_t>(row) * bytes_per_row_ +
                         static_cast<size_t>(column) * kBytesPerPixel;
  std::memcpy(bytes.data(), pixel, bytes.size());
  return bytes;
}

std::optional<Image> BitmapContext::create_image() {
  // The image gets pixels of its own, so later drawing does not change it. They are read from
  // cairo's surface and not from memory_, which is why no sync_memory_out is needed first.
  detail::SurfacePtr copy = detail::make_surface(
      width_, height_, detail::cairo_format_for(format_), "BitmapContext::create_image");
  if (!copy) return std::nullopt;
  cairo_surface_flush(surface_);
  cairo_surface_flush(copy.get());
  detail::copy_rows(cairo_image_surface_get_data(surface_),
                    static_cast<size_t>(cairo_image_surface_get_stride(surface_)),
                    cairo_image_surface_get_data(copy.get()),
                    static_cast<size_t>(cairo_image_surface_get_stride(copy.get())),
                    static_cast<size_t>(width_) * kBytesPerPixel, height_, false);
  cairo_surface_mark_dirty(copy.get());
  return ImageAccess::adopt(std::move(copy), format_);
}

// ---- Graphics state ------------------------------------------------------------------------

bool BitmapContext::check_cairo(const char* caller) {
  // An error in a cairo context stays: once set, later drawing calls do nothing and this check
  // keeps failing. That is why the methods here refuse bad arguments before cairo sees them.
  const cairo_status_t status = cairo_status(cr_);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  tkb::logf(kLoggerName, tkb::log_level::error, "[%s] cairo failed: %s", caller,
            cairo_status_to_string(status));
  return false;
}

// For points that are already in device space. With a height of 100, (10, 30) lands on pixel
// position (10, 70). Whoever calls this must call set_full_matrix afterwards, as the rest of the
// class expects that matrix.
void BitmapContext::set_base_matrix() {
  const cairo_matrix_t flip{1, 0, 0, -1, 0, static_cast<double>(height_)};
  cairo_set_matrix(cr_, &flip);
}

void BitmapContext::set_full_matrix() {
  const AffineTransform flip{1, 0, 0, -1, 0, static_cast<double>(height_)};
  // The user transform acts first and the flip second. With a translation by (5, 5) and a height
  // of 100, user (0, 0) becomes device (5, 5) and then pixel position (5, 95).
  const cairo_matrix_t full = to_cairo(state_.ctm.concat(flip));
  cairo_set_matrix(cr_, &full);
}

bool BitmapContext::apply_ctm(const AffineTransform& ctm, const char* caller) {
  const AffineTransform flip{1, 0, 0, -1, 0, static_cast<double>(height_)};
  // The product is tested as well as its first factor, because cairo is given the product, and a
  // matrix it cannot invert would put it into a lasting error. Nothing is changed before this
  // test, so a refused transform leaves the old one in force.
  if (!ctm.is_invertible() || !ctm.concat(flip).is_invertible()) {
    warn(caller, "a transform that is not invertible or not finite");
    return false;
  }
  state_.ctm = ctm;
  set_full_matrix();
  return check_cairo(caller);
}

void BitmapContext::save_gstate() {
  // The state lives in two places: cairo holds the matrix, clip, line settings and dashes, while
  // state_ holds the rest and its own copy of the transform. Both must be pushed and popped
  // together. The current path belongs to neither and survives a restore.
  cairo_save(cr_);
  saved_states_.push_back(state_);
}

bool BitmapContext::restore_gstate() {
  // An unmatched cairo_restore would put the context into a lasting error, so the count of saved
  // states is checked first.
  if (saved_states_.empty()) {
    warn("BitmapContext::restore_gstate", "a restore without a saved state");
    return false;
  }
  cairo_restore(cr_);
  // No matrix has to be set here, because cairo_restore brought back the one that belongs to this
  // state.
  state_ = saved_states_.back();
  saved_states_.pop_back();
  return check_cairo("BitmapContext::restore_gstate");
}

bool BitmapContext::concat_ctm(const AffineTransform& transform) {
  constexpr char kCaller[] = "BitmapContext::concat_ctm";
  if (!transform.is_invertible()) {
    warn(kCaller, "a transform that is not invertible or not finite");
    return false;
  }
  // The new transform comes before the old one, so it acts on user points first. After a
  // translation by (10, 0) and then a scaling by 2, point (1, 1) goes to (2, 2) and on to (12, 2).
  // Points already in the current path stay where they are.
  return apply_ctm(transform.concat(state_.ctm), kCaller);
}

bool BitmapContext::translate_ctm(double dx, double dy) {
  return concat_ctm(AffineTransform::translation(dx, dy));
}

bool BitmapContext::scale_ctm(double sx, double sy) {
  return concat_ctm(AffineTransform::scaling(sx, sy));
}

bool BitmapContext::rotate_ctm(double radians) {
  return concat_ctm(AffineTransform::rotation(radians));
}

bool BitmapContext::set_line_width(double width) {
  // Zero is accepted. The width is in user units and is scaled by the transform in force when the
  // path is stroked, not by the one in force now.
  if (!std::isfinite(width) || width < 0) {
    warn("BitmapContext::set_line_width", "a negative or non-finite width");
    return false;
  }
  cairo_set_line_width(cr_, width);
  return true;
}

void BitmapContext::set_line_cap(LineCap cap) { cairo_set_line_cap(cr_, to_cairo(cap)); }

void BitmapContext::set_line_join(LineJoin join) { cairo_set_line_join(cr_, to_cairo(join)); }

bool BitmapContext::set_miter_limit(double limit) {
  if (!std::isfinite(limit) || limit < 0) {
    warn("BitmapContext::set_miter_limit", "a negative or non-finite limit");
    return false;
  }
  cairo_set_miter_limit(cr_, limit);
  return true;
}

bool BitmapContext::set_line_dash(double phase, std::span<const double> lengths) {
  constexpr char kCaller[] = "BitmapContext::set_line_dash";
  if (!std::isfinite(phase)) {
    warn(kCaller, "a non-finite phase");
    return false;
  }
  const bool valid = std::all_of(lengths.begin(), lengths.end(), [](double length) {
    return std::isfinite(length) && length >= 0;
  });
  // all_of is true for an empty list, hence the separate test for emptiness below. An empty list
  // is valid and turns dashing off. {4, 0} is accepted, {0, 0} is refused.
  const bool all_zero = std::all_of(lengths.begin(), lengths.end(),
                                    [](double length) { return length == 0; });
  if (!valid || (!lengths.empty() && all_zero) || lengths.size() > INT_MAX) {
    warn(kCaller, "dash lengths that are negative, not finite or all zero");
    return false;
  }
  cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
  return check_cairo(kCaller);
}

bool BitmapContext::set_stroke_color(const Color& color) {
  if (!color.is_finite()) {
    warn("BitmapContext::set_stroke_color", "a non-finite colour");
    return false;
  }
  // Colours are kept here and not in cairo, which has a single source for strokes and fills alike.
  // Each painting method sets the one it needs.
  state_.stroke_color = color;
  return true;
}

bool BitmapContext::set_fill_color(const Color& color) {
  if (!color.is_finite()) {
    warn("BitmapContext::set_fill_color", "a non-finite colour");
    return false;
  }
  state_.fill_color = color;
  return true;
}

// ---- The current path ----------------------------------------------------------------------

bool BitmapContext::fits_device(const Path& user_path, const char* caller) const {
  // Measures the path after the current transform, so the same path may fit at one scale and be
  // refused at another.
  if (within_device_limits(user_path.bounding_box(state_.ctm))) return true;
  warn(caller, "points beyond the rasteriser's reach");
  return false;
}

bool BitmapContext::add_device_point(Path::ElementType type, std::initializer_list<Point> points,
                                     const char* caller) {
  Point device[3];
  size_t count = 0;
  for (const Point& point : points) {
    if (!point.is_finite()) {
      warn(caller, "a non-finite point");
      return false;
    }
    // Points are transformed when they are added, so a later change of the transform does not move
    // them. All points of a segment pass the checks before path_ is touched, and a refused curve
    // leaves no part behind.
    device[count] = state_.ctm.apply(point);
    const Rect at{device[count].x, device[count].y, 0, 0};
    if (!within_device_limits(at)) {
      warn(caller, "points beyond the rasteriser's reach");
      return false;
    }
    ++count;
  }
  switch (type) {
    case Path::ElementType::kMoveTo: return path_.move_to(device[0]);
    case Path::ElementType::kLineTo: return path_.add_line_to(device[0]);
    case Path::ElementType::kQuadCurveTo: return path_.add_quad_curve_to(device[0], device[1]);
    case Path::ElementType::kCurveTo:
      return path_.add_curve_to(device[0], device[1], device[2]);
    // close_path calls path_ directly, so this case exists to complete the switch.
    case Path::ElementType::kCloseSubpath: break;
  }
  return false;
}

void BitmapContext::begin_path() { path_.clear(); }

bool BitmapContext::move_to(Point point) {
  return add_device_point(Path::ElementType::kMoveTo, {point}, "BitmapContext::move_to");
}

bool BitmapContext::add_line_to(Point end) {
  return add_device_point(Path::ElementType::kLineTo, {end}, "BitmapContext::add_line_to");
}

bool BitmapContext::add_quad_curve_to(Point control, Point end) {
  return add_device_point(Path::ElementType::kQuadCurveTo, {control, end},
                          "BitmapContext::add_quad_curve_to");
}

bool BitmapContext::add_curve_to(Point first_control, Point second_control, Point end) {
  return add_device_point(Path::ElementType::kCurveTo, {first_control, second_control, end},
                          "BitmapContext::add_curve_to");
}

void BitmapContext::close_path() { path_.close_subpath(); }

bool BitmapContext::add_rect(const Rect& rect) {
  // Built in user space and transformed as a path, so that under a rotation it becomes a turned
  // rectangle and not its upright bounds. The ellipse below works the same way.
  Path user;
  if (!user.add_rect(rect)) return false;
  return add_path(user);
}

bool BitmapContext::add_ellipse_in_rect(const Rect& rect) {
  Path user;
  if (!user.add_ellipse_in_rect(rect)) return false;
  return add_path(user);
}

bool BitmapContext::add_path(const Path& path) {
  // The whole path is measured first: it is added complete or not at all.
  if (!fits_device(path, "BitmapContext::add_path")) return false;
  return path_.add_path(path, state_.ctm);
}

Rect BitmapContext::path_bounding_box() const {
  // The transform is invertible: nothing else is ever accepted.
  return path_.bounding_box(state_.ctm.inverted().value_or(AffineTransform::identity()));
}

// ---- Painting ------------------------------------------------------------------------------

void BitmapContext::load_current_path() {
  // The points were transformed when they were added, so they are issued under the flip alone.
  // cairo fixes their positions at that moment, and setting the full matrix afterwards does not
  // move them but makes the line width and dashes count in user units.
  cairo_new_path(cr_);
  set_base_matrix();
  issue_path(cr_, path_);
  set_full_matrix();
}

bool BitmapContext::load_user_path(const Path& user_path, const char* caller) {
  // The counterpart for paths still in user space, issued under the full matrix. It does not touch
  // path_, so the methods that fill, clear or clip a rectangle leave the caller's current path
  // intact.
  if (!fits_device(user_path, caller)) return false;
  cairo_new_path(cr_);
  issue_path(cr_, user_path);
  return true;
}

bool BitmapContext::stroke_width_fits(const char* caller) const {
  const AffineTransform& m = state_.ctm;
  // The sum of the four absolute values is never less than the largest stretch of the transform.
  // Scaling by 3 both ways gives 6, so a width of 10 is counted as 60 instead of 30. The test errs
  // on the strict side.
  const double largest_scale = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
  if (cairo_get_line_width(cr_) * largest_scale <= kMaxDeviceCoordinate) return true;
  warn(caller, "a line wider than the rasteriser's reach");
  return false;
}

bool BitmapContext::stroke_path() {
  constexpr char kCaller[] = "BitmapContext::stroke_path";
  if (path_.is_empty()) return true;
  if (!stroke_width_fits(kCaller)) {
    // Stroking uses up the path even when it is refused, so the next path does not start with
    // leftovers.
    path_.clear();
    return false;
  }
  load_current_path();
  path_.clear();
  const Color& c = state_.stroke_color;
  // Set on each stroke, because fills, gradients and images replace the same cairo source.
  cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
  cairo_stroke(cr_);
  drew();
  return check_cairo(kCaller);
}

bool BitmapContext::fill_path(FillRule rule) {
  if (path_.is_empty()) return true;
  load_current_path();
  path_.clear();
  const Color& c = state_.fill_color;
  cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
  cairo_set_fill_rule(cr_, to_cairo(rule));
  cairo_fill(cr_);
  drew();
  return check_cairo("BitmapContext::fill_path");
}

bool BitmapContext::clip(FillRule rule) {
  // There is no early return for an empty path as in fill_path: clipping to an empty path leaves
  // nothing to paint on. Clips intersect, so a larger area comes back only through restore_gstate.
  load_current_path();
  path_.clear();
  cairo_set_fill_rule(cr_, to_cairo(rule));
  cairo_clip(cr_);
  return check_cairo("BitmapContext::clip");
}

bool BitmapContext::clip_to_rect(const Rect& rect) {
  constexpr char kCaller[] = "BitmapContext::clip_to_rect";
  Path user;
  if (!user.add_rect(rect) || !load_user_path(user, kCaller)) return false;
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
  return check_cairo(kCaller);
}

bool BitmapContext::fill_rect(const Rect& rect) {
  constexpr char kCaller[] = "BitmapContext::fill_rect";
  Path user;
  // A rectangle that is refused or out of reach returns false before anything is painted.
  if (!user.add_rect(rect) || !load_user_path(user, kCaller)) return false;
  const Color& c = state_.fill_color;
  cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
  drew();
  return check_cairo(kCaller);
}

bool BitmapContext::clear_rect(const Rect& rect) {
  constexpr char kCaller[] = "BitmapContext::clear_rect";
  Path user;
  if (!user.add_rect(rect) || !load_user_path(user, kCaller)) return false;
  // Sets the pixels to zero instead of painting a colour, still within the current clip. The save
  // and restore keep the clearing operator from leaking into later drawing.
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
  cairo_restore(cr_);
  drew();
  return check_cairo(kCaller);
}

// Clips to the points p of user space with (p − anchor)·inward_normal >= 0. The half-plane is cut
// to the bitmap (plus a margin) in device space, so that its corners stay within cairo's reach.
void BitmapContext::clip_to_half_plane(Point anchor, Point inward_normal) {
  // The anchor and the normal are in user space while the box is in device space, so each corner
  // is taken back to user space to be judged. That mapping is affine, which keeps the value
  // linear, as keep_non_negative requires.
  const AffineTransform to_user = state_.ctm.inverted().value_or(AffineTransform::identity());
  const std::vector<Point> device_box{{-kDeviceMargin, -kDeviceMargin},
                                      {width_ + kDeviceMargin, -kDeviceMargin},
                                      {width_ + kDeviceMargin, height_ + kDeviceMargin},
                                      {-kDeviceMargin, height_ + kDeviceMargin}};
  const std::vector<Point> kept = keep_non_negative(device_box, [&](Point device) {
    const Point user = to_user.apply(device);
    return (user.x - anchor.x) * inward_normal.x + (user.y - anchor.y) * inward_normal.y;
  });
  cairo_new_path(cr_);
  set_base_matrix();
  // After cairo_new_path the first line_to acts as a move_to, so the loop needs no special first
  // corner.
  for (const Point& corner : kept) cairo_line_to(cr_, corner.x, corner.y);
  cairo_close_path(cr_);
  set_full_matrix();
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);  // an empty polygon clips everything away, as it should
}

bool BitmapContext::clip_to_circle(Point center, double radius, bool keep_outside,
                                   const char* caller) {
  Path circle;
  circle.add_ellipse_in_rect({center.x - radius, center.y - radius, 2 * radius, 2 * radius});
  if (!load_user_path(circle, caller)) return false;
  // With the even-odd rule, a point in both the rectangle and the circle is crossed twice and
  // drops out, while a point in the rectangle alone stays. The rectangle covers the whole bitmap,
  // so what remains is everything outside the circle. It is issued in device space, as its numbers
  // are pixels.
  if (keep_outside) {
    set_base_matrix();
    cairo_rectangle(cr_, -kDeviceMargin, -kDeviceMargin, width_ + 2 * kDeviceMargin,
                    height_ + 2 * kDeviceMargin);
    set_full_matrix();
  }
  cairo_set_fill_rule(cr_, keep_outside ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  // The clip stays in force after the return; the caller must surround this call with a save and a
  // restore.
  cairo_clip(cr_);
  return true;
}

void BitmapContext::paint_gradient(const Gradient& gradient, cairo_pattern_t* pattern) {
  for (const GradientStop& stop : gradient.stops()) {
    const Color& c = stop.color;
    cairo_pattern_add_color_stop_rgba(pattern, stop.location, c.red, c.green, c.blue, c.alpha);
  }
  cairo_set_source(cr_, pattern);
  // Paints everywhere the clip allows, so the callers shape the result beforehand through the
  // pattern's extension and the clip.
  cairo_paint(cr_);
  drew();
}

bool BitmapContext::draw_linear_gradient(const Gradient& gradient, Point start, Point end,
                                         GradientDrawingOptions options) {
  constexpr char kCaller[] = "BitmapContext::draw_linear_gradient";
  if (!start.is_finite() || !end.is_finite()) {
    warn(kCaller, "a non-finite point");
    return false;
  }
  // Equal points give the gradient no direction; nothing is drawn, and that counts as success.
  if (start == end) return true;
  const bool before = (options & kGradientDrawsBeforeStartLocation) != 0;
  const bool after = (options & kGradientDrawsAfterEndLocation) != 0;
  const detail::PatternPtr pattern(cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
  // cairo extends at both ends or at neither. When one end is wanted, both are painted and a clip
  // cuts off the other.
  cairo_pattern_set_extend(pattern.get(), before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  const Point axis{end.x - start.x, end.y - start.y};
  // Saves only cairo's side, for the temporary clip. state_ does not change in between, so
  // saved_states_ is not involved.
  cairo_save(cr_);
  // From (0, 0) to (10, 0) the normal is (-10, 0) at the end point. x = 12 gives -20 and is cut, x
  // = -5 gives 150 and stays.
  if (before && !after) clip_to_half_plane(end, {-axis.x, -axis.y});
  if (after && !before) clip_to_half_plane(start, axis);
  paint_gradient(gradient, pattern.get());
  cairo_restore(cr_);
  return check_cairo(kCaller);
}

bool BitmapContext::draw_radial_gradient(const Gradient& gradient, Point start_center,
                                         double start_radius, Point end_center, double end_radius,
                                         GradientDrawingOptions options) {
  constexpr char kCaller[] = "BitmapContext::draw_radial_gradient";
  if (!start_center.is_finite() || !end_center.is_finite() || !std::isfinite(start_radius) ||
      !std::isfinite(end_radius) || start_radius < 0 || end_radius < 0) {
    warn(kCaller, "a non-finite centre or a negative or non-finite radius");
    return false;
  }
  // Two circles without area leave nothing to paint, which is no failure.
  if (start_radius == 0 && end_radius == 0) return true;
  const RadialPlan plan =
      plan_radial(start_center, start_radius, end_center, end_radius,
                  (options & kGradientDrawsBeforeStartLocation) != 0,
                  (options & kGradientDrawsAfterEndLocation) != 0);
  const detail::PatternPtr pattern(cairo_pattern_create_radial(
      start_center.x, start_center.y, start_radius, end_center.x, end_center.y, end_radius));
  cairo_pattern_set_extend(pattern.get(), plan.extend);
  cairo_save(cr_);
  bool clipped = true;
  switch (plan.cut) {
    case Cut::kNone: break;
    case Cut::kInsideEndCircle:
      clipped = clip_to_circle(end_center, end_radius, false, kCaller);
      break;
    case Cut::kOutsideEndCircle:
      clipped = clip_to_circle(end_center, end_radius, true, kCaller);
      break;
    case Cut::kInsideStartCircle:
      clipped = clip_to_circle(start_center, start_radius, false, kCaller);
      break;
    case Cut::kOutsideStartCircle:
      clipped = clip_to_circle(start_center, start_radius, true, kCaller);
      break;
  }
  // If the clip was refused, painting would spread over areas that must stay untouched, so it is
  // skipped. The restore still runs to match the save, and the result is false.
  if (clipped) paint_gradient(gradient, pattern.get());
  cairo_restore(cr_);
  return check_cairo(kCaller) && clipped;
}

bool BitmapContext::draw_image(const Rect& rect, const Image& image) {
  constexpr char kCaller[] = "BitmapContext::draw_image";
  if (!rect.is_finite()) {
    warn(kCaller, "a non-finite rectangle");
    return false;
  }
  // A negative width or height describes the same area from another corner and does not mirror the
  // image.
  const Rect r = rect.standardized();
  if (r.is_empty()) return true;
  // Image space has its origin at the top-left pixel and y downward; the rectangle's top edge
  // (max y) is the image's first row.
  const AffineTransform image_to_user{r.width / image.width(), 0, 0, -r.height / image.height(),
                                      r.x, r.y + r.height};
  // cairo's pattern matrix leads from user space to the image, hence the inverse. A 100 x 50 image
  // in a rectangle at (10, 20) of 200 x 100 scales by 2 and -2 with offsets 10 and 120, so its
  // first row starts at y 120 and its last ends at 20.
  const std::optional<AffineTransform> user_to_image = image_to_user.inverted();
  Path user;
  user.add_rect(r);
  if (!user_to_image || !fits_device(user, kCaller)) {
    if (!user_to_image) warn(kCaller, "a rectangle too small to map the image into");
    return false;
  }
  const detail::SurfacePtr source = ImageAccess::source_surface(image);
  // All refusals come before the first change to cairo, so a failed call up to here leaves the
  // bitmap as it was.
  if (!source) return false;
  const detail::PatternPtr pattern(cairo_pattern_create_for_surface(source.get()));
  const cairo_matrix_t matrix = to_cairo(*user_to_image);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_pattern_set_filter(pattern.get(), to_cairo(state_.quality));
  // Smoothing at the border also reads beyond the image. Repeating the edge pixels there keeps the
  // border from fading into transparency.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  // The result needs no test, since fits_device has already accepted the same path under the same
  // transform.
  load_user_path(user, kCaller);
  cairo_set_source(cr_, pattern.get());
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);  // let go of the image's pixels
  drew();
  return check_cairo(kCaller);
}

}  // namespace port::gfx
