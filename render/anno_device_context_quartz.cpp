// The bitmap device context: transforms, bitmaps, colours, stroke styles and their dash
// patterns, gradients, brushes, images, clearing, shapes and recorded paths over port::gfx, and
// text over port::text: attributes, formats, measuring, drawing and the layouts of text boxes.
#include "render/anno_device_context_quartz.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_path_replay.h"
#include "anno/text/anno_text_box.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "port/gfx/png_codec.h"

namespace {

using port::gfx::AffineTransform;
using port::gfx::Color;
using port::gfx::FillRule;
using port::gfx::Point;
using port::gfx::Rect;

constexpr uint32_t kOk = 0;
// Failure is the single bit 1 and success is 0, so a method that draws several pieces can join
// their results with |= and still answer 1 when one of them failed.
constexpr uint32_t kFailed = 1;
// A double, so that Channel divides in floating point; an integer 255 would turn the bytes below
// 255 into 0.
constexpr double kChannelMax = 255;
// Two matrices whose components differ by less than this are the same transform.
constexpr double kTransformTolerance = 1e-6;
// A dash style's lengths are rebuilt when the width moves by this much or more.
constexpr double kDashWidthTolerance = 1e-6;
// Dash pieces as multiples of the line width.
constexpr double kDashLength = 4;
constexpr double kDotLength = 0.5;
constexpr double kGapLength = 4;

// Logs the reason and hands back kFailed, so that a guard is one return statement. Handle makers
// go through RefuseHandle, which logs the same way and gives a null pointer.
uint32_t Refuse(const char* caller, const char* reason) {
  ANNO_LOG_WARNING("[CAnnoDeviceContextQuartz::%s] %s", caller, reason);
  return kFailed;
}

// T appears in the return type alone and cannot be deduced, so the caller names the handle type,
// as in RefuseHandle<AnnoDCColor>(...).
template <typename T>
T* RefuseHandle(const char* caller, const char* reason) {
  Refuse(caller, reason);
  return nullptr;
}

// The mask drops what lies above the wanted byte, so a byte of 0x80 gives 128 / 255, about 0.502,
// whatever the other bytes hold.
double Channel(uint32_t value, int shift) { return ((value >> shift) & 0xFF) / kChannelMax; }

// 0x00BBGGRR with a separate alpha.
Color ColorFromRgb(uint32_t rgb, float alpha) {
  // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 0.502 and blue 1. The top byte is
  // ignored, since the alpha comes in separately.
  return {Channel(rgb, 0), Channel(rgb, 8), Channel(rgb, 16), alpha};
}

// 0xAARRGGBB.
Color ColorFromArgb(uint32_t argb) {
  // The red and blue shifts are swapped against ColorFromRgb, so the two packings must not be
  // mixed: 0x80FF0000 is red 1, green 0, blue 0 with alpha 0.502.
  return {Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24)};
}

Point ToPoint(const tagAnnoPointF& p) { return {p.x, p.y}; }

// The rectangle with origin (left, top) and size (right − left, bottom − top).
Rect RectFromEdges(const tagAnnoRectF& r) {
  // One edge is widened to double first, so the difference is not rounded to float. Reversed edges
  // give a negative size, which DrawText and DrawImage test for themselves.
  return {r.left, r.top, static_cast<double>(r.right) - r.left,
          static_cast<double>(r.bottom) - r.top};
}

// The platform's null rectangle (an empty path's bounds) stays at infinity, as the platform
// reports it.
tagAnnoRectF EdgesFromRect(const Rect& r) {
  // The far edges are added in double and narrowed once, so rounding to float happens at the end
  // and not also on the width and height.
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width),
          static_cast<float>(r.y + r.height)};
}

// Any mode other than even-odd counts as winding, so an unknown mode still fills.
FillRule RuleOfFillMode(uint32_t fill_mode) {
  return fill_mode != kAnnoFillModeEvenOdd ? FillRule::kWinding : FillRule::kEvenOdd;
}

// Expects a code that CapOfCode has already normalised; the default branch is where the round cap
// lands.
port::gfx::LineCap PlatformCap(uint32_t cap) {
  switch (cap) {
    case kAnnoCapButt: return port::gfx::LineCap::kButt;
    case kAnnoCapSquare: return port::gfx::LineCap::kSquare;
    default: return port::gfx::LineCap::kRound;
  }
}

port::gfx::LineJoin PlatformJoin(uint32_t join) {
  switch (join) {
    case kAnnoJoinMiter: return port::gfx::LineJoin::kMiter;
    case kAnnoJoinBevel: return port::gfx::LineJoin::kBevel;
    default: return port::gfx::LineJoin::kRound;
  }
}

// Cap codes: 0 butt, 2 square, anything else round.
uint32_t CapOfCode(uint32_t code) {
  return code == kAnnoCapButt || code == kAnnoCapSquare ? code : kAnnoCapRound;
}

// Join codes 0 to 3 through the table; 4 and above round.
uint32_t JoinOfCode(uint32_t code) {
  // By position: 0 miter, 1 round, 2 bevel, 3 miter again. The size test comes before the lookup,
  // so a code such as 7 gives round and does not read past the table.
  constexpr uint32_t kJoinTable[] = {kAnnoJoinMiter, kAnnoJoinRound, kAnnoJoinBevel,
                                     kAnnoJoinMiter};
  return code < std::size(kJoinTable) ? kJoinTable[code] : kAnnoJoinRound;
}

// The context keeps doubles while the wanted matrix holds floats. The current value is narrowed to
// float before comparing, so a component that was set as 0.1f and read back does not differ by the
// float's own rounding.
bool SameTransform(const AffineTransform& current, const tagAnnoTransform& wanted) {
  const double now[] = {current.a, current.b, current.c, current.d, current.tx, current.ty};
  const float next[] = {wanted.a, wanted.b, wanted.c, wanted.d, wanted.tx, wanted.ty};
  for (size_t i = 0; i < std::size(now); ++i) {
    // Written as a negated "less than" so that a NaN, for which the comparison is false, counts as
    // different.
    if (!(std::fabs(static_cast<double>(static_cast<float>(now[i])) - next[i]) <
          kTransformTolerance)) {
      return false;
    }
  }
  return true;
}

// Finite, with a determinant that does not count as zero: the only matrices that may reach the
// platform (a singular one would leave nothing drawable and could never be undone).
bool IsUsableTransform(const tagAnnoTransform& m) {
  for (const float value : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
    if (!std::isfinite(value)) return false;
  }
  // Computed in double because the product of two large floats can overflow a float. Example: a =
  // 2, d = 3, b = c = 0 gives 6 and passes; a = 1, b = 2, c = 2, d = 4 gives 4 - 4 = 0 and is
  // turned down.
  const double determinant = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
  return std::isfinite(determinant) && !CountsAsZero(determinant);
}

// The elements' low 16 bits, each a UTF-16 code unit.
std::u16string UnitsFromWide(const std::wstring& text) {
  // One unit per element, so an index into the wide string, such as the caret's, is also an index
  // into the units. A character above 0xFFFF must therefore already be stored as two surrogate
  // elements; a single element of 0x1F600 would be cut to 0xF600.
  std::u16string units(text.size(), u'\0');
  std::transform(text.begin(), text.end(), units.begin(),
                 [](wchar_t element) { return static_cast<char16_t>(element & 0xFFFF); });
  return units;
}

// The wide string's UTF-16 units as UTF-8; none when they are not valid UTF-16.
std::optional<std::string> Utf8FromWide(const std::wstring& text) {
  // A lone surrogate such as 0xD800 has no UTF-8 form, and gives none instead of a changed string.
  return port::text::utf8_from_utf16(UnitsFromWide(text));
}

// A gradient of count stops whose colours come from to_color(i); none for missing arrays, a
// count below 1, or stops the platform refuses.
template <typename ColorOfStop>
std::optional<port::gfx::Gradient> MakeGradient(const float* positions, int32_t count,
                                                ColorOfStop to_color) {
  // The count is tested before the reserve calls, where a negative one would become a huge size_t.
  // This function cannot see the array behind to_color: the caller checks that for null, and both
  // arrays must hold count entries.
  if (positions == nullptr || count < 1) return std::nullopt;
  std::vector<Color> colors;
  std::vector<double> locations;
  colors.reserve(static_cast<size_t>(count));
  locations.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    colors.push_back(to_color(i));
    locations.push_back(positions[i]);
  }
  return port::gfx::Gradient::create(colors, locations);
}

std::optional<port::gfx::Gradient> MakeArgbGradient(const uint32_t* argb, const float* positions,
                                                    int32_t count) {
  // Checked here because the lambda reads argb where MakeGradient cannot test it.
  if (argb == nullptr) return std::nullopt;
  return MakeGradient(positions, count, [argb](int32_t i) { return ColorFromArgb(argb[i]); });
}

std::optional<int32_t> Truncated(double value) {
  // Toward zero on both sides: 2.9 becomes 2 and -2.9 becomes -2.
  return FloatToInt32(value, FloatRounding::kTowardZero);
}

// The two points of a gradient brush in integer pixels.
struct BrushEnds {
  // For a linear brush these are the start and end of the line. For a radial one, x0 and y0 are
  // the centre of the starting circle, x1 and y1 that of the outer circle.
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};

// All four coordinates truncated toward zero, or none when any of them does not fit an integer.
std::optional<BrushEnds> TruncatedEnds(double x0, double y0, double x1, double y1) {
  // All or nothing: one coordinate that does not fit rejects the brush, so no brush is made with a
  // mixture of converted and default ends.
  const std::optional<int32_t> tx0 = Truncated(x0);
  const std::optional<int32_t> ty0 = Truncated(y0);
  const std::optional<int32_t> tx1 = Truncated(x1);
  const std::optional<int32_t> ty1 = Truncated(y1);
  if (!tx0 || !ty0 || !tx1 || !ty1) return std::nullopt;
  return BrushEnds{*tx0, *ty0, *tx1, *ty1};
}

