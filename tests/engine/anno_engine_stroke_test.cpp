// A pen stroke through the whole engine: a host starts annotating through AnnoEngineCreate and
// AnnoBase, places the canvas, picks the pen, and pointer input at screen points draws on the real
// canvas window; the stroke lands in the document, shows on the canvas and, for an attendee, leaves
// through the host sink as an object PDU for the presenter. The presenter's page then renders
// into the host's bitmap and saves as files, with the stroke where it was drawn, or, over a shared
// screen, as the picture of what lies under the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/view/anno_local_view_impl.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_remote_view_impl.h"
#include "engine/anno_app.h"
#include "engine/anno_app_factory.h"
#include "engine/anno_app_parts.h"
#include "engine/anno_base_impl.h"
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/test/fake_host_sink.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "port/ui/window.h"
#include "port/gfx/bitmap_context.h"
#include "port/gfx/png_codec.h"
#include "engine/worker_thread.h"
#include "export/anno_save_request.h"
#include "tests/export/pdf_test_support.h"
#include "render/anno_layer.h"
#include "tests/anno/view/anno_pdu_test_support.h"
#include "tests/engine/engine_fixture.h"

namespace anno_test {
namespace {

constexpr uint32_t kPresenterId = 1001;
constexpr uint32_t kAttendeeId = 2002;
constexpr uint32_t kPenTool = 1;
constexpr uint32_t kMultiPointerPenTool = 29;
constexpr uint32_t kSmoothPenObjKind = 3;
constexpr int64_t kSenderTickMs = 30;
// The canvas is 320 x 200 points at (kCanvasX, kCanvasY) on the screen (y upward): the attendee's
// lies over the host's meeting window made there, the presenter's frame rectangle floats it over
// the shared screen at the same place.
constexpr int32_t kCanvasX = 300;
constexpr int32_t kCanvasY = 200;
constexpr int32_t kCanvasWidth = 320;
constexpr int32_t kCanvasHeight = 200;
// The canvas shows the document moved by this content offset: a canvas point (x, y) is the
// document point (x - 20, y - 10).
constexpr float kContentOffsetX = 20;
constexpr float kContentOffsetY = 10;
// The stroke runs along row 100 of the canvas (top-down), from column 40 to column 280.
constexpr int32_t kStrokeRow = 100;
constexpr int32_t kQuietRow = 20;
constexpr int32_t kFirstColumn = 40;
constexpr int32_t kLastColumn = 280;
constexpr int32_t kColumnStep = 12;

// The canvas points of the stroke, in drawing order.
std::vector<tagAnnoPoint> StrokeCanvasPoints() {
  std::vector<tagAnnoPoint> points;
  for (int32_t column = kFirstColumn; column <= kLastColumn; column += kColumnStep) {
    points.push_back({column, kStrokeRow});
  }
  return points;
}

// The same points on the screen, where the injected input lands.
std::vector<port::gfx::Point> StrokeScreenPath() {
  std::vector<port::gfx::Point> path;
  for (const tagAnnoPoint& point : StrokeCanvasPoints()) {
    path.push_back({static_cast<double>(kCanvasX + point.x),
                    static_cast<double>(kCanvasY + kCanvasHeight - point.y)});
  }
  return path;
}

// The same points in the document, where the stroke is kept and what the peers receive.
std::vector<tagAnnoPoint> StrokeDocumentPoints() {
  std::vector<tagAnnoPoint> points = StrokeCanvasPoints();
  for (tagAnnoPoint& point : points) {
    point.x -= static_cast<int32_t>(kContentOffsetX);
    point.y -= static_cast<int32_t>(kContentOffsetY);
  }
  return points;
}

class AnnoEngineStrokeTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
    SetAnnoAppFactory(nullptr);
    SetAnnoAppPartsFactory(nullptr);
    ASSERT_EQ(AnnoEngineCreate(&engine_), 0u);
    ASSERT_EQ(engine_->GetAnnoBase(&base_), 0u);
    ASSERT_EQ(base_->SetSink(&sink_), 0u);
    ASSERT_EQ(presenter_doc_.Init(), 0u);
    parse_view_.document = &presenter_doc_;
  }

