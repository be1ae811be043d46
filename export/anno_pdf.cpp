// The PDF writer: header, information dictionary, catalog, shared resources, a page per image
// with its Flate-compressed image, the pages tree, the cross-reference table and the trailer.
#include "export/anno_pdf.h"

#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "engine/anno_log.h"

namespace {

// Pieces up to this size are formatted on the stack; longer ones get a buffer of their own.
constexpr size_t kPrintBufferSize = 10000;
// Below this a number is written as zero.
constexpr double kZeroEpsilon = 2.220446049250313e-16;
// FormatNumber cuts the fraction to a whole number of billionths, so this scale and the digit
// count below must stay in step: 1e9 has nine zeros, hence nine digits.
constexpr double kFractionScale = 1e9;
constexpr int kFractionDigits = 9;
// Integer parts from here on are written without fraction (they have no room for one, and
// larger values would not fit the integer the digits are taken from).
constexpr double kLargestFractionedValue = 1e15;

constexpr char kProducer[] = "PelkVideo";
// A PDF comment line with bytes above 127, so that tools treat the file as binary. The array has
// no terminating NUL, so sizeof is exactly the number of bytes to write.
constexpr uint8_t kHeaderBinaryMarker[] = {'%', 0xC3, 0xA2, 0xC3, 0xA3, '\n'};

// Tells where a source pixel keeps its colours. The fourth byte of the 4-byte formats is not named
// here and is dropped by the conversion.
struct PixelLayout {
  uint32_t format;
  uint32_t bytes_per_pixel;
  uint32_t red, green, blue;  // byte index of each colour within a pixel
};

// The pixel formats an image can be written from.
constexpr PixelLayout kPixelLayouts[] = {
    {kAnnoPixelBgrx, 4, 2, 1, 0},
    {kAnnoPixelRgbx, 4, 0, 1, 2},
    {kAnnoPixelBgr, 3, 2, 1, 0},
    {kAnnoPixelXrgb, 4, 1, 2, 3},
};

const PixelLayout* FindLayout(uint32_t format) {
  for (const PixelLayout& layout : kPixelLayouts) {
    if (layout.format == format) return &layout;
  }
  return nullptr;
}

// Pixel i is written at 3·i, never past its own first byte of the source (bpp·i), so converting
// front to back never overwrites a pixel not yet read.
void ConvertToRgb(uint8_t* pixels, uint64_t pixel_count, const PixelLayout& layout) {
  const uint32_t bpp = layout.bytes_per_pixel;
  for (uint64_t i = 0; i < pixel_count; ++i) {
    const uint8_t* in = pixels + i * bpp;
    // All three colours are read before the first write because source and target overlap. For
    // pixel 0 of a BGRX image, out[0] is also in[0], the blue byte, which would be lost if red
    // were written first.
    const uint8_t r = in[layout.red];
    const uint8_t g = in[layout.green];
    const uint8_t b = in[layout.blue];
    uint8_t* out = pixels + i * 3;
    out[0] = r;
    out[1] = g;
    out[2] = b;
  }
}

// Appends the unit high byte first and escapes bytes, not characters: either half of a unit can
// equal a parenthesis or backslash. U+2829, for example, is the bytes "(" and ")", and both need a
// backslash.
void AppendUtf16Unit(uint16_t unit, std::string& out) {
  for (const uint8_t byte : {static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit & 0xFF)}) {
    if (byte == '(' || byte == ')' || byte == '\\') out.push_back('\\');
    out.push_back(static_cast<char>(byte));
  }
}

// Pads with leading zeros to width. The zeros carry the place value of a fraction: 5000000 at
// width 8 gives "05000000", so 1.05 does not turn into 1.5.
std::string Digits(int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof(text), "%0*" PRId64, width, value);
  return text;
}

}  // namespace

