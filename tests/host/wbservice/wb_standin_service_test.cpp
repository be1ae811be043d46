// Three SDK clients joined to one stand-in service: a stroke drawn by one reaches the other two
// in the service's order, its echo comes back to the one that drew it and is recognised, and a
// refusal rolls the drawer's stroke back.
#include "host/wbservice/wb_standin_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/wb_sdk_client.h"

namespace wbservice {
namespace {

using wbsdk::CWBSDKClient;
using wbsdk::ScopedWBSdkContext;
using wbsdk::proto::WBMessage;
namespace data = wbsdk::data;

constexpr uint32_t kScribble = 6;
constexpr uint32_t kAddObj = 2;

class SizeLimits : public data::IWBDocObserver {
 public:
  void OnDocumentEvent(const std::shared_ptr<data::CWBData_Event>&) override {}
  void OnDocSizeLimit(uint64_t value) override { limits.push_back(value); }
  std::vector<uint64_t> limits;
};

// One participant: an SDK client whose transport is a connection to the service, and the data
// events it received.
struct Participant : wbsdk::IWBCommWrapper {
  Participant(WBStandInService& service, uint32_t user_index) : service(service) {
    client = wbsdk::CreateWBSDKClient(this, &limits, nullptr, nullptr, nullptr);
    connection = service.Connect([this](const std::string& bytes) {
      WBMessage message;
      if (message.ParseFromString(bytes) && message.has_data_event()) received.push_back(message);
      client->OnRecvWBMessage(0, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    });
    data::DocMeta_s meta;
    meta.doc_id = "doc-1";
    std::shared_ptr<data::IWBDoc> face;
    client->CreateDocument(meta, face);
    doc = std::dynamic_pointer_cast<data::CWBDoc>(face);
    {
      ScopedWBSdkContext scope(client->Context());
      wbsdk::sync::SetMyUserIndex(user_index);
    }
    wbsdk::user::UserInfo_s me;
    me.user_index = user_index;
    client->GetUserClient()->Join(me, "account", 0);
    client->FlushBuffers();
  }
  ~Participant() override { wbsdk::DestroyWBSDKClient(client); }

  uint32_t SendWBMessage(const void* bytes, uint32_t size, bool) override {
    service.Receive(connection, bytes, size);
    return 0;
  }
  // A stroke on a new page, sent.
  uint64_t DrawStroke() {
    uint64_t id = 0;
    {
      ScopedWBSdkContext scope(client->Context());
      std::shared_ptr<data::IWBPage> face;
      doc->CreateAndAddPage(face);
      auto page = std::dynamic_pointer_cast<data::CWBPage>(face);
      doc->SetActivePage(page->GetID());  // strokes are drawn on the page shown
      auto stroke = std::dynamic_pointer_cast<data::CWBObj>(data::WBDataFactory::CreateWBObj(kScribble));
      page->AddObj(stroke);
      doc->CommitOperations();
      id = stroke->GetID();
    }
    client->FlushBuffers();
    return id;
  }
  size_t Pending() {
    return dynamic_cast<wbsdk::sync::CWBSyncClient&>(*client->GetSyncClient()).PendingCount("doc-1");
  }
  bool Holds(uint64_t id) {
    ScopedWBSdkContext scope(client->Context());
    std::shared_ptr<data::IWBElement> element;
    return client->GetWBData()->GetElement(id, element) == 0 && element;
  }

  WBStandInService& service;
  SizeLimits limits;
  CWBSDKClient* client = nullptr;
  uint32_t connection = 0;
  std::shared_ptr<data::CWBDoc> doc;
  std::vector<WBMessage> received;
};

bool CarriesObject(const WBMessage& message, uint64_t id) {
  if (message.data_event().data_event_type() != kAddObj) return false;
  for (const auto& element : message.data_event().elements()) {
    if (element.id() == id) return true;
  }
  return false;
}

class WBStandInServiceTest : public ::testing::Test {
 protected:
  WBStandInService service_;
  Participant a_{service_, 11};
  Participant b_{service_, 12};
  Participant c_{service_, 13};
};

TEST_F(WBStandInServiceTest, AStrokeOfOneReachesTheOtherTwoInOneOrder) {
  const uint64_t stroke = a_.DrawStroke();
  ASSERT_GT(a_.Pending(), 0u);
  service_.Pump();
  ASSERT_FALSE(b_.received.empty());
  ASSERT_EQ(b_.received.size(), c_.received.size());
  bool seen = false;
  for (size_t i = 0; i < b_.received.size(); ++i) {
    EXPECT_EQ(b_.received[i].SerializeAsString(), c_.received[i].SerializeAsString());
    EXPECT_EQ(b_.received[i].header().sender_index(), 11u);
    EXPECT_EQ(b_.received[i].header().status_code(), 200u);
    seen |= CarriesObject(b_.received[i], stroke);
  }
  EXPECT_TRUE(seen);
  // The drawer got the same messages back, as echoes, and recognised each.
  ASSERT_EQ(a_.received.size(), b_.received.size());
  for (size_t i = 0; i < a_.received.size(); ++i) {
    EXPECT_EQ(a_.received[i].header().msg_uid(), b_.received[i].header().msg_uid());
  }
  EXPECT_EQ(a_.Pending(), 0u);
  EXPECT_TRUE(a_.Holds(stroke));
  EXPECT_EQ(service_.AcceptedEvents("doc-1"), a_.received.size());
}

TEST_F(WBStandInServiceTest, ALateJoinerHearsTheDocumentFirst) {
  a_.DrawStroke();
  service_.Pump();
  Participant late(service_, 14);
  service_.Pump();
  EXPECT_EQ(late.received.size(), service_.AcceptedEvents("doc-1"));
}

TEST_F(WBStandInServiceTest, ARefusedStrokeIsRolledBackAtTheDrawerOnly) {
  service_.RefuseNext(a_.connection, kAddObj, 413, 777);
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  EXPECT_EQ(a_.limits.limits, (std::vector<uint64_t>{777}));
  EXPECT_FALSE(a_.Holds(stroke));
  for (const auto& message : b_.received) EXPECT_FALSE(CarriesObject(message, stroke));
  EXPECT_EQ(a_.Pending(), 0u);
}

}  // namespace
}  // namespace wbservice
