// CAnnoPdf: writes a PDF 1.4 document with one page per raster image, each image an 8-bit
// DeviceRGB XObject compressed with Flate, every object at a byte position that the
// cross-reference table records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/anno_file_stream.h"
#include "export/anno_save_request.h"

class CAnnoPdf {
 public:
  // The long side of every page, in points (the long side of A4).
  static constexpr int32_t kPageLongSide = 842;

  // One page while it is being written: its content stream and what it refers to. Only the
  // image list ever receives entries; the others are written as empty lists.
  struct PdfPage {
    std::string content;
    int32_t media_width = 0;
    int32_t media_height = 0;
    std::vector<uint32_t> xobjects;
    std::vector<uint32_t> graphics_states;
    std::vector<uint32_t> patterns;
    std::vector<uint32_t> fonts;
    std::vector<uint32_t> annotations;
  };

  // A media box and the matrix that centres an image in it.
  struct PageFit {
    int32_t media_width = 0;
    int32_t media_height = 0;
    double scale = 1.0;
    double tx = 0.0;
    double ty = 0.0;
  };

  // Writes into stream (not owned; outlives the writer).
  explicit CAnnoPdf(CAnnoFileStream* stream) : stream_(stream) {}
  CAnnoPdf(const CAnnoPdf&) = delete;
  CAnnoPdf& operator=(const CAnnoPdf&) = delete;

  // The whole document, one page per image in list order; every image buffer is freed and the
  // list emptied. An empty list writes nothing. Images that cannot be encoded (unsupported
  // format, a size that does not match their bytes, a zero side) leave their page without image.
  void WriteDocument(std::vector<tagAnnoSaveImage>& images);

  // Formats and writes one piece of any length and counts its bytes; nothing without a stream.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A negative number takes the next free one. Records the current byte position as the
  // object's offset and, when print_header is set, writes "N 0 obj\n". Returns the number.
  int32_t BeginObject(int32_t number, bool print_header);
  // A PDF text string: "()" when empty, otherwise UTF-16BE with its byte-order mark, characters
  // above U+FFFF as surrogate pairs, each byte that is "(", ")" or "\" escaped.
  void WriteTextString(const std::wstring& text);
  // The writer's own page output: the previous page's objects (nothing without a current page).
  void WritePage();

  // The number format of content streams: at most nine significant digits, a zero as "0 ".
  static std::string FormatNumber(double value);
  // The six numbers of a matrix, each followed by a blank, then "cm\n".
  static std::string WritePageContent(const double matrix[6]);
  // The media box of a width × height image (its long side kPageLongSide, no side below 1
  // point) and the scale and offsets that centre the image without enlarging it.
  static PageFit FitPage(int32_t width, int32_t height);

  uint64_t ByteCount() const { return byte_count_; }
  // Whether a piece could not be written (the stream refused to grow); the document is then
  // incomplete.
  bool Failed() const { return failed_; }

 private:
  void WriteHeader();
  void WriteImagePage(tagAnnoSaveImage& image);
  void WritePagesTree();
  // "<prefix>N N 0 R\n" for each object number N of a resource list.
  void WriteResourceEntries(const char* prefix, const std::vector<uint32_t>& numbers);
  void WriteCrossReference();
  int32_t TakeNumber() { return next_object_++; }
  void WriteBytes(const void* bytes, uint64_t n);

  CAnnoFileStream* stream_;  // not owned
  int32_t next_object_ = 1;
  std::vector<uint64_t> offsets_;
  uint64_t byte_count_ = 0;
  std::wstring title_;
  std::wstring creator_;
  std::unique_ptr<PdfPage> page_;
  int32_t pages_tree_ = 0;
  int32_t catalog_ = 0;
  int32_t info_ = 0;
  int32_t graphics_state_ = 0;
  int32_t pattern_space_ = 0;
  std::vector<uint32_t> kids_;
  bool failed_ = false;
};

// Converts a page image's pixels in place to three bytes red, green, blue per pixel and
// compresses them with Flate into out. False (logged) when the image is empty, its byte length
// does not match its size, its format is not supported or compression fails.
bool EncodePdfImage(tagAnnoSaveImage& image, std::vector<uint8_t>& out);