// A gradient brush of kind between ends over count ARGB stops; refused in the name of caller
// when the stops make no gradient.
AnnoDCBrush* NewGradientBrush(const char* caller, uint32_t kind, const BrushEnds& ends,
                              const uint32_t* argb, const float* positions, int32_t count) {
  // The gradient is made before the brush is allocated, so a refusal leaves nothing to free. The
  // radii are not set here; CreateRadialGradientBrush fills them in afterwards. The caller owns
  // the brush and gives it back through ReleaseBrush.
  std::optional<port::gfx::Gradient> gradient = MakeArgbGradient(argb, positions, count);
  if (!gradient) return RefuseHandle<AnnoDCBrush>(caller, "no gradient could be made");
  auto* brush = new AnnoDCBrush;
  brush->kind = kind;
  brush->gradient = std::move(gradient);
  brush->x0 = ends.x0;
  brush->y0 = ends.y0;
  brush->x1 = ends.x1;
  brush->y1 = ends.y1;
  return brush;
}

// Takes the address of the caller's pointer so that it can be set to null: releasing the same
// variable twice is harmless, since deleting null does nothing. Other copies of the pointer are
// not cleared and must not be used again.
template <typename Handle>
uint32_t DeleteHandle(Handle** handle) {
  if (handle == nullptr) return kOk;
  delete *handle;
  *handle = nullptr;
  return kOk;
}

}  // namespace

// ---- Dash patterns -----------------------------------------------------------------------

std::vector<double> AnnoDashLengths(uint32_t dash_style, float width) {
  // The pieces alternate between drawn and skipped lengths and scale with the width. At width 2, a
  // dash is 8, a dot 1 and a gap 8, so dash-dot gives {8, 8, 1, 8}. An unknown style gives no
  // pieces, which draws a solid line.
  const double w = width;
  const double dash = kDashLength * w;
  const double dot = kDotLength * w;
  const double gap = kGapLength * w;
  switch (dash_style) {
    case kAnnoDashDash: return {dash, gap};
    case kAnnoDashDot: return {dot, gap};
    case kAnnoDashDashDot: return {dash, gap, dot, gap};
    case kAnnoDashDashDotDot: return {dash, gap, dot, gap, dot, gap};
    default: return {};
  }
}

// Keeps the pieces inside the style and rebuilds them when the width or the dash style changes,
// which is why the drawing methods take the stroke style as non-const. The returned reference
// points into the style: it ends with the style, and its contents change with the next call for
// another width.
const std::vector<double>& AnnoBuildDashLengths(AnnoDCStrokeStyle& style, float width) {
  if (style.dash_style == kAnnoDashSolid) {
    style.dash_lengths.clear();
    return style.dash_lengths;
  }
  // An empty list means nothing was built yet, so the built width and style are not worth
  // comparing. Pieces built at width 2 are kept for another stroke at 2 and rebuilt for one at
  // 2.5.
  const bool still_valid =
      !style.dash_lengths.empty() && style.built_dash_style == style.dash_style &&
      std::fabs(static_cast<double>(width) - style.built_width) < kDashWidthTolerance;
  if (still_valid) return style.dash_lengths;
  style.dash_lengths = AnnoDashLengths(style.dash_style, width);
  // The width and style are noted just for a list that has pieces; an unknown style leaves it
  // empty and is looked up again at the next stroke.
  if (!style.dash_lengths.empty()) {
    style.built_width = width;
    style.built_dash_style = style.dash_style;
  }
  return style.dash_lengths;
}

// ---- Lifetime, transform, bitmaps ----------------------------------------------------------

CAnnoDeviceContextQuartz::~CAnnoDeviceContextQuartz() {
  context_.reset();
  // While this context's ReleaseImage still runs.
  ReleaseImageCache();
}

// Logged as information and not as a warning, yet answered with kFailed like a refusal. Methods
// that return a handle call it for the log entry and then return null themselves.
uint32_t CAnnoDeviceContextQuartz::NoContext(const char* caller) const {
  ANNO_LOG_INFO("[CAnnoDeviceContextQuartz::%s] no bitmap attached; nothing drawn", caller);
  return kFailed;
}

// Replaces the whole transform; it does not add to the one in force. The matrix is checked before
// the context is touched, so a refused one leaves the old transform standing.
uint32_t CAnnoDeviceContextQuartz::SetTransform(const CAnnoTransform& transform) {
  constexpr char kCaller[] = "SetTransform";
  if (!context_) return NoContext(kCaller);
  const tagAnnoTransform& m = transform.Matrix();
  if (!IsUsableTransform(m)) return Refuse(kCaller, "a matrix that is singular or not finite");
  const AffineTransform current = context_->ctm();
  // Leaving an unchanged matrix alone spares the inversion and the product, whose rounding errors
  // would otherwise add up over repeated calls.
  if (SameTransform(current, m)) return kOk;
  // The platform only concatenates: undo the current matrix and apply the new one in one step.
  const AffineTransform wanted{m.a, m.b, m.c, m.d, m.tx, m.ty};
  const std::optional<AffineTransform> undo = current.inverted();
  if (!undo) return Refuse(kCaller, "the current matrix cannot be undone");
  // The order matters: the platform puts the given matrix in front of the current one, so wanted
  // times undo times current leaves wanted. Example: with a current scale of 2 and a wanted scale
  // of 3, the matrix passed on scales by 1.5.
  if (!context_->concat_ctm(wanted.concat(*undo))) {
    return Refuse(kCaller, "the platform refused the matrix");
  }
  return kOk;
}

// Reads the platform's own matrix, not a remembered copy, so it also reflects a transform brought
// back by PopClip. The components are narrowed to float.
uint32_t CAnnoDeviceContextQuartz::GetTransform(CAnnoTransform& transform) {
  if (!context_) return NoContext("GetTransform");
  const AffineTransform m = context_->ctm();
  transform.SetMatrix({static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                       static_cast<float>(m.d), static_cast<float>(m.tx),
                       static_cast<float>(m.ty)});
  return kOk;
}

// Works without an attached bitmap, unlike the drawing methods. Both dimensions travel in the one
// packed number and are unpacked here just to be checked; the packed form is what is passed on.
uint32_t CAnnoDeviceContextQuartz::CreateBitmap(uint64_t packed_size, uint32_t pixel_format,
                                                CAnnoBitmap** out_bitmap) {
  constexpr char kCaller[] = "CreateBitmap";
  if (out_bitmap == nullptr) return Refuse(kCaller, "no place for the bitmap");
  const int32_t width = AnnoPackedWidth(packed_size);
  const int32_t height = AnnoPackedHeight(packed_size);
  if (width <= 0 || height <= 0) return Refuse(kCaller, "a width or height that is not positive");
  if (pixel_format != kAnnoPixelFormatBgra && pixel_format != kAnnoPixelFormatRgba) {
    return Refuse(kCaller, "a pixel format other than 1 and 2");
  }
  return CAnnoBitmapQuartz::Create(packed_size, pixel_format, out_bitmap);
}

// Makes the bitmap the target of later drawing. The context is held through a shared pointer, so
// it stays alive here even when the bitmap object lets go of it. Null detaches, after which the
// drawing methods answer through NoContext.
uint32_t CAnnoDeviceContextQuartz::AttachBitmap(CAnnoBitmap* bitmap) {
  if (bitmap == nullptr) {
    // Keeping the old platform context would go on drawing into a bitmap the target no longer
    // holds, pixels nobody sees: detach instead, so that drawing answers 1.
    context_.reset();
    return kOk;
  }
  // Held in a local first, so that a bitmap without a context is refused while the previous target
  // stays attached.
  std::shared_ptr<port::gfx::BitmapContext> context = bitmap->RetainBitmapContext();
  if (!context) return Refuse("AttachBitmap", "a bitmap without a bitmap context");
  context_ = std::move(context);
  // The refused point and the open clips were counted for the previous attachment. Carried over,
  // the flag would spoil a path begun elsewhere and the depth would let PopClip restore a state
  // that this attachment did not save.
  path_refused_ = false;
  clip_depth_ = 0;
  return kOk;
}

// ---- Colours, stroke styles, gradients -----------------------------------------------------

AnnoDCColor* CAnnoDeviceContextQuartz::CreateColor(const uint32_t* rgb, float alpha) {
  // Needs an attached bitmap, while CreateStrokeStyle and CreateGradient do not. The alpha must be
  // finite but is passed on unclamped; the caller frees the colour with ReleaseColor.
  constexpr char kCaller[] = "CreateColor";
  if (!context_) {
    NoContext(kCaller);
    return nullptr;
  }
  if (rgb == nullptr) return RefuseHandle<AnnoDCColor>(kCaller, "no colour");
  if (!std::isfinite(alpha))
    return RefuseHandle<AnnoDCColor>(kCaller, "an alpha that is not finite");
  return new AnnoDCColor{ColorFromRgb(*rgb, alpha)};
}

// Takes the codes by pointer so that each may be left out. Cap and join are normalised now; the
// dash pieces are not built until the first stroke, because they depend on the line width.
AnnoDCStrokeStyle* CAnnoDeviceContextQuartz::CreateStrokeStyle(const uint32_t* cap,
                                                               const uint32_t* join,
                                                               const tagAnnoDashDesc* dash) {
  // A missing code counts as 0, the platform's default (butt caps, miter joins, solid).
  auto* style = new AnnoDCStrokeStyle;
  style->cap = CapOfCode(cap != nullptr ? *cap : kAnnoCapButt);
  style->join = JoinOfCode(join != nullptr ? *join : kAnnoJoinMiter);
  // Stored unchecked: a style that AnnoDashLengths does not know gives no pieces and so draws
  // solid.
  style->dash_style = dash != nullptr ? dash->dash_style : kAnnoDashSolid;
  return style;
}

// Each stop has its own alpha beside its 0x00BBGGRR colour, unlike the brush makers, whose ARGB
// stops carry theirs in the top byte.
AnnoDCGradient* CAnnoDeviceContextQuartz::CreateGradient(const uint32_t* rgb, const float* alphas,
                                                         const float* positions, int32_t count) {
  // The lambda below reads both arrays, and MakeGradient can test the positions alone.
  if (rgb == nullptr || alphas == nullptr) {
    return RefuseHandle<AnnoDCGradient>("CreateGradient", "missing colours or alphas");
  }
  std::optional<port::gfx::Gradient> gradient = MakeGradient(
      positions, count, [rgb, alphas](int32_t i) { return ColorFromRgb(rgb[i], alphas[i]); });
  if (!gradient) {
    return RefuseHandle<AnnoDCGradient>("CreateGradient", "no stops, or stops not finite");
  }
  return new AnnoDCGradient{std::move(*gradient)};
}

