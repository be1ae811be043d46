// A CoreGraphics-shaped bitmap context over a cairo image surface: y-up user space with the origin
// at the bottom-left pixel corner, a current path, a graphics-state stack, stroke and fill
// settings, gradients, images, snapshots and flush.
//
// Memory. Row 0 of the memory is the top row of the picture, so a shape drawn near the origin
// lands in the last rows. For the two little-endian formats cairo draws straight into the memory.
// For kPremultipliedLast32Big (bytes R, G, B, A) the context draws into a private B, G, R, A
// surface and converts between it and the memory at exactly these moments:
//   - in: once, when the context is made over caller memory (its bytes become the first picture);
//   - out: in flush(), data(), pixel_bytes() and the destructor, each only when something was
//     drawn since the last time.
// Writes the caller makes to its memory after the context was made are not seen by that format.
//
// Safety. Nothing that would put the cairo context into an error state reaches it: matrices that
// are not invertible or not finite, non-finite coordinates, widths, radii and colours, invalid
// dash patterns and unbalanced restores are refused (false, logged, state unchanged). Points whose
// device position lies beyond ±kMaxDeviceCoordinate pixels are refused too, because cairo's
// fixed-point rasteriser cannot hold them. A failure cairo itself reports is logged and answered
// with false.
//
// A context is used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "port/gfx/geometry.h"
#include "port/gfx/gfx_types.h"
#include "port/gfx/gradient.h"
#include "port/gfx/image.h"
#include "port/gfx/path.h"

// cairo's handle types, declared as cairo.h declares them, so that this header needs no cairo.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace port::gfx {

enum class LineCap { kButt, kRound, kSquare };
enum class LineJoin { kMiter, kRound, kBevel };
// Non-zero winding or even-odd, for fills and clips.
enum class FillRule { kWinding, kEvenOdd };
// How images are sampled when drawn scaled: nearest pixel, bilinear, or cairo's best
// scale-aware filter. Contexts start at kHigh.
enum class InterpolationQuality { kNone, kLow, kHigh };

// Whether a gradient also paints, in its first colour, the area before its start, and in its
// last colour the area after its end. Without either, only the area between is painted.
using GradientDrawingOptions = uint32_t;
inline constexpr GradientDrawingOptions kGradientDrawsBeforeStartLocation = 1u << 0;
inline constexpr GradientDrawingOptions kGradientDrawsAfterEndLocation = 1u << 1;

// The farthest a point may lie from the device origin, in pixels.
inline constexpr double kMaxDeviceCoordinate = 4194304;  // 2^22

class BitmapContext {
 public:
  // A context over its own zeroed memory of width·4 bytes per row. Null (logged) for a size
  // outside 1..kMaxBitmapSide or when memory runs out.
  static std::unique_ptr<BitmapContext> create(int width, int height, PixelFormat format);
  // A context over caller memory of `height` rows `bytes_per_row` apart, which must outlive the
  // context. For the little-endian formats the memory must be 4-byte aligned and bytes_per_row a
  // multiple of 4 (cairo draws into it directly). Null (logged) for a null pointer, an invalid
  // size or rows shorter than width·4 bytes.
  static std::unique_ptr<BitmapContext> create_with_data(uint8_t* data, int width, int height,
                                                         size_t bytes_per_row, PixelFormat format);
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  size_t bytes_per_row() const { return bytes_per_row_; }
  PixelFormat pixel_format() const { return format_; }
  int bits_per_pixel() const { return kBitsPerPixel; }
  int bits_per_component() const { return kBitsPerComponent; }

  // The memory with everything drawn so far (see "Memory" above).
  uint8_t* data();
  // The four memory bytes of one pixel, in the context's format; row 0 is the first row of the
  // memory (the top of the picture). Zeros outside the bitmap.
  std::array<uint8_t, 4> pixel_bytes(int column, int row);
  // Finishes drawing into the memory.
  void flush();

  // ---- Graphics state: transform, clip, stroke and fill settings, interpolation -------------
  void save_gstate();
  // False (logged) when there is no saved state.
  bool restore_gstate();

  // The current transform from user space to the y-up device space (no hidden flip in it).
  AffineTransform ctm() const { return state_.ctm; }
  // Makes `transform` apply before the current transform. Refused when `transform` or the result
  // is not invertible or not finite.
  bool concat_ctm(const AffineTransform& transform);
  bool translate_ctm(double dx, double dy);
  bool scale_ctm(double sx, double sy);
  bool rotate_ctm(double radians);

  bool set_line_width(double width);  // 0 draws nothing; negative refused
  void set_line_cap(LineCap cap);
  void set_line_join(LineJoin join);
  bool set_miter_limit(double limit);  // negative refused
  // On and off lengths in user space starting `phase` into the pattern; no lengths: solid. Refused
  // when a length is negative or not finite, or when every length is 0.
  bool set_line_dash(double phase, std::span<const double> lengths);
  bool set_stroke_color(const Color& color);
  bool set_fill_color(const Color& color);
  void set_interpolation_quality(InterpolationQuality quality) { state_.quality = quality; }
  InterpolationQuality interpolation_quality() const { return state_.quality; }

