// The annotation application's own answers: the fixed results of the whiteboard operations, the
// view-event to host-event table, settings from the creation record, the operations that need
// parts it does not have yet, and the main-thread relay.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "anno/view/anno_local_view_impl.h"
#include "engine/anno_app.h"
#include "engine/main_thread_relay.h"
#include "port/rt/main_queue.h"
#include "port/rt/thread_id.h"
#include "port/test/port_test.h"
#include "tests/engine/anno_app_fixture.h"

namespace anno_test {
namespace {

using AnnoAppTest = AnnoAppFixture;

// The calls go through a CAnnoAppBase reference, the interface an engine holds, and each list
// pairs a call with its operation number so that a failure names the operation.
TEST_F(AnnoAppTest, WhiteboardOperationsAnswerFixedValues) {
  CAnnoAppBase& app = app_;
  int dummy = 0;
  const uint8_t bytes[2] = {1, 2};
  // Operations that answer 1. The null arguments for 56 show that the answer does not depend on
  // what is passed in.
  const std::vector<std::pair<const char*, std::function<uint32_t()>>> ones = {
      {"4", [&] { return app.WhiteboardOp4(); }},       {"10", [&] { return app.WhiteboardOp10(); }},
      {"56", [&] { return app.StartRtpCommunicator(nullptr, nullptr, nullptr); }},
      {"57", [&] { return app.StopRtpCommunicator(); }}, {"58", [&] { return app.StartWhiteboard(); }},
      {"59", [&] { return app.StopWhiteboard(); }},     {"60", [&] { return app.JoinDoc(bytes); }},
      {"61", [&] { return app.WhiteboardOp61(bytes); }}, {"62", [&] { return app.LoadDoc(); }},
  };
  for (const auto& [name, call] : ones) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), 1u);
  }
  // Operations that answer 0. OpenBridge accepts null at this level; the engine in front of the
  // application is what refuses a null window with 1.
  const std::vector<std::pair<const char*, std::function<uint32_t()>>> zeros = {
      {"22", [&] { return app.Op22(); }},
      {"41", [&] { return app.Op41(); }},
      {"63", [&] { return app.OpenBridge(nullptr); }},
      {"64", [&] { return app.WhiteboardOp64(&dummy); }},
      {"65", [&] { return app.OnRtpData(bytes, 2); }},
      {"66", [&] { return app.WhiteboardOp66(&dummy); }},
      {"67", [&] { return app.SetWhiteboardFlag(true); }},
      {"68", [&] { return app.StartCapturer(); }},
      {"69", [&] { return app.WhiteboardOp69(); }},
      {"70", [&] { return app.OnAsyncResponse(&dummy); }},
      {"71", [&] { return app.SaveToFile(&dummy); }},
      {"72", [&] { return app.WhiteboardOp72(true); }},
      {"75", [&] { return app.WhiteboardOp75(0, 0); }},
      {"78", [&] { return app.OnServerMessage(7, bytes, 2); }},
  };
  for (const auto& [name, call] : zeros) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), 0u);
  }
}

TEST_F(AnnoAppTest, MapToolSubTypeTable) {
  // Inputs 1 and 2 share the answer 2, while 0 and the two values tried above 3 come out as 1, so
  // a number outside the known range still gets a usable sub-type.
  const std::vector<std::pair<uint32_t, uint32_t>> cases = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 1}, {0xFFFFFFFF, 1}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(app_.MapToolSubType(n), expected) << n;
}

