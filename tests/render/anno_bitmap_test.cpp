// Tests of bitmaps: sizes and format codes, row copies read back against hand-written bytes (with
// and without row padding), refused outside sizes, strides and formats, PNG round trips of drawn
// pixels, and the atomic reference count that destroys a bitmap exactly once.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/anno_ref_ptr.h"
#include "port/gfx/bitmap_context.h"
#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"
#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_canvas_capturer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Image;
using port::gfx::PixelFormat;
using port::gfx::Rect;

// Fill byte for memory that a call must leave alone. It is neither 0 nor 255, the values the solid
// test colours produce, so a stray write shows up.
constexpr uint8_t kUntouched = 0xA5;
constexpr uint32_t kUntouchedSize = 0xDEADBEEF;

// A bitmap held by its first reference, or nothing.
CAnnoRefPtr<CAnnoBitmap> Hold(CAnnoBitmap* bitmap) {
  // A new bitmap starts at count 0 (the reference count test below checks this), so this AddRef
  // makes it 1 and the pointer's own release is the one that destroys the bitmap.
  return CAnnoRefPtr<CAnnoBitmap>::AddRef(bitmap);
}

// A function that returns a value cannot use ASSERT_*, so a failed Create is only recorded here
// and the result is an empty pointer. Callers test it with ASSERT_TRUE before using it.
CAnnoRefPtr<CAnnoBitmap> MakeContextBitmap(int32_t width, int32_t height, uint32_t format) {
  CAnnoBitmap* bitmap = nullptr;
  EXPECT_EQ(CAnnoBitmapQuartz::Create(AnnoPackSize(width, height), format, &bitmap), 0u);
  return Hold(bitmap);
}

// What CopyPixels handed out, or nothing when it failed.
struct Copied {
  // 0 means success, as in the render calls themselves.
  uint32_t result;
  Bytes bytes;
};

// The call hands its buffer over through the unique_ptr; the bytes are copied into a vector so
// that tests can compare them with ==. On failure the buffer is not read at all, since it is still
// null.
Copied CopyOut(CAnnoBitmap& bitmap) {
  std::unique_ptr<uint8_t[]> buffer;
  uint32_t size = 0;
  const uint32_t result = bitmap.CopyPixels(buffer, size);
  if (result != 0) return {result, {}};
  return {result, Bytes(buffer.get(), buffer.get() + size)};
}

// Same steps as CopyOut, but the size here is the length of the PNG data, which has no fixed
// relation to width x height x 4.
Copied EncodeOut(CAnnoBitmap& bitmap) {
  std::unique_ptr<uint8_t[]> buffer;
  uint32_t size = 0;
  const uint32_t result = bitmap.EncodePng(buffer, size);
  if (result != 0) return {result, {}};
  return {result, Bytes(buffer.get(), buffer.get() + size)};
}

// The fixture supplies logs(), which the refusal tests clear before each case and search after it.
class BitmapTest : public port::test::PortTest {};

// ---- Sizes and format codes ----------------------------------------------------------------

struct SizeCase {
  int32_t width;
  int32_t height;
  uint32_t format;
  // Width x height x 4 with no row padding, for example 3 x 7 x 4 = 84.
  uint32_t copied_bytes;
};

TEST_F(BitmapTest, ContextBitmap_ReportsPackedSizeFormatAndCopySize) {
  const SizeCase cases[] = {
      {100, 50, kAnnoPixelFormatBgra, 20000},
      {100, 50, kAnnoPixelFormatRgba, 20000},
      {1, 1, kAnnoPixelFormatBgra, 4},
      {3, 7, kAnnoPixelFormatRgba, 84},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
    CAnnoRefPtr<CAnnoBitmap> bitmap = MakeContextBitmap(c.width, c.height, c.format);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Kind(), kAnnoBitmapKindContext);
    const uint64_t packed = bitmap->GetSize();
    // The packed value is taken apart by hand here rather than with AnnoPackedWidth, so a matching
    // mistake in the packing helpers would not cancel out.
    EXPECT_EQ(packed & 0xFFFFFFFFu, static_cast<uint64_t>(c.width));
    EXPECT_EQ(packed >> 32, static_cast<uint64_t>(c.height));
    EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
    EXPECT_NE(bitmap->GetNativeHandle(), nullptr);
    EXPECT_EQ(CopyOut(*bitmap).bytes.size(), c.copied_bytes);
  }
}

