// Hide, show and whiteboard data travel to the engine worker when called from another thread, run
// there only while their engine lives, and see the application that is active when they run.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/anno_base_impl.h"
#include "engine/live_engine_set.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/worker_gate.h"

namespace anno_test {
namespace {

// Runs work on the engine worker and returns its result.
class OnWorker final : public tkb::msg_it {
 public:
  explicit OnWorker(std::function<uint32_t()> work) : tkb::msg_it(0, 1, 0xFFFFFFFF, false), work_(std::move(work)) {}
  // Blocks the caller until the worker has run the work, so it must not be called on the worker
  // itself, which would wait for its own queue. The work may capture the caller's locals by
  // reference, since they outlive the wait.
  static uint32_t Run(std::function<uint32_t()> work) {
    auto* message = new OnWorker(std::move(work));
    // The future is taken before the post. Once posted, the message may run on the worker at any
    // moment, so it is not touched again here.
    auto result = message->result_.get_future();
    EngineWorker()->post_msg(message, nullptr);
    return result.get();
  }
  void run() override { result_.set_value(work_()); }

 private:
  std::function<uint32_t()> work_;
  std::promise<uint32_t> result_;
};

class MarshallingTest : public EngineTest {
 protected:
  // The recorded calls carry a thread id; comparing it with this one shows where a call ran.
  uint64_t WorkerId() { return EngineWorker()->get_tid(); }

  // Another engine with its first annotation application started.
  static AnnoBase* CreateStartedEngine(AnnoEngine*& engine) {
    engine = nullptr;
    AnnoBase* base = nullptr;
    // Evaluation stops at the first failure, so GetAnnoBase is not called on an engine that was
    // not made. Callers check for the null this returns.
    if (AnnoEngineCreate(&engine) != 0 || engine->GetAnnoBase(&base) != 0) return nullptr;
    tagAnnoCreateRecord record{};
    base->StartAnnotation(&record, 0);
    return base;
  }
  static void ReleaseEngine(AnnoEngine* engine, AnnoBase* base) {
    // The base reference goes back first; the engine's own Release is then expected to reach 0.
    base->Release();
    EXPECT_EQ(engine->Release(), 0u);
  }
};

TEST_F(MarshallingTest, TwoEnginesShareOneWorkerAndBothLive) {
  AnnoEngine* other = nullptr;
  ASSERT_EQ(AnnoEngineCreate(&other), 0u);
  // Two engines exist by now, the fixture's and this one, yet one thread has been spawned.
  EXPECT_EQ(tkb::thread_mgr_t::instance().spawned_count(), 1);
  AnnoBase* other_base = nullptr;
  other->GetAnnoBase(&other_base);
  EXPECT_TRUE(IsLiveEngine(static_cast<AnnoBase*>(base_)));
  EXPECT_TRUE(IsLiveEngine(other_base));
  other_base->Release();
  other->Release();
  EXPECT_FALSE(IsLiveEngine(other_base));
  EXPECT_TRUE(IsLiveEngine(static_cast<AnnoBase*>(base_)));
}

TEST_F(MarshallingTest, HideFromAForeignThreadRunsOnTheWorker) {
  auto log = StartFirst();
  // Starts at a value the call does not return, so the 0 below must come from HideAnnotation.
  uint32_t result = 99;
  std::thread host([&] { result = base_->HideAnnotation(); });
  host.join();
  EXPECT_EQ(result, 0u);
  // The 0 means the hide was posted, not that it has run, so the log is read after the worker is
  // idle.
  DrainWorker();
  const std::vector<AppCall> calls = Calls(log);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, 15);
  EXPECT_EQ(calls[0].thread, WorkerId());
}

TEST_F(MarshallingTest, ShowOnTheWorkerRunsAtOnceAndReturnsTheResult) {
  auto log = StartFirst();
  // On the worker nothing is posted, and the application's own answer comes back. Here that is 116
  // for op 16 and 115 for op 15, where a posted call would answer 0.
  EXPECT_EQ(OnWorker::Run([&] { return base_->ShowAnnotation(); }), 116u);
  EXPECT_EQ(OnWorker::Run([&] { return base_->HideAnnotation(); }), 115u);
  EXPECT_EQ(Ops(log), (std::vector<int>{16, 15}));
}

TEST_F(MarshallingTest, WithoutAnActiveApplicationTheDirectPathFails) {
  // On the worker the missing application is known at once and answers 1. From the test thread the
  // same hide answers 0, since the application is looked up when the message runs.
  EXPECT_EQ(OnWorker::Run([&] { return base_->HideAnnotation(); }), 1u);
  EXPECT_EQ(OnWorker::Run([&] { return base_->ReceiveWhiteboardData(nullptr, 0); }), 1u);
  EXPECT_EQ(base_->HideAnnotation(), 0u);  // posted; does nothing when it runs
}

TEST_F(MarshallingTest, WhiteboardDataIsCopiedBeforeTheCallReturns) {
  auto log = StartWhiteboardApp();
  {
    // Holds the worker back while the caller's buffer is overwritten, emptied and given up. The
    // original four bytes can then reach the application just from a copy made inside the call.
    WorkerGate gate;
    std::vector<uint8_t> bytes = {0x80, 0x60, 0x12, 0x34};
    EXPECT_EQ(base_->ReceiveWhiteboardData(bytes.data(), 4), 0u);
    bytes.assign(4, 0xEE);
    bytes.clear();
    bytes.shrink_to_fit();
  }
  // The gate has to be gone before this wait; with the worker still held, the queue would not
  // become idle and the wait would time out. The other tests close their gate's scope first for
  // the same reason.
  DrainWorker();
  const std::vector<AppCall> calls = Calls(log);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, 65);
  EXPECT_EQ(calls[0].bytes, (std::vector<uint8_t>{0x80, 0x60, 0x12, 0x34}));
  EXPECT_EQ(calls[0].thread, WorkerId());
}