  void TearDown() override {
    if (base_ != nullptr) {
      base_->StopAnnotation();
      base_->ClearSink();
    }
    DrainWorker();
    pump();
    if (base_ != nullptr) base_->Release();
    if (engine_ != nullptr) {
      EXPECT_EQ(engine_->Release(), 0u);
    }
    meeting_window_.reset();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // Starts annotating as user_id in the meeting presented by kPresenterId, places the canvas and
  // picks the pen, then forgets what the sink heard so far.
  void Join(uint32_t user_id, bool sharer, uint32_t tool = kPenTool, uint32_t flags = 0) {
    tagAnnoCreateRecord record{};
    record.mode = 0;
    record.sharer = sharer ? 1 : 0;
    record.user_id = user_id;
    record.host_value = kPresenterId;
    ASSERT_EQ(base_->StartAnnotation(&record, flags), 0u);
    ASSERT_EQ(base_->SetCanvasFrame(sharer ? PresenterFrame() : AttendeeFrame()), 0u);
    ASSERT_EQ(base_->SelectTool(tool, nullptr), 0u);
    advance(kSenderTickMs);
    pump();
    sink_.clear();
  }

  // The sharer's canvas names no host window: it is placed by its screen rectangle.
  const tagAnnoWindow* PresenterFrame() {
    frame_ = {nullptr,
              {kCanvasX, kCanvasY, kCanvasX + kCanvasWidth, kCanvasY + kCanvasHeight},
              {kContentOffsetX, kContentOffsetY},
              1.0f,
              0};
    return &frame_;
  }

  // An attendee's canvas lies in the host's meeting window, whose content view the frame names.
  const tagAnnoWindow* AttendeeFrame() {
    meeting_window_ =
        port::ui::Window::create({kCanvasX, kCanvasY, kCanvasWidth, kCanvasHeight});
    if (meeting_window_ == nullptr) return nullptr;
    meeting_window_->order_front();
    frame_ = {meeting_window_->content_view(),
              {0, 0, kCanvasWidth, kCanvasHeight},
              {kContentOffsetX, kContentOffsetY},
              1.0f,
              0};
    return &frame_;
  }

  // The application the engine runs, reached through the engine object behind AnnoBase.
  CAnnoApp* App() const {
    auto* engine = dynamic_cast<CAnnoBaseImpl*>(base_);
    return engine != nullptr ? dynamic_cast<CAnnoApp*>(engine->ActiveApp()) : nullptr;
  }

  // The live strokes of the current page.
  std::vector<const CAnnoObjScribble*> PageStrokes() const {
    std::vector<const CAnnoObjScribble*> strokes;
    CAnnoApp* app = App();
    if (app == nullptr || app->Document() == nullptr) return strokes;
    const CAnnoPage* page = app->Document()->CurrentPage();
    if (page == nullptr) return strokes;
    page->Objects()->ForEachMember([&](const CAnnoObj& object) {
      const auto* stroke = dynamic_cast<const CAnnoObjScribble*>(&object);
      if (stroke != nullptr && !object.IsRemoved()) strokes.push_back(stroke);
    });
    return strokes;
  }

  // The alpha of one pixel (top-down row) of a canvas layer; -1 without the layer.
  int LayerAlpha(size_t layer, int column, int row) const {
    CAnnoApp* app = App();
    auto* view = app != nullptr ? dynamic_cast<CAnnoLocalViewImpl*>(app->LocalView()) : nullptr;
    CAnnoLayer* found = view != nullptr ? view->ViewLayer(layer) : nullptr;
    if (found == nullptr || found->Target() == nullptr) return -1;
    auto pixels = found->Target()->RetainBitmapContext();
    return pixels ? pixels->pixel_bytes(column, row)[3] : -1;
  }

  size_t QueuedToSend() const {
    CAnnoApp* app = App();
    auto* remote =
        app != nullptr ? dynamic_cast<CAnnoRemoteViewImpl*>(app->RemoteView()) : nullptr;
    return remote != nullptr ? remote->QueuedToSend() : 0;
  }

  struct SentPdu {
    uint32_t dest_user_id;
    std::unique_ptr<CAnnoPdu> pdu;
  };

  // What the sink was given to send, each read back as a presenter would read it.
  std::vector<SentPdu> SentPdus() {
    std::vector<SentPdu> sent;
    for (const port::test::SinkCall& call : sink_.calls()) {
      if (call.interface_index != port::test::kNotifyInterface ||
          call.op != port::test::notify_op::kOnSendData) {
        continue;
      }
      std::unique_ptr<CAnnoPdu> pdu = Receive(call.bytes, &parse_view_);
      EXPECT_NE(pdu, nullptr) << "sent bytes that do not read back as a PDU";
      if (pdu != nullptr) sent.push_back({static_cast<uint32_t>(call.args.at(0)), std::move(pdu)});
    }
    return sent;
  }

  // The object PDUs among them.
  static std::vector<const SentPdu*> AddObjs(const std::vector<SentPdu>& sent) {
    std::vector<const SentPdu*> add_objs;
    for (const SentPdu& one : sent) {
      if (one.pdu->Type() == kAnnoPduAddObj) add_objs.push_back(&one);
    }
    return add_objs;
  }

  AnnoEngine* engine_ = nullptr;
  AnnoBase* base_ = nullptr;
  port::test::FakeHostSink sink_;
  std::shared_ptr<port::ui::Window> meeting_window_;
  tagAnnoWindow frame_{};
  // The presenter's side of the wire, to read what the engine sends.
  CAnnoDoc presenter_doc_{kPresenterId, 0, 1, 0};
  CPduOwnerView parse_view_;
};

TEST_F(AnnoEngineStrokeTest, AnAttendeesStrokeIsKeptShownAndSentToThePresenter) {
  Join(kAttendeeId, /*sharer=*/false);
  ASSERT_NE(App(), nullptr);
  ASSERT_EQ(port::test::drag_along(StrokeScreenPath()), port::ui::kInputDelivered);

  const std::vector<const CAnnoObjScribble*> strokes = PageStrokes();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(strokes[0]->Kind()), kSmoothPenObjKind);
  EXPECT_EQ(strokes[0]->PointRecord().points, StrokeDocumentPoints());
  EXPECT_GT(LayerAlpha(CAnnoLocalView::kFeedbackLayer, 160, kStrokeRow), 127);
  EXPECT_EQ(LayerAlpha(CAnnoLocalView::kFeedbackLayer, 160, kQuietRow), 0);
  // Where the pointer went, not at the stroke's document row.
  EXPECT_EQ(LayerAlpha(CAnnoLocalView::kFeedbackLayer, 160,
                       kStrokeRow - static_cast<int>(kContentOffsetY)),
            0);

