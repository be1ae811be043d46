// The PNG codec: decoding PNG bytes written out by hand, the encoded layout, exact round trips of
// premultiplied pixels, files, a decoded PNG drawn upright, and corrupt or truncated data refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/png_codec.h"
#include "tests/port/gfx_test_support.h"

namespace {

using gfx_test::alpha_at;
using gfx_test::Bytes4;
using gfx_test::GfxTest;
using gfx_test::pixel_at;
using port::gfx::BitmapContext;
using port::gfx::Image;
using port::gfx::InterpolationQuality;
using port::gfx::PixelFormat;
using Bytes = std::vector<uint8_t>;

// ---- Hand-made PNG bytes ----------------------------------------------------------------------

// 2 x 2, 8-bit RGBA (colour type 6). Straight-alpha pixels: top row red (255, 0, 0, 255) and
// green at half alpha (0, 255, 0, 128); bottom row fully transparent blue (0, 0, 255, 0) and
// white (255, 255, 255, 255). Filter type 0 on both rows; the IDAT is zlib level 9.
const Bytes kRgbaPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,                    // signature
    0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,                    // IHDR, 13 bytes
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02,                    //   width 2, height 2
    0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24,              //   8-bit RGBA; CRC
    0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41, 0x54,                    // IDAT, 20 bytes
    0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x18, 0xc0,
    0x34, 0x10, 0x00, 0x00, 0x3f, 0xd7, 0x08, 0x79, 0x5f, 0xc7, 0x6d, 0xb1,  // ... CRC
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,  // IEND
};

// 2 x 1, 8-bit palette (colour type 3): entry 0 red, entry 1 blue; tRNS gives them alpha 255
// and 64. Pixels: 0, 1.
const Bytes kPalettePng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,                    // signature
    0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,                    // IHDR
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,                    //   2 x 1
    0x08, 0x03, 0x00, 0x00, 0x00, 0xc3, 0xfc, 0x8f, 0xb8,              //   8-bit palette; CRC
    0x00, 0x00, 0x00, 0x06, 0x50, 0x4c, 0x54, 0x45,                    // PLTE, 2 entries
    0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x6c, 0xa1, 0xfd, 0x8e,
    0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4e, 0x53, 0xff, 0x40,        // tRNS: 255, 64
    0x93, 0x6b, 0x71, 0xda,
    0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54,                    // IDAT
    0x78, 0xda, 0x63, 0x60, 0x60, 0x04, 0x00, 0x00, 0x04, 0x00, 0x02,
    0x2c, 0xde, 0x48, 0xad,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,  // IEND
};

// 2 x 1, 16-bit grey (colour type 0): 0xFFFF and 0x8080.
const Bytes kGrey16Png = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,                    // signature
    0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,                    // IHDR
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,                    //   2 x 1
    0x10, 0x00, 0x00, 0x00, 0x00, 0x81, 0xd9, 0xfc, 0x15,              //   16-bit grey; CRC
    0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54,                    // IDAT
    0x78, 0xda, 0x63, 0xf8, 0xff, 0xbf, 0xa1, 0x01, 0x00, 0x08, 0x7e, 0x02, 0xff,
    0x36, 0xd0, 0x23, 0x4f,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,  // IEND
};

// ---- Building PNG bytes with a chosen header and raw image data -------------------------------

uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

void put_be32(Bytes& out, uint32_t value) {
  out.insert(out.end(), {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                         static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

void put_chunk(Bytes& out, const char type[5], const Bytes& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_be32(out, crc32(typed.data(), typed.size()));
}

// A zlib stream holding `raw` in one stored (uncompressed) deflate block.
Bytes stored_zlib(const Bytes& raw) {
  Bytes out = {0x78, 0x01, 0x01};  // zlib header; final stored block
  const uint16_t length = static_cast<uint16_t>(raw.size());
  out.insert(out.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)});
  out.insert(out.end(), raw.begin(), raw.end());
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put_be32(out, (b << 16) | a);
  return out;
}

Bytes build_png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type,
                const Bytes& idat) {
  Bytes out = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};
  Bytes header;
  put_be32(header, width);
  put_be32(header, height);
  header.insert(header.end(), {depth, colour_type, 0, 0, 0});
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", idat);
  put_chunk(out, "IEND", {});
  return out;
}

// One 8-bit RGBA row of `width` opaque grey pixels, with its filter byte.
Bytes grey_row(uint32_t width) {
  Bytes row = {0};
  for (uint32_t i = 0; i < width; ++i) row.insert(row.end(), {128, 128, 128, 255});
  return row;
}

