// A tool's style in device units: adopting host formats under the tool's scale, reading them back
// in host units, deriving the stroke style and packed fill colour, and the integer scaling routine.
#include "anno/tools/anno_tool_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"

namespace {

constexpr double kNearZero = 1e-6;
constexpr float kRoundHalf = 0.5f;
// The first values single precision cannot hold in the integer fields.
constexpr float kI32Limit = 2147483648.0f;  // 2^31
constexpr float kU32Limit = 4294967296.0f;  // 2^32
constexpr float kU8Limit = 256.0f;
constexpr uint32_t kMaxFontSize = 255;
constexpr float kAlphaToByte = 255.0f;
constexpr int32_t kFontKindDescriptor = 1;
constexpr int32_t kDashStyleLast = 5;
constexpr int32_t kJoinCapCount = 4;
constexpr uint32_t kDefaultJoinCap = 2;
// Counted in 16-bit units, including the one that holds the terminator.
constexpr size_t kFaceNameUnits = sizeof(tagAnnoFontDescriptor::face_name) / sizeof(uint16_t);

// Not-a-number fails both comparisons and so does not count as zero, which is why the callers test
// for finite values separately.
bool CountsAsZero(double v) { return v > -kNearZero && v < kNearZero; }

// Scaling by s changes nothing: s counts as 0 or 1, or is no number to scale by.
bool LeavesUnscaled(float s) {
  // The zero case also protects the divisions: a scale of 0 means unscaled, so nothing is ever
  // divided by it in MapRect, MapWidth or MapFontSize.
  return !std::isfinite(s) || CountsAsZero(s) || CountsAsZero(static_cast<double>(s) - 1.0);
}

// p rounded half away from zero into the i32 range.
int32_t RoundToI32(float p, bool& clamped) {
  // The cast at the end drops the fraction, so half is first added away from zero: 2.5 gives 3 and
  // -2.5 gives -3. The range checks must come before that cast, because converting a float the
  // integer cannot hold is undefined.
  p += p > 0 ? kRoundHalf : -kRoundHalf;
  if (std::isnan(p)) {
    clamped = true;
    return 0;
  }
  // The largest int32 itself becomes 2^31 as a float, so it lands here and is reported as clamped.
  if (p >= kI32Limit) {
    clamped = true;
    return std::numeric_limits<int32_t>::max();
  }
  if (p <= -kI32Limit) {
    // Exactly -2^31 fits the type, so it is returned without being reported as clamped.
    clamped = p < -kI32Limit;
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(p);
}

// p truncated into 0 .. limit − 1 (limit a power of two single precision holds exactly).
uint32_t TruncateToUnsigned(float p, float limit, bool& clamped) {
  if (!(p >= 0.0f)) {  // negative or not a number
    clamped = true;
    return 0;
  }
  if (p >= limit) {
    clamped = true;
    return static_cast<uint32_t>(limit - 1.0f);
  }
  return static_cast<uint32_t>(p);
}

uint32_t TruncateToU32(float p, bool& clamped) {
  // The upper end is handled here because TruncateToUnsigned cannot do it for this limit: in
  // single precision 2^32 - 1 rounds back to 2^32, which does not fit the result.
  if (p >= kU32Limit) {
    clamped = true;
    return std::numeric_limits<uint32_t>::max();
  }
  return TruncateToUnsigned(p, kU32Limit, clamped);
}

uint8_t TruncateToFontSize(float p, bool& clamped) {
  if (p >= kU8Limit) {
    clamped = true;
    return static_cast<uint8_t>(kMaxFontSize);
  }
  return static_cast<uint8_t>(TruncateToUnsigned(p, kU8Limit, clamped));
}

tagAnnoRect MapRect(const tagAnnoRect& r, float s, bool divide, bool& clamped) {
  if (LeavesUnscaled(s)) return r;
  // Each edge is rounded by itself, so a rectangle's width can change by rounding: at scale 1.5
  // the edges 1 and 2 become 2 and 3, a width of 1 rather than 1.5.
  auto map = [&](int32_t v) {
    const float value = static_cast<float>(v);
    return RoundToI32(divide ? value / s : value * s, clamped);
  };
  return {map(r.left), map(r.top), map(r.right), map(r.bottom)};
}

uint32_t MapWidth(uint32_t width, float s, bool divide, bool& clamped) {
  if (LeavesUnscaled(s)) return width;
  const float value = static_cast<float>(width);
  return TruncateToU32((divide ? value / s : value * s) + kRoundHalf, clamped);
}

uint8_t MapFontSize(uint8_t size, float s, bool divide, bool& clamped) {
  if (LeavesUnscaled(s)) return size;
  const float value = static_cast<float>(size);
  return TruncateToFontSize((divide ? value / s : value * s) + kRoundHalf, clamped);
}

// The descriptor parts a tool carries: size, the four fields after it and the face name.
void CopyCarriedFont(const tagAnnoFontDescriptor& from, tagAnnoFontDescriptor& to) {
  // The length field is not copied, so the target keeps its own.
  to.size = from.size;
  to.field12 = from.field12;
  to.field16 = from.field16;
  to.field20 = from.field20;
  to.field24 = from.field24;
  std::memcpy(to.face_name, from.face_name, sizeof(to.face_name));
}

// The carried parts of from (line, fill, font kind, font for kind 1) into to.
void CopyCarriedFormat(const tagAnnoToolFormat& from, tagAnnoToolFormat& to) {
  to.line = from.line;
  to.fill = from.fill;
  // The kind is copied in any case, but for other kinds the target's old descriptor stays behind,
  // so a descriptor means something only while the kind is 1.
  to.font.kind = from.font.kind;
  if (from.font.kind == kFontKindDescriptor)
    CopyCarriedFont(from.font.descriptor, to.font.descriptor);
}

bool EndsWithinFaceName(const uint16_t (&name)[kFaceNameUnits]) {
  return std::find(std::begin(name), std::end(name), uint16_t{0}) != std::end(name);
}

uint32_t JoinOrCap(int32_t value) {
  // Valid values 0 to 3 shift up to 1 to 4; anything else, negative values included, becomes 2.
  return value >= 0 && value < kJoinCapCount ? static_cast<uint32_t>(value) + 1 : kDefaultJoinCap;
}

}  // namespace

// Rounds half away from zero, so 5 by 1.5 gives 8 and -5 gives -8. A result out of range is
// clamped without any report to the caller.
int32_t ScaleIntByFactor(int32_t v, float f) {
  if (LeavesUnscaled(f)) return v;
  bool clamped = false;
  return RoundToI32(static_cast<float>(v) * f, clamped);
}

tagAnnoToolFormat AnnoEmptyToolFormat() {
  tagAnnoToolFormat format;
  // Clears every byte, padding included, before the two header lengths are filled in.
  std::memset(&format, 0, sizeof(format));
  format.line.header_length = sizeof(tagAnnoLineFormat);
  format.fill.header_length = sizeof(tagAnnoFillFormat);
  return format;
}

tagAnnoToolFormat AnnoSolidLineToolFormat(const AnnoSolidLine& line) {
  constexpr int32_t kLineKindColor = 1;
  // Fill and font stay zeroed, so the font kind is 0 and SetFormat skips its font handling for
  // such a format.
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  format.line.kind = kLineKindColor;
  tagAnnoColorLine& color_line = format.line.color_line;
  color_line.dash_style = 0;
  color_line.join = line.join;
  color_line.cap = line.cap;
  color_line.color = line.color;
  color_line.alpha = line.alpha;
  color_line.width = line.width;
  return format;
}

tagAnnoFontFormat AnnoToolFont(uint8_t size, std::u16string_view face) {
  tagAnnoFontFormat font{};
  font.kind = kFontKindDescriptor;
  tagAnnoFontDescriptor& descriptor = font.descriptor;
  descriptor.length = sizeof(tagAnnoFontDescriptor);
  descriptor.size = size;
  descriptor.field16 = 1.0f;
  // One unit is held back for the terminator, so a longer face name is cut.
  const size_t units = std::min(face.size(), kFaceNameUnits - 1);
  for (size_t i = 0; i < units; ++i) descriptor.face_name[i] = face[i];
  return font;
}

uint32_t AnnoPackColorForDrawing(uint32_t color, float alpha) {
  // Not-a-number would pass through clamp unchanged, and converting it to an integer is undefined,
  // so it is taken as fully transparent.
  const float bounded = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  const uint32_t alpha_byte = static_cast<uint32_t>(bounded * kAlphaToByte);
  const uint32_t red = color & 0xFF;
  const uint32_t green = (color >> 8) & 0xFF;
  const uint32_t blue = (color >> 16) & 0xFF;
  // The byte order is turned round, with red moving from the lowest byte to the highest and alpha
  // taking the lowest: colour 0x00332211 with alpha 0.5 gives 0x1122337F.
  return red << 24 | green << 16 | blue << 8 | alpha_byte;
}

// ---- CAnnoToolWithFormat ------------------------------------------------------------------------

CAnnoToolWithFormat::CAnnoToolWithFormat() : format_(AnnoEmptyToolFormat()) {}

// The hook that SetFormat calls last; its result becomes SetFormat's own.
uint32_t CAnnoToolWithFormat::OnFormatChanged(const tagAnnoRect&, const tagAnnoToolFormat&) {
  return 0;
}

uint32_t CAnnoToolWithFormat::SetScale(float) { return 0; }

float CAnnoToolWithFormat::GetWidthFactor() { return 1.0f; }

uint32_t CAnnoToolWithFormat::SetToolScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    ANNO_LOG_WARNING("[CAnnoToolWithFormat::SetToolScale] refused scale %g",
                     static_cast<double>(scale));
    return 1;
  }
  // Only the number is stored. The size, width and font size already held stay as scaled before,
  // so SetFormat has to follow: a width of 6 set at scale 2 is held as 12, and after a change to
  // scale 3 UnscaleRect would report 4.
  scale_ = scale;
  return 0;
}

