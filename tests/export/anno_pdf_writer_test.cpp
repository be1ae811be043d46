// The PDF writer: the exact bytes of a one-page document, the cross-reference table, numbers and
// text strings, the pixel formats, the page fit, and images that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "export/anno_pdf.h"
#include "port/test/port_test.h"
#include "tests/export/pdf_test_support.h"

namespace anno_test {
namespace {

using PdfWriterTest = port::test::PortTest;

// Builds the expected table from where the objects really stand in the document. The count
// includes the free entry 0, so 13 covers objects 1 to 12.
std::string Xref(const std::string& pdf, int count) {
  std::string table = "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  for (int n = 1; n < count; ++n) {
    // An entry is 20 bytes: ten digits, then ten fixed characters. The spare room also holds the
    // 20 digits printed when FindObject finds nothing and returns npos.
    char entry[32];
    std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", FindObject(pdf, n));
    table += entry;
  }
  return table;
}

TEST_F(PdfWriterTest, OneImageGivesTheWholeDocumentByteForByte) {
  const std::string pdf = WritePdf(GradientImage(400, 300));
  // The compressed bytes depend on the compressor, so they are taken from the document itself;
  // everything around them is spelled out.
  const std::string image = StreamBytes(pdf, 7);
  ASSERT_FALSE(image.empty());

  // The offsets centre the image on the page: (842 - 400) / 2 = 221 and (631 - 300) / 2 = 165.5.
  const std::string content =
      "/GSa gs /CSp cs /CSp CS\n1 0  0  1 221 165.500000 cm\nq q\nQ\nQ q\nq\n"
      "q\n/GSa gs\n1 0  0  1 0  0  cm\n400 0 0 300 0 0 cm /Im7  Do\nQ\nQ Q\n";
  // The length is given because the text contains NUL bytes: two parentheses, two bytes of byte
  // order mark and nine letters of two bytes make 22.
  const std::string producer("(\xFE\xFF\0P\0e\0l\0k\0V\0i\0d\0e\0o)", 22);
  // Objects are not written in number order. A stream's length follows as its own object, since it
  // is known only after the stream, and the page tree, object 3, comes last with the list of
  // pages.
  std::string expected =
      "%PDF-1.4\n%\xC3\xA2\xC3\xA3\n"
      "1 0 obj\n<<\n/Title ()\n/Creator ()\n/Producer " + producer + ">>\nendobj\n"
      "2 0 obj\n<<\n/Type /Catalog\n/Pages 3  0 R\n>>\nendobj\n"
      "4 0 obj\n<<\n/Type /ExtGState\n/SA true\n/SM 0.02\n/ca 1.0\n/CA 1.0\n/AIS false\n/SMask /None>>\nendobj\n"
      "5 0 obj\n[/Pattern /DeviceRGB]\nendobj\n"
      "7 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 400\n/Height 300\n/BitsPerComponent 8\n"
      "/ColorSpace /DeviceRGB\n/Length 8 0 R\n/Filter /FlateDecode\n>>\nstream\n" + image +
      "\nendstream\nendobj\n"
      "8 0 obj\n" + std::to_string(image.size()) + "\nendobj\n"
      "6 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/Contents 9 0 R\n/Resources 11 0 R\n/Annots 12 0 R\n"
      "/MediaBox [0 0 842 631]\n>>\nendobj\n"
      "11 0 obj\n<<\n/ColorSpace <<\n/PCSp 5 0 R\n/CSp /DeviceRGB\n/CSpg /DeviceGray\n>>\n"
      "/ExtGState <<\n/GSa 4 0 R\n>>\n/Pattern <<\n>>\n/Font <<\n>>\n/XObject <<\n/Im7 7 0 R\n>>\n>>\nendobj\n"
      "12 0 obj\n[ ]\nendobj\n"
      "9 0 obj\n<<\n/Length 10 0 R\n>>\nstream\n" + content + "\nendstream\nendobj\n"
      "10 0 obj\n" + std::to_string(content.size()) + "\nendobj\n"
      "3 0 obj\n<<\n/Type /Pages\n/Kids \n[\n6 0 R\n]\n/Count 1\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";
  // Taken before the table is appended, so it is the table's own offset, which startxref must
  // state.
  const size_t table = expected.size();
  expected += Xref(pdf, 13);
  expected += "trailer\n<<\n/Size 13\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" + std::to_string(table) +
              "\n%%EOF\n";
  EXPECT_EQ(pdf, expected);
  for (int n = 1; n <= 12; ++n) EXPECT_NE(FindObject(pdf, n), std::string::npos) << n;
  EXPECT_EQ(FindObject(pdf, 13), std::string::npos);
  EXPECT_EQ(pdf.substr(table, 10), "xref\n0 13\n");
}

TEST_F(PdfWriterTest, ThreeImagesGiveThreePagesWithExactCrossReferenceEntries) {
  std::vector<tagAnnoSaveImage> images;
  images.push_back(GradientImage(40, 30));
  images.push_back(GradientImage(30, 40, kAnnoPixelRgbx));
  images.push_back(GradientImage(50, 50, kAnnoPixelBgr));
  const std::string pdf = WritePdf(std::move(images));

  // 5 shared objects, then per page: page, image, length, contents, length, resources, annots.
  const int count = 1 + 5 + 3 * 7;
  // Each page takes seven numbers after the five shared ones, so pages start at 6, 13 and 20.
  EXPECT_NE(ObjectText(pdf, 3).find("/Kids \n[\n6 0 R\n13 0 R\n20 0 R\n]\n/Count 3\n"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 13).find("/MediaBox [0 0 631 842]"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 20).find("/MediaBox [0 0 842 842]"), std::string::npos);

  // The last startxref counts, as compressed data could contain the same word. 10 is the length of
  // the keyword with its line break, and stoul stops at the end of the number.
  const size_t start = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  const std::string head = "xref\n0 " + std::to_string(count) + "\n";
  ASSERT_EQ(pdf.compare(start, head.size(), head), 0);
  size_t at = start + head.size();
  // Readers find entry n by multiplying, so each entry must be exactly 20 bytes. The step relies
  // on that too.
  for (int n = 0; n < count; ++n, at += 20) {
    const std::string entry = pdf.substr(at, 20);
    ASSERT_EQ(entry.size(), 20u);
    EXPECT_EQ(entry.substr(10), n == 0 ? " 65535 f \n" : " 00000 n \n") << n;
    if (n == 0) continue;
    const size_t offset = std::stoul(entry.substr(0, 10));
    // Follows the offset back into the document, where the object's header must begin exactly. 7
    // is the length of the text after the number.
    EXPECT_EQ(pdf.compare(offset, std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n"), 0) << n;
  }
  EXPECT_EQ(pdf.compare(at, 8, "trailer\n"), 0);
  EXPECT_NE(pdf.find("/Size " + std::to_string(count) + "\n"), std::string::npos);
}

// Digits are cut, not rounded, once nine are used up: 123.25 has three before the point and gets
// six after it, and 123456789.5 loses its fraction. A leading 0 is not counted, so 0.5 gets nine
// decimals. Whole numbers keep all their digits. Zero, values too small to show and NaN become a 0
// with a blank after it.
TEST_F(PdfWriterTest, FormatNumberKeepsNineDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0 "},
      {1e-17, "0 "},
      {-2.220446049250313e-16, "0 "},
      {1, "1"},
      {-2, "-2"},
      {0.5, "0.500000000"},
      {0.000000001, "0.000000001"},
      {-0.25, "-0.250000000"},
      {1.5, "1.50000000"},
      {123.25, "123.250000"},
      {221, "221"},
      {165.5, "165.500000"},
      {842, "842"},
      {12345678.5, "12345678.5"},
      {123456789.5, "123456789"},
      {0.9999999999, "0.999999999"},
      {1234567890123.0, "1234567890123"},
      {std::nan(""), "0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(CAnnoPdf::FormatNumber(c.value), c.text) << c.value;
}

TEST_F(PdfWriterTest, PageContentMatrixFollowsEachNumberWithABlank) {
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  // The zeros are followed by two blanks: one belongs to the formatted zero, the other separates
  // the numbers.
  EXPECT_EQ(CAnnoPdf::WritePageContent(identity), "1 0  0  1 0  0  cm\n");
  const double placed[6] = {0.5, 0, 0, 0.5, 221, -3.75};
  EXPECT_EQ(CAnnoPdf::WritePageContent(placed), "0.500000000 0  0  0.500000000 221 -3.75000000 cm\n");
}

// Runs the text writer alone on a fresh stream, and checks on the way that the writer's byte count
// agrees with the stream.
std::string TextString(const std::wstring& text) {
  CAnnoFileStream stream;
  CAnnoPdf pdf(&stream);
  pdf.WriteTextString(text);
  // Sized before CopyOut, which refuses a buffer that is too small and empties the stream when it
  // succeeds.
  std::string bytes(stream.TotalLength(), '\0');
  EXPECT_EQ(pdf.ByteCount(), bytes.size());
  if (!bytes.empty()) stream.CopyOut(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

// Empty text gives bare parentheses without a byte order mark. U+1F600 becomes the pair D83D DE00,
// and a value beyond U+10FFFF becomes the replacement character FFFD. Expected strings carry
// explicit lengths because they contain NUL bytes.
TEST_F(PdfWriterTest, TextStringsAreUtf16BigEndianWithEscapesAndSurrogatePairs) {
  const struct {
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {L"", "()"},
      {L"A", std::string("(\xFE\xFF\0A)", 6)},
      // "(" ")" "\" are escaped wherever they stand, also as the low byte of another unit
      // (U+0128 is 0x01 0x28).
      {L"(\\)", std::string("(\xFE\xFF\0\\(\0\\\\\0\\))", 13)},
      {L"\u0128", std::string("(\xFE\xFF\x01\\()", 7)},
      {L"\u00e9", std::string("(\xFE\xFF\0\xE9)", 6)},
      {L"\U0001F600", std::string("(\xFE\xFF\xD8\x3D\xDE\x00)", 8)},
      {std::wstring(1, static_cast<wchar_t>(0x110000)), std::string("(\xFE\xFF\xFF\xFD)", 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(TextString(c.text), c.bytes);
}

// Each supported format reads its colours from its own byte positions and never the ignored one.
TEST_F(PdfWriterTest, PixelFormatsConvertToRgb) {
  // Over 7 x 5 pixels red stays within 10 to 16, green within 100 to 104 and blue within 200 to
  // 210. The ranges do not overlap, so a swapped channel cannot go unnoticed.
  const auto rgb = [](int32_t x, int32_t y) {
    return Rgb{static_cast<uint8_t>(10 + x), static_cast<uint8_t>(100 + y), static_cast<uint8_t>(200 + x + y)};
  };
  for (const uint32_t format : {kAnnoPixelBgrx, kAnnoPixelRgbx, kAnnoPixelBgr, kAnnoPixelXrgb}) {
    SCOPED_TRACE(format);
    const std::string pdf = WritePdf(MakeImage(7, 5, format, rgb));
    bool complete = false;
    EXPECT_EQ(Inflate(StreamBytes(pdf, 7), &complete), ExpectedRgb(7, 5, rgb));
    EXPECT_TRUE(complete);
  }
}

// A page whose image cannot be written keeps its media box and content but has no image.
void ExpectPageWithoutImage(const std::string& pdf, const std::string& media_box) {
  // Page 6; no image: contents 7, its length 8, resources 9, annotations 10.
  EXPECT_NE(ObjectText(pdf, 6).find("/Contents 7 0 R\n/Resources 9 0 R\n/Annots 10 0 R\n" + media_box),
            std::string::npos);
  // The line break matters: an image object has this name at the end of its type line, while the
  // resources, which remain, follow it with a dictionary.
  EXPECT_EQ(pdf.find("/XObject\n"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 9).find("/XObject <<\n>>\n"), std::string::npos);
  EXPECT_EQ(StreamBytes(pdf, 7).find(" Do\n"), std::string::npos);
  // Ten objects and the free entry. The image and its length take no numbers, so this is two fewer
  // than the 13 of a page with an image.
  EXPECT_NE(pdf.find("xref\n0 11\n"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 3).find("/Count 1\n"), std::string::npos);
}

// The media box still follows the stated 400 x 300, although no pixel can be used.
TEST_F(PdfWriterTest, UnsupportedFormatGivesAPageWithoutImage) {
  ExpectPageWithoutImage(WritePdf(GradientImage(400, 300, kAnnoPixelUnsupported)),
                         "/MediaBox [0 0 842 631]");
  EXPECT_TRUE(logs().contains("pixel format 4 is not supported"));
}

// Bytes that do not hold the stated size would be read past (too few) or misread (too many);
// an empty image has no page size to take. None of them is written as an image.
TEST_F(PdfWriterTest, ImagesWhoseBytesDoNotMatchTheirSizeAreNotWritten) {
  {
    tagAnnoSaveImage short_image = GradientImage(400, 300);
    short_image.byte_length -= 4;
    ExpectPageWithoutImage(WritePdf(std::move(short_image)), "/MediaBox [0 0 842 631]");
  }
  {
    tagAnnoSaveImage long_image = GradientImage(400, 300);
    // The buffer still holds 300 rows, one more than stated. The page follows the stated height:
    // 842 * 299 / 400 = 629.4, cut to 629.
    long_image.height = 299;
    ExpectPageWithoutImage(WritePdf(std::move(long_image)), "/MediaBox [0 0 842 629]");
  }
  {
    tagAnnoSaveImage empty = GradientImage(0, 0);
    ExpectPageWithoutImage(WritePdf(std::move(empty)), "/MediaBox [0 0 842 842]");
  }
  {
    tagAnnoSaveImage no_buffer = GradientImage(4, 4);
    // Size and byte length still agree with each other, so the buffer itself has to be checked.
    no_buffer.buffer.reset();
    ExpectPageWithoutImage(WritePdf(std::move(no_buffer)), "/MediaBox [0 0 842 842]");
  }
  {
    // 4 × 4 × 4 bytes stated as 2^31 + 2 pixels wide: the product must not wrap to a match.
    tagAnnoSaveImage huge = GradientImage(4, 4);
    huge.width = 0x40000001;
    huge.height = 4;
    huge.byte_length = 16;  // 0x40000001 × 4 × 4 wraps to 16 in 32 bits
    // The height works out far below one point, and a page side is at least 1.
    ExpectPageWithoutImage(WritePdf(std::move(huge)), "/MediaBox [0 0 842 1]");
  }
}

// The longer side becomes 842 points and the other follows in proportion, cut to a whole number:
// 842 * 900 / 1600 = 473.6 gives 473. An image with a side of 0 gets a square page.
TEST_F(PdfWriterTest, PageFitTable) {
  const struct {
    int32_t w, h;
    int32_t media_w, media_h;
    // The tighter side decides. For 1600 x 900 that is the height, because its page side was cut:
    // 900 / 473 is slightly more than 1600 / 842.
    double scale;
  } cases[] = {
      {400, 300, 842, 631, 1.0},
      {300, 400, 631, 842, 1.0},
      {842, 842, 842, 842, 1.0},
      {1600, 900, 842, 473, 1.0 / std::max(1600.0 / 842, 900.0 / 473)},
      {900, 1600, 473, 842, 1.0 / std::max(900.0 / 473, 1600.0 / 842)},
      {10000, 1, 842, 1, 842.0 / 10000},  // the short side would be 0 points
      {0, 0, 842, 842, 1.0},
      {0, 5, 842, 842, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const CAnnoPdf::PageFit fit = CAnnoPdf::FitPage(c.w, c.h);
    EXPECT_EQ(fit.media_width, c.media_w);
    EXPECT_EQ(fit.media_height, c.media_h);
    EXPECT_DOUBLE_EQ(fit.scale, c.scale);
    EXPECT_LE(fit.scale, 1.0);  // never enlarged
    // What scaling leaves free is split evenly. For 1600 x 900 the width becomes about 840.9 of
    // 842 points, leaving about 0.56 on each side.
    EXPECT_DOUBLE_EQ(fit.tx, (c.media_w - fit.scale * std::max(c.w, 0)) / 2);
    EXPECT_DOUBLE_EQ(fit.ty, (c.media_h - fit.scale * std::max(c.h, 0)) / 2);
    // The side that decides the scale leaves no margin, and rounding may push its offset just
    // below 0.
    EXPECT_GE(fit.tx, -1e-9);
    EXPECT_GE(fit.ty, -1e-9);
  }
}

TEST_F(PdfWriterTest, LargeImageIsScaledDownIntoItsMediaBox) {
  const std::string pdf = WritePdf(GradientImage(1600, 900));
  EXPECT_NE(ObjectText(pdf, 6).find("/MediaBox [0 0 842 473]"), std::string::npos);
  const CAnnoPdf::PageFit fit = CAnnoPdf::FitPage(1600, 900);
  const double matrix[6] = {fit.scale, 0, 0, fit.scale, fit.tx, fit.ty};
  const std::string content = StreamBytes(pdf, 9);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(content.rfind("/GSa gs /CSp cs /CSp CS\n" + CAnnoPdf::WritePageContent(matrix), 0), 0u);
  // 473 / 900 = 0.52555..., cut after nine digits.
  EXPECT_EQ(CAnnoPdf::FormatNumber(fit.scale), "0.525555555");
  // The image is placed at its full pixel size; the shrinking comes from the page matrix before
  // it.
  EXPECT_NE(content.find("1600 0 0 900 0 0 cm /Im7  Do\n"), std::string::npos);
}

// Random pixels do not shrink: their compressed stream is larger than the raw bytes. It must
// still be a whole stream that inflates to every pixel.
TEST_F(PdfWriterTest, IncompressiblePixelsStillInflateToTheWholeImage) {
  // The fixed seed gives the same pixels on every run.
  std::mt19937 random(20261228);
  const auto noise = [&](int32_t, int32_t) {
    return Rgb{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
  };
  tagAnnoSaveImage image = MakeImage(257, 131, kAnnoPixelRgbx, noise);
  std::string raw;
  // Collected before the image is moved into WritePdf. Each pixel has four bytes, of which the
  // first three are red, green and blue.
  for (uint32_t i = 0; i < image.byte_length; i += 4) raw.append(reinterpret_cast<char*>(image.buffer.get()) + i, 3);
  const std::string pdf = WritePdf(std::move(image));
  const std::string stream = StreamBytes(pdf, 7);
  // Confirms that the case really occurs: the stream must exceed the 257 * 131 * 3 = 101001 raw
  // bytes.
  EXPECT_GT(stream.size(), raw.size());
  bool complete = false;
  EXPECT_EQ(Inflate(stream, &complete), raw);
  EXPECT_TRUE(complete);
  // The length object must state the compressed size, not that of the pixels.
  EXPECT_NE(ObjectText(pdf, 8).find("\n" + std::to_string(stream.size()) + "\n"), std::string::npos);
}

TEST_F(PdfWriterTest, PiecesLongerThanThePrintBufferAreWrittenWhole) {
  CAnnoFileStream stream;
  CAnnoPdf pdf(&stream);
  const std::string long_piece(25000, 'x');
  pdf.Printf("[%s]", long_piece.c_str());
  // The two extra bytes are the brackets. A piece cut short would show in the writer's count or in
  // the stream's.
  EXPECT_EQ(pdf.ByteCount(), long_piece.size() + 2);
  EXPECT_EQ(stream.TotalLength(), long_piece.size() + 2);
}

TEST_F(PdfWriterTest, EmptyImageListWritesNothing) {
  // Not even the file header is written when there are no pages.
  EXPECT_EQ(WritePdf(std::vector<tagAnnoSaveImage>{}), "");
}

}  // namespace
}  // namespace anno_test
