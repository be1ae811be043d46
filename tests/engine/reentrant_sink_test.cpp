// A host that ends annotating from inside its own sink: the presenter's sink stops annotating, or
// releases the engine, from inside OnSendData (the sender tick hands it an acknowledgement) or
// from inside OnAppEvent (a host event raised while the receiver tick applies an attendee's
// stroke), with more PDUs still queued in that tick. The application is torn down after the tick,
// on the main queue; nothing of it is reached once it went (AddressSanitizer watches), and the
// host hears nothing more than the stop report.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/meeting_fixture.h"

namespace anno_test {
namespace {

enum class Trigger { kOnSendData, kOnAppEvent };
enum class Action { kStopAnnotation, kReleaseEngine };

constexpr uint32_t kHostEventCanvasView = 2;  // with no view: the presenter's canvas is gone
constexpr uint32_t kHostEventStopped = 1;

// A sink that does `action` to its own engine from inside the first `trigger` callback once
// armed, and counts what reaches it afterwards.
class EndingSink final : public QuietSink {
 public:
  EndingSink(MeetingEngine& engine, Trigger trigger, Action action)
      : engine_(engine), trigger_(trigger), action_(action) {}

  void Arm() { armed_ = true; }
  int fired = 0;
  bool engine_gone = false;
  uint32_t stop_result = 0xFFFFFFFF;
  int sends_after = 0;
  std::vector<uint32_t> events_after;
  std::vector<std::vector<uint8_t>> sent;

  uint32_t OnAppEvent(uint32_t code, uint64_t, uint64_t, uint64_t) override {
    if (fired > 0) events_after.push_back(code);
    Maybe(Trigger::kOnAppEvent);
    return 0;
  }
  uint32_t OnSendData(uint32_t, const uint8_t* bytes, uint32_t length) override {
    sent.emplace_back(bytes, bytes + length);
    if (fired > 0) ++sends_after;
    Maybe(Trigger::kOnSendData);
    return 0;
  }

 private:
  void Maybe(Trigger trigger) {
    if (!armed_ || fired > 0 || trigger != trigger_) return;
    ++fired;
    if (action_ == Action::kStopAnnotation) {
      stop_result = engine_.base->StopAnnotation();
    } else {
      engine_gone = engine_.Release();
    }
  }

  MeetingEngine& engine_;
  Trigger trigger_;
  Action action_;
  bool armed_ = false;
};

struct EndingCase {
  const char* name;
  Trigger trigger;
  Action action;
};

class ReentrantSinkTest : public MeetingTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ReentrantSinkTest, EndingFromInsideTheSinkTearsDownAfterTheTick) {
  const EndingCase& param = GetParam();
  port::test::FakeHostSink attendee_sink;
  EndingSink presenter_sink(presenter_, param.trigger, param.action);
  JoinAttendee(&attendee_sink);
  StartPresenter(&presenter_sink);
  advance(kMeetingTickMs);
  pump();
  ASSERT_NE(PresenterCanvasWindow(), 0);
  // The two agree on the page first.
  for (int tick = 0; tick < 6; ++tick) {
    Deliver(*presenter_.base, SentBytes(attendee_sink));
    attendee_sink.clear();
    Deliver(*attendee_.base, presenter_sink.sent);
    presenter_sink.sent.clear();
    advance(kMeetingTickMs);
    pump();
  }

  // Three strokes: the tick that ends the application still has two PDUs behind the first.
  const std::vector<std::vector<uint8_t>> strokes = AttendeeStrokes(attendee_sink, 3);
  ASSERT_EQ(strokes.size(), 3u);
  Deliver(*presenter_.base, strokes);
  presenter_sink.Arm();
  for (int tick = 0; tick < 4; ++tick) {
    advance(kMeetingTickMs);
    pump();
  }

