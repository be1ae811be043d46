// The test fixture's set-up and tear-down of the process-wide clock, main queue, timers, log
// sink and system facts, and the stepping of its clock.
#include "port/test/port_test.h"

#include "port/rt/main_queue.h"
#include "port/rt/notification_center.h"
#include "port/rt/timer_source.h"
#include "port/sys/bundle.h"
#include "port/sys/foreign_windows.h"
#include "port/sys/platform_facts.h"
#include "port/sys/running_applications.h"
#include "port/ui/application.h"
#include "port/ui/cursor.h"
#include "port/ui/input_injection.h"
#include "port/ui/pasteboard.h"
#include "port/ui/screen.h"

namespace port::test {

namespace {

// Screens, platform facts, the main bundle folder, running applications and foreign windows,
// the pointer and keyboard state, cursors, the pasteboard and the default notification centre
// start each test as a fresh process has them.
void ResetSystemFacts() {
  port::ui::reset_screens();
  port::sys::reset_platform_facts();
  port::sys::reset_main_bundle_path();
  port::sys::reset_running_applications();
  port::sys::reset_foreign_windows();
  port::ui::Application::shared().reset();
  port::ui::reset_input_state();
  port::ui::Cursor::reset();
  port::ui::Pasteboard::general().reset();
  port::rt::NotificationCenter::default_center().remove_all_observers();
}

}  // namespace

void PortTest::SetUp() {
  ResetSystemFacts();
  port::ui::Cursor::record_history(true);  // tests read which cursors were set
  port::rt::set_clock(&clock_);
  port::rt::MainQueue::instance().attach_current_thread();
  logs_ = std::make_shared<tkb::memory_log_sink>();
  tkb::set_log_sink(logs_, tkb::log_level::debug);
  tkb::limit_log_repeats(false);  // a table of refused inputs logs one reason per case
}

void PortTest::TearDown() {
  port::rt::cancel_all_timer_sources();  // a timer the test left behind never fires in the next
  tkb::limit_log_repeats(true);
  tkb::reset_log_sink();
  port::rt::MainQueue::instance().detach();
  port::rt::set_clock(nullptr);
  ResetSystemFacts();
}

bool PortTest::pump(int max_ms) { return port::rt::MainQueue::instance().run_until_idle(max_ms); }

void PortTest::advance(int64_t ms) {
  EXPECT_TRUE(port::rt::advance_manual_clock(clock_, ms)) << "advance(" << ms << ") refused";
}

}  // namespace port::test
