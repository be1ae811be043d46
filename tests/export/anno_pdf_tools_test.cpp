// Written documents as PDF tools read them: qpdf checks the structure and gives the decoded image
// bytes, pdfinfo the pages and their size, pdfimages the images, pdftoppm the drawn pixels.
// The tools come with the build's packages (scripts/install-deps.sh) and are found on PATH.
#include <gtest/gtest.h>

#include <sstream>

#include "port/test/port_test.h"
#include "tests/export/pdf_test_support.h"

namespace anno_test {
namespace {

struct ToolRun {
  int status = -1;
  std::string output;  // stdout only
};

ToolRun RunTool(const std::string& command) {
  ToolRun run;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) run.output.append(chunk, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class PdfToolsTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    for (const char* tool : {"qpdf", "pdfinfo", "pdfimages", "pdftoppm"}) {
      ASSERT_EQ(RunTool(std::string("command -v ") + tool).status, 0)
          << tool << " is not on PATH: run scripts/install-deps.sh";
    }
    ASSERT_FALSE(folder_.path().empty());
  }

  std::string Save(const std::string& pdf, const std::string& name = "doc.pdf") {
    const std::string path = folder_.File(name);
    WriteFile(path, pdf);
    return path;
  }

  void ExpectValid(const std::string& path) {
    const ToolRun check = RunTool("qpdf --check " + path);
    EXPECT_EQ(check.status, 0) << check.output;  // 3 would be warnings
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.output;
  }

  std::string Info(const std::string& path) { return RunTool("pdfinfo " + path).output; }

  // width, height of every image pdfimages lists, in page order.
  std::vector<std::pair<int, int>> ListedImages(const std::string& path) {
    std::istringstream lines(RunTool("pdfimages -list " + path).output);
    std::vector<std::pair<int, int>> sizes;
    std::string line;
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      int page = 0, num = 0, width = 0, height = 0;
      std::string type;
      if (fields >> page >> num >> type >> width >> height) sizes.emplace_back(width, height);
    }
    return sizes;
  }

  std::string DecodedStream(const std::string& path, int object) {
    return RunTool("qpdf --show-object=" + std::to_string(object) + " --filtered-stream-data " + path).output;
  }

  TempFolder folder_;
};

TEST_F(PdfToolsTest, OneImageIsAValidDocumentWithItsPageAndImage) {
  const std::string path = Save(WritePdf(GradientImage(400, 300)));
  ExpectValid(path);
  const std::string info = Info(path);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       842 x 631 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.4"), std::string::npos) << info;
  EXPECT_NE(info.find("Producer:        PelkVideo"), std::string::npos) << info;
  EXPECT_EQ(ListedImages(path), (std::vector<std::pair<int, int>>{{400, 300}}));
  const std::string rgb = DecodedStream(path, 7);
  EXPECT_EQ(rgb.size(), 400u * 300u * 3u);
  EXPECT_EQ(rgb, ExpectedRgb(400, 300, [](int32_t x, int32_t y) { return Gradient(x, y, 400, 300); }));
}

TEST_F(PdfToolsTest, ThreeImagesGiveThreeValidPages) {
  std::vector<tagAnnoSaveImage> images;
  images.push_back(GradientImage(400, 300));
  images.push_back(GradientImage(300, 400, kAnnoPixelXrgb));
  images.push_back(GradientImage(1600, 900, kAnnoPixelBgr));
  const std::string path = Save(WritePdf(std::move(images)));
  ExpectValid(path);
  const std::string info = RunTool("pdfinfo -f 1 -l 3 " + path).output;
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  842 x 631 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  631 x 842 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  842 x 473 pts"), std::string::npos) << info;
  EXPECT_EQ(ListedImages(path), (std::vector<std::pair<int, int>>{{400, 300}, {300, 400}, {1600, 900}}));
  // The images are objects 7, 14 and 21.
  EXPECT_EQ(DecodedStream(path, 7).size(), 400u * 300u * 3u);
  EXPECT_EQ(DecodedStream(path, 14).size(), 300u * 400u * 3u);
  EXPECT_EQ(DecodedStream(path, 21).size(), 1600u * 900u * 3u);
}

TEST_F(PdfToolsTest, PageWithoutImageKeepsTheDocumentValid) {
  std::vector<tagAnnoSaveImage> images;
  images.push_back(GradientImage(400, 300, kAnnoPixelUnsupported));
  images.push_back(GradientImage(40, 30));
  const std::string path = Save(WritePdf(std::move(images)));
  ExpectValid(path);
  EXPECT_NE(Info(path).find("Pages:           2\n"), std::string::npos);
  EXPECT_EQ(ListedImages(path), (std::vector<std::pair<int, int>>{{40, 30}}));
}

// The page drawn at 72 dpi shows the image unscaled in the middle. Its vertical offset is half
// a point, so a device row may blend two image rows; green changes by less than a level per row,
// which keeps every blend within one level of the source.
TEST_F(PdfToolsTest, DrawnPageShowsTheImagePixelsWithinOneLevel) {
  const std::string path = Save(WritePdf(GradientImage(400, 300)));
  const std::string prefix = folder_.File("page");
  ASSERT_EQ(RunTool("pdftoppm -r 72 -f 1 -l 1 " + path + " " + prefix).status, 0);
  std::string ppm = ReadFile(prefix + "-1.ppm");
  std::istringstream head(ppm);
  std::string magic;
  int width = 0, height = 0, max = 0;
  head >> magic >> width >> height >> max;
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(width, 842);
  ASSERT_EQ(height, 631);
  ASSERT_EQ(max, 255);
  const size_t data = static_cast<size_t>(head.tellg()) + 1;
  ASSERT_EQ(ppm.size(), data + 842u * 631u * 3u);

  constexpr int kTolerance = 1;
  constexpr int kLeft = 221;  // (842 - 400) / 2
  constexpr int kTop = 165;   // 631 - 165.5 - 300, less the half row
  int worst = 0;
  for (int y = 1; y < 299; ++y) {
    for (int x = 1; x < 399; ++x) {
      const Rgb want = Gradient(x, y, 400, 300);
      const uint8_t* got = reinterpret_cast<const uint8_t*>(ppm.data()) + data +
                           (static_cast<size_t>(kTop + y) * 842 + (kLeft + x)) * 3;
      worst = std::max({worst, std::abs(got[0] - want.r), std::abs(got[1] - want.g), std::abs(got[2] - want.b)});
    }
  }
  EXPECT_LE(worst, kTolerance);
  // Outside the image the page stays white.
  const uint8_t* corner = reinterpret_cast<const uint8_t*>(ppm.data()) + data;
  EXPECT_EQ(corner[0], 255);
  EXPECT_EQ(corner[1], 255);
  EXPECT_EQ(corner[2], 255);
}

}  // namespace
}  // namespace anno_test
