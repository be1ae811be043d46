// A host whose calling thread is not the main thread: it starts annotating, draws, hides, shows
// and stops from its own thread while the main thread runs the main queue (timers, display-link
// frames, input). Nothing the main thread draws may be freed under it (AddressSanitizer and
// ThreadSanitizer watch), and a host call never waits for ever on a main queue nobody runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "engine/anno_app_links.h"
#include "port/rt/main_queue.h"
#include "tests/engine/meeting_fixture.h"

namespace anno_test {
namespace {

constexpr uint32_t kHostEventStopped = 1;
constexpr int kMainLoopLimit = 200000;

struct RoleCase {
  const char* name;
  bool presenter;
};

class HostThreadTest : public MeetingTest, public ::testing::WithParamInterface<RoleCase> {
 protected:
  // Runs host on a thread of its own while this (the main) thread runs the queue and steps the
  // clock a display frame at a time, until host has returned.
  void RunHostThread(const std::function<void()>& host) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      host();
      done = true;
    });
    for (int turn = 0; turn < kMainLoopLimit && !done; ++turn) {
      advance(16);
      pump();
    }
    thread.join();
    pump();
  }

  // Runs work on the main thread and waits for it: how a host thread reaches what belongs to
  // the main thread, such as the user's input.
  static void OnMainThread(std::function<void()> work) {
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> finished = ran->get_future();
    port::rt::MainQueue::instance().post([work = std::move(work), ran] {
      work();
      ran->set_value();
    });
    finished.wait();
  }

  // Makes the role's engine with its sink; record_ and frame_ become what it starts with.
  MeetingEngine& Prepare(bool presenter) {
    MeetingEngine& engine = presenter ? presenter_ : attendee_;
    engine.Create();
    EXPECT_EQ(engine.base->SetSink(&sink_), 0u);
    record_ = MeetingRecord(presenter ? kMeetingPresenterId : kMeetingAttendeeId, presenter);
    frame_ = presenter ? PresenterCanvasFrame()
                       : tagAnnoWindow{meeting_window_->content_view(),
                                       {0, 0, kMeetingCanvasWidth, kMeetingCanvasHeight},
                                       {0, 0},
                                       1.0f,
                                       0};
    return engine;
  }

  // The screen point at the centre of a role's canvas.
  static port::gfx::Point CanvasCentre(bool presenter) {
    const double x = presenter ? kPresenterCanvasX : kAttendeeCanvasX;
    return {x + kMeetingCanvasWidth / 2.0, kMeetingCanvasY + kMeetingCanvasHeight / 2.0};
  }

  // The stroke across the middle of a role's canvas.
  static std::vector<port::gfx::Point> StrokeAcross(bool presenter) {
    std::vector<port::gfx::Point> path = AttendeeStrokePath(100);
    if (presenter) {
      for (port::gfx::Point& point : path) point.x -= kAttendeeCanvasX - kPresenterCanvasX;
    }
    return path;
  }

  port::test::FakeHostSink sink_;
  tagAnnoCreateRecord record_{};
  tagAnnoWindow frame_{};
};

TEST_P(HostThreadTest, StartDrawHideShowAndStopFromAHostThread) {
  const bool presenter = GetParam().presenter;
  MeetingEngine& engine = Prepare(presenter);
  const port::gfx::Point centre = CanvasCentre(presenter);
  std::atomic<long> window_while_shown{0};
  std::atomic<int> drawn{-1};

  // Three rounds, as the host would over a meeting.
  for (int round = 0; round < 3; ++round) {
    uint32_t results[6] = {9, 9, 9, 9, 9, 9};
    RunHostThread([&] {
      AnnoBase& base = *engine.base;
      results[0] = base.StartAnnotation(&record_, 0);
      results[1] = base.SetCanvasFrame(&frame_);
      results[2] = base.SelectTool(kMeetingPen, nullptr);
      OnMainThread([&] {
        window_while_shown = anno_port_window_at(centre.x, centre.y);
        drawn = port::test::drag_along(StrokeAcross(presenter));
      });
      // The sink changes while the main thread's ticks report the stroke through it.
      base.ClearSink();
      base.SetSink(&sink_);
      results[3] = base.HideAnnotation();
      results[4] = base.ShowAnnotation();
      results[5] = base.StopAnnotation();
    });
    for (uint32_t result : results) EXPECT_EQ(result, 0u) << "round " << round;
    EXPECT_NE(window_while_shown.load(), 0) << "round " << round;
    EXPECT_EQ(drawn.load(), port::ui::kInputDelivered) << "round " << round;
    DrainWorker();
    pump();
    EXPECT_EQ(anno_port_window_at(centre.x, centre.y), presenter ? 0 : meeting_window_->window_number())
        << "the canvas outlived round " << round;
    EXPECT_EQ(sink_.count(port::test::kNotifyInterface, port::test::notify_op::kOnAppEvent) > 0, true);
    size_t stops = 0;
    for (const port::test::SinkCall& call : sink_.calls()) {
      if (call.op == port::test::notify_op::kOnAppEvent && call.args.at(0) == kHostEventStopped) {
        ++stops;
      }
    }
    EXPECT_EQ(stops, static_cast<size_t>(round + 1));
  }
  EndMeeting();
}

INSTANTIATE_TEST_SUITE_P(EachRole, HostThreadTest,
                         ::testing::Values(RoleCase{"Presenter", true},
                                           RoleCase{"Attendee", false}),
                         [](const ::testing::TestParamInfo<RoleCase>& info) {
                           return std::string(info.param.name);
                         });