TEST_F(BitmapTest, PackedSize_HoldsWidthLowAndHeightHigh) {
  // 100 is 0x64 and lands in the low half; 50 is 0x32 and lands in the high half.
  EXPECT_EQ(AnnoPackSize(100, 50), 0x0000003200000064u);
  EXPECT_EQ(AnnoPackedWidth(0x0000003200000064u), 100);
  EXPECT_EQ(AnnoPackedHeight(0x0000003200000064u), 50);
  // Each half reads back as a signed 32-bit number: all ones gives -1, and the neighbouring half
  // does not affect it. The refusal tests depend on this to pass negative sides through a packed
  // size.
  EXPECT_EQ(AnnoPackedWidth(0x00000001FFFFFFFFu), -1);
  EXPECT_EQ(AnnoPackedHeight(0xFFFFFFFE00000001u), -2);
}

TEST_F(BitmapTest, ImageBitmap_ReportsTheCodeOfEachPlatformFormat) {
  struct FormatCase {
    PixelFormat platform;
    uint32_t code;
  };
  // Byte order alone decides the code: the format that skips alpha reports the same code as the
  // premultiplied one with the same order.
  const FormatCase cases[] = {
      {PixelFormat::kPremultipliedFirst32Little, kAnnoPixelFormatBgra},
      {PixelFormat::kNoneSkipFirst32Little, kAnnoPixelFormatBgra},
      {PixelFormat::kPremultipliedLast32Big, kAnnoPixelFormatRgba},
  };
  // 24 zero bytes for 2 x 3 pixels; only the format and size are examined, so the content does not
  // matter.
  const Bytes pixels(2 * 3 * 4, 0);
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    std::optional<Image> image = Image::create(2, 3, 8, c.platform, pixels);
    ASSERT_TRUE(image);
    CAnnoBitmap* raw = nullptr;
    ASSERT_EQ(CAnnoBitmapCGImage::Create(*image, &raw), 0u);
    CAnnoRefPtr<CAnnoBitmap> bitmap = Hold(raw);
    EXPECT_EQ(bitmap->Kind(), kAnnoBitmapKindImage);
    EXPECT_EQ(bitmap->GetPixelFormat(), c.code);
    EXPECT_EQ(bitmap->GetSize(), AnnoPackSize(2, 3));
  }
}

// ---- Row copies ------------------------------------------------------------------------------

// A 2 x 2 bitmap with the bottom-left pixel filled: y-up drawing lands in the last memory row.
TEST_F(BitmapTest, CopyPixels_ReadsDrawnPixelsInTheBitmapsByteOrder) {
  // The same drawing is expected as two different byte sequences, because CopyPixels keeps the
  // bitmap's own order instead of converting to a common one.
  struct DrawCase {
    uint32_t format;
    Bytes expected;  // rows top to bottom, four bytes per pixel in the format's order
  };
  const DrawCase cases[] = {
      {kAnnoPixelFormatBgra, {0, 0, 0, 0, 0, 0, 0, 0,         // top row: untouched
                              0, 0, 255, 255, 0, 0, 0, 0}},   // bottom row: red in B, G, R, A
      {kAnnoPixelFormatRgba, {0, 0, 0, 0, 0, 0, 0, 0,
                              255, 0, 0, 255, 0, 0, 0, 0}},   // red in R, G, B, A
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.format);
    CAnnoRefPtr<CAnnoBitmap> bitmap = MakeContextBitmap(2, 2, c.format);
    ASSERT_TRUE(bitmap);
    // The context is shared with the bitmap, not copied, so what is drawn through it appears in
    // the later CopyPixels.
    std::shared_ptr<BitmapContext> context = bitmap->RetainBitmapContext();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->set_fill_color(Color{1, 0, 0, 1}));
    // With y pointing up, y = 0 is the last of the two memory rows. Rows are 8 bytes long, so the
    // filled pixel occupies bytes 8 to 11 of the copy.
    ASSERT_TRUE(context->fill_rect(Rect{0, 0, 1, 1}));
    const Copied copied = CopyOut(*bitmap);
    ASSERT_EQ(copied.result, 0u);
    EXPECT_EQ(copied.bytes, c.expected);
  }
}