uint32_t CAnnoDeviceContextQuartz::ReleaseColor(AnnoDCColor** color) { return DeleteHandle(color); }

uint32_t CAnnoDeviceContextQuartz::ReleaseGradient(AnnoDCGradient** gradient) {
  return DeleteHandle(gradient);
}

uint32_t CAnnoDeviceContextQuartz::ReleaseStrokeStyle(AnnoDCStrokeStyle** style) {
  return DeleteHandle(style);
}

// ---- Images and brushes ----------------------------------------------------------------------

AnnoDCImage* CAnnoDeviceContextQuartz::LoadImage(const std::wstring& path) {
  constexpr char kCaller[] = "LoadImage";
  if (!context_) {
    NoContext(kCaller);
    return nullptr;
  }
  // The codec takes its path as UTF-8. A path that cannot be converted is refused, since an
  // altered one could name another file.
  const std::optional<std::string> utf8 = Utf8FromWide(path);
  if (!utf8) return RefuseHandle<AnnoDCImage>(kCaller, "a path that is not valid UTF-16");
  std::optional<port::gfx::Image> image = port::gfx::read_png_file(*utf8);
  if (!image) return nullptr;  // the codec logged why
  return new AnnoDCImage{std::move(*image)};
}

void CAnnoDeviceContextQuartz::ReleaseImage(AnnoDCImage** image) { DeleteHandle(image); }

// The alpha is the top byte, so 0x00FF0000 makes a fully transparent brush and 0xFFFF0000 an
// opaque red one.
AnnoDCBrush* CAnnoDeviceContextQuartz::CreateSolidBrush(uint32_t argb) {
  if (!context_) {
    NoContext("CreateSolidBrush");
    return nullptr;
  }
  auto* brush = new AnnoDCBrush;
  brush->kind = kAnnoBrushSolid;
  brush->color = ColorFromArgb(argb);
  return brush;
}

// Expects four floats in line: the start x and y, then the end x and y.
AnnoDCBrush* CAnnoDeviceContextQuartz::CreateLinearGradientBrush(const uint32_t* argb,
                                                                 const float* positions,
                                                                 int32_t count, const float* line) {
  constexpr char kCaller[] = "CreateLinearGradientBrush";
  if (!context_) {
    NoContext(kCaller);
    return nullptr;
  }
  if (line == nullptr) return RefuseHandle<AnnoDCBrush>(kCaller, "no line");
  // Example: {10.9, -3.7, 20.2, 5} runs the gradient from (10, -3) to (20, 5).
  const std::optional<BrushEnds> ends = TruncatedEnds(line[0], line[1], line[2], line[3]);
  if (!ends) {
    return RefuseHandle<AnnoDCBrush>(kCaller, "line coordinates that do not fit integers");
  }
  return NewGradientBrush(kCaller, kAnnoBrushLinearGradient, *ends, argb, positions, count);
}

// Describes a gradient that spreads from a point, the centre moved by origin_offset, out to the
// circle. The offset must hold two integers, x and then y.
AnnoDCBrush* CAnnoDeviceContextQuartz::CreateRadialGradientBrush(const uint32_t* argb,
                                                                 const float* positions,
                                                                 int32_t count,
                                                                 const tagAnnoCircle* circle,
                                                                 const int32_t* origin_offset) {
  constexpr char kCaller[] = "CreateRadialGradientBrush";
  if (!context_) {
    NoContext(kCaller);
    return nullptr;
  }
  if (circle == nullptr || origin_offset == nullptr) {
    return RefuseHandle<AnnoDCBrush>(kCaller, "no circle or origin offset");
  }
  if (!std::isfinite(circle->radius) || circle->radius < 0) {
    return RefuseHandle<AnnoDCBrush>(kCaller, "a radius that is negative or not finite");
  }
  // The offset is added before truncating, so the fraction of the centre takes part: a centre x of
  // 10.6 with an offset of 5 gives 15.6, hence 15, while the centre itself becomes 10. The sum is
  // formed in double, where an int32_t offset is exact.
  const std::optional<BrushEnds> ends =
      TruncatedEnds(static_cast<double>(circle->center_x) + origin_offset[0],
                    static_cast<double>(circle->center_y) + origin_offset[1], circle->center_x,
                    circle->center_y);
  if (!ends) return RefuseHandle<AnnoDCBrush>(kCaller, "a centre that does not fit integers");
  AnnoDCBrush* brush =
      NewGradientBrush(kCaller, kAnnoBrushRadialGradient, *ends, argb, positions, count);
  // NewGradientBrush has logged the reason already; the test is needed because the radii are
  // written through the pointer next.
  if (brush == nullptr) return nullptr;
  // A starting radius of 0 makes the gradient begin in a single point. The end radius keeps its
  // fraction, unlike the centres.
  brush->start_radius = 0;
  brush->end_radius = circle->radius;
  return brush;
}

void CAnnoDeviceContextQuartz::ReleaseBrush(AnnoDCBrush** brush) {
  // Both levels of pointer are tested first because the kind is read from the brush itself. A
  // brush of the reserved kind is left in place and the caller's pointer is not cleared.
  if (brush == nullptr || *brush == nullptr) return;
  if ((*brush)->kind == kAnnoBrushReserved) return;  // nothing makes it; not ours to free
  DeleteHandle(brush);
}

// ---- Clipping ------------------------------------------------------------------------------

uint32_t CAnnoDeviceContextQuartz::PushDeviceClip(std::span<const tagAnnoRect> device_rects) {
  constexpr char kCaller[] = "PushDeviceClip";
  if (!context_) return NoContext(kCaller);
  if (device_rects.empty()) return Refuse(kCaller, "no rectangle");
  // The whole list is checked before the state is saved, so a bad rectangle at its end still
  // leaves the context as it was.
  for (const tagAnnoRect& rect : device_rects) {
    if (rect.right < rect.left || rect.bottom < rect.top) {
      return Refuse(kCaller, "an empty rectangle");
    }
  }
  // The platform applies the current matrix to path points as they are added. Applying the inverse
  // beforehand cancels that: under a scale of 2, device x 100 becomes 50 in user space and lands
  // on 100 again.
  const std::optional<AffineTransform> to_user = context_->ctm().inverted();
  if (!to_user) return Refuse(kCaller, "the current matrix cannot be inverted");
  // A clip can be narrowed but not widened again, so the state is saved first and PopClip gets the
  // old clip back by restoring it. The new path replaces one under construction, so this must not
  // be called between BeginPath and the stroke or fill of that path.
  context_->save_gstate();
  context_->begin_path();
  bool traced = true;
  for (const tagAnnoRect& rect : device_rects) {
    // The device corners in user space, all in the same turn, so that the clip lands on them
    // under any transform and the rectangles unite under the winding rule.
    const double left = rect.left;
    const double right = rect.right;
    const double lower = rect.top;  // y runs upward: the smaller y is the lower edge
    const double upper = rect.bottom;
    // Once a point is refused, traced stays false and the && stops further points from being
    // added.
    traced = traced && context_->move_to(to_user->apply(Point{left, lower})) &&
             context_->add_line_to(to_user->apply(Point{right, lower})) &&
             context_->add_line_to(to_user->apply(Point{right, upper})) &&
             context_->add_line_to(to_user->apply(Point{left, upper}));
    if (traced) context_->close_path();
  }
  // Clipping uses up the path. On failure the path is dropped by hand, because it is not part of
  // the saved state, and the state is restored so that saves and restores stay in balance.
  if (!traced || !context_->clip()) {
    context_->begin_path();
    context_->restore_gstate();
    return Refuse(kCaller, "the platform refused the clip");
  }
  // Counted after the clip has succeeded, so the depth matches the number of saved states that
  // PopClip may restore.
  ++clip_depth_;
  return kOk;
}

uint32_t CAnnoDeviceContextQuartz::PopClip() {
  constexpr char kCaller[] = "PopClip";
  if (!context_) return NoContext(kCaller);
  // Without this test a surplus PopClip could restore a state that some other method had saved.
  if (clip_depth_ == 0) return Refuse(kCaller, "no clip to end");
  --clip_depth_;
  // Brings back the whole graphics state of the matching push: besides the clip, a transform, line
  // width or colour set in between is undone too.
  return context_->restore_gstate() ? kOk : Refuse(kCaller, "the platform lost the saved state");
}

// ---- Clearing ------------------------------------------------------------------------------

uint32_t CAnnoDeviceContextQuartz::Clear(const uint32_t* rgb, float alpha) {
  constexpr char kCaller[] = "Clear";
  if (!context_) return NoContext(kCaller);
  if (!std::isfinite(alpha)) return Refuse(kCaller, "an alpha that is not finite");
  // With an alpha that counts as zero the bitmap is just wiped, and in that case rgb may be null.
  const bool fills = !CountsAsZero(alpha);
  if (fills && rgb == nullptr) return Refuse(kCaller, "no colour to fill with");
  // The full pixel area in device space, whatever transform is in force.
  const Rect device{0, 0, static_cast<double>(context_->width()),
                    static_cast<double>(context_->height())};
  if (device.is_empty()) return Refuse(kCaller, "an empty bitmap");
  // The transform is always invertible: nothing else is let through.
  const std::optional<AffineTransform> to_user = context_->ctm().inverted();
  if (!to_user) return Refuse(kCaller, "the current matrix cannot be inverted");
  // Clearing and filling take user coordinates, so the pixel area is mapped back through the
  // inverse. Under a scale of 2, a bitmap 200 wide becomes a rectangle 100 wide. Under a rotation
  // the result is the upright rectangle around the mapped corners, which still covers the bitmap.
  const Rect user = to_user->apply(device);
  if (user.is_empty()) return Refuse(kCaller, "the bitmap maps to nothing");
  // Cleared even when a fill follows: filling blends over what is there, so with an alpha of 0.5
  // the old pixels would show through.
  if (!context_->clear_rect(user)) return Refuse(kCaller, "the platform refused to clear");
  if (!fills) return kOk;
  if (!context_->set_fill_color(ColorFromRgb(*rgb, alpha)) || !context_->fill_rect(user)) {
    return Refuse(kCaller, "the platform refused to fill");
  }
  return kOk;
}