TEST_F(AnnoAppTest, InitFillsTheSettingsFromTheCreationRecord) {
  tagAnnoCreateRecord record{};
  record.mode = 3;
  // With sharer 0 the default name becomes "Attendee"; an application that never saw a record
  // falls back to "Sharer" instead.
  record.sharer = 0;
  record.user_id = 1234;
  record.host_value = 0xABCD;
  record.host_short = 0x77;
  // The three words after the record land in flags, second_flags and third_word in that order.
  // They differ so that a swap would show.
  EXPECT_EQ(app_.Init(&record, 0x10, 0x20, 0x30), 0u);
  const CAnnoAppSettings& s = app_.Settings();
  EXPECT_EQ(s.flags, 0x10u);
  EXPECT_EQ(s.second_flags, 0x20u);
  EXPECT_EQ(s.third_word, 0x30u);
  EXPECT_EQ(s.mode, 3u);
  EXPECT_EQ(s.sharer, 0u);
  EXPECT_EQ(s.user_id, 1234u);
  EXPECT_EQ(s.user_name, L"Attendee");
  EXPECT_EQ(s.host_value, 0xABCDu);
  EXPECT_EQ(s.host_short, 0x77u);
  EXPECT_EQ(s.pointer_interval_ms, 100u);
  EXPECT_EQ(app_.GetId(), 1234);
  EXPECT_EQ(parts_.settings_seen, &app_.Settings());  // the parts read the live record
  EXPECT_EQ(app_.Init(&record, 0, 0, 0), 1u);  // already initialised
  // The refused second call passed 0 for flags. Still finding 0x10 proves that it returned before
  // writing to the settings.
  EXPECT_EQ(app_.Settings().flags, 0x10u);
  EXPECT_EQ(app_.Init(nullptr, 0, 0, 0), 1u);
}

TEST_F(AnnoAppTest, BuiltInPartsBuildTheRealViewsSoTheApplicationStarts) {
  // Built without the fixture's parts_, so the views and tools below come from the application's
  // own defaults.
  CAnnoApp app;  // the parts this build offers: the tool set and both views
  app.SetObserver(&observer_);
  tagAnnoCreateRecord record = CreateRecord(0, true);
  EXPECT_EQ(app.Start(&record, 0), 0u);
  EXPECT_NE(dynamic_cast<CAnnoLocalViewImpl*>(app.LocalView()), nullptr);
  // Must hold before the next comparison, which two null pointers would also satisfy.
  ASSERT_NE(app.Document(), nullptr);
  EXPECT_EQ(app.LocalView()->document, app.Document());
  ASSERT_NE(app.Tools(), nullptr);  // the host's formats reach the real tools
  EXPECT_NE(app.Tools()->FindTool(1), nullptr);  // the smooth pen
  ASSERT_NE(app.LocalView()->current_tool, nullptr);
  EXPECT_EQ(app.LocalView()->current_tool->ToolType(), 0u);
  // The first page (host events 5 and 13), the tool of type 0 (3), then the start.
  EXPECT_EQ(observer_.Codes(),
            (std::vector<uint32_t>{5, 13, 3, CAnnoApp::kHostEventStarted}));
  // Stop has to come before RemoveObserver, because the stop event travels through the observer.
  // It also drops the local view, so view pointers fetched earlier must not be used after it.
  EXPECT_EQ(app.Stop(), 0u);
  EXPECT_EQ(observer_.Codes().back(), CAnnoApp::kHostEventStopped);
  EXPECT_EQ(app.LocalView(), nullptr);
  app.RemoveObserver();
}

TEST_F(AnnoAppTest, UserNamesAndOptionBits) {
  std::wstring name;
  EXPECT_EQ(app_.GetUserName(&name), 0u);
  EXPECT_EQ(name, L"");
  // A null name is not an error: it replaces the empty name with a default chosen by role.
  app_.SetUserName(nullptr);
  app_.GetUserName(&name);
  EXPECT_EQ(name, L"Sharer");  // a fresh application counts as the sharer
  app_.SetUserName(L"Lin");
  app_.GetUserName(&name);
  EXPECT_EQ(name, L"Lin");
  EXPECT_EQ(app_.GetUserName(nullptr), 1u);

  // One switch drives a bit in each of two words: 1 << 9 is 0x200 in flags and 1 << 7 is 0x80 in
  // second_flags. Both words start at 0, so comparing whole words also shows that no other bit
  // moves.
  app_.SetOptionBits(true);
  EXPECT_EQ(app_.Settings().flags, 1u << 9);
  EXPECT_EQ(app_.Settings().second_flags, 1u << 7);
  app_.SetOptionBits(false);
  EXPECT_EQ(app_.Settings().flags, 0u);
  EXPECT_EQ(app_.Settings().second_flags, 0u);
}