// Rows 12 bytes long, 4 of them padding: the copy has 8-byte rows and none of the padding.
TEST_F(BitmapTest, CopyPixels_DropsRowPaddingOfACallerMemoryContext) {
  // Two pixels of 4 bytes plus 4 bytes of padding.
  constexpr size_t kStride = 12;
  // Outside the pixel values 1 to 24, so a padding byte that slipped into the copy would be
  // recognisable.
  constexpr uint8_t kPad = 0xEE;
  // Declared before the context that uses it, so it is destroyed after both the context and the
  // bitmap. Keep that order: the context works on this caller-owned memory.
  alignas(4) uint8_t memory[3 * kStride] = {
      1,  2,  3,  4,  5,  6,  7,  8,  kPad, kPad, kPad, kPad,
      9,  10, 11, 12, 13, 14, 15, 16, kPad, kPad, kPad, kPad,
      17, 18, 19, 20, 21, 22, 23, 24, kPad, kPad, kPad, kPad,
  };
  std::shared_ptr<BitmapContext> context = BitmapContext::create_with_data(
      memory, 2, 3, kStride, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(context);
  CAnnoBitmap* raw = nullptr;
  // Wraps an existing context, which is the way to get a bitmap with a chosen stride; Create takes
  // only a size and a format.
  ASSERT_EQ(CAnnoBitmapQuartz::CreateForContext(context, &raw), 0u);
  CAnnoRefPtr<CAnnoBitmap> bitmap = Hold(raw);

  const Copied copied = CopyOut(*bitmap);
  ASSERT_EQ(copied.result, 0u);
  const Bytes expected = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                          13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  EXPECT_EQ(copied.bytes, expected);
}

// ---- Capture frames --------------------------------------------------------------------------

TEST_F(BitmapTest, FillContent_WritesPackedRowsAsBlueGreenRedWhateverTheBitmapsOrder) {
  // A red pixel bottom left, a green one top right; the frame's format is bytes B, G, R, unused.
  const Bytes expected = {0, 0, 0,   0,   0, 255, 0, 255,   // top row
                          0, 0, 255, 255, 0, 0,   0, 0};    // bottom row
  // One expected array serves both formats: unlike CopyPixels, FillContent converts, so red and
  // blue must be swapped for the RGBA bitmap.
  for (const uint32_t format : {kAnnoPixelFormatBgra, kAnnoPixelFormatRgba}) {
    SCOPED_TRACE(format);
    CAnnoRefPtr<CAnnoBitmap> bitmap = MakeContextBitmap(2, 2, format);
    std::shared_ptr<BitmapContext> context = bitmap->RetainBitmapContext();
    ASSERT_TRUE(context->set_fill_color(Color{1, 0, 0, 1}));
    ASSERT_TRUE(context->fill_rect(Rect{0, 0, 1, 1}));
    ASSERT_TRUE(context->set_fill_color(Color{0, 1, 0, 1}));
    // The pixel at x = 1, y = 1 is in the top memory row, bytes 4 to 7, and green there reads 0,
    // 255, 0, 255.
    ASSERT_TRUE(context->fill_rect(Rect{1, 1, 1, 1}));
    // 16 bytes for the 2 x 2 pixels and 4 more as a guard behind them.
    Bytes block(20, kUntouched);
    tagAnnoContent frame{block.data(), 0, block.size(), 0, 0, 0, 0};
    ASSERT_EQ(bitmap->FillContent(&frame), 0u);
    // The comparison includes each fourth byte too: 255 where a pixel was painted and 0 where none
    // was.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 16), expected);
    EXPECT_EQ(block[16], kUntouched);  // nothing beyond the rows
    EXPECT_EQ(frame.length, 16u);
    EXPECT_EQ(frame.format, kAnnoContentFormatBgrx);
    EXPECT_EQ(frame.width, 2u);
    EXPECT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.bytes_per_row, 8u);
    // Capacity still describes the block, while length has become the 16 bytes in use.
    EXPECT_EQ(frame.capacity, 20u);
  }
}