// ---- Strokes and fills -----------------------------------------------------------------------

uint32_t CAnnoDeviceContextQuartz::SetUpStroke(const AnnoDCColor* color, AnnoDCStrokeStyle* style,
                                               float width, const char* caller) {
  // Sets the pen in the context and does not touch the path; on a refusal StrokeCurrentPath drops
  // the path.
  if (!context_) return NoContext(caller);
  if (color == nullptr) return Refuse(caller, "no colour");
  // A line without width shows nothing (and its dash pieces would all be 0): a width that comes
  // from a received object may be anything, so only real widths are drawn.
  if (!std::isfinite(width) || width < 0 || CountsAsZero(width)) {
    return Refuse(caller, "a width that is zero, negative or not finite");
  }
  // Without a style, the cap, join and dash stay as the context has them.
  if (style != nullptr) {
    context_->set_line_cap(PlatformCap(style->cap));
    context_->set_line_join(PlatformJoin(style->join));
    // The pieces are built for the very width set below; pieces of another width would stretch or
    // crowd the pattern. An empty list gives a solid line and so also removes the dash of an
    // earlier stroke.
    if (!context_->set_line_dash(0, AnnoBuildDashLengths(*style, width))) {
      return Refuse(caller, "the platform refused the dash");
    }
  }
  if (!context_->set_line_width(width)) return Refuse(caller, "the platform refused the width");
  if (!context_->set_stroke_color(color->color)) {
    return Refuse(caller, "the platform refused the colour");
  }
  return kOk;
}

// Last step of the outline methods: the path is already in the context, and path_refused_ tells
// whether it is whole. The caller must have checked context_, which is used here without a test.
uint32_t CAnnoDeviceContextQuartz::StrokeCurrentPath(const AnnoDCColor* color,
                                                     AnnoDCStrokeStyle* style, float width,
                                                     const char* caller) {
  if (path_refused_) {
    context_->begin_path();
    return Refuse(caller, "the platform refused a point of the path; nothing drawn");
  }
  // SetUpStroke has logged the reason. The path is dropped so that it does not become part of the
  // next shape.
  if (SetUpStroke(color, style, width, caller) != kOk) {
    context_->begin_path();
    return kFailed;
  }
  if (!context_->stroke_path()) return Refuse(caller, "the platform refused the stroke");
  return kOk;
}

// The counterpart of StrokeCurrentPath, with the same needs: a tested context_ and a path begun
// through BeginPath, which resets path_refused_.
uint32_t CAnnoDeviceContextQuartz::FillCurrentPath(const AnnoDCColor* color, FillRule rule,
                                                   const char* caller) {
  // Used on the refusals that come before the fill, since without a fill nothing else would use up
  // the path.
  const auto drop_path = [this] { context_->begin_path(); };
  if (path_refused_) {
    drop_path();
    return Refuse(caller, "the platform refused a point of the path; nothing drawn");
  }
  if (color == nullptr) {
    drop_path();
    return Refuse(caller, "no colour");
  }
  if (!context_->set_fill_color(color->color)) {
    drop_path();
    return Refuse(caller, "the platform refused the colour");
  }
  if (!context_->fill_path(rule)) return Refuse(caller, "the platform refused the fill");
  return kOk;
}

// Goes through the path target's own methods, which return nothing: a refused end point sets
// path_refused_, and StrokeCurrentPath then draws nothing.
uint32_t CAnnoDeviceContextQuartz::DrawLine(const tagAnnoPointF& start, const tagAnnoPointF& end,
                                            const AnnoDCColor* color, AnnoDCStrokeStyle* style,
                                            float width) {
  if (!context_) return NoContext("DrawLine");
  BeginPath();
  MoveTo(start);
  LineTo(end);
  return StrokeCurrentPath(color, style, width, "DrawLine");
}

uint32_t CAnnoDeviceContextQuartz::DrawEllipse(const tagAnnoEllipse& ellipse,
                                               const AnnoDCColor* color, AnnoDCStrokeStyle* style,
                                               float width) {
  constexpr char kCaller[] = "DrawEllipse";
  if (!context_) return NoContext(kCaller);
  BeginPath();
  // From centre and radii to origin and size: a centre of (50, 40) with radii 20 and 10 gives
  // origin (30, 30) and size 40 by 20.
  const Rect box{static_cast<double>(ellipse.center_x) - ellipse.radius_x,
                 static_cast<double>(ellipse.center_y) - ellipse.radius_y, 2.0 * ellipse.radius_x,
                 2.0 * ellipse.radius_y};
  // Noted and not returned, so that StrokeCurrentPath drops the path and logs in one place.
  if (!context_->add_ellipse_in_rect(box)) path_refused_ = true;
  return StrokeCurrentPath(color, style, width, kCaller);
}

uint32_t CAnnoDeviceContextQuartz::FillEllipse(const tagAnnoEllipse& ellipse,
                                               const AnnoDCColor* color) {
  constexpr char kCaller[] = "FillEllipse";
  if (!context_) return NoContext(kCaller);
  BeginPath();
  const Rect box{static_cast<double>(ellipse.center_x) - ellipse.radius_x,
                 static_cast<double>(ellipse.center_y) - ellipse.radius_y, 2.0 * ellipse.radius_x,
                 2.0 * ellipse.radius_y};
  if (!context_->add_ellipse_in_rect(box)) path_refused_ = true;
  return FillCurrentPath(color, FillRule::kWinding, kCaller);
}

// The stroke is centred on the edges: a left edge at 10 drawn with width 2 covers 9 to 11.
uint32_t CAnnoDeviceContextQuartz::DrawRectangle(const tagAnnoRectF& rect, const AnnoDCColor* color,
                                                 AnnoDCStrokeStyle* style, float width) {
  constexpr char kCaller[] = "DrawRectangle";
  if (!context_) return NoContext(kCaller);
  BeginPath();
  if (!context_->add_rect(RectFromEdges(rect))) path_refused_ = true;
  return StrokeCurrentPath(color, style, width, kCaller);
}

// Also paints the overflow mark, the selection and the caret. A null colour is refused in
// FillCurrentPath, so those callers may hand over the result of CreateColor without testing it.
uint32_t CAnnoDeviceContextQuartz::FillRectangle(const tagAnnoRectF& rect,
                                                 const AnnoDCColor* color) {
  constexpr char kCaller[] = "FillRectangle";
  if (!context_) return NoContext(kCaller);
  BeginPath();
  if (!context_->add_rect(RectFromEdges(rect))) path_refused_ = true;
  return FillCurrentPath(color, FillRule::kWinding, kCaller);
}

// ---- Recorded paths ------------------------------------------------------------------------

uint32_t CAnnoDeviceContextQuartz::ReplayGeometry(const CAnnoPathGeometry& geometry,
                                                  tagAnnoRectF* bounds, const char* caller) {
  // The sink begins the path with its first figure; an empty geometry must not leave an old one.
  BeginPath();
  // The sink turns the recorded figures into calls on this object's path methods, so a point
  // refused during the replay ends up in path_refused_.
  CAnnoPathBuilderSink sink(this);
  const uint32_t replayed = ReplayPathGeometry(geometry, sink);
  // Must be read here, before a stroke or fill uses up the path. It is written even when the
  // replay failed, and then covers the part that got through.
  if (bounds != nullptr) *bounds = EdgesFromRect(context_->path_bounding_box());
  // Setting the flag keeps a partly replayed path from being drawn, even by callers that ignore
  // the result.
  if (replayed != kOk) {
    path_refused_ = true;
    return Refuse(caller, "the recorded path could not be replayed whole; nothing drawn");
  }
  return path_refused_ ? kFailed : kOk;
}

uint32_t CAnnoDeviceContextQuartz::DrawGeometry(const CAnnoPathGeometry& geometry,
                                                const AnnoDCColor* color, AnnoDCStrokeStyle* style,
                                                tagAnnoRectF* bounds, float width) {
  constexpr char kCaller[] = "DrawGeometry";
  if (!context_) return NoContext(kCaller);
  // The result can be ignored: a failed replay has set path_refused_, and StrokeCurrentPath then
  // drops the path and answers 1. FillGeometry relies on the same.
  ReplayGeometry(geometry, bounds, kCaller);
  return StrokeCurrentPath(color, style, width, kCaller);
}

uint32_t CAnnoDeviceContextQuartz::FillGeometry(const CAnnoPathGeometry& geometry,
                                                const AnnoDCColor* color, tagAnnoRectF* bounds) {
  constexpr char kCaller[] = "FillGeometry";
  if (!context_) return NoContext(kCaller);
  ReplayGeometry(geometry, bounds, kCaller);
  // Fills by the winding rule without asking the geometry for its fill mode; FillGeometryWithBrush
  // is the one that follows it.
  return FillCurrentPath(color, FillRule::kWinding, kCaller);
}

// Expects the whole path in the context and a graphics state saved by the caller: the gradient
// kinds clip to the path, and that clip would stay in force without the caller's restore.
uint32_t CAnnoDeviceContextQuartz::FillBrushRegion(const AnnoDCBrush& brush, FillRule rule) {
  constexpr char kCaller[] = "FillGeometryWithBrush";
  switch (brush.kind) {
    case kAnnoBrushSolid:
      if (!brush.color) return Refuse(kCaller, "a solid brush without a colour");
      if (!context_->set_fill_color(*brush.color)) return Refuse(kCaller, "a colour refused");
      return context_->fill_path(rule) ? kOk : Refuse(kCaller, "the platform refused the fill");
    // The option extends the first colour back beyond the start of the line. Past the end point
    // nothing is painted, so that part of the shape keeps its old pixels.
    case kAnnoBrushLinearGradient:
      if (!brush.gradient) return Refuse(kCaller, "a gradient brush without a gradient");
      // Clipping consumes the path: the gradient paints what is left, nothing else is filled.
      if (!context_->clip(rule) ||
          !context_->draw_linear_gradient(*brush.gradient, {double(brush.x0), double(brush.y0)},
                                          {double(brush.x1), double(brush.y1)},
                                          port::gfx::kGradientDrawsBeforeStartLocation)) {
        return Refuse(kCaller, "the platform refused the gradient");
      }
      return kOk;
    // Runs from the circle of start_radius about (x0, y0) to that of end_radius about (x1, y1);
    // what lies in the shape beyond the last circle is not painted.
    case kAnnoBrushRadialGradient:
      if (!brush.gradient) return Refuse(kCaller, "a gradient brush without a gradient");
      if (!context_->clip(rule) ||
          !context_->draw_radial_gradient(*brush.gradient, {double(brush.x0), double(brush.y0)},
                                          brush.start_radius, {double(brush.x1), double(brush.y1)},
                                          brush.end_radius,
                                          port::gfx::kGradientDrawsBeforeStartLocation)) {
        return Refuse(kCaller, "the platform refused the gradient");
      }
      return kOk;
    default: return Refuse(kCaller, "a brush of the reserved or an unknown kind");
  }
}

