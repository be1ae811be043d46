// Two engines in one process, made through AnnoEngineCreate with the engine's own applications: a
// presenter whose canvas floats over the shared screen and an attendee whose canvas lies over a
// meeting window. The test relays PDUs between their sinks; strokes are injected on the
// attendee's canvas.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/port_host.h"
#include "engine/anno_app_factory.h"
#include "engine/anno_app_parts.h"
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/test/fake_host_sink.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "port/ui/window.h"
#include "tests/engine/engine_fixture.h"

namespace anno_test {

inline constexpr uint32_t kMeetingPresenterId = 1001;
inline constexpr uint32_t kMeetingAttendeeId = 2002;
inline constexpr uint32_t kMeetingPen = 1;
inline constexpr int64_t kMeetingTickMs = 30;
inline constexpr int32_t kMeetingCanvasWidth = 320;
inline constexpr int32_t kMeetingCanvasHeight = 200;
inline constexpr int32_t kMeetingCanvasY = 200;
inline constexpr int32_t kPresenterCanvasX = 100;
inline constexpr int32_t kAttendeeCanvasX = 500;

// One engine as a host holds it.
struct MeetingEngine {
  AnnoEngine* engine = nullptr;
  AnnoBase* base = nullptr;

  void Create() {
    ASSERT_EQ(AnnoEngineCreate(&engine), 0u);
    ASSERT_EQ(engine->GetAnnoBase(&base), 0u);
  }
  // Releases both references; true when the engine went.
  bool Release() {
    if (base != nullptr) base->Release();
    base = nullptr;
    const bool gone = engine == nullptr || engine->Release() == 0;
    engine = nullptr;
    return gone;
  }
};

// A sink that takes every call and keeps nothing (no encryption, no packets); a test overrides
// the calls it watches.
class QuietSink : public AnnoHostSink {
 public:
  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override { return 1; }
  uint32_t Encrypt(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint8_t*, uint32_t*) override {
    return 1;
  }
  uint32_t OnAppEvent(uint32_t, uint64_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall4(uint32_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnSendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }
  uint32_t QuerySize(uint32_t, uint8_t, const uint8_t*, uint32_t, uint32_t*) override { return 1; }
  uint32_t Decrypt(uint32_t, uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override {
    return 1;
  }
  uint32_t SendPacket(uint32_t, const uint8_t*, uint32_t) override { return 1; }
};

inline tagAnnoCreateRecord MeetingRecord(uint32_t user_id, bool presenter) {
  tagAnnoCreateRecord record{};
  record.mode = 0;
  record.sharer = presenter ? 1 : 0;
  record.user_id = user_id;
  record.host_value = kMeetingPresenterId;
  return record;
}

// The presenter's canvas names no host window: it is placed by its screen rectangle.
inline tagAnnoWindow PresenterCanvasFrame() {
  return {nullptr,
          {kPresenterCanvasX, kMeetingCanvasY, kPresenterCanvasX + kMeetingCanvasWidth,
           kMeetingCanvasY + kMeetingCanvasHeight},
          {0, 0},
          1.0f,
          0};
}

// A stroke across the attendee's canvas at a top-down row, in screen points.
inline std::vector<port::gfx::Point> AttendeeStrokePath(int row) {
  std::vector<port::gfx::Point> path;
  for (int x = 40; x <= 280; x += 12) {
    path.push_back({static_cast<double>(kAttendeeCanvasX + x),
                    static_cast<double>(kMeetingCanvasY + kMeetingCanvasHeight - row)});
  }
  return path;
}

// The bytes a sink was handed to send, in order.
inline std::vector<std::vector<uint8_t>> SentBytes(const port::test::FakeHostSink& sink) {
  std::vector<std::vector<uint8_t>> sent;
  for (const port::test::SinkCall& call : sink.calls()) {
    if (call.interface_index == port::test::kNotifyInterface &&
        call.op == port::test::notify_op::kOnSendData) {
      sent.push_back(call.bytes);
    }
  }
  return sent;
}

class MeetingTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
    SetAnnoAppFactory(nullptr);
    SetAnnoAppPartsFactory(nullptr);
    meeting_window_ = port::ui::Window::create(
        {kAttendeeCanvasX, kMeetingCanvasY, kMeetingCanvasWidth, kMeetingCanvasHeight});
    ASSERT_NE(meeting_window_, nullptr);
    meeting_window_->order_front();
  }

