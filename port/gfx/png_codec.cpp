// The PNG codec. libpng reports errors by longjmp: every libpng call that may fail runs inside a
// small function that arms setjmp and owns no C++ object, so the jump never skips a destructor;
// buffers are made before those functions run and freed by their owners afterwards.
#include "port/gfx/png_codec.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "port/gfx/image_p.h"
#include "port/gfx/pixels_p.h"
#include "port/tkb/logger.h"

namespace port::gfx {
namespace {

using detail::kLoggerName;

// Both directions run in memory: encode_png un-premultiplies the image into packed rows and lets
// libpng append its output to a vector, while decode_png lets libpng write straight into a cairo
// surface and premultiplies it in place afterwards. The two file functions only move those bytes
// to and from disk. One run struct per call serves as libpng's error pointer and its io pointer,
// so the callbacks reach the message, the buffers and the read position through it. The fields of
// that struct must be filled before the run_png_ function that uses them is called.
constexpr int kRgbaChannels = 4;
constexpr int kRgbChannels = 3;
// Deflate never expands data by more than about 1032 times, so image data larger than this many
// times the whole input cannot be in it: such a PNG is truncated or corrupt and is refused before
// its pixels are allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;
// A PNG file larger than this is not read.
constexpr uint64_t kMaxPngFileBytes = uint64_t{1} << 30;
// Holds 255 characters and the terminator; snprintf cuts a longer message.
constexpr size_t kMessageSize = 256;

// What a libpng run reports back; plain data, so that a longjmp may cross it.
struct PngRun {
  // Both stay null until PngWriteStruct or PngReadStruct creates them; its destructor frees them
  // through these same fields.
  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[kMessageSize] = {};
};

// libpng requires that an error handler does not return. The message is copied first because it
// may live in a stack frame that the jump throws away; the jump then lands in whichever run_png_
// function armed setjmp last.
void on_png_error(png_structp png, png_const_charp message) {
  auto* run = static_cast<PngRun*>(png_get_error_ptr(png));
  std::snprintf(run->error, sizeof(run->error), "%s", message != nullptr ? message : "unknown");
  png_longjmp(png, 1);
}

// A warning only leaves a debug line; libpng carries on after it.
void on_png_warning(png_structp, png_const_charp message) {
  tkb::logf(kLoggerName, tkb::log_level::debug, "[png] libpng warning: %s",
            message != nullptr ? message : "");
}

// ---- Encoding ------------------------------------------------------------------------------

struct WriteRun : PngRun {
  std::vector<uint8_t>* out = nullptr;
  // Carries the failure out of the catch block in append_to_buffer, so that png_error is called
  // only after the exception is finished with.
  bool out_of_memory = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int color_type = PNG_COLOR_TYPE_RGBA;
  png_bytepp rows = nullptr;
};

void append_to_buffer(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer was stored as a WriteRun*, so it is cast back to exactly that type; the error
  // pointer to the same object is a PngRun*.
  auto* run = static_cast<WriteRun*>(png_get_io_ptr(png));
  // The exception must not unwind through libpng's C frames, so it is caught here and turned into
  // a libpng error.
  try {
    run->out->insert(run->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    run->out_of_memory = true;
  }
  // This stands outside the handler because png_error jumps away, and a jump out of a catch block
  // would skip the end of the exception's life.
  if (run->out_of_memory) png_error(png, "out of memory for the encoded bytes");
}

// Given a null flush function, libpng falls back on its default, which treats the io pointer as a
// FILE*. The vector has nothing to flush, so this does nothing instead.
void flush_nothing(png_structp) {}

bool run_png_write(WriteRun* run) {
  // setjmp gives 0 when it is armed and 1 when on_png_error jumps back, so a libpng error in the
  // calls below ends here as false, with its text in run->error.
  if (setjmp(png_jmpbuf(run->png))) return false;
  png_set_write_fn(run->png, run, append_to_buffer, flush_nothing);
  png_set_IHDR(run->png, run->info, run->width, run->height, kBitsPerComponent, run->color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(run->png, run->info);
  png_write_image(run->png, run->rows);
  png_write_end(run->png, run->info);
  return true;
}

class PngWriteStruct {
 public:
  // A failed creation leaves a null pointer behind, which made() reports; the destroy call accepts
  // null, so the destructor may run in that state too.
  explicit PngWriteStruct(PngRun& run) : run_(run) {
    run.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &run, on_png_error, on_png_warning);
    if (run.png != nullptr) run.info = png_create_info_struct(run.png);
  }
  ~PngWriteStruct() { png_destroy_write_struct(&run_.png, &run_.info); }
  PngWriteStruct(const PngWriteStruct&) = delete;
  PngWriteStruct& operator=(const PngWriteStruct&) = delete;
  bool made() const { return run_.png != nullptr && run_.info != nullptr; }

 private:
  // Held by reference, so the run must outlive this object.
  PngRun& run_;
};

// The image's rows as straight-alpha R, G, B, A (or R, G, B without alpha).
std::vector<uint8_t> straight_rows(const Image& image, int channels) {
  cairo_surface_t* surface = ImageAccess::surface(image);
  const uint8_t* pixels = cairo_image_surface_get_data(surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  const size_t width = static_cast<size_t>(image.width());
  // The rows are packed without padding: 100 x 50 pixels with 4 channels take 20000 bytes.
  std::vector<uint8_t> rows(width * channels * static_cast<size_t>(image.height()));
  uint8_t* out = rows.data();
  for (int row = 0; row < image.height(); ++row) {
    // Each source row is found through cairo's stride, which may be wider than the pixels; only
    // the output is contiguous.
    const uint8_t* bgra = pixels + static_cast<size_t>(row) * stride;
    for (size_t column = 0; column < width; ++column, bgra += kBytesPerPixel) {
      // Without alpha the colours are already straight and the fourth byte means nothing, so three
      // bytes are reordered and the fourth is dropped.
      if (channels == kRgbChannels) {
        *out++ = bgra[2];
        *out++ = bgra[1];
        *out++ = bgra[0];
        continue;
      }
      // The surface stores B, G, R, A and PNG wants R, G, B, A. A premultiplied 64 at alpha 128
      // comes out near 128.
      const uint8_t alpha = bgra[3];
      *out++ = detail::unpremultiply(bgra[2], alpha);
      *out++ = detail::unpremultiply(bgra[1], alpha);
      *out++ = detail::unpremultiply(bgra[0], alpha);
      *out++ = alpha;
    }
  }
  return rows;
}

// ---- Decoding ------------------------------------------------------------------------------

struct ReadRun : PngRun {
  // Borrowed from the caller's span, which must stay valid until decoding ends.
  const uint8_t* data = nullptr;
  size_t size = 0;
  // Never passes `size`, since read_from_buffer checks before it advances; its subtraction
  // therefore cannot wrap.
  size_t offset = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  size_t source_row_bytes = 0;  // before the transforms
  bool interlaced = false;
  size_t decoded_row_bytes = 0;  // after them
  png_bytepp rows = nullptr;
};

void read_from_buffer(png_structp png, png_bytep out, png_size_t length) {
  auto* run = static_cast<ReadRun*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding to the offset, which could overflow. With size
  // 100 and offset 90, a request for 12 bytes exceeds the 10 left and fails.
  if (length > run->size - run->offset) png_error(png, "the data ends early (truncated)");
  std::memcpy(out, run->data + run->offset, length);
  run->offset += length;
}

// Reads the header and sets the transforms that turn every kind of PNG into 8-bit R, G, B, A.
bool run_png_read_header(ReadRun* run) {
  if (setjmp(png_jmpbuf(run->png))) return false;
  png_set_read_fn(run->png, run, read_from_buffer);
  // Makes png_read_info fail on an oversized header, before any row is handled.
  png_set_user_limits(run->png, kMaxBitmapSide, kMaxBitmapSide);
  png_read_info(run->png, run->info);
  run->width = png_get_image_width(run->png, run->info);
  run->height = png_get_image_height(run->png, run->info);
  // Has to be read before the transforms take effect, because fits_in_input judges the data as
  // stored. A 1-bit grey image 100 pixels wide has 13 bytes here and 400 in decoded_row_bytes.
  run->source_row_bytes = png_get_rowbytes(run->png, run->info);
  run->interlaced = png_get_interlace_type(run->png, run->info) != PNG_INTERLACE_NONE;
  // Turns palette entries into RGB, grey below 8 bits into 8 bits, and a transparency chunk into a
  // real alpha channel.
  png_set_expand(run->png);
  png_set_scale_16(run->png);
  png_set_gray_to_rgb(run->png);
  // Adds an opaque fourth byte only where the pixels have no alpha after the expansion.
  png_set_filler(run->png, 0xFF, PNG_FILLER_AFTER);
  // Must be switched on before png_read_update_info. The returned pass count is not needed,
  // because png_read_image runs all the passes itself.
  png_set_interlace_handling(run->png);
  // Applies the transforms to the info structure; without it the next line would still report the
  // stored row size.
  png_read_update_info(run->png, run->info);
  run->decoded_row_bytes = png_get_rowbytes(run->png, run->info);
  return true;
}

bool run_png_read_pixels(ReadRun* run) {
  if (setjmp(png_jmpbuf(run->png))) return false;
  png_read_image(run->png, run->rows);
  // Reads on to the end chunk, so data cut off after the last row is refused as well.
  png_read_end(run->png, nullptr);
  return true;
}

class PngReadStruct {
 public:
  explicit PngReadStruct(PngRun& run) : run_(run) {
    run.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, on_png_error, on_png_warning);
    if (run.png != nullptr) run.info = png_create_info_struct(run.png);
  }
  ~PngReadStruct() { png_destroy_read_struct(&run_.png, &run_.info, nullptr); }
  PngReadStruct(const PngReadStruct&) = delete;
  PngReadStruct& operator=(const PngReadStruct&) = delete;
  bool made() const { return run_.png != nullptr && run_.info != nullptr; }

 private:
  PngRun& run_;
};

// A 1000 x 1000 RGBA image at 8 bits needs 1000 * 4001 = 4001000 bytes before compression. An
// input of 3876 bytes passes, as 1032 * 3876 + 1032 = 4001064; one byte less gives 4000032 and is
// refused.
bool fits_in_input(const ReadRun& run) {
  // Filter bytes included; interlaced images carry a little more, which only loosens the test.
  const uint64_t image_data = static_cast<uint64_t>(run.height) * (run.source_row_bytes + 1);
  return image_data <= kMaxDeflateRatio * static_cast<uint64_t>(run.size) + kMaxDeflateRatio;
}

// R, G, B, A straight alpha to B, G, R, A premultiplied, in place.
void premultiply_to_bgra(cairo_surface_t* surface) {
  uint8_t* pixels = cairo_image_surface_get_data(surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  const int width = cairo_image_surface_get_width(surface);
  for (int row = 0; row < cairo_image_surface_get_height(surface); ++row) {
    uint8_t* p = pixels + static_cast<size_t>(row) * stride;
    for (int column = 0; column < width; ++column, p += kBytesPerPixel) {
      // Red is kept aside because p[0] takes blue before p[2] is written.
      const uint8_t red = p[0];
      const uint8_t alpha = p[3];
      p[0] = detail::premultiply(p[2], alpha);
      p[1] = detail::premultiply(p[1], alpha);
      p[2] = detail::premultiply(red, alpha);
    }
  }
}

void log_refusal(const char* caller, const char* reason) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] refused: %s", caller, reason);
}

}  // namespace

std::optional<std::vector<uint8_t>> encode_png(const Image& image) {
  constexpr char kCaller[] = "png::encode";
  const int channels = has_alpha(image.pixel_format()) ? kRgbaChannels : kRgbChannels;
  std::vector<uint8_t> pixels = straight_rows(image, channels);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
  const size_t row_bytes = static_cast<size_t>(image.width()) * channels;
  // The table points into `pixels`, which must not be resized or released before run_png_write
  // returns. Three RGB pixels make 9 bytes per row, so row 2 starts at byte 18.
  for (size_t row = 0; row < rows.size(); ++row) rows[row] = pixels.data() + row * row_bytes;

  std::vector<uint8_t> encoded;
  // Declared before `png` so that it is destroyed after it: the destructor of PngWriteStruct still
  // reads the pointers kept here.
  WriteRun run;
  PngWriteStruct png(run);
  if (!png.made()) {
    log_refusal(kCaller, "libpng made no write structure");
    return std::nullopt;
  }
  run.out = &encoded;
  run.width = static_cast<png_uint_32>(image.width());
  run.height = static_cast<png_uint_32>(image.height());
  run.color_type = channels == kRgbaChannels ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  run.rows = rows.data();
  // After a failure `encoded` may hold part of a PNG; it is dropped, not returned.
  if (!run_png_write(&run)) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[%s] libpng failed: %s", kCaller, run.error);
    return std::nullopt;
  }
  return encoded;
}

