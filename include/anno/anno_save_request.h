// The save request that a host hands to AnnoBase::RenderAnnotations and gets back with host event
// 18 (the request in the data word) when the save has finished, with the page images it carries.
// The engine frees the page images after that call; a host that wants them copies them there.
// A PDF save ends on the engine's worker thread, with a copy of the request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a save produces (per page, and at the end). The saver handles 6 like 1, and 5 and 7 like
// 3; the host tells them apart.
enum AnnoSaveKind : uint32_t {
  kAnnoSavePngFiles = 1,   // a PNG file per page named after the path
  kAnnoSavePdfFile = 2,    // raw page images, then a PDF file at the path
  kAnnoSavePngBytes = 3,   // the PNG bytes of each page
  kAnnoSavePdfBytes = 4,   // raw page images, then the PDF bytes as one image entry
  kAnnoSavePngBytes5 = 5,
  kAnnoSavePngFiles6 = 6,
  kAnnoSavePngBytes7 = 7,
};

// The byte layout of a raw page image's pixels. Rows are stored top row first, each width times
// the bytes per pixel long, one directly after the other.
enum AnnoSavePixelFormat : uint32_t {
  kAnnoPixelBgrx = 1,         // blue, green, red, ignored
  kAnnoPixelRgbx = 2,         // red, green, blue, ignored
  kAnnoPixelBgr = 3,          // blue, green, red
  kAnnoPixelUnsupported = 4,  // never written as an image
  kAnnoPixelXrgb = 5,         // ignored, red, green, blue
};

// One element of a request's page image list: a rendered page, or the PDF bytes of a kind 4
// export (format, size and page fields 0).
struct tagAnnoSaveImage {
  std::unique_ptr<uint8_t[]> buffer;  // owned
  uint32_t pixel_format = 0;          // AnnoSavePixelFormat
  int32_t width = 0;                  // pixels
  int32_t height = 0;
  uint32_t page_number = 0;
  uint32_t page_count = 0;
  uint32_t byte_length = 0;  // of buffer
};

struct tagAnnoSaveRequest {
  uint32_t page_count = 0;   // 0 on a cancelled or refused export
  uint32_t save_kind = 0;    // AnnoSaveKind
  uint32_t status_word = 0;  // cleared with the page count when an export cannot go ahead
  uint8_t silent = 0;        // non-zero: the saver's observer is not told
  std::wstring path;         // UTF-32 here
  std::wstring second_text;  // carried along unchanged
  void* source_image = nullptr;  // not owned; the classic application's platform image
  std::vector<uint32_t> page_numbers;
  std::vector<tagAnnoSaveImage> page_images;

  // Everything but the page images (whose buffers have one owner).
  tagAnnoSaveRequest CopyWithoutImages() const {
    tagAnnoSaveRequest copy;
    copy.page_count = page_count;
    copy.save_kind = save_kind;
    copy.status_word = status_word;
    copy.silent = silent;
    copy.path = path;
    copy.second_text = second_text;
    copy.source_image = source_image;
    copy.page_numbers = page_numbers;
    return copy;
  }
};
