// The hosts' C interface: attaching and running the main queue, and the log sinks, including
// reading memory back with truncation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "anno/port_host.h"
#include "port/rt/main_queue.h"
#include "port/test/port_test.h"
#include "port/tkb/logger.h"

namespace {

using port::rt::MainQueue;

// Drives the C functions against two pieces of process-wide state: the MainQueue singleton and the
// current log sink. Tests post closures or log lines through the C++ side, then run or read them
// through the C calls. Those calls return 0 on success and 1 on failure, except
// anno_port_log_take, which returns a byte count. The fixture attaches the main queue and installs
// its own memory sink, logs(), which stays current until a call switches sinks successfully, so
// tests of refused calls can read the logged reason there.
class PortHostTest : public port::test::PortTest {};

TEST_F(PortHostTest, AttachMakesTheCallerTheMainThread) {
  // The fixture has already attached this thread, so it is detached first; otherwise both run
  // calls below would succeed.
  MainQueue::instance().detach();
  EXPECT_EQ(anno_port_run_until_idle(0), 1);
  EXPECT_EQ(anno_port_run_for(0), 1);

  EXPECT_EQ(anno_port_attach_main_thread(), 0);
  EXPECT_TRUE(MainQueue::instance().is_main_thread());
  EXPECT_EQ(anno_port_run_until_idle(0), 0);
  EXPECT_EQ(anno_port_run_for(0), 0);
}

TEST_F(PortHostTest, RunUntilIdleReportsPendingWork) {
  int runs = 0;
  MainQueue::instance().post([&runs] { ++runs; });
  EXPECT_EQ(anno_port_run_until_idle(1000), 0);
  EXPECT_EQ(runs, 1);

  // The closure posts itself again on each run, so the queue never becomes empty. With a limit of
  // 0 the call has to give up and return 1 with work still pending.
  std::function<void()> endless = [&] {
    ++runs;
    MainQueue::instance().post(endless);
  };
  MainQueue::instance().post(endless);
  EXPECT_EQ(anno_port_run_until_idle(0), 1);
}

TEST_F(PortHostTest, RunningOffTheMainThreadFails) {
  int runs = 0;
  MainQueue::instance().post([&runs] { ++runs; });
  // Both results start at -1, which neither call returns here, so a 1 shows that the call ran and
  // failed.
  int until_idle = -1;
  int run_for = -1;
  std::thread other([&] {
    until_idle = anno_port_run_until_idle(0);
    run_for = anno_port_run_for(0);
  });
  // Joining orders the other thread's writes before the reads below, so plain ints are enough.
  other.join();
  EXPECT_EQ(until_idle, 1);
  EXPECT_EQ(run_for, 1);
  // A failed run leaves the posted closure unexecuted.
  EXPECT_EQ(runs, 0);
}

TEST_F(PortHostTest, RunForRunsPostedWork) {
  int runs = 0;
  MainQueue::instance().post([&runs] { ++runs; });
  EXPECT_EQ(anno_port_run_for(1), 0);
  EXPECT_EQ(runs, 1);
}

TEST_F(PortHostTest, MemoryLogIsTakenAndEmptied) {
  ASSERT_EQ(anno_port_log_to_memory(ANNO_PORT_LOG_INFO), 0);
  tkb::log("ANNO", tkb::log_level::debug, "[A::b] dropped");
  tkb::log("ANNO", tkb::log_level::info, "[A::b] hello");
  tkb::log("ANNO", tkb::log_level::error, "[A::c] {E}pin{/E} bad");

  char buffer[128];
  // The debug line is below the info threshold and is missing. The other two are joined by one
  // line feed with none at the end, and the text between {E} and {/E} comes out as ***.
  const std::string expected = "I ANNO [A::b] hello\nE ANNO [A::c] *** bad";
  EXPECT_EQ(anno_port_log_take(buffer, sizeof(buffer)), expected.size());
  EXPECT_STREQ(buffer, expected.c_str());
  // An empty memory log still writes the terminator, so the buffer turns into an empty string and
  // does not keep the previous text.
  EXPECT_EQ(anno_port_log_take(buffer, sizeof(buffer)), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST_F(PortHostTest, MemoryLogIsTruncatedToTheCapacity) {
  ASSERT_EQ(anno_port_log_to_memory(ANNO_PORT_LOG_DEBUG), 0);
  tkb::log("ANNO", tkb::log_level::info, "hello");  // "I ANNO hello": 12 bytes

  char buffer[10];
  std::memset(buffer, 'x', sizeof(buffer));
  // A capacity of 6 leaves room for five bytes and the terminator. The result is the full length,
  // 12, so a caller detects truncation when the result is not below the capacity.
  EXPECT_EQ(anno_port_log_take(buffer, 6), 12u);
  // Both strings are built with an explicit length, so the terminator at index 5 is compared too.
  EXPECT_EQ(std::string(buffer, 6), std::string("I ANN\0", 6));
  EXPECT_EQ(buffer[6], 'x');  // nothing beyond the capacity
  EXPECT_EQ(anno_port_log_take(buffer, sizeof(buffer)), 0u) << "the rest was dropped";

  tkb::log("ANNO", tkb::log_level::info, "hello");
  char one[1] = {'x'};
  EXPECT_EQ(anno_port_log_take(one, 1), 12u);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(PortHostTest, SizeQueryKeepsTheLines) {
  ASSERT_EQ(anno_port_log_to_memory(ANNO_PORT_LOG_DEBUG), 0);
  tkb::log("ANNO", tkb::log_level::info, "hello");
  // A capacity of 0 only asks for the size. The 12 leaves out the terminator, so a buffer for the
  // whole text needs 13 bytes.
  EXPECT_EQ(anno_port_log_take(nullptr, 0), 12u);
  char untouched = 'x';
  EXPECT_EQ(anno_port_log_take(&untouched, 0), 12u);
  EXPECT_EQ(untouched, 'x');

  char buffer[32];
  EXPECT_EQ(anno_port_log_take(buffer, sizeof(buffer)), 12u);
  EXPECT_STREQ(buffer, "I ANNO hello");
}

TEST_F(PortHostTest, TakeWithoutAMemorySinkWritesNothing) {
  ASSERT_EQ(anno_port_log_to_stderr(ANNO_PORT_LOG_ERROR), 0);
  char buffer[8];
  std::memset(buffer, 'x', sizeof(buffer));
  // Without a memory sink not even a terminator is written, though the result is 0 just as for an
  // empty log. A caller cannot treat the buffer as a string on the strength of that 0.
  EXPECT_EQ(anno_port_log_take(buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(buffer[0], 'x');
}

TEST_F(PortHostTest, TakeReadsTheFixturesMemorySinkToo) {
  tkb::log("ANNO", tkb::log_level::info, "hello");
  char buffer[32];
  EXPECT_EQ(anno_port_log_take(buffer, sizeof(buffer)), 12u);
  EXPECT_TRUE(logs().lines().empty());
}

TEST_F(PortHostTest, UnknownLevelsAreRefused) {
  for (int level : {-1, ANNO_PORT_LOG_ERROR + 1, 1000}) {
    EXPECT_EQ(anno_port_log_to_stderr(level), 1) << level;
    EXPECT_EQ(anno_port_log_to_memory(level), 1) << level;
    // The path can be opened, so the level alone causes this refusal.
    EXPECT_EQ(anno_port_log_to_file("/dev/null", level), 1) << level;
  }
  // The fixture's sink is still the one in place, and it heard why.
  EXPECT_EQ(tkb::current_log_sink().get(), &logs());
  EXPECT_TRUE(logs().contains("unknown log level -1"));
}

TEST_F(PortHostTest, FileLogAppendsLinesAtOrAboveTheLevel) {
  const std::string path = ::testing::TempDir() + "anno_port_host_file.log";
  // The log appends, so a file left by an earlier run would break the count of one line below.
  std::remove(path.c_str());
  ASSERT_EQ(anno_port_log_to_file(path.c_str(), ANNO_PORT_LOG_WARNING), 0);
  tkb::log("ANNO", tkb::log_level::info, "[A::b] quiet");
  tkb::log("ANNO", tkb::log_level::warning, "[A::b] loud");
  ASSERT_EQ(anno_port_log_to_stderr(ANNO_PORT_LOG_WARNING), 0);  // closes the file

  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  EXPECT_EQ(text.find("quiet"), std::string::npos);
  // Only the end is compared, since the file's line may have text before the level, whereas a line
  // in the memory log starts with it.
  const std::string tail = " W ANNO [A::b] loud\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  std::remove(path.c_str());
}

TEST_F(PortHostTest, FileLogWithABadPathFails) {
  EXPECT_EQ(anno_port_log_to_file(nullptr, ANNO_PORT_LOG_INFO), 1);
  EXPECT_EQ(anno_port_log_to_file("", ANNO_PORT_LOG_INFO), 1);
  // The directory does not exist, and opening the log is expected to fail, not to create it.
  const std::string missing = ::testing::TempDir() + "no_such_dir/anno.log";
  EXPECT_EQ(anno_port_log_to_file(missing.c_str(), ANNO_PORT_LOG_INFO), 1);
  EXPECT_EQ(tkb::current_log_sink().get(), &logs());
  EXPECT_TRUE(logs().contains("cannot open"));
}

}  // namespace
