// The second annotation application (mode 1) as a new host drives it through AnnoBase with the
// engine's own parts: each participant's whiteboard window opens on the screen under the pointer
// (the presenter's on the main screen, the attendee's on a second one, as on two machines), the
// host relays the PDUs its sinks are handed, and strokes are injected on the attendee's window.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "anno/doc/anno_pdu_data.h"
#include "port/gfx/image.h"
#include "port/test/fake_host_sink.h"
#include "port/test/input_injection.h"
#include "port/ui/capture.h"
#include "port/ui/screen.h"
#include "tests/engine/meeting_fixture.h"

namespace anno_test {
namespace {

constexpr uint32_t kModeSecondAnnotation = 1;
constexpr uint32_t kHostEventCanvasWindow = 7;
constexpr uint64_t kCanvasWindowShown = 0;
// The attendee's screen lies right of the main one; the whiteboard window takes the same place
// on each: 1440 x 900 points, 240 from the screen's left and 37.5 above its bottom.
constexpr double kAttendeeScreenX = 1920;
constexpr double kWindowLeft = 240;
constexpr double kWindowBottom = 37.5;
constexpr int kWindowHeight = 900;
// The stroke runs along screen height 500: top-down row 900 - (500 - 37.5) of the window.
constexpr double kStrokeY = 500;
constexpr int kStrokeRow = 437;
constexpr int kQuietRow = 100;
constexpr int kFirstColumn = 160;
constexpr int kLastColumn = 660;

// The PDU's type, from its base section (u16 22, u32 22, then the u32 type).
uint32_t PduType(const std::vector<uint8_t>& pdu) {
  if (pdu.size() < 10) return 0;
  return uint32_t{pdu[6]} | uint32_t{pdu[7]} << 8 | uint32_t{pdu[8]} << 16 |
         uint32_t{pdu[9]} << 24;
}

std::vector<uint32_t> PduTypes(const std::vector<std::vector<uint8_t>>& pdus) {
  std::vector<uint32_t> types;
  for (const std::vector<uint8_t>& pdu : pdus) types.push_back(PduType(pdu));
  return types;
}

// The canvas window a participant's application reported to its host (0 before it did).
uint64_t ReportedCanvasWindow(const port::test::FakeHostSink& sink) {
  for (const port::test::SinkCall& call : sink.calls()) {
    if (call.interface_index == port::test::kNotifyInterface &&
        call.op == port::test::notify_op::kOnAppEvent && call.args[0] == kHostEventCanvasWindow &&
        call.args[1] == kCanvasWindowShown) {
      return call.args[2];
    }
  }
  return 0;
}

class SecondAnnotationTest : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    ASSERT_NE(port::ui::add_screen({kAttendeeScreenX, 0, 1920, 1080},
                                   {kAttendeeScreenX, 0, 1920, 1055}, 1.0),
              0u);
  }
  void TearDown() override {
    EndMeeting();
    MeetingTest::TearDown();
  }

  // Creates the engine and begins the second application as a host does; BeginAnnotate's answer.
  static uint32_t Begin(MeetingEngine& who, port::test::FakeHostSink& sink, uint32_t user_id,
                        bool presenter) {
    who.Create();
    EXPECT_EQ(who.base->SetSink(&sink), 0u);
    tagAnnoCreateRecord record = MeetingRecord(user_id, presenter);
    record.mode = kModeSecondAnnotation;
    uint32_t second_flags = 0;
    return who.base->BeginAnnotate(&record, &second_flags);
  }

  // The host's canvas frame; in mode 1 the application's own window keeps its place.
  static uint32_t PlaceCanvas(MeetingEngine& who) {
    const tagAnnoWindow frame = PresenterCanvasFrame();
    return who.base->SetCanvasFrame(&frame);
  }

  // Both begun, the attendee's window on its own screen with the pen, and the attendee's request
  // for the presenter's pages answered.
  void StartMeeting() {
    ASSERT_EQ(Begin(presenter_, presenter_sink_, kMeetingPresenterId, true), 0u);
    presenter_window_ = ReportedCanvasWindow(presenter_sink_);
    ASSERT_NE(presenter_window_, 0u);
    port::test::move_mouse({kAttendeeScreenX + 600, 600});
    Begin(attendee_, attendee_sink_, kMeetingAttendeeId, false);
    ASSERT_EQ(PlaceCanvas(presenter_), 0u);
    ASSERT_EQ(PlaceCanvas(attendee_), 0u);
    ASSERT_EQ(attendee_.base->SelectTool(kMeetingPen, nullptr), 0u);
    Exchange();
  }