TEST_F(MarshallingTest, EmptyWhiteboardDataStillPosts) {
  auto log = StartWhiteboardApp();
  EXPECT_EQ(base_->ReceiveWhiteboardData(nullptr, 10), 0u);
  const uint8_t one = 1;
  EXPECT_EQ(base_->ReceiveWhiteboardData(&one, 0), 0u);
  DrainWorker();
  const std::vector<AppCall> calls = Calls(log);
  ASSERT_EQ(calls.size(), 2u);
  // Null with length 10 and a valid pointer with length 0 both arrive as a null pointer and length
  // 0, so the application does not see a length without data.
  for (const AppCall& call : calls) EXPECT_EQ(call.args, (std::vector<uint64_t>{0, 0}));
}

TEST_F(MarshallingTest, OversizedWhiteboardDataIsRefusedAndNothingPosted) {
  auto log = StartWhiteboardApp();
  const uint8_t few[4] = {};
  // The size is checked before a byte is read, so a short buffer is never over-read.
  EXPECT_EQ(base_->ReceiveWhiteboardData(few, static_cast<uint32_t>(kMaxBoundedCopy) + 1), 1u);
  DrainWorker();
  EXPECT_TRUE(Calls(log).empty());
  EXPECT_TRUE(logs().contains("refused"));
}

TEST_F(MarshallingTest, WhiteboardDataWithoutAWhiteboardApplicationIsRefusedBeforeItIsCopied) {
  const uint8_t few[4] = {1, 2, 3, 4};
  EXPECT_EQ(base_->ReceiveWhiteboardData(few, 4), 1u);  // no application at all
  auto first = StartFirst();
  {
    WorkerGate gate;
    EXPECT_EQ(base_->ReceiveWhiteboardData(few, 4), 1u);
    // Read while the worker is held, so 0 means that nothing was queued, not that it was queued
    // and already consumed.
    EXPECT_EQ(WorkerQueuedBytes(), 0u);
  }
  StartWhiteboardApp();
  EXPECT_EQ(base_->StopWhiteboard(), 0u);
  // Having had a whiteboard is not enough: after StopWhiteboard the data is refused as it was
  // before the start.
  EXPECT_EQ(base_->ReceiveWhiteboardData(few, 4), 1u);  // stopped again
  DrainWorker();
  EXPECT_TRUE(Calls(first).empty());
}