uint32_t CAnnoDeviceContextQuartz::FillGeometryWithBrush(const CAnnoPathGeometry& geometry,
                                                         const AnnoDCBrush* brush,
                                                         tagAnnoRectF* bounds) {
  constexpr char kCaller[] = "FillGeometryWithBrush";
  if (!context_) return NoContext(kCaller);
  if (brush == nullptr) return Refuse(kCaller, "no brush");
  // Saved after the checks, so that the early returns leave nothing to undo. The restore below
  // removes the clip and the fill colour set by FillBrushRegion.
  context_->save_gstate();
  uint32_t result = ReplayGeometry(geometry, bounds, kCaller);
  if (result == kOk) result = FillBrushRegion(*brush, RuleOfFillMode(geometry.FillMode()));
  context_->begin_path();  // whatever a refusal left of the path
  // Reached after a failure as well, since the steps above record their result and do not return.
  if (!context_->restore_gstate()) result = kFailed;
  return result;
}

// ---- Gradients, bitmaps and images ---------------------------------------------------------

uint32_t CAnnoDeviceContextQuartz::FillRadialGradient(const tagAnnoCircle& circle,
                                                      const AnnoDCGradient* gradient) {
  constexpr char kCaller[] = "FillRadialGradient";
  if (!context_) return NoContext(kCaller);
  if (gradient == nullptr) return Refuse(kCaller, "no gradient");
  // Both circles share this centre, with radii 0 and circle.radius, so the colours spread evenly.
  // Without a flag to draw past the end, the paint stops at the circle and no clip is needed.
  const Point centre{circle.center_x, circle.center_y};
  if (!context_->draw_radial_gradient(gradient->gradient, centre, 0, centre, circle.radius,
                                      port::gfx::kGradientDrawsBeforeStartLocation)) {
    return Refuse(kCaller, "the platform refused the gradient");
  }
  return kOk;
}

uint32_t CAnnoDeviceContextQuartz::DrawBitmap(CAnnoBitmap* bitmap, tagAnnoRectF rect) {
  constexpr char kCaller[] = "DrawBitmap";
  if (!context_) return NoContext(kCaller);
  if (bitmap == nullptr) return Refuse(kCaller, "no bitmap");
  const std::shared_ptr<port::gfx::BitmapContext> source = bitmap->RetainBitmapContext();
  if (!source) return Refuse(kCaller, "a bitmap without a bitmap context");
  // An image of the source's pixels as they are now. The shared pointer above keeps the source
  // context alive until the drawing is done. Unlike DrawImage, no mirroring is applied.
  const std::optional<port::gfx::Image> image = source->create_image();
  if (!image) return Refuse(kCaller, "no image of the bitmap's pixels");
  if (!context_->draw_image(RectFromEdges(rect), *image)) {
    return Refuse(kCaller, "the platform refused the image");
  }
  return kOk;
}

uint32_t CAnnoDeviceContextQuartz::DrawImage(const tagAnnoRectF& rect, const AnnoDCImage* image) {
  constexpr char kCaller[] = "DrawImage";
  if (!context_) return NoContext(kCaller);
  if (image == nullptr) return Refuse(kCaller, "no image");
  const Rect target = RectFromEdges(rect);
  // The negated comparisons also turn down a NaN. Reversed edges give a negative width or height
  // and are refused too.
  if (!target.is_finite() || !(target.width > 0) || !(target.height > 0)) {
    return Refuse(kCaller, "a rectangle without area");
  }
  // Mirroring about the rectangle's middle puts the image's first row along its top edge.
  const AffineTransform mirror{1, 0, 0, -1, 0, 2 * target.y + target.height};
  // The mirror maps y to 2 * target.y + height - y. For y 10 and height 20 the constant is 40, so
  // 10 goes to 30 and 30 to 10: the rectangle stays in place and its content turns over. The saved
  // state takes the mirror away again.
  context_->save_gstate();
  const port::gfx::InterpolationQuality quality = context_->interpolation_quality();
  context_->set_interpolation_quality(port::gfx::InterpolationQuality::kHigh);
  // Kept in a variable and not returned on at once, so that the quality and the state are put back
  // after a refusal too.
  const bool drawn = context_->concat_ctm(mirror) && context_->draw_image(target, image->image);
  context_->set_interpolation_quality(quality);
  const bool restored = context_->restore_gstate();
  if (!drawn || !restored) return Refuse(kCaller, "the platform refused the image");
  return kOk;
}

// ---- The path target -----------------------------------------------------------------------

void CAnnoDeviceContextQuartz::BeginPath() {
  // Clears the mark of an earlier refused path; without this, one bad point would suppress the
  // shapes after it as well.
  path_refused_ = false;
  if (context_) context_->begin_path();
}

void CAnnoDeviceContextQuartz::ClosePath() {
  if (context_) context_->close_path();
}

// Returns nothing, so a refusal is remembered in path_refused_ until the next BeginPath or
// attachment. A missing context counts as a refusal. LineTo, QuadCurveTo and CurveTo do the same.
void CAnnoDeviceContextQuartz::MoveTo(const tagAnnoPointF& point) {
  if (!context_ || !context_->move_to(ToPoint(point))) path_refused_ = true;
}

void CAnnoDeviceContextQuartz::LineTo(const tagAnnoPointF& end) {
  if (!context_ || !context_->add_line_to(ToPoint(end))) path_refused_ = true;
}

void CAnnoDeviceContextQuartz::QuadCurveTo(const tagAnnoPointF& control, const tagAnnoPointF& end) {
  if (!context_ || !context_->add_quad_curve_to(ToPoint(control), ToPoint(end))) {
    path_refused_ = true;
  }
}

void CAnnoDeviceContextQuartz::CurveTo(const tagAnnoPointF& control1, const tagAnnoPointF& control2,
                                       const tagAnnoPointF& end) {
  if (!context_ || !context_->add_curve_to(ToPoint(control1), ToPoint(control2), ToPoint(end))) {
    path_refused_ = true;
  }
}

// ---- Text ------------------------------------------------------------------------------------

namespace {

using port::text::AttributedString;
using port::text::LayoutManager;

// The platform's default text attributes: white, in the bold system font of this size.
constexpr double kDefaultTextPointSize = 9;
constexpr uint32_t kDefaultTextRgb = 0xFFFFFF;
// Formatted text is drawn into its rectangle grown by this much, so that it is never cut short.
constexpr float kFormatGrowRight = 1920;
constexpr float kFormatGrowDown = 1080;
// A growing text box of height 0 first becomes this tall.
constexpr int64_t kFirstGrownHeight = 20;
// Fills of the selection, caret and overflow mark are marked dirty with this margin.
constexpr float kMarkMargin = 2;
constexpr float kCaretWidth = 2;
constexpr int32_t kOverflowSquareSide = 2;

enum ParagraphAlignmentCode : int32_t { kCodeLeft = 0, kCodeCentred = 1, kCodeRight = 2 };

// Letters that the platform's fonts join into one ligature glyph after an 'f'.
constexpr char16_t kLetterF = u'f';
// Tests the second letter of a pair, as in "fl" and "fi"; the caller checks the 'f' before it.
bool JoinsAfterF(char16_t unit) { return unit == u'l' || unit == u'i'; }
bool IsLineEnd(char16_t unit) { return unit == u'\r' || unit == u'\n'; }


// The descriptor's family up to its first NUL, never past its array; empty when it is not
// UTF-16.
std::string FamilyOf(const tagAnnoFontDescriptor& font) {
  // The array may be full without a NUL; std::find then gives its end and the length is the whole
  // array. An empty result sends CreateTextAttributes straight to its fallback family.
  const uint16_t* name = font.face_name;
  const size_t length = static_cast<size_t>(
      std::find(name, name + std::size(font.face_name), uint16_t{0}) - name);
  const std::optional<std::string> family =
      port::text::utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(name),
                                                      length));
  return family.value_or(std::string());
}

// The font manager's weight of a descriptor weight: truncated, and kept on the manager's scale.
int FontManagerWeight(float weight) {
  // Example: 7.9 becomes 7 and -3 becomes 0. A value too large for an integer becomes 0 too, not
  // the maximum.
  const std::optional<int32_t> whole = Truncated(weight);
  if (!whole) return 0;
  return std::clamp<int32_t>(*whole, 0, port::text::kMaxFontWeight);
}

port::text::TextAlignment AlignmentOfCode(int32_t code) {
  switch (ToPlatformAlignment(code)) {
    case AnnoPlatformTextAlignment::kCenter: return port::text::TextAlignment::kCenter;
    case AnnoPlatformTextAlignment::kRight: return port::text::TextAlignment::kRight;
    case AnnoPlatformTextAlignment::kJustified: return port::text::TextAlignment::kJustified;
    case AnnoPlatformTextAlignment::kNatural: return port::text::TextAlignment::kNatural;
    default: return port::text::TextAlignment::kLeft;
  }
}

// Underline and strikethrough as the descriptor's flags ask.
void AddLineStyles(port::text::TextAttributes& attributes, uint32_t flags) {
  // The two flags are independent, so a text can have both lines. An unset flag leaves the
  // attribute as it was.
  if ((flags & kFontStyleUnderline) != 0) {
    attributes.underline_style = port::text::kUnderlineStyleSingle;
  }
  if ((flags & kFontStyleStrikethrough) != 0) {
    attributes.strikethrough_style = port::text::kUnderlineStyleSingle;
  }
}