TEST_F(BitmapTest, FillContent_RefusesFramesTooSmallOrWithoutBlockAndLeavesThemAlone) {
  CAnnoRefPtr<CAnnoBitmap> bitmap = MakeContextBitmap(2, 2, kAnnoPixelFormatBgra);
  // One byte less than the 2 x 2 x 4 = 16 that the bitmap needs, the closest size that must be
  // refused.
  Bytes block(15, kUntouched);
  // The fields start at 3 and 9, values that a successful fill would replace with 16, 2 or 8, so a
  // partly written record is noticed.
  tagAnnoContent small{block.data(), 3, block.size(), 9, 9, 9, 9};
  EXPECT_EQ(bitmap->FillContent(&small), 1u);
  EXPECT_EQ(block, Bytes(15, kUntouched));
  EXPECT_EQ(small.length, 3u);
  EXPECT_EQ(small.format, 9u);
  // The capacity of 64 would be enough, which leaves the null data pointer as the reason for the
  // refusal.
  tagAnnoContent blockless{nullptr, 0, 64, 0, 0, 0, 0};
  EXPECT_EQ(bitmap->FillContent(&blockless), 1u);
  EXPECT_EQ(bitmap->FillContent(nullptr), 1u);
  // The image kind has no frames to fill.
  const Bytes pixels(4, 0);
  CAnnoBitmap* raw = nullptr;
  ASSERT_EQ(CAnnoBitmapCGImage::CreateFromPixels(1, 1, 4, kAnnoPixelFormatBgra, pixels.data(), 4, &raw), 0u);
  // 16 bytes are more than the 4 that a 1 x 1 picture needs, so the refusal comes from the
  // bitmap's kind and not from the size.
  Bytes image_block(16, kUntouched);
  tagAnnoContent frame{image_block.data(), 0, image_block.size(), 0, 0, 0, 0};
  // The temporary pointer keeps the bitmap alive until the end of this statement and then drops
  // it, so raw must not be used afterwards.
  EXPECT_EQ(Hold(raw)->FillContent(&frame), 1u);
}

TEST_F(BitmapTest, ImageFromPaddedPixels_CopiesBackPackedInItsOwnFormat) {
  // Two rows of two pixels, 10 bytes apart; the last row carries no padding.
  const Bytes pixels = {10, 20, 30, 40, 50, 60, 70, 80, 0xEE, 0xEE,
                        90, 91, 92, 93, 94, 95, 96, 97};
  // The 16 pixel bytes in their original order. They are the same for both formats, because the
  // format only labels the bytes and the copy does not swap them.
  const Bytes expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 91, 92, 93, 94, 95, 96, 97};
  for (uint32_t format : {kAnnoPixelFormatBgra, kAnnoPixelFormatRgba}) {
    SCOPED_TRACE(format);
    CAnnoBitmap* raw = nullptr;
    // The size passed is 18 bytes: one full stride of 10 plus the 8 pixel bytes of the last row.
    ASSERT_EQ(CAnnoBitmapCGImage::CreateFromPixels(2, 2, 10, format, pixels.data(), pixels.size(),
                                                   &raw),
              0u);
    CAnnoRefPtr<CAnnoBitmap> bitmap = Hold(raw);
    EXPECT_EQ(bitmap->GetPixelFormat(), format);
    const Copied copied = CopyOut(*bitmap);
    ASSERT_EQ(copied.result, 0u);
    EXPECT_EQ(copied.bytes, expected);
  }
}

// ---- Refused outside values ---------------------------------------------------------------