// ---- Decoding ----------------------------------------------------------------------------------

TEST_F(GfxTest, HandMadePngsDecodeToPremultipliedBgra) {
  struct DecodeCase {
    const char* name;
    const Bytes* png;
    int width;
    int height;
    std::vector<Bytes4> pixels;  // B, G, R, A premultiplied, rows from the top
  };
  const DecodeCase cases[] = {
      {"rgba", &kRgbaPng, 2, 2,
       {{0, 0, 255, 255}, {0, 128, 0, 128}, {0, 0, 0, 0}, {255, 255, 255, 255}}},
      {"palette_with_transparency", &kPalettePng, 2, 1, {{0, 0, 255, 255}, {64, 0, 0, 64}}},
      {"grey_16_bit", &kGrey16Png, 2, 1, {{255, 255, 255, 255}, {128, 128, 128, 255}}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Image> image = port::gfx::decode_png(*c.png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    EXPECT_EQ(image->pixel_format(), PixelFormat::kPremultipliedFirst32Little);
    for (int i = 0; i < c.width * c.height; ++i) {
      EXPECT_EQ(image->pixel_bytes(i % c.width, i / c.width), c.pixels[i]) << "pixel " << i;
    }
  }
}

TEST_F(GfxTest, PngWithAStoredZlibBlockDecodes) {
  Bytes raw = grey_row(3);
  const Bytes second = grey_row(3);
  raw.insert(raw.end(), second.begin(), second.end());
  const std::optional<Image> image = port::gfx::decode_png(build_png(3, 2, 8, 6, stored_zlib(raw)));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixel_bytes(2, 1), (Bytes4{128, 128, 128, 255}));
}

// ---- Corrupt and truncated data ---------------------------------------------------------------

struct CorruptCase {
  const char* name;
  Bytes png;
};

Bytes with_byte_flipped(Bytes png, size_t index) {
  png[index] ^= 0x5A;
  return png;
}

std::vector<CorruptCase> corrupt_cases() {
  const Bytes two_rows = [] {
    Bytes raw = grey_row(2);
    const Bytes second = grey_row(2);
    raw.insert(raw.end(), second.begin(), second.end());
    return raw;
  }();
  Bytes bad_zlib_header = stored_zlib(two_rows);
  bad_zlib_header[1] = 0x02;  // the header check bits no longer add up
  return {
      {"empty", {}},
      {"signature_only_in_part", Bytes(kRgbaPng.begin(), kRgbaPng.begin() + 7)},
      {"wrong_signature", with_byte_flipped(kRgbaPng, 1)},
      {"signature_only", Bytes(kRgbaPng.begin(), kRgbaPng.begin() + 8)},
      {"header_crc_wrong", with_byte_flipped(kRgbaPng, 30)},
      {"image_data_crc_wrong", with_byte_flipped(kRgbaPng, 45)},
      {"zero_width", build_png(0, 2, 8, 6, stored_zlib(two_rows))},
      {"wider_than_the_limit", build_png(100000, 2, 8, 6, stored_zlib(two_rows))},
      {"taller_than_the_limit", build_png(2, 32768, 8, 6, stored_zlib(two_rows))},
      {"bit_depth_3", build_png(2, 2, 3, 6, stored_zlib(two_rows))},
      {"colour_type_5", build_png(2, 2, 8, 5, stored_zlib(two_rows))},
      {"too_little_data_for_a_huge_image", build_png(30000, 30000, 8, 6, stored_zlib(two_rows))},
      {"one_row_of_two", build_png(2, 2, 8, 6, stored_zlib(grey_row(2)))},
      {"bad_zlib_header", build_png(2, 2, 8, 6, bad_zlib_header)},
      {"no_image_data", [] {
         Bytes png(kRgbaPng.begin(), kRgbaPng.begin() + 33);  // signature and IHDR
         put_chunk(png, "IEND", {});
         return png;
       }()},
  };
}

TEST_F(GfxTest, CorruptPngDataIsRefusedWithAReason) {
  for (const CorruptCase& c : corrupt_cases()) {
    SCOPED_TRACE(c.name);
    logs().clear();
    EXPECT_FALSE(port::gfx::decode_png(c.png).has_value());
    EXPECT_TRUE(logs().contains("[png::decode]")) << logs().text();
  }
}

TEST_F(GfxTest, EveryTruncationOfAValidPngIsRefused) {
  for (size_t length = 0; length < kRgbaPng.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> prefix(kRgbaPng.begin(), kRgbaPng.begin() + length);
    EXPECT_FALSE(port::gfx::decode_png(prefix).has_value());
  }
  EXPECT_TRUE(logs().contains("truncated"));
  EXPECT_TRUE(port::gfx::decode_png(kRgbaPng).has_value());
}

// ---- Encoding ----------------------------------------------------------------------------------

TEST_F(GfxTest, EncodedPngStartsWithSignatureAndHeader) {
  const std::vector<uint8_t> pixels(3 * 2 * 4, 0);
  const Image image = *Image::create(3, 2, 12, PixelFormat::kPremultipliedFirst32Little, pixels);
  const std::optional<Bytes> png = port::gfx::encode_png(image);
  ASSERT_TRUE(png.has_value());
  ASSERT_GT(png->size(), 33u);
  const Bytes expected_start = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,  // signature
      0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,  // IHDR, 13 bytes
      0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02,  // width 3, height 2
      0x08, 0x06, 0x00, 0x00, 0x00,                    // 8-bit RGBA, deflate, no interlace
  };
  EXPECT_EQ(Bytes(png->begin(), png->begin() + expected_start.size()), expected_start);
  const Bytes iend = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  EXPECT_EQ(Bytes(png->end() - iend.size(), png->end()), iend);
}

