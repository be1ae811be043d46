// Two annotation applications built from the engine's own parts, a presenter and an attendee,
// annotate together in one process: their hosts relay each other's PDUs, input is injected at
// screen points on the presenter's real canvas window, and both documents and canvases are read
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/view/anno_local_view_impl.h"
#include "engine/anno_app.h"
#include "engine/anno_buf.h"
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "port/ui/window.h"
#include "render/anno_layer.h"

namespace {

constexpr uint32_t kPresenterId = 1001;
constexpr uint32_t kAttendeeId = 2002;
constexpr uint32_t kSmoothPen = 1;
// Both canvases are 320 x 200 points; the presenter's floats over the shared screen, the
// attendee's lies over the meeting window, whose content view the attendee's frame names.
constexpr int32_t kCanvasWidth = 320;
constexpr int32_t kCanvasHeight = 200;
constexpr double kPresenterX = 100;
constexpr double kAttendeeX = 500;
constexpr double kCanvasY = 200;
// The strokes run across the middle of a canvas: row 100 of its top-down coordinates.
constexpr int kStrokeRow = 100;
constexpr int kQuietRow = 20;

// A host: keeps what its application sends until the test relays it.
class RelayHost final : public CAnnoAppObserver {
 public:
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t, uint64_t) override {
    events.emplace_back(code, data);
    return 0;
  }
  uint32_t OnSendData(uint32_t, const uint8_t* bytes, uint32_t length) override {
    outgoing.emplace_back(bytes, bytes + length);
    return 0;
  }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall4(uint32_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }

  std::deque<std::vector<uint8_t>> outgoing;
  std::vector<std::pair<uint32_t, uint64_t>> events;  // host event code and its data word
};

class TwoParticipantsTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
    meeting_window_ = port::ui::Window::create({kAttendeeX, kCanvasY, kCanvasWidth, kCanvasHeight});
    ASSERT_NE(meeting_window_, nullptr);
    meeting_window_->order_front();

    Join(presenter_, presenter_host_, kPresenterId, 1);
    Join(attendee_, attendee_host_, kAttendeeId, 0);
    const tagAnnoWindow presenter_frame{
        nullptr,
        {static_cast<int32_t>(kPresenterX), static_cast<int32_t>(kCanvasY),
         static_cast<int32_t>(kPresenterX) + kCanvasWidth,
         static_cast<int32_t>(kCanvasY) + kCanvasHeight},
        {0, 0},
        1.0f,
        0};
    const tagAnnoWindow attendee_frame{
        meeting_window_->content_view(), {0, 0, kCanvasWidth, kCanvasHeight}, {0, 0}, 1.0f, 0};
    ASSERT_EQ(presenter_.SetCanvasFrame(&presenter_frame), 0u);
    ASSERT_EQ(attendee_.SetCanvasFrame(&attendee_frame), 0u);
    ASSERT_EQ(presenter_.SelectTool(kSmoothPen, nullptr), 0u);
    ASSERT_EQ(attendee_.SelectTool(kSmoothPen, nullptr), 0u);
    Exchange();
  }
  void TearDown() override {
    for (CAnnoApp* app : {&attendee_, &presenter_}) {
      app->Stop();
      app->RemoveObserver();
    }
    pump();
    meeting_window_.reset();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  void Join(CAnnoApp& app, RelayHost& host, uint32_t user_id, uint8_t sharer) {
    app.SetObserver(&host);
    tagAnnoCreateRecord record{};
    record.mode = 0;
    record.sharer = sharer;
    record.user_id = user_id;
    record.host_value = kPresenterId;
    ASSERT_EQ(app.Start(&record, 0), 0u);
  }

  // Relays and ticks until nothing has travelled for a while; the PDUs relayed each way.
  std::pair<size_t, size_t> Exchange() {
    std::pair<size_t, size_t> relayed{0, 0};
    for (int quiet = 0; quiet < 20;) {
      advance(30);
      const size_t to_attendee = Relay(presenter_host_, attendee_);
      const size_t to_presenter = Relay(attendee_host_, presenter_);
      relayed.first += to_attendee;
      relayed.second += to_presenter;
      quiet = to_attendee + to_presenter == 0 ? quiet + 1 : 0;
    }
    return relayed;
  }
  static size_t Relay(RelayHost& from, CAnnoApp& to) {
    size_t count = 0;
    for (; !from.outgoing.empty(); from.outgoing.pop_front(), ++count) {
      const std::vector<uint8_t>& pdu = from.outgoing.front();
      EXPECT_EQ(to.ReceiveData(pdu.data(), static_cast<uint32_t>(pdu.size())), 0u);
    }
    return count;
  }

  // A stroke across the middle of the canvas whose left edge is at x, in screen points.
  static void DrawAcross(double canvas_x) {
    std::vector<port::gfx::Point> path;
    for (double x = canvas_x + 40; x <= canvas_x + 280; x += 12) {
      path.push_back({x, kCanvasY + kCanvasHeight - kStrokeRow});
    }
    ASSERT_EQ(port::test::drag_along(path), port::ui::kInputDelivered);
  }

  static uint32_t LiveObjects(CAnnoApp& app) {
    CAnnoDoc* doc = app.Document();
    if (doc == nullptr || doc->CurrentPage() == nullptr) return 0;
    return doc->CurrentPage()->Objects()->LiveCount();
  }
  static std::vector<uint8_t> SerialisedPage(CAnnoApp& app) {
    CAnnoBuf buf;
    app.Document()->CurrentPage()->Objects()->Serialize(buf);
    return {buf.Data(), buf.Data() + buf.Length()};
  }
  // The alpha of one pixel (top-down row) of a view layer; -1 without the layer.
  static int LayerAlpha(CAnnoApp& app, size_t layer, int column, int row) {
    auto* view = dynamic_cast<CAnnoLocalViewImpl*>(app.LocalView());
    CAnnoLayer* found = view != nullptr ? view->ViewLayer(layer) : nullptr;
    if (found == nullptr || found->Target() == nullptr) return -1;
    auto pixels = found->Target()->RetainBitmapContext();
    return pixels ? pixels->pixel_bytes(column, row)[3] : -1;
  }
  // The red and blue of one pixel of the presenter's main layer.
  int PresenterRedMinusBlue(int column, int row) {
    auto* view = dynamic_cast<CAnnoLocalViewImpl*>(presenter_.LocalView());
    auto pixels = view->ViewLayer(CAnnoLocalView::kMainLayer)->Target()->RetainBitmapContext();
    const std::array<uint8_t, 4> bgra = pixels->pixel_bytes(column, row);
    return int{bgra[2]} - int{bgra[0]};
  }

  std::shared_ptr<port::ui::Window> meeting_window_;
  RelayHost presenter_host_;
  RelayHost attendee_host_;
  CAnnoApp presenter_;
  CAnnoApp attendee_;
};

TEST_F(TwoParticipantsTest, AnAttendeesStrokeReachesThePresenterOnceWithTheSameBytes) {
  DrawAcross(kAttendeeX);
  const auto [to_attendee, to_presenter] = Exchange();
  EXPECT_GE(to_presenter, 1u);  // the object
  EXPECT_GE(to_attendee, 1u);   // its acknowledgement

  EXPECT_EQ(LiveObjects(presenter_), 1u);
  EXPECT_EQ(LiveObjects(attendee_), 1u);
  EXPECT_EQ(SerialisedPage(presenter_), SerialisedPage(attendee_));
  // The presenter's canvas shows it in the pen's red, and nothing away from it.
  EXPECT_GT(PresenterRedMinusBlue(160, kStrokeRow), 100);
  EXPECT_EQ(PresenterRedMinusBlue(160, kQuietRow), 0);

  // Nothing echoes back.
  EXPECT_EQ(Exchange(), (std::pair<size_t, size_t>{0, 0}));
  EXPECT_EQ(LiveObjects(presenter_), 1u);
}

