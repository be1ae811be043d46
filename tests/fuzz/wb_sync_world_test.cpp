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

// Inputs the fuzzer found, minimised.
TEST(WBSyncWorldTest, FoundInputsKeepTheInvariants) {
  const std::string inputs[] = {
      // A shape added on the second page, then a peer's add on the first page of an object
      // under the shape's id.
      std::string(
          "\x5e\x00\x00\x00\x8b\x00\x0a\x16\x08\xf6\x97\xd2\x09\x18\x09\x2a"
          "\x0d\x50\x65\x65\x72\x31\x30\x30\x30\x30\x30\x30\x30\x30\x32\x71"
          "\x0a\x05\x64\x6f\x63\x2d\x31\x11\x00\x00\x02\x10\x00\x00\x07\x00"
          "\x18\x02\x22\x5d\x09\x00\x00\x07\x22\x84\x80\x3f\x00\x12\x05\x25"
          "\x02\x00\x00\x00\x12\x0b\x08\x01\x29\x00\x00\x0c\x10\x00\x00\x07"
          "\x00\x12\x0b\x08\x06\x29\x00\x00\x02\x10\x00\x00\x07\x00\x12\x07"
          "\x08\x13\x25\x5d\x00\x00\x00\x12\x18\x08\x16\x7a\x14\x15\x00\x00"
          "\x80\x3f\x1d\x00\x00\x80\x3f\x25\x00\x00\xb4\x42\x2d\x00\x00\x16"
          "\x43\x12\x0e\x08\x1a\x72\x0a\x0d\x00\x00\x80\x3f\x15\x00\x00\x84"
          "\x80\x3f",
          146),
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(RunWBSyncInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()), "");
  }
}

}  // namespace
}  // namespace anno_fuzz