  // The object waits for the sender's tick.
  EXPECT_TRUE(AddObjs(SentPdus()).empty());
  EXPECT_GE(QueuedToSend(), 1u);
  advance(kSenderTickMs);
  EXPECT_EQ(QueuedToSend(), 0u);

  const std::vector<SentPdu> sent = SentPdus();
  const std::vector<const SentPdu*> add_objs = AddObjs(sent);
  ASSERT_EQ(add_objs.size(), 1u);
  EXPECT_EQ(add_objs[0]->dest_user_id, kPresenterId);
  const auto& add_obj = static_cast<const CAnnoPduAddObj&>(*add_objs[0]->pdu);
  EXPECT_EQ(add_obj.Sender(), kAttendeeId);
  const auto* received = dynamic_cast<const CAnnoObjScribble*>(add_obj.Object());
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(received->Kind()), kSmoothPenObjKind);
  EXPECT_EQ(received->PointRecord().points, StrokeDocumentPoints());
  EXPECT_EQ(received->GetObjId(), strokes[0]->GetObjId());
  EXPECT_EQ(Serialized(*received), Serialized(*strokes[0]));  // line format and all
}

// In a shared-screen meeting the presenter's strokes reach the attendees through the shared
// screen, so no object PDU leaves.
TEST_F(AnnoEngineStrokeTest, ThePresentersStrokeIsKeptAndNotSent) {
  Join(kPresenterId, /*sharer=*/true);
  ASSERT_NE(App(), nullptr);
  ASSERT_EQ(port::test::drag_along(StrokeScreenPath()), port::ui::kInputDelivered);

  const std::vector<const CAnnoObjScribble*> strokes = PageStrokes();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0]->PointRecord().points, StrokeDocumentPoints());

  EXPECT_EQ(QueuedToSend(), 0u);
  advance(kSenderTickMs);
  EXPECT_TRUE(AddObjs(SentPdus()).empty());
  EXPECT_EQ(PageStrokes().size(), 1u);
}

