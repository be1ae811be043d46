// Tests of the bitmap device context, read back from the pixels of its target: colour encodings,
// clearing, strokes with their caps, joins and dash runs, fill rules, gradients and their clips,
// arcs, recorded paths, bitmaps and PNG images, transforms, the target's references, the dirty
// rectangle as the context grows it, and the refusals of input that would otherwise reach the
// platform layer. Snapshots of a few scenes are written as PNG files for people to look at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"
#include "port/test/port_test.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_path_sink.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;
using port::gfx::Image;
using port::gfx::PixelFormat;

// Y-up device coordinates turn into memory rows through this side: y 10..20 is rows 44..53.
// Several expected values, such as the dash runs that add up to 64, are written out for it.
constexpr int kSide = 64;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Colour bytes after conversion from 8-bit channels and premultiplication: off by one at most.
constexpr int kColorTolerance = 1;
// Anti-aliased or interpolated pixels: a pixel counts as painted above half coverage.
constexpr int kPaintedAlpha = 127;

constexpr uint32_t kRgbRed = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t kRgbBlack = 0x000000;
// Brushes and linear gradients take this order, with alpha on top and blue lowest, while plain
// colours have red lowest. The same number passed to the wrong call swaps red and blue.
constexpr uint32_t kArgbRed = 0xFFFF0000;  // 0xAARRGGBB
constexpr uint32_t kArgbBlue = 0xFF0000FF;
constexpr uint32_t kArgbGreen = 0xFF00FF00;

// The engine's layer frame: y grows downward from the top row, so that user (x, y) covers the
// memory pixel in column x, row y.
constexpr tagAnnoTransform kFlippedFrame{1, 0, 0, -1, 0, kSide};

::testing::AssertionResult BytesNear(const Bytes4& actual, const Bytes4& expected, int tolerance) {
  for (size_t i = 0; i < actual.size(); ++i) {
    if (std::abs(actual[i] - expected[i]) > tolerance) {
      // The bytes are turned into int for the message because a uint8_t would be streamed as a
      // character. The first channel out of range ends the check, but all four are printed.
      return ::testing::AssertionFailure()
             << "got {" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
             << ", " << int(actual[3]) << "}, expected {" << int(expected[0]) << ", "
             << int(expected[1]) << ", " << int(expected[2]) << ", " << int(expected[3]) << "} ± "
             << tolerance;
    }
  }
  return ::testing::AssertionSuccess();
}

std::filesystem::path SnapshotFolder() {
  // The link names the running test program, so the pictures land beside it whatever the working
  // directory is.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "snapshots" /
         "device_context";
}

// A recorded path built through the recording sink.
class Recorder {
 public:
  explicit Recorder(uint64_t byte_budget = CAnnoPathGeometry::kDefaultByteBudget)
      : geometry_(byte_budget) {}

  // Adds one closed figure and returns the recorder, so that squares can be chained into one path.
  // The reversed order walks the same corners the other way round, which flips the winding that
  // the fill rules look at.
  Recorder& Square(float left, float top, float right, float bottom, bool reversed = false) {
    sink_.BeginFigure({left, top});
    if (reversed) {
      sink_.AddLine({left, bottom});
      sink_.AddLine({right, bottom});
      sink_.AddLine({right, top});
    } else {
      sink_.AddLine({right, top});
      sink_.AddLine({right, bottom});
      sink_.AddLine({left, bottom});
    }
    sink_.Close();
    return *this;
  }
  CAnnoPathGeometrySink& Sink() { return sink_; }
  CAnnoPathGeometry& Geometry() { return geometry_; }

 private:
  // Must stay declared before sink_, which is built with a pointer to it.
  CAnnoPathGeometry geometry_;
  CAnnoPathGeometrySink sink_{&geometry_};
};

class DeviceContextTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    Attach(kAnnoPixelFormatBgra);
  }

  // A fresh kSide x kSide target of the format, in the flipped frame.
  void Attach(uint32_t format) {
    CAnnoBitmap* bitmap = nullptr;
    // A new bitmap arrives without a counted reference. SetTarget takes the one that keeps it
    // alive and drops the reference to the previous target.
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(kSide, kSide), format, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    // Comes after SetTarget because a context without a bitmap refuses transforms.
    SetFrame(kFlippedFrame);
  }

  void SetFrame(const tagAnnoTransform& matrix) {
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(matrix)), 0u);
  }

  // Needs an attached target. The test that detaches it reads the old bitmap through its own
  // reference instead.
  port::gfx::BitmapContext& Pixels() { return *dc_.Target()->RetainBitmapContext(); }
  // Memory bytes of the target's pixel in column x and memory row `row` (row 0 at the top).
  Bytes4 At(int x, int row) { return Pixels().pixel_bytes(x, row); }
  // Alpha is the fourth byte in both pixel formats, so this works for either of them.
  int AlphaAt(int x, int row) { return At(x, row)[3]; }
  bool PaintedAt(int x, int row) { return AlphaAt(x, row) > kPaintedAlpha; }
  bool AllTransparent() {
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        if (AlphaAt(x, row) != 0) return false;
      }
    }
    return true;
  }
  // Alternating runs of painted and unpainted pixels along a memory row, painted first.
  std::vector<int> RunsAlongRow(int row) {
    std::vector<int> runs;
    // Starting as painted fixes the meaning of the positions: even entries are painted, odd ones
    // are not. A row that begins empty gets a leading 0, so a blank row reads {0, 64}.
    bool painted = true;
    int length = 0;
    for (int x = 0; x < kSide; ++x) {
      if (PaintedAt(x, row) != painted) {
        runs.push_back(length);
        painted = !painted;
        length = 0;
      }
      ++length;
    }
    // The run that reaches the right edge has no change of state to end it, so it is added here.
    // The lengths then add up to kSide.
    runs.push_back(length);
    return runs;
  }

  // A colour handle released at the end of the test.
  AnnoDCColor* Color(uint32_t rgb, float alpha = 1) {
    AnnoDCColor* color = dc_.CreateColor(&rgb, alpha);
    EXPECT_NE(color, nullptr);
    // A null handle is stored as well; releasing null succeeds, so TearDown needs no special case
    // after a failed creation.
    colors_.push_back(color);
    return color;
  }
  AnnoDCStrokeStyle* Style(uint32_t cap, uint32_t join, uint32_t dash_style) {
    // No custom dash lengths are passed; the pattern comes from the style code alone.
    const tagAnnoDashDesc dash{dash_style, nullptr, 0};
    AnnoDCStrokeStyle* style = dc_.CreateStrokeStyle(&cap, &join, &dash);
    EXPECT_NE(style, nullptr);
    styles_.push_back(style);
    return style;
  }
  // Takes over a brush the caller has just created, whichever kind it is, so the test must not
  // release it itself.
  AnnoDCBrush* Brush(AnnoDCBrush* brush) {
    EXPECT_NE(brush, nullptr);
    brushes_.push_back(brush);
    return brush;
  }

  void TearDown() override {
    // The handles are taken by reference because the release calls receive their address and set
    // them to null. They must also succeed when a test has detached the target in the meantime.
    for (AnnoDCColor*& color : colors_) EXPECT_EQ(dc_.ReleaseColor(&color), 0u);
    for (AnnoDCStrokeStyle*& style : styles_) EXPECT_EQ(dc_.ReleaseStrokeStyle(&style), 0u);
    for (AnnoDCBrush*& brush : brushes_) dc_.ReleaseBrush(&brush);
    PortTest::TearDown();
  }

  // <name>.png holds the target's pixels; <name>_x8.png the same, eight times larger over a grey
  // backdrop (so that transparency shows), for a person to look at.
  void SaveSnapshot(const std::string& name) {
    std::filesystem::create_directories(SnapshotFolder());
    // Copies the pixels as they are now, so a test may clear the target and draw on after saving.
    const std::optional<Image> image = dc_.Target()->SnapshotImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(port::gfx::write_png_file(*image, (SnapshotFolder() / (name + ".png")).string()));
    constexpr int kZoom = 8;
    const int side = kSide * kZoom;
    std::unique_ptr<port::gfx::BitmapContext> zoomed =
        port::gfx::BitmapContext::create(side, side, PixelFormat::kPremultipliedFirst32Little);
    ASSERT_NE(zoomed, nullptr);
    zoomed->set_fill_color({0.85, 0.85, 0.85, 1});
    zoomed->fill_rect({0, 0, double(side), double(side)});
    // Without interpolation each pixel becomes a sharp 8 x 8 block; smoothing would blur the very
    // edges the enlarged picture is meant to show.
    zoomed->set_interpolation_quality(port::gfx::InterpolationQuality::kNone);
    zoomed->draw_image({0, 0, double(side), double(side)}, *image);
    const std::optional<Image> zoomed_image = zoomed->create_image();
    ASSERT_TRUE(zoomed_image);
    EXPECT_TRUE(
        port::gfx::write_png_file(*zoomed_image, (SnapshotFolder() / (name + "_x8.png")).string()));
  }

  CAnnoDeviceContextQuartz dc_;

 private:
  std::vector<AnnoDCColor*> colors_;
  std::vector<AnnoDCStrokeStyle*> styles_;
  std::vector<AnnoDCBrush*> brushes_;
};

// A temporary folder for picture files, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "anno_dc_test_XXXXXX");
    // mkdtemp writes the real name over the six X characters in place, so the string holds the
    // folder's path afterwards. On failure path_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // An empty path means no folder was made and nothing is to be removed. The overload with an
    // error code is used so that a failed removal does not throw out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path File(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::wstring Wide(const std::filesystem::path& path) {
  const std::string text = path.string();
  // Widens byte by byte, which names the same file only as long as the path is plain ASCII.
  return std::wstring(text.begin(), text.end());
}