TEST_F(GfxTest, EncodingUnpremultiplies) {
  // One pixel: premultiplied B 32, G 64, R 128 at alpha 128 is straight R 255, G 128, B 64.
  const Bytes pixel = {32, 64, 128, 128};
  const Image image = *Image::create(1, 1, 4, PixelFormat::kPremultipliedFirst32Little, pixel);
  // The same pixel written by hand as straight values (filter byte, then R, G, B, A) decodes to
  // the premultiplied bytes, and so does what the encoder wrote.
  const Bytes stored_row = {0, 255, 128, 64, 128};
  const std::optional<Image> from_hand =
      port::gfx::decode_png(build_png(1, 1, 8, 6, stored_zlib(stored_row)));
  const std::optional<Bytes> png = port::gfx::encode_png(image);
  ASSERT_TRUE(png.has_value());
  const std::optional<Image> from_encoder = port::gfx::decode_png(*png);
  ASSERT_TRUE(from_hand.has_value());
  ASSERT_TRUE(from_encoder.has_value());
  EXPECT_EQ(from_hand->pixel_bytes(0, 0), (Bytes4{32, 64, 128, 128}));
  EXPECT_EQ(from_encoder->pixel_bytes(0, 0), (Bytes4{32, 64, 128, 128}));
}

// Every valid premultiplied pixel: column c and row a hold a pixel of alpha a whose channels are
// at most a (c itself where c <= a).
Image every_premultiplied_pixel() {
  Bytes pixels;
  pixels.reserve(256 * 256 * 4);
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (int column = 0; column < 256; ++column) {
      const int value = column <= alpha ? column : alpha;
      pixels.insert(pixels.end(), {static_cast<uint8_t>(value),
                                   static_cast<uint8_t>(alpha - value),
                                   static_cast<uint8_t>((value * 3) % (alpha + 1)),
                                   static_cast<uint8_t>(alpha)});
    }
  }
  return *Image::create(256, 256, 1024, PixelFormat::kPremultipliedFirst32Little, pixels);
}

// Tolerance: 0. Straight values are rounded to nearest on encoding and premultiplied values on
// decoding; with those roundings a premultiplied channel always comes back unchanged.
TEST_F(GfxTest, PremultipliedPixelsSurviveARoundTripExactly) {
  const Image image = every_premultiplied_pixel();
  const std::optional<Bytes> png = port::gfx::encode_png(image);
  ASSERT_TRUE(png.has_value());
  const std::optional<Image> decoded = port::gfx::decode_png(*png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->copy_pixels(), image.copy_pixels());
}

