/*
 * Builds the sync client, user client, document registry and service, in that order, and passes
 * the application's calls on to them. Construction stops at the first part that cannot be made and
 * leaves the later ones null, which is why the methods test a part before they use it. Changes in
 * documents reach the sync client as an observer of the registry, while received messages are
 * handed to it directly.
 */
#include "wbsdk/src/wb_sdk_client.h"

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "wbsdk/src/util/wb_thread_check.h"

// Every entry point runs on the whiteboard thread with this client's context current.
#define WB_SDK_ENTRY()                    \
  WB_ASSERT_WHITEBOARD_THREAD();          \
  ScopedWBSdkContext wb_sdk_scope_(context_)

namespace wbsdk {

using util::SdkLog;

namespace {
constexpr int kLogError = 3;
}  // namespace

CWBSDKClient::CWBSDKClient(util::IWBSdkLogger* logger) {
  // The logger is set before any part is made, so that a failure below is logged through it.
  context_.SetLogger(logger);
  WB_SDK_ENTRY();
  sync_ = sync::CreateWBSyncClient(nullptr);
  if (!sync_) {
    SdkLog(kLogError, "[CWBSDKClient::CWBSDKClient] failed to init CreateWBSyncClient");
    return;
  }
  sync_->SetSDKClient(this);
  users_ = user::CreateUserClient();
  if (!users_) {
    SdkLog(kLogError, "[CWBSDKClient::CWBSDKClient] failed to init CreateUserClient");
    return;
  }
  users_->SetSDKClient(this);
  data_ = data::CreateWBData();
  if (!data_) {
    SdkLog(kLogError, "[CWBSDKClient::CWBSDKClient] failed to init CreateWBData");
    return;
  }
  data_->SetSDKClient(this);
  service_ = service::CreateWBService();
  if (!service_) {
    SdkLog(kLogError, "[CWBSDKClient::CWBSDKClient] failed to init CreateWBService");
    return;
  }
  data_->AddDocObserver(sync_.get());
}

// The registry goes first because it was given a plain pointer to the sync client as its observer.
// The scope keeps this client's context current while the parts are torn down.
CWBSDKClient::~CWBSDKClient() {
  WB_SDK_ENTRY();
  data::DestroyWBData(std::move(data_));
  sync::ReleaseWBSyncClient(std::move(sync_));
  service::ReleaseWBService(std::move(service_));
  users_.reset();
}

uint32_t CWBSDKClient::FlushBuffers() {
  WB_SDK_ENTRY();
  if (!sync_) return kMissing;
  sync_->FlushBuffers();
  return kOk;
}

uint32_t CWBSDKClient::SetCommWrapper(IWBCommWrapper* transport) {
  WB_SDK_ENTRY();
  // Both users of the transport must exist before anything is stored, so a failed call leaves
  // neither of them with the new one. A null transport is passed on, which is how the application
  // detaches itself.
  if (!sync_ || !service_) return kMissing;
  transport_ = transport;
  sync_->SetSessionWrapper(transport);
  service_->SetWebWrapper(transport);
  return kOk;
}

uint32_t CWBSDKClient::CreateDocument(const data::DocMeta_s& meta,
                                      std::shared_ptr<data::IWBDoc>& doc) {
  WB_SDK_ENTRY();
  if (!data_) return kMissing;
  doc = data_->CreateWBDoc(meta);
  return kOk;
}

uint32_t CWBSDKClient::CloseDocument(const std::string& doc_id) {
  WB_SDK_ENTRY();
  if (!sync_) return kMissing;
  // Flushed while the document's sync state still exists; after the next line there is none left
  // to send from.
  sync_->FlushBuffers();
  sync_->ClearDocState(doc_id);
  if (!data_) {
    SdkLog(kLogError, "[CWBSDKClient::CloseDocument] data_ is nullptr");
    return kMissing;
  }
  return data_->CloseDoc(doc_id);
}

uint32_t CWBSDKClient::CloseDocumentOf(const std::shared_ptr<data::IWBDoc>& doc) {
  WB_SDK_ENTRY();
  // The cast gives null both for a null document and for another implementation of the interface,
  // so either ends as kMissing.
  auto held = std::dynamic_pointer_cast<data::CWBDoc>(doc);
  if (!held) return kMissing;
  std::string doc_id;
  held->GetDocID(doc_id);
  return CloseDocument(doc_id);
}

uint32_t CWBSDKClient::CloseDocuments() {
  WB_SDK_ENTRY();
  if (!sync_) return kMissing;
  sync_->FlushBuffers();
  sync_->ClearAllDocStates();
  if (!data_) {
    SdkLog(kLogError, "[CWBSDKClient::CloseDocuments] data_ is nullptr");
    return kMissing;
  }
  return data_->CloseAllDocs();
}

void CWBSDKClient::AddDocObserver(data::IWBDocObserver* observer) {
  WB_SDK_ENTRY();
  if (data_ && observer != nullptr) data_->AddDocObserver(observer);
}

void CWBSDKClient::SetServiceObserver(service::IWBServiceObserver* observer) {
  WB_SDK_ENTRY();
  if (service_) service_->SetServiceObserver(observer);
}

uint32_t CWBSDKClient::LoadPagePackage(const void* data, uint64_t size, bool flag) {
  WB_SDK_ENTRY();
  if (!data_ || size == 0) {
    SdkLog(kLogError, "[CWBSDKClient::LoadPagePackage] empty package");
    return kMissing;
  }
  if (!sync_) {
    SdkLog(kLogError, "[CWBSDKClient::LoadPagePackage] sync not found");
    return kNoSync;
  }
  // Local-event sending is off while the package loads, so that its content is not sent out as
  // local edits. The earlier state is kept in previous: if sending was already off, it stays off
  // afterwards.
  bool previous = true;
  const uint32_t switched = sync_->SetSendLocalEvents(false, previous);
  // Parsed once: the data model and the service's copy of the document load the same message.
  proto::WBArenaMessage parsed;
  // The sync client hears of the package only when the registry took it, as its page archive is
  // read from the message parsed there.
  if (data_->LoadPagePackage(data, size, flag, parsed.Message()) == 0) {
    sync_->OnPagePackageLoaded(parsed.Message().page_archive(), flag);
  }
  // Restored only if the switch above succeeded; otherwise previous may hold just its initial
  // true.
  if (switched == 0) sync_->SetSendLocalEvents(previous, previous);
  return kOk;
}

service::IWBServiceAttachment* CWBSDKClient::GetServiceFirstAttachment() {
  return service_ ? service_->GetFirstAttachment() : nullptr;
}

service::IWBServiceAttachment* CWBSDKClient::GetServiceSecondAttachment() {
  return service_ ? service_->GetSecondAttachment() : nullptr;
}

void CWBSDKClient::OnRecvWBMessage(uint32_t sender_id, const void* data, uint32_t size,
                                   uint64_t recv_time) {
  WB_SDK_ENTRY();
  if (sync_) sync_->OnRecvWBMessage(sender_id, data, size, recv_time);
}

void CWBSDKClient::OnRecvWebMessage() {
  WB_SDK_ENTRY();
  if (service_) service_->OnRecvWebMessage();
}

uint32_t CWBSDKClient::GetLocalDocID(std::string& doc_id) {
  WB_SDK_ENTRY();
  if (!data_) return kNoRegistry;
  return data_->GetFirstDocID(doc_id);
}

// The message is taken by value, so the caller has given it up even when false comes back.
bool CWBSDKClient::PushOutgoing(std::unique_ptr<proto::WBMessage> message) {
  WB_SDK_ENTRY();
  if (!sync_) return false;
  sync_->PushOutgoing(std::move(message));
  return true;
}

uint32_t CWBSDKClient::SetSendLocalEvents(bool send, bool& previous) {
  WB_SDK_ENTRY();
  // Without a sync client previous is left as the caller set it, so it may be used only after a
  // result of 0.
  return sync_ ? sync_->SetSendLocalEvents(send, previous) : 6;
}

// Returns a client even when one of its parts could not be made; the getters then give null for
// that part.
CWBSDKClient* CreateWBSDKClient(IWBCommWrapper* transport, data::IWBDocObserver* doc_observer,
                                service::IWBServiceObserver* service_observer,
                                user::IWBUserObserver* user_observer,
                                util::IWBSdkLogger* logger) {
  auto* client = new CWBSDKClient(logger);
  if (transport != nullptr) client->SetCommWrapper(transport);
  client->AddDocObserver(doc_observer);
  client->SetServiceObserver(service_observer);
  if (client->GetUserClientRef() != nullptr) {
    // The user client is called directly here, not through an entry point, so the context has to
    // be made current by hand.
    ScopedWBSdkContext scope(client->Context());
    client->GetUserClientRef()->SetUserObserver(user_observer);
  }
  return client;
}

void DestroyWBSDKClient(CWBSDKClient* client) { delete client; }

}  // namespace wbsdk
