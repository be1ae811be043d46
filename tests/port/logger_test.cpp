// The logger: masking of secret values, the memory and file sinks, level filtering, formatting
// of long text, and the limit on warnings and errors repeated in a flood.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "port/rt/clock.h"
#include "port/tkb/logger.h"

namespace {

// Leaves the process with the default sink whatever the test installed.
class LoggerTest : public ::testing::Test {
 protected:
  // The clock first: a test's clock may already be gone.
  void TearDown() override {
    // FileSinkAppendsStampedLines installs a clock from its own stack, which is destroyed before
    // TearDown runs. Dropping that pointer first keeps the sink reset, which may need the time to
    // write held counts, from reading a dead object.
    port::rt::set_clock(nullptr);
    tkb::reset_log_sink();
  }

  // The caller shares ownership of the sink with the logger, so its lines can still be read after
  // another sink has been installed.
  std::shared_ptr<tkb::memory_log_sink> capture(tkb::log_level min_level) {
    auto memory = std::make_shared<tkb::memory_log_sink>();
    tkb::set_log_sink(memory, min_level);
    return memory;
  }
};

// A file that cannot be opened gives an empty string, so a caller sees the failure as missing
// lines.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Removes what an earlier run may have left, since the file sink appends and old lines would shift
// the expected ones.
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

// Calls the masking function directly, without a sink. An open mark without a close hides the rest
// of the text, so a cut-off line cannot show part of a value, and a second open inside a value is
// hidden with it. Marks must match exactly, in upper case and with both braces.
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
  // Each line is rendered as level letter, logger name and text, with a newline between lines and
  // none at the end.
  EXPECT_EQ(memory->text(), "I ANNO [A::b] started\nE PORT [C::d] failed");
  EXPECT_TRUE(memory->contains("[C::d] failed"));
  // The search covers the rendered line, level letter and logger included, not the message text
  // alone.
  EXPECT_TRUE(memory->contains("E PORT"));
  EXPECT_FALSE(memory->contains("too detailed"));

  memory->clear();
  EXPECT_TRUE(memory->lines().empty());
  EXPECT_EQ(memory->text(), "");
}

TEST_F(LoggerTest, SecretsNeverReachTheSink) {
  auto memory = capture(tkb::log_level::debug);
  tkb::log("ANNO", tkb::log_level::warning, "[A::b] user {E}alice{/E}");
  // The value arrives through a format argument, so masking has to work on the formatted text; the
  // id after the closing mark must survive.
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
  // The first call emptied the memory but left the sink installed, so the line logged next is kept
  // as usual.
  EXPECT_EQ(memory->take_text(), "");
  tkb::log("ANNO", tkb::log_level::info, "three");
  EXPECT_EQ(memory->text(), "I ANNO three");
}

TEST_F(LoggerTest, NullSinkDropsEverything) {
  auto memory = capture(tkb::log_level::debug);
  // The level is the lowest used here and the lines are errors, so it is the missing sink that
  // drops them. The earlier memory sink stays empty because it was replaced, not kept alongside.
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
  // The sink after a reset is told apart by type as well as by identity: it is neither the
  // captured object nor another memory sink.
  EXPECT_EQ(std::dynamic_pointer_cast<tkb::memory_log_sink>(current), nullptr);
}

TEST_F(LoggerTest, NullLoggerNameAndFormatAreHarmless) {
  auto memory = capture(tkb::log_level::debug);
  tkb::log(nullptr, tkb::log_level::info, "anonymous");
  // A null format leaves no line, while the null logger name above is kept as an empty name; hence
  // one line in all.
  vlog_info(nullptr);
  const auto lines = memory->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].logger, "");
  EXPECT_EQ(lines[0].text, "anonymous");
}

