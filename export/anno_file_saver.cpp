// The file saver: page rendering into an offscreen bitmap, the per-kind step for each page, the
// end step, and the platform half over the port layer (PNG files through libpng).
#include "export/anno_file_saver.h"

#include <cstdio>

#include "engine/anno_log.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "engine/anno_ref_ptr.h"
#include "export/anno_file_stream.h"
#include "port/gfx/png_codec.h"
#include "port/ui/capture.h"
#include "port/ui/window.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// The page's background until the drawer clears it: opaque white.
constexpr uint32_t kSaveBackground = 0xFFFFFF;

bool IsPngKind(uint32_t kind) {
  return kind == kAnnoSavePngBytes || kind == kAnnoSavePngBytes5 || kind == kAnnoSavePngBytes7;
}
bool IsPdfKind(uint32_t kind) { return kind == kAnnoSavePdfFile || kind == kAnnoSavePdfBytes; }
bool IsFileKind(uint32_t kind) { return kind == kAnnoSavePngFiles || kind == kAnnoSavePngFiles6; }

// Appends {the bytes the bitmap's take gives, format, its size, page, count, length}; 1 and
// nothing appended when it gives none.
using AnnoBitmapBytes = uint32_t (CAnnoBitmap::*)(std::unique_ptr<uint8_t[]>&, uint32_t&);
// The member pointer selects what is stored, raw pixels or an encoded PNG, so both kinds of image
// share the same bookkeeping.
uint32_t AppendImage(tagAnnoSaveRequest& request, CAnnoBitmap& bitmap, uint32_t format,
                     AnnoBitmapBytes take, uint32_t page_number, uint32_t page_count) {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t length = 0;
  // Both the result and the pointer are tested, so a take that reports success but yields no bytes
  // still counts as a failure.
  if ((bitmap.*take)(bytes, length) != kOk || bytes == nullptr) return kFailed;
  const uint64_t size = bitmap.GetSize();
  tagAnnoSaveImage image;
  image.buffer = std::move(bytes);
  image.pixel_format = format;
  image.width = AnnoPackedWidth(size);
  image.height = AnnoPackedHeight(size);
  image.page_number = page_number;
  image.page_count = page_count;
  image.byte_length = length;
  // The entry is appended only once it is complete, and moved because it owns its bytes through a
  // unique_ptr.
  request.page_images.push_back(std::move(image));
  return kOk;
}

// The platform half over the port layer.
class CAnnoFileSaverPort final : public CAnnoFileSaver {
 public:
  explicit CAnnoFileSaverPort(bool capture_under_canvas) : CAnnoFileSaver(capture_under_canvas) {}

  uint32_t CaptureWindow(int64_t window_number, CAnnoBitmap** out_bitmap) override {
    // Number 0 means no window and is not looked up. The shared pointer keeps the window alive
    // until the capture is done.
    const std::shared_ptr<port::ui::Window> window =
        window_number != 0 ? port::ui::Window::with_number(static_cast<long>(window_number))
                           : nullptr;
    if (window == nullptr || out_bitmap == nullptr) {
      ANNO_LOG_WARNING("[CAnnoFileSaver::CaptureWindow] no canvas window to capture under");
      return kFailed;
    }
    const long below = CapturesUnderCanvas() ? 0 : window->window_number();
    std::optional<port::gfx::Image> image = port::ui::capture_screen_area(window->frame(), below);
    if (!image) return kFailed;
    return CAnnoBitmapCGImage::Create(std::move(*image), out_bitmap);
  }

  uint32_t ConvertImage(const void* image, CAnnoBitmap** out_bitmap) override {
    // A null argument gives 0 and leaves *out_bitmap untouched, so callers must look at the bitmap
    // and not only at the result.
    if (image == nullptr || out_bitmap == nullptr) return kOk;
    // The cast is unchecked: image has to point to a port::gfx::Image.
    return CAnnoBitmapCGImage::Create(*static_cast<const port::gfx::Image*>(image), out_bitmap);
  }

  uint32_t SavePng(CAnnoBitmap* bitmap, const std::wstring& path) override {
    if (bitmap == nullptr) return kFailed;
    // The picture is taken before the path is converted, so a bitmap without one fails before any
    // file is touched.
    std::optional<port::gfx::Image> image = bitmap->SnapshotImage();
    if (!image) {
      ANNO_LOG_ERROR("[CAnnoFileSaver::SavePng] the bitmap has no picture");
      return kFailed;
    }
    std::string target;
    if (!AnnoPathToUtf8(path, target)) {
      ANNO_LOG_ERROR("[CAnnoFileSaver::SavePng] the path is empty or not a valid text");
      return kFailed;
    }
    return port::gfx::write_png_file(*image, target) ? kOk : kFailed;
  }