TEST_F(AnnoAppTest, ObserverRelaysAndStartReport) {
  // Without an observer there is nobody to send to, so both relays answer 1.
  EXPECT_EQ(app_.SendData(1, nullptr, 0), 1u);
  EXPECT_EQ(app_.ReportStarted(), 1u);
  app_.SetObserver(&observer_);
  const uint8_t pdu[3] = {};
  EXPECT_EQ(app_.SendData(5, pdu, 3), 0u);
  EXPECT_EQ(app_.ReportStarted(), 0u);
  ASSERT_EQ(observer_.sent.size(), 1u);
  // The observer logs the first argument and the length, here 5 and 3.
  EXPECT_EQ(observer_.sent[0], (std::pair<uint32_t, uint32_t>{5, 3}));
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 0u);
  // Stop reports code 1 even though this test called just ReportStarted and not Start.
  EXPECT_EQ(app_.Stop(), 0u);
  EXPECT_EQ(observer_.events.back().code, 1u);
  app_.RemoveObserver();
  EXPECT_EQ(app_.ReportStarted(), 1u);
}

TEST_F(AnnoAppTest, ViewEventsBecomeHostEvents) {
  app_.SetObserver(&observer_);
  // Pairs of view event and expected host event. Events 0, 19 and 25 to 30 are left out because
  // they do not relay unchanged; they are checked after the loop.
  const std::vector<std::pair<uint32_t, uint32_t>> relayed = {
      {2, 3},   {3, 4},  {4, 5},  {5, 769}, {6, 6},   {8, 8},   {9, 768},  {10, 9},  {11, 12}, {12, 13},
      {13, 770}, {15, 15}, {16, 17}, {17, 18}, {18, 19}, {20, 7}, {21, 11}, {22, 771}, {23, 773}, {24, 774}};
  for (const auto& [view_event, host_event] : relayed) {
    SCOPED_TRACE(view_event);
    // Clearing on every round makes the size check below mean exactly one host event per view
    // event.
    observer_.events.clear();
    tagAnnoViewEvent record{0x11, 0x22};
    EXPECT_EQ(app_.OnViewEvent(view_event, &record), 0u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0].code, host_event);
    EXPECT_EQ(observer_.events[0].data, 0x11u);
    EXPECT_EQ(observer_.events[0].value, 0x22u);
  }
  observer_.events.clear();
  // With data 0, event 0 moves its value word into the host event's data word, so 0x99 changes
  // place on the way.
  tagAnnoViewEvent record{0, 0x99};
  EXPECT_EQ(app_.OnViewEvent(0, &record), 0u);  // canvas view in the value word: host event 2
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 2u);
  EXPECT_EQ(observer_.events[0].data, 0x99u);
  // With data 1 the same event is accepted but sends nothing, which the final count relies on.
  record.data = 1;
  EXPECT_EQ(app_.OnViewEvent(0, &record), 0u);
  record = {0x5, 2};
  EXPECT_EQ(app_.OnViewEvent(19, &record), 0u);
  EXPECT_EQ(observer_.events.back().code, 20u);
  EXPECT_EQ(observer_.events.back().value, 2u);  // the sub-type of value 2
  for (uint32_t unused : {25u, 26u, 27u, 28u, 30u}) EXPECT_EQ(app_.OnViewEvent(unused, &record), 1u) << unused;
  record.value = 0;
  EXPECT_EQ(app_.OnViewEvent(29, &record), 1u);
  EXPECT_EQ(app_.OnViewEvent(2, nullptr), 1u);
  // The two are host events 2 and 20. Event 0 with data 1 and all the refused calls added none.
  EXPECT_EQ(observer_.events.size(), 2u);
}

