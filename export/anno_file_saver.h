// CAnnoFileSaver: renders an application's pages into an offscreen bitmap and saves them by the
// request's save kind (a PNG file per page, PNG bytes, raw page images for a PDF document written
// by the PDF converter), then hands the request to its observer (the view that owns the saver).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "anno/anno_engine.h"
#include "anno/doc/anno_transform.h"
#include "export/anno_pdf_converter.h"
#include "export/anno_save_request.h"

class CAnnoBitmap;
class CAnnoDeviceContext;
class CAnnoPage;
class CDCDoc;

// The view that owns a saver: hears the results and says how pages are rendered.
class CAnnoFileSaverObserver {
 public:
  // A finished save. For a PDF save this comes on the engine's worker thread; the request's
  // buffers are freed by the saver after the call.
  virtual uint32_t OnSaveResult(tagAnnoSaveRequest& request) = 0;
  // The packed size (width low, height high) of the bitmap that pages are rendered into.
  virtual uint32_t GetSaveSize(uint64_t& packed_size) = 0;
  // The transform that draws a page seen at this scale and offset into the save bitmap.
  virtual CAnnoTransform GetSaveTransform(float scale, const tagAnnoPointF& offset) = 0;

 protected:
  virtual ~CAnnoFileSaverObserver() = default;
};

// How a page is seen when it is saved.
struct tagAnnoSavePageView {
  float scale = 1.0f;
  tagAnnoPointF offset{0, 0};
};

// Draws page page_number (1-based) into a cleared context; 1 when the page cannot be drawn.
using AnnoSavePageDrawer = std::function<uint32_t(uint32_t page_number, CAnnoDeviceContext& dc)>;

class CAnnoFileSaver : public CAnnoPdfConverterObserver {
 public:
  // The platform saver with an idle converter. capture_under_canvas: a screen capture takes
  // everything visible under the canvas (its own window included) instead of what lies below the
  // canvas window.
  static std::unique_ptr<CAnnoFileSaver> Create(bool capture_under_canvas);
  // A running export is cancelled: the observer is told with page count 0, and the export's own
  // end never arrives.
  ~CAnnoFileSaver() override;
  CAnnoFileSaver(const CAnnoFileSaver&) = delete;
  CAnnoFileSaver& operator=(const CAnnoFileSaver&) = delete;

  void SetObserver(CAnnoFileSaverObserver* observer) { observer_.store(observer); }
  // Stops reporting; called before the saver is deleted. The end of an export may be reading the
  // observer on the engine's worker meanwhile: the link is atomic, and the owner deletes the
  // saver (which waits for a running end) before the observer.
  virtual void ClearObserver() { observer_.store(nullptr); }
  CAnnoFileSaverObserver* Observer() const { return observer_.load(); }
  CAnnoPdfConverter& Converter() { return *converter_; }

  // Renders every page the request lists (1 to page_count when it lists none; the list is then
  // filled) with draw, seen as view says, and saves them by the request's kind; then the end step
  // of the kind. A kind outside 1 to 7 or a missing drawer: 1 and nothing happens. The OR of all
  // steps otherwise.
  uint32_t Save(tagAnnoSaveRequest& request, uint32_t page_count, const AnnoSavePageDrawer& draw,
                const tagAnnoSavePageView& view = {});
  // ---- The whiteboard document's save ----
  // Saves the whiteboard document by kind (1 to 7) at path (UTF-32). The whiteboard's page
  // saving binds it; until then it saves nothing, logs and answers 1.
  virtual uint32_t Save(uint32_t kind, const std::wstring& path, CDCDoc* document);
  // ---- end of the whiteboard document's save ----

