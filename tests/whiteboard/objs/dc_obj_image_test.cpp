// The image drawable: nothing until its content is ready, then its picture file drawn into the
// object's box and turned with it; vector text goes to the vector-image reader on every draw.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"
#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "whiteboard/objs/dc_obj_image.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace dc_obj_test {
namespace {

constexpr uint32_t kImageType = 8;
constexpr uint32_t kVectorText = 1;
constexpr uint32_t kPictureFile = 2;
constexpr uint32_t kReady = 3;
constexpr Pixel kOpaqueRed{0, 0, 255, 255};
constexpr Pixel kOpaqueBlueBgra{255, 0, 0, 255};
// 40 x 20 around (32, 32).
constexpr wbsdk::data::WBObjRect kImageBox{12, 22, 52, 42};
constexpr wbsdk::data::WBMatrix kQuarterTurn{0, 1, -1, 0, 32, 32};

// A 4 x 4 picture: the top `red_rows` rows red, the others blue.
std::optional<port::gfx::Image> Picture(int red_rows) {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < 4; ++row) {
    const Pixel pixel = row < red_rows ? kOpaqueRed : kOpaqueBlueBgra;
    for (int x = 0; x < 4; ++x) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  }
  return port::gfx::Image::create(4, 4, 16, port::gfx::PixelFormat::kPremultipliedFirst32Little,
                                  bytes);
}

// Counts how often the vector text reaches the reader (which answers none, as the product's does).
class CountingVectorImage final : public CDCObjImage {
 public:
  using CDCObjImage::CDCObjImage;
  SvgImage* LoadVectorImage(const std::string& text, bool substitute) const override {
    loads.push_back({text, substitute});
    return nullptr;
  }
  struct Load {
    std::string text;
    bool substitute;
  };
  mutable std::vector<Load> loads;
};

class DCObjImageTest : public DCObjCanvasTest {
 protected:
  void SetUp() override {
    DCObjCanvasTest::SetUp();
    ResizeCanvas(64, 64);
    std::string pattern = (std::filesystem::temp_directory_path() / "dc_obj_image_XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    DCObjCanvasTest::TearDown();
  }

  // The path of a new PNG file of Picture(red_rows).
  std::string PictureFile(int red_rows = 4) {
    const std::string path = (folder_ / ("picture" + std::to_string(red_rows) + ".png")).string();
    const auto picture = Picture(red_rows);
    EXPECT_TRUE(picture && port::gfx::write_png_file(*picture, path));
    return path;
  }
  // An image data object in the box, in that local state, its local tag (kind, text).
  std::shared_ptr<wbsdk::data::IWBObj> AddImage(uint32_t state, uint32_t kind,
                                                const std::string& text,
                                                const wbsdk::data::WBObjRect& box = kImageBox) {
    auto obj = AddObj(kImageType, box);
    auto image = obj->QueryImage();
    EXPECT_NE(image, nullptr);
    if (image) {
      EXPECT_EQ(image->SetImageLocalState(state), 0u);
      EXPECT_EQ(image->SetImageLocalTag(kind, text), 0u);
    }
    return obj;
  }
  uint32_t DrawOnce(CDCObj& obj) {
    CAnnoLayerDrawSession session(&dc_);
    return obj.Draw(session);
  }

  std::filesystem::path folder_;
};

TEST_F(DCObjImageTest, AReadyPictureFileFillsTheBox) {
  auto image = Wrap(AddImage(kReady, kPictureFile, PictureFile()));
  ASSERT_NE(std::dynamic_pointer_cast<CDCObjImage>(image), nullptr);
  EXPECT_EQ(DrawOnce(*image), 0u);
  EXPECT_EQ(At(14, 32), kOpaqueRed);
  EXPECT_EQ(At(32, 24), kOpaqueRed);
  EXPECT_EQ(At(32, 14), kClear);  // above the box
  EXPECT_EQ(At(56, 32), kClear);  // right of it
  EXPECT_EQ(TouchedOutside(12, 22, 51, 41), 0);
}

TEST_F(DCObjImageTest, ATurnedPictureTurnsAboutTheBoxCentre) {
  auto obj = AddImage(kReady, kPictureFile, PictureFile());
  ASSERT_EQ(obj->SetWorldTransform(kQuarterTurn), 0u);
  auto image = Wrap(obj);
  EXPECT_EQ(DrawOnce(*image), 0u);
  // 40 x 20 turned a quarter stands 20 wide and 40 high around (32, 32).
  EXPECT_EQ(At(32, 14), kOpaqueRed);
  EXPECT_EQ(At(32, 49), kOpaqueRed);
  EXPECT_EQ(At(14, 32), kClear);
  EXPECT_EQ(TouchedOutside(22, 12, 41, 51), 0);
}

// The quarter turn takes the object's own up (its y axis) to the page's left, so the picture's
// top lands on the right.
TEST_F(DCObjImageTest, ATurnedPictureTurnsItsTopWithTheObject) {
  auto obj = AddImage(kReady, kPictureFile, PictureFile(2));
  ASSERT_EQ(obj->SetWorldTransform(kQuarterTurn), 0u);
  auto image = Wrap(obj);
  EXPECT_EQ(DrawOnce(*image), 0u);
  EXPECT_EQ(At(38, 32), kOpaqueRed);
  EXPECT_EQ(At(26, 32), kOpaqueBlueBgra);
}

// While a drag is pending the picture follows it before anything is written.
TEST_F(DCObjImageTest, APendingMoveCarriesThePicture) {
  auto image = Wrap(AddImage(kReady, kPictureFile, PictureFile()));
  ASSERT_EQ(image->BeginLocalTransform(), 0u);
  ASSERT_EQ(image->ApplyLocalTransform({1, 0, 0, 1, 0, 10}), 0u);
  EXPECT_EQ(DrawOnce(*image), 0u);
  EXPECT_EQ(At(32, 50), kOpaqueRed);
  EXPECT_EQ(At(32, 24), kClear);
  EXPECT_EQ(TouchedOutside(12, 32, 51, 51), 0);
  image->EndLocalTransform();
}

// A mirroring world transform gives the box's edges reversed: they are put in order, so the
// picture is not mirrored with them (its red top stays on top).
TEST_F(DCObjImageTest, AMirroredBoxDrawsThePictureUpright) {
  auto obj = AddImage(kReady, kPictureFile, PictureFile(2));
  ASSERT_EQ(obj->SetWorldTransform({1, 0, 0, -1, 32, 32}), 0u);
  auto image = Wrap(obj);
  EXPECT_EQ(DrawOnce(*image), 0u);
  EXPECT_EQ(At(32, 24), kOpaqueRed);
  EXPECT_EQ(At(32, 40), kOpaqueBlueBgra);
  EXPECT_EQ(TouchedOutside(12, 22, 51, 41), 0);
}

// A peer's transform may stretch the box beyond the integer range: its edges saturate instead
// of overflowing (the sanitizers' float-cast check watches the conversion). The device context
// leaves a box beyond its limits undrawn; nothing lands outside the box's rows either way.
TEST_F(DCObjImageTest, ABoxBeyondTheIntegerRangeSaturates) {
  auto obj = AddImage(kReady, kPictureFile, PictureFile());
  ASSERT_EQ(obj->SetWorldTransform({1e9f, 0, 0, 1, 32, 32}), 0u);
  auto image = Wrap(obj);
  DrawOnce(*image);
  EXPECT_EQ(TouchedOutside(0, 22, 63, 41), 0);
}

// Missing content is no error: the image stays invisible.
TEST_F(DCObjImageTest, AnImageWithoutReadyContentDrawsNothing) {
  struct Case {
    const char* name;
    uint32_t state;
    uint32_t kind;
    bool with_path;
  };
  const Case cases[] = {
      {"never asked", 0, kPictureFile, true}, {"asked", 1, kPictureFile, true},
      {"fetching", 2, kPictureFile, true},    {"failed", 4, kPictureFile, true},
      {"empty path", kReady, kPictureFile, false}, {"empty vector text", kReady, kVectorText, false},
      {"kind 3", kReady, 3, true},            {"kind 0", kReady, 0, true},
  };
  const std::string path = PictureFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeCanvas(64, 64);
    auto image = Wrap(AddImage(c.state, c.kind, c.with_path ? path : ""));
    EXPECT_EQ(DrawOnce(*image), 0u);
    EXPECT_EQ(MaxAlpha(), 0);
  }
}

