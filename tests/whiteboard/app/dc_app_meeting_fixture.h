// Two engines made through AnnoEngineCreate on one board: each host's fake sink runs the identity
// cipher and forwards its packets to the stand-in service over RTP (one connection per engine on
// the session's channel), and the service's packets for a connection go to that engine's
// ReceiveWhiteboardData. The whiteboard applications are the real ones over the recording parts.
// The board (DCAppMeeting) serves the tests' fixture and the full-path benchmark alike.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/simple_buffer_pool.h"
#include "host/wbservice/wb_standin_rtp_service.h"
#include "port/rt/main_queue.h"
#include "port/test/fake_host_sink.h"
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

  // While on, the packets the service sends this side's host are kept instead of handed on.
  void Withhold(bool on) { withholding = on; }
  std::vector<std::vector<uint8_t>> TakeWithheld() { return std::exchange(withheld, {}); }
  // Hands packets to the engine as the host's network would; the engine's answers.
  std::vector<uint32_t> Hand(const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<uint32_t> answers;
    for (const auto& packet : packets) {
      answers.push_back(base->ReceiveWhiteboardData(packet.data(), static_cast<uint32_t>(packet.size())));
    }
    return answers;
  }
  size_t SentPackets() const {
    return sink.count(port::test::kPacketInterface, port::test::packet_op::kSendPacket);
  }
  // The SDK client's document, as the application handed it to its document.
  std::shared_ptr<wbsdk::data::CWBDoc> SdkDocument() const {
    return parts.doc != nullptr
               ? std::dynamic_pointer_cast<wbsdk::data::CWBDoc>(parts.doc->SDKDocument())
               : nullptr;
  }
  wbsdk::CWBSDKClient* SdkClient() const {
    return parts.doc != nullptr ? parts.doc->SDKClient() : nullptr;
  }

  const uint32_t id;
  RecordingDCAppParts parts;  // outlives the application made of it
  DataEventRecorder changes;  // what the SDK client's registry reported; outlives the client
  port::test::FakeHostSink sink;
  AnnoEngine* engine = nullptr;
  AnnoBase* base = nullptr;
  uint32_t connection = 0;
  CDCApp* app = nullptr;  // while its whiteboard runs (read for the waits only)
  // Main thread: what the service made of each packet the sink sent.
  std::vector<wbservice::WBStandInRtpService::PacketResult> forwarded;
  bool withholding = false;
  std::vector<std::vector<uint8_t>> withheld;
};

// A page and a scribble on it, as ids (0 when they could not be made).
struct DrawnStroke {
  uint64_t page_id = 0;
  uint64_t stroke_id = 0;
};

// The network and the two engines (ids 5 and 6) on it. Made, used and destroyed on the main
// thread while the main queue is attached and the process clock is a manual one, so that the
// applications' clocks tick only when stepped.
class DCAppMeeting {
 public:
  DCAppMeeting() : network_(std::make_unique<wbservice::WBStandInRtpService>()) {
    ok_ = EnsureEngineWorker() != nullptr && Connect(a) && Connect(b);
  }
  // The engines go while the network still takes their packets; what the network still has for
  // them finds no engine.
  ~DCAppMeeting() {
    for (MeetingSide* side : {&b, &a}) {
      side->app = nullptr;
      if (side->base != nullptr) side->base->Release();
      side->base = nullptr;
      if (side->engine != nullptr) side->engine->Release();
      side->engine = nullptr;
    }
    port::rt::MainQueue::instance().run_until_idle(1000);
    for (MeetingSide* side : {&b, &a}) side->sink.forward_packets(nullptr);
    network_.reset();
    port::rt::MainQueue::instance().run_until_idle(1000);
    SetDCAppPartsFactory(nullptr);
  }
  DCAppMeeting(const DCAppMeeting&) = delete;
  DCAppMeeting& operator=(const DCAppMeeting&) = delete;

  bool Ok() const { return ok_; }
  wbservice::WBStandInRtpService& Network() { return *network_; }