  // The per-kind step for one picture that stands for the request's page (its first listed
  // page, or page 1), then the end step. A kind outside 1 to 7 or no bitmap: 1, nothing happens.
  uint32_t SaveImage(tagAnnoSaveRequest& request, CAnnoBitmap* bitmap);
  // Renders one page with draw into a bitmap of the save size and draws that over the whole of
  // bitmap_context (a port::gfx::BitmapContext). The OR of the steps; 1 without drawer, observer
  // or bitmap context.
  uint32_t RenderPageImage(uint32_t page_number, const AnnoSavePageDrawer& draw,
                           const tagAnnoSavePageView& view, void* bitmap_context);
  // Draws a classic page for saving: cleared to its colour (opaque), then its objects and its
  // arrows. 1 without context or page.
  static uint32_t RenderAnnoPage(CAnnoDeviceContext* context, CAnnoPage* page);

  // The per-kind step for one rendered page, as Save takes it.
  uint32_t SavePage(CAnnoBitmap* bitmap, tagAnnoSaveRequest& request, uint32_t page_number,
                    uint32_t page_count);
  // The end step by kind: the observer is told (3, 5, 7, and 1, 6), or the PDF export starts
  // (2, 4; a busy converter skips it and its result does not show).
  uint32_t Finish(tagAnnoSaveRequest& request);

  // Tells the observer unless the request is silent (its answer; 1 without observer), then in
  // every case frees the request's page images and empties its page number list.
  static uint32_t NotifyObserver(CAnnoFileSaverObserver* observer, tagAnnoSaveRequest& request);
  // Appends the bitmap's raw pixels {pixels, format, width, height, page, count, length}; 1 and
  // nothing appended without pixels.
  static uint32_t AddPageImage(CAnnoBitmap* bitmap, tagAnnoSaveRequest& request,
                               uint32_t page_number, uint32_t page_count);
  // The same with the bitmap's PNG bytes (format 0).
  static uint32_t AddPageImagePng(CAnnoBitmap* bitmap, tagAnnoSaveRequest& request,
                                  uint32_t page_number, uint32_t page_count);
  // The file name of one page: "-" and the page number ("%02d") before the last "." of the
  // path's file name. None for an empty path or a file name without ".".
  static std::optional<std::wstring> MakeFileName(const std::wstring& path, uint32_t page_number);
  // SavePng of the bitmap under MakeFileName; 1 without a name.
  uint32_t SavePageAsPng(CAnnoBitmap* bitmap, const std::wstring& path, uint32_t page_number);

  // Platform operations; here they do nothing and answer 0.
  // A picture of the screen area the canvas window covers, a new image bitmap in *out_bitmap:
  // what lies behind the window, or, when the saver captures under the canvas, everything
  // visible there.
  virtual uint32_t CaptureWindow(int64_t window_number, CAnnoBitmap** out_bitmap);
  // A new image bitmap over a platform image (a port::gfx::Image); none without an image.
  virtual uint32_t ConvertImage(const void* image, CAnnoBitmap** out_bitmap);
  // The bitmap as a PNG file at path (UTF-32).
  virtual uint32_t SavePng(CAnnoBitmap* bitmap, const std::wstring& path);
  // Draws a context bitmap over the whole of a port::gfx::BitmapContext.
  virtual uint32_t DrawImage(CAnnoBitmap* bitmap, void* bitmap_context);

  // Runs use with a device context whose target is a new bitmap of the observer's save size,
  // seen as view says through the observer's save transform. 1 without observer or bitmap (use
  // does not run).
  uint32_t WithSaveBitmap(const tagAnnoSavePageView& view,
                          const std::function<uint32_t(CAnnoDeviceContext&, CAnnoBitmap&)>& use);

  // CAnnoPdfConverterObserver: both pass the request on to NotifyObserver.
  void OnPdfDone(tagAnnoSaveRequest& request) override;
  void OnSaveDone(tagAnnoSaveRequest& request) override;

 protected:
  explicit CAnnoFileSaver(bool capture_under_canvas = false);
  bool CapturesUnderCanvas() const { return capture_under_canvas_; }

 private:
  const bool capture_under_canvas_;
  std::atomic<CAnnoFileSaverObserver*> observer_{nullptr};  // not owned
  std::unique_ptr<CAnnoPdfConverter> converter_;
};

// Whether a save kind is one the saver knows (1 to 7).
constexpr bool IsAnnoSaveKind(uint32_t kind) { return kind >= 1 && kind <= 7; }
