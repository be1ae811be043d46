// The worker threads: FIFO order across posting threads, run-then-release of every message, the
// worker's own thread id, failing spawns, and the message base's timeout and description.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "port/test/port_test.h"
#include "port/tkb/thread_mgr.h"

namespace {

constexpr int kDrainTimeoutMs = 10'000;  // a safety bound for waiting on a real thread
// Timeout handed to the messages whose tests never ask about overtime.
constexpr uint32_t kNoTimeout = 0xFFFFFFFF;

// What the messages did, in the order the worker did it.
class EventLog {
 public:
  // Called from the worker thread as messages run, so the lock keeps it apart from a test thread
  // reading the log.
  void add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Returns a copy made under the lock, so a test can compare it without holding the mutex.
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// A message that runs a body and records its run, its release and its destruction.
class RecordingMsg : public tkb::msg_it {
 public:
  // The log is held by reference and written to as late as the destructor, so it must outlive the
  // message. Tests ensure this by declaring the log first and waiting for the worker before they
  // return.
  RecordingMsg(EventLog& log, std::string name, std::function<void()> body = {})
      : msg_it(0, 1, kNoTimeout, false),
        log_(log),
        name_(std::move(name)),
        body_(std::move(body)) {}
  ~RecordingMsg() override { log_.add("destroy " + name_); }

  void run() override {
    // Recorded before the body, so a body that throws still leaves its "run" entry.
    log_.add("run " + name_);
    if (body_) body_();
  }
  void release() override {
    // Recorded before the base call, because that call can destroy this object; nothing here may
    // touch a member after it.
    log_.add("release " + name_);
    msg_it::release();
  }

 private:
  EventLog& log_;
  std::string name_;
  std::function<void()> body_;
};

// Holds a message inside run() until the test opens the gate.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers a gate opened before the worker gets here: open_ is already true, and
    // the wait returns at once instead of missing the notification.
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Gives each test a freshly spawned worker. A failed assertion in SetUp skips the test body but
// still runs TearDown, hence the null check there.
class WorkerTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    worker_ = tkb::thread_mgr_t::instance().spawn(8, 8192, 1024, true, "port-test", 0xFFFFFFFF);
    ASSERT_NE(worker_, nullptr);
  }
  void TearDown() override {
    // This drain comes after the test's locals are gone. A test whose messages refer to its locals
    // must therefore wait for the worker in its own body.
    EXPECT_TRUE(worker_ == nullptr || worker_->wait_idle(kDrainTimeoutMs));
    PortTest::TearDown();
  }

  tkb::thread_wrapper_t* worker_ = nullptr;  // lives until the process ends
};

TEST_F(WorkerTest, RunsEachMessageThenReleasesIt) {
  EventLog log;
  for (const char* name : {"a", "b", "c"}) {
    // A return of 0 means the message was accepted. From then on the worker releases it, so the
    // test never deletes it.
    ASSERT_EQ(worker_->post_msg(new RecordingMsg(log, name), nullptr), 0);
  }
  ASSERT_TRUE(worker_->wait_idle(kDrainTimeoutMs));
  const std::vector<std::string> expected = {"run a", "release a", "destroy a",
                                             "run b", "release b", "destroy b",
                                             "run c", "release c", "destroy c"};
  EXPECT_EQ(log.events(), expected);
}

// Only the order within one poster is fixed; how the four posters interleave is left open. The 4 *
// 250 = 1000 messages stay below the queue limit of 1024 given in SetUp.
TEST_F(WorkerTest, KeepsEachPostersOrderAcrossThreads) {
  constexpr int kPosters = 4;
  constexpr int kMessagesEach = 250;
  std::mutex mutex;
  std::vector<std::pair<int, int>> ran;  // (poster, sequence) in run order
  std::atomic<int> released{0};

  class CountingMsg : public tkb::msg_it {
   public:
    CountingMsg(std::function<void()> body, std::atomic<int>& released)
        : msg_it(0, 1, kNoTimeout, false), body_(std::move(body)), released_(released) {}
    void run() override { body_(); }
    void release() override {
      ++released_;
      msg_it::release();
    }

   private:
    std::function<void()> body_;
    std::atomic<int>& released_;
  };

  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    // The poster number is captured by value because the loop changes p while earlier threads run.
    // The rest is captured by reference, which holds because the threads are joined within this
    // scope.
    posters.emplace_back([&, p] {
      for (int seq = 0; seq < kMessagesEach; ++seq) {
        auto body = [&mutex, &ran, p, seq] {
          std::lock_guard lock(mutex);
          ran.emplace_back(p, seq);
        };
        EXPECT_EQ(worker_->post_msg(new CountingMsg(body, released), nullptr), 0);
      }
    });
  }
  // Joined before waiting for idle: otherwise the worker could be idle between two posts, and the
  // wait would end with messages still to come.
  for (auto& poster : posters) poster.join();
  ASSERT_TRUE(worker_->wait_idle(kDrainTimeoutMs));

  ASSERT_EQ(ran.size(), static_cast<size_t>(kPosters * kMessagesEach));
  EXPECT_EQ(released.load(), kPosters * kMessagesEach);
  std::vector<int> next(kPosters, 0);
  // next[poster] is the sequence number expected from that poster. If poster 2 ran 0, 1, 3, the
  // last would be compared with 2 and fail. Together with the size check, this shows that no
  // message was lost or repeated.
  for (const auto& [poster, seq] : ran) EXPECT_EQ(seq, next[poster]++) << "poster " << poster;
}

