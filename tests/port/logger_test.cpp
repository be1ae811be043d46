// The logger: masking of secret values, the memory and file sinks, level filtering and formatting
// of long text.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "port/rt/clock.h"
#include "port/tkb/logger.h"

namespace {

// Leaves the process with the default sink whatever the test installed.
class LoggerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    tkb::reset_log_sink();
    port::rt::set_clock(nullptr);
  }

  std::shared_ptr<tkb::memory_log_sink> capture(tkb::log_level min_level) {
    auto memory = std::make_shared<tkb::memory_log_sink>();
    tkb::set_log_sink(memory, min_level);
    return memory;
  }
};

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string temp_path(const std::string& name) {
  const std::string path = ::testing::TempDir() + name;
  std::remove(path.c_str());
  return path;
}

// Hands a null format to vlogf the way a caller with a broken format pointer would.
void vlog_info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  tkb::vlogf("ANNO", tkb::log_level::info, format, args);
  va_end(args);
}

struct MaskCase {
  const char* input;
  const char* expected;
};

TEST(LogMasking, ReplacesEveryMarkedValue) {
  const MaskCase cases[] = {
      {"", ""},
      {"nothing to hide", "nothing to hide"},
      {"key={E}s3cret{/E}", "key=***"},
      {"{E}s3cret{/E} first", "*** first"},
      {"a{E}one{/E}b{E}two{/E}c", "a***b***c"},
      {"empty {E}{/E} value", "empty *** value"},
      {"cut {E}rest of the line", "cut ***"},
      {"{E}", "***"},
      {"a{E}x{E}y{/E}b", "a***b"},               // the first close ends the value
      {"stray {/E} close", "stray {/E} close"},  // a close without an open is text
      {"almost {E or E}", "almost {E or E}"},
      {"lower {e}x{/e}", "lower {e}x{/e}"},
      {"a{E}x{/E}{/E}", "a***{/E}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tkb::mask_log_text(c.input), c.expected) << "input: " << c.input;
  }
}

TEST_F(LoggerTest, MemorySinkKeepsLinesAtOrAboveItsLevel) {
  auto memory = capture(tkb::log_level::info);
  tkb::log("ANNO", tkb::log_level::debug, "[A::b] too detailed");
  tkb::log("ANNO", tkb::log_level::info, "[A::b] started");
  tkb::log("PORT", tkb::log_level::error, "[C::d] failed");

  const auto lines = memory->lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].logger, "ANNO");
  EXPECT_EQ(lines[0].level, tkb::log_level::info);
  EXPECT_EQ(lines[0].text, "[A::b] started");
  EXPECT_EQ(lines[1].logger, "PORT");
  EXPECT_EQ(lines[1].level, tkb::log_level::error);
  EXPECT_EQ(memory->text(), "I ANNO [A::b] started\nE PORT [C::d] failed");
  EXPECT_TRUE(memory->contains("[C::d] failed"));
  EXPECT_TRUE(memory->contains("E PORT"));
  EXPECT_FALSE(memory->contains("too detailed"));

  memory->clear();
  EXPECT_TRUE(memory->lines().empty());
  EXPECT_EQ(memory->text(), "");
}

TEST_F(LoggerTest, SecretsNeverReachTheSink) {
  auto memory = capture(tkb::log_level::debug);
  tkb::log("ANNO", tkb::log_level::warning, "[A::b] user {E}alice{/E}");
  tkb::logf("ANNO", tkb::log_level::warning, "[A::b] key {E}%s{/E} id %d", "hunter2", 7);

  EXPECT_EQ(memory->text(), "W ANNO [A::b] user ***\nW ANNO [A::b] key *** id 7");
  EXPECT_FALSE(memory->contains("alice"));
  EXPECT_FALSE(memory->contains("hunter2"));
}

TEST_F(LoggerTest, TakeTextEmptiesTheMemory) {
  auto memory = capture(tkb::log_level::debug);
  tkb::log("ANNO", tkb::log_level::info, "one");
  tkb::log("ANNO", tkb::log_level::info, "two");
  EXPECT_EQ(memory->take_text(), "I ANNO one\nI ANNO two");
  EXPECT_EQ(memory->take_text(), "");
  tkb::log("ANNO", tkb::log_level::info, "three");
  EXPECT_EQ(memory->text(), "I ANNO three");
}

