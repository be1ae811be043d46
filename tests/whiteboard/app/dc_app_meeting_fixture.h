// Two engines made through AnnoEngineCreate on one board: each host's fake sink runs the identity
// cipher and forwards its packets to the stand-in service over RTP (one connection per engine on
// the session's channel), and the service's packets for a connection go to that engine's
// ReceiveWhiteboardData. The whiteboard applications are the real ones over the recording parts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/simple_buffer_pool.h"
#include "host/wbservice/wb_standin_rtp_service.h"
#include "port/rt/main_queue.h"
#include "port/test/fake_host_sink.h"
#include "tests/engine/meeting_fixture.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_page.h"

namespace dc_app_test {

inline constexpr uint32_t kMeetingChannel = 7;
inline constexpr char kMeetingDocId[] = "doc-1";
inline constexpr uint32_t kScribbleObjType = 6;
inline constexpr std::chrono::milliseconds kMeetingFailsafe{10000};

// One participant's engine as its host holds it, with the recording parts its whiteboard
// application is made of and the host's end of the network.
struct MeetingSide {
  explicit MeetingSide(uint32_t app_id) : id(app_id) {}
  MeetingSide(const MeetingSide&) = delete;
  MeetingSide& operator=(const MeetingSide&) = delete;

  // Every packet the service sends this side's host from now on, until false.
  void Withhold(bool on) { withholding = on; }
  std::vector<std::vector<uint8_t>> TakeWithheld() { return std::exchange(withheld, {}); }
  // Hands packets to the engine as the host's network thread would; the engine's answers.
  std::vector<uint32_t> Hand(const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<uint32_t> answers;
    for (const auto& packet : packets) {
      answers.push_back(engine.base->ReceiveWhiteboardData(packet.data(),
                                                           static_cast<uint32_t>(packet.size())));
    }
    return answers;
  }
  size_t SentPackets() const {
    return sink.count(port::test::kPacketInterface, port::test::packet_op::kSendPacket);
  }
  // The document of the SDK client, as the application handed it to its document.
  std::shared_ptr<wbsdk::data::CWBDoc> SdkDocument() const {
    return parts.doc != nullptr
               ? std::dynamic_pointer_cast<wbsdk::data::CWBDoc>(parts.doc->sdk_document)
               : nullptr;
  }

