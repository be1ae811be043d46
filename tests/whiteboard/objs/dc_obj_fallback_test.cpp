// The fallback picture of an object the drawables do not draw themselves (a picture file or SVG
// text given as the object's local tag), and the thin frame of a pending gesture.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"
#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "whiteboard/objs/dc_obj_fallback.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace dc_obj_test {
namespace {

constexpr uint32_t kVectorImage = 1;
constexpr uint32_t kImageFile = 2;
constexpr Pixel kOpaqueRed{0, 0, 255, 255};
constexpr Pixel kOpaqueBlueBgra{255, 0, 0, 255};

// A 4 x 4 picture: the top two rows red, the bottom two blue.
std::optional<port::gfx::Image> RedOverBlue() {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < 4; ++row) {
    const Pixel pixel = row < 2 ? kOpaqueRed : kOpaqueBlueBgra;
    for (int x = 0; x < 4; ++x) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  }
  return port::gfx::Image::create(4, 4, 16, port::gfx::PixelFormat::kPremultipliedFirst32Little,
                                  bytes);
}

class DCObjFallbackTest : public DCObjCanvasTest {
 protected:
  void SetUp() override {
    DCObjCanvasTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "dc_obj_fallback_XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    DCObjCanvasTest::TearDown();
  }

  // A fallback-drawn S whose local tag is (kind, text), its picture placed in rect and, when
  // captured, the document's picture of it taken.
  std::shared_ptr<CDCObj> FallbackS(uint32_t kind, const std::string& text,
                                    const wbsdk::data::WBObjRect& rect, bool captured) {
    auto obj = AddS();
    MakeFallback(obj);
    EXPECT_EQ(obj->SetLocalTag(kind, text), 0u);
    EXPECT_EQ(obj->SetLocalRect(rect), 0u);
    if (captured) {
      EXPECT_EQ(obj->SetTransformState(3), 0u);
    }
    return Wrap(obj);
  }
  std::string PictureFile() {
    const std::string path = (folder_ / "picture.png").string();
    const auto picture = RedOverBlue();
    EXPECT_TRUE(picture && port::gfx::write_png_file(*picture, path));
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(DCObjFallbackTest, ACapturedPictureFileFillsTheLocalRectangle) {
  auto s = FallbackS(kImageFile, PictureFile(), {20, 20, 60, 60}, true);
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(DrawObjFallbackImage(*s, session), 0u);
  EXPECT_EQ(At(40, 25), kOpaqueRed);  // the picture's top half at the rectangle's top
  EXPECT_EQ(At(40, 55), kOpaqueBlueBgra);
  EXPECT_EQ(At(10, 10), kClear);
  EXPECT_EQ(At(70, 70), kClear);
  EXPECT_EQ(At(100, 100), kClear);  // not the object's own box
}

// The picture is drawn through the object's DrawWithDecorations when it is not renderable.
TEST_F(DCObjFallbackTest, ANonRenderableObjectDrawsItsPictureWithItsMarks) {
  auto s = FallbackS(kImageFile, PictureFile(), {20, 20, 60, 60}, true);
  CAnnoLayerDrawSession session(&dc_);
  s->DrawWithDecorations(session, true, nullptr);
  EXPECT_EQ(At(40, 25), kOpaqueRed);
  // Its connection points are still drawn: the data model takes a captured object's box from its
  // local rectangle under the world transform, (120, 120) to (160, 160), so the right one sits
  // 20 outside the padded (117, 117) to (163, 163).
  EXPECT_NE(At(183, 140), kClear);
}

// An object of a kind this client does not know draws the picture it was captured with.
TEST_F(DCObjFallbackTest, APlaceholderOfAnUnknownKindDrawsItsPicture) {
  auto unknown = AddObj(12, {50, 70, 150, 130});
  MakeFallback(unknown);
  ASSERT_EQ(unknown->SetLocalTag(kImageFile, PictureFile()), 0u);
  ASSERT_EQ(unknown->SetLocalRect({20, 20, 60, 60}), 0u);
  ASSERT_EQ(unknown->SetTransformState(3), 0u);
  auto placeholder = Wrap(unknown);
  ASSERT_TRUE(std::dynamic_pointer_cast<CDCObjUnknown>(placeholder));
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(placeholder->Draw(session), 0u);
  EXPECT_EQ(At(40, 25), kOpaqueRed);
  EXPECT_EQ(At(40, 55), kOpaqueBlueBgra);
  EXPECT_EQ(At(10, 10), kClear);
  EXPECT_EQ(At(100, 100), kClear);
}

struct TagCase {
  const char* name;
  uint32_t kind;
  std::string text;
  bool captured;
  uint32_t result;
};

TEST_F(DCObjFallbackTest, WhatEachTagDrawsAndAnswers) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg'><rect width='9' height='9'/></svg>";
  const std::vector<TagCase> cases{
      {"not captured yet: nothing, success", kImageFile, "picture.png", false, 0},
      {"a picture file without a path", kImageFile, "", true, 1},
      {"a picture file that is missing", kImageFile, "/nonexistent/dir/picture.png", true, 1},
      {"an unknown kind: nothing, no error", 3, "anything", true, 0},
      {"SVG text: no vector image can be read", kVectorImage, svg, true, 1},
  };
  for (const TagCase& c : cases) {
    auto s = FallbackS(c.kind, c.text, {20, 20, 60, 60}, c.captured);
    CAnnoLayerDrawSession session(&dc_);
    EXPECT_EQ(DrawObjFallbackImage(*s, session), c.result) << c.name;
  }
  EXPECT_EQ(MaxAlpha(), 0);
}

TEST_F(DCObjFallbackTest, AnObjectWithoutDataDrawsNoPicture) {
  PlainDCObj empty(nullptr);
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(DrawObjFallbackImage(empty, session), 1u);
}

// A peer's rectangle far beyond the i32 range is clamped, not converted out of range.
TEST_F(DCObjFallbackTest, ALocalRectangleBeyondTheIntegerRangeIsClamped) {
  auto s = FallbackS(kImageFile, PictureFile(), {3e9f, 3e9f, 3.1e9f, 3.1e9f}, true);
  CAnnoLayerDrawSession session(&dc_);
  DrawObjFallbackImage(*s, session);
  auto nan_rect = FallbackS(kImageFile, PictureFile(), {NAN, -3e9f, NAN, 3e9f}, true);
  DrawObjFallbackImage(*nan_rect, session);
  EXPECT_EQ(MaxAlpha(), 0);
}

// ---- The pending frame -------------------------------------------------------------------------

// S's padded outline (47, 67) to (153, 133), 1 pixel wide, blue at alpha 0.4.
TEST_F(DCObjFallbackTest, ThePendingFrameOutlinesThePaddedOutlineThinly) {
  auto s = Wrap(AddS());
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(DrawObjPendingFrame(*s, session), 0u);
  for (const auto& [x0, y0, x1, y1] : std::vector<std::array<int, 4>>{
           {46, 95, 47, 105}, {152, 95, 153, 105}, {95, 66, 105, 67}, {95, 132, 105, 133}}) {
    EXPECT_GT(MaxAlphaIn(x0, y0, x1, y1), 0) << x0 << ", " << y0;
  }
  EXPECT_LE(MaxAlpha(), 103);
  EXPECT_EQ(TouchedOutside(45, 65, 154, 134), 0);
  EXPECT_EQ(MaxAlphaIn(49, 69, 151, 131), 0);
  const Pixel edge = At(47, 100)[3] != 0 ? At(47, 100) : At(46, 100);
  // Blue over red and green (premultiplied: the bytes scale with the alpha).
  EXPECT_GT(edge[0], edge[1]);
  EXPECT_GT(edge[1], edge[2]);
}

TEST_F(DCObjFallbackTest, ThePendingFrameNeedsADeviceContext) {
  auto s = Wrap(AddS());
  CAnnoLayerDrawSession no_context(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(DrawObjPendingFrame(*s, no_context), 1u);
}

// Turned by 45 degrees, the frame turns about the padded outline's centre: the middle of its top
// side moves from (100, 67) to about (123.3, 76.7).
TEST_F(DCObjFallbackTest, ThePendingFrameOfATurnedObjectTurnsWithIt) {
  auto obj = AddS();
  const float c = std::sqrt(0.5f);
  obj->SetWorldTransform({c, c, -c, c, 100, 100});
  auto s = Wrap(obj);
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(DrawObjPendingFrame(*s, session), 0u);
  EXPECT_GT(MaxAlphaIn(122, 75, 124, 78), 0);
  EXPECT_EQ(MaxAlphaIn(99, 66, 101, 68), 0);
  EXPECT_LE(MaxAlpha(), 103);
}

}  // namespace
}  // namespace dc_obj_test
