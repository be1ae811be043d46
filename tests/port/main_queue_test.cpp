// The main queue: post order, cancelling, tasks that post and cancel, posts from other threads,
// the run loops' return values and stopping them from another thread.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "port/rt/main_queue.h"
#include "port/rt/thread_id.h"
#include "port/test/port_test.h"

namespace {

using port::rt::MainQueue;

constexpr int kLongRunMs = 10'000;  // a safety bound; the loops under test return long before

class MainQueueTest : public port::test::PortTest {
 protected:
  MainQueue& queue() { return MainQueue::instance(); }

  MainQueue::Token post_recording(std::string name) {
    return queue().post([this, name] { ran_.push_back(name); });
  }

  // Re-posts itself for ever, so that the queue is never idle.
  void post_endless() {
    queue().post([this] {
      ++endless_runs_;
      post_endless();
    });
  }

  std::vector<std::string> ran_;  // touched by tasks on the test thread only
  int endless_runs_ = 0;
};

TEST_F(MainQueueTest, RunsTasksInPostOrderOnlyWhenPumped) {
  post_recording("a");
  post_recording("b");
  post_recording("c");
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(queue().pending(), 3u);

  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(queue().pending(), 0u);
}

TEST_F(MainQueueTest, TokensAreDistinctAndNeverZero) {
  const MainQueue::Token first = post_recording("a");
  const MainQueue::Token second = post_recording("b");
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
}

TEST_F(MainQueueTest, CancelledTaskNeverRuns) {
  post_recording("a");
  const MainQueue::Token middle = post_recording("b");
  post_recording("c");

  EXPECT_TRUE(queue().cancel(middle));
  EXPECT_FALSE(queue().cancel(middle));
  EXPECT_EQ(queue().pending(), 2u);
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_, (std::vector<std::string>{"a", "c"}));
}

TEST_F(MainQueueTest, CancelOfARunOrUnknownTokenFails) {
  const MainQueue::Token ran = post_recording("a");
  ASSERT_TRUE(pump());
  EXPECT_FALSE(queue().cancel(ran));
  EXPECT_FALSE(queue().cancel(0));
  EXPECT_FALSE(queue().cancel(ran + 1000));
}

TEST_F(MainQueueTest, TaskPostedByATaskRunsAfterThoseAlreadyQueued) {
  queue().post([this] {
    ran_.push_back("a");
    post_recording("a-child");
  });
  post_recording("b");
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_, (std::vector<std::string>{"a", "b", "a-child"}));
}

TEST_F(MainQueueTest, TaskMayCancelALaterTask) {
  MainQueue::Token later = 0;
  queue().post([this, &later] {
    ran_.push_back("a");
    EXPECT_TRUE(queue().cancel(later));
  });
  later = post_recording("b");
  post_recording("c");
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_, (std::vector<std::string>{"a", "c"}));
}

TEST_F(MainQueueTest, DestroyingACancelledTaskMayPost) {
  // A task's captured state may post when it goes away; the queue must not hold its lock then.
  struct PostsOnDestruction {
    std::vector<std::string>* ran;
    ~PostsOnDestruction() {
      MainQueue::instance().post([ran = ran] { ran->push_back("from destructor"); });
    }
  };
  auto guard = std::make_shared<PostsOnDestruction>(&ran_);
  const MainQueue::Token token = queue().post([guard] {});
  guard.reset();
  EXPECT_TRUE(queue().cancel(token));
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_, (std::vector<std::string>{"from destructor"}));
}

TEST_F(MainQueueTest, TasksPostedFromAnotherThreadRunOnTheMainThread) {
  constexpr int kTasks = 100;
  const uint64_t main_thread = port::rt::current_thread_id();
  std::vector<int> order;
  bool all_on_main = true;
  std::thread poster([&] {
    for (int i = 0; i < kTasks; ++i) {
      queue().post([&, i] {
        order.push_back(i);
        all_on_main = all_on_main && port::rt::current_thread_id() == main_thread;
      });
    }
  });
  poster.join();

  EXPECT_TRUE(pump());
  ASSERT_EQ(order.size(), static_cast<size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(all_on_main);
}

TEST_F(MainQueueTest, OnlyTheAttachedThreadRunsTasks) {
  post_recording("a");
  bool other_is_main = true;
  bool other_idle = true;
  std::thread other([&] {
    other_is_main = queue().is_main_thread();
    other_idle = queue().run_until_idle(0);
    queue().run_for(0);
    queue().run();  // returns at once off the main thread
  });
  other.join();

  EXPECT_TRUE(queue().is_main_thread());
  EXPECT_FALSE(other_is_main);
  EXPECT_FALSE(other_idle);
  EXPECT_TRUE(ran_.empty());
  EXPECT_TRUE(
      logs().contains("[MainQueue::run_until_idle] not called on the attached main thread"));
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_, (std::vector<std::string>{"a"}));
}

