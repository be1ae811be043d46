// The fixture every test of code above the platform layer derives from: time stands still on a
// manual clock, the main queue belongs to the test thread, every log line is kept in memory, and
// the window server's process-wide state (screens, input, cursors, pasteboard, applications,
// notification observers) starts and ends each test fresh; the cursors set are recorded
// (port::ui::Cursor::history).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "port/rt/clock.h"
#include "port/tkb/logger.h"

namespace port::test {

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The process clock while the test runs; moves only when the test steps it.
  port::rt::ManualClock& clock() { return clock_; }
  // Every line logged while the test runs, debug and up; repeated warnings are not held back
  // unless the test switches the limit on (tkb::limit_log_repeats).
  tkb::memory_log_sink& logs() { return *logs_; }
  // Runs the main queue on the test thread until it is empty (at most max_ms of real time).
  // True when nothing is left queued.
  bool pump(int max_ms = 1000);

  // Steps the clock forward by ms deadline by deadline, running on the test thread every timer
  // that falls due, in deadline order, each seeing the clock at its own deadline. Queued main-queue
  // tasks wait for pump(). A refused step (negative ms, or from inside a timer) fails the test.
  void advance(int64_t ms);

 private:
  port::rt::ManualClock clock_;
  std::shared_ptr<tkb::memory_log_sink> logs_;
};

}  // namespace port::test