TEST_F(TwoParticipantsTest, TheAttendeesCanvasShowsItsStrokeOnlyUntilThePresenterHasIt) {
  DrawAcross(kAttendeeX);
  EXPECT_GT(LayerAlpha(attendee_, CAnnoLocalView::kFeedbackLayer, 160, kStrokeRow), 127);
  EXPECT_EQ(LayerAlpha(attendee_, CAnnoLocalView::kFeedbackLayer, 160, kQuietRow), 0);
  // The acknowledgement comes back; the attendee redraws once its delay (100 ms plus eight times
  // the round trip) has passed, and the shared screen shows the stroke from then on.
  Exchange();
  advance(1200);
  EXPECT_EQ(LayerAlpha(attendee_, CAnnoLocalView::kFeedbackLayer, 160, kStrokeRow), 0);
}

TEST_F(TwoParticipantsTest, UndoOnTheAuthorRemovesTheStrokeOnBoth) {
  DrawAcross(kAttendeeX);
  Exchange();
  ASSERT_EQ(LiveObjects(presenter_), 1u);
  EXPECT_EQ(attendee_.Undo(), 0u);
  Exchange();
  EXPECT_EQ(LiveObjects(attendee_), 0u);
  EXPECT_EQ(LiveObjects(presenter_), 0u);
  EXPECT_EQ(PresenterRedMinusBlue(160, kStrokeRow), 0);
}

// An attendee's remove-all reaches the presenter's host as a request (host event 773 with the
// attendee's id); the presenter's own remove-all clears the page everyone sees.
TEST_F(TwoParticipantsTest, RemoveAllFromTheAttendeeAsksThePresenterWhoClearsThePage) {
  constexpr uint32_t kHostEventRemoveAllRequested = 773;
  DrawAcross(kAttendeeX);
  Exchange();
  DrawAcross(kPresenterX);
  ASSERT_EQ(LiveObjects(presenter_), 2u);
  presenter_host_.events.clear();
  EXPECT_EQ(attendee_.RemoveAllAnnoObj(), 0u);
  Exchange();
  EXPECT_EQ(LiveObjects(presenter_), 2u);
  EXPECT_NE(std::find(presenter_host_.events.begin(), presenter_host_.events.end(),
                      std::pair<uint32_t, uint64_t>{kHostEventRemoveAllRequested, kAttendeeId}),
            presenter_host_.events.end());

  EXPECT_EQ(presenter_.RemoveAllAnnoObj(), 0u);
  Exchange();
  EXPECT_EQ(LiveObjects(presenter_), 0u);
  EXPECT_EQ(PresenterRedMinusBlue(160, kStrokeRow), 0);
}

// In a shared-screen meeting the presenter's document is the one that counts: the presenter's
// own strokes reach the attendees through the shared screen, not as PDUs.
TEST_F(TwoParticipantsTest, ThePresentersStrokeStaysOnThePresentersCanvas) {
  DrawAcross(kPresenterX);
  const auto [to_attendee, to_presenter] = Exchange();
  EXPECT_EQ(to_attendee, 0u);
  EXPECT_EQ(to_presenter, 0u);
  EXPECT_EQ(LiveObjects(presenter_), 1u);
  EXPECT_EQ(LiveObjects(attendee_), 0u);
  EXPECT_GT(PresenterRedMinusBlue(160, kStrokeRow), 100);
  EXPECT_EQ(LayerAlpha(attendee_, CAnnoLocalView::kFeedbackLayer, 160, kStrokeRow), 0);

  EXPECT_EQ(presenter_.Undo(), 0u);
  Exchange();
  EXPECT_EQ(LiveObjects(presenter_), 0u);
  EXPECT_EQ(PresenterRedMinusBlue(160, kStrokeRow), 0);
}

}  // namespace