TEST_F(LoggerTest, LogfFormatsTextOfAnyLength) {
  auto memory = capture(tkb::log_level::debug);
  const std::string long_value(100'000, 'x');
  // The text after the long value is compared too, so cutting the line at some buffer size would
  // fail the test.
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
    // The thread number is captured by value because the loop goes on changing its variable while
    // the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesEach; ++i) {
        // Info lines are exempt from the limit on repeats, so the expected 800 lines are not
        // thinned out.
        tkb::logf("ANNO", tkb::log_level::info, "thread %d line %d", t, i);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const auto lines = memory->lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  // Holds the next index expected from each thread. Threads may interleave in any way, but each
  // one's own lines must arrive as 0, 1, 2 and so on.
  std::vector<int> next_line(kThreads, 0);
  for (const auto& line : lines) {
    int thread = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(line.text.c_str(), "thread %d line %d", &thread, &index), 2);
    // These two range checks stop the test before a bad number is used as an index into next_line.
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    EXPECT_EQ(index, next_line[thread]++) << "lines of one thread keep their order";
  }
}

TEST_F(LoggerTest, FileSinkAppendsStampedLines) {
  const std::string path = temp_path("anno_port_logger_append.log");
  {
    // The inner block closes this stream, so the earlier line is on disk before the sink opens the
    // same file.
    std::ofstream earlier(path);
    earlier << "earlier content\n";
  }
  // The clock starts at a second count plus 123 ms, and step counts in milliseconds, so the two
  // stamps end in .123 and .124.
  port::rt::ManualClock clock({1'700'000'000, 123});
  port::rt::set_clock(&clock);

  auto sink = tkb::make_file_log_sink(path);
  ASSERT_NE(sink, nullptr);
  tkb::set_log_sink(sink, tkb::log_level::warning);
  tkb::log("ANNO", tkb::log_level::info, "[A::b] below the level");
  tkb::log("ANNO", tkb::log_level::warning, "[A::b] first {E}secret{/E}");
  clock.step(1);
  tkb::log("PORT", tkb::log_level::error, "[C::d] second");
  // The logger and this test both own the sink. Both let go before the file is read, so that the
  // sink can be destroyed and its output is complete.
  tkb::reset_log_sink();
  sink.reset();

  std::istringstream content(read_file(path));
  std::string line;
  ASSERT_TRUE(std::getline(content, line));
  EXPECT_EQ(line, "earlier content");
  // The pattern fixes the milliseconds, level, logger and masked text but leaves the date and time
  // of day open.
  const std::regex stamp_first(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.123 W ANNO \[A::b\] first \*\*\*)");
  ASSERT_TRUE(std::getline(content, line));
  EXPECT_TRUE(std::regex_match(line, stamp_first)) << line;
  const std::regex stamp_second(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.124 E PORT \[C::d\] second)");
  ASSERT_TRUE(std::getline(content, line));
  EXPECT_TRUE(std::regex_match(line, stamp_second)) << line;
  // Nothing follows the second stamped line, which also shows that the info line below the level
  // was not written.
  EXPECT_FALSE(std::getline(content, line));
  std::remove(path.c_str());
}

TEST_F(LoggerTest, FileSinkCannotOpenAMissingDirectory) {
  // The sink does not create missing folders; it reports the failure as null.
  EXPECT_EQ(tkb::make_file_log_sink(::testing::TempDir() + "no_such_dir/x/anno.log"), nullptr);
}

// ---- Repeated warnings and errors ---------------------------------------------------------------

// A flood of one warning (as hostile received bytes cause) on a clock the test steps.
class RepeatedLogTest : public LoggerTest {
 protected:
  void SetUp() override {
    // The clock goes in before the sink, so times the logger reads from the capture onwards come
    // from clock_.
    port::rt::set_clock(&clock_);
    memory_ = capture(tkb::log_level::debug);
  }

  // Sizes run from first_size to first_size + count − 1, so the texts differ from line to line.
  // The tests rely on the logger still treating them as one kind of message.
  static void warn_no_pdu(int count, int first_size = 0) {
    for (int i = 0; i < count; ++i) {
      tkb::logf("ANNO", tkb::log_level::warning,
                "[CAnnoPduFactory::CreateFromBytes] %d received bytes from {E}%s{/E} are no PDU",
                first_size + i, "alice");
    }
  }

  // Returns the messages without logger name or level, in the order they were logged.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& line : memory_->lines()) out.push_back(line.text);
    return out;
  }

  // The count a summary line reports, or -1 when the line is none.
  static long long summarised(const std::string& text) {
    long long count = -1;
    // Looks for the words right after the bracketed tag. For example, "[A::b] repeated 95 times in
    // 5.0 s" gives 95, while "[A::b] stopped" has no match and gives -1, which no real count can
    // equal.
    const size_t at = text.find("] repeated ");
    if (at == std::string::npos) return -1;
    if (std::sscanf(text.c_str() + at, "] repeated %lld times", &count) != 1) return -1;
    return count;
  }

  // As a member it outlives TearDown, which takes it out of use before it is destroyed. It starts
  // at 0 and moves when a test steps it.
  port::rt::ManualClock clock_;
  port::rt::ManualClock earlier_clock_;  // at 0, behind clock_ once that has moved
  // Held here so that a test can read the lines even after it has given the logger a different
  // sink.
  std::shared_ptr<tkb::memory_log_sink> memory_;
};

TEST_F(RepeatedLogTest, AFloodShowsTheFirstFewThenOneCountAfterTheInterval) {
  warn_no_pdu(1000);
  const int burst = tkb::kLogRepeatBurst;
  ASSERT_EQ(memory_->lines().size(), static_cast<size_t>(burst)) << memory_->text();
  // Sizes start at 0, so the last line shown from the burst carries burst − 1.
  EXPECT_EQ(texts().back(),
            "[CAnnoPduFactory::CreateFromBytes] " + std::to_string(burst - 1) +
                " received bytes from *** are no PDU");

  // Nothing more until the interval has passed, however many arrive.
  clock_.step(tkb::kLogRepeatIntervalMs - 1);
  warn_no_pdu(10);
  EXPECT_EQ(memory_->lines().size(), static_cast<size_t>(burst));

  // This last millisecond makes the time exactly equal to the interval, which already counts as
  // passed.
  clock_.step(1);
  warn_no_pdu(1);
  const auto lines = memory_->lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(burst) + 1) << memory_->text();
  EXPECT_EQ(lines.back().logger, "ANNO");
  EXPECT_EQ(lines.back().level, tkb::log_level::warning);
  // The count is 1000 + 10 less the burst already shown. The warning that triggered the summary is
  // not in it; it is held for the next count. The sample text at the end is that of the last line
  // shown, and again masked.
  EXPECT_EQ(lines.back().text,
            "[CAnnoPduFactory::CreateFromBytes] repeated " + std::to_string(1010 - burst) +
                " times in 5.0 s (not shown): " + std::to_string(burst - 1) +
                " received bytes from *** are no PDU");
  EXPECT_FALSE(memory_->contains("alice"));
}

