// The test fixture's set-up and tear-down of the process-wide clock, main queue and log sink.
#include "port/test/port_test.h"

#include "port/rt/main_queue.h"

namespace port::test {

void PortTest::SetUp() {
  port::rt::set_clock(&clock_);
  port::rt::MainQueue::instance().attach_current_thread();
  logs_ = std::make_shared<tkb::memory_log_sink>();
  tkb::set_log_sink(logs_, tkb::log_level::debug);
}

void PortTest::TearDown() {
  tkb::reset_log_sink();
  port::rt::MainQueue::instance().detach();
  port::rt::set_clock(nullptr);
}

bool PortTest::pump(int max_ms) { return port::rt::MainQueue::instance().run_until_idle(max_ms); }

}  // namespace port::test