// Packs the pixels to RGB inside the image's own buffer, then deflates them into out. After a true
// result, or a failure in compression, the buffer no longer holds its declared format, so the same
// image cannot be encoded twice. On false, out holds no usable stream.
bool EncodePdfImage(tagAnnoSaveImage& image, std::vector<uint8_t>& out) {
  out.clear();
  if (image.buffer == nullptr || image.width <= 0 || image.height <= 0) {
    ANNO_LOG_WARNING("[CAnnoPdf::EncodeImage] page %u: empty image (%d x %d), written without it",
                     image.page_number, image.width, image.height);
    return false;
  }
  const PixelLayout* layout = FindLayout(image.pixel_format);
  if (layout == nullptr) {
    ANNO_LOG_WARNING("[CAnnoPdf::EncodeImage] page %u: pixel format %u is not supported",
                     image.page_number, image.pixel_format);
    return false;
  }
  const uint64_t pixel_count = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
  // The declared size must match exactly, since the conversion trusts width, height and format for
  // its reads. A 2 x 1 BGRX image needs 8 bytes and becomes 6 RGB bytes. Positive 32-bit sides
  // keep the 64-bit product from overflowing.
  if (pixel_count * layout->bytes_per_pixel != image.byte_length) {
    ANNO_LOG_WARNING("[CAnnoPdf::EncodeImage] page %u: %u bytes do not hold a %d x %d image",
                     image.page_number, image.byte_length, image.width, image.height);
    return false;
  }
  // The limit applies to the RGB size before compression, so an image that would compress below it
  // is still refused.
  if (pixel_count * 3 > CAnnoFileStream::kMaxTotalLength) {
    ANNO_LOG_WARNING("[CAnnoPdf::EncodeImage] page %u: a %d x %d image does not fit a document",
                     image.page_number, image.width, image.height);
    return false;
  }
  ConvertToRgb(image.buffer.get(), pixel_count, *layout);
  // Below the document's bound: fits zlib's 32-bit counts, as does its worst-case growth.
  const uLong rgb_bytes = static_cast<uLong>(pixel_count * 3);

  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) {
    ANNO_LOG_ERROR("[CAnnoPdf::EncodeImage] deflateInit failed");
    return false;
  }
  // Room for the worst case, so that one call always finishes the stream.
  const uLong room = deflateBound(&stream, rgb_bytes);
  try {
    out.resize(room);
  } catch (const std::bad_alloc&) {
    // From deflateInit on, zlib holds memory of its own, so this early exit has to release it too.
    deflateEnd(&stream);
    ANNO_LOG_ERROR("[CAnnoPdf::EncodeImage] no memory for %lu compressed bytes", room);
    return false;
  }
  stream.next_in = image.buffer.get();
  stream.avail_in = static_cast<uInt>(rgb_bytes);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(room);
  // All input and enough output room are present, so a single call must reach Z_STREAM_END. Any
  // other result means an incomplete stream, which is discarded below.
  const int finished = deflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  const int ended = deflateEnd(&stream);
  if (finished != Z_STREAM_END || ended != Z_OK) {
    ANNO_LOG_ERROR("[CAnnoPdf::EncodeImage] page %u: compression did not finish (%d, %d)",
                   image.page_number, finished, ended);
    out.clear();
    return false;
  }
  // Cuts the worst-case buffer down to the bytes really produced, because the caller takes the
  // stream length from the vector's size.
  out.resize(produced);
  return true;
}

// Writes plain decimals, since PDF numbers have no exponent form. Infinite, NaN and near-zero
// values become zero; a negative value is its positive form with a minus in front.
std::string CAnnoPdf::FormatNumber(double value) {
  if (!std::isfinite(value) || std::fabs(value) <= kZeroEpsilon) return "0 ";
  if (value < 0) return "-" + FormatNumber(-value);
  if (value >= kLargestFractionedValue) {
    char text[400];
    std::snprintf(text, sizeof(text), "%.0f", std::trunc(value));
    return text;
  }
  int64_t integer = static_cast<int64_t>(std::trunc(value));
  int64_t fraction = static_cast<int64_t>(std::trunc((value - static_cast<double>(integer)) * kFractionScale));
  // If the scaled fraction comes to a full unit, it is carried into the integer part; ten digits
  // would not fit the nine-digit field.
  if (fraction == static_cast<int64_t>(kFractionScale)) {
    fraction = 0;
    ++integer;
  }
  if (integer == 0) {
    return fraction == 0 ? "0" : "0." + Digits(fraction, kFractionDigits);
  }
  // Integer and fraction share about nine digits. For 12.5 the fraction is 500000000 and k is 2,
  // so the divisor is 100, 5000000 is kept and the text is "12.5000000". From nine integer digits
  // on, nothing of the fraction remains.
  const std::string digits = std::to_string(integer);
  const int k = static_cast<int>(digits.size());
  int64_t divisor = 1;
  for (int i = 0; i < k && i <= kFractionDigits; ++i) divisor *= 10;
  const int64_t kept = k > kFractionDigits ? 0 : fraction / divisor;
  return kept == 0 ? digits : digits + "." + Digits(kept, kFractionDigits - k);
}