TEST_F(BitmapTest, ContextCreate_RefusesBadSizesAndFormatsWithoutTouchingTheOutput) {
  struct CreateCase {
    const char* name;
    uint64_t packed_size;
    uint32_t format;
  };
  // The sides cover zero, negative, one past the limit, and the 32-bit maximum, whose byte count
  // (about 2 to the 64th) no signed 64-bit number can hold.
  const CreateCase cases[] = {
      {"zero width", AnnoPackSize(0, 10), kAnnoPixelFormatBgra},
      {"zero height", AnnoPackSize(10, 0), kAnnoPixelFormatBgra},
      {"negative width", AnnoPackSize(-1, 10), kAnnoPixelFormatBgra},
      {"negative height", AnnoPackSize(10, std::numeric_limits<int32_t>::min()),
       kAnnoPixelFormatRgba},
      {"width above the limit", AnnoPackSize(port::gfx::kMaxBitmapSide + 1, 1),
       kAnnoPixelFormatBgra},
      {"largest sides", AnnoPackSize(std::numeric_limits<int32_t>::max(),
                                     std::numeric_limits<int32_t>::max()),
       kAnnoPixelFormatBgra},
      {"format 0", AnnoPackSize(10, 10), kAnnoPixelFormatUnknown},
      {"format 3", AnnoPackSize(10, 10), 3},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the message found below was logged by this call and not by an
    // earlier one.
    logs().clear();
    // A made-up address that is only compared, never dereferenced. Being non-null, it also reveals
    // a failed call that resets the output to null.
    auto* const kSentinel = reinterpret_cast<CAnnoBitmap*>(uintptr_t{0x1234});
    CAnnoBitmap* bitmap = kSentinel;
    EXPECT_EQ(CAnnoBitmapQuartz::Create(c.packed_size, c.format, &bitmap), 1u);
    EXPECT_EQ(bitmap, kSentinel);
    EXPECT_TRUE(logs().contains("[CAnnoBitmapQuartz::Create]")) << logs().text();
  }
  // Size and format are valid here, so only the missing output pointer can cause the refusal.
  EXPECT_EQ(CAnnoBitmapQuartz::Create(AnnoPackSize(1, 1), kAnnoPixelFormatBgra, nullptr), 1u);
  CAnnoBitmap* bitmap = nullptr;
  EXPECT_EQ(CAnnoBitmapQuartz::CreateForContext(nullptr, &bitmap), 1u);
  EXPECT_EQ(bitmap, nullptr);
}

TEST_F(BitmapTest, ImageFromPixels_RefusesBadSizesStridesAndFormats) {
  // 64 bytes are ample for the valid shape, 2 x 2 with a stride of 8, which needs 16; the cases
  // change values around that shape.
  const Bytes pixels(64, 0x11);
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct PixelsCase {
    const char* name;
    int64_t width;
    int64_t height;
    int64_t bytes_per_row;
    uint32_t format;
    // The length the caller claims, separate from the real buffer: the null pointer case still
    // claims 64 bytes.
    uint64_t pixel_bytes;
    bool null_pixels;
  };
  // Some values are chosen for the arithmetic. A width of 2 to the 40th would become 0 if cut to
  // 32 bits, the largest stride times 4 rows overflows 64 bits, and the byte-short case offers 19
  // where 12 + 8 = 20 are needed.
  const PixelsCase cases[] = {
      {"zero width", 0, 2, 8, kAnnoPixelFormatBgra, 64, false},
      {"negative width", -2, 2, 8, kAnnoPixelFormatBgra, 64, false},
      {"zero height", 2, 0, 8, kAnnoPixelFormatBgra, 64, false},
      {"negative height", 2, -1, 8, kAnnoPixelFormatBgra, 64, false},
      {"width beyond i32", int64_t{1} << 40, 1, 8, kAnnoPixelFormatBgra, 64, false},
      {"zero stride", 2, 2, 0, kAnnoPixelFormatBgra, 64, false},
      {"negative stride", 2, 2, -8, kAnnoPixelFormatBgra, 64, false},
      {"stride shorter than a row", 2, 2, 7, kAnnoPixelFormatBgra, 64, false},
      {"stride times height overflows", 2, 4, kMax, kAnnoPixelFormatBgra, 64, false},
      {"one byte short", 2, 2, 12, kAnnoPixelFormatBgra, 12 + 8 - 1, false},
      {"no pixel bytes", 2, 2, 8, kAnnoPixelFormatBgra, 0, false},
      {"null pixels", 2, 2, 8, kAnnoPixelFormatBgra, 64, true},
      {"format 0", 2, 2, 8, kAnnoPixelFormatUnknown, 64, false},
      {"format 7", 2, 2, 8, 7, 64, false},
  };
  for (const PixelsCase& c : cases) {
    SCOPED_TRACE(c.name);
    logs().clear();
    auto* const kSentinel = reinterpret_cast<CAnnoBitmap*>(uintptr_t{0x1234});
    CAnnoBitmap* bitmap = kSentinel;
    EXPECT_EQ(CAnnoBitmapCGImage::CreateFromPixels(c.width, c.height, c.bytes_per_row, c.format,
                                                   c.null_pixels ? nullptr : pixels.data(),
                                                   c.pixel_bytes, &bitmap),
              1u);
    EXPECT_EQ(bitmap, kSentinel);
    EXPECT_TRUE(logs().contains("[CAnnoBitmapCGImage::CreateFromPixels]")) << logs().text();
  }
}