TEST_F(WorkerTest, RunsOnItsOwnThread) {
  const tkb::tid_t worker_tid = worker_->get_tid();
  EXPECT_NE(worker_tid, 0u);
  EXPECT_NE(worker_tid, tkb::thread_base_t::get_cur_tid());

  EventLog log;
  // Both values start as the opposite of what is expected, so a body that never ran fails the
  // checks below.
  std::atomic<tkb::tid_t> tid_inside{0};
  std::atomic<bool> idle_inside{true};
  worker_->post_msg(new RecordingMsg(log, "where",
                                     [&] {
                                       tid_inside = tkb::thread_base_t::get_cur_tid();
                                       // Waiting for itself must answer, not hang.
                                       idle_inside = worker_->wait_idle(kDrainTimeoutMs);
                                     }),
                    nullptr);
  ASSERT_TRUE(worker_->wait_idle(kDrainTimeoutMs));
  EXPECT_EQ(tid_inside.load(), worker_tid);
  EXPECT_FALSE(idle_inside.load());
}

TEST_F(WorkerTest, MessagePostedFromAMessageRunsAfterTheQueuedOnes) {
  EventLog log;
  Gate gate;
  worker_->post_msg(new RecordingMsg(log, "first",
                                     [&] {
                                       // Holds the worker inside "first" until "second" is queued.
                                       // Without the gate, "third" could be posted before "second"
                                       // and the expected order would depend on timing.
                                       gate.wait();
                                       worker_->post_msg(new RecordingMsg(log, "third"), nullptr);
                                     }),
                    nullptr);
  worker_->post_msg(new RecordingMsg(log, "second"), nullptr);
  gate.open();
  ASSERT_TRUE(worker_->wait_idle(kDrainTimeoutMs));
  const std::vector<std::string> expected = {"run first",  "release first",  "destroy first",
                                             "run second", "release second", "destroy second",
                                             "run third",  "release third",  "destroy third"};
  EXPECT_EQ(log.events(), expected);
}

TEST_F(WorkerTest, WaitIdleIsFalseWhileAMessageRuns) {
  EventLog log;
  Gate gate;
  worker_->post_msg(new RecordingMsg(log, "held", [&] { gate.wait(); }), nullptr);
  // With a timeout of 0 this is false whether the message is still queued or already held at the
  // gate. It is a non-fatal check on purpose: returning here would destroy the gate while the
  // worker waits on it.
  EXPECT_FALSE(worker_->wait_idle(0));
  gate.open();
  EXPECT_TRUE(worker_->wait_idle(kDrainTimeoutMs));
}

TEST_F(WorkerTest, NullMessageIsRefused) {
  EXPECT_EQ(worker_->post_msg(nullptr, nullptr), 1);
  EXPECT_TRUE(logs().contains("[thread_wrapper_t::post_msg]"));
}

TEST_F(WorkerTest, ThrowingMessageIsReleasedAndTheWorkerGoesOn) {
  EventLog log;
  // The exception must end at the worker: the message is still released and destroyed, the next
  // one runs, and the exception's text reaches the log.
  worker_->post_msg(new RecordingMsg(log, "bad", [] { throw std::runtime_error("boom"); }),
                    nullptr);
  worker_->post_msg(new RecordingMsg(log, "good"), nullptr);
  ASSERT_TRUE(worker_->wait_idle(kDrainTimeoutMs));
  const std::vector<std::string> expected = {"run bad",  "release bad",  "destroy bad",
                                             "run good", "release good", "destroy good"};
  EXPECT_EQ(log.events(), expected);
  EXPECT_TRUE(logs().contains("boom"));
}

class ThreadManagerTest : public port::test::PortTest {};