TEST_F(AnnoAppTest, BeginAnnotateOnlyOnTheCreatingThreadInMode1) {
  tagAnnoCreateRecord record{};
  record.mode = 0;
  EXPECT_EQ(app_.BeginAnnotate(&record, nullptr), 1u);
  record.mode = 1;
  uint32_t result = 0;
  std::thread other([&] { result = app_.BeginAnnotate(&record, nullptr); });
  // The join must come before result is read, since the other thread writes it. Its starting value
  // of 0 means that a 1 can come just from the call.
  other.join();
  EXPECT_EQ(result, 1u);
  // The record asked for mode 1, so finding 4 shows that the refusal came before the record was
  // copied.
  EXPECT_EQ(app_.Settings().mode, 4u);  // nothing changed
  EXPECT_EQ(app_.LocalView(), nullptr);
  EXPECT_TRUE(parts_.journal.empty());
  EXPECT_EQ(app_.BeginAnnotate(nullptr, nullptr), 1u);
}

TEST_F(AnnoAppTest, CanvasFrameMarksTheCanvasPlaced) {
  tagAnnoWindow frame{};
  frame.scale = 1.0f;
  // The answer 1 reports that placing failed, yet the canvas is marked as placed all the same.
  EXPECT_EQ(app_.ApplyCanvasFrame(&frame), 1u);  // no local view to place it in
  EXPECT_TRUE(app_.CanvasPlaced());
  tagAnnoCanvasRect rect{0, 0, {}, {1, 2, 3, 4}};
  tagAnnoWindow out{};
  EXPECT_EQ(app_.MakeCanvasFrame(&rect, &out), 0u);
  EXPECT_EQ(out.rect.left, 1);
  EXPECT_EQ(out.rect.bottom, 4);
  EXPECT_EQ(app_.MakeCanvasFrame(nullptr, &out), 1u);
}

// The test thread plays the main thread here, and pump() runs what waits in its queue.
class MainThreadRelayTest : public port::test::PortTest {};

TEST_F(MainThreadRelayTest, RunsAtOnceOnTheMainThread) {
  CAnnoMainThreadRelay relay;
  EXPECT_EQ(relay.Run([] { return 7u; }), 7u);
}

TEST_F(MainThreadRelayTest, WorkFromAnotherThreadFinishesOnTheMainThread) {
  CAnnoMainThreadRelay relay;
  uint64_t ran_on = 0;
  uint32_t result = 9;
  std::thread worker([&] { result = relay.Run([&] { ran_on = port::rt::current_thread_id(); return 5u; }); });
  // Run must not wait for the main thread when called from elsewhere: this join blocks the main
  // thread, so a waiting Run would deadlock. It answers 0 at once, and the 5 returned by the work
  // is not passed back.
  worker.join();
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(ran_on, 0u);
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_on, port::rt::current_thread_id());
}

TEST_F(MainThreadRelayTest, NewestWorkFromAnotherThreadWaitsOnceAndOnlyTheLastRuns) {
  CAnnoMainThreadRelay relay;
  std::vector<int> ran;
  const size_t before = port::rt::MainQueue::instance().pending();
  std::thread worker([&] {
    // Each call captures its own i by value and replaces the work still waiting, so 1000 calls
    // leave one queue entry, and that entry runs i = 999.
    for (int i = 0; i < 1000; ++i) relay.RunNewest([&ran, i] { ran.push_back(i); return 0u; });
  });
  worker.join();
  EXPECT_EQ(port::rt::MainQueue::instance().pending(), before + 1);
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran, std::vector<int>{999});

  // Newest work asked on the main thread runs at once and replaces older work still waiting.
  std::thread older([&] { relay.RunNewest([&] { ran.push_back(-1); return 0u; }); });
  older.join();
  EXPECT_EQ(relay.RunNewest([&] { ran.push_back(1000); return 7u; }), 7u);
  // The entry queued by the older thread finds its work replaced, so -1 is not added.
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran, (std::vector<int>{999, 1000}));
}

TEST_F(MainThreadRelayTest, QueuedWorkOfADeadOwnerNeverRuns) {
  bool ran = false;
  {
    // The relay dies at the end of this scope while its work is still queued. The worker is joined
    // first because it uses the relay by reference.
    CAnnoMainThreadRelay relay;
    std::thread worker([&] { relay.Run([&] { ran = true; return 0u; }); });
    worker.join();
  }
  EXPECT_TRUE(pump());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace anno_test