  uint32_t DrawImage(CAnnoBitmap* bitmap, void* bitmap_context) override {
    // The context arrives as a void pointer and is cast without a check, so callers must pass a
    // port::gfx::BitmapContext. The bitmap's kind, by contrast, is tested: only one backed by a
    // context is accepted.
    auto* target = static_cast<port::gfx::BitmapContext*>(bitmap_context);
    if (bitmap == nullptr || bitmap->Kind() != kAnnoBitmapKindContext || target == nullptr) {
      return kFailed;
    }
    const std::optional<port::gfx::Image> image = bitmap->SnapshotImage();
    if (!image) return kFailed;
    // A target without area has nothing to fill, which counts as success.
    if (target->width() == 0 || target->height() == 0) return kOk;
    // The destination is the whole target, whatever the bitmap's own size or proportions.
    return target->draw_image({0, 0, static_cast<double>(target->width()),
                               static_cast<double>(target->height())},
                              *image)
               ? kOk
               : kFailed;
  }
};

}  // namespace

// ---- Life ---------------------------------------------------------------------------------------

std::unique_ptr<CAnnoFileSaver> CAnnoFileSaver::Create(bool capture_under_canvas) {
  return std::make_unique<CAnnoFileSaverPort>(capture_under_canvas);
}

CAnnoFileSaver::CAnnoFileSaver(bool capture_under_canvas)
    : capture_under_canvas_(capture_under_canvas),
      converter_(std::make_unique<CAnnoPdfConverter>(this)) {}

CAnnoFileSaver::~CAnnoFileSaver() {
  // An export that is still running gets its end report here, with a page count of 0, because its
  // own end message will no longer reach this saver. This has to come before the reset, since the
  // request belongs to the converter. NotifyObserver also empties the request's lists.
  if (!converter_->IsIdle()) {
    tagAnnoSaveRequest& cancelled = converter_->LastRequest();
    cancelled.page_count = 0;
    OnPdfDone(cancelled);
  }
  // Leaves the live set, so the running export's end message finds nobody.
  converter_.reset();
}

// ---- Saving -------------------------------------------------------------------------------------

uint32_t CAnnoFileSaver::WithSaveBitmap(
    const tagAnnoSavePageView& view,
    const std::function<uint32_t(CAnnoDeviceContext&, CAnnoBitmap&)>& use) {
  CAnnoFileSaverObserver* const observer = Observer();
  if (observer == nullptr) return kFailed;
  uint64_t size = 0;
  // Results are combined with OR from here on: a failed step does not stop the later ones, but the
  // sum stays non-zero. Codes can merge (1 and 2 give 3), so only zero against non-zero is
  // meaningful.
  uint32_t result = observer->GetSaveSize(size);
  CAnnoDeviceContextQuartz context;
  CAnnoBitmap* created = nullptr;
  // Without a bitmap there is nothing to draw on, so this is the one step whose failure ends the
  // work at once, before use is called.
  if (context.CreateBitmap(size, kAnnoPixelFormatBgra, &created) != kOk || created == nullptr) {
    return kFailed;
  }
  // Our own reference keeps the bitmap while the context lets go of it.
  CAnnoRefPtr<CAnnoBitmap> bitmap = CAnnoRefPtr<CAnnoBitmap>::AddRef(created);
  result |= context.SetTarget(bitmap.Get());
  result |= context.SetTransform(observer->GetSaveTransform(view.scale, view.offset));
  result |= use(context, *bitmap);
  // The context is declared before the bitmap reference and so outlives it. Clearing the target
  // makes the context let go before that reference is dropped.
  return result | context.SetTarget(nullptr);
}