TEST_F(MarshallingTest, WhiteboardDataWaitingForTheWorkerIsBoundedAndTheFirstRefusalLogged) {
  auto log = StartWhiteboardApp();
  // Each message also costs its own size, so eight eighths of the bound do not fit.
  const std::vector<uint8_t> chunk(kMaxWorkerQueuedBytes / 8, 0x5A);
  const auto length = static_cast<uint32_t>(chunk.size());
  {
    WorkerGate gate;
    // Seven chunks fill seven eighths of the bound plus the cost of seven messages. The eighth
    // would bring the data alone up to the bound, and the message costs push it over.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(base_->ReceiveWhiteboardData(chunk.data(), length), 0u);
    EXPECT_GT(WorkerQueuedBytes(), 7 * chunk.size());
    EXPECT_EQ(base_->ReceiveWhiteboardData(chunk.data(), length), 1u);
    EXPECT_EQ(base_->ReceiveWhiteboardData(chunk.data(), length), 1u);
    // A refusal does not close the queue: an empty message still fits into what is left. It is the
    // eighth call counted below.
    EXPECT_EQ(base_->ReceiveWhiteboardData(nullptr, 0), 0u);  // small messages still fit
  }
  DrainWorker();
  EXPECT_EQ(WorkerQueuedBytes(), 0u);
  const std::vector<AppCall> calls = Calls(log);
  ASSERT_EQ(calls.size(), 8u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(calls[i].bytes.size(), chunk.size());
  const std::string text = logs().text();
  size_t reports = 0;
  // Counts each occurrence in the log text. Two chunks were refused, but one report is expected,
  // so a flooding host does not flood the log.
  for (size_t at = text.find("queue is full"); at != std::string::npos; at = text.find("queue is full", at + 1)) {
    ++reports;
  }
  EXPECT_EQ(reports, 1u);
  // Drained, it takes data again.
  EXPECT_EQ(base_->ReceiveWhiteboardData(chunk.data(), length), 0u);
  DrainWorker();
  // The seven chunks, the empty message and this last chunk make nine, which shows that running
  // messages gives their bytes back to the bound.
  EXPECT_EQ(Calls(log).size(), 9u);
}

TEST_F(MarshallingTest, DataPostedForTheWhiteboardIsDroppedWhenAnotherApplicationIsActive) {
  auto whiteboard = StartWhiteboardApp();
  {
    WorkerGate gate;
    const uint8_t byte = 7;
    base_->ReceiveWhiteboardData(&byte, 1);
    // Makes the annotation application the active one while the data is still queued. When the
    // message runs its target is no longer active, so the data is dropped.
    StartFirst();
  }
  DrainWorker();
  EXPECT_TRUE(Calls(whiteboard).empty());
}

TEST_F(MarshallingTest, TheActiveApplicationIsTheOneWhenTheMessageRuns) {
  auto first = StartFirst();
  std::shared_ptr<RecordingApp::Log> second;
  {
    WorkerGate gate;
    base_->HideAnnotation();
    tagAnnoCreateRecord record{};
    record.mode = 1;
    // Starts a second application between the post and the run of the hide. The message names no
    // application, so op 15 goes to the second and the first sees nothing.
    base_->BeginAnnotate(&record, nullptr);
    second = factory_.annotation_logs.back();
    // Cleared while the gate still holds the worker, so the queued hide cannot be wiped out along
    // with the start calls.
    ClearCalls(second);
  }
  DrainWorker();
  EXPECT_TRUE(Calls(first).empty());
  EXPECT_EQ(Ops(second), (std::vector<int>{15}));
}

TEST_F(MarshallingTest, MessagesOfADestroyedEngineDoNothing) {
  AnnoEngine* other = nullptr;
  AnnoBase* other_base = CreateStartedEngine(other);
  ASSERT_NE(other_base, nullptr);
  auto doomed = factory_.annotation_logs.back();
  auto survivor = StartFirst();
  ClearCalls(doomed);
  {
    WorkerGate gate;
    EXPECT_EQ(other_base->HideAnnotation(), 0u);
    EXPECT_EQ(base_->HideAnnotation(), 0u);
    // Destroys one engine with its hide still queued. Its application then logs just its
    // destruction, while the surviving engine's hide, queued behind it, still runs.
    ReleaseEngine(other, other_base);
  }
  DrainWorker();
  EXPECT_EQ(Ops(doomed), (std::vector<int>{kOpDestroyed}));
  EXPECT_EQ(Ops(survivor), (std::vector<int>{15}));
}

TEST_F(MarshallingTest, HidesAndShowsPostedFasterThanTheyRunKeepOnlyTheNewest) {
  auto log = StartFirst();
  {
    WorkerGate gate;
    std::thread host([&] {
      for (int i = 0; i < 10000; ++i) {
        // Even turns show and odd turns hide, so the last one, 9999, is a hide. Each call answers
        // 0, including those whose request a newer one replaces.
        EXPECT_EQ(i % 2 == 0 ? base_->ShowAnnotation() : base_->HideAnnotation(), 0u);
      }
    });
    host.join();
  }
  DrainWorker();
  EXPECT_EQ(Ops(log), std::vector<int>{15});  // the last request, a hide, and nothing else

  // Once applied, the next request travels again.
  std::thread host([&] { base_->ShowAnnotation(); });
  host.join();
  DrainWorker();
  EXPECT_EQ(Ops(log), (std::vector<int>{15, 16}));
}

// A message that notes whether its work ran.
class NotingMessage final : public CAnnoMessage {
 public:
  // The owner's address and the generation it was registered under together decide at run time
  // whether Execute is called.
  NotingMessage(const void* owner, uint64_t generation, bool& ran)
      : CAnnoMessage(owner, generation), ran_(ran) {}
  void Execute() override { ran_ = true; }

 private:
  // A reference to the test's local, which must outlive the message.
  bool& ran_;
};

TEST_F(MarshallingTest, AMessageOfADeadOwnerDoesNotRunForANewOwnerAtTheSameAddress) {
  int place = 0;  // the address the dead owner and its successor share
  // The generation is what tells two owners at one address apart, so the message keeps it along
  // with the pointer.
  const uint64_t dead = RegisterLiveEngine(&place);
  bool dead_ran = false;
  auto* for_dead = new NotingMessage(&place, dead, dead_ran);
  UnregisterLiveEngine(&place);
  const uint64_t successor = RegisterLiveEngine(&place);
  EXPECT_NE(successor, dead);
  bool successor_ran = false;
  auto* for_successor = new NotingMessage(&place, successor, successor_ran);
  for (CAnnoMessage* message : {static_cast<CAnnoMessage*>(for_dead), static_cast<CAnnoMessage*>(for_successor)}) {
    // Run directly on the test thread, without the worker. Both messages carry the same address
    // and the successor is live there, so the first one is held back by its older generation
    // alone. The release gives up the message, which no queue does here.
    message->run();
    message->release();
  }
  // Takes the address of a local out of the live set before the local goes away.
  UnregisterLiveEngine(&place);
  EXPECT_FALSE(dead_ran);
  EXPECT_TRUE(successor_ran);
}

TEST_F(MarshallingTest, AHideQueuedForADestroyedEngineDoesNotReachItsSuccessor) {
  AnnoEngine* doomed = nullptr;
  AnnoBase* doomed_base = CreateStartedEngine(doomed);
  ASSERT_NE(doomed_base, nullptr);
  AnnoEngine* successor = nullptr;
  AnnoBase* successor_base = nullptr;
  {
    WorkerGate gate;
    // Posted from another thread and held by the gate, so the hide is still queued when its engine
    // is released and the successor is made.
    std::thread host([&] { EXPECT_EQ(doomed_base->HideAnnotation(), 0u); });
    host.join();
    ReleaseEngine(doomed, doomed_base);
    // The allocator usually hands the freed engine's memory to the next engine of the same size.
    successor_base = CreateStartedEngine(successor);
    ASSERT_NE(successor_base, nullptr);
    // Whether the address is reused is up to the allocator, so it is recorded and not asserted;
    // the hide must miss the successor in both cases.
    RecordProperty("same_address", successor_base == doomed_base ? "yes" : "no");
  }
  auto successor_app = factory_.annotation_logs.back();
  DrainWorker();
  EXPECT_EQ(Ops(successor_app), (std::vector<int>{11, 13}));  // attached and started, not hidden
  ReleaseEngine(successor, successor_base);
}

}  // namespace
}  // namespace anno_test
