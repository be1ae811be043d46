// Received bytes that are no PDU, arriving in a flood: the host's log gets the first few reasons
// and then a count, not a line or two per PDU.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/view/anno_remote_view_impl.h"
#include "port/test/port_test.h"
#include "port/tkb/logger.h"

namespace {

class RemoteViewFloodTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    tkb::limit_log_repeats(true);  // as in a host
    view = std::make_unique<CAnnoRemoteViewImpl>(settings);
  }

  void TearDown() override {
    view.reset();
    PortTest::TearDown();
  }

  // Garbage of a length that varies, so the lines differ in their values but not their kind.
  uint32_t ReceiveGarbage(uint32_t index) {
    const std::vector<uint8_t> bytes(3 + index % 40, static_cast<uint8_t>(0x16 + index));
    return view->OnRecvData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  size_t Warnings() {
    size_t count = 0;
    for (const tkb::log_line& line : logs().lines()) {
      if (line.level >= tkb::log_level::warning) ++count;
    }
    return count;
  }

  CAnnoAppSettings settings;
  std::unique_ptr<CAnnoRemoteViewImpl> view;
};

TEST_F(RemoteViewFloodTest, GarbageLogsTheFirstFewReasonsThenACount) {
  constexpr uint32_t kPdus = 1000;
  for (uint32_t i = 0; i < kPdus; ++i) ASSERT_EQ(ReceiveGarbage(i), 1u);
  const size_t shown = Warnings();
  EXPECT_GT(shown, 0u);
  EXPECT_LE(shown, 2u * tkb::kLogRepeatBurst) << logs().text();

  advance(tkb::kLogRepeatIntervalMs);
  ASSERT_EQ(ReceiveGarbage(kPdus), 1u);
  EXPECT_TRUE(logs().contains("[CAnnoPduFactory::CreateFromBytes] repeated " +
                              std::to_string(kPdus - tkb::kLogRepeatBurst) + " times in 5.0 s"))
      << logs().text();
  EXPECT_LE(Warnings(), 3u * tkb::kLogRepeatBurst);
}

}  // namespace
