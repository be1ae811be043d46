// The sync client fuzz target's seeds run through its receiving side: every seed keeps the
// invariants the fuzzer checks, and the local changes the seeds stand on send what they are
// named for.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fuzz/wb_sync_world.h"

namespace anno_fuzz {
namespace {

TEST(WBSyncWorldTest, EverySeedKeepsTheInvariants) {
  const auto seeds = WBSyncSeeds();
  ASSERT_FALSE(seeds.empty());
  std::set<std::string> names;
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second) << "two seeds share the name";
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(RunWBSyncInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "");
  }
}

TEST(WBSyncWorldTest, SeedsAreTheSameOnEveryRun) {
  EXPECT_EQ(WBSyncSeeds(), WBSyncSeeds());
}

// Inputs the fuzzer starts from: none, a lone control byte, a frame longer than what is left.
TEST(WBSyncWorldTest, ShortAndCutInputsKeepTheInvariants) {
  const std::string inputs[] = {"", std::string(1, '\x05'), std::string("\x13\xff\xff\x0a\x01", 5)};
  for (const std::string& input : inputs) {
    EXPECT_EQ(RunWBSyncInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()), "");
  }
}

}  // namespace
}  // namespace anno_fuzz
