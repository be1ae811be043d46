// The engine's reference counting, application life cycles, the capability query, whiteboard
// start and stop orders, and the relays from the applications to the host's sink.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/live_engine_set.h"
#include "tests/engine/engine_fixture.h"

namespace anno_test {
namespace {

// Drives an engine through its host calls with recording applications standing in for the real
// ones, and checks both the number each call answers and the operations the applications logged. A
// recorded operation n usually answers 100 + n, so 129 means that operation 29, Undo, reached an
// application, while 1 means refused or nobody there. Control also runs the other way: an
// application's observer relays to the host's sink once SetSink has been called. The order of
// operations in a log is part of what is tested, above all for stops and destruction.
TEST(AnnoEngineCreate, RefusesANullOut) { EXPECT_EQ(AnnoEngineCreate(nullptr), 1u); }

// Both GetAnnoBase calls hand out the same object and each adds a reference, so the count goes 2,
// 1, 0. The engine's own Release answers 1 and destroys nothing while a reference is out, and the
// caller has to call it again later. The live count is taken after creation, so it includes this
// engine and must drop by exactly one.
TEST(AnnoEngineRefCount, ReleaseWaitsForEveryAnnoBaseReference) {
  AnnoEngine* engine = nullptr;
  ASSERT_EQ(AnnoEngineCreate(&engine), 0u);
  const size_t live = LiveEngineCount();
  AnnoBase* first = nullptr;
  AnnoBase* second = nullptr;
  EXPECT_EQ(engine->GetAnnoBase(nullptr), 1u);
  ASSERT_EQ(engine->GetAnnoBase(&first), 0u);
  ASSERT_EQ(engine->GetAnnoBase(&second), 0u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(engine->Release(), 1u);  // one reference still out: nothing changes
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(engine->Release(), 0u);
  EXPECT_EQ(LiveEngineCount(), live - 1);
}

// One Release too many takes the count from 0 to 0xFFFF, which is 0 - 1 in 16 bits. The engine's
// Release still answers 0 afterwards, so the wrapped value must not be taken for 65535 references
// still out.
TEST(AnnoEngineRefCount, ReleaseBelowZeroWrapsAndTheEngineStillDies) {
  AnnoEngine* engine = nullptr;
  ASSERT_EQ(AnnoEngineCreate(&engine), 0u);
  AnnoBase* base = nullptr;
  ASSERT_EQ(engine->GetAnnoBase(&base), 0u);
  EXPECT_EQ(base->Release(), 0u);
  EXPECT_EQ(base->Release(), 0xFFFFu);
  EXPECT_EQ(engine->Release(), 0u);
}

class AnnoBaseTest : public EngineTest {};

// The second start must find the existing application: one log in the factory and operation 11,
// which hands over the observer, recorded once, while operation 13 runs for both starts. The
// answer 113 is 100 + 13.
TEST_F(AnnoBaseTest, StartAnnotationTwiceReusesTheApplication) {
  tagAnnoCreateRecord record{};
  EXPECT_EQ(base_->StartAnnotation(&record, 3), 113u);
  EXPECT_EQ(base_->StartAnnotation(&record, 4), 113u);
  ASSERT_EQ(factory_.annotation_logs.size(), 1u);
  auto log = factory_.annotation_logs[0];
  EXPECT_EQ(Ops(log), (std::vector<int>{11, 13, 13}));
  EXPECT_NE(log->observer, nullptr);
  EXPECT_EQ(Calls(log)[0].args[0], Word(log->observer));
}

// The log from StartFirst no longer holds the start's operations, so the list shows the stop
// alone: operation 14, then 12, then the destructor. The active pointer has to be dropped along
// with the application, or the last Undo would reach a deleted object instead of answering 1.
TEST_F(AnnoBaseTest, StopAnnotationStopsDetachesAndDeletes) {
  EXPECT_EQ(base_->StopAnnotation(), 0u);  // no application: nothing to stop
  auto log = StartFirst();
  EXPECT_EQ(base_->StopAnnotation(), 114u);
  EXPECT_EQ(Ops(log), (std::vector<int>{14, 12, kOpDestroyed}));
  EXPECT_EQ(base_->Undo(), 1u);  // no active application any more
}

// Stopping or ending one application may clear the active one only if they are the same. Each Undo
// after a stop checks this: 129 says that some application still answers, 1 that none is active.
TEST_F(AnnoBaseTest, EndingOrStoppingAnInactiveApplicationLeavesTheActiveOne) {
  StartFirst();
  EXPECT_EQ(base_->EndAnnotate(), 1u);  // no second application
  EXPECT_EQ(base_->Undo(), 129u);       // the first stays active
  tagAnnoCreateRecord record{};
  record.mode = 1;
  uint32_t value = 5;
  EXPECT_EQ(base_->BeginAnnotate(&record, &value), 0u);
  EXPECT_EQ(base_->Undo(), 129u);
  EXPECT_EQ(base_->StopAnnotation(), 114u);  // the first was not active
  EXPECT_EQ(base_->Undo(), 129u);            // the second still answers
  EXPECT_EQ(base_->EndAnnotate(), 140u);
  // The first application was stopped earlier, so ending the second leaves nothing to fall back
  // on.
  EXPECT_EQ(base_->Undo(), 1u);

  // The same rule for the whiteboard: it is deleted by its stop, so the 129 afterwards can come
  // only from the annotation application started after it.
  auto whiteboard = StartWhiteboardApp();
  StartFirst();
  EXPECT_EQ(base_->StopWhiteboard(), 0u);
  EXPECT_EQ(base_->Undo(), 129u);
}

// What answers Undo (its 100 + 29 from a recording application, 1 from none) before and after a
// second start that the application refuses.
TEST_F(AnnoBaseTest, ARefusedSecondStartLeavesTheActiveApplicationAsItWas) {
  // What is active when the refused start arrives. With kNone Undo answers 1, with the other three
  // 129.
  enum class Before { kNone, kFirst, kWhiteboard, kSecond };
  for (const Before before : {Before::kNone, Before::kFirst, Before::kWhiteboard, Before::kSecond}) {
    SCOPED_TRACE(static_cast<int>(before));
    std::shared_ptr<RecordingApp::Log> active;
    tagAnnoCreateRecord record{};
    record.mode = 1;
    switch (before) {
      case Before::kNone:
        break;
      case Before::kFirst:
        active = StartFirst();
        break;
      case Before::kWhiteboard:
        active = StartWhiteboardApp();
        break;
      case Before::kSecond:
        ASSERT_EQ(base_->BeginAnnotate(&record, nullptr), 0u);
        active = factory_.annotation_logs.back();
        break;
    }
    const uint32_t answer_before = base_->Undo();
    // This answer is for an application the factory builds from now on. In the kSecond case the
    // application exists already, so its answer is set through its own log as well.
    factory_.annotation_results[kOpBeginAnnotate] = 1;
    if (before == Before::kSecond) active->results[kOpBeginAnnotate] = 1;
    // The answer 1 alone would not do: with mode 1 and views built, the second application would
    // become active in spite of it. The other mode makes this a refusal.
    record.mode = 2;
    EXPECT_EQ(base_->BeginAnnotate(&record, nullptr), 1u);
    EXPECT_EQ(base_->Undo(), answer_before);
    // The number 129 does not tell which application answered. The log of the one that was active
    // must also end with 29, with no stop or destruction recorded after it.
    if (active != nullptr) {
      EXPECT_EQ(Ops(active).back(), 29);
    }

    factory_.annotation_results[kOpBeginAnnotate] = 0;
    // A new engine lets the next case start without the applications of this one.
    RecreateEngine();
  }
}

// A second start's answer ORs every step: only a start refused outright (wrong mode or thread, or
// no views built) leaves the first application in charge; one that answers 1 from a later step
// makes the second application active all the same.
TEST_F(AnnoBaseTest, TheSecondApplicationIsActiveUnlessItsStartWasRefusedOutright) {
  // The field answer is both what the application is told to answer to the start and what
  // BeginAnnotate must pass on to the host.
  struct Case {
    const char* name;
    uint32_t mode;
    bool has_views;
    uint32_t answer;
    bool second_active;
  };
  // The second row differs from the third only in the mode and from the fourth only in the views.
  // All three answer 1, so the answer cannot decide which application becomes active.
  const Case cases[] = {
      {"started", 1, true, 0, true},
      {"a later step answered 1", 1, true, 1, true},
      {"another mode", 2, true, 1, false},
      {"no views built", 1, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<RecordingApp::Log> first = StartFirst();
    // Both settings have to be in place before BeginAnnotate, which has the factory build the
    // second application.
    factory_.annotation_results[kOpBeginAnnotate] = c.answer;
    factory_.annotation_has_views = c.has_views;
    tagAnnoCreateRecord record{};
    record.mode = c.mode;
    EXPECT_EQ(base_->BeginAnnotate(&record, nullptr), c.answer);
    // The second application is built even when its start is then refused, so the newest log is
    // its own in all four cases.
    const std::shared_ptr<RecordingApp::Log> second = factory_.annotation_logs.back();
    // With both logs emptied, the single 29 from the Undo below shows which application received
    // it.
    ClearCalls(first);
    ClearCalls(second);
    EXPECT_EQ(base_->Undo(), 129u);
    EXPECT_EQ(Ops(c.second_active ? second : first), std::vector<int>{29});
    EXPECT_TRUE(Ops(c.second_active ? first : second).empty());

    factory_.annotation_results[kOpBeginAnnotate] = 0;
    factory_.annotation_has_views = true;
    RecreateEngine();
  }
}

// One query and the byte it must leave in the record's answer field.
struct CapabilityCase {
  uint64_t version;
  uint32_t kind;
  uint32_t feature;
  uint8_t expected_answer;
};

// At version 200 and kind 0, features 5, 6, 8, 9 and 10 answer 0 and the others up to 16 answer 1.
// The call itself returns 0 for a yes and a no alike, so a host has to read the answer field.
TEST_F(AnnoBaseTest, CapabilityQueryAnswersTheTable) {
  const uint8_t table[17] = {1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  std::vector<CapabilityCase> cases;
  for (uint32_t feature = 0; feature < 17; ++feature) cases.push_back({200, 0, feature, table[feature]});
  // Feature 17 is one past the table and must answer 0 without reading beyond it. Feature 7 is 1
  // at version 200 but 0 at 199, while a version as high as 5000 still gets the table.
  cases.push_back({200, 0, 17, 0});
  cases.push_back({199, 0, 7, 0});
  cases.push_back({5000, 0, 16, 1});
  // Kind 1 writes a 0 even for feature 7, which kind 0 answers with 1.
  cases.push_back({200, 1, 7, 0});
  for (const CapabilityCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " kind " << c.kind << " feature " << c.feature);
    // The field starts as 0xAA, which is neither 0 nor 1, so a query that wrote nothing would
    // fail.
    tagAnnoCapabilityQuery query{c.feature, 0xAA, {}};
    uint8_t p = 0;
    EXPECT_EQ(base_->QueryCapability(c.version, c.kind, 0, &query, &p), 0u);
    EXPECT_EQ(query.answer, c.expected_answer);
  }
  // Kind 2 also returns 0 but leaves the record alone, so a result of 0 does not prove that an
  // answer was written. A null last argument is refused with 1.
  tagAnnoCapabilityQuery untouched{7, 0xAA, {}};
  uint8_t p = 0;
  EXPECT_EQ(base_->QueryCapability(200, 2, 0, &untouched, &p), 0u);
  EXPECT_EQ(untouched.answer, 0xAA);
  EXPECT_EQ(base_->QueryCapability(200, 0, 0, &untouched, nullptr), 1u);
}

// A start needs mode 2 and a user id other than 0. The first two calls break one condition each,
// and both are refused before the factory is asked for an application.
TEST_F(AnnoBaseTest, StartWhiteboardChecksModeAndUserAndFillsTheSettings) {
  tagAnnoCreateRecord record{};
  record.mode = 1;
  record.user_id = 5;
  EXPECT_EQ(base_->StartWhiteboard(&record, nullptr), 1u);
  record.mode = 2;
  record.user_id = 0;
  EXPECT_EQ(base_->StartWhiteboard(&record, nullptr), 1u);
  EXPECT_TRUE(factory_.whiteboard_logs.empty());

  base_->SetSink(&sink_);
  record.user_id = 42;
  record.sharer = 1;
  record.host_value = 0x1234;
  record.host_short = 0x56;
  uint32_t flags = 0x40;
  // The answer ORs operations 56 and 58: 156 | 158 is 158.
  EXPECT_EQ(base_->StartWhiteboard(&record, &flags), (156u | 158u));
  ASSERT_EQ(factory_.whiteboard_logs.size(), 1u);
  const CAnnoAppSettings& s = factory_.whiteboard_settings;
  // The caller's flags, 0x40, arrive in third_word, while the two fields with flags in their names
  // stay 0.
  EXPECT_EQ(s.flags, 0u);
  EXPECT_EQ(s.second_flags, 0u);
  EXPECT_EQ(s.third_word, 0x40u);
  EXPECT_EQ(s.mode, 2u);
  EXPECT_EQ(s.user_id, 42u);
  EXPECT_EQ(s.user_name, L"Sharer");
  EXPECT_EQ(s.host_value, 0x1234u);
  EXPECT_EQ(s.host_short, 0x56u);
  EXPECT_EQ(s.pointer_interval_ms, 100u);
  EXPECT_EQ(factory_.whiteboard_thread, port::rt::current_thread_id());

  auto log = factory_.whiteboard_logs[0];
  const std::vector<AppCall> calls = Calls(log);
  ASSERT_EQ(Ops(log), (std::vector<int>{11, 56, 58}));
  AnnoHostSink* sink = &sink_;
  // The casts come before Word because a pointer to one of several base classes can hold a
  // different address from the pointer to the whole object.
  EXPECT_EQ(calls[1].args, (std::vector<uint64_t>{Word(static_cast<CAnnoHostNotifySink*>(sink)),
                                                  Word(static_cast<CAnnoRtpDecryptSink*>(sink)),
                                                  Word(static_cast<CAnnoRtpPacketSink*>(sink))}));
  // A second start reuses the application.
  ClearCalls(log);
  base_->StartWhiteboard(&record, &flags);
  EXPECT_EQ(factory_.whiteboard_logs.size(), 1u);
  // Operation 11 belongs to the first start only, whereas 56 and 58 are repeated.
  EXPECT_EQ(Ops(log), (std::vector<int>{56, 58}));
}

// StartWhiteboardApp returns a log without its own start, so the first recorded call is operation
// 56 of the second start. With no sink set, its three interface arguments are null.
TEST_F(AnnoBaseTest, StartWhiteboardWithoutASinkPassesNoInterfaces) {
  auto log = StartWhiteboardApp();
  tagAnnoCreateRecord record{};
  record.mode = 2;
  record.user_id = 9;
  base_->StartWhiteboard(&record, nullptr);
  EXPECT_EQ(Calls(log)[0].args, (std::vector<uint64_t>{0, 0, 0}));
}

// Without an application this answers 1, where StopAnnotation answers 0. A stop that ran answers 0
// and does not pass on what the single steps answered.
TEST_F(AnnoBaseTest, StopWhiteboardRunsItsOrderThenDeletes) {
  EXPECT_EQ(base_->StopWhiteboard(), 1u);
  auto log = StartWhiteboardApp();
  EXPECT_EQ(base_->StopWhiteboard(), 0u);
  EXPECT_EQ(Ops(log), (std::vector<int>{69, 61, 59, 57, 12, kOpDestroyed}));
}

// Here 57 runs before 61 and 59, whereas StopWhiteboard runs it after them, so the two paths
// cannot simply share one sequence. The annotation application gets no stop operation from the
// engine, just its destructor. The logs are shared pointers and stay readable once the engine is
// gone.
TEST_F(AnnoBaseTest, EngineDestructionStopsTheWhiteboardInItsOwnOrder) {
  auto whiteboard = StartWhiteboardApp();
  auto first = StartFirst();
  DestroyEngine();
  EXPECT_EQ(Ops(whiteboard), (std::vector<int>{69, 57, 61, 59, 12, kOpDestroyed}));
  EXPECT_EQ(Ops(first), (std::vector<int>{kOpDestroyed}));
}

// The whiteboard application survives this call: its log shows 69 and 57 but no destruction. Its
// observer stays usable too, answering 1 and reaching no sink.
TEST_F(AnnoBaseTest, ClearSinkStopsTheCommunicatorAndForgetsTheSink) {
  auto log = StartWhiteboardApp();
  base_->SetSink(&sink_);
  EXPECT_EQ(base_->ClearSink(), 0u);
  EXPECT_EQ(Ops(log), (std::vector<int>{69, 57}));
  CAnnoAppObserver* observer = log->observer;
  EXPECT_EQ(observer->OnAppEvent(5, 0, 0, 0), 1u);
  EXPECT_EQ(sink_.calls().size(), 0u);
}

TEST_F(AnnoBaseTest, PushedFramesAreCappedAndOnlyForTheActiveWhiteboard) {
  std::vector<uint8_t> frame(16);
  // The record claims the full cap with only 16 bytes behind it, so this test relies on the
  // recording application not reading the frame.
  tagAnnoBufferRecord record{frame.data(), kMaxPushedFrameBytes, {}, {}};
  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 1u);  // no whiteboard application
  auto log = StartWhiteboardApp();
  EXPECT_EQ(base_->PushWhiteboardBuffer(nullptr), 1u);
  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 0u);
  record.size = kMaxPushedFrameBytes + 1;
  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 0u);  // dropped, still 0
  // Of the three pushes made while the application exists, only the one at exactly the cap reaches
  // it; the null record answers 1 and the oversized one 0.
  EXPECT_EQ(Ops(log), (std::vector<int>{kOpPushCapturedFrame}));
  EXPECT_EQ(Calls(log)[0].args[1], kMaxPushedFrameBytes);
}

// One observer call, the sink operation it must reach, and what the observer must then answer.
struct RelayCase {
  const char* name;
  std::function<uint32_t(CAnnoAppObserver*)> relay;
  int sink_op;
  uint32_t result_with_sink;  // the sink answers 77
};

// OnAppEvent and OnSendData answer 0 whatever the sink says; the other four pass its 77 back.
// Without a sink all six answer 1, which is why the table runs once before SetSink.
TEST_F(AnnoBaseTest, ObserverRelaysReachTheSinkOperations) {
  auto log = StartFirst();
  CAnnoAppObserver* observer = log->observer;
  ASSERT_NE(observer, nullptr);
  // The relays only need some address that is not null, so an int will do.
  int record = 0;
  const std::vector<RelayCase> cases = {
      {"OnAppEvent", [](CAnnoAppObserver* o) { return o->OnAppEvent(769, 1, 2, 0); }, 2, 0},
      {"OnSendData", [](CAnnoAppObserver* o) { return o->OnSendData(3, nullptr, 0); }, 4, 0},
      {"OnAppRequest", [&](CAnnoAppObserver* o) { return o->OnAppRequest(&record, 1, 2); }, 5, 77},
      {"OnAppCall3", [&](CAnnoAppObserver* o) { return o->OnAppCall3(&record, 1, 2); }, 6, 77},
      {"OnAppCall4", [](CAnnoAppObserver* o) { return o->OnAppCall4(124007, 1, 2); }, 3, 77},
      {"OnAppCall5", [](CAnnoAppObserver* o) { return o->OnAppCall5(1, 2); }, 7, 77},
  };
  for (const RelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.relay(observer), 1u);  // no sink yet
  }
  base_->SetSink(&sink_);
  for (const RelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.clear();
    sink_.set_result(0, c.sink_op, 77);
    EXPECT_EQ(c.relay(observer), c.result_with_sink);
    EXPECT_EQ(sink_.count(0, c.sink_op), 1u);
  }
  sink_.clear();
  // A null record is refused before the sink is asked, although one is set.
  EXPECT_EQ(observer->OnAppRequest(nullptr, 0, 0), 1u);
  EXPECT_EQ(observer->OnAppCall3(nullptr, 0, 0), 1u);
  EXPECT_TRUE(sink_.calls().empty());
}