  void TearDown() override {
    for (MeetingEngine* one : {&attendee_, &presenter_}) {
      if (one->base != nullptr) one->base->StopAnnotation();
    }
    DrainWorker();
    pump();
    attendee_.Release();
    presenter_.Release();
    pump();
    meeting_window_.reset();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // Stops both and lets go of their sinks (which the test body may own).
  void EndMeeting() {
    for (MeetingEngine* one : {&attendee_, &presenter_}) {
      if (one->base == nullptr) continue;
      one->base->StopAnnotation();
      one->base->ClearSink();
    }
    pump();
  }

  // Starts the attendee's annotation over the meeting window with the pen.
  void JoinAttendee(AnnoHostSink* sink) {
    attendee_.Create();
    ASSERT_EQ(attendee_.base->SetSink(sink), 0u);
    const tagAnnoCreateRecord record = MeetingRecord(kMeetingAttendeeId, false);
    ASSERT_EQ(attendee_.base->StartAnnotation(&record, 0), 0u);
    const tagAnnoWindow frame{
        meeting_window_->content_view(), {0, 0, kMeetingCanvasWidth, kMeetingCanvasHeight},
        {0, 0}, 1.0f, 0};
    ASSERT_EQ(attendee_.base->SetCanvasFrame(&frame), 0u);
    ASSERT_EQ(attendee_.base->SelectTool(kMeetingPen, nullptr), 0u);
  }

  // Makes the presenter's engine with its sink and starts annotating with the pen on its canvas.
  void StartPresenter(AnnoHostSink* sink) {
    presenter_.Create();
    ASSERT_EQ(presenter_.base->SetSink(sink), 0u);
    const tagAnnoCreateRecord record = MeetingRecord(kMeetingPresenterId, true);
    ASSERT_EQ(presenter_.base->StartAnnotation(&record, 0), 0u);
    const tagAnnoWindow frame = PresenterCanvasFrame();
    ASSERT_EQ(presenter_.base->SetCanvasFrame(&frame), 0u);
    ASSERT_EQ(presenter_.base->SelectTool(kMeetingPen, nullptr), 0u);
  }

  // The AddObj PDUs of `strokes` strokes drawn on the attendee's canvas, as its sink sent them.
  std::vector<std::vector<uint8_t>> AttendeeStrokes(port::test::FakeHostSink& sink, int strokes) {
    sink.clear();
    for (int i = 0; i < strokes; ++i) {
      EXPECT_EQ(port::test::drag_along(AttendeeStrokePath(40 + 30 * i)),
                port::ui::kInputDelivered);
    }
    advance(kMeetingTickMs);
    pump();
    return SentBytes(sink);
  }

  static void Deliver(AnnoBase& to, const std::vector<std::vector<uint8_t>>& pdus) {
    for (const std::vector<uint8_t>& pdu : pdus) {
      EXPECT_EQ(to.ReceiveData(pdu.data(), static_cast<uint32_t>(pdu.size())), 0u);
    }
  }

  // The window at the centre of the presenter's canvas on the screen (0 for none).
  static long PresenterCanvasWindow() {
    return anno_port_window_at(kPresenterCanvasX + kMeetingCanvasWidth / 2.0,
                               kMeetingCanvasY + kMeetingCanvasHeight / 2.0);
  }

  MeetingEngine presenter_;
  MeetingEngine attendee_;
  std::shared_ptr<port::ui::Window> meeting_window_;
};

}  // namespace anno_test