TEST_F(BitmapTest, ImageFromPixels_AcceptsRowsThatExactlyFill) {
  // Exactly the 20 bytes needed, the counterpart of the refused 19-byte case above: the last row
  // does not have to carry its padding.
  const Bytes pixels(12 + 8, 0x22);  // first row padded to 12 bytes, last row 8
  CAnnoBitmap* raw = nullptr;
  ASSERT_EQ(CAnnoBitmapCGImage::CreateFromPixels(2, 2, 12, kAnnoPixelFormatBgra, pixels.data(),
                                                 pixels.size(), &raw),
            0u);
  CAnnoRefPtr<CAnnoBitmap> bitmap = Hold(raw);
  EXPECT_EQ(CopyOut(*bitmap).bytes, Bytes(16, 0x22));
}

// ---- No platform object -------------------------------------------------------------------

class HandlelessContextBitmap : public CAnnoBitmapQuartz {
 public:
  // Goes straight to the constructor, because CreateForContext refuses a null context and so
  // cannot produce this state.
  HandlelessContextBitmap() : CAnnoBitmapQuartz(nullptr) {}
};
class HandlelessImageBitmap : public CAnnoBitmapCGImage {
 public:
  HandlelessImageBitmap() : CAnnoBitmapCGImage(std::nullopt) {}
};

TEST_F(BitmapTest, WithoutPlatformObject_EveryOperationFailsAndLeavesOutputsAlone) {
  // Held through the base type, so the same checks run on both kinds through the common interface.
  CAnnoRefPtr<CAnnoBitmap> bitmaps[] = {Hold(new HandlelessContextBitmap),
                                        Hold(new HandlelessImageBitmap)};
  for (CAnnoRefPtr<CAnnoBitmap>& bitmap : bitmaps) {
    SCOPED_TRACE(bitmap->Kind());
    EXPECT_EQ(bitmap->GetNativeHandle(), nullptr);
    // A size of 0 x 0, which packs to 0.
    EXPECT_EQ(bitmap->GetSize(), 0u);
    EXPECT_EQ(bitmap->GetPixelFormat(), kAnnoPixelFormatUnknown);
    EXPECT_FALSE(bitmap->SnapshotImage());
    EXPECT_EQ(bitmap->RetainBitmapContext(), nullptr);
    EXPECT_EQ(bitmap->FillContent(nullptr), 1u);

    auto sentinel = std::make_unique<uint8_t[]>(1);
    sentinel[0] = kUntouched;
    // CopyPixels and EncodePng receive the unique_ptr by reference and could replace the buffer.
    // The address reveals a replacement, and the byte inside reveals a write into the old buffer.
    uint8_t* const sentinel_address = sentinel.get();
    uint32_t size = kUntouchedSize;
    EXPECT_EQ(bitmap->CopyPixels(sentinel, size), 1u);
    EXPECT_EQ(bitmap->EncodePng(sentinel, size), 1u);
    EXPECT_EQ(sentinel.get(), sentinel_address);
    EXPECT_EQ(sentinel[0], kUntouched);
    EXPECT_EQ(size, kUntouchedSize);
  }
}

// ---- PNG ----------------------------------------------------------------------------------

// Straight-alpha PNG bytes premultiply back exactly: port/gfx rounds both ways so that a
// premultiplied channel survives the trip, hence no tolerance.
constexpr int kPngRoundTripTolerance = 0;

// The picture as B, G, R, A bytes, whatever the bitmap's own order.
Bytes AsBgra(const Bytes& pixels, uint32_t format) {
  Bytes bgra = pixels;
  if (format == kAnnoPixelFormatRgba) {
    // Swapping the first and third byte turns red {255, 0, 0, 255} into {0, 0, 255, 255}. The
    // bound is written i + 3 < size because size - 3 would wrap around for an empty vector.
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  }
  return bgra;
}

