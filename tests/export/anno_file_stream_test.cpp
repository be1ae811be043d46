// The chunked output stream: bytes in order into memory, and into files named by any UTF-32
// path, through a temporary file that only a complete write turns into the target.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/anno_file_stream.h"
#include "port/test/port_test.h"
#include "tests/export/pdf_test_support.h"

namespace anno_test {
namespace {

class FileStreamTest : public port::test::PortTest {
 protected:
  void Fill(CAnnoFileStream& stream, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 3) {
      const std::string piece = bytes.substr(at, 3);
      ASSERT_EQ(stream.Write(piece.data(), piece.size()), 0u);
    }
  }

  // Names in the folder, so that a test sees any file left behind.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder_;
};

TEST_F(FileStreamTest, CopyOutGivesEveryChunkInOrderOnce) {
  CAnnoFileStream stream;
  Fill(stream, "%PDF-1.4\nhello, stream");
  EXPECT_EQ(stream.TotalLength(), 22u);
  std::string small(21, '\0');
  EXPECT_EQ(stream.CopyOut(reinterpret_cast<uint8_t*>(small.data()), small.size()), 1u);
  EXPECT_EQ(stream.TotalLength(), 22u);  // a refused copy keeps the stream
  std::string out(22, '\0');
  EXPECT_EQ(stream.CopyOut(reinterpret_cast<uint8_t*>(out.data()), out.size()), 0u);
  EXPECT_EQ(out, "%PDF-1.4\nhello, stream");
  EXPECT_EQ(stream.TotalLength(), 0u);
  EXPECT_EQ(stream.Write(nullptr, 4), 1u);
  EXPECT_EQ(stream.Write("x", 0), 0u);
  EXPECT_EQ(stream.TotalLength(), 0u);
}

TEST_F(FileStreamTest, WriteToFileReplacesTheTargetAndLeavesNothingElse) {
  const std::string target = folder_.File("board.pdf");
  WriteFile(target, "an older, longer document than the new one");
  CAnnoFileStream stream;
  Fill(stream, "new document");
  EXPECT_EQ(stream.WriteToFile(Wide(target)), 0u);
  EXPECT_EQ(ReadFile(target), "new document");
  EXPECT_EQ(stream.TotalLength(), 0u);
  EXPECT_EQ(Names(folder_.path()), std::vector<std::string>{"board.pdf"});
}

// Paths are converted from UTF-32 to UTF-8 whatever the locale, with no fixed buffer: names
// beyond ASCII and the basic plane, and paths longer than 512 bytes, are written where they say.
TEST_F(FileStreamTest, WriteToFileTakesAnyUnicodePathOfAnyReasonableLength) {
  const std::wstring name = L"\u00e9t\u00e9-\u767d\u677f-\U0001F600.pdf";
  const std::string utf8_name = "\xC3\xA9t\xC3\xA9-\xE7\x99\xBD\xE6\x9D\xBF-\xF0\x9F\x98\x80.pdf";
  CAnnoFileStream stream;
  Fill(stream, "abc");
  EXPECT_EQ(stream.WriteToFile(Wide(folder_.path() + "/") + name), 0u);
  EXPECT_EQ(ReadFile(folder_.File(utf8_name)), "abc");

  const std::string deep = folder_.File(std::string(200, 'a')) + "/" + std::string(200, 'b');
  std::filesystem::create_directories(deep);
  const std::string long_target = deep + "/" + std::string(200, 'c') + ".pdf";
  ASSERT_GT(long_target.size(), 600u);
  Fill(stream, "long");
  EXPECT_EQ(stream.WriteToFile(Wide(long_target)), 0u);
  EXPECT_EQ(ReadFile(long_target), "long");
}

TEST_F(FileStreamTest, WriteToFileRefusesPathsItCannotName) {
  const struct {
    const char* what;
    std::wstring path;
  } cases[] = {
      {"empty", L""},
      {"a NUL inside", Wide(folder_.File("a")) + std::wstring(1, L'\0') + L"b.pdf"},
      {"a lone surrogate", Wide(folder_.File("a")) + std::wstring(1, static_cast<wchar_t>(0xD800))},
      {"beyond U+10FFFF", Wide(folder_.File("a")) + std::wstring(1, static_cast<wchar_t>(0x110000))},
      {"longer than a path can be", Wide(folder_.File(std::string(5000, 'x')))},
      {"a missing folder", Wide(folder_.File("missing/doc.pdf"))},
      {"a file as folder", Wide(folder_.File("plain/doc.pdf"))},
  };
  WriteFile(folder_.File("plain"), "not a folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CAnnoFileStream stream;
    Fill(stream, "abc");
    logs().clear();
    EXPECT_EQ(stream.WriteToFile(c.path), 1u);
    EXPECT_TRUE(logs().contains("[CAnnoFileStream::WriteToFile]"));
    EXPECT_EQ(stream.TotalLength(), 0u);
  }
  EXPECT_EQ(Names(folder_.path()), std::vector<std::string>{"plain"});
  // The folder of a failed write is not named in the log.
  EXPECT_FALSE(logs().contains("plain"));
}

}  // namespace
}  // namespace anno_test