TEST_F(RepeatedLogTest, OtherLinesStillAppearAtOnceAndCarryTheDueCount) {
  warn_no_pdu(100);
  tkb::log("ANNO", tkb::log_level::error, "[CAnnoApp::Start] no canvas window");
  tkb::logf("ANNO", tkb::log_level::warning, "[CAnnoPduFactory::CreateReceived] no PDU class "
            "carries type 0x%x", 0x9999u);
  // The tag is the same as the flood's, but the logger and text differ, so this line counts as
  // another kind and appears at once.
  tkb::log("PORT", tkb::log_level::warning, "[CAnnoPduFactory::CreateFromBytes] from the port");
  ASSERT_EQ(memory_->lines().size(), static_cast<size_t>(tkb::kLogRepeatBurst) + 3);
  EXPECT_EQ(texts().back(), "[CAnnoPduFactory::CreateFromBytes] from the port");

  // The flood stops; the next line of any kind after the interval brings its count first.
  clock_.step(tkb::kLogRepeatIntervalMs + 2000);
  // Even an info line of another logger message brings out the overdue count, which is written
  // before it and so stands second to last.
  tkb::log("ANNO", tkb::log_level::info, "[CAnnoApp::Stop] stopped");
  const auto all = texts();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(summarised(all[all.size() - 2]), 100 - tkb::kLogRepeatBurst) << memory_->text();
  // The summary gives the time that really passed, 5000 + 2000 ms, not the nominal interval.
  EXPECT_NE(all[all.size() - 2].find("in 7.0 s"), std::string::npos) << all[all.size() - 2];
  EXPECT_EQ(all.back(), "[CAnnoApp::Stop] stopped");
}