  // ---- The current path: mapped by the transform when each point is added; not part of the
  // graphics state; consumed by stroke_path(), fill_path() and clip() --------------------------
  void begin_path();
  bool move_to(Point point);
  bool add_line_to(Point end);
  bool add_quad_curve_to(Point control, Point end);
  bool add_curve_to(Point first_control, Point second_control, Point end);
  void close_path();
  bool add_rect(const Rect& rect);
  bool add_ellipse_in_rect(const Rect& rect);
  bool add_path(const Path& path);
  bool is_path_empty() const { return path_.is_empty(); }
  // The bounding box of the current path in user space, control points included; the null
  // rectangle for an empty path.
  Rect path_bounding_box() const;

  // ---- Painting --------------------------------------------------------------------------------
  // Stroke, fill and clip answer true and do nothing more for an empty path, except that clipping
  // to an empty path leaves nothing drawable. A stroke whose width, mapped to the device, is beyond
  // the rasteriser's reach is refused; its path is consumed all the same.
  bool stroke_path();
  bool fill_path(FillRule rule = FillRule::kWinding);
  bool clip(FillRule rule = FillRule::kWinding);
  bool clip_to_rect(const Rect& rect);
  // Fills the rectangle with the fill colour; leaves the current path alone.
  bool fill_rect(const Rect& rect);
  // Makes the rectangle (inside the clip) fully transparent; leaves the current path alone.
  bool clear_rect(const Rect& rect);

  // Paints the gradient inside the clip, from `start` (location 0) to `end` (location 1) along the
  // line between them, with the areas before and after painted as `options` say. Nothing is
  // painted when the points coincide.
  bool draw_linear_gradient(const Gradient& gradient, Point start, Point end,
                            GradientDrawingOptions options);
  // Paints the gradient inside the clip through the circles that blend from the start circle
  // (location 0) to the end circle (location 1). Each drawing option is exact when one circle lies
  // inside the other or the circle it extends beyond has radius 0 (every use of the engine);
  // for other pairs the option is ignored (that side is not extended).
  bool draw_radial_gradient(const Gradient& gradient, Point start_center, double start_radius,
                            Point end_center, double end_radius, GradientDrawingOptions options);

  // Draws the whole image scaled into the rectangle (user space), upright: the image's top row
  // along the rectangle's top edge (its larger y). Samples with the interpolation quality.
  bool draw_image(const Rect& rect, const Image& image);
  // A copy of the pixels drawn so far, in the context's format. None when memory runs out.
  std::optional<Image> create_image();

 private:
  struct State {
    AffineTransform ctm;
    Color stroke_color{0, 0, 0, 1};
    Color fill_color{0, 0, 0, 1};
    InterpolationQuality quality = InterpolationQuality::kHigh;
  };

  BitmapContext() = default;
  bool attach(uint8_t* memory, size_t bytes_per_row);
  bool apply_ctm(const AffineTransform& ctm, const char* caller);
  bool check_cairo(const char* caller);
  // Whether every point of `user_path`, mapped to the device, is one the rasteriser can hold.
  bool fits_device(const Path& user_path, const char* caller) const;
  bool add_device_point(Path::ElementType type, std::initializer_list<Point> user_points,
                        const char* caller);
  // Sets cairo's path to the current path (base matrix while adding) and leaves the full matrix.
  void load_current_path();
  // Sets cairo's path to `user_path` mapped by the current transform; false when it does not fit.
  bool load_user_path(const Path& user_path, const char* caller);
  void set_base_matrix();
  void set_full_matrix();
  bool stroke_width_fits(const char* caller) const;
  void clip_to_half_plane(Point anchor, Point inward_normal);
  bool clip_to_circle(Point center, double radius, bool keep_outside, const char* caller);
  void paint_gradient(const Gradient& gradient, cairo_pattern_t* pattern);
  void drew();
  void sync_memory_out();

  int width_ = 0;
  int height_ = 0;
  size_t bytes_per_row_ = 0;
  PixelFormat format_ = PixelFormat::kPremultipliedFirst32Little;
  uint8_t* memory_ = nullptr;                // the caller's, or owned_memory_
  std::unique_ptr<uint8_t[]> owned_memory_;
  cairo_surface_t* surface_ = nullptr;       // owned; over memory_, or private (R, G, B, A format)
  cairo_t* cr_ = nullptr;                    // owned
  bool memory_behind_ = false;               // the private surface has pixels memory_ lacks
  State state_;
  std::vector<State> saved_states_;
  Path path_;  // in y-up device space
};

}  // namespace port::gfx