TEST_F(ThreadManagerTest, FailNextSpawnFailsOnce) {
  auto& manager = tkb::thread_mgr_t::instance();
  // The manager is shared by the whole process, so the count is compared with its value at the
  // start, not with a fixed number.
  const int before = manager.spawned_count();
  manager.fail_next_spawn();
  EXPECT_EQ(manager.spawn(8, 8192, 1024, true, nullptr, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(manager.spawned_count(), before);

  tkb::thread_wrapper_t* worker = manager.spawn(8, 8192, 1024, true, nullptr, 0xFFFFFFFF);
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(manager.spawned_count(), before + 1);
  EXPECT_TRUE(worker->wait_idle(kDrainTimeoutMs));
}

TEST_F(ThreadManagerTest, RecordsTheSpawnArguments) {
  auto& manager = tkb::thread_mgr_t::instance();
  manager.fail_next_spawn();  // recorded even when the spawn fails
  manager.spawn(8, 8192, 1024, true, nullptr, 0xFFFFFFFF);
  tkb::spawn_request request = manager.last_spawn_request();
  EXPECT_EQ(request.priority, 8);
  EXPECT_EQ(request.stack_kb, 8192);
  EXPECT_EQ(request.queue_limit, 1024);
  EXPECT_TRUE(request.detached);
  EXPECT_EQ(request.name, "");
  EXPECT_EQ(request.affinity, 0xFFFFFFFFu);

  // The failure is used up by one spawn, so it is armed again. The second set of arguments differs
  // from the first, so leftover values would show.
  manager.fail_next_spawn();
  manager.spawn(1, 64, 2, false, "named", 3);
  request = manager.last_spawn_request();
  EXPECT_EQ(request.priority, 1);
  EXPECT_EQ(request.name, "named");
  EXPECT_FALSE(request.detached);
  EXPECT_EQ(request.affinity, 3u);
}

class PlainMsg : public tkb::msg_it {
 public:
  PlainMsg(uint32_t type, uint32_t timeout_ms) : msg_it(type, 2, timeout_ms, true) {}
  void run() override {}
};

class MessageTest : public port::test::PortTest {};

TEST_F(MessageTest, OvertimeCountsFromCreationOnThePortClock) {
  // Moves the clock first, so the message is created at 1000 and its deadline is 1000 + 50 = 1050,
  // the first moment that counts as overtime.
  clock().step(1000);
  auto* msg = new PlainMsg(0, 50);
  EXPECT_FALSE(msg->overtime(1000));
  EXPECT_FALSE(msg->overtime(1049));
  EXPECT_TRUE(msg->overtime(1050));
  EXPECT_FALSE(msg->overtime(10));  // a time before the message is not past its timeout
  // This message was never posted, so the test makes the release that a worker would otherwise
  // make.
  msg->release();
}

TEST_F(MessageTest, OvertimeCountsFromPosting) {
  auto* worker = tkb::thread_mgr_t::instance().spawn(8, 8192, 1024, true, nullptr, 0xFFFFFFFF);
  ASSERT_NE(worker, nullptr);
  constexpr uint32_t kTimeoutMs = 50;
  constexpr uint64_t kPostedAt = 5000;

  // Asks, while it runs, whether it is past its timeout just before and at the deadline.
  class ProbeMsg : public tkb::msg_it {
   public:
    ProbeMsg(std::atomic<bool>& before, std::atomic<bool>& at)
        : msg_it(0, 1, kTimeoutMs, false), before_(before), at_(at) {}
    void run() override {
      before_ = overtime(kPostedAt + kTimeoutMs - 1);
      at_ = overtime(kPostedAt + kTimeoutMs);
    }

   private:
    std::atomic<bool>& before_;
    std::atomic<bool>& at_;
  };

  std::atomic<bool> overtime_before{true};
  std::atomic<bool> overtime_at{false};
  auto* msg = new ProbeMsg(overtime_before, overtime_at);  // created at 0
  // The step must fall between creation and posting. Counted from creation, the deadline would be
  // 50 and the probe at 5049 would already be overtime; counted from posting, 5049 is in time and
  // 5050 is not.
  clock().step(kPostedAt);
  worker->post_msg(msg, nullptr);
  ASSERT_TRUE(worker->wait_idle(kDrainTimeoutMs));
  EXPECT_FALSE(overtime_before.load());
  EXPECT_TRUE(overtime_at.load());
}

TEST_F(MessageTest, DumpAppendsADescription) {
  auto* msg = new PlainMsg(7, 30);
  std::string out = "before: ";
  msg->dump(out);
  // rfind with position 0 matches only at the start, so this checks that dump kept the text
  // already in the string.
  EXPECT_EQ(out.rfind("before: ", 0), 0u);
  EXPECT_NE(out.find("type=7"), std::string::npos) << out;
  EXPECT_NE(out.find("timeout_ms=30"), std::string::npos) << out;
  EXPECT_EQ(msg->reserved4(), 0);
  msg->release();
}

}  // namespace