// Touches on the canvas window reach the multi-pointer pens, which only take pointer records.
TEST_F(AnnoEngineStrokeTest, ATouchDragWithTheMultiPointerPenAddsAStroke) {
  Join(kAttendeeId, /*sharer=*/false, kMultiPointerPenTool);
  ASSERT_NE(App(), nullptr);
  ASSERT_EQ(port::test::touch_along(5, StrokeScreenPath()), port::ui::kInputDelivered);

  const std::vector<const CAnnoObjScribble*> strokes = PageStrokes();
  ASSERT_EQ(strokes.size(), 1u);
  const std::vector<tagAnnoPoint>& points = strokes[0]->PointRecord().points;
  ASSERT_FALSE(points.empty());
  // Kept in document coordinates: the canvas point less the content offset.
  EXPECT_EQ(points.front(), StrokeDocumentPoints().front());
  EXPECT_EQ(points.back(), StrokeDocumentPoints().back());
}

TEST_F(AnnoEngineStrokeTest, TwoInterleavedTouchesAddTwoStrokesWhenTheLastLifts) {
  Join(kAttendeeId, /*sharer=*/false, kMultiPointerPenTool);
  ASSERT_NE(App(), nullptr);
  const std::vector<port::gfx::Point> upper = StrokeScreenPath();
  std::vector<port::gfx::Point> lower = upper;
  for (port::gfx::Point& point : lower) point.y -= 60;  // 60 points further down the canvas

  ASSERT_EQ(port::test::touch_down(1, upper.front()), port::ui::kInputDelivered);
  ASSERT_EQ(port::test::touch_down(2, lower.front()), port::ui::kInputDelivered);
  for (size_t i = 1; i < upper.size(); ++i) {
    ASSERT_EQ(port::test::touch_move(1, upper[i]), port::ui::kInputDelivered);
    ASSERT_EQ(port::test::touch_move(2, lower[i]), port::ui::kInputDelivered);
  }
  ASSERT_EQ(port::test::touch_up(1, upper.back()), port::ui::kInputDelivered);
  EXPECT_TRUE(PageStrokes().empty());  // one finger still draws
  ASSERT_EQ(port::test::touch_up(2, lower.back()), port::ui::kInputDelivered);

  const std::vector<const CAnnoObjScribble*> strokes = PageStrokes();
  ASSERT_EQ(strokes.size(), 2u);
  std::vector<int32_t> rows;
  for (const CAnnoObjScribble* stroke : strokes) {
    ASSERT_FALSE(stroke->PointRecord().points.empty());
    rows.push_back(stroke->PointRecord().points.front().y);
  }
  std::sort(rows.begin(), rows.end());
  const int32_t document_row = kStrokeRow - static_cast<int32_t>(kContentOffsetY);
  EXPECT_EQ(rows, (std::vector<int32_t>{document_row, document_row + 60}));
}