TEST_F(GfxTest, RgbaAndNoAlphaImagesRoundTripInTheirChannels) {
  std::unique_ptr<BitmapContext> rgba =
      BitmapContext::create(2, 1, PixelFormat::kPremultipliedLast32Big);
  ASSERT_TRUE(rgba->set_fill_color({1, 0.5, 0, 0.5}));
  ASSERT_TRUE(rgba->fill_rect({0, 0, 1, 1}));
  const Bytes4 drawn = rgba->pixel_bytes(0, 0);  // R, G, B, A
  const std::optional<Image> decoded =
      port::gfx::decode_png(*port::gfx::encode_png(*rgba->create_image()));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->pixel_bytes(0, 0), (Bytes4{drawn[2], drawn[1], drawn[0], drawn[3]}));

  std::unique_ptr<BitmapContext> capture =
      BitmapContext::create(2, 1, PixelFormat::kNoneSkipFirst32Little);
  ASSERT_TRUE(capture->set_fill_color({0.2, 0.4, 0.6, 1}));
  ASSERT_TRUE(capture->fill_rect({1, 0, 1, 1}));
  const std::optional<Bytes> png = port::gfx::encode_png(*capture->create_image());
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ((*png)[25], 2) << "colour type RGB: no alpha channel";
  const std::optional<Image> opaque = port::gfx::decode_png(*png);
  ASSERT_TRUE(opaque.has_value());
  const Bytes4 captured = capture->pixel_bytes(1, 0);
  EXPECT_EQ(opaque->pixel_bytes(1, 0), (Bytes4{captured[0], captured[1], captured[2], 255}));
  EXPECT_EQ(opaque->pixel_bytes(0, 0), (Bytes4{0, 0, 0, 255}));
}

// ---- Files -------------------------------------------------------------------------------------

TEST_F(GfxTest, PngFilesRoundTripAndMissingFilesAreReported) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gfx_png_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "round_trip.png").string();
  const Image image = *port::gfx::decode_png(kRgbaPng);
  ASSERT_TRUE(port::gfx::write_png_file(image, path));
  const std::optional<Image> read = port::gfx::read_png_file(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->copy_pixels(), image.copy_pixels());

  EXPECT_FALSE(port::gfx::read_png_file((folder / "missing.png").string()).has_value());
  EXPECT_TRUE(logs().contains("cannot open"));
  EXPECT_FALSE(port::gfx::write_png_file(image, (folder / "no" / "such" / "x.png").string()));
  EXPECT_TRUE(logs().contains("cannot write"));
  std::filesystem::remove_all(folder);
}

// ---- A decoded PNG drawn into a rectangle ------------------------------------------------------

TEST_F(GfxTest, DecodedPngDrawnIntoARectIsUpright) {
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(6, 6, PixelFormat::kPremultipliedFirst32Little);
  context->set_interpolation_quality(InterpolationQuality::kNone);
  ASSERT_TRUE(context->draw_image({1, 1, 4, 4}, *port::gfx::decode_png(kRgbaPng)));
  // The PNG's first row (red, half green) along the rectangle's top edge.
  EXPECT_EQ(pixel_at(*context, 1, 4), (Bytes4{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(*context, 4, 4), (Bytes4{0, 128, 0, 128}));
  EXPECT_EQ(pixel_at(*context, 1, 1), (Bytes4{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(*context, 4, 1), (Bytes4{255, 255, 255, 255}));
  EXPECT_EQ(alpha_at(*context, 0, 0), 0);
}

TEST_F(GfxTest, DrawnLetterSurvivesPngAndLandsUpright) {
  // An "F" drawn y-up (stem on the left, bars at the top and the middle), snapshotted, encoded,
  // decoded and drawn twice as large into another context: the bars must still be at the top.
  std::unique_ptr<BitmapContext> letter =
      BitmapContext::create(30, 40, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(letter->set_fill_color({0.1, 0.3, 0.8, 1}));
  ASSERT_TRUE(letter->fill_rect({5, 5, 6, 30}));    // stem
  ASSERT_TRUE(letter->fill_rect({5, 29, 20, 6}));   // top bar
  ASSERT_TRUE(letter->fill_rect({5, 17, 14, 5}));   // middle bar
  const std::optional<Bytes> png = port::gfx::encode_png(*letter->create_image());
  ASSERT_TRUE(png.has_value());
  const std::optional<Image> decoded = port::gfx::decode_png(*png);
  ASSERT_TRUE(decoded.has_value());

  std::unique_ptr<BitmapContext> page =
      BitmapContext::create(100, 100, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(page->set_fill_color({1, 1, 0.9, 1}));
  ASSERT_TRUE(page->fill_rect({0, 0, 100, 100}));
  ASSERT_TRUE(page->draw_image({20, 10, 60, 80}, *decoded));
  gfx_test::save_snapshot(*page, "png_letter_drawn_upright");
  // Top bar: letter y 29..35 → page y 10 + 2·29 .. 10 + 2·35 = 68..80; x 30..70.
  EXPECT_GT(pixel_at(*page, 60, 74)[0], 150) << "top bar";
  EXPECT_LT(pixel_at(*page, 60, 20)[0], 240) << "no bar at the bottom";
  EXPECT_GT(pixel_at(*page, 60, 20)[1], 240) << "page colour at the bottom right";
  EXPECT_GT(pixel_at(*page, 34, 20)[0], 150) << "stem at the left";
}

}  // namespace