// The sizes of the box's list that a font descriptor can carry (1 to kAnnoMaxFontSize), in the
// list's order.
std::vector<uint8_t> UsableFontSizes(const CAnnoTextBox& box) {
  std::vector<uint8_t> sizes;
  for (const uint32_t size : box.GetFontSizes()) {
    // The limits make the narrowing to uint8_t keep its value. Unusable entries are skipped, so
    // {8, 0, 12} gives {8, 12}, and the result may be empty.
    if (size >= 1 && size <= kAnnoMaxFontSize) sizes.push_back(static_cast<uint8_t>(size));
  }
  return sizes;
}

// Moves a rectangle from the layout's coordinates to those of the box and turns its size into
// edges. Example: x 3, y 4, width 10, height 12 with origin (100, 50) gives left 103, top 54,
// right 113, bottom 66.
tagAnnoRectF Offset(const port::gfx::Rect& r, const tagAnnoPointF& origin) {
  const auto x = static_cast<float>(r.x);
  const auto y = static_cast<float>(r.y);
  return {x + origin.x, y + origin.y, x + static_cast<float>(r.width) + origin.x,
          y + static_cast<float>(r.height) + origin.y};
}

float Width(const tagAnnoRectF& r) { return r.right - r.left; }
float Height(const tagAnnoRectF& r) { return r.bottom - r.top; }

// The bounding rectangle of the glyph rectangles, widened on every side by the margin between
// the box's bounds and its text rectangle, as the rectangle the text uses.
void ReportUsedTextRect(CAnnoTextBox& box) {
  const std::vector<tagAnnoRectF>& rects = box.GetGlyphRects();
  if (rects.empty()) return;
  // Starts from a real rectangle; starting from zeros would stretch the result to the point (0,
  // 0).
  tagAnnoRectF all = rects.front();
  for (const tagAnnoRectF& r : rects) {
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  // Half the difference of the widths, used on all four sides. With bounds 100 wide and a text
  // rectangle 90 wide it is 5, so glyphs from 10 to 60 report left 5 and width 60. SetUsedTextRect
  // takes left, top, width and height.
  const float margin = (Width(box.GetBounds()) - Width(box.GetTextRect())) / 2;
  box.SetUsedTextRect(all.left - margin, all.top - margin, Width(all) + 2 * margin,
                      Height(all) + 2 * margin);
}

// The box's bounds truncated to integers; none when they do not fit.
std::optional<tagAnnoRect> TruncatedBounds(const CAnnoTextBox& box) {
  const tagAnnoRectF bounds = box.GetBounds();
  const std::optional<int32_t> left = Truncated(bounds.left);
  const std::optional<int32_t> top = Truncated(bounds.top);
  const std::optional<int32_t> right = Truncated(bounds.right);
  const std::optional<int32_t> bottom = Truncated(bounds.bottom);
  if (!left || !top || !right || !bottom) return std::nullopt;
  return tagAnnoRect{*left, *top, *right, *bottom};
}

// Doubles the height of an overflowing growing box (a box of height 0 becomes
// kFirstGrownHeight tall); false, leaving it alone, when that would pass
// kAnnoMaxGrownTextBoxHeight or the bounds are not integers.
bool GrowTextBox(CAnnoTextBox& box) {
  const std::optional<tagAnnoRect> bounds = TruncatedBounds(box);
  if (!bounds) return false;
  // Worked out in 64 bits, since the difference of two int32_t edges or twice a height may not fit
  // 32. Reversed bounds count as height 0. A box of height 0 thus goes 20, 40, 80 and so on.
  const int64_t height = std::max<int64_t>(0, int64_t{bounds->bottom} - bounds->top);
  const int64_t grown = height == 0 ? kFirstGrownHeight : 2 * height;
  // Tested before SetBounds, so a box that may not grow keeps its bounds. Because the height at
  // least doubles up to a fixed limit, the loop in CreateTextLayout comes to an end.
  if (grown > kAnnoMaxGrownTextBoxHeight || bounds->top + grown > INT32_MAX) return false;
  box.SetBounds({bounds->left, bounds->top, bounds->right,
                 static_cast<int32_t>(bounds->top + grown)});
  return true;
}

// After a growing box's text fits: its bottom moves to the last glyph's bottom plus the margin
// between bounds and text rectangle, or, without glyphs, down to hold one empty line.
void TrimGrownTextBox(CAnnoTextBox& box, double line_height) {
  const std::optional<tagAnnoRect> bounds = TruncatedBounds(box);
  if (!bounds) return;
  const std::optional<int32_t> margin =
      Truncated((Width(box.GetBounds()) - Width(box.GetTextRect())) * 0.5);
  if (!margin) return;
  const std::vector<tagAnnoRectF>& rects = box.GetGlyphRects();
  // The text is tested as well as the rectangles because MeasureTextLayout leaves the box's
  // rectangles untouched for an empty text, so old ones may still be there.
  if (box.GetText().empty() || rects.empty()) {
    // Example: a margin of 5 and a line height of 14.6 need 24.6, cut to 24. A box 20 tall grows
    // to 24; one already 30 tall is left alone.
    const std::optional<int32_t> needed = Truncated(2.0 * *margin + line_height);
    if (needed && *needed > int64_t{bounds->bottom} - bounds->top &&
        int64_t{bounds->top} + *needed <= INT32_MAX) {
      box.SetBounds({bounds->left, bounds->top, bounds->right, bounds->top + *needed});
    }
    return;
  }
  // The last rectangle is that of the last character. With a margin of 5 and a bottom of 73.4 the
  // box ends at 78, whether that shortens or lengthens it.
  const std::optional<int32_t> bottom =
      Truncated(static_cast<double>(*margin) + rects.back().bottom);
  if (bottom) box.SetBounds({bounds->left, bounds->top, bounds->right, *bottom});
}

}  // namespace

// For centred one-line labels: text that does not fit is cut at its end with an ellipsis, where
// CreateTextAttributes wraps at words. The caller owns the result and frees it with
// ReleaseTextAttributes.
AnnoDCTextAttributes* CAnnoDeviceContextQuartz::CreateDefaultTextAttributes() {
  std::optional<port::text::Font> font = port::text::Font::bold_system_font(kDefaultTextPointSize);
  if (!font) {
    return RefuseHandle<AnnoDCTextAttributes>("CreateDefaultTextAttributes", "no system font");
  }
  port::text::ParagraphStyle style = port::text::ParagraphStyle::default_style();
  style.alignment = port::text::TextAlignment::kCenter;
  style.line_break_mode = port::text::LineBreakMode::kTruncatingTail;
  return new AnnoDCTextAttributes{{std::move(*font), ColorFromRgb(kDefaultTextRgb, 1.0f), style}};
}

AnnoDCTextAttributes* CAnnoDeviceContextQuartz::CreateTextAttributes(
    const tagAnnoFontDescriptor* font, const tagAnnoParagraphFormat* paragraph) {
  constexpr char kCaller[] = "CreateTextAttributes";
  if (font == nullptr || paragraph == nullptr) {
    return RefuseHandle<AnnoDCTextAttributes>(kCaller, "no font or paragraph format");
  }
  // A received font is checked before any of it reaches the platform.
  if (!std::isfinite(font->field16) || !std::isfinite(paragraph->spacing_before) ||
      !std::isfinite(paragraph->spacing_after) || !std::isfinite(paragraph->line_spacing)) {
    return RefuseHandle<AnnoDCTextAttributes>(kCaller, "an alpha or spacing that is not finite");
  }
  // As used here, field24 holds the style bits, field20 the weight, field16 the alpha and field12
  // a 0x00BBGGRR colour. The weight counts twice: from kFontBoldWeight on it asks for the bold
  // trait, and it is also passed as a number.
  port::text::FontTraitMask traits = 0;
  if ((font->field24 & kFontStyleItalic) != 0) traits |= port::text::kItalicFontMask;
  if (font->field20 >= kFontBoldWeight) traits |= port::text::kBoldFontMask;
  const int weight = FontManagerWeight(font->field20);
  const std::string family = FamilyOf(*font);
  // Stays empty when the descriptor has no usable family or the search finds nothing; both cases
  // lead to the fallback below.
  std::optional<port::text::Font> made;
  if (!family.empty()) made = port::text::Font::find(family, traits, weight, font->size);
  // A family the platform does not have falls back to the one every platform has.
  if (!made) {
    made = port::text::Font::find(port::text::kHelveticaFamily, traits, weight, font->size);
  }
  if (!made) return RefuseHandle<AnnoDCTextAttributes>(kCaller, "no font of that size");

  port::text::ParagraphStyle style = port::text::ParagraphStyle::default_style();
  style.alignment = AlignmentOfCode(paragraph->alignment);
  style.line_break_mode = port::text::LineBreakMode::kWordWrapping;
  style.line_spacing = paragraph->line_spacing;
  style.paragraph_spacing_before = paragraph->spacing_before;
  style.paragraph_spacing = paragraph->spacing_after;
  // 1.5 becomes 1 and -0.2 becomes 0. The finite test above has to come first, because std::clamp
  // would let a NaN through.
  const float alpha = std::clamp(font->field16, 0.0f, 1.0f);
  return new AnnoDCTextAttributes{{std::move(*made), ColorFromRgb(font->field12, alpha), style}};
}

AnnoDCTextFormat* CAnnoDeviceContextQuartz::CreateTextFormat(
    const std::wstring& text, const tagAnnoRectF& rect, const tagAnnoFontDescriptor* font,
    const tagAnnoParagraphFormat* paragraph) {
  // An empty text gives null, which DrawTextWithFormat does not mind as long as its own text is
  // empty too.
  if (text.empty()) return nullptr;
  auto format = std::make_unique<AnnoDCTextFormat>();
  format->rect = rect;
  // Invalid text still gives a format, with the rectangle but no attributes, and so does a font
  // that cannot be made. Drawing with such a format is refused later, in DrawText.
  if (!port::text::utf8_from_utf16(UnitsFromWide(text))) return format.release();
  std::unique_ptr<AnnoDCTextAttributes> attributes(CreateTextAttributes(font, paragraph));
  if (attributes) {
    // The line styles are added by the callers of CreateTextAttributes, here and in
    // BuildTextLayout; attributes made directly through that method have no underline or
    // strikethrough from the font's flags.
    AddLineStyles(attributes->attributes, font->field24);
    format->attributes = std::move(attributes);
  }
  return format.release();
}