uint32_t CAnnoFileSaver::Save(tagAnnoSaveRequest& request, uint32_t page_count,
                              const AnnoSavePageDrawer& draw, const tagAnnoSavePageView& view) {
  // The kind and the drawer are checked before the request is changed, so a refused request comes
  // back as it was and the observer is not told.
  if (!IsAnnoSaveKind(request.save_kind)) {
    ANNO_LOG_WARNING("[CAnnoFileSaver::Save] save kind %u is unknown", request.save_kind);
    return kFailed;
  }
  if (!draw || Observer() == nullptr) return kFailed;
  // An empty list means every page: a page_count of 3 gives 1, 2, 3. A list that is already filled
  // wins, and page_count is then ignored.
  if (request.page_numbers.empty()) {
    for (uint32_t page = 1; page <= page_count; ++page) request.page_numbers.push_back(page);
  }
  request.status_word = 0;
  request.page_count = static_cast<uint32_t>(request.page_numbers.size());
  // The loop walks a copy because SavePage receives the request by non-const reference; changes to
  // its list cannot disturb the iteration.
  const std::vector<uint32_t> pages = request.page_numbers;
  uint32_t result = WithSaveBitmap(view, [&](CAnnoDeviceContext& context, CAnnoBitmap& bitmap) {
    uint32_t rendered = kOk;
    for (uint32_t page : pages) {
      // All pages share one bitmap, so without this clear a page would show through from the one
      // before it.
      rendered |= context.ClearAndInvalidate(&kSaveBackground, 1.0f);
      const uint32_t drawn = draw(page, context);
      rendered |= drawn;
      // The failure stays in the result and the count is not lowered. If page 2 of 1, 2, 3 cannot
      // be drawn, images numbered 1 and 3 are kept, each with a page count of 3, and Save returns
      // non-zero.
      if (drawn != kOk) continue;  // a page that is not there is skipped
      rendered |= SavePage(&bitmap, request, page, request.page_count);
    }
    return rendered;
  });
  // The end step runs even when pages failed or no bitmap could be made, so the pages that did
  // succeed are still delivered. The earlier failure stays in the returned value.
  return result | Finish(request);
}

uint32_t CAnnoFileSaver::Save(uint32_t kind, const std::wstring&, CDCDoc*) {
  ANNO_LOG_WARNING("[CAnnoFileSaver::Save] the whiteboard document cannot be saved yet (kind %u)",
                   kind);
  return kFailed;
}

uint32_t CAnnoFileSaver::SaveImage(tagAnnoSaveRequest& request, CAnnoBitmap* bitmap) {
  if (!IsAnnoSaveKind(request.save_kind) || bitmap == nullptr) return kFailed;
  // Only the first listed page number is used, as the number of this one image; an empty list
  // gives 1.
  const uint32_t page = request.page_numbers.empty() ? 1 : request.page_numbers.front();
  request.status_word = 0;
  request.page_count = 1;
  return SavePage(bitmap, request, page, 1) | Finish(request);
}

uint32_t CAnnoFileSaver::RenderPageImage(uint32_t page_number, const AnnoSavePageDrawer& draw,
                                         const tagAnnoSavePageView& view, void* bitmap_context) {
  if (!draw || bitmap_context == nullptr) return kFailed;
  // No request is involved, so nothing is collected and OnSaveResult is not called. The observer
  // is still needed, because WithSaveBitmap asks it for the size and the transform.
  return WithSaveBitmap(view, [&](CAnnoDeviceContext& context, CAnnoBitmap& bitmap) {
    return context.ClearAndInvalidate(&kSaveBackground, 1.0f) | draw(page_number, context) |
           DrawImage(&bitmap, bitmap_context);
  });
}

uint32_t CAnnoFileSaver::RenderAnnoPage(CAnnoDeviceContext* context, CAnnoPage* page) {
  if (context == nullptr || page == nullptr) return kFailed;
  // The page's own colour replaces the white that the save loop cleared the bitmap to.
  const uint32_t color = page->Color();
  uint32_t result = context->ClearAndInvalidate(&color, 1.0f);
  result |= page->Draw(context, page->FloatValue());
  // Arrows are drawn after the page so that they lie on top of its content; a page may have none.
  if (page->Arrows() != nullptr) result |= page->Arrows()->Draw(context);
  return result;
}

uint32_t CAnnoFileSaver::SavePage(CAnnoBitmap* bitmap, tagAnnoSaveRequest& request,
                                  uint32_t page_number, uint32_t page_count) {
  // The kind decides when output appears. PNG-bytes and PDF kinds only collect images in the
  // request until Finish, while the file kinds write each page at once, so files already written
  // stay when a later page fails.
  const uint32_t kind = request.save_kind;
  if (IsPngKind(kind)) return AddPageImagePng(bitmap, request, page_number, page_count);
  if (IsPdfKind(kind)) return AddPageImage(bitmap, request, page_number, page_count);
  if (IsFileKind(kind)) return SavePageAsPng(bitmap, request.path, page_number);
  return kFailed;
}