// Formats the six numbers of a transform followed by the cm operator, which multiplies it into the
// current matrix. Zeros may be followed by two spaces, which PDF reads as one separator.
std::string CAnnoPdf::WritePageContent(const double matrix[6]) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += FormatNumber(matrix[i]) + " ";
  return text + "cm\n";
}

// Gives the page the image's proportions with its longer side at kPageLongSide, then finds the
// scale and offset that place the image on it. A 2000 x 1000 image gets a page half as high as it
// is wide.
CAnnoPdf::PageFit CAnnoPdf::FitPage(int32_t width, int32_t height) {
  PageFit fit;
  const double w = std::max(width, 0);
  const double h = std::max(height, 0);
  if (w <= 0 || h <= 0) {
    // Nothing to fit: a square page.
    fit.media_width = kPageLongSide;
    fit.media_height = kPageLongSide;
  } else if (w >= h) {
    fit.media_width = kPageLongSide;
    fit.media_height = static_cast<int32_t>(std::trunc(h / (w / kPageLongSide)));
  } else {
    fit.media_width = static_cast<int32_t>(std::trunc(w / (h / kPageLongSide)));
    fit.media_height = kPageLongSide;
  }
  // A very long, thin image would round its short side to nothing: no page may be empty.
  fit.media_width = std::max(fit.media_width, 1);
  fit.media_height = std::max(fit.media_height, 1);
  const double mw = fit.media_width;
  const double mh = fit.media_height;
  // Small images are never enlarged. Larger ones shrink by the greater of the two ratios, so that
  // both sides fit even after the page's short side was truncated.
  fit.scale = (mw >= w && mh >= h) ? 1.0 : 1.0 / std::max(w / mw, h / mh);
  // Half of the space left over goes on each side, which centres the image.
  fit.tx = (mw - fit.scale * w) / 2;
  fit.ty = (mh - fit.scale * h) / 2;
  return fit;
}

// Every byte of the document passes through here, so byte_count_ is the file position that object
// offsets are taken from. It grows only after a successful write.
void CAnnoPdf::WriteBytes(const void* bytes, uint64_t n) {
  if (stream_ == nullptr || n == 0) return;
  if (stream_->Write(bytes, n) != 0) {
    if (!failed_) {
      ANNO_LOG_ERROR("[CAnnoPdf::Write] the document cannot grow past %llu bytes",
                     static_cast<unsigned long long>(byte_count_));
    }
    // The failure stays recorded while the remaining writing steps run on, and only the first one
    // is logged.
    failed_ = true;
    return;
  }
  byte_count_ += n;
}

void CAnnoPdf::Printf(const char* format, ...) {
  if (stream_ == nullptr) return;
  char local[kPrintBufferSize];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass for a long text needs its own copy. Each
  // path out of the function has to end both lists.
  va_copy(again, args);
  const int length = std::vsnprintf(local, sizeof(local), format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    failed_ = true;
    return;
  }
  // The length excludes the terminating NUL, so a text of exactly the buffer's size was already
  // cut short and takes the longer way.
  if (static_cast<size_t>(length) < sizeof(local)) {
    va_end(again);
    WriteBytes(local, static_cast<uint64_t>(length));
    return;
  }
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  WriteBytes(text.data(), static_cast<uint64_t>(length));
}

// Records the current file position as the object's offset, so it must be called right before the
// object's first byte. A negative number takes a new one; a reserved number may be written later
// than higher ones, which is why the table grows on demand.
int32_t CAnnoPdf::BeginObject(int32_t number, bool print_header) {
  if (number < 0) number = TakeNumber();
  if (offsets_.size() < static_cast<size_t>(number) + 1) offsets_.resize(static_cast<size_t>(number) + 1, 0);
  offsets_[static_cast<size_t>(number)] = byte_count_;
  if (print_header) Printf("%d 0 obj\n", number);
  return number;
}

// Writes a PDF string literal in big-endian UTF-16, marked by the bytes FE FF. An empty text is
// written without the mark.
void CAnnoPdf::WriteTextString(const std::wstring& text) {
  if (text.empty()) {
    Printf("()");
    return;
  }
  std::string bytes = "(";
  bytes.push_back(static_cast<char>(0xFE));
  bytes.push_back(static_cast<char>(0xFF));
  for (const wchar_t unit : text) {
    uint32_t c = static_cast<uint32_t>(unit);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;  // not a character
    if (c >= 0x10000) {
      // Characters above U+FFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600, which gives
      // D83D and DE00.
      c -= 0x10000;
      AppendUtf16Unit(static_cast<uint16_t>(0xD800 + (c >> 10)), bytes);
      AppendUtf16Unit(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)), bytes);
    } else {
      AppendUtf16Unit(static_cast<uint16_t>(c), bytes);
    }
  }
  bytes.push_back(')');
  WriteBytes(bytes.data(), bytes.size());
}