  ASSERT_EQ(presenter_sink.fired, 1) << "the sink never heard the call it ends from\n" << logs().text();
  EXPECT_EQ(presenter_sink.sends_after, 0) << "PDUs went out after the host ended annotating";
  EXPECT_EQ(PresenterCanvasWindow(), 0) << "the canvas outlived the teardown";
  if (param.action == Action::kStopAnnotation) {
    EXPECT_EQ(presenter_sink.stop_result, 0u);
    // The teardown's own reports still reach the host.
    EXPECT_EQ(presenter_sink.events_after,
              (std::vector<uint32_t>{kHostEventCanvasView, kHostEventStopped}));
    // The engine goes on: annotating starts again.
    const tagAnnoCreateRecord record = MeetingRecord(kMeetingPresenterId, true);
    const tagAnnoWindow frame = PresenterCanvasFrame();
    ASSERT_EQ(presenter_.base->StartAnnotation(&record, 0), 0u);
    ASSERT_EQ(presenter_.base->SetCanvasFrame(&frame), 0u);
    ASSERT_EQ(presenter_.base->SelectTool(kMeetingPen, nullptr), 0u);
    advance(kMeetingTickMs);
    pump();
    EXPECT_NE(PresenterCanvasWindow(), 0);
  } else {
    EXPECT_TRUE(presenter_sink.engine_gone);
    EXPECT_TRUE(presenter_sink.events_after.empty()) << "a released engine reported";
  }
  EndMeeting();
}

INSTANTIATE_TEST_SUITE_P(
    FromEachCallback, ReentrantSinkTest,
    ::testing::Values(
        EndingCase{"StopInsideOnSendData", Trigger::kOnSendData, Action::kStopAnnotation},
        EndingCase{"StopInsideOnAppEvent", Trigger::kOnAppEvent, Action::kStopAnnotation},
        EndingCase{"ReleaseInsideOnSendData", Trigger::kOnSendData, Action::kReleaseEngine},
        EndingCase{"ReleaseInsideOnAppEvent", Trigger::kOnAppEvent, Action::kReleaseEngine}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// The same from inside a host call: the first report StartAnnotation makes to the host, or what
// a second start reports while it runs.
class ReentrantStartTest : public MeetingTest, public ::testing::WithParamInterface<Action> {
 protected:
  void RunTicks(int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
      advance(kMeetingTickMs);
      pump();
    }
  }
};

TEST_P(ReentrantStartTest, EndingFromInsideAStartReportTearsDownAfterTheCall) {
  const Action action = GetParam();
  EndingSink presenter_sink(presenter_, Trigger::kOnAppEvent, action);
  presenter_.Create();
  ASSERT_EQ(presenter_.base->SetSink(&presenter_sink), 0u);
  const tagAnnoCreateRecord record = MeetingRecord(kMeetingPresenterId, true);
  presenter_sink.Arm();
  const uint32_t started = presenter_.base->StartAnnotation(&record, 0);
  ASSERT_EQ(presenter_sink.fired, 1);
  RunTicks(3);
  EXPECT_EQ(PresenterCanvasWindow(), 0);
  if (action == Action::kStopAnnotation) {
    EXPECT_EQ(started, 0u);
    EXPECT_EQ(presenter_sink.stop_result, 0u);
    ASSERT_FALSE(presenter_sink.events_after.empty());
    EXPECT_EQ(presenter_sink.events_after.back(), kHostEventStopped);
    uint32_t tool = 9;
    EXPECT_EQ(presenter_.base->GetCurrentToolType(&tool), 1u) << "no application is active";
  } else {
    // What the application still had to report found no engine.
    EXPECT_TRUE(presenter_sink.engine_gone);
  }
  EndMeeting();
}

// A second start reports its canvas window, and the host ends the first application or releases
// the engine from inside that report: the engine decides what is active after the start, which
// must not touch an engine the host released meanwhile, and leaves the second application in
// charge rather than the first one the host stopped.
TEST_P(ReentrantStartTest, EndingFromInsideASecondStartLeavesOnlyTheSecondInCharge) {
  const Action action = GetParam();
  EndingSink presenter_sink(presenter_, Trigger::kOnAppEvent, action);
  StartPresenter(&presenter_sink);
  RunTicks(1);
  const long first_canvas = PresenterCanvasWindow();
  ASSERT_NE(first_canvas, 0);

  tagAnnoCreateRecord second = MeetingRecord(kMeetingPresenterId, true);
  second.mode = 1;
  presenter_sink.Arm();
  const uint32_t begun = presenter_.base->BeginAnnotate(&second, nullptr);
  ASSERT_EQ(presenter_sink.fired, 1) << "the second start reported nothing\n" << logs().text();
  RunTicks(3);
  EXPECT_NE(PresenterCanvasWindow(), first_canvas) << "the first canvas outlived the teardown";
  if (action == Action::kStopAnnotation) {
    EXPECT_EQ(begun, 0u);
    EXPECT_EQ(presenter_sink.stop_result, 0u);
    uint32_t tool = 9;
    EXPECT_EQ(presenter_.base->GetCurrentToolType(&tool), 0u) << "no application is in charge";
    EXPECT_EQ(tool, kMeetingPen);  // the second application's
  } else {
    EXPECT_TRUE(presenter_sink.engine_gone);
  }
  EndMeeting();
}

INSTANTIATE_TEST_SUITE_P(EachAction, ReentrantStartTest,
                         ::testing::Values(Action::kStopAnnotation, Action::kReleaseEngine),
                         [](const ::testing::TestParamInfo<Action>& info) {
                           return std::string(info.param == Action::kStopAnnotation
                                                  ? "StopAnnotation"
                                                  : "ReleaseEngine");
                         });

}  // namespace
}  // namespace anno_test
