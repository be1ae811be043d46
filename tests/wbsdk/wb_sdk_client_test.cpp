// The SDK client facade: how it wires its parts, what its entry points answer, and that each
// client keeps its own SDK context.
#include "wbsdk/src/wb_sdk_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_test_element.h"
#include "tests/wbsdk/sync/wb_sync_test_support.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk {
namespace {

using data::test::CapturingLogger;

using RecordingComm = test::RecordingTransport;

// Fixture that owns one client made through the factory functions, with a recording transport and
// a capturing logger behind it. The destructor body runs before the members are destroyed, so the
// client is gone before the transport and logger it was given.
class WBSDKClientTest : public ::testing::Test {
 protected:
  ~WBSDKClientTest() override { DestroyWBSDKClient(client_); }

  static bool Logged(const CapturingLogger& logger, const std::string& text) {
    for (const auto& [level, line] : logger.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Reads the sending flag through the setter, which hands back the old value. The call itself
  // leaves sending on, so a second call shows only what happened since the first.
  bool SendingOn() {
    bool previous = false;
    client_->SetSendLocalEvents(true, previous);
    return previous;
  }
  std::shared_ptr<data::CWBDoc> OpenDoc(const std::string& id) {
    data::DocMeta_s meta;
    meta.doc_id = id;
    std::shared_ptr<data::IWBDoc> doc;
    EXPECT_EQ(client_->CreateDocument(meta, doc), 0u);
    return std::dynamic_pointer_cast<data::CWBDoc>(doc);
  }

  WBSdkContext test_context_;  // a fresh current context, never in client mode
  ScopedWBSdkContext scope_{test_context_};
  CapturingLogger logger_;
  RecordingComm comm_;
  // Declared last because members are initialised in declaration order: the transport and logger
  // must exist when their addresses are passed.
  CWBSDKClient* client_ = CreateWBSDKClient(&comm_, nullptr, nullptr, nullptr, &logger_);
};

TEST_F(WBSDKClientTest, LoadPagePackageAnswersZeroWhateverTheRegistryAnswers) {
  const char bytes[] = {1, 2, 3};
  EXPECT_EQ(client_->LoadPagePackage(bytes, sizeof bytes, false), 0u);
  EXPECT_TRUE(SendingOn());
  // The pointer is the same as before. The zero length alone turns the answer into 2 and logs the
  // line.
  EXPECT_EQ(client_->LoadPagePackage(bytes, 0, false), 2u);
  EXPECT_TRUE(Logged(logger_, "[CWBSDKClient::LoadPagePackage] empty package"));
  EXPECT_TRUE(SendingOn());
}

TEST_F(WBSDKClientTest, UnsupportedAndEmptyAnswers) {
  EXPECT_EQ(client_->Unsupported1(), 5u);
  EXPECT_EQ(client_->Unsupported2(), 5u);
  EXPECT_EQ(client_->GetServiceFirstAttachment(), nullptr);
  EXPECT_EQ(client_->GetServiceSecondAttachment(), nullptr);
  EXPECT_EQ(client_->CloseDocumentOf(nullptr), 2u);
  WBSDKSettings settings;
  // A value put in first, so that the check shows GetSettings writing the default over it.
  settings.doc_size_threshold = 1;
  client_->GetSettings(settings);
  EXPECT_EQ(settings.doc_size_threshold, WBSDKSettings{}.doc_size_threshold);
}

TEST_F(WBSDKClientTest, ALocalChangeTravelsOnFlushAndClosingFlushesFirst) {
  auto doc = OpenDoc("doc-1");
  ASSERT_TRUE(doc);
  std::string local;
  EXPECT_EQ(client_->GetLocalDocID(local), 0u);
  EXPECT_EQ(local, "doc-1");
  {
    // The fixture made its own context current, so the page is created under the client's context
    // for the length of this block.
    ScopedWBSdkContext scope(client_->Context());
    std::shared_ptr<data::IWBPage> page;
    ASSERT_EQ(doc->CreateAndAddPage(page), 0u);
  }
  // Creating a page only queues the change. No FlushBuffers follows, so the message found after
  // CloseDocument was sent by the close itself.
  EXPECT_TRUE(comm_.sent.empty());
  EXPECT_EQ(client_->CloseDocument("doc-1"), 0u);
  ASSERT_FALSE(comm_.sent.empty());
  const proto::WBMessage sent = comm_.Parsed(0);
  EXPECT_EQ(sent.data_event().doc_id(), "doc-1");
  auto* sync = dynamic_cast<sync::CWBSyncClient*>(client_->GetSyncClient());
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(sync->TrackedDocCount(), 0u);
  EXPECT_NE(client_->GetLocalDocID(local), 0u);
}

TEST_F(WBSDKClientTest, UserEventsReachTheTransportThroughTheSyncClient) {
  OpenDoc("doc-1");
  user::UserInfo_s me;
  me.user_index = 3;
  me.user_name = "me";
  EXPECT_EQ(client_->GetUserClient()->Join(me, "account", 0), 0u);
  EXPECT_EQ(client_->FlushBuffers(), 0u);
  // Comparing the whole vector pins both facts: one send, and its flag true.
  ASSERT_EQ(comm_.flags, (std::vector<bool>{true}));
}

TEST_F(WBSDKClientTest, EachClientLogsAndCountsInItsOwnContext) {
  CapturingLogger other_logger;
  CWBSDKClient* other = CreateWBSDKClient(nullptr, nullptr, nullptr, nullptr, &other_logger);
  other->LoadPagePackage(nullptr, 0, false);
  EXPECT_TRUE(Logged(other_logger, "empty package"));
  EXPECT_FALSE(Logged(logger_, "empty package"));
  EXPECT_TRUE(client_->Context().IsClientMode());
  EXPECT_TRUE(other->Context().IsClientMode());
  // Creating two clients leaves the fixture's context current, and that one is not in client mode.
  EXPECT_FALSE(CurrentContext().IsClientMode());
  DestroyWBSDKClient(other);
  // Destroying a null client is accepted.
  DestroyWBSDKClient(nullptr);
}

}  // namespace
}  // namespace wbsdk