TEST_F(MainQueueTest, RunUntilIdleIsFalseWhileWorkRemains) {
  post_endless();
  // A spent budget still runs one task, then reports the queue busy.
  EXPECT_FALSE(queue().run_until_idle(0));
  EXPECT_EQ(endless_runs_, 1);
  EXPECT_EQ(queue().pending(), 1u);
  EXPECT_FALSE(queue().run_until_idle(5));
  EXPECT_GT(endless_runs_, 1);
}

TEST_F(MainQueueTest, RunUntilIdleOnAnEmptyQueueIsTrue) {
  EXPECT_TRUE(queue().run_until_idle(0));
}

TEST_F(MainQueueTest, RunForReturnsWhenItsTimeIsUp) {
  queue().run_for(0);
  queue().run_for(1);
  post_endless();  // a queue that is never empty must not keep run_for going
  queue().run_for(5);
  EXPECT_GT(endless_runs_, 0);
}

TEST_F(MainQueueTest, RunForWaitsForPostsFromOtherThreads) {
  std::thread poster;
  queue().post([&] {
    // The loop is running now; this post arrives while it waits.
    poster = std::thread([this] {
      queue().post([this] {
        ran_.push_back("from poster");
        queue().stop();
      });
    });
  });
  queue().run_for(kLongRunMs);
  poster.join();
  EXPECT_EQ(ran_, (std::vector<std::string>{"from poster"}));
}

TEST_F(MainQueueTest, StopFromAnotherThreadEndsRun) {
  post_recording("before");
  std::thread stopper([this] { queue().stop(); });
  queue().run();  // returns whether the stop arrives before or during the loop
  stopper.join();
  // The stop was consumed: the queue can run again.
  post_recording("after");
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_.back(), "after");
}

TEST_F(MainQueueTest, TaskFromAnotherThreadCanStopRun) {
  std::thread poster([this] {
    post_recording("one");
    post_recording("two");
    queue().post([this] {
      ran_.push_back("stopping");
      queue().stop();
    });
  });
  queue().run();
  poster.join();
  EXPECT_EQ(ran_, (std::vector<std::string>{"one", "two", "stopping"}));
}

TEST_F(MainQueueTest, TaskOnTheMainThreadCanStopRun) {
  queue().post([this] { queue().stop(); });
  post_recording("left queued");
  queue().run();
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(queue().pending(), 1u);
}

TEST_F(MainQueueTest, ThrowingTaskIsLoggedAndTheQueueGoesOn) {
  queue().post([] { throw std::runtime_error("bad task"); });
  post_recording("next");
  EXPECT_TRUE(pump());
  EXPECT_EQ(ran_, (std::vector<std::string>{"next"}));
  const auto lines = logs().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].logger, "PORT");
  EXPECT_EQ(lines[0].level, tkb::log_level::error);
  EXPECT_EQ(lines[0].text, "[MainQueue::run] task threw: bad task");
}

TEST_F(MainQueueTest, EmptyTaskIsRefused) {
  EXPECT_EQ(queue().post(std::function<void()>()), 0u);
  EXPECT_EQ(queue().pending(), 0u);
  EXPECT_TRUE(logs().contains("[MainQueue::post] empty task ignored"));
}

TEST_F(MainQueueTest, DetachDropsQueuedTasks) {
  post_recording("dropped");
  queue().detach();
  EXPECT_FALSE(queue().is_attached());
  EXPECT_FALSE(queue().is_main_thread());
  EXPECT_EQ(queue().pending(), 0u);

  EXPECT_EQ(queue().attach_current_thread(), 0);
  EXPECT_TRUE(pump());
  EXPECT_TRUE(ran_.empty());
}

TEST_F(MainQueueTest, AttachingAnotherThreadMovesTheQueue) {
  bool moved = false;
  std::thread other([&] {
    queue().attach_current_thread();
    moved = queue().is_main_thread();
  });
  other.join();
  EXPECT_TRUE(moved);
  EXPECT_FALSE(queue().is_main_thread());
  queue().attach_current_thread();
  EXPECT_TRUE(queue().is_main_thread());
}

}  // namespace