// ---- Saving the presenter's page ---------------------------------------------------------------

// Asks saves to render the document's pages rather than take the shared screen.
constexpr uint32_t kRenderPagesFlag = 1u << 5;
// The host event that reports a finished save.
constexpr uint64_t kHostEventSaved = 18;
constexpr port::gfx::PixelFormat kSaveFormat = port::gfx::PixelFormat::kPremultipliedFirst32Little;

// The colour of one pixel (top-down row) as B, G, R, A.
using Bgra = std::array<uint8_t, 4>;

Bgra Opaque(uint32_t rgb) {  // 0x00BBGGRR
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb), 255};
}

// Saves of the presenter's page, after the presenter drew the stroke.
class AnnoEngineSaveTest : public AnnoEngineStrokeTest {
 protected:
  // The presenter joins with these start flags and draws the stroke.
  void PresenterDraws(uint32_t flags) {
    Join(kPresenterId, /*sharer=*/true, kPenTool, flags);
    ASSERT_NE(App(), nullptr);
    ASSERT_EQ(port::test::drag_along(StrokeScreenPath()), port::ui::kInputDelivered);
  }
};

// A request for a PNG file per page named after name in folder.
tagAnnoSaveRequest PngFilesRequest(const TempFolder& folder, const std::string& name) {
  tagAnnoSaveRequest request;
  request.save_kind = kAnnoSavePngFiles;
  request.path = Wide(folder.File(name));
  return request;
}

TEST_F(AnnoEngineSaveTest, ThePageImageShowsTheStrokeWhereItWasDrawn) {
  ASSERT_NO_FATAL_FAILURE(PresenterDraws(0));
  auto target = port::gfx::BitmapContext::create(kCanvasWidth, kCanvasHeight, kSaveFormat);
  ASSERT_NE(target, nullptr);

  uint32_t page_id = 0;
  uint32_t color = 0x12345678;
  EXPECT_EQ(base_->RenderPageImage(1, target.get(), &page_id, &color), 0u);
  EXPECT_EQ(page_id, App()->Document()->CurrentPage()->GetPageId());
  const Bgra page = Opaque(color);
  EXPECT_EQ(target->pixel_bytes(160, kQuietRow), page);
  EXPECT_EQ(target->pixel_bytes(160, kStrokeRow - static_cast<int>(kContentOffsetY)), page);
  EXPECT_NE(target->pixel_bytes(160, kStrokeRow), page);
  EXPECT_NE(target->pixel_bytes(kFirstColumn + 6, kStrokeRow), page);
  EXPECT_EQ(target->pixel_bytes(kFirstColumn - 12, kStrokeRow), page);  // before the stroke
  EXPECT_EQ(target->pixel_bytes(kLastColumn + 12, kStrokeRow), page);   // after it

  EXPECT_EQ(base_->RenderPageImage(2, target.get(), &page_id, &color), 1u);  // no such page
  EXPECT_EQ(base_->RenderPageImage(1, nullptr, &page_id, &color), 1u);      // nowhere to draw
}

