// The utility framework's set-up calls: each is counted and its arguments kept.
#include <gtest/gtest.h>

#include "port/tkb/util.h"

namespace {

// Checks that util_init and register_logger return 0 and that last_util_calls gives back their
// arguments. Counts are compared with a snapshot taken first, so the test holds whatever calls ran
// earlier in the process.
TEST(UtilCalls, UtilInitAndRegisterLoggerAreRecorded) {
  const tkb::util_calls before = tkb::last_util_calls();

  EXPECT_EQ(util_init(21, 0, 0, "log", 41943040, 99), 0);
  tkb::util_calls calls = tkb::last_util_calls();
  EXPECT_EQ(calls.util_init_count, before.util_init_count + 1);
  EXPECT_EQ(calls.register_logger_count, before.register_logger_count);
  EXPECT_EQ(calls.module_id, 21);
  EXPECT_EQ(calls.log_dir, "log");
  EXPECT_EQ(calls.max_log_bytes, 41943040);
  EXPECT_EQ(calls.max_log_files, 99);

  EXPECT_EQ(register_logger(21, "ANNO", 31, 0, 3), 0);
  calls = tkb::last_util_calls();
  EXPECT_EQ(calls.register_logger_count, before.register_logger_count + 1);
  EXPECT_EQ(calls.logger_name, "ANNO");
  EXPECT_EQ(calls.level_mask, 31);
  EXPECT_EQ(calls.min_level, 3);
  EXPECT_EQ(calls.log_dir, "log") << "register_logger leaves util_init's arguments";
}

TEST(UtilCalls, NullTextIsKeptAsEmpty) {
  // Null is a valid argument for both texts and must read back as an empty string, not as text
  // kept from an earlier call.
  util_init(1, 0, 0, nullptr, 0, 0);
  register_logger(1, nullptr, 0, 0, 0);
  const tkb::util_calls calls = tkb::last_util_calls();
  EXPECT_EQ(calls.log_dir, "");
  EXPECT_EQ(calls.logger_name, "");
}

}  // namespace