  // StartWhiteboard in mode 2 under the side's id, its application made of the side's parts.
  uint32_t StartWhiteboard(MeetingSide& side) {
    SetDCAppPartsFactory(&side.parts);
    tagAnnoCreateRecord record{};
    record.mode = kAnnoModeWhiteboard;
    record.user_id = side.id;
    uint32_t flags = 0;
    const uint32_t result = side.base->StartWhiteboard(&record, &flags);
    SetDCAppPartsFactory(nullptr);
    side.app = side.parts.view != nullptr ? dynamic_cast<CDCApp*>(side.parts.view->AppObserver())
                                          : nullptr;
    if (side.app != nullptr && side.app->SdkClient() != nullptr) {
      side.app->SdkClient()->GetWBData()->AddDocObserver(&side.changes);
    }
    return result;
  }
  uint32_t StopWhiteboard(MeetingSide& side) {
    side.app = nullptr;
    return side.base->StopWhiteboard();
  }
  uint32_t Join(MeetingSide& side, const std::string& account, const std::string& name) {
    JoinRequest join(kMeetingChannel, kMeetingDocId, account, name);
    return side.base->JoinWhiteboardDoc(join.Bytes());
  }

  // Both whiteboards started and joined to the document, the service's answers taken.
  bool StartAndJoinBoth() {
    return StartWhiteboard(a) == 0 && StartWhiteboard(b) == 0 && a.app != nullptr &&
           b.app != nullptr && Join(a, "u-5", "Ann") == 0 && Join(b, "u-6", "Bo") == 0 &&
           Settle() && network_->Service().Users(kMeetingDocId).size() == 2 &&
           a.SdkDocument() != nullptr && b.SdkDocument() != nullptr;
  }

  // Waits, through the service's Settle, until nothing is in flight anywhere: no packet in a
  // channel, on the engine worker or on the main queue. Settle's last round may let marshalled
  // packets into an engine's channel after it has waited on that channel, so once it returns the
  // channels and the worker are waited on again, and it runs again while that left the main
  // queue something. False when a wait outlasts the failsafe.
  bool Settle() {
    tkb::thread_wrapper_t* const worker = EngineWorker();
    for (;;) {
      const std::vector<CAnnoRtpCommunicator*> hosts = RunningCommunicators();
      if (!network_->Settle(hosts, kMeetingFailsafe)) return false;
      for (CAnnoRtpCommunicator* host : hosts) {
        if (!host->RecvChannel()->WaitForAcceptedPackets(kMeetingFailsafe)) return false;
      }
      if (!worker->wait_idle(kFailsafeMs)) return false;
      if (port::rt::MainQueue::instance().pending() == 0) return true;
    }
  }

  // Lets the packets handed to the side's engine through its worker and receive channel without
  // running the main queue, where its messages then wait.
  bool SettleBelowTheMainQueue(MeetingSide& side) {
    tkb::thread_wrapper_t* const worker = EngineWorker();
    return side.app != nullptr && worker->wait_idle(kFailsafeMs) &&
           side.app->Communicator()->RecvChannel()->WaitForAcceptedPackets(kMeetingFailsafe) &&
           worker->wait_idle(kFailsafeMs);
  }

  // A change in the side's SDK document, in its client's context, committed as one operation;
  // the application's clock sends it. False without a joined document.
  template <typename Change>
  bool Edit(MeetingSide& side, Change&& change) {
    const std::shared_ptr<wbsdk::data::CWBDoc> document = side.SdkDocument();
    if (document == nullptr) return false;
    wbsdk::ScopedWBSdkContext scope(side.SdkClient()->Context());
    change(*document);
    document->CommitOperations();
    return true;
  }