TEST_F(LoggerTest, NullSinkDropsEverything) {
  auto memory = capture(tkb::log_level::debug);
  tkb::set_log_sink(nullptr, tkb::log_level::debug);
  tkb::log("ANNO", tkb::log_level::error, "lost");
  tkb::logf("ANNO", tkb::log_level::error, "lost %d", 1);
  EXPECT_EQ(tkb::current_log_sink(), nullptr);
  EXPECT_TRUE(memory->lines().empty());
}

TEST_F(LoggerTest, ResetGoesBackToWarningsOnStderr) {
  auto memory = capture(tkb::log_level::debug);
  tkb::reset_log_sink();
  auto current = tkb::current_log_sink();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, memory);
  EXPECT_EQ(std::dynamic_pointer_cast<tkb::memory_log_sink>(current), nullptr);
}

TEST_F(LoggerTest, NullLoggerNameAndFormatAreHarmless) {
  auto memory = capture(tkb::log_level::debug);
  tkb::log(nullptr, tkb::log_level::info, "anonymous");
  vlog_info(nullptr);
  const auto lines = memory->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].logger, "");
  EXPECT_EQ(lines[0].text, "anonymous");
}

TEST_F(LoggerTest, LogfFormatsTextOfAnyLength) {
  auto memory = capture(tkb::log_level::debug);
  const std::string long_value(100'000, 'x');
  tkb::logf("ANNO", tkb::log_level::info, "[A::b] <%s> %d", long_value.c_str(), 42);

  const auto lines = memory->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "[A::b] <" + long_value + "> 42");
}

TEST_F(LoggerTest, LinesFromManyThreadsAreAllKept) {
  auto memory = capture(tkb::log_level::debug);
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesEach; ++i) {
        tkb::logf("ANNO", tkb::log_level::info, "thread %d line %d", t, i);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const auto lines = memory->lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  std::vector<int> next_line(kThreads, 0);
  for (const auto& line : lines) {
    int thread = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(line.text.c_str(), "thread %d line %d", &thread, &index), 2);
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    EXPECT_EQ(index, next_line[thread]++) << "lines of one thread keep their order";
  }
}

TEST_F(LoggerTest, FileSinkAppendsStampedLines) {
  const std::string path = temp_path("anno_port_logger_append.log");
  {
    std::ofstream earlier(path);
    earlier << "earlier content\n";
  }
  port::rt::ManualClock clock({1'700'000'000, 123});
  port::rt::set_clock(&clock);

  auto sink = tkb::make_file_log_sink(path);
  ASSERT_NE(sink, nullptr);
  tkb::set_log_sink(sink, tkb::log_level::warning);
  tkb::log("ANNO", tkb::log_level::info, "[A::b] below the level");
  tkb::log("ANNO", tkb::log_level::warning, "[A::b] first {E}secret{/E}");
  clock.step(1);
  tkb::log("PORT", tkb::log_level::error, "[C::d] second");
  tkb::reset_log_sink();
  sink.reset();

  std::istringstream content(read_file(path));
  std::string line;
  ASSERT_TRUE(std::getline(content, line));
  EXPECT_EQ(line, "earlier content");
  const std::regex stamp_first(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.123 W ANNO \[A::b\] first \*\*\*)");
  ASSERT_TRUE(std::getline(content, line));
  EXPECT_TRUE(std::regex_match(line, stamp_first)) << line;
  const std::regex stamp_second(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.124 E PORT \[C::d\] second)");
  ASSERT_TRUE(std::getline(content, line));
  EXPECT_TRUE(std::regex_match(line, stamp_second)) << line;
  EXPECT_FALSE(std::getline(content, line));
  std::remove(path.c_str());
}

TEST_F(LoggerTest, FileSinkCannotOpenAMissingDirectory) {
  EXPECT_EQ(tkb::make_file_log_sink(::testing::TempDir() + "no_such_dir/x/anno.log"), nullptr);
}

}  // namespace