uint32_t CAnnoToolWithFormat::SetFormat(const tagAnnoRect& size, const tagAnnoToolFormat& format) {
  // Tested before any member changes, so a refused format leaves the previous one whole and
  // OnFormatChanged is not called.
  if (!std::isfinite(format.line.color_line.alpha) ||
      !std::isfinite(format.fill.color_fill.alpha)) {
    ANNO_LOG_WARNING(
        "[CAnnoToolWithFormat::SetFormat] refused a format with an alpha that is not finite");
    return 1;
  }
  bool clamped = false;
  size_rect_ = MapRect(size, scale_, false, clamped);
  // This brings in the line width and font size still in host units; the lines below replace both
  // with scaled values.
  CopyCarriedFormat(format, format_);
  format_.line.color_line.width = MapWidth(format.line.color_line.width, scale_, false, clamped);
  if (format_.font.kind == kFontKindDescriptor) {
    tagAnnoFontDescriptor& font = format_.font.descriptor;
    font.size = MapFontSize(format.font.descriptor.size, scale_, false, clamped);
    if (!EndsWithinFaceName(font.face_name)) {
      ANNO_LOG_WARNING("[CAnnoToolWithFormat::SetFormat] face name without terminator, cut");
      font.face_name[kFaceNameUnits - 1] = 0;
    }
  }
  if (clamped) {
    ANNO_LOG_WARNING(
        "[CAnnoToolWithFormat::SetFormat] scaled by %g, values clamped to their fields",
        static_cast<double>(scale_));
  }
  // Has to follow the scaling above, because the stroke width is derived from the scaled line
  // width.
  stroke_style_ = DeriveStrokeStyle(format_.line);
  packed_fill_color_ =
      AnnoPackColorForDrawing(format_.fill.color_fill.color, format_.fill.color_fill.alpha);
  // An override receives the host's unscaled values, while the members already hold the scaled
  // ones.
  return OnFormatChanged(size, format);
}