// A 4 x 4 picture whose top two rows are opaque red and bottom two opaque blue.
std::optional<Image> RedOverBlue() {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < 4; ++row) {
    const Bytes4 pixel = row < 2 ? Bytes4{0, 0, 255, 255} : Bytes4{255, 0, 0, 255};  // B, G, R, A
    for (int x = 0; x < 4; ++x) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  }
  // The stride is 16 bytes: four pixels of four bytes, with no padding between rows. The first row
  // given is the top one.
  return Image::create(4, 4, 16, PixelFormat::kPremultipliedFirst32Little, bytes);
}

const Bytes4 kOpaqueRedBgra{0, 0, 255, 255};
const Bytes4 kOpaqueBlueBgra{255, 0, 0, 255};

// ---- Colour encodings --------------------------------------------------------------------------

struct ColorCase {
  const char* name;
  uint32_t format;
  bool brush;       // an ARGB solid brush, else an RGB colour with alpha
  uint32_t value;   // 0x00BBGGRR or 0xAARRGGBB
  // Brush cases carry their alpha in the top byte of the value and leave this at 0, unused.
  float alpha;      // for the RGB colour
  Bytes4 expected;  // memory bytes of the format, premultiplied
};

// In the mixed case 0x302010 means red 0x10, green 0x20 and blue 0x30, stored in that order in an
// R G B A target. At half alpha the colour is multiplied too: 255 x 0.5 gives 128 in both the
// green and the alpha byte.
const ColorCase kColorCases[] = {
    {"rgb red, B G R A", kAnnoPixelFormatBgra, false, 0x0000FF, 1, {0, 0, 255, 255}},
    {"rgb red, R G B A", kAnnoPixelFormatRgba, false, 0x0000FF, 1, {255, 0, 0, 255}},
    {"rgb blue, B G R A", kAnnoPixelFormatBgra, false, 0xFF0000, 1, {255, 0, 0, 255}},
    {"rgb top byte ignored", kAnnoPixelFormatBgra, false, 0xAB00FF00, 1, {0, 255, 0, 255}},
    {"rgb green, half alpha", kAnnoPixelFormatBgra, false, 0x00FF00, 0.5f, {0, 128, 0, 128}},
    {"rgb mixed, R G B A", kAnnoPixelFormatRgba, false, 0x302010, 1, {0x10, 0x20, 0x30, 255}},
    {"argb blue from the lowest byte", kAnnoPixelFormatBgra, true, 0xFF0000FF, 0, {255, 0, 0, 255}},
    {"argb red, R G B A", kAnnoPixelFormatRgba, true, 0xFFFF0000, 0, {255, 0, 0, 255}},
    {"argb red, half alpha", kAnnoPixelFormatBgra, true, 0x80FF0000, 0, {0, 0, 128, 128}},
    {"argb mixed, B G R A", kAnnoPixelFormatBgra, true, 0xFF102030, 0, {0x30, 0x20, 0x10, 255}},
};

TEST_F(DeviceContextTest, ColorEncodings_LandAsTheFormatsBytes) {
  for (const ColorCase& c : kColorCases) {
    SCOPED_TRACE(c.name);
    // A fresh bitmap for each case sets the format and also removes the previous case's square, so
    // the untouched pixel at (4, 4) can be compared exactly.
    Attach(c.format);
    if (c.brush) {
      Recorder square;
      // Brushes are applied through a geometry, so the same 8..24 square is recorded as a path for
      // them.
      square.Square(8, 8, 24, 24);
      AnnoDCBrush* brush = Brush(dc_.CreateSolidBrush(c.value));
      EXPECT_EQ(dc_.FillGeometryWithBrush(square.Geometry(), brush, nullptr), 0u);
    } else {
      EXPECT_EQ(dc_.FillRectangle({8, 8, 24, 24}, Color(c.value, c.alpha)), 0u);
    }
    EXPECT_TRUE(BytesNear(At(16, 16), c.expected, kColorTolerance));
    EXPECT_EQ(At(4, 4), (Bytes4{0, 0, 0, 0}));
  }
}

// ---- Clearing ----------------------------------------------------------------------------------

TEST_F(DeviceContextTest, Clear_CoversTheWholeBitmapWhateverTheTransform) {
  // A clear that went through the transform would miss parts of the bitmap with the moved and the
  // rotated frame. The four corners and a middle pixel below would show that.
  const tagAnnoTransform frames[] = {
      {1, 0, 0, 1, 0, 0},
      {2, 0, 0, 2, 10, -5},              // scaled and moved
      {0.5f, 0.5f, -0.5f, 0.5f, 32, 0},  // rotated by 45 degrees and shrunk
  };
  for (const tagAnnoTransform& frame : frames) {
    SetFrame(frame);
    // Opaque black goes in first so that blending can be told from replacing: half-transparent red
    // laid over it would leave alpha 255 there, not 128.
    EXPECT_EQ(dc_.FillRectangle({0, 0, 4, 4}, Color(kRgbBlack)), 0u);
    EXPECT_EQ(dc_.Clear(&kRgbRed, 0.5f), 0u);
    for (const auto& [x, row] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {31, 32}}) {
      EXPECT_TRUE(BytesNear(At(x, row), {0, 0, 128, 128}, kColorTolerance)) << x << "," << row;
    }
    EXPECT_EQ(dc_.Clear(&kRgbRed, 0), 0u);
    EXPECT_TRUE(AllTransparent());
  }
}

TEST_F(DeviceContextTest, ClearRect_ClearsEverythingAndMakesTheWholeTargetDirty) {
  EXPECT_EQ(dc_.FillRectangle({0, 0, kSide, kSide}, Color(kRgbBlack)), 0u);
  // The rectangle does not limit the clear. Pixels far outside 10..12 become transparent too, and
  // the whole target is marked as changed.
  EXPECT_EQ(dc_.ClearRect({10, 10, 12, 12}, &kRgbBlack, 0), 0u);
  EXPECT_TRUE(AllTransparent());
  const tagAnnoRect dirty = dc_.DirtyRect();
  EXPECT_EQ(dirty.left, 0);
  EXPECT_EQ(dirty.top, 0);
  EXPECT_EQ(dirty.right, kSide);
  EXPECT_EQ(dirty.bottom, kSide);
}

// Device rectangles are in target pixels with y upward: rows 10 to 19 from the bottom are memory
// rows 44 to 53. The clip holds under any transform, leaves whole pixels at its edge, clears only
// inside, nests, and ends with its pop.
TEST_F(DeviceContextTest, DeviceClip_LimitsDrawingAndClearingToWholePixelsUntilPopped) {
  // The second frame scales by 2 and shifts. The clip is given in device pixels, so the same
  // pixels must be limited under both.
  const tagAnnoTransform frames[] = {kFlippedFrame, {2, 0, 0, -2, 5, 70}};
  for (const tagAnnoTransform& frame : frames) {
    SetFrame(frame);
    EXPECT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
    const tagAnnoRect outer[] = {{8, 10, 24, 20}};
    EXPECT_EQ(dc_.PushDeviceClip(outer), 0u);
    EXPECT_EQ(dc_.FillRectangle({-100, -100, 200, 200}, Color(kRgbBlack)), 0u);
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        const bool inside = x >= 8 && x < 24 && row >= kSide - 20 && row < kSide - 10;
        // Exactly 255 or 0, without a tolerance, because a clip edge on whole pixels must leave no
        // partly covered ones. The fatal check stops at the first wrong pixel of the 4096.
        ASSERT_EQ(AlphaAt(x, row), inside ? 255 : 0) << x << "," << row;
      }
    }
    // Two rectangles, the first inside the outer clip at 16..24 by 10..15, the second outside.
    const tagAnnoRect inner[] = {{16, 0, 40, 15}, {50, 50, 60, 60}};
    // Clips intersect: 16..40 by 0..15 meets the outer 8..24 by 10..20 in 16..24 by 10..15, while
    // the second rectangle has no common area with it.
    EXPECT_EQ(dc_.PushDeviceClip(inner), 0u);
    // A clear ignores the transform but obeys the clip, so only the small intersection loses its
    // pixels.
    EXPECT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
    EXPECT_EQ(AlphaAt(20, kSide - 12), 0);
    // Row 47 is y 16..17, above the inner clip, and the next probe at column 10 lies to its left.
    // Both keep the black of the earlier fill.
    EXPECT_EQ(AlphaAt(20, kSide - 17), 255);
    EXPECT_EQ(AlphaAt(10, kSide - 12), 255);
    EXPECT_EQ(dc_.PopClip(), 0u);
    EXPECT_EQ(dc_.PopClip(), 0u);
    EXPECT_EQ(dc_.PushDeviceClip(inner), 0u);  // alone, the second rectangle paints too
    EXPECT_EQ(dc_.FillRectangle({-100, -100, 200, 200}, Color(kRgbBlack)), 0u);
    // Row 9 is y 54..55, inside the second rectangle's 50..60. Column 45 in the same row falls
    // between the two and stays empty.
    EXPECT_EQ(AlphaAt(55, kSide - 55), 255);
    EXPECT_EQ(AlphaAt(45, kSide - 55), 0);
    EXPECT_EQ(dc_.PopClip(), 0u);
    EXPECT_EQ(dc_.FillRectangle({-100, -100, 200, 200}, Color(kRgbBlack)), 0u);
    EXPECT_EQ(AlphaAt(40, 5), 255);  // the whole target again
  }
  EXPECT_EQ(dc_.PopClip(), 1u);                      // nothing left to pop
  const tagAnnoRect empty[] = {{0, 0, 4, 4}, kAnnoEmptyDirtyRect};
  EXPECT_EQ(dc_.PushDeviceClip(empty), 1u);  // an empty rectangle is refused
  EXPECT_EQ(dc_.PushDeviceClip({}), 1u);
  // The refused pushes must not have left an entry behind. One empty rectangle refuses the whole
  // list, even next to a usable one.
  EXPECT_EQ(dc_.PopClip(), 1u);
}