TEST_F(DCObjImageTest, AnImageShowsOnceItsContentBecomesReady) {
  auto obj = AddImage(2, kPictureFile, "");
  auto image = Wrap(obj);
  EXPECT_EQ(DrawOnce(*image), 0u);
  EXPECT_EQ(MaxAlpha(), 0);
  ASSERT_EQ(obj->QueryImage()->SetImageLocalTag(kPictureFile, PictureFile()), 0u);
  ASSERT_EQ(obj->QueryImage()->SetImageLocalState(kReady), 0u);
  EXPECT_EQ(DrawOnce(*image), 0u);
  EXPECT_EQ(At(14, 32), kOpaqueRed);
}

TEST_F(DCObjImageTest, WithoutAnImageFaceNothingIsDrawn) {
  CDCObjImage no_data(nullptr);
  EXPECT_EQ(DrawOnce(no_data), 1u);
  CDCObjImage over_shape(AddShape({12, 22, 52, 42}));
  EXPECT_EQ(DrawOnce(over_shape), 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

TEST_F(DCObjImageTest, AFileThatCannotBeLoadedReportsFailure) {
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"missing file", (folder_ / "missing.png").string()},
      {"not a picture", (folder_ / "not-a-picture.png").string()},
      {"ill-formed UTF-8", (folder_ / "bad\xC3(.png").string()},
  };
  {
    std::FILE* text_file = std::fopen(cases[1].path.c_str(), "w");
    ASSERT_NE(text_file, nullptr);
    std::fputs("no picture here", text_file);
    std::fclose(text_file);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Wrap(AddImage(kReady, kPictureFile, c.path));
    EXPECT_EQ(DrawOnce(*image), 1u);
    EXPECT_EQ(MaxAlpha(), 0);
  }
}

// The vector text is parsed on every draw (nothing cached in the object), with the object's
// replacement texts; while no reader is bound nothing is drawn.
TEST_F(DCObjImageTest, VectorTextGoesToTheReaderOnEveryDraw) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  auto obj = AddImage(kReady, kVectorText, svg);
  CountingVectorImage image(obj);
  EXPECT_EQ(DrawOnce(image), 1u);
  EXPECT_EQ(DrawOnce(image), 1u);
  ASSERT_EQ(image.loads.size(), 2u);
  for (const auto& load : image.loads) {
    EXPECT_EQ(load.text, svg);
    EXPECT_TRUE(load.substitute);
  }
  EXPECT_EQ(MaxAlpha(), 0);
}

}  // namespace
}  // namespace dc_obj_test