  // A new page, shown, with a scribble of the points on it.
  DrawnStroke DrawStroke(MeetingSide& side, const std::vector<wbsdk::data::WBObjPoint>& points) {
    DrawnStroke drawn;
    Edit(side, [&](wbsdk::data::CWBDoc& document) {
      std::shared_ptr<wbsdk::data::IWBPage> face;
      if (document.CreateAndAddPage(face) != 0) return;
      const auto page = std::dynamic_pointer_cast<wbsdk::data::CWBPage>(face);
      document.SetActivePage(page->GetID());
      drawn = {page->GetID(), AddScribble(*page, points)};
    });
    return drawn;
  }
  // A scribble of the points on a page the side's document holds; its id (0 for none).
  uint64_t AddStroke(MeetingSide& side, uint64_t page_id,
                     const std::vector<wbsdk::data::WBObjPoint>& points) {
    uint64_t id = 0;
    Edit(side, [&](wbsdk::data::CWBDoc& document) {
      std::shared_ptr<wbsdk::data::IWBPage> face;
      if (document.GetPageByID(page_id, face) != 0) return;
      const auto page = std::dynamic_pointer_cast<wbsdk::data::CWBPage>(face);
      if (page != nullptr) id = AddScribble(*page, points);
    });
    return id;
  }

  // Points along a zigzag: count of them.
  static std::vector<wbsdk::data::WBObjPoint> Zigzag(int count) {
    std::vector<wbsdk::data::WBObjPoint> points;
    for (int i = 0; i < count; ++i) {
      points.push_back({static_cast<float>(i) * 1.5f, static_cast<float>(i % 7) * 3.25f});
    }
    return points;
  }

  MeetingSide a{5};
  MeetingSide b{6};

 private:
  static constexpr int kFailsafeMs = static_cast<int>(kMeetingFailsafe.count());

  // In the document's context: the scribble's id, 0 when it could not be made.
  static uint64_t AddScribble(wbsdk::data::CWBPage& page,
                              const std::vector<wbsdk::data::WBObjPoint>& points) {
    const auto stroke = std::dynamic_pointer_cast<wbsdk::data::CWBObj>(
        wbsdk::data::WBDataFactory::CreateWBObj(kScribbleObjType));
    if (stroke == nullptr || stroke->QueryScribble() == nullptr) return 0;
    stroke->QueryScribble()->SetPoints(points);
    page.AddObj(stroke);
    return stroke->GetID();
  }

  bool Connect(MeetingSide& side) {
    if (AnnoEngineCreate(&side.engine) != 0 || side.engine->GetAnnoBase(&side.base) != 0) {
      return false;
    }
    side.sink.use_identity_cipher(true);
    side.connection = network_->Connect(kMeetingChannel, [&side](const uint8_t* packet,
                                                                 uint32_t length) {
      if (side.withholding) {
        side.withheld.emplace_back(packet, packet + length);
      } else if (side.base != nullptr) {
        side.base->ReceiveWhiteboardData(packet, length);
      }
    });
    side.sink.forward_packets([this, &side](uint32_t channel, const uint8_t* bytes, uint32_t length) {
      side.forwarded.push_back(network_->FromHost(side.connection, channel, bytes, length));
    });
    return side.connection != 0 && side.base->SetSink(&side.sink) == 0;
  }

  std::vector<CAnnoRtpCommunicator*> RunningCommunicators() {
    std::vector<CAnnoRtpCommunicator*> running;
    for (const MeetingSide* side : {&a, &b}) {
      if (side->app != nullptr && side->app->Communicator() != nullptr &&
          side->app->Communicator()->RecvChannel() != nullptr) {
        running.push_back(side->app->Communicator());
      }
    }
    return running;
  }

  std::unique_ptr<wbservice::WBStandInRtpService> network_;
  bool ok_ = false;
};

class DCAppMeetingTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    SetAnnoAppFactory(nullptr);
    buffers_before_ = Whiteboard::BuffersOutOfAllPools();
    meeting_ = std::make_unique<DCAppMeeting>();
    ASSERT_TRUE(meeting_->Ok());
  }
  void TearDown() override {
    meeting_.reset();
    pump();
    PortTest::TearDown();
  }

  MeetingSide& a() { return meeting_->a; }
  MeetingSide& b() { return meeting_->b; }
  void Settle() { ASSERT_TRUE(meeting_->Settle()); }

  WbAppTestContext context_;
  int32_t buffers_before_ = 0;
  std::unique_ptr<DCAppMeeting> meeting_;
};

}  // namespace dc_app_test