void ExpectSamePixels(const Bytes& actual, const Bytes& expected) {
  // Checked first so that the loop can index both vectors with one counter. A failed ASSERT leaves
  // only this function, and the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // Stops at the first difference, so a wrong picture gives one message instead of one per byte.
    // Byte 5, for instance, is reported as pixel 1, channel 1.
    ASSERT_LE(std::abs(int{actual[i]} - int{expected[i]}), kPngRoundTripTolerance)
        << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << ")";
  }
}

// Overlaps an opaque, a half transparent and a quarter transparent shape, so the picture holds
// blended, premultiplied values and not just solid colours. On the 6 x 5 bitmap the later shapes
// reach past the edges.
void DrawSample(BitmapContext& context) {
  ASSERT_TRUE(context.set_fill_color(Color{1, 0, 0, 1}));
  ASSERT_TRUE(context.fill_rect(Rect{0, 0, 5, 4}));
  ASSERT_TRUE(context.set_fill_color(Color{0, 0.5, 1, 0.5}));
  ASSERT_TRUE(context.fill_rect(Rect{3, 2, 6, 5}));
  ASSERT_TRUE(context.set_fill_color(Color{0.2, 0.9, 0.1, 0.25}));
  context.begin_path();
  ASSERT_TRUE(context.add_ellipse_in_rect(Rect{1, 1, 7, 6}));
  ASSERT_TRUE(context.fill_path());
}

TEST_F(BitmapTest, EncodePng_OfADrawnContextDecodesToTheSamePixels) {
  for (uint32_t format : {kAnnoPixelFormatBgra, kAnnoPixelFormatRgba}) {
    SCOPED_TRACE(format);
    CAnnoRefPtr<CAnnoBitmap> bitmap = MakeContextBitmap(9, 8, format);
    ASSERT_TRUE(bitmap);
    DrawSample(*bitmap->RetainBitmapContext());
    const Copied drawn = CopyOut(*bitmap);
    ASSERT_EQ(drawn.result, 0u);

    const Copied png = EncodeOut(*bitmap);
    ASSERT_EQ(png.result, 0u);
    // A PNG begins with an 8-byte signature, so anything useful must be longer than that.
    ASSERT_GT(png.bytes.size(), 8u);
    const std::optional<Image> decoded = port::gfx::decode_png(png.bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 9);
    EXPECT_EQ(decoded->height(), 8);
    // The decoder's order is BGRA whatever order was encoded. This must hold before the
    // comparison, which brings the drawn bytes into the same order with AsBgra.
    ASSERT_EQ(decoded->pixel_format(), PixelFormat::kPremultipliedFirst32Little);
    ExpectSamePixels(decoded->copy_pixels(), AsBgra(drawn.bytes, format));
  }
}

TEST_F(BitmapTest, EncodePng_OfAnImageDecodesToTheSamePixels) {
  CAnnoRefPtr<CAnnoBitmap> drawn = MakeContextBitmap(6, 5, kAnnoPixelFormatBgra);
  ASSERT_TRUE(drawn);
  DrawSample(*drawn->RetainBitmapContext());
  std::optional<Image> snapshot = drawn->SnapshotImage();
  ASSERT_TRUE(snapshot);
  CAnnoBitmap* raw = nullptr;
  // Builds the second kind of bitmap from the first one's snapshot, so EncodePng runs on an image
  // instead of a context.
  ASSERT_EQ(CAnnoBitmapCGImage::Create(*snapshot, &raw), 0u);
  CAnnoRefPtr<CAnnoBitmap> image = Hold(raw);

  const Copied png = EncodeOut(*image);
  ASSERT_EQ(png.result, 0u);
  const std::optional<Image> decoded = port::gfx::decode_png(png.bytes);
  ASSERT_TRUE(decoded);
  ExpectSamePixels(decoded->copy_pixels(), CopyOut(*image).bytes);
  // Compares image and context directly, which separates a loss in the snapshot from one in the
  // PNG trip checked just above. Both are BGRA, so no swap is needed.
  ExpectSamePixels(CopyOut(*image).bytes, CopyOut(*drawn).bytes);
}