uint32_t CAnnoFileSaver::Finish(tagAnnoSaveRequest& request) {
  const uint32_t kind = request.save_kind;
  if (IsPngKind(kind)) return NotifyObserver(Observer(), request);
  if (IsPdfKind(kind)) {
    // The converter runs one export at a time. A request that meets a running one ends with 0 and
    // is not reported to the observer; its images are dropped to free their memory, while its page
    // numbers stay.
    if (!converter_->IsIdle()) {
      ANNO_LOG_WARNING("[CAnnoFileSaver::Finish] an export is still running; skipped");
      request.page_images.clear();
      return kOk;
    }
    return ExportPdf(converter_.get(), request);
  }
  if (IsFileKind(kind)) {
    // The observer's answer is not passed on here, unlike for the PNG-bytes kinds, whose result is
    // the observer's own.
    OnSaveDone(request);
    return kOk;
  }
  return kFailed;
}

// ---- Results ------------------------------------------------------------------------------------

uint32_t CAnnoFileSaver::NotifyObserver(CAnnoFileSaverObserver* observer,
                                        tagAnnoSaveRequest& request) {
  uint32_t result = kFailed;
  // A silent request succeeds without a call, but a missing observer is a failure even then.
  if (observer != nullptr) result = request.silent != 0 ? kOk : observer->OnSaveResult(request);
  // The lists are emptied whatever the outcome, so an observer must take the images during its
  // call. A request passed to Save again afterwards has no page numbers and therefore covers all
  // pages.
  request.page_numbers.clear();
  request.page_images.clear();
  return result;
}

void CAnnoFileSaver::OnPdfDone(tagAnnoSaveRequest& request) { NotifyObserver(Observer(), request); }
void CAnnoFileSaver::OnSaveDone(tagAnnoSaveRequest& request) { NotifyObserver(Observer(), request); }

uint32_t CAnnoFileSaver::AddPageImage(CAnnoBitmap* bitmap, tagAnnoSaveRequest& request,
                                      uint32_t page_number, uint32_t page_count) {
  if (bitmap == nullptr) return kFailed;
  // Raw pixels travel with the bitmap's pixel format, which a reader needs to interpret them.
  return AppendImage(request, *bitmap, bitmap->GetPixelFormat(), &CAnnoBitmap::CopyPixels,
                     page_number, page_count);
}

uint32_t CAnnoFileSaver::AddPageImagePng(CAnnoBitmap* bitmap, tagAnnoSaveRequest& request,
                                         uint32_t page_number, uint32_t page_count) {
  if (bitmap == nullptr) return kFailed;
  // The bytes are an encoded file here, so byte_length is the encoded size and does not follow
  // from width and height; pixel_format is set to 0.
  return AppendImage(request, *bitmap, 0, &CAnnoBitmap::EncodePng, page_number, page_count);
}

// ---- PNG files ----------------------------------------------------------------------------------

std::optional<std::wstring> CAnnoFileSaver::MakeFileName(const std::wstring& path,
                                                         uint32_t page_number) {
  if (path.empty()) return std::nullopt;
  // Only the file name's own "." counts: one in a folder name would rename the folder.
  const size_t name_start = path.find_last_of(L'/') == std::wstring::npos
                                ? 0
                                : path.find_last_of(L'/') + 1;
  // The last dot splits the name, so "plan.v2.png" with page 7 becomes "plan.v2-07.png". In
  // "/a.b/page" the dot is at 2 and the name starts at 5, so there is no result.
  const size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos || dot < name_start) return std::nullopt;
  char number[16];
  // Two digits are a minimum: 7 gives "07" and 123 gives "123". The largest 32-bit number has ten
  // digits, which fits the buffer with its terminator.
  std::snprintf(number, sizeof(number), "%02u", page_number);
  const std::string digits(number);
  // The digits are plain ASCII, so widening them one character at a time is exact.
  return path.substr(0, dot) + L"-" + std::wstring(digits.begin(), digits.end()) +
         path.substr(dot);
}

uint32_t CAnnoFileSaver::SavePageAsPng(CAnnoBitmap* bitmap, const std::wstring& path,
                                       uint32_t page_number) {
  // The number in the name keeps the pages of one save from overwriting each other.
  const std::optional<std::wstring> name = MakeFileName(path, page_number);
  if (!name) {
    ANNO_LOG_WARNING("[CAnnoFileSaver::SavePageAsPng] the path has no file name with a \".\"");
    return kFailed;
  }
  return SavePng(bitmap, *name);
}

// ---- Platform operations of the base ------------------------------------------------------------

uint32_t CAnnoFileSaver::CaptureWindow(int64_t, CAnnoBitmap**) { return kOk; }
uint32_t CAnnoFileSaver::ConvertImage(const void*, CAnnoBitmap**) { return kOk; }
uint32_t CAnnoFileSaver::SavePng(CAnnoBitmap*, const std::wstring&) { return kOk; }
uint32_t CAnnoFileSaver::DrawImage(CAnnoBitmap*, void*) { return kOk; }