uint32_t CAnnoDeviceContextQuartz::ReleaseTextFormat(AnnoDCTextFormat** format) {
  // This compiles because format and layout are two names of one type, so a change to how layouts
  // are freed applies to formats too.
  return ReleaseTextLayout(format);
}

uint32_t CAnnoDeviceContextQuartz::ReleaseTextAttributes(AnnoDCTextAttributes** attributes) {
  return DeleteHandle(attributes);
}

uint32_t CAnnoDeviceContextQuartz::ReleaseTextLayout(AnnoDCTextLayout** layout) {
  return DeleteHandle(layout);
}

uint32_t CAnnoDeviceContextQuartz::MeasureText(AnnoDCTextAttributes* attributes,
                                               const std::wstring& text, float* size) {
  constexpr char kCaller[] = "MeasureText";
  if (!context_) return NoContext(kCaller);
  // size must hold two floats and works both ways: on entry size[0] is the width to wrap at, on
  // return the two hold the width and height used. A caller that measures again must set size[0]
  // anew. On failure size is unchanged.
  if (attributes == nullptr || size == nullptr) return Refuse(kCaller, "no attributes or size");
  std::optional<AttributedString> string =
      AttributedString::create(UnitsFromWide(text), attributes->attributes);
  if (!string) return Refuse(kCaller, "text that is not valid UTF-16");
  // A width that is no width at all lays the text out on unbroken lines.
  const double width = std::isfinite(size[0]) && size[0] > 0 ? size[0]
                                                             : LayoutManager::kUnlimitedWidth;
  const std::optional<LayoutManager> layout = LayoutManager::create(*string, width);
  if (!layout) return Refuse(kCaller, "the text could not be laid out");
  // Empty text is given as 0 by 0 without asking the layout for its used rectangle.
  const port::gfx::Rect used = text.empty() ? port::gfx::Rect{} : layout->used_rect();
  size[0] = static_cast<float>(used.width);
  size[1] = static_cast<float>(used.height);
  return kOk;
}

uint32_t CAnnoDeviceContextQuartz::DrawText(const tagAnnoRectF& rect, const AnnoDCColor* color,
                                            AnnoDCTextAttributes* attributes,
                                            const std::wstring& text) {
  constexpr char kCaller[] = "DrawText";
  if (!context_) return NoContext(kCaller);
  const std::u16string units = UnitsFromWide(text);
  // Checked first, so invalid text is refused even for a rectangle without area. Since it has
  // passed here, a later failure to make the string is put down to its length.
  if (!port::text::utf8_from_utf16(units)) return Refuse(kCaller, "text that is not valid UTF-16");
  const Rect box = RectFromEdges(rect);
  if (!box.is_finite()) return Refuse(kCaller, "a rectangle that is not finite");
  // Nothing could be seen, so this counts as success, even with null attributes or colour, which
  // are tested afterwards.
  if (!(box.width > 0) || !(box.height > 0)) return kOk;
  if (attributes == nullptr) return Refuse(kCaller, "no text attributes");
  if (color == nullptr) return Refuse(kCaller, "no colour");
  // Written into the caller's own attributes, so they keep this colour after the call. Attributes
  // shared between texts take the colour of the latest DrawText.
  attributes->attributes.foreground_color = color->color;
  const std::optional<AttributedString> string =
      AttributedString::create(units, attributes->attributes);
  if (!string) return Refuse(kCaller, "text that is too long");
  if (!port::text::draw_attributed_string_in_rect(*context_, *string, box,
                                                  port::text::CoordinateSpace::kFlipped)) {
    return Refuse(kCaller, "the platform refused the text");
  }
  return kOk;
}

uint32_t CAnnoDeviceContextQuartz::DrawRichText(const tagAnnoRectF& rect,
                                                const port::text::AttributedString* text) {
  constexpr char kCaller[] = "DrawRichText";
  if (text == nullptr) return kOk;  // no string: nothing to draw
  if (!context_) return NoContext(kCaller);
  const Rect box = RectFromEdges(rect);
  if (!box.is_finite()) return Refuse(kCaller, "a rectangle that is not finite");
  if (!(box.width > 0) || !(box.height > 0)) return kOk;
  // The dash belongs to the context and outlasts the stroke that set it; left in force, it would
  // break up lines drawn along with the text, such as an underline.
  if (!context_->set_line_dash(0, {})) return Refuse(kCaller, "the platform refused a solid line");
  if (!port::text::draw_attributed_string_in_rect(*context_, *text, box,
                                                  port::text::CoordinateSpace::kFlipped)) {
    return Refuse(kCaller, "the platform refused the text");
  }
  return kOk;
}

uint32_t CAnnoDeviceContextQuartz::DrawTextWithFormat(const tagAnnoRectF& rect,
                                                      const AnnoDCColor* color,
                                                      AnnoDCTextFormat* format,
                                                      const std::wstring& text) {
  if (text.empty()) return kOk;  // nothing to draw, even without a format
  if (format == nullptr) return Refuse("DrawTextWithFormat", "no text format");
  const tagAnnoRectF grown{rect.left, rect.top, rect.right + kFormatGrowRight,
                           rect.bottom + kFormatGrowDown};
  // A format without attributes passes null here, and DrawText refuses it.
  return DrawText(grown, color, format->attributes.get(), text);
}

std::unique_ptr<AnnoDCTextLayout> CAnnoDeviceContextQuartz::BuildTextLayout(
    CAnnoTextBox& box, const tagAnnoFontDescriptor& font, const tagAnnoParagraphFormat& paragraph,
    const std::u16string& units) {
  constexpr char kCaller[] = "CreateTextLayout";
  // Held by smart pointers throughout, so the early returns free what was made so far. Null tells
  // CreateTextLayout to give up.
  std::unique_ptr<AnnoDCTextAttributes> attributes(CreateTextAttributes(&font, &paragraph));
  if (!attributes) return nullptr;
  AddLineStyles(attributes->attributes, font.field24);
  std::optional<AttributedString> string = AttributedString::create(units, attributes->attributes);
  if (!string) return nullptr;
  const tagAnnoRectF text_rect = box.GetTextRect();
  const float width = Width(text_rect);
  if (!std::isfinite(width) || !std::isfinite(Height(text_rect)) ||
      !std::isfinite(text_rect.left) || !std::isfinite(text_rect.top)) {
    Refuse(kCaller, "a text rectangle that is not finite");
    return nullptr;
  }
  // Bounded in width alone: the text wraps at the rectangle's width and runs down as far as it
  // needs. Whether it is too tall shows afterwards, from the character rectangles.
  std::optional<LayoutManager> layout = LayoutManager::create(*string, width);
  if (!layout) {
    Refuse(kCaller, "the text could not be laid out");
    return nullptr;
  }

  double text_height = 0;
  if (!units.empty()) {
    // From the top of the first character to the bottom of the last: a first y of 0 and a last one
    // of 28 with height 14 make 42.
    text_height = layout->character_rects().back().y + layout->character_rects().back().height -
                  layout->character_rects().front().y;
    // A height of 0 is taken as the full rectangle, which makes the offset below 0 for each
    // alignment.
    if (text_height == 0) text_height = Height(text_rect);
  }
  double offset = 0;
  // 2 puts the text at the bottom, 1 in the middle, anything else at the top. For a rectangle 100
  // high and text 42 high the offsets are 58, 29 and 0. Text taller than the rectangle gives a
  // negative offset and starts above it.
  switch (box.GetVerticalAlignment()) {
    case 2: offset = Height(text_rect) - text_height; break;
    case 1: offset = (Height(text_rect) - text_height) / 2; break;
    default: break;
  }
  auto made = std::make_unique<AnnoDCTextLayout>();
  made->attributes = std::move(attributes);
  made->layout = std::move(layout);
  const auto moved = static_cast<float>(offset);
  made->origin = {text_rect.left, text_rect.top + moved};
  made->end = {text_rect.right, text_rect.bottom + moved};
  // Hands the character rectangles, moved by the origin, to the box. It must follow the setting of
  // origin and precede the return, because CreateTextLayout next asks the box whether it
  // overflows.
  MeasureTextLayout(&box, made.get());
  return made;
}

AnnoDCTextLayout* CAnnoDeviceContextQuartz::CreateTextLayout(CAnnoTextBox* text_box) {
  constexpr char kCaller[] = "CreateTextLayout";
  if (text_box == nullptr) return nullptr;
  CAnnoTextBox& box = *text_box;
  // A copy, so that sizes can be tried without changing the box; the box gets a new size through
  // SetFontDescriptor alone.
  CAnnoFontDescriptor font(box.GetFontDescriptor().Record());
  const tagAnnoParagraphFormat paragraph = box.GetParagraphFormat().Record();
  // Two ways of making text fit: a box with a size list keeps its bounds and steps down the font
  // size, the others keep the font size and grow in height.
  const bool fits_from_list = box.HasFontSizeList();
  const std::vector<uint8_t> sizes = fits_from_list ? UsableFontSizes(box) : std::vector<uint8_t>{};
  // Trials start with the last size and move to the front, so {10, 14, 18} is tried as 18, 14, 10.
  // With no usable size the index stays 0, which rules out stepping down, and the box's own font
  // size is used.
  size_t size_index = sizes.size();
  if (!sizes.empty()) {
    size_index = sizes.size() - 1;
    font.MutableRecord().size = sizes[size_index];
  }
  const std::u16string units = UnitsFromWide(box.GetText());
  if (!port::text::utf8_from_utf16(units)) {
    return RefuseHandle<AnnoDCTextLayout>(kCaller, "text that is not valid UTF-16");
  }
  // Each turn returns, lowers size_index or makes the box taller. The index stops at 0 and the
  // height at its limit, so the loop ends.
  for (;;) {
    std::unique_ptr<AnnoDCTextLayout> layout =
        BuildTextLayout(box, font.Record(), paragraph, units);
    if (!layout) return nullptr;
    if (fits_from_list) {
      if (box.IsOverflowing() && size_index > 0 && size_index < sizes.size()) {
        font.MutableRecord().size = sizes[--size_index];
        // The box is told of the smaller size before the next turn, so that its descriptor agrees
        // with the layout built from it.
        box.SetFontDescriptor(font);
        continue;
      }
      // Even the smallest size is too large. The layout is returned all the same, and the box
      // learns how much room the text takes.
      if (box.IsOverflowing()) ReportUsedTextRect(box);
      return layout.release();
    }
    if (box.IsOverflowing()) {
      // The next turn reads the text rectangle from the box again and lays the text out afresh.
      // The layout of this turn is freed at the end of its scope.
      if (GrowTextBox(box)) continue;
      ANNO_LOG_WARNING("[CAnnoDeviceContextQuartz::%s] text still overflows at the largest "
                       "height a text box grows to", kCaller);
      ReportUsedTextRect(box);
      return layout.release();
    }
    // Also runs when the text fitted at the first try, so a box that is too tall for its text is
    // shortened too.
    TrimGrownTextBox(box, layout->layout->default_line_height());
    return layout.release();
  }
}