// The order matters: each image page closes the one before it, the extra WritePage closes the
// last, the tree needs all page numbers and the cross-reference table needs all offsets. No images
// means nothing is written, and the list is empty afterwards.
void CAnnoPdf::WriteDocument(std::vector<tagAnnoSaveImage>& images) {
  if (images.empty()) return;
  WriteHeader();
  for (tagAnnoSaveImage& image : images) WriteImagePage(image);
  WritePage();
  WritePagesTree();
  WriteCrossReference();
  images.clear();
}

void CAnnoPdf::WriteHeader() {
  // Slot 0 stands for object 0, which is never written but has its own row in the cross-reference
  // table.
  offsets_.assign(1, 0);
  Printf("%%PDF-1.4\n");
  WriteBytes(kHeaderBinaryMarker, sizeof(kHeaderBinaryMarker));

  info_ = BeginObject(-1, true);
  Printf("<<\n/Title ");
  WriteTextString(title_);
  Printf("\n/Creator ");
  WriteTextString(creator_);
  Printf("\n/Producer ");
  WriteTextString(std::wstring(kProducer, kProducer + sizeof(kProducer) - 1));
  Printf(">>\nendobj\n");

  catalog_ = BeginObject(-1, true);
  // Only the number is reserved here. The catalog and every page refer to the tree, but it can be
  // written only once all pages are known.
  pages_tree_ = TakeNumber();
  Printf("<<\n/Type /Catalog\n/Pages %d  0 R\n>>\nendobj\n", pages_tree_);

  graphics_state_ = BeginObject(-1, true);
  Printf("<<\n/Type /ExtGState\n/SA true\n/SM 0.02\n/ca 1.0\n/CA 1.0\n/AIS false\n/SMask /None>>\nendobj\n");

  pattern_space_ = BeginObject(-1, true);
  Printf("[/Pattern /DeviceRGB]\nendobj\n");
}

void CAnnoPdf::WriteImagePage(tagAnnoSaveImage& image) {
  const PageFit fit = FitPage(image.width, image.height);
  // Must come before the new page is set up: WritePage writes page_ under the last number in
  // kids_, and both still belong to the previous page here. For the first image it does nothing.
  WritePage();
  page_ = std::make_unique<PdfPage>();
  page_->media_width = fit.media_width;
  page_->media_height = fit.media_height;
  kids_.push_back(static_cast<uint32_t>(TakeNumber()));

  const double placement[6] = {fit.scale, 0, 0, fit.scale, fit.tx, fit.ty};
  page_->content += "/GSa gs /CSp cs /CSp CS\n";
  page_->content += WritePageContent(placement);
  // Leaves two graphics states open, which WritePage closes with its "Q Q". The balance also holds
  // when the image is left out below.
  page_->content += "q q\nQ\nQ q\nq\n";

  std::vector<uint8_t> compressed;
  const bool encoded = EncodePdfImage(image, compressed);
  image.buffer.reset();  // the pixels are not needed any more
  // The page stays in the document, only blank, so page order and count still match the images.
  if (!encoded) return;

  const int32_t image_number = BeginObject(-1, true);
  Printf("<<\n/Type /XObject\n/Subtype /Image\n/Width %d\n/Height %d\n", image.width, image.height);
  Printf("/BitsPerComponent 8\n/ColorSpace %s\n", "/DeviceRGB");
  // The length is an object of its own, referred to by number here and written after the stream.
  // It counts only the compressed bytes, not the line break before endstream.
  const int32_t length_number = TakeNumber();
  Printf("/Length %d 0 R\n", length_number);
  Printf("/Filter /FlateDecode\n>>\nstream\n");
  WriteBytes(compressed.data(), compressed.size());
  Printf("\nendstream\nendobj\n");
  BeginObject(length_number, true);
  Printf("%zu\nendobj\n", compressed.size());

  static constexpr double kIdentity[6] = {1, 0, 0, 1, 0, 0};
  page_->content += "q\n/GSa gs\n";
  page_->content += WritePageContent(kIdentity);
  // An image fills a unit square, so it is stretched to its pixel size and the placement matrix
  // then scales that to the page. The name, such as /Im7 for object 7, must match the one
  // WriteResourceEntries gives it.
  page_->content += std::to_string(image.width) + " 0 0 " + std::to_string(image.height) + " 0 " + "0" +
                    " cm /Im" + std::to_string(image_number) + " " + " Do\n";
  const auto number = static_cast<uint32_t>(image_number);
  if (std::find(page_->xobjects.begin(), page_->xobjects.end(), number) == page_->xobjects.end()) {
    page_->xobjects.push_back(number);
  }
  page_->content += "Q\n";
}