  // Hands what each sink was given to the other engine until nothing travels for a while; the
  // PDUs each way, in order.
  struct Relayed {
    std::vector<std::vector<uint8_t>> to_presenter;
    std::vector<std::vector<uint8_t>> to_attendee;
  };
  Relayed Exchange() {
    Relayed relayed;
    for (int quiet = 0; quiet < 10;) {
      advance(kMeetingTickMs);
      pump();
      const size_t moved = Relay(attendee_sink_, *presenter_.base, relayed.to_presenter) +
                           Relay(presenter_sink_, *attendee_.base, relayed.to_attendee);
      quiet = moved == 0 ? quiet + 1 : 0;
    }
    return relayed;
  }

  static size_t Relay(port::test::FakeHostSink& from, AnnoBase& to,
                      std::vector<std::vector<uint8_t>>& log) {
    const std::vector<std::vector<uint8_t>> sent = SentBytes(from);
    from.clear();
    for (const std::vector<uint8_t>& pdu : sent) {
      EXPECT_EQ(to.ReceiveData(pdu.data(), static_cast<uint32_t>(pdu.size())), 0u)
          << "PDU type 0x" << std::hex << PduType(pdu);
      log.push_back(pdu);
    }
    return sent.size();
  }

  // Drags the pen along the stroke's height across the attendee's window.
  static void DrawOnAttendeesWindow() {
    std::vector<port::gfx::Point> path;
    for (int column = kFirstColumn; column <= kLastColumn; column += 20) {
      path.push_back({kAttendeeScreenX + kWindowLeft + column, kStrokeY});
    }
    EXPECT_EQ(port::test::drag_along(path), port::ui::kInputDelivered);
  }

  port::test::FakeHostSink presenter_sink_;
  port::test::FakeHostSink attendee_sink_;
  uint64_t presenter_window_ = 0;
};

TEST_F(SecondAnnotationTest, BothStartsLeaveTheSecondApplicationInCharge) {
  // The pointer lies where the headless server starts it, on no screen by the screen test: the
  // presenter's window still opens on the main screen and takes the pen.
  EXPECT_EQ(Begin(presenter_, presenter_sink_, kMeetingPresenterId, true), 0u);
  // An attendee's view takes no document event outside mode 0, so setting up its documents
  // answers 1 and the start ends there, as the application's steps say; it still runs.
  EXPECT_EQ(Begin(attendee_, attendee_sink_, kMeetingAttendeeId, false), 1u);
  EXPECT_EQ(PlaceCanvas(presenter_), 0u);
  EXPECT_EQ(PlaceCanvas(attendee_), 0u);
  EXPECT_EQ(presenter_.base->MarkCanvasPlaced(0, 0), 0u);
  EXPECT_EQ(attendee_.base->MarkCanvasPlaced(0, 0), 0u);

  uint32_t tool = 9;
  EXPECT_EQ(presenter_.base->GetCurrentToolType(&tool), 0u);
  EXPECT_EQ(tool, kMeetingPen);
  EXPECT_EQ(attendee_.base->GetCurrentToolType(&tool), 0u);
  EXPECT_EQ(tool, 0u);  // no tool until the host picks one
  EXPECT_EQ(attendee_.base->SelectTool(kMeetingPen, nullptr), 0u);
  EXPECT_EQ(attendee_.base->GetCurrentToolType(&tool), 0u);
  EXPECT_EQ(tool, kMeetingPen);
}

TEST_F(SecondAnnotationTest, AnAttendeesStrokeReachesThePresenterWhoAcknowledgesIt) {
  StartMeeting();
  DrawOnAttendeesWindow();
  const Relayed relayed = Exchange();
  EXPECT_EQ(PduTypes(relayed.to_presenter), std::vector<uint32_t>{kAnnoPduAddObj});
  EXPECT_EQ(PduTypes(relayed.to_attendee), std::vector<uint32_t>{kAnnoPduAddObjAck});

  // The presenter's window shows the stroke where the attendee drew it.
  const std::optional<port::gfx::Image> shown =
      port::ui::snapshot_window(static_cast<long>(presenter_window_));
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->height(), kWindowHeight);
  const std::array<uint8_t, 4> page = shown->pixel_bytes(kFirstColumn + 100, kQuietRow);
  EXPECT_NE(shown->pixel_bytes(kFirstColumn + 100, kStrokeRow), page);
  EXPECT_NE(shown->pixel_bytes((kFirstColumn + kLastColumn) / 2, kStrokeRow), page);
  EXPECT_EQ(shown->pixel_bytes(kFirstColumn - 40, kStrokeRow), page);  // before the stroke
}

}  // namespace
}  // namespace anno_test
