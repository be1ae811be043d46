// The plain thread object: start hands back the running thread's id, the routine gets its
// argument on a thread with the stack it asked for, stop waits for the routine, and a start that
// cannot be made returns 0.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>

#include "port/test/port_test.h"
#include "port/tkb/thread.h"

namespace {

struct Seen {
  std::atomic<uint64_t> tid{0};
  std::atomic<size_t> stack_bytes{0};
  std::atomic<bool> finished{false};
};

void* Record(void* arg) {
  auto* seen = static_cast<Seen*>(arg);
  seen->tid = tkb::thread_base_t::get_cur_tid();
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    seen->stack_bytes = size;
    pthread_attr_destroy(&attr);
  }
  seen->finished = true;
  return nullptr;
}

using ThreadTest = port::test::PortTest;

TEST_F(ThreadTest, StartRunsTheRoutineOnANewThreadAndStopWaitsForIt) {
  Seen seen;
  tkb::thread_t thread;
  const tkb::tid_t tid = thread.start(Record, &seen, 2097152, 0);
  ASSERT_NE(tid, 0u);
  EXPECT_NE(tid, tkb::thread_base_t::get_cur_tid());
  thread.stop();
  EXPECT_TRUE(seen.finished);
  EXPECT_EQ(seen.tid, tid);
  EXPECT_GE(seen.stack_bytes, 2097152u);
  thread.stop();  // a second stop does nothing
}

TEST_F(ThreadTest, StartsThatCannotBeMadeReturnZero) {
  Seen seen;
  {
    tkb::thread_t thread;
    tkb::thread_t::fail_next_start();
    EXPECT_EQ(thread.start(Record, &seen, 0, 0), 0u);
    EXPECT_EQ(thread.start(nullptr, &seen, 0, 0), 0u);
    EXPECT_EQ(thread.start(Record, &seen, 0, 1), 0u);
  }
  EXPECT_FALSE(seen.finished);
  tkb::thread_t thread;
  ASSERT_NE(thread.start(Record, &seen, 0, 0), 0u);
  EXPECT_EQ(thread.start(Record, &seen, 0, 0), 0u);  // started already
  // The destructor waits for the routine.
}

}  // namespace