TEST_F(RepeatedLogTest, AContinuingFloodIsCountedEveryIntervalAndNothingIsLost) {
  // One warning every 10 ms for 23 s.
  constexpr int kSteps = 2300;
  // The step number is passed as the size, so no two texts are alike. Step 500 falls at 5 s and
  // brings out 500 less the burst; steps 1000, 1500 and 2000 bring out 500 each, and the last 300
  // wait for the change of sink.
  for (int i = 0; i < kSteps; ++i) {
    warn_no_pdu(1, i);
    clock_.step(10);
  }
  // A new sink takes over; the old one first gets the count still due.
  tkb::set_log_sink(std::make_shared<tkb::memory_log_sink>(), tkb::log_level::debug);

  long long shown = 0;
  long long counted = 0;
  int summaries = 0;
  for (const std::string& text : texts()) {
    const long long count = summarised(text);
    if (count < 0) {
      ++shown;
    } else {
      counted += count;
      ++summaries;
    }
  }
  EXPECT_EQ(shown, tkb::kLogRepeatBurst);
  // Each warning is either shown or counted once, so the two sums must add up to the number sent.
  EXPECT_EQ(shown + counted, kSteps);
  EXPECT_EQ(summaries, 5) << memory_->text();  // at 5, 10, 15 and 20 s, and the rest at the end
}

TEST_F(RepeatedLogTest, AKindThatWentQuietStartsAfresh) {
  warn_no_pdu(tkb::kLogRepeatBurst);
  clock_.step(tkb::kLogRepeatIntervalMs);
  // The first burst was shown whole and nothing was held back, so after the interval the kind gets
  // a full new burst and no summary line comes between.
  warn_no_pdu(tkb::kLogRepeatBurst);
  EXPECT_EQ(memory_->lines().size(), 2u * tkb::kLogRepeatBurst) << memory_->text();
}

struct LevelCase {
  const char* name;
  tkb::log_level level;
  size_t kept;  // of 50 lines
};

// Debug and info lines are asked for by whoever reads them in full; they are never held back.
TEST_F(RepeatedLogTest, WarningsAndErrorsAreHeldBackDebugAndInfoNever) {
  const LevelCase cases[] = {
      {"debug", tkb::log_level::debug, 50},
      {"info", tkb::log_level::info, 50},
      {"warning", tkb::log_level::warning, tkb::kLogRepeatBurst},
      {"error", tkb::log_level::error, tkb::kLogRepeatBurst},
  };
  for (const LevelCase& c : cases) {
    memory_->clear();
    // The same text is used at each level while the clock stands still. Errors still get their own
    // burst after the 50 warnings, so the level is part of what makes a kind.
    for (int i = 0; i < 50; ++i) tkb::log("ANNO", c.level, "[CAnnoLocalView::OnTimer] tick");
    EXPECT_EQ(memory_->lines().size(), c.kept) << c.name;
  }
}

TEST_F(RepeatedLogTest, ReplacingTheClockWritesTheHeldCountsAtOnce) {
  // Moves ahead so that the other clock, at 0, lies 60 s in the past. Elapsed time would then be
  // −60,000 ms and would not reach the interval for a long while, leaving the count stuck if the
  // logger merely compared times.
  clock_.step(60'000);
  warn_no_pdu(20);
  port::rt::set_clock(&earlier_clock_);
  // This line follows the change of clock, and the held count must stand before it without any
  // interval having passed.
  tkb::log("ANNO", tkb::log_level::info, "[CAnnoApp::Stop] stopped");
  const auto all = texts();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(summarised(all[all.size() - 2]), 20 - tkb::kLogRepeatBurst) << memory_->text();
  // And the kind starts afresh on the new clock.
  warn_no_pdu(1);
  EXPECT_EQ(summarised(texts().back()), -1);
  // Exactly one line was added: the warning itself, with no second summary beside it.
  EXPECT_EQ(memory_->lines().size(), all.size() + 1);
}

TEST_F(RepeatedLogTest, ANewSinkStartsWithNothingHeldBack) {
  warn_no_pdu(50);
  auto fresh = capture(tkb::log_level::debug);
  // The clock has not moved since the flood, so the old state would still hold this warning back;
  // on the new sink it is shown at once, and without a count from the old one.
  warn_no_pdu(1);
  ASSERT_EQ(fresh->lines().size(), 1u);
  EXPECT_EQ(summarised(fresh->lines()[0].text), -1);
}

}  // namespace