// ---- Strokes: widths, caps, joins, dashes ------------------------------------------------------

struct DashCase {
  uint32_t dash_style;
  float width;
  std::vector<int> runs;  // along a row the line covers, painted first
};

TEST_F(DeviceContextTest, DashStyles_GiveTheirRunLengths) {
  // Lengths grow with the stroke width: a dash is 4 widths, a dot half a width and each gap 4
  // widths. For dash-dot at width 2 that is 8, 8, 1, 8; two rounds take 50 of the 64 pixels, and 8
  // painted plus 6 of the gap remain.
  const DashCase cases[] = {
      {kAnnoDashSolid, 2, {64}},
      {kAnnoDashDash, 2, {8, 8, 8, 8, 8, 8, 8, 8}},
      {kAnnoDashDot, 4, {2, 16, 2, 16, 2, 16, 2, 8}},
      {kAnnoDashDashDot, 2, {8, 8, 1, 8, 8, 8, 1, 8, 8, 6}},
      {kAnnoDashDashDotDot, 2, {8, 8, 1, 8, 1, 8, 8, 8, 1, 8, 1, 4}},
      {5, 2, {64}},  // an unknown style draws solid
      {0xFFFFFFFF, 2, {64}},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "dash style " << c.dash_style);
    ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
    // Butt caps keep the painted runs at their plain length; square or round caps would add half a
    // width at both ends of each dash.
    AnnoDCStrokeStyle* style = Style(kAnnoCapButt, kAnnoJoinMiter, c.dash_style);
    EXPECT_EQ(dc_.DrawLine({0, 10}, {kSide, 10}, Color(kRgbBlack), style, c.width), 0u);
    // A line at y = 10 covers rows 9 and 10 at width 2 and rows 8 to 11 at width 4. Row 9 is
    // therefore inside in each case and row 12 outside.
    EXPECT_EQ(RunsAlongRow(9), c.runs);
    EXPECT_EQ(RunsAlongRow(12), (std::vector<int>{0, 64}));  // beyond the line's width
  }
}

TEST_F(DeviceContextTest, DashLengths_AreRebuiltOnlyWhenWidthOrStyleChange) {
  AnnoDCStrokeStyle* style = Style(kAnnoCapRound, kAnnoJoinRound, kAnnoDashDot);
  // For a dot the painted part is half the width and the gap four widths: 0.5 x 4 = 2 and 4 x 4 =
  // 16.
  EXPECT_EQ(AnnoBuildDashLengths(*style, 4), (std::vector<double>{2, 16}));
  const double* built = style->dash_lengths.data();
  // The literal rounds to the float 4, so the width counts as unchanged and the stored lengths are
  // used again. The address of the data shows it, as equal values alone would not.
  EXPECT_EQ(AnnoBuildDashLengths(*style, 4.0000001f), (std::vector<double>{2, 16}));
  EXPECT_EQ(style->dash_lengths.data(), built);  // reused, not rebuilt
  EXPECT_EQ(AnnoBuildDashLengths(*style, 5), (std::vector<double>{2.5, 20}));
  style->dash_style = kAnnoDashDash;
  // The width is still 5, so it is the changed style that forces new lengths here: 4 x 5 = 20 for
  // the dash and for the gap.
  EXPECT_EQ(AnnoBuildDashLengths(*style, 5), (std::vector<double>{20, 20}));
  style->dash_style = kAnnoDashSolid;
  EXPECT_TRUE(AnnoBuildDashLengths(*style, 5).empty());
}

TEST_F(DeviceContextTest, CapCodes_ButtSquareAndEverythingElseRound) {
  struct CapCase {
    uint32_t code;
    bool beyond_end;  // column 31, 1.5 past the end at x = 30
    bool corner;      // column 32, row 34: inside a square cap only
  };
  // With width 6 the cap reaches 3 past x = 30. Pixel (32, 34) has its centre 2.5 to the right and
  // 2.5 down, about 3.5 from the end point: outside a round cap but inside a square one.
  const CapCase cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {7, true, false}};
  for (const CapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap code " << c.code);
    ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
    AnnoDCStrokeStyle* style = Style(c.code, kAnnoJoinMiter, kAnnoDashSolid);
    EXPECT_EQ(dc_.DrawLine({10, 32}, {30, 32}, Color(kRgbBlack), style, 6), 0u);
    EXPECT_TRUE(PaintedAt(29, 32));
    EXPECT_EQ(PaintedAt(31, 32), c.beyond_end);
    EXPECT_EQ(PaintedAt(32, 34), c.corner);
  }
}

TEST_F(DeviceContextTest, JoinCodes_MiterForZeroAndThreeRoundForOneAndAboveFour) {
  struct JoinCase {
    uint32_t code;
    bool corner;  // the miter's tip, beyond a round or bevelled corner
  };
  const JoinCase cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {9, false}};
  // The path is left open, so it has one join, at (40, 40), and two ends far away from the pixels
  // tested.
  Recorder corner;
  corner.Sink().BeginFigure({10, 40});
  corner.Sink().AddLine({40, 40});
  corner.Sink().AddLine({40, 10});
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "join code " << c.code);
    ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
    AnnoDCStrokeStyle* style = Style(kAnnoCapButt, c.code, kAnnoDashSolid);
    EXPECT_EQ(dc_.DrawGeometry(corner.Geometry(), Color(kRgbBlack), style, nullptr, 8), 0u);
    EXPECT_TRUE(PaintedAt(42, 38));  // on the vertical leg
    // At width 8 the miter's tip is at (44, 44). This pixel's centre lies 3.5 out in both
    // directions, about 4.9 from the corner and so beyond a round join's radius of 4. A bevel cuts
    // it off as well.
    EXPECT_EQ(PaintedAt(43, 43), c.corner);
  }
}

TEST_F(DeviceContextTest, WithoutStrokeStyle_TheLastCapAndDashStayInForce) {
  AnnoDCStrokeStyle* dashed = Style(kAnnoCapButt, kAnnoJoinMiter, kAnnoDashDash);
  EXPECT_EQ(dc_.DrawLine({0, 4}, {kSide, 4}, Color(kRgbBlack), dashed, 2), 0u);
  // A null style changes neither cap nor dash pattern, so this line comes out in the previous
  // stroke's 8 on, 8 off. A caller who wants a solid line after a dashed one must pass a solid
  // style.
  EXPECT_EQ(dc_.DrawLine({0, 10}, {kSide, 10}, Color(kRgbBlack), nullptr, 2), 0u);
  EXPECT_EQ(RunsAlongRow(9), (std::vector<int>{8, 8, 8, 8, 8, 8, 8, 8}));
}

// ---- Fill rules, shapes ------------------------------------------------------------------------

TEST_F(DeviceContextTest, FillRules_NonZeroFillsNestedSquaresEvenOddLeavesTheHole) {
  struct RuleCase {
    const char* name;
    uint32_t fill_mode;
    bool inner_reversed;
    bool centre_filled;
  };
  // Both squares drawn the same way give the centre a winding number of 2, which non-zero fills;
  // reversing the inner one gives 1 - 1 = 0 and a hole. Even-odd counts two crossings in either
  // case and leaves the hole.
  const RuleCase cases[] = {
      {"non-zero, same direction", kAnnoFillModeWinding, false, true},
      {"non-zero, inner reversed", kAnnoFillModeWinding, true, false},
      {"even-odd, same direction", kAnnoFillModeEvenOdd, false, false},
      {"even-odd, inner reversed", kAnnoFillModeEvenOdd, true, false},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
    Recorder nested;
    nested.Square(8, 8, 56, 56).Square(20, 20, 44, 44, c.inner_reversed);
    nested.Geometry().SetFillMode(c.fill_mode);
    AnnoDCBrush* brush = Brush(dc_.CreateSolidBrush(kArgbBlue));
    tagAnnoRectF bounds{};
    // The bounds come back in the path's own coordinates, before the transform, and enclose the
    // outer square.
    EXPECT_EQ(dc_.FillGeometryWithBrush(nested.Geometry(), brush, &bounds), 0u);
    EXPECT_TRUE(BytesNear(At(12, 32), kOpaqueBlueBgra, kColorTolerance));  // the ring
    EXPECT_EQ(PaintedAt(32, 32), c.centre_filled);
    EXPECT_EQ(AlphaAt(60, 32), 0);
    EXPECT_FLOAT_EQ(bounds.left, 8);
    EXPECT_FLOAT_EQ(bounds.top, 8);
    EXPECT_FLOAT_EQ(bounds.right, 56);
    EXPECT_FLOAT_EQ(bounds.bottom, 56);
  }
}

TEST_F(DeviceContextTest, FillGeometry_AlwaysFillsWithTheNonZeroRule) {
  Recorder nested;
  nested.Square(8, 8, 56, 56).Square(20, 20, 44, 44);
  // This mode is set to show that it has no effect on FillGeometry: the centre is filled although
  // even-odd would leave it empty. Only the brush version above follows the geometry's mode.
  nested.Geometry().SetFillMode(kAnnoFillModeEvenOdd);
  EXPECT_EQ(dc_.FillGeometry(nested.Geometry(), Color(kRgbRed), nullptr), 0u);
  EXPECT_TRUE(BytesNear(At(32, 32), kOpaqueRedBgra, kColorTolerance));
}