// ---- Reference count ----------------------------------------------------------------------

class CountedBitmap : public CAnnoBitmapQuartz {
 public:
  // Has a real 1 x 1 context, so it is a complete bitmap whose only addition is the report of its
  // destruction.
  explicit CountedBitmap(std::atomic<int>& destroyed)
      : CAnnoBitmapQuartz(BitmapContext::create(1, 1, PixelFormat::kPremultipliedFirst32Little)),
        destroyed_(destroyed) {}
  ~CountedBitmap() override { destroyed_.fetch_add(1); }

 private:
  // A reference to a counter owned by the test, because it has to be read after the bitmap is
  // gone.
  std::atomic<int>& destroyed_;
};

TEST_F(BitmapTest, RefCount_LastReleaseDestroysOnceAndStrayReleasesAreRefused) {
  std::atomic<int> destroyed{0};
  // Kept as a raw pointer: a CAnnoRefPtr would add and drop references of its own and disturb the
  // counts checked here.
  auto* bitmap = new CountedBitmap(destroyed);
  EXPECT_EQ(bitmap->RefCount(), 0);
  EXPECT_EQ(bitmap->ReleaseRef(), 0);  // nothing to drop: refused, not destroyed
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_TRUE(logs().contains("[CAnnoBitmap::ReleaseRef]")) << logs().text();

  EXPECT_EQ(bitmap->AddRef(), 1);
  EXPECT_EQ(bitmap->AddRef(), 2);
  EXPECT_EQ(bitmap->ReleaseRef(), 1);
  EXPECT_EQ(destroyed.load(), 0);
  // This release destroys the bitmap, so from here on only the counter may be read.
  EXPECT_EQ(bitmap->ReleaseRef(), 0);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(BitmapTest, RefCount_TwoThreadsDroppingTogetherDestroyExactlyOnce) {
  constexpr int kRounds = 2000;
  constexpr int kHoldersPerThread = 3;
  std::atomic<int> destroyed{0};
  for (int round = 0; round < kRounds; ++round) {
    auto* bitmap = new CountedBitmap(destroyed);
    // All six references are taken before the threads start, so the count can only fall while they
    // run and reaches 0 once.
    for (int i = 0; i < 2 * kHoldersPerThread; ++i) bitmap->AddRef();
    std::atomic<int> ready{0};
    auto drop = [&] {
      ready.fetch_add(1);
      // Each thread spins until the other has arrived, so that their releases overlap as closely
      // as possible; without this the first could finish before the second starts.
      while (ready.load() < 2) {
      }
      for (int i = 0; i < kHoldersPerThread; ++i) bitmap->ReleaseRef();
    };
    std::thread first(drop);
    std::thread second(drop);
    first.join();
    second.join();
    // Read after both joins, when no release is still running. Comparing with round + 1 catches a
    // bitmap that was never destroyed as well as one destroyed twice.
    ASSERT_EQ(destroyed.load(), round + 1);
  }
}

TEST_F(BitmapTest, RetainedContext_OutlivesItsBitmap) {
  std::shared_ptr<BitmapContext> context;
  // Observes the context without keeping it alive, so it can tell when the last owner has gone.
  std::weak_ptr<BitmapContext> watch;
  {
    CAnnoRefPtr<CAnnoBitmap> bitmap = MakeContextBitmap(4, 4, kAnnoPixelFormatBgra);
    ASSERT_TRUE(bitmap);
    context = bitmap->RetainBitmapContext();
    watch = context;
    // For this kind the native handle is the plain address of the shared context; it carries no
    // ownership.
    EXPECT_EQ(bitmap->GetNativeHandle(), context.get());
  }
  // The bitmap went away with the block above, and the test's own shared_ptr is what keeps the
  // context usable.
  ASSERT_FALSE(watch.expired());
  ASSERT_TRUE(context->set_fill_color(Color{0, 1, 0, 1}));
  EXPECT_TRUE(context->fill_rect(Rect{0, 0, 4, 4}));
  EXPECT_EQ(context->pixel_bytes(0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  // Drops the last owner. If the context were still alive after this, something would have kept a
  // reference beyond the bitmap's life.
  context.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