// Releasing the engine from a host thread while annotating tears the application down on the main
// thread, while its frames and timers keep running up to that moment.
TEST_P(HostThreadTest, ReleasingFromAHostThreadTearsDownOnTheMainThread) {
  const bool presenter = GetParam().presenter;
  MeetingEngine& engine = Prepare(presenter);
  const port::gfx::Point centre = CanvasCentre(presenter);
  bool gone = false;
  RunHostThread([&] {
    AnnoBase& base = *engine.base;
    base.StartAnnotation(&record_, 0);
    base.SetCanvasFrame(&frame_);
    base.SelectTool(kMeetingPen, nullptr);
    OnMainThread([&] { port::test::drag_along(StrokeAcross(presenter)); });
    gone = engine.Release();
  });
  EXPECT_TRUE(gone);
  EXPECT_EQ(anno_port_window_at(centre.x, centre.y),
            presenter ? 0 : meeting_window_->window_number());
}

// A host thread whose main queue nobody runs is not held for ever: the stop returns after its
// bounded wait, and the teardown runs once the main queue does.
TEST_F(HostThreadTest, StopReturnsWhenTheMainQueueIsNotRun) {
  Prepare(true);
  ASSERT_EQ(presenter_.base->StartAnnotation(&record_, 0), 0u);
  ASSERT_EQ(presenter_.base->SetCanvasFrame(&frame_), 0u);
  ASSERT_EQ(presenter_.base->SelectTool(kMeetingPen, nullptr), 0u);
  pump();
  const port::gfx::Point centre = CanvasCentre(true);
  ASSERT_NE(anno_port_window_at(centre.x, centre.y), 0);

  uint32_t stop_result = 9;
  const auto started = std::chrono::steady_clock::now();
  std::thread host([&] { stop_result = presenter_.base->StopAnnotation(); });
  host.join();  // the main thread runs nothing meanwhile
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(stop_result, 0u);
  EXPECT_GE(waited, std::chrono::milliseconds(CAnnoAppLinks::kTeardownWaitMs));
  EXPECT_NE(anno_port_window_at(centre.x, centre.y), 0) << "torn down off the main thread";
  EXPECT_TRUE(logs().contains("did not run within"));
  pump();
  EXPECT_EQ(anno_port_window_at(centre.x, centre.y), 0);
  EndMeeting();
}

// A forwarded call the main queue never begins is withdrawn after the wait: it answers 1 and does
// nothing later.
TEST_F(HostThreadTest, AForwardedCallIsWithdrawnWhenTheMainQueueIsNotRun) {
  Prepare(true);
  ASSERT_EQ(presenter_.base->StartAnnotation(&record_, 0), 0u);
  uint32_t result = 9;
  std::thread host([&] { result = presenter_.base->SelectTool(kMeetingPen, nullptr); });
  host.join();  // the main thread runs nothing meanwhile
  EXPECT_EQ(result, 1u);
  EXPECT_TRUE(logs().contains("[AnnoBase::SelectTool] the main queue did not run"));
  pump();
  uint32_t tool = 9;
  ASSERT_EQ(presenter_.base->GetCurrentToolType(&tool), 0u);
  EXPECT_EQ(tool, 0u) << "a withdrawn call ran after all";
  EndMeeting();
}

// A sink whose first OnSendData after it is armed takes long, as a slow network send would: it
// runs what it was armed with from inside the call.
class SlowSendSink final : public QuietSink {
 public:
  std::function<void()> inside_send;  // run once, then cleared
  int sends_after = 0;                // OnSendData calls after the slow one

  uint32_t OnSendData(uint32_t, const uint8_t*, uint32_t) override {
    if (fired_) {
      ++sends_after;
    } else if (inside_send) {
      fired_ = true;
      std::exchange(inside_send, nullptr)();
    }
    return 0;
  }

 private:
  bool fired_ = false;
};

// A host thread stops annotating while the main thread is inside a slow sink call of a sender
// tick: the stop still returns after its bounded wait (the teardown cannot begin meanwhile), and
// the PDUs left in that tick are dropped.
TEST_F(HostThreadTest, AStopFromAHostThreadDoesNotWaitForASinkCallInProgress) {
  constexpr auto kSlowSend = std::chrono::seconds(30);  // far beyond the stop's bounded wait
  SlowSendSink sink;
  JoinAttendee(&sink);
  advance(kMeetingTickMs);
  pump();
  std::promise<uint32_t> stop;
  std::future<uint32_t> stopped = stop.get_future();
  std::thread host;
  bool returned_inside = false;
  sink.inside_send = [&] {
    host = std::thread([&] { stop.set_value(attendee_.base->StopAnnotation()); });
    returned_inside = stopped.wait_for(kSlowSend) == std::future_status::ready;
  };
  // Three strokes, so that the tick still has PDUs to send after the first.
  for (int stroke = 0; stroke < 3; ++stroke) {
    ASSERT_EQ(port::test::drag_along(AttendeeStrokePath(40 + 30 * stroke)),
              port::ui::kInputDelivered);
  }
  advance(kMeetingTickMs);
  pump();
  ASSERT_TRUE(host.joinable()) << "the tick sent nothing";
  host.join();
  EXPECT_TRUE(returned_inside) << "the stop waited for the sink call on the main thread";
  EXPECT_EQ(stopped.get(), 0u);
  EXPECT_TRUE(logs().contains("did not run within"));
  pump();
  const port::gfx::Point centre = CanvasCentre(false);
  EXPECT_EQ(anno_port_window_at(centre.x, centre.y), meeting_window_->window_number())
      << "the canvas outlived the teardown";
  EXPECT_EQ(sink.sends_after, 0) << "PDUs went out after the host stopped annotating";
  EndMeeting();
}

}  // namespace
}  // namespace anno_test
