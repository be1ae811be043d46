// The whiteboard SDK client: the one object through which the whiteboard application uses the
// SDK. It owns the document registry, the sync client, the user client and the service
// component, wires them to each other, and holds the SDK context that it makes current for each
// of its entry points (several clients can then live in one process).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/service/wb_service.h"
#include "wbsdk/src/sync/wb_sdk_settings.h"
#include "wbsdk/src/sync/wb_sync_client.h"
#include "wbsdk/src/user/wb_user_client.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace wbsdk::util {
class IWBSdkLogger;
}

namespace wbsdk {

// The application's transport: the session face carries the whiteboard messages.
class IWBCommWrapper : public sync::IWBSync_SessionWrapper, public service::IWBService_WebWrapper {};

class IWBSDKClient : public sync::IWBSessionSink, public service::IWBWebSink {
 public:
  // Results.
  static constexpr uint32_t kOk = 0;
  static constexpr uint32_t kNoSync = 1;
  static constexpr uint32_t kMissing = 2;
  static constexpr uint32_t kUnsupported = 5;

  virtual uint32_t FlushBuffers() = 0;
  virtual uint32_t SetCommWrapper(IWBCommWrapper* transport) = 0;
  virtual uint32_t Unsupported1() { return kUnsupported; }
  virtual uint32_t Unsupported2() { return kUnsupported; }
  virtual uint32_t CreateDocument(const data::DocMeta_s& meta,
                                  std::shared_ptr<data::IWBDoc>& doc) = 0;
  virtual uint32_t CloseDocument(const std::string& doc_id) = 0;
  virtual uint32_t CloseDocumentOf(const std::shared_ptr<data::IWBDoc>& doc) = 0;
  virtual uint32_t CloseDocuments() = 0;
  virtual data::IWBData* GetData() = 0;
  virtual user::IWBUserClient* GetUserClient() = 0;
  virtual void AddDocObserver(data::IWBDocObserver* observer) = 0;
  virtual void SetServiceObserver(service::IWBServiceObserver* observer) = 0;
  virtual uint32_t LoadPagePackage(const void* data, uint64_t size, bool flag) = 0;
  virtual service::IWBServiceAttachment* GetServiceFirstAttachment() = 0;
  virtual service::IWBServiceAttachment* GetServiceSecondAttachment() = 0;
};

class IWBSDKClientInternal : public IWBSDKClient {
 public:
  virtual data::CWBData* GetWBData() = 0;
  virtual sync::IWBSync* GetSyncClient() = 0;
  virtual service::IWBService* GetService() = 0;
  virtual user::IWBUserClient* GetUserClientRef() = 0;
  virtual void GetSettings(WBSDKSettings& settings) = 0;
};

class CWBSDKClient final : public IWBSDKClientInternal,
                           public sync::IWBSyncOwner,
                           public user::IWBUserClientOwner,
                           public data::IWBSDKClientLink {
 public:
  // The logger serves this client's context from the start; null logs nothing.
  explicit CWBSDKClient(util::IWBSdkLogger* logger = nullptr);
  ~CWBSDKClient() override;
  CWBSDKClient(const CWBSDKClient&) = delete;
  CWBSDKClient& operator=(const CWBSDKClient&) = delete;

  uint32_t FlushBuffers() override;
  uint32_t SetCommWrapper(IWBCommWrapper* transport) override;
  uint32_t CreateDocument(const data::DocMeta_s& meta,
                          std::shared_ptr<data::IWBDoc>& doc) override;
  uint32_t CloseDocument(const std::string& doc_id) override;
  uint32_t CloseDocumentOf(const std::shared_ptr<data::IWBDoc>& doc) override;
  uint32_t CloseDocuments() override;
  data::IWBData* GetData() override { return GetWBData(); }
  user::IWBUserClient* GetUserClient() override { return users_.get(); }
  void AddDocObserver(data::IWBDocObserver* observer) override;
  void SetServiceObserver(service::IWBServiceObserver* observer) override;
  // 0 whatever the registry makes of the package (its own failures are logged there); 2 for
  // an empty package or no registry; 1 without sync client.
  uint32_t LoadPagePackage(const void* data, uint64_t size, bool flag) override;
  service::IWBServiceAttachment* GetServiceFirstAttachment() override;
  service::IWBServiceAttachment* GetServiceSecondAttachment() override;
  data::CWBData* GetWBData() override { return data_.get(); }
  sync::IWBSync* GetSyncClient() override { return sync_.get(); }
  service::IWBService* GetService() override { return service_.get(); }
  user::IWBUserClient* GetUserClientRef() override { return users_.get(); }
  void GetSettings(WBSDKSettings& settings) override { settings = settings_; }
  void OnRecvWBMessage(uint32_t sender_id, const void* data, uint32_t size,
                       uint64_t recv_time) override;
  void OnRecvWebMessage() override;

  // The user client's door: the first open document and the sync client's buffer.
  uint32_t GetLocalDocID(std::string& doc_id) override;
  bool PushOutgoing(std::unique_ptr<proto::WBMessage> message) override;
  // The registry's door: the switch of local-event sending.
  uint32_t SetSendLocalEvents(bool send, bool& previous) override;

  // The context every entry point makes current.
  WBSdkContext& Context() { return context_; }

 private:
  WBSdkContext context_;
  IWBCommWrapper* transport_ = nullptr;  // not owned
  std::unique_ptr<sync::CWBSyncClient> sync_;
  std::unique_ptr<user::IWBUserClient> users_;
  std::unique_ptr<data::CWBData> data_;
  std::unique_ptr<service::CWBService> service_;
  WBSDKSettings settings_;
};

// The logger serves the new client's context; null logs nothing.
CWBSDKClient* CreateWBSDKClient(IWBCommWrapper* transport, data::IWBDocObserver* doc_observer,
                                service::IWBServiceObserver* service_observer,
                                user::IWBUserObserver* user_observer, util::IWBSdkLogger* logger);
void DestroyWBSDKClient(CWBSDKClient* client);

}  // namespace wbsdk