TEST_F(DeviceContextTest, Shapes_LandWhereTheirRectanglesSay) {
  // A filled ellipse centred at (20, 40) with radii 10 and 6, a stroked rectangle, a line.
  EXPECT_EQ(dc_.FillEllipse({20, 40, 10, 6}, Color(kRgbRed)), 0u);
  EXPECT_TRUE(PaintedAt(20, 40));
  // The ellipse is given as centre and radii, so it spans x 10..30 and y 34..46. Column 28 is
  // inside, while row 47 and column 31 are just past its edges.
  EXPECT_TRUE(PaintedAt(28, 40));
  EXPECT_FALSE(PaintedAt(20, 47));
  EXPECT_FALSE(PaintedAt(31, 40));

  EXPECT_EQ(dc_.DrawEllipse({48, 16, 8, 8}, Color(kRgbBlack), nullptr, 2), 0u);
  EXPECT_TRUE(PaintedAt(55, 16));
  EXPECT_FALSE(PaintedAt(48, 16));  // an outline only

  EXPECT_EQ(dc_.DrawRectangle({4, 4, 16, 12}, Color(kRgbBlack), nullptr, 2), 0u);
  EXPECT_TRUE(PaintedAt(4, 8));
  // The stroke is centred on the rectangle's edges. With width 2 the bottom edge at y = 12 covers
  // rows 11 and 12, and the left edge at x = 4 covers columns 3 and 4.
  EXPECT_TRUE(PaintedAt(10, 11));
  EXPECT_FALSE(PaintedAt(10, 8));

  EXPECT_EQ(dc_.FillRectangle({40, 50, 44, 52}, Color(kRgbBlack)), 0u);
  EXPECT_TRUE(PaintedAt(40, 50));
  EXPECT_TRUE(PaintedAt(43, 51));
  // A fill on whole coordinates has exclusive right and bottom edges: 40..44 paints columns 40 to
  // 43, and 50..52 rows 50 and 51.
  EXPECT_FALSE(PaintedAt(44, 51));
  EXPECT_FALSE(PaintedAt(43, 52));
}

// ---- Gradients ---------------------------------------------------------------------------------

TEST_F(DeviceContextTest, LinearGradientBrush_PaintsOnlyInsideThePathAndExtendsBeforeItsStart) {
  const uint32_t colors[] = {kArgbRed, kArgbBlue};
  const float positions[] = {0, 1};
  // Start and end point as x, y, x, y. The gradient starts in the middle of the 16..48 square, so
  // the left half shows what happens before its start.
  const float line[] = {32, 0, 48, 0};
  AnnoDCBrush* brush = Brush(dc_.CreateLinearGradientBrush(colors, positions, 2, line));
  Recorder square;
  square.Square(16, 16, 48, 48);
  EXPECT_EQ(dc_.FillGeometryWithBrush(square.Geometry(), brush, nullptr), 0u);

  EXPECT_TRUE(BytesNear(At(20, 32), kOpaqueRedBgra, kColorTolerance));  // before the start
  EXPECT_TRUE(BytesNear(At(31, 32), kOpaqueRedBgra, kColorTolerance));
  // Pixel centres 40.5 and 47.5 lie 17/32 and 31/32 of the way from red to blue.
  EXPECT_TRUE(BytesNear(At(40, 32), {135, 0, 120, 255}, 3));
  // At 31/32 of the way blue is 255 x 31/32 = 247 and red the remaining 8. The tolerance of 3
  // leaves room for the way the gradient is sampled between its colours.
  EXPECT_TRUE(BytesNear(At(47, 32), {247, 0, 8, 255}, 3));
  for (const auto& [x, row] : {std::pair{10, 32}, {52, 32}, {32, 10}, {32, 52}}) {
    EXPECT_EQ(AlphaAt(x, row), 0) << x << "," << row;  // the path clips the gradient
  }
  SaveSnapshot("clipped_linear_gradient");
}

TEST_F(DeviceContextTest, RadialGradientBrush_KeepsTruncatedOriginAndCentreAndPaintsTheCircle) {
  const uint32_t colors[] = {kArgbGreen, kArgbRed};
  const float positions[] = {0, 1};
  // The fractions are there to show truncation: the centre 10.7, 20.2 is kept as 10, 20, and the
  // origin is that centre plus the offset, 10 + 3 = 13 and 20 - 4 = 16.
  const tagAnnoCircle record_circle{10.7f, 20.2f, 5};
  const int32_t offset[] = {3, -4};
  AnnoDCBrush* record =
      Brush(dc_.CreateRadialGradientBrush(colors, positions, 2, &record_circle, offset));
  EXPECT_EQ(record->kind, kAnnoBrushRadialGradient);
  EXPECT_EQ(record->x0, 13);
  EXPECT_EQ(record->y0, 16);
  EXPECT_EQ(record->x1, 10);
  EXPECT_EQ(record->y1, 20);
  EXPECT_FLOAT_EQ(record->start_radius, 0);
  EXPECT_FLOAT_EQ(record->end_radius, 5);

  const tagAnnoCircle circle{32, 32, 16};
  const int32_t no_offset[] = {0, 0};
  AnnoDCBrush* brush =
      Brush(dc_.CreateRadialGradientBrush(colors, positions, 2, &circle, no_offset));
  Recorder square;
  square.Square(4, 4, 60, 60);
  EXPECT_EQ(dc_.FillGeometryWithBrush(square.Geometry(), brush, nullptr), 0u);
  // The pixel's centre is about 0.7 away from the circle's, so it is already some 4 per cent of
  // the way to red. That is 11 steps of 255, which the tolerance of 16 covers.
  EXPECT_TRUE(BytesNear(At(32, 32), {0, 255, 0, 255}, 16));   // green at the centre
  EXPECT_TRUE(BytesNear(At(32, 47), {0, 16, 239, 255}, 16));  // nearly red at the rim
  // Unlike the linear brush, which goes on with its first colour before its start, the radial one
  // leaves the rest of the path unpainted.
  EXPECT_EQ(AlphaAt(6, 6), 0);  // inside the path, outside the circle: not extended
}

TEST_F(DeviceContextTest, FillRadialGradient_BlendsFromTheCentreToTheRadius) {
  // Plain gradients take colours with red in the lowest byte and a separate array of alphas,
  // whereas the brushes above carry alpha inside each colour.
  const uint32_t rgb[] = {0xFFFFFF, kRgbRed};
  const float alphas[] = {1, 1};
  const float positions[] = {0, 1};
  AnnoDCGradient* gradient = dc_.CreateGradient(rgb, alphas, positions, 2);
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(dc_.FillRadialGradient({32, 32, 20}, gradient), 0u);
  EXPECT_TRUE(BytesNear(At(32, 32), {255, 255, 255, 255}, 16));
  // This pixel's centre is 19.5 of 20 along the radius, so just a trace of white is left in blue
  // and green. Row 58 below lies outside the radius and stays empty.
  EXPECT_TRUE(BytesNear(At(32, 51), {12, 12, 255, 255}, 16));
  EXPECT_EQ(AlphaAt(32, 58), 0);
  EXPECT_EQ(dc_.ReleaseGradient(&gradient), 0u);
  EXPECT_EQ(gradient, nullptr);
}

TEST_F(DeviceContextTest, Gradients_RefuseMissingArraysAndCounts) {
  const uint32_t colors[] = {kArgbRed};
  const float alphas[] = {1};
  const float positions[] = {0};
  const float line[] = {0, 0, 10, 0};
  EXPECT_EQ(dc_.CreateGradient(nullptr, alphas, positions, 1), nullptr);
  EXPECT_EQ(dc_.CreateGradient(colors, nullptr, positions, 1), nullptr);
  EXPECT_EQ(dc_.CreateGradient(colors, alphas, nullptr, 1), nullptr);
  EXPECT_EQ(dc_.CreateGradient(colors, alphas, positions, 0), nullptr);
  // The count is signed, so a negative one has to be refused like zero before it is used as a
  // length for the arrays.
  EXPECT_EQ(dc_.CreateGradient(colors, alphas, positions, -3), nullptr);
  const float nan_position[] = {kNaN};
  EXPECT_EQ(dc_.CreateGradient(colors, alphas, nan_position, 1), nullptr);
  EXPECT_EQ(dc_.CreateLinearGradientBrush(colors, positions, 0, line), nullptr);
  EXPECT_EQ(dc_.CreateLinearGradientBrush(colors, positions, 1, nullptr), nullptr);
  // The coordinate is finite but too large to draw with, so a check for NaN and infinity alone
  // would let it pass.
  const float far_line[] = {0, 0, 1e20f, 0};
  EXPECT_EQ(dc_.CreateLinearGradientBrush(colors, positions, 1, far_line), nullptr);
  const tagAnnoCircle bad_circle{0, 0, kNaN};
  const int32_t offset[] = {0, 0};
  EXPECT_EQ(dc_.CreateRadialGradientBrush(colors, positions, 1, &bad_circle, offset), nullptr);
  const tagAnnoCircle circle{0, 0, 4};
  EXPECT_EQ(dc_.CreateRadialGradientBrush(colors, positions, 1, &circle, nullptr), nullptr);
}

// ---- Recorded paths and arcs -------------------------------------------------------------------