// Builds each resource name from the prefix and the object number: 7 with "/Im" becomes "/Im7 7 0
// R".
void CAnnoPdf::WriteResourceEntries(const char* prefix, const std::vector<uint32_t>& numbers) {
  for (const uint32_t n : numbers) Printf("%s%u %u 0 R\n", prefix, n, n);
}

void CAnnoPdf::WritePage() {
  // Nothing is open before the first image or after a page was written, so a repeated call adds
  // nothing.
  if (kids_.empty() || page_ == nullptr) return;
  PdfPage& page = *page_;
  page.content += "Q Q\n";
  // Takes four numbers at once because the page object names its parts before they are written.
  // With next_object_ at 10, contents is 10, its length 11, resources 12, annotations 13, and the
  // next free number is 14.
  const int32_t contents = next_object_;
  next_object_ += 4;
  const int32_t length = contents + 1;
  const int32_t resources = contents + 2;
  const int32_t annotations = contents + 3;

  BeginObject(static_cast<int32_t>(kids_.back()), true);
  Printf("<<\n/Type /Page\n/Parent %d 0 R\n/Contents %d 0 R\n/Resources %d 0 R\n/Annots %d 0 R\n"
         "/MediaBox [0 0 %d %d]\n>>\nendobj\n",
         pages_tree_, contents, resources, annotations, page.media_width, page.media_height);

  BeginObject(resources, true);
  Printf("<<\n/ColorSpace <<\n/PCSp %d 0 R\n/CSp /DeviceRGB\n/CSpg /DeviceGray\n>>\n/ExtGState <<\n/GSa %d 0 R\n",
         pattern_space_, graphics_state_);
  WriteResourceEntries("/GState", page.graphics_states);
  Printf(">>\n");
  Printf("/Pattern <<\n");
  WriteResourceEntries("/Pat", page.patterns);
  Printf(">>\n");
  Printf("/Font <<\n");
  WriteResourceEntries("/F", page.fonts);
  Printf(">>\n");
  Printf("/XObject <<\n");
  WriteResourceEntries("/Im", page.xobjects);
  Printf(">>\n");
  Printf(">>\nendobj\n");

  BeginObject(annotations, true);
  Printf("[ ");
  for (const uint32_t n : page.annotations) Printf("%u 0 R ", n);
  Printf("]\nendobj\n");

  BeginObject(contents, true);
  Printf("<<\n/Length %d 0 R\n>>\nstream\n", length);
  WriteBytes(page.content.data(), page.content.size());
  Printf("\nendstream\nendobj\n");
  BeginObject(length, true);
  Printf("%zu\nendobj\n", page.content.size());

  page_.reset();
}

void CAnnoPdf::WritePagesTree() {
  BeginObject(pages_tree_, true);
  Printf("<<\n/Type /Pages\n/Kids \n[\n");
  for (const uint32_t kid : kids_) Printf("%u 0 R\n", kid);
  Printf("]\n");
  Printf("/Count %zu\n", kids_.size());
  Printf("/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n");
}

void CAnnoPdf::WriteCrossReference() {
  const int32_t count = next_object_;  // object 0 included
  offsets_.resize(static_cast<size_t>(count), 0);
  // Taken before the table's first byte, since startxref must point at the word xref.
  const uint64_t table = byte_count_;
  offsets_.push_back(table);
  Printf("xref\n0 %d\n%010" PRIu64 " 65535 f \n", count, offsets_[0]);
  // Each row must be exactly 20 bytes, the space before the line break included, because readers
  // find an object's row by multiplying its number.
  for (int32_t i = 1; i < count; ++i) Printf("%010" PRIu64 " 00000 n \n", offsets_[static_cast<size_t>(i)]);
  Printf("trailer\n<<\n/Size %d", count);
  Printf("\n/Info %d", info_);
  Printf(" 0 R\n/Root %d", catalog_);
  Printf(" 0 R\n>>\nstartxref\n%" PRIu64 "\n%%%%EOF\n", table);
}