// The round trip is not exact for small values: at scale 0.5 a width of 3 is stored as 2 and read
// back as 4. Parts that a tool does not carry keep what the caller's format held.
void CAnnoToolWithFormat::UnscaleRect(tagAnnoRect& size, tagAnnoToolFormat& format) const {
  bool clamped = false;
  size = MapRect(size_rect_, scale_, true, clamped);
  CopyCarriedFormat(format_, format);
  format.line.color_line.width = MapWidth(format_.line.color_line.width, scale_, true, clamped);
  if (format_.font.kind == kFontKindDescriptor) {
    format.font.descriptor.size = MapFontSize(format_.font.descriptor.size, scale_, true, clamped);
  }
  if (clamped) {
    ANNO_LOG_WARNING("[CAnnoToolWithFormat::UnscaleRect] divided by %g, values clamped",
                     static_cast<double>(scale_));
  }
}

void CAnnoToolWithFormat::CopyFormat(tagAnnoRect& size, tagAnnoToolFormat& format) const {
  // Handed out as stored, in device units, unlike UnscaleRect.
  size = size_rect_;
  CopyCarriedFormat(format_, format);
}

AnnoToolStrokeStyle CAnnoToolWithFormat::DeriveStrokeStyle(const tagAnnoLineFormat& line) {
  const tagAnnoColorLine& color_line = line.color_line;
  float factor = GetWidthFactor();
  // The width is divided by this factor, which subclasses may override, so zero and non-finite
  // values are replaced first.
  if (!std::isfinite(factor) || CountsAsZero(factor)) {
    ANNO_LOG_WARNING("[CAnnoToolWithFormat::DeriveStrokeStyle] width factor %g taken as 1",
                     static_cast<double>(factor));
    factor = 1.0f;
  }
  float width = static_cast<float>(color_line.width) / factor;
  const float display_scale = GetDpiScale().DisplayScale();
  // Cutting to a whole number here keeps the half added again below from rounding twice: width 5
  // at display scale 1.5 gives 3.83, cut to 3, and stays 3, whereas uncut it would end as 4.
  if (!LeavesUnscaled(display_scale)) width = std::trunc(width / display_scale + kRoundHalf);
  bool clamped = false;
  AnnoToolStrokeStyle style;
  style.width = TruncateToU32(width + kRoundHalf, clamped);
  style.color = AnnoPackColorForDrawing(color_line.color, color_line.alpha);
  style.dash = color_line.dash_style >= 1 && color_line.dash_style <= kDashStyleLast
                   ? static_cast<uint32_t>(color_line.dash_style)
                   : 0;
  style.join = JoinOrCap(color_line.join);
  style.start_cap = JoinOrCap(color_line.cap);
  // The line format has a single cap value, so both ends get the same one.
  style.end_cap = style.start_cap;
  return style;
}