TEST_F(DeviceContextTest, RecordedPath_IsDrawnThroughTheContextWithItsBounds) {
  Recorder path;
  path.Sink().BeginFigure({8, 56});
  path.Sink().AddLine({32, 8});
  // The first point is the control point and the second the end, so the curve leaves (32, 8) and
  // runs down to (56, 56).
  path.Sink().AddQuadraticBezier({56, 8}, {56, 56});
  path.Sink().Close();
  tagAnnoRectF bounds{};
  EXPECT_EQ(dc_.FillGeometry(path.Geometry(), Color(kRgbRed), &bounds), 0u);
  EXPECT_TRUE(BytesNear(At(36, 40), kOpaqueRedBgra, kColorTolerance));
  EXPECT_FALSE(PaintedAt(10, 20));  // left of the first edge
  // The bounding box includes the quadratic's control point.
  EXPECT_FLOAT_EQ(bounds.left, 8);
  EXPECT_FLOAT_EQ(bounds.top, 8);
  EXPECT_FLOAT_EQ(bounds.right, 56);
  EXPECT_FLOAT_EQ(bounds.bottom, 56);

  ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
  EXPECT_EQ(dc_.DrawGeometry(path.Geometry(), Color(kRgbBlack), nullptr, &bounds, 2), 0u);
  EXPECT_TRUE(PaintedAt(8, 55));    // on the closing edge, next to its start
  EXPECT_FALSE(PaintedAt(36, 40));  // the inside stays empty
  // Still 56: the bounds are those of the path, and half the stroke's width is not added. A caller
  // marking a changed area has to widen them itself.
  EXPECT_FLOAT_EQ(bounds.right, 56);
}

TEST_F(DeviceContextTest, Arc_PassesThroughItsExpectedPoints) {
  struct ArcCase {
    uint8_t sweep;
    int through_row;  // the half circle's far point: row 10 above the chord, 53 below
    int missed_row;
  };
  // A half circle of radius 22 around (32, 32) from its left point to its right point. In the
  // flipped frame a sweep along increasing angles turns clockwise on the screen: over the top.
  for (const ArcCase c : {ArcCase{1, 10, 53}, ArcCase{0, 53, 10}}) {
    SCOPED_TRACE(testing::Message() << "sweep " << int(c.sweep));
    ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
    Recorder arc;
    arc.Sink().BeginFigure({10, 32});
    // The end points are 44 apart, exactly twice the radius, so both possible arcs are half
    // circles of the same length and the sweep flag alone decides between them.
    arc.Sink().AddArc({54, 32}, 0, c.sweep, 22, 22, 0);
    EXPECT_EQ(dc_.DrawGeometry(arc.Geometry(), Color(kRgbBlack), nullptr, nullptr, 3), 0u);
    EXPECT_TRUE(PaintedAt(32, c.through_row));
    EXPECT_FALSE(PaintedAt(32, c.missed_row));
    // 45 degrees on either side: (32 ± 22·cos 45°, 32 ∓ 22·sin 45°).
    const int diagonal_row = c.through_row < 32 ? 16 : 47;
    // 22 x cos 45° is about 15.6, so the points lie at x = 16.4 and 47.6, in columns 16 and 47.
    // Hitting them shows that the arc is round and not just right at its far point.
    EXPECT_TRUE(PaintedAt(16, diagonal_row));
    EXPECT_TRUE(PaintedAt(47, diagonal_row));
    // Next to the end points, on the side the arc leaves them (butt caps end at the chord).
    const int end_row = c.through_row < 32 ? 31 : 32;
    EXPECT_TRUE(PaintedAt(10, end_row));
    EXPECT_TRUE(PaintedAt(53, end_row));
    EXPECT_FALSE(PaintedAt(32, 32));
    if (c.sweep == 1) SaveSnapshot("arc_over_the_top");
  }
}

TEST_F(DeviceContextTest, BrokenOrEmptyPaths_DrawNothing) {
  // A budget of one record: the second cannot be stored and the geometry breaks.
  Recorder broken(10);
  broken.Square(8, 8, 56, 56);
  ASSERT_TRUE(broken.Geometry().IsBroken());
  // A broken geometry is an error and answers 1. An empty one, further down, succeeds with 0 and
  // draws just as little, so callers can tell the two apart.
  EXPECT_EQ(dc_.FillGeometry(broken.Geometry(), Color(kRgbRed), nullptr), 1u);
  EXPECT_EQ(dc_.DrawGeometry(broken.Geometry(), Color(kRgbRed), nullptr, nullptr, 2), 1u);
  EXPECT_TRUE(AllTransparent());

  Recorder empty;
  AnnoDCBrush* brush = Brush(dc_.CreateSolidBrush(kArgbBlue));
  tagAnnoRectF bounds{};
  EXPECT_EQ(dc_.FillGeometryWithBrush(empty.Geometry(), brush, &bounds), 0u);
  EXPECT_TRUE(std::isinf(bounds.left));  // the empty path's null bounds
  EXPECT_TRUE(AllTransparent());
}

TEST_F(DeviceContextTest, PathFarBeyondTheRasterisersReach_IsRefusedWhole) {
  Recorder far;
  far.Sink().BeginFigure({8, 8});
  far.Sink().AddLine({56, 8});
  // One point far away among ordinary ones. The path must be refused as a whole, since leaving the
  // point out or drawing a part would show a wrong shape inside the bitmap.
  far.Sink().AddLine({1e30f, 56});
  far.Sink().AddLine({8, 56});
  far.Sink().Close();
  EXPECT_EQ(dc_.FillGeometry(far.Geometry(), Color(kRgbRed), nullptr), 1u);
  EXPECT_TRUE(AllTransparent());
  // The context draws normally again afterwards.
  EXPECT_EQ(dc_.FillRectangle({0, 0, 4, 4}, Color(kRgbRed)), 0u);
  // The refused path must not stay pending in the context, where it would be joined to the next
  // shape drawn.
  EXPECT_TRUE(PaintedAt(1, 1));
}

// ---- Bitmaps and images ------------------------------------------------------------------------

TEST_F(DeviceContextTest, DrawImage_PutsAPngsTopRowAtTheTopOfTheFlippedFrame) {
  TempFolder folder;
  const std::optional<Image> picture = RedOverBlue();
  ASSERT_TRUE(picture);
  const std::filesystem::path file = folder.File("red_over_blue.png");
  ASSERT_TRUE(port::gfx::write_png_file(*picture, file.string()));

  AnnoDCImage* image = dc_.LoadImage(Wide(file));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(dc_.DrawImage({16, 16, 48, 48}, image), 0u);
  // The four picture rows are stretched over rows 16..48, eight pixels each. The probes sit near
  // the top and bottom, away from the middle where interpolation mixes red and blue.
  EXPECT_TRUE(BytesNear(At(32, 18), kOpaqueRedBgra, kColorTolerance));  // the top of the picture
  EXPECT_TRUE(BytesNear(At(32, 45), kOpaqueBlueBgra, kColorTolerance));
  EXPECT_EQ(AlphaAt(32, 12), 0);
  SaveSnapshot("png_upright_in_flipped_frame");

  // In the platform's own y-up frame the same call mirrors the picture, as the platform does.
  ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
  SetFrame(kAnnoIdentityTransform);
  EXPECT_EQ(dc_.DrawImage({16, 16, 48, 48}, image), 0u);
  // The rectangle 16..48 is symmetric in a bitmap 64 high, so it covers the same memory rows in
  // both frames and the same two pixels can be compared.
  EXPECT_TRUE(BytesNear(At(32, 18), kOpaqueBlueBgra, kColorTolerance));
  EXPECT_TRUE(BytesNear(At(32, 45), kOpaqueRedBgra, kColorTolerance));

  // Rectangles with no width, with top and bottom exchanged or with a NaN edge are refused; they
  // are not turned round or treated as an empty success.
  EXPECT_EQ(dc_.DrawImage({16, 16, 16, 48}, image), 1u);  // no width
  EXPECT_EQ(dc_.DrawImage({16, 48, 48, 16}, image), 1u);  // upside down
  EXPECT_EQ(dc_.DrawImage({16, 16, kNaN, 48}, image), 1u);
  EXPECT_EQ(dc_.DrawImage({16, 16, 48, 48}, nullptr), 1u);
  dc_.ReleaseImage(&image);
  EXPECT_EQ(image, nullptr);
}

TEST_F(DeviceContextTest, LoadImage_RefusesMissingFilesAndUnpairedSurrogates) {
  EXPECT_EQ(dc_.LoadImage(L"/nonexistent/picture.png"), nullptr);
  EXPECT_EQ(dc_.LoadImage(L""), nullptr);
  std::wstring unpaired = L"/tmp/x";
  // A lone high surrogate stands for no character and cannot be converted to a valid file name in
  // UTF-8, so loading must fail before a file is opened.
  unpaired.push_back(static_cast<wchar_t>(0xD800));
  EXPECT_EQ(dc_.LoadImage(unpaired), nullptr);
}

TEST_F(DeviceContextTest, DrawBitmap_DrawsAnotherBitmapsPixelsUprightInUserSpace) {
  CAnnoDeviceContextQuartz source;
  CAnnoBitmap* source_bitmap = nullptr;
  ASSERT_EQ(source.CreateBitmap(AnnoPackSize(4, 4), kAnnoPixelFormatBgra, &source_bitmap), 0u);
  ASSERT_EQ(source.SetTarget(source_bitmap), 0u);
  uint32_t red = kRgbRed;
  AnnoDCColor* color = source.CreateColor(&red, 1);
  // The source context keeps its initial y-up frame, so y 2..4 is the upper half. The lower half
  // stays transparent and must arrive that way.
  EXPECT_EQ(source.FillRectangle({0, 2, 4, 4}, color), 0u);  // y-up: the top two rows
  source.ReleaseColor(&color);

  SetFrame(kAnnoIdentityTransform);
  // In this y-up frame DrawBitmap shows the source upright, whereas DrawImage above mirrors its
  // picture. The two calls suit different frames and cannot be exchanged freely.
  EXPECT_EQ(dc_.DrawBitmap(source_bitmap, {16, 16, 48, 48}), 0u);
  EXPECT_TRUE(BytesNear(At(32, 18), kOpaqueRedBgra, kColorTolerance));  // memory rows near the top
  EXPECT_EQ(AlphaAt(32, 45), 0);
  EXPECT_EQ(dc_.DrawBitmap(nullptr, {16, 16, 48, 48}), 1u);

  CAnnoBitmap* image_bitmap = nullptr;
  ASSERT_EQ(CAnnoBitmapCGImage::Create(*RedOverBlue(), &image_bitmap), 0u);
  // A created bitmap has no owner yet; this reference keeps it alive for the call and frees it at
  // the end of the test.
  CAnnoRefPtr<CAnnoBitmap> held = CAnnoRefPtr<CAnnoBitmap>::AddRef(image_bitmap);
  EXPECT_EQ(dc_.DrawBitmap(image_bitmap, {16, 16, 48, 48}), 1u);  // not a bitmap context
}