bool write_png_file(const Image& image, const std::string& path) {
  constexpr char kCaller[] = "png::write_file";
  // Encoding comes before the file is opened, so a failed encode leaves an existing file
  // untouched.
  const std::optional<std::vector<uint8_t>> encoded = encode_png(image);
  if (!encoded) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(encoded->data()),
             static_cast<std::streamsize>(encoded->size()));
  file.close();
  // A failure to open, write or close stays in the stream's state, so this one test after close
  // covers all three.
  if (!file) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[%s] cannot write %s: %s", kCaller,
              path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

std::optional<Image> decode_png(std::span<const uint8_t> bytes) {
  constexpr char kCaller[] = "png::decode";
  constexpr size_t kSignatureBytes = 8;
  // The length is tested first so that png_sig_cmp never reads past the span. The signature is not
  // consumed: the read offset still starts at 0 and libpng reads these bytes again.
  if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) {
    log_refusal(kCaller, "no PNG signature");
    return std::nullopt;
  }
  ReadRun run;
  PngReadStruct png(run);
  if (!png.made()) {
    log_refusal(kCaller, "libpng made no read structure");
    return std::nullopt;
  }
  run.data = bytes.data();
  run.size = bytes.size();
  if (!run_png_read_header(&run)) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] refused the header: %s", kCaller,
              run.error);
    return std::nullopt;
  }
  if (!is_valid_bitmap_size(run.width, run.height, kCaller)) return std::nullopt;
  if (!fits_in_input(run)) {
    log_refusal(kCaller, "the data is too short for the image size (truncated)");
    return std::nullopt;
  }
  const size_t width = run.width;
  // libpng writes this many bytes through each row pointer, so a larger value would run past the
  // surface's rows. A width of 10 must give exactly 40.
  if (run.decoded_row_bytes != width * kBytesPerPixel) {
    log_refusal(kCaller, "libpng did not expand the pixels to 8-bit RGBA");
    return std::nullopt;
  }
  detail::SurfacePtr surface = detail::make_surface(static_cast<int>(run.width),
                                                    static_cast<int>(run.height),
                                                    CAIRO_FORMAT_ARGB32, kCaller);
  if (!surface) return std::nullopt;
  // cairo wants a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(surface.get());
  std::vector<png_bytep> rows(run.height);
  uint8_t* pixels = cairo_image_surface_get_data(surface.get());
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface.get()));
  // libpng decodes into the surface itself. An interlaced image visits rows repeatedly, so the
  // whole table must be ready beforehand.
  for (size_t row = 0; row < rows.size(); ++row) rows[row] = pixels + row * stride;
  run.rows = rows.data();
  if (!run_png_read_pixels(&run)) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] refused the pixels: %s", kCaller,
              run.error);
    return std::nullopt;
  }
  // Until this has run the surface holds straight R, G, B, A, which cairo would misread.
  premultiply_to_bgra(surface.get());
  cairo_surface_mark_dirty(surface.get());
  return ImageAccess::adopt(std::move(surface), PixelFormat::kPremultipliedFirst32Little);
}

std::optional<Image> read_png_file(const std::string& path) {
  constexpr char kCaller[] = "png::read_file";
  // Opened at the end so that tellg gives the file's size.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] cannot open %s", kCaller, path.c_str());
    return std::nullopt;
  }
  const std::streamoff size = file.tellg();
  // A negative size means that tellg failed; it is tested before the cast to unsigned.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxPngFileBytes) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] refused %s: size %lld", kCaller,
              path.c_str(), static_cast<long long>(size));
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), size);
  // A file that yields fewer bytes than measured fails here. An empty file passes and is refused
  // by decode_png for its missing signature.
  if (!file) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] cannot read %s", kCaller, path.c_str());
    return std::nullopt;
  }
  return decode_png(bytes);
}

}  // namespace port::gfx