// The sink is declared before the engine exists and must outlive it, since the event arrives
// during the engine's Release. The engine may therefore not forget the sink until its applications
// are gone.
TEST(AnnoEngineDestruction, TheSinkStillHearsTheApplicationStop) {
  port::test::FakeHostSink sink;
  AnnoEngine* engine = nullptr;
  ASSERT_EQ(AnnoEngineCreate(&engine), 0u);
  AnnoBase* base = nullptr;
  ASSERT_EQ(engine->GetAnnoBase(&base), 0u);
  base->SetSink(&sink);
  tagAnnoCreateRecord record{};
  record.sharer = 1;
  base->StartAnnotation(&record, 0);
  // Drops what the start reported, so that the count below covers the destruction alone.
  sink.clear();
  // This reference has to go first, or the engine's Release would answer 1 and destroy nothing.
  base->Release();
  ASSERT_EQ(engine->Release(), 0u);
  // Host event 1: the annotation application stopped.
  ASSERT_EQ(sink.count(0, 2), 1u);
  EXPECT_EQ(sink.calls()[0].args[0], 1u);
}

// Fails while the annotation application is being built; the rest behaves as in the recording
// factory.
class ThrowingFactory : public RecordingAppFactory {
 public:
  std::unique_ptr<CAnnoAppBase> CreateAnnotationApp() override { throw std::runtime_error("no memory"); }
};

// The exception has to become an answer of 1 plus a log entry with its text, and must leave no
// half-built application active, hence the Undo.
TEST_F(AnnoBaseTest, ExceptionsNeverLeaveAHostCall) {
  ThrowingFactory throwing;
  SetAnnoAppFactory(&throwing);
  tagAnnoCreateRecord record{};
  EXPECT_EQ(base_->StartAnnotation(&record, 0), 1u);
  EXPECT_EQ(base_->Undo(), 1u);
  EXPECT_TRUE(logs().contains("no memory"));
  // The throwing factory is a local, so the fixture's own is put back before its address goes
  // stale.
  SetAnnoAppFactory(&factory_);
}

}  // namespace
}  // namespace anno_test