TEST_F(DeviceContextTest, ImageCache_LoadsThroughTheContextAndReleasesAtDestruction) {
  TempFolder folder;
  const std::filesystem::path file = folder.File("cached.png");
  ASSERT_TRUE(port::gfx::write_png_file(*RedOverBlue(), file.string()));
  // The 7 names the owner of the entry. The cache keeps the image, so the test does not release
  // the handle, and must not use it after the owner is dropped.
  AnnoDCImage* image = dc_.FindOrAddCachedImage(Wide(file), 7);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(dc_.FindOrAddCachedImage(Wide(file), 7), image);
  EXPECT_EQ(dc_.DrawImage({0, 0, 8, 8}, image), 0u);
  EXPECT_EQ(dc_.FindOrAddCachedImage(Wide(folder.File("missing.png")), 7), nullptr);
  // The missing file is counted too: its failed load is remembered as an entry, although the
  // caller got null.
  EXPECT_EQ(dc_.ImageCache().Count(), 2u);
  dc_.DropImageCacheOwner(7);
  EXPECT_EQ(dc_.ImageCache().Count(), 0u);

  // A context destroyed with images still cached releases them (the sanitiser sees any leak).
  auto other = std::make_unique<CAnnoDeviceContextQuartz>();
  CAnnoBitmap* bitmap = nullptr;
  ASSERT_EQ(other->CreateBitmap(AnnoPackSize(8, 8), kAnnoPixelFormatBgra, &bitmap), 0u);
  ASSERT_EQ(other->SetTarget(bitmap), 0u);
  // The image is left in the cache on purpose, and the reset below has to release it.
  ASSERT_NE(other->FindOrAddCachedImage(Wide(file), 1), nullptr);
  other.reset();
}

// ---- Transforms --------------------------------------------------------------------------------

TEST_F(DeviceContextTest, SetTransform_ReplacesTheMatrixWhole) {
  SetFrame({2, 0, 0, 2, 3, 3});
  // If the second matrix were multiplied onto the first, the scale of 2 would survive. Reading
  // back a = 1 and tx = 5 shows that it was replaced.
  SetFrame({1, 0, 0, 1, 5, 7});
  CAnnoTransform read;
  ASSERT_EQ(dc_.GetTransform(read), 0u);
  const tagAnnoTransform m = read.Matrix();
  EXPECT_EQ(m.a, 1);
  EXPECT_EQ(m.b, 0);
  EXPECT_EQ(m.c, 0);
  EXPECT_EQ(m.d, 1);
  EXPECT_EQ(m.tx, 5);
  EXPECT_EQ(m.ty, 7);
  EXPECT_EQ(dc_.FillRectangle({0, 0, 1, 1}, Color(kRgbRed)), 0u);
  // The unit square lands at x 5..6 and y 7..8 counted from the bottom, which is memory row 64 - 1
  // - 7 = 56.
  EXPECT_TRUE(BytesNear(At(5, kSide - 1 - 7), kOpaqueRedBgra, kColorTolerance));  // y-up device
  EXPECT_EQ(AlphaAt(0, kSide - 1), 0);
}

TEST_F(DeviceContextTest, SetTransform_RefusesSingularAndNonFiniteMatrices) {
  // A matrix without an inverse cannot map device pixels back to user space. The second has 1 x 4
  // - 2 x 2 = 0; the third has 1e-4 x 1e-4 = 1e-8, small enough to be treated as 0.
  const tagAnnoTransform refused[] = {
      {0, 0, 0, 0, 0, 0},         {1, 2, 2, 4, 0, 0},  // determinant 0
      {1e-4f, 0, 0, 1e-4f, 0, 0},                      // determinant 1e-8 counts as zero
      {kNaN, 0, 0, 1, 0, 0},      {1, 0, 0, 1, kInfinity, 0},
  };
  for (const tagAnnoTransform& m : refused) {
    SCOPED_TRACE(testing::Message()
                 << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.tx << " " << m.ty);
    EXPECT_EQ(dc_.SetTransform(CAnnoTransform(m)), 1u);
    CAnnoTransform read;
    ASSERT_EQ(dc_.GetTransform(read), 0u);
    // A refusal leaves the former matrix in force, so drawing goes on in the flipped frame and not
    // in a half-changed one.
    EXPECT_EQ(read.Matrix().d, -1);  // still the flipped frame
    EXPECT_EQ(read.Matrix().ty, kSide);
  }
  EXPECT_EQ(dc_.FillRectangle({0, 0, 2, 2}, Color(kRgbRed)), 0u);
  EXPECT_TRUE(PaintedAt(1, 1));
}

TEST_F(DeviceContextTest, SetTransform_WithinToleranceChangesNothing) {
  SetFrame({1, 0, 0, -1, 0.0000005f, kSide});
  CAnnoTransform read;
  ASSERT_EQ(dc_.GetTransform(read), 0u);
  // The shift of 0.0000005 is too small to count as a change, so the matrix set before it stays
  // and tx reads exactly 0.
  EXPECT_EQ(read.Matrix().tx, 0);
}

// ---- Target and references ---------------------------------------------------------------------

TEST_F(DeviceContextTest, CreateBitmap_RefusesSizesAndFormatsItCannotMake) {
  struct BitmapCase {
    int32_t width;
    int32_t height;
    uint32_t format;
  };
  // Zero and negative sides, the unknown formats 3 and 0, and a width of 40000, which is over the
  // limit although its byte count would still fit in an int.
  const BitmapCase refused[] = {{0, 10, 1},  {10, 0, 1},  {-5, 10, 1},   {10, -5, 2},
                                {10, 10, 3}, {10, 10, 0}, {40000, 10, 1}};
  for (const BitmapCase& c : refused) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
    // A marker that is compared but never followed. It shows that a refused call leaves the
    // caller's pointer alone instead of setting it to null.
    CAnnoBitmap* untouched = reinterpret_cast<CAnnoBitmap*>(0x1);
    EXPECT_EQ(dc_.CreateBitmap(AnnoPackSize(c.width, c.height), c.format, &untouched), 1u);
    EXPECT_EQ(untouched, reinterpret_cast<CAnnoBitmap*>(0x1));
  }
  EXPECT_EQ(dc_.CreateBitmap(AnnoPackSize(10, 10), 1, nullptr), 1u);

  CAnnoBitmap* made = nullptr;
  ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(100, 50), kAnnoPixelFormatRgba, &made), 0u);
  CAnnoRefPtr<CAnnoBitmap> held = CAnnoRefPtr<CAnnoBitmap>::AddRef(made);
  EXPECT_EQ(made->Kind(), kAnnoBitmapKindContext);
  EXPECT_EQ(made->GetSize(), AnnoPackSize(100, 50));
  EXPECT_EQ(made->GetPixelFormat(), kAnnoPixelFormatRgba);
}

TEST_F(DeviceContextTest, SetTarget_HoldsOneReferenceAndDropsTheOldOne) {
  CAnnoRefPtr<CAnnoBitmap> first = CAnnoRefPtr<CAnnoBitmap>::AddRef(dc_.Target());
  // One reference belongs to the context and one to this test, so the count shows directly what
  // SetTarget takes and gives back.
  EXPECT_EQ(first->RefCount(), 2);
  CAnnoBitmap* second = nullptr;
  ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(8, 8), kAnnoPixelFormatBgra, &second), 0u);
  EXPECT_EQ(dc_.SetTarget(second), 0u);
  EXPECT_EQ(first->RefCount(), 1);
  EXPECT_EQ(second->RefCount(), 1);
  // Setting the same bitmap must not let the count touch zero on the way. Dropping the old
  // reference before taking the new one would destroy the bitmap being set.
  EXPECT_EQ(dc_.SetTarget(second), 0u);  // the same bitmap again survives
  EXPECT_EQ(second->RefCount(), 1);
}

TEST_F(DeviceContextTest, SetTarget_WithABitmapThatCannotBeAttachedKeepsTheOldTarget) {
  CAnnoBitmap* old_target = dc_.Target();
  EXPECT_EQ(old_target->RefCount(), 1);
  CAnnoBitmap* image_bitmap = nullptr;
  ASSERT_EQ(CAnnoBitmapCGImage::Create(*RedOverBlue(), &image_bitmap), 0u);
  CAnnoRefPtr<CAnnoBitmap> held = CAnnoRefPtr<CAnnoBitmap>::AddRef(image_bitmap);
  // This bitmap wraps a finished image and offers no context to draw into, so it cannot become a
  // target. The switch has to fail before the old target is let go.
  EXPECT_EQ(dc_.SetTarget(image_bitmap), 1u);
  EXPECT_EQ(dc_.Target(), old_target);
  EXPECT_EQ(old_target->RefCount(), 1);
  // The remaining reference is the test's own, so the failed attempt gave back whatever it had
  // taken.
  EXPECT_EQ(image_bitmap->RefCount(), 1);
  EXPECT_EQ(dc_.FillRectangle({0, 0, 2, 2}, Color(kRgbRed)), 0u);
  EXPECT_TRUE(PaintedAt(1, 1));
}