  const uint32_t id;
  RecordingDCAppParts parts;  // outlives the application made of it
  port::test::FakeHostSink sink;
  anno_test::MeetingEngine engine;
  uint32_t connection = 0;
  CDCApp* app = nullptr;  // while its whiteboard runs (read for the waits only)
  // Main thread: what the service made of each packet the sink sent.
  std::vector<wbservice::WBStandInRtpService::PacketResult> forwarded;
  bool withholding = false;
  std::vector<std::vector<uint8_t>> withheld;
};

// A page and a scribble on it, as ids.
struct DrawnStroke {
  uint64_t page_id = 0;
  uint64_t stroke_id = 0;
};

class DCAppMeetingTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ASSERT_NE(EnsureEngineWorker(), nullptr);
    SetAnnoAppFactory(nullptr);
    buffers_before_ = Whiteboard::BuffersOutOfAllPools();
    network_ = std::make_unique<wbservice::WBStandInRtpService>();
    ConnectSide(a_);
    ConnectSide(b_);
  }

  void TearDown() override {
    // The engines go while the network still takes their packets; what the network still has
    // for them finds no engine.
    for (MeetingSide* side : {&b_, &a_}) {
      side->app = nullptr;
      EXPECT_TRUE(side->engine.Release());
    }
    pump();
    for (MeetingSide* side : {&b_, &a_}) side->sink.forward_packets(nullptr);
    network_.reset();
    pump();
    SetDCAppPartsFactory(nullptr);
    PortTest::TearDown();
  }

  void ConnectSide(MeetingSide& side) {
    side.engine.Create();
    side.sink.use_identity_cipher(true);
    side.connection = network_->Connect(kMeetingChannel, [&side](const uint8_t* packet,
                                                                 uint32_t length) {
      if (side.withholding) {
        side.withheld.emplace_back(packet, packet + length);
      } else if (side.engine.base != nullptr) {
        side.engine.base->ReceiveWhiteboardData(packet, length);
      }
    });
    ASSERT_NE(side.connection, 0u);
    side.sink.forward_packets([this, &side](uint32_t channel, const uint8_t* bytes, uint32_t length) {
      side.forwarded.push_back(network_->FromHost(side.connection, channel, bytes, length));
    });
    ASSERT_EQ(side.engine.base->SetSink(&side.sink), 0u);
  }

  // StartWhiteboard in mode 2 under the side's id, its application made of the side's parts.
  uint32_t StartWhiteboard(MeetingSide& side) {
    SetDCAppPartsFactory(&side.parts);
    tagAnnoCreateRecord record{};
    record.mode = kAnnoModeWhiteboard;
    record.user_id = side.id;
    uint32_t flags = 0;
    const uint32_t result = side.engine.base->StartWhiteboard(&record, &flags);
    SetDCAppPartsFactory(nullptr);
    side.app = side.parts.view != nullptr
                   ? dynamic_cast<CDCApp*>(side.parts.view->app_observer)
                   : nullptr;
    return result;
  }

  uint32_t StopWhiteboard(MeetingSide& side) {
    side.app = nullptr;
    return side.engine.base->StopWhiteboard();
  }

  uint32_t Join(MeetingSide& side, const std::string& account, const std::string& name) {
    JoinRequest join(kMeetingChannel, kMeetingDocId, account, name);
    return side.engine.base->JoinWhiteboardDoc(join.Bytes());
  }

  // Both whiteboards started and joined to the document, the service's answers taken.
  void StartAndJoinBoth() {
    ASSERT_EQ(StartWhiteboard(a_), 0u);
    ASSERT_EQ(StartWhiteboard(b_), 0u);
    ASSERT_NE(a_.app, nullptr);
    ASSERT_NE(b_.app, nullptr);
    ASSERT_EQ(Join(a_, "u-5", "Ann"), 0u);
    ASSERT_EQ(Join(b_, "u-6", "Bo"), 0u);
    Settle();
    ASSERT_EQ(network_->Service().Users(kMeetingDocId).size(), 2u);
    ASSERT_NE(a_.SdkDocument(), nullptr);
    ASSERT_NE(b_.SdkDocument(), nullptr);
  }

  // Waits, through the service's Settle, until nothing is in flight anywhere: no packet in a
  // channel, on the engine worker or on the main queue. Settle's last round may let marshalled
  // packets into an engine's channel after it has waited on that channel, so once it returns the
  // channels and the worker are waited on again, and it runs again while that left the main
  // queue something.
  void Settle() {
    tkb::thread_wrapper_t* const worker = EngineWorker();
    port::rt::MainQueue& queue = port::rt::MainQueue::instance();
    for (;;) {
      const std::vector<CAnnoRtpCommunicator*> hosts = RunningCommunicators();
      ASSERT_TRUE(network_->Settle(hosts, kMeetingFailsafe));
      for (CAnnoRtpCommunicator* host : hosts) {
        ASSERT_TRUE(host->RecvChannel()->WaitForAcceptedPackets(kMeetingFailsafe));
      }
      ASSERT_TRUE(worker->wait_idle(static_cast<int>(kMeetingFailsafe.count())));
      if (queue.pending() == 0) return;
    }
  }

  // Lets the packets handed to the side's engine through its worker and receive channel without
  // running the main queue, where its messages then wait.
  void SettleBelowTheMainQueue(MeetingSide& side) {
    tkb::thread_wrapper_t* const worker = EngineWorker();
    ASSERT_NE(side.app, nullptr);
    ASSERT_TRUE(worker->wait_idle(static_cast<int>(kMeetingFailsafe.count())));
    ASSERT_TRUE(side.app->Communicator()->RecvChannel()->WaitForAcceptedPackets(kMeetingFailsafe));
    ASSERT_TRUE(worker->wait_idle(static_cast<int>(kMeetingFailsafe.count())));
  }

  std::vector<CAnnoRtpCommunicator*> RunningCommunicators() const {
    std::vector<CAnnoRtpCommunicator*> running;
    for (const MeetingSide* side : {&a_, &b_}) {
      if (side->app != nullptr && side->app->Communicator() != nullptr &&
          side->app->Communicator()->RecvChannel() != nullptr) {
        running.push_back(side->app->Communicator());
      }
    }
    return running;
  }

  // A change in the side's SDK document, in its context, committed as one operation; the
  // application's clock sends it.
  template <typename Change>
  void Edit(MeetingSide& side, Change&& change) {
    const std::shared_ptr<wbsdk::data::CWBDoc> document = side.SdkDocument();
    ASSERT_NE(document, nullptr);
    wbsdk::ScopedWBSdkContext scope(side.parts.doc->sdk_client->Context());
    change(*document);
    document->CommitOperations();
  }

  // A new page, shown, with a scribble of the points on it.
  DrawnStroke DrawStroke(MeetingSide& side, const std::vector<wbsdk::data::WBObjPoint>& points) {
    DrawnStroke drawn;
    Edit(side, [&](wbsdk::data::CWBDoc& document) {
      std::shared_ptr<wbsdk::data::IWBPage> face;
      ASSERT_EQ(document.CreateAndAddPage(face), 0u);
      const auto page = std::dynamic_pointer_cast<wbsdk::data::CWBPage>(face);
      ASSERT_NE(page, nullptr);
      drawn.page_id = page->GetID();
      document.SetActivePage(drawn.page_id);
      const auto stroke = std::dynamic_pointer_cast<wbsdk::data::CWBObj>(
          wbsdk::data::WBDataFactory::CreateWBObj(kScribbleObjType));
      ASSERT_NE(stroke, nullptr);
      ASSERT_NE(stroke->QueryScribble(), nullptr);
      stroke->QueryScribble()->SetPoints(points);
      page->AddObj(stroke);
      drawn.stroke_id = stroke->GetID();
    });
    return drawn;
  }

  // Points along a zigzag: count of them.
  static std::vector<wbsdk::data::WBObjPoint> Zigzag(int count) {
    std::vector<wbsdk::data::WBObjPoint> points;
    for (int i = 0; i < count; ++i) {
      points.push_back({static_cast<float>(i) * 1.5f, static_cast<float>(i % 7) * 3.25f});
    }
    return points;
  }

  WbAppTestContext context_;
  int32_t buffers_before_ = 0;
  std::unique_ptr<wbservice::WBStandInRtpService> network_;
  MeetingSide a_{5};
  MeetingSide b_{6};
};

}  // namespace dc_app_test
