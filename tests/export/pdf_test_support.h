// Helpers of the export tests: page images built from a pixel function, documents written into
// memory, a look inside them (objects, streams, cross-reference entries), a private temporary
// folder, the PDF tools on PATH and a gate that holds the engine worker.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "engine/worker_thread.h"
#include "export/anno_file_stream.h"
#include "export/anno_pdf.h"
#include "export/anno_save_request.h"
#include "tests/engine/worker_gate.h"

namespace anno_test {

struct Rgb {
  uint8_t r, g, b;
};

// Bytes per pixel of the supported formats (4 for the rest).
inline uint32_t BytesPerPixel(uint32_t format) { return format == kAnnoPixelBgr ? 3 : 4; }

// Lays out rgb(x, y) in the given pixel format; the ignored byte of four-byte formats is 0xEE so
// that a writer that took it would show.
inline tagAnnoSaveImage MakeImage(int32_t width, int32_t height, uint32_t format,
                                  const std::function<Rgb(int32_t, int32_t)>& rgb) {
  const uint32_t bpp = BytesPerPixel(format);
  tagAnnoSaveImage image;
  image.pixel_format = format;
  image.width = width;
  image.height = height;
  image.byte_length = static_cast<uint32_t>(static_cast<uint64_t>(width) * height * bpp);
  image.buffer.reset(new uint8_t[image.byte_length + 1]);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Rgb c = rgb(x, y);
      uint8_t* p = image.buffer.get() + (static_cast<uint64_t>(y) * width + x) * bpp;
      switch (format) {
        case kAnnoPixelBgrx: p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0xEE; break;
        case kAnnoPixelRgbx: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0xEE; break;
        case kAnnoPixelBgr: p[0] = c.b, p[1] = c.g, p[2] = c.r; break;
        default: p[0] = 0xEE, p[1] = c.r, p[2] = c.g, p[3] = c.b; break;
      }
    }
  }
  return image;
}

// A smooth picture: red grows left to right, green top to bottom, blue fixed.
inline Rgb Gradient(int32_t x, int32_t y, int32_t width, int32_t height) {
  return {static_cast<uint8_t>(x * 255 / std::max(width - 1, 1)),
          static_cast<uint8_t>(y * 255 / std::max(height - 1, 1)), 77};
}

inline tagAnnoSaveImage GradientImage(int32_t width, int32_t height, uint32_t format = kAnnoPixelBgrx) {
  return MakeImage(width, height, format,
                   [&](int32_t x, int32_t y) { return Gradient(x, y, width, height); });
}

// The RGB bytes a correct writer stores for the image of rgb.
inline std::string ExpectedRgb(int32_t width, int32_t height,
                               const std::function<Rgb(int32_t, int32_t)>& rgb) {
  std::string bytes;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Rgb c = rgb(x, y);
      bytes += static_cast<char>(c.r);
      bytes += static_cast<char>(c.g);
      bytes += static_cast<char>(c.b);
    }
  }
  return bytes;
}

// The document of the images, as bytes.
inline std::string WritePdf(std::vector<tagAnnoSaveImage> images) {
  CAnnoFileStream stream;
  CAnnoPdf pdf(&stream);
  pdf.WriteDocument(images);
  std::string bytes(stream.TotalLength(), '\0');
  if (!bytes.empty()) {
    EXPECT_EQ(stream.CopyOut(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()), 0u);
  }
  return bytes;
}

inline std::string WritePdf(tagAnnoSaveImage image) {
  std::vector<tagAnnoSaveImage> images;
  images.push_back(std::move(image));
  return WritePdf(std::move(images));
}

// Where "N 0 obj\n" begins at the start of a line; npos when absent.
inline size_t FindObject(const std::string& pdf, int number) {
  const std::string header = std::to_string(number) + " 0 obj\n";
  for (size_t at = pdf.find(header); at != std::string::npos; at = pdf.find(header, at + 1)) {
    if (at == 0 || pdf[at - 1] == '\n') return at;
  }
  return std::string::npos;
}

// The text of object N from its header to its "endobj\n" (inclusive).
inline std::string ObjectText(const std::string& pdf, int number) {
  const size_t start = FindObject(pdf, number);
  if (start == std::string::npos) return "";
  const size_t end = pdf.find("endobj\n", start);
  return end == std::string::npos ? "" : pdf.substr(start, end + 7 - start);
}

// The raw bytes of object N's stream.
inline std::string StreamBytes(const std::string& pdf, int number) {
  const size_t start = FindObject(pdf, number);
  if (start == std::string::npos) return "";
  const size_t data = pdf.find(">>\nstream\n", start);
  if (data == std::string::npos) return "";
  const size_t end = pdf.find("\nendstream\nendobj\n", data);
  return end == std::string::npos ? "" : pdf.substr(data + 10, end - data - 10);
}

// zlib's inflate of a whole stream; empty when it is not one complete zlib stream.
inline std::string Inflate(const std::string& compressed, bool* complete = nullptr) {
  z_stream zs{};
  std::string out;
  if (complete != nullptr) *complete = false;
  if (inflateInit(&zs) != Z_OK) return out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  char chunk[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof(chunk);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(chunk, sizeof(chunk) - zs.avail_out);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
  }
  if (complete != nullptr) *complete = rc == Z_STREAM_END;
  inflateEnd(&zs);
  return out;
}

// A folder of its own under the test temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "anno_export_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
  }
  return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// Records told from any thread; a test waits (real time, bounded) for the n-th.
template <typename Told>
class WaitableLog {
 public:
  static constexpr int kWaitMs = 10000;

  void Push(Told told) {
    {
      std::lock_guard lock(mutex_);
      told_.push_back(std::move(told));
    }
    changed_.notify_all();
  }
  Told WaitFor(size_t n) {
    std::unique_lock lock(mutex_);
    const bool arrived = changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                           [&] { return told_.size() >= n; });
    EXPECT_TRUE(arrived) << "nothing was told";
    return arrived ? told_[n - 1] : Told{};
  }
  size_t Count() {
    std::lock_guard lock(mutex_);
    return told_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Told> told_;
};

}  // namespace anno_test