TEST_F(DeviceContextTest, NullTarget_LeavesTheContextUnableToDraw) {
  CAnnoRefPtr<CAnnoBitmap> old_target = CAnnoRefPtr<CAnnoBitmap>::AddRef(dc_.Target());
  // Made while a target is attached, because CreateColor answers null without one. The refusals
  // below are then due to the missing target and not to a missing colour.
  AnnoDCColor* red = Color(kRgbRed);
  EXPECT_EQ(dc_.SetTarget(nullptr), 0u);
  EXPECT_EQ(dc_.Target(), nullptr);
  EXPECT_EQ(old_target->RefCount(), 1);  // only ours is left

  EXPECT_EQ(dc_.FillRectangle({0, 0, kSide, kSide}, red), 1u);
  EXPECT_EQ(dc_.DrawLine({0, 0}, {kSide, kSide}, red, nullptr, 4), 1u);
  EXPECT_EQ(dc_.Clear(&kRgbRed, 1), 1u);
  uint32_t rgb = kRgbRed;
  EXPECT_EQ(dc_.CreateColor(&rgb, 1), nullptr);
  const auto pixels = old_target->RetainBitmapContext();
  EXPECT_EQ(pixels->pixel_bytes(32, 32), (Bytes4{0, 0, 0, 0}));  // nothing reached the old bitmap

  // Nothing is dirtied either: there is no target to mark.
  dc_.InvalidateDrawnRect({0, 0, 10, 10}, 1);
  // The rectangle would otherwise carry over and mark pixels on whichever bitmap is attached next.
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
}

TEST_F(DeviceContextTest, WithoutBitmap_EveryDrawingOperationAnswersOne) {
  CAnnoDeviceContextQuartz bare;
  EXPECT_EQ(bare.Target(), nullptr);
  EXPECT_EQ(bare.Kind(), kAnnoDeviceContextKind);
  EXPECT_TRUE(bare.IsDirtyRectEmpty());
  // A colour made by an attached context stands in for one the bare context cannot make.
  const AnnoDCColor* color = Color(kRgbRed);
  AnnoDCStrokeStyle* style = Style(kAnnoCapRound, kAnnoJoinRound, kAnnoDashSolid);
  Recorder square;
  square.Square(0, 0, 4, 4);
  const uint32_t colors[] = {kArgbRed};
  const float positions[] = {0};
  const float line[] = {0, 0, 1, 0};
  const tagAnnoCircle circle{2, 2, 2};
  const int32_t offset[] = {0, 0};
  uint32_t rgb = kRgbRed;
  CAnnoTransform transform;

  // Each entry pairs a name for the failure message with a call that has to answer 1. The lambdas
  // capture by reference, so they use the locals above and must run before those go out of scope.
  const std::vector<std::pair<const char*, std::function<uint32_t()>>> operations = {
      {"SetTransform", [&] { return bare.SetTransform(transform); }},
      {"GetTransform", [&] { return bare.GetTransform(transform); }},
      {"Clear", [&] { return bare.Clear(&rgb, 1); }},
      {"ClearRect",
       [&] {
         return bare.ClearRect({0, 0, 1, 1}, &rgb, 1);
       }},
      {"DrawLine",
       [&] {
         return bare.DrawLine({0, 0}, {4, 4}, color, style, 1);
       }},
      {"DrawEllipse",
       [&] {
         return bare.DrawEllipse({2, 2, 1, 1}, color, style, 1);
       }},
      {"FillEllipse",
       [&] {
         return bare.FillEllipse({2, 2, 1, 1}, color);
       }},
      {"DrawRectangle",
       [&] {
         return bare.DrawRectangle({0, 0, 4, 4}, color, style, 1);
       }},
      {"FillRectangle",
       [&] {
         return bare.FillRectangle({0, 0, 4, 4}, color);
       }},
      {"DrawGeometry",
       [&] { return bare.DrawGeometry(square.Geometry(), color, style, nullptr, 1); }},
      {"FillGeometry", [&] { return bare.FillGeometry(square.Geometry(), color, nullptr); }},
      {"FillGeometryWithBrush",
       [&] { return bare.FillGeometryWithBrush(square.Geometry(), nullptr, nullptr); }},
      {"FillRadialGradient", [&] { return bare.FillRadialGradient(circle, nullptr); }},
      {"DrawBitmap",
       [&] {
         // The source is a real bitmap of the other context, so the refusal comes from the bare
         // context having nothing to draw on.
         return bare.DrawBitmap(dc_.Target(), {0, 0, 4, 4});
       }},
      {"DrawImage",
       [&] {
         return bare.DrawImage({0, 0, 4, 4}, nullptr);
       }},
      {"Reserved12", [&] { return bare.Reserved12(); }},
  };
  for (const auto& [name, operation] : operations) EXPECT_EQ(operation(), 1u) << name;
  EXPECT_EQ(bare.CreateColor(&rgb, 1), nullptr);
  EXPECT_EQ(bare.CreateSolidBrush(kArgbRed), nullptr);
  EXPECT_EQ(bare.CreateLinearGradientBrush(colors, positions, 1, line), nullptr);
  EXPECT_EQ(bare.CreateRadialGradientBrush(colors, positions, 1, &circle, offset), nullptr);
  EXPECT_EQ(bare.LoadImage(L"/tmp/any.png"), nullptr);
  EXPECT_EQ(bare.Reserved11(), nullptr);
  EXPECT_EQ(bare.Reserved10(), 0u);
  // Beginning and ending a drawing pass succeed without a bitmap, so callers cannot take their 0
  // as a sign that drawing will work.
  EXPECT_EQ(bare.BeginDraw(), 0u);
  EXPECT_EQ(bare.EndDraw(), 0u);
  // Stroke styles and plain gradients need no bitmap.
  AnnoDCStrokeStyle* bare_style = bare.CreateStrokeStyle(nullptr, nullptr, nullptr);
  ASSERT_NE(bare_style, nullptr);
  // Null for all three descriptions is accepted and gives the default style with a butt cap.
  EXPECT_EQ(bare_style->cap, kAnnoCapButt);
  EXPECT_EQ(bare.ReleaseStrokeStyle(&bare_style), 0u);
  EXPECT_TRUE(bare.IsDirtyRectEmpty());
}

TEST_F(DeviceContextTest, StrokeStyleRecords_MapTheirCodes) {
  struct CodeCase {
    uint32_t cap_in, join_in, cap_out, join_out;
  };
  // Caps know 0 and 2 and turn any other code into round. Joins know 2 as bevel, 0 and 3 as miter,
  // and give round for 1, 4 and 9.
  const CodeCase cases[] = {
      {0, 0, kAnnoCapButt, kAnnoJoinMiter},   {1, 1, kAnnoCapRound, kAnnoJoinRound},
      {2, 2, kAnnoCapSquare, kAnnoJoinBevel}, {7, 3, kAnnoCapRound, kAnnoJoinMiter},
      {3, 4, kAnnoCapRound, kAnnoJoinRound},  {0xFFFFFFFF, 9, kAnnoCapRound, kAnnoJoinRound}};
  for (const CodeCase& c : cases) {
    AnnoDCStrokeStyle* style = Style(c.cap_in, c.join_in, kAnnoDashDash);
    EXPECT_EQ(style->cap, c.cap_out) << c.cap_in;
    EXPECT_EQ(style->join, c.join_out) << c.join_in;
    EXPECT_EQ(style->dash_style, kAnnoDashDash);
    // Lengths depend on the stroke width, which is not known yet, so they stay empty until
    // AnnoBuildDashLengths is called for a stroke.
    EXPECT_TRUE(style->dash_lengths.empty());
  }
}

// ---- Values from received objects --------------------------------------------------------------