TEST_F(AnnoEngineSaveTest, SavedPagesAreThePagesAsTheCanvasShowsThem) {
  ASSERT_NO_FATAL_FAILURE(PresenterDraws(kRenderPagesFlag));
  TempFolder folder;

  tagAnnoSaveRequest png = PngFilesRequest(folder, "board.png");
  sink_.clear();
  EXPECT_EQ(base_->RenderAnnotations(&png, nullptr), 0u);
  // The host hears of the save once, with the request.
  size_t told = 0;
  for (const port::test::SinkCall& call : sink_.calls()) {
    if (call.interface_index == port::test::kNotifyInterface &&
        call.op == port::test::notify_op::kOnAppEvent && call.args.at(0) == kHostEventSaved) {
      ++told;
      EXPECT_EQ(call.args.at(1), reinterpret_cast<uintptr_t>(&png));
    }
  }
  EXPECT_EQ(told, 1u);
  const std::optional<port::gfx::Image> image =
      port::gfx::read_png_file(folder.File("board-01.png"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), kCanvasWidth);
  EXPECT_EQ(image->height(), kCanvasHeight);
  const std::array<uint8_t, 4> background = image->pixel_bytes(160, kQuietRow);
  EXPECT_EQ(background[3], 255);
  EXPECT_NE(image->pixel_bytes(160, kStrokeRow), background);
  EXPECT_EQ(image->pixel_bytes(kLastColumn + 12, kStrokeRow), background);
  EXPECT_TRUE(png.page_numbers.empty());

  tagAnnoSaveRequest pdf;
  pdf.save_kind = kAnnoSavePdfFile;
  pdf.path = Wide(folder.File("board.pdf"));
  EXPECT_EQ(base_->RenderAnnotations(&pdf, nullptr), 0u);
  // The document is written on a thread of its own, which ends before its end message runs.
  CAnnoPdfConverter& converter = App()->LocalView()->file_saver->Converter();
  InitWorkerThreadGlobals().export_jobs.at(converter.LastThreadId())->Run();
  DrainWorker();
  EXPECT_TRUE(converter.IsIdle());
  EXPECT_EQ(ReadFile(folder.File("board.pdf")).rfind("%PDF-1.4", 0), 0u);

  tagAnnoSaveRequest unknown;
  unknown.save_kind = 8;
  EXPECT_EQ(base_->RenderAnnotations(&unknown, nullptr), 1u);
}

// Over a shared screen a save takes the host's picture of the screen.
TEST_F(AnnoEngineSaveTest, SaveOverASharedScreenTakesTheHostsPicture) {
  Join(kPresenterId, /*sharer=*/true);
  ASSERT_NE(App(), nullptr);
  TempFolder folder;
  auto screen = port::gfx::BitmapContext::create(8, 6, kSaveFormat);
  ASSERT_NE(screen, nullptr);
  std::optional<port::gfx::Image> picture = screen->create_image();
  ASSERT_TRUE(picture);

  tagAnnoSaveRequest request = PngFilesRequest(folder, "screen.png");
  request.source_image = &*picture;
  EXPECT_EQ(base_->RenderAnnotations(&request, nullptr), 0u);
  const std::optional<port::gfx::Image> saved =
      port::gfx::read_png_file(folder.File("screen-01.png"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width(), 8);
  EXPECT_EQ(saved->height(), 6);
}

// Without the host's picture a save takes what lies under the presenter's canvas on the screen,
// the canvas itself left out.
TEST_F(AnnoEngineSaveTest, SaveOverASharedScreenCapturesWhatLiesUnderTheCanvas) {
  const std::shared_ptr<port::ui::Window> shared =
      port::ui::Window::create({kCanvasX, kCanvasY, kCanvasWidth, kCanvasHeight});
  ASSERT_NE(shared, nullptr);
  ASSERT_TRUE(shared->set_background_color({0, 0, 1, 1}));
  shared->order_front();
  ASSERT_NO_FATAL_FAILURE(PresenterDraws(0));
  TempFolder folder;

  tagAnnoSaveRequest request = PngFilesRequest(folder, "screen.png");
  EXPECT_EQ(base_->RenderAnnotations(&request, nullptr), 0u);
  const std::optional<port::gfx::Image> saved =
      port::gfx::read_png_file(folder.File("screen-01.png"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width(), kCanvasWidth);
  EXPECT_EQ(saved->height(), kCanvasHeight);
  constexpr std::array<uint8_t, 4> kBlue = {255, 0, 0, 255};
  EXPECT_EQ(saved->pixel_bytes(160, kQuietRow), kBlue);
  EXPECT_EQ(saved->pixel_bytes(160, kStrokeRow), kBlue);  // the canvas is not in the picture
}

}  // namespace
}  // namespace anno_test
