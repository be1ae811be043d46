// Two whiteboard applications joined to channel 7 exchange a change through a loopback that
// stands for the service: every packet one hands its host goes to the other's receive path with
// its SSRC made the channel id, as the service frames what it relays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/whiteboard/app/dc_app_fixture.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace dc_app_test {
namespace {

constexpr uint32_t kChannel = 7;
constexpr uint32_t kPeerId = 6;

class DCAppLoopbackTest : public DCAppTest {
 protected:
  void TearDown() override {
    peer_.reset();
    DCAppTest::TearDown();
  }

  CDCApp& StartPeer() {
    peer_ = std::make_unique<CDCApp>(WhiteboardSettings(kPeerId), port::rt::current_thread_id(),
                                     peer_parts_);
    peer_->SetObserver(&peer_observer_);
    EXPECT_EQ(peer_->StartRtpCommunicator(&peer_sink_, &peer_sink_, &peer_sink_), 0u);
    EXPECT_EQ(peer_->StartWhiteboard(), 0u);
    peer_->SdkClient()->GetWBData()->AddDocObserver(&peer_changes_);
    return *peer_;
  }

  // Hands every packet from one sink to the other application, as the service would relay it.
  static void Relay(IdentitySink& from, CDCApp& to) {
    for (IdentitySink::Packet& packet : from.TakePackets()) {
      ASSERT_EQ(packet.channel_id, kChannel);
      packet.bytes[8] = 0;
      packet.bytes[9] = 0;
      packet.bytes[10] = 0;
      packet.bytes[11] = static_cast<uint8_t>(kChannel);
      EXPECT_EQ(to.OnRtpData(packet.bytes.data(), static_cast<uint32_t>(packet.bytes.size())), 0u);
    }
  }

  RecordingDCAppParts peer_parts_;
  IdentitySink peer_sink_;
  RecordingObserver peer_observer_;
  DataEventRecorder peer_changes_;  // outlives the peer's SDK client
  std::unique_ptr<CDCApp> peer_;
};

TEST_F(DCAppLoopbackTest, APageMadeInOneDocumentReachesThePeersDocumentAfterATick) {
  CDCApp& app = StartApp();
  CDCApp& peer = StartPeer();
  JoinRequest join(kChannel, "doc-1", "u-5", "Ann");
  JoinRequest peer_join(kChannel, "doc-1", "u-6", "Bo");
  ASSERT_EQ(app.JoinDoc(join.Bytes()), 0u);
  ASSERT_EQ(peer.JoinDoc(peer_join.Bytes()), 0u);
  sink_.TakePackets();
  peer_sink_.TakePackets();

  auto document = DataDoc();
  ASSERT_NE(document, nullptr);
  uint64_t page_id = 0;
  {
    wbsdk::ScopedWBSdkContext scope(app.SdkClient()->Context());
    std::shared_ptr<wbsdk::data::IWBPage> page;
    ASSERT_EQ(document->CreateAndAddPage(page), 0u);
    page_id = std::dynamic_pointer_cast<wbsdk::data::CWBPage>(page)->GetID();
  }
  ASSERT_TRUE(sink_.TakePackets().empty());  // the change waits for the clock
  const size_t changes_before = peer_changes_.events.size();
  DocEventTap peer_tap(peer_parts_.view);
  peer_parts_.doc->SetObserver(&peer_tap);
  advance(CWbAppClock::kTickMs);
  Relay(sink_, peer);
  Settle(&peer);

  // The page and what its making changed in the document, each a message of its own.
  EXPECT_GE(peer.ReceivedCount(), 1u);
  const auto& changes = peer_changes_.events;
  ASSERT_GT(changes.size(), changes_before);
  EXPECT_TRUE(std::any_of(changes.begin() + static_cast<std::ptrdiff_t>(changes_before),
                          changes.end(), [](const auto& change) {
                            return change->type_ == wbsdk::data::WBDataEventType::kAddPage;
                          }));
  // The peer's document took the page: it counts as arrived and the view heard of it.
  EXPECT_EQ(peer_parts_.doc->LoadedPages().count(page_id), 1u);
  const auto& told = peer_tap.events;
  EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const DocEventTap::DocEvent& event) {
    return event.kind == kDCDocEventPageAdded && event.data.id == page_id;
  }));
  peer_parts_.doc->SetObserver(peer_parts_.view);
}

}  // namespace
}  // namespace dc_app_test