TEST_F(DeviceContextTest, WidthsAndCoordinatesThatCannotBeDrawn_AreRefusedWithNothingDrawn) {
  AnnoDCColor* black = Color(kRgbBlack);
  AnnoDCStrokeStyle* dashed = Style(kAnnoCapRound, kAnnoJoinRound, kAnnoDashDot);
  // Each call is wrong in one respect and otherwise drawable, so a 1 can be traced to that value.
  // The list covers widths first, then coordinates and radii, then missing colours.
  const std::vector<std::pair<const char*, std::function<uint32_t()>>> refused = {
      {"negative width",
       [&] {
         return dc_.DrawLine({0, 32}, {64, 32}, black, dashed, -2);
       }},
      {"zero width",
       [&] {
         return dc_.DrawLine({0, 32}, {64, 32}, black, dashed, 0);
       }},
      {"width that counts as zero",
       [&] {
         // Not zero as a float, yet below the smallest width that is drawn, so a comparison with 0
         // would not be enough.
         return dc_.DrawEllipse({32, 32, 8, 8}, black, dashed, 5e-7f);
       }},
      {"NaN width",
       [&] {
         return dc_.DrawLine({0, 32}, {64, 32}, black, dashed, kNaN);
       }},
      {"infinite width",
       [&] {
         return dc_.DrawRectangle({8, 8, 56, 56}, black, nullptr, kInfinity);
       }},
      {"width beyond reach",
       [&] {
         return dc_.DrawLine({0, 32}, {64, 32}, black, dashed, 1e30f);
       }},
      {"NaN point",
       [&] {
         return dc_.DrawLine({kNaN, 32}, {64, 32}, black, nullptr, 2);
       }},
      {"infinite rectangle",
       [&] {
         return dc_.FillRectangle({0, 0, kInfinity, 8}, black);
       }},
      {"NaN radius",
       [&] {
         return dc_.FillEllipse({32, 32, kNaN, 4}, black);
       }},
      {"ellipse beyond reach",
       [&] {
         return dc_.DrawEllipse({32, 32, 1e30f, 4}, black, nullptr, 1);
       }},
      {"no colour",
       [&] {
         return dc_.DrawLine({0, 32}, {64, 32}, nullptr, nullptr, 2);
       }},
      {"no fill colour",
       [&] {
         return dc_.FillRectangle({0, 0, 8, 8}, nullptr);
       }},
      {"NaN clear alpha", [&] { return dc_.Clear(&kRgbBlack, kNaN); }},
      {"no clear colour", [&] { return dc_.Clear(nullptr, 1); }},
  };
  for (const auto& [name, operation] : refused) {
    EXPECT_EQ(operation(), 1u) << name;
    // Checked after each call and not once at the end, so that a stray drawing is reported under
    // the name of the call that made it.
    EXPECT_TRUE(AllTransparent()) << name;
  }
  uint32_t rgb = kRgbBlack;
  EXPECT_EQ(dc_.CreateColor(&rgb, kNaN), nullptr);
  EXPECT_EQ(dc_.CreateColor(nullptr, 1), nullptr);
  // Clearing without colour or alpha is no failure.
  EXPECT_EQ(dc_.Clear(nullptr, 0), 0u);
  // Alpha 0 needs no colour, so a null one is accepted there, while the same null with alpha 1 is
  // refused in the list above.
  EXPECT_TRUE(AllTransparent());
  // And the context still draws.
  EXPECT_EQ(dc_.DrawLine({0, 32}, {64, 32}, black, nullptr, 2), 0u);
  // The refused calls left nothing behind that blocks or moves later drawing: the line at y = 32
  // with width 2 covers rows 31 and 32.
  EXPECT_TRUE(PaintedAt(32, 32));
}

TEST_F(DeviceContextTest, Releases_ClearHandlesAndAcceptNull) {
  AnnoDCColor* color = nullptr;
  EXPECT_EQ(dc_.ReleaseColor(&color), 0u);
  // Both a handle that is null and a null address of a handle count as released, so clean-up code
  // can call this without checking.
  EXPECT_EQ(dc_.ReleaseColor(nullptr), 0u);
  AnnoDCGradient* gradient = nullptr;
  EXPECT_EQ(dc_.ReleaseGradient(&gradient), 0u);
  AnnoDCStrokeStyle* style = nullptr;
  EXPECT_EQ(dc_.ReleaseStrokeStyle(&style), 0u);
  AnnoDCBrush* brush = dc_.CreateSolidBrush(kArgbRed);
  dc_.ReleaseBrush(&brush);
  // The release sets the caller's pointer to null, which makes a second release of the same handle
  // harmless.
  EXPECT_EQ(brush, nullptr);
  dc_.ReleaseBrush(nullptr);
  AnnoDCImage* image = nullptr;
  dc_.ReleaseImage(&image);
  AnnoDCTextAttributes* attributes = nullptr;
  EXPECT_EQ(dc_.ReleaseTextAttributes(&attributes), 0u);
  AnnoDCTextLayout* layout = nullptr;
  EXPECT_EQ(dc_.ReleaseTextLayout(&layout), 0u);
  EXPECT_EQ(dc_.ReleaseTextFormat(&layout), 0u);
}

// Default attributes and DrawText are tested in anno_device_context_text_test.cpp.
TEST_F(DeviceContextTest, TextOperations_AnswerForMissingArguments) {
  EXPECT_EQ(dc_.CreateTextAttributes(nullptr, nullptr), nullptr);
  // A format without font keeps its rectangle and no attributes, and draws nothing.
  AnnoDCTextFormat* format = dc_.CreateTextFormat(L"label", {0, 0, 10, 10}, nullptr, nullptr);
  ASSERT_NE(format, nullptr);
  // Without a font there are no attributes to draw with, yet the record is still made and keeps
  // its rectangle. That is why the draw with this format below answers 1.
  EXPECT_EQ(format->attributes, nullptr);
  EXPECT_EQ(format->rect.right, 10);
  EXPECT_EQ(dc_.DrawTextWithFormat({0, 0, 10, 10}, nullptr, format, L"label"), 1u);
  EXPECT_EQ(dc_.ReleaseTextFormat(&format), 0u);
  EXPECT_EQ(format, nullptr);
  EXPECT_EQ(dc_.CreateTextFormat(L"", {0, 0, 10, 10}, nullptr, nullptr), nullptr);
  EXPECT_EQ(dc_.CreateTextLayout(nullptr), nullptr);
  float size[2] = {100, 0};
  EXPECT_EQ(dc_.MeasureText(nullptr, L"label", size), 1u);
  EXPECT_EQ(dc_.DrawText({0, 0, 10, 10}, nullptr, nullptr, L"label"), 1u);
  EXPECT_EQ(dc_.DrawTextWithFormat({0, 0, 10, 10}, nullptr, nullptr, L"label"), 1u);
  // Empty text has nothing to draw and succeeds before the missing format matters; the same call
  // with "label" one line up fails.
  EXPECT_EQ(dc_.DrawTextWithFormat({0, 0, 10, 10}, nullptr, nullptr, L""), 0u);
  EXPECT_EQ(dc_.DrawRichText({0, 0, 10, 10}, nullptr), 0u);
  EXPECT_EQ(dc_.DrawTextLayout(nullptr, nullptr, nullptr), 1u);
  EXPECT_EQ(dc_.DrawTextSelection(nullptr), 1u);
  EXPECT_EQ(dc_.DrawTextCaret(nullptr, nullptr), 1u);
  EXPECT_EQ(dc_.MeasureTextLayout(nullptr, nullptr), 1u);
  // One check covers all the calls above, including those that answered 0.
  EXPECT_TRUE(AllTransparent());
}

// ---- The dirty rectangle as the context grows it -----------------------------------------------

TEST_F(DeviceContextTest, InvalidateDrawnRect_MapsThroughTheTransformIntoDeviceSpace) {
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
  // The flipped frame: user (10, 10)–(20, 20) is device (10, 44)–(20, 54), y upward.
  dc_.InvalidateDrawnRect({10, 10, 20, 20}, 0);
  // The flip turns user y 10..20 into 64 - 20 = 44 and 64 - 10 = 54, so the edges change places
  // and have to be put in order again.
  tagAnnoRect dirty = dc_.DirtyRect();
  EXPECT_EQ(dirty.left, 10);
  EXPECT_EQ(dirty.top, 44);
  EXPECT_EQ(dirty.right, 20);
  EXPECT_EQ(dirty.bottom, 54);

  SetFrame({2, 0, 0, 2, 0, 0});
  dc_.InvalidateDrawnRect({1, 1, 3, 3}, 1);  // widened to (0, 0)–(4, 4), then doubled
  dirty = dc_.DirtyRect();
  EXPECT_EQ(dirty.left, 0);
  EXPECT_EQ(dirty.top, 0);
  // The rectangle only grows: the doubled 0..8 square is joined with the earlier 10..20 by 44..54,
  // so left and top come from the new part and right and bottom from the old one.
  EXPECT_EQ(dirty.right, 20);
  EXPECT_EQ(dirty.bottom, 54);

  // Growing never removes anything, so whoever has presented the area must reset it, or the next
  // one would still contain it.
  dc_.ResetDirtyRect();
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
}

// ---- Snapshots ---------------------------------------------------------------------------------

TEST_F(DeviceContextTest, Snapshots_OfAMixedScene) {
  ASSERT_EQ(dc_.Clear(&kRgbBlack, 0), 0u);
  // Red is the lowest byte here, so 0x30C0F0 means red 0xF0, green 0xC0 and blue 0x30.
  EXPECT_EQ(dc_.FillRectangle({2, 2, 30, 30}, Color(0x30C0F0, 0.8f)), 0u);  // orange-ish
  Recorder nested;
  // With the even-odd mode the inner square stays open, so the picture shows a blue frame around a
  // transparent hole.
  nested.Square(34, 2, 62, 30).Square(42, 10, 54, 22);
  nested.Geometry().SetFillMode(kAnnoFillModeEvenOdd);
  EXPECT_EQ(
      dc_.FillGeometryWithBrush(nested.Geometry(), Brush(dc_.CreateSolidBrush(kArgbBlue)), nullptr),
      0u);
  // Half a width painted and round caps on both sides make each dot of this line a short rounded
  // mark; the dash-dot line below uses butt caps for comparison.
  AnnoDCStrokeStyle* dots = Style(kAnnoCapRound, kAnnoJoinRound, kAnnoDashDot);
  EXPECT_EQ(dc_.DrawLine({4, 40}, {60, 40}, Color(kRgbRed), dots, 3), 0u);
  AnnoDCStrokeStyle* dashes = Style(kAnnoCapButt, kAnnoJoinMiter, kAnnoDashDashDot);
  EXPECT_EQ(dc_.DrawLine({4, 48}, {60, 48}, Color(0x008000), dashes, 2), 0u);
  EXPECT_EQ(dc_.DrawEllipse({32, 56, 20, 5}, Color(kRgbBlack), nullptr, 1.5f), 0u);
  SaveSnapshot("mixed_scene");
  // Only the file's existence is checked. Whether the scene looks right is left to the person who
  // opens it.
  EXPECT_TRUE(std::filesystem::exists(SnapshotFolder() / "mixed_scene.png"));
}

}  // namespace