uint32_t CAnnoDeviceContextQuartz::MeasureTextLayout(CAnnoTextBox* text_box,
                                                     AnnoDCTextLayout* layout) {
  if (text_box == nullptr) return kFailed;
  // Tested before the layout, so an empty text succeeds even with a null layout. The box's glyph
  // rectangles are then left as they were.
  if (text_box->GetText().empty()) return kOk;
  if (layout == nullptr || !layout->layout) return kFailed;
  const std::vector<port::gfx::Rect>& rects = layout->layout->character_rects();
  std::vector<tagAnnoRectF> glyphs;
  glyphs.reserve(rects.size());
  for (const port::gfx::Rect& r : rects) glyphs.push_back(Offset(r, layout->origin));
  // In the coordinates of the box and in the layout's order, which TrimGrownTextBox relies on when
  // it takes the last one as the end of the text.
  text_box->SetGlyphRects(std::move(glyphs));
  return kOk;
}

uint32_t CAnnoDeviceContextQuartz::DrawOverflowMark(CAnnoTextBox& box, const AnnoDCColor* color) {
  // At least 2, even if scaling would give less.
  const int32_t side = std::max(kOverflowSquareSide, DpiScaleInt(kOverflowSquareSide));
  const tagAnnoRectF bounds = box.GetBounds();
  const float x = (bounds.left + bounds.right) / 2;
  const float y = (bounds.top + bounds.bottom) / 2;
  const auto d = static_cast<float>(side);
  uint32_t result = kOk;
  // Three squares with gaps of their own width. For x 100 and d 2 they cover 96 to 98, 100 to 102
  // and 104 to 106.
  for (const float left : {x - 2 * d, x, x + 2 * d}) {
    const tagAnnoRectF square{left, y, left + d, y + d};
    // |= keeps an earlier failure while the remaining squares are still drawn.
    result |= FillRectangle(square, color);
    InvalidateDrawnRect(square, kMarkMargin);
  }
  return result;
}

uint32_t CAnnoDeviceContextQuartz::DrawTextLayout(CAnnoTextBox* text_box, const AnnoDCColor* color,
                                                  AnnoDCTextLayout* layout) {
  constexpr char kCaller[] = "DrawTextLayout";
  if (text_box == nullptr) return Refuse(kCaller, "no text box");
  if (text_box->GetText().empty()) return kOk;
  if (layout == nullptr || !layout->layout) return Refuse(kCaller, "no text layout");
  if (!context_) return NoContext(kCaller);
  context_->save_gstate();
  // A dash left by an earlier stroke must not reach lines drawn with the text. The saved state
  // gives it back afterwards.
  uint32_t result = context_->set_line_dash(0, {}) ? kOk : kFailed;
  const tagAnnoRectF text_rect = text_box->GetTextRect();
  const port::gfx::Rect used = layout->layout->used_rect();
  // Measured anew from the layout and the box's present rectangle. Text that is too wide or too
  // tall is not drawn in part: the mark stands in for the whole of it.
  if (used.width > Width(text_rect) || used.height > Height(text_rect)) {
    // The colour passed in is used for the mark alone; the text takes the colour that its
    // attributes had when the layout was built.
    result |= DrawOverflowMark(*text_box, color);
  } else if (!layout->layout->draw(*context_, {layout->origin.x, layout->origin.y},
                                   port::text::CoordinateSpace::kFlipped)) {
    result = Refuse(kCaller, "the platform refused the text");
  }
  // Reached on success and failure alike, so the saved state does not pile up in the context.
  if (!context_->restore_gstate()) result = kFailed;
  return result;
}

uint32_t CAnnoDeviceContextQuartz::DrawTextSelection(CAnnoTextBox* text_box) {
  constexpr char kCaller[] = "DrawTextSelection";
  if (text_box == nullptr) return Refuse(kCaller, "no text box");
  if (!context_) return NoContext(kCaller);
  std::vector<tagAnnoRectF> rects;
  text_box->GetSelectionRects(rects);
  const tagAnnoRectF text_rect = text_box->GetTextRect();
  // May be null when the colour cannot be made; FillRectangle then refuses, and ReleaseColor
  // accepts the null.
  AnnoDCColor* color = CreateColor(&kAnnoTextSelectionRgb, kAnnoTextSelectionAlpha);
  uint32_t result = kOk;
  for (tagAnnoRectF r : rects) {
    // r is a copy, so cutting it at the right edge does not change the list. Vertically nothing is
    // cut: a rectangle that reaches above or below the text area is left out whole.
    r.right = std::min(r.right, text_rect.right);
    if (!(r.top >= text_rect.top && r.bottom <= text_rect.bottom)) continue;
    result |= FillRectangle(r, color);
    InvalidateDrawnRect(r, kMarkMargin);
  }
  ReleaseColor(&color);
  return result;
}

uint32_t CAnnoDeviceContextQuartz::DrawTextCaret(CAnnoTextBox* text_box, AnnoDCTextLayout* layout) {
  constexpr char kCaller[] = "DrawTextCaret";
  if (text_box == nullptr) return Refuse(kCaller, "no text box");
  if (layout == nullptr || !layout->layout) return Refuse(kCaller, "no text layout");
  const LayoutManager& laid_out = *layout->layout;
  const std::u16string units = UnitsFromWide(text_box->GetText());
  // n counts UTF-16 units and k is the unit before which the caret stands, so k equal to n means
  // the end of the text.
  const size_t n = units.size();
  const size_t k = text_box->GetCaretIndex();
  const tagAnnoRectF text_rect = text_box->GetTextRect();
  const double line_height = laid_out.default_line_height();

  // The caret of an empty line: placed by the paragraph's alignment, on the line after the last
  // glyph or, with no glyph at all, where a first line starts.
  const auto empty_line = [&](bool after_last_glyph) {
    double x = 0;
    switch (text_box->GetParagraphFormat().Record().alignment) {
      // Half the caret's width is taken off to centre it: between 0 and 100 it covers 49 to 51.
      case kCodeCentred: x = (text_rect.left + text_rect.right) / 2 - 1; break;
      case kCodeLeft: x = text_rect.left; break;
      case kCodeRight: x = text_rect.right; break;
      default: break;
    }
    double top = text_rect.top;
    if (after_last_glyph) {
      // Reached with n of at least 1, since n - 1 would wrap around for an empty text. The origin
      // brings the layout's y into the box's coordinates.
      const double last_top = layout->origin.y + laid_out.bounding_rect_for_character(n - 1).y;
      // The last glyph's top is cut to a whole number first: 30.7 with a line height of 14 puts
      // the caret at 44.
      top = Truncated(last_top).value_or(0) + line_height;
    } else if (text_box->HasFontSizeList()) {
      // A box that picks from a size list has its first line centred in the height, so with a text
      // area from 0 to 100 and a line height of 20 the caret starts at 40.
      top = (text_rect.top + text_rect.bottom) / 2 - line_height / 2;
    }
    return tagAnnoRectF{static_cast<float>(x), static_cast<float>(top),
                        static_cast<float>(x) + kCaretWidth, static_cast<float>(top + line_height)};
  };

  tagAnnoRectF caret{};
  // Must come first: the branches after it read units[n - 1] or ask for character n - 1.
  if (n == 0) {
    caret = empty_line(false);
  } else if (k + 1 >= n && IsLineEnd(units[n - 1])) {
    // After a closing line end, as in "ab\n" with k at 3, the last line has no glyph to stand
    // beside, so the caret is placed from the line height.
    caret = empty_line(true);
  } else if (k < n) {
    const tagAnnoRectF glyph = Offset(laid_out.bounding_rect_for_character(k), layout->origin);
    // The caret stands at the left edge of the character it precedes. For "fi" with k at 1 and a
    // shared glyph from 10 to 18, the step below moves it from 10 to 14.
    float x = glyph.left;
    // The two letters share one ligature glyph: the caret goes between them.
    if (k >= 1 && units[k - 1] == kLetterF && JoinsAfterF(units[k])) x += Width(glyph) / 2;
    caret = {x, glyph.top, x + kCaretWidth, glyph.bottom};
  } else {
    // Past the last character there is no glyph to precede, so the caret takes the right edge of
    // the last one, with its top and bottom.
    const tagAnnoRectF last = Offset(laid_out.bounding_rect_for_character(n - 1), layout->origin);
    caret = {last.right, last.top, last.right + kCaretWidth, last.bottom};
  }
  // The caret is drawn whole or not at all. One outside the text rectangle is no failure: the
  // method answers 0 without drawing.
  const bool inside = caret.left >= text_rect.left && caret.right <= text_rect.right &&
                      caret.top >= text_rect.top && caret.bottom <= text_rect.bottom &&
                      caret.right <= text_box->GetBounds().right;
  if (!inside) return kOk;
  // Tested this late because placing the caret needs no context; a caret that is not shown
  // succeeds even without a bitmap.
  if (!context_) return NoContext(kCaller);
  constexpr uint32_t kBlack = 0;
  AnnoDCColor* color = CreateColor(&kBlack, 1.0f);
  const uint32_t result = FillRectangle(caret, color);
  InvalidateDrawnRect(caret, kMarkMargin);
  ReleaseColor(&color);
  return result;
}
