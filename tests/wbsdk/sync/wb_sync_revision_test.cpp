// The document-size accounting: package sizes per page, their sum and the threshold check.
#include "wbsdk/src/sync/wb_sync_revision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace wbsdk::sync {
namespace {

class TestSettingsProvider : public IWBSDKSettingsProvider {
 public:
  void FillSettings(WBSDKSettings& settings) override {
    seen_defaults = settings.doc_size_threshold == 500000000u && settings.value_4 == 30u &&
                    settings.value_5 == 180u && settings.value_10 == 100u;
    if (threshold) settings.doc_size_threshold = *threshold;
  }
  std::optional<uint64_t> threshold;
  bool seen_defaults = false;
};

class SyncRevisionTest : public ::testing::Test {
 protected:
  SyncRevisionTest() { context_.SetLogger(&logger_); }

  void Export(uint64_t page, uint64_t size) {
    revision_.SetExportedPackage(page,
                                 std::make_shared<WBExportedPackage>(WBExportedPackage{size}));
  }
  bool Logged(const std::string& text) const {
    for (const auto& [level, line] : logger_.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  data::test::CapturingLogger logger_;
  WBSdkContext context_;
  ScopedWBSdkContext scope_{context_};
  TestSettingsProvider provider_;
  CWBSyncRevision revision_{&provider_};
};

TEST_F(SyncRevisionTest, AnswersByTheThreshold) {
  Export(1, 300000000);  // three fifths of the default threshold
  Export(2, 250000000);  // half of it
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(1, true), 0u);
  EXPECT_TRUE(provider_.seen_defaults);
  EXPECT_FALSE(Logged("exceeds the threshold"));
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(2, true), 8u);
  EXPECT_TRUE(Logged("[CWBSyncRevision::CheckDocSizeFull] doc size exceeds the threshold!! "
                     "doc_size = 550000000, threshold = 500000000"));
  EXPECT_EQ(revision_.DocSize(), 550000000u);
  // Adding a page again with the same package leaves the sum.
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(2, true), 8u);
  EXPECT_EQ(revision_.DocSize(), 550000000u);
  // Removing one brings it below again.
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(1, false), 0u);
  EXPECT_EQ(revision_.DocSize(), 250000000u);
}

TEST_F(SyncRevisionTest, ExactlyTheThresholdIsReached) {
  Export(1, 499999999);
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(1, true), 0u);
  Export(1, 500000000);
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(1, true), 8u);
  provider_.threshold = 0;  // every check then reports the threshold reached
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(1, false), 8u);
}

TEST_F(SyncRevisionTest, SizesBeyondFourGigabytesDoNotWrap) {
  // 3,000,000,000 + 1,400,000,000 wraps to 105,032,704 in 32 bits: the sum is kept whole.
  Export(1, 3000000000u);
  Export(2, 1400000000u);
  revision_.UpdateAndCheckDocSize(1, true);
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(2, true), 8u);
  EXPECT_EQ(revision_.DocSize(), 4400000000u);
  Export(3, (uint64_t{1} << 32) + 100);  // a package whose low 32 bits are small
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(3, true), 8u);
}

TEST_F(SyncRevisionTest, MissingPackageOrProvider) {
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(5, true), 3u);
  EXPECT_TRUE(Logged("[CWBSyncRevision::UpdateAndCheckDocSize] unexported package????"));
  revision_.SetExportedPackage(6, nullptr);
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(6, true), 2u);

  CWBSyncRevision without_provider(nullptr);
  without_provider.SetExportedPackage(
      1, std::make_shared<WBExportedPackage>(WBExportedPackage{10}));
  EXPECT_EQ(without_provider.UpdateAndCheckDocSize(1, true), 2u);
}

TEST_F(SyncRevisionTest, RemovePageForgetsThePage) {
  Export(1, 600000000);
  revision_.UpdateAndCheckDocSize(1, true);
  EXPECT_EQ(RemovePageRevision(&revision_, 1), 0u);
  EXPECT_EQ(revision_.DocSize(), 0u);
  // The package is gone as well: the page counts as never exported.
  EXPECT_EQ(revision_.UpdateAndCheckDocSize(1, true), 3u);
  // A page without package: the update answers 3, the removal still 0.
  EXPECT_EQ(revision_.RemovePage(9), 0u);
  EXPECT_EQ(RemovePageRevision(nullptr, 1), 3u);
}

}  // namespace
}  // namespace wbsdk::sync
