// CDCApp, the whiteboard application: it owns the SDK client, the 200 ms clock, the RTP
// communicator, the view, the document and the tool set of one whiteboard session, joins a
// document and carries every message to and from the service as RTP packets the host enciphers
// and sends. It is at once the SDK's transport and observer and the clock's host.
//
// Threads: everything but the received packets runs on the main queue (the engine forwards host
// calls there). A packet arrives on the engine worker (OnRtpData, checked and queued by the
// communicator there); a reassembled message comes back on the worker (OnRecvFromServer) and is
// posted to the main queue as a copy, which is dropped once the communicator has stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anno_app_base.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_id.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "whiteboard/app/dc_app_clock.h"
#include "whiteboard/app/dc_app_loading_transactions.h"
#include "whiteboard/app/dc_app_logger.h"
#include "whiteboard/app/dc_app_page_integrating_transaction.h"
#include "whiteboard/app/dc_app_page_loading.h"
#include "whiteboard/app/dc_app_parts.h"
#include "whiteboard/app/dc_app_request_ids.h"
#include "whiteboard/app/dc_app_user_cursors.h"

// The session settings the view, the tool set and the tools read.
using AnnoSessionSettings = CAnnoAppSettings;

class CDCApp final : public CAnnoWhiteboardApp,
                     public CAnnoId,
                     public CAnnoViewObserver,
                     public wbsdk::IWBCommWrapper,
                     public wbsdk::data::IWBDocObserver,
                     public wbsdk::service::IWBServiceObserver,
                     public wbsdk::user::IWBUserObserver,
                     public CAnnoRtpCommunicatorObserver,
                     public CWbAppClockHost {
 public:
  using CWbAppClock = ::CWbAppClock;
  using CWbAppLogger = ::CWbAppLogger;
  using CWbAsyncReqIdGenerator = ::CWbAsyncReqIdGenerator;
  using CWbLoadingTransaction = ::CWbLoadingTransaction;
  using CWbDocLoadingTransaction = ::CWbDocLoadingTransaction;
  using CWbDocJoiningTransaction = ::CWbDocJoiningTransaction;
  // Users: the step that waits for the first page once the privileges are granted.
  using CWbPageIntegratingTransaction = ::CWbPageIntegratingTransaction;

  // Host event codes the application reports.
  static constexpr uint32_t kHostEventStarted = 0;
  static constexpr uint32_t kHostEventStopped = 1;
  static constexpr uint32_t kHostEventCanvasWindow = 7;
  static constexpr uint32_t kHostEventJoining = 784;
  static constexpr uint32_t kHostEventRelayedMessage = 789;
  // Session flag of relay mode: only the view is built, received messages go to the host.
  static constexpr uint32_t kRelayModeFlag = 0x40;
  static constexpr uint64_t kNoPage = ~uint64_t{0};
  // Controller event 28 (a = the list's byte length, b = the address of this record): the
  // controller's recent tools (which the bundle's data of type 2 replaces), handed back to the
  // view's controller observer when a document is left.
  static constexpr uint32_t kControllerEventBridgeIds = 28;
  struct DCBridgeIdList {
    uint32_t byte_length = 0;
    const uint32_t* ids = nullptr;
  };

  // settings: the engine's copy of the host's start record; app_id its user id. parts must
  // outlive the application.
  CDCApp(const CAnnoAppSettings& settings, uint64_t creating_thread,
         CDCAppPartsFactory& parts = DCAppPartsFactory());
  // EndAnnotate and Uninit, then the clock, the SDK client and the communicator go.
  ~CDCApp() override;
  CDCApp(const CDCApp&) = delete;
  CDCApp& operator=(const CDCApp&) = delete;

  // ---- What tests and the engine read ----
  uint32_t AppId() const { return app_id_; }
  uint32_t ChannelId() const { return channel_id_; }
  uint32_t SentCount() const { return sent_count_; }
  uint32_t ReceivedCount() const { return received_count_; }
  uint64_t ExpectedPage() const { return expected_page_; }
  const std::string& DcsToken() const { return dcs_token_; }
  const std::string& ConnectionId() const { return connection_id_; }
  // The local user's record as the service last reported it.
  const wbsdk::user::UserInfo_s& OwnUser() const { return own_user_; }
  const AnnoSessionSettings& Settings() const { return settings_; }
  bool RelayMode() const;
  CDCView* View() const { return view_.get(); }
  CDCDoc* Document() const { return doc_.get(); }
  CAnnoToolSet* Tools() const { return tools_.get(); }
  wbsdk::CWBSDKClient* SdkClient() const { return sdk_client_.get(); }
  CWbAppClock* Clock() const { return clock_.get(); }
  CAnnoRtpCommunicator* Communicator() const { return communicator_.get(); }
  CWbAsyncReqIdGenerator& RequestIds() { return request_ids_; }
  // The default tool formats, each as controller event 4 to the view's controller observer
  // (OpenBridge sends them once the bridge is connected); 1 without view or observer.
  uint32_t SendDefaultToolFormats();

  // View event 33: while set, received packets are dropped before any check (answered 0).
  void SetReceivePaused(bool paused) { receive_paused_.store(paused); }
  bool ReceivePaused() const { return receive_paused_.load(); }

  // ---- CAnnoAppBase (and the view-observer face's first two operations) ----
  // A view event (0 to 46) turned into a host event or acted on (dc_app_view_events.cpp).
  uint32_t OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) override;
  uint32_t SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) override;
  // Operations 4 to 10 are the view-observer face's 2 to 8 without arguments: the host hands
  // nothing to fill, so those that need a record answer 1.
  uint32_t WhiteboardOp4() override { return ViewObserverOp2(0, 0); }
  uint32_t WhiteboardOp5() override { return ViewObserverOp3(0, 0); }
  uint32_t WhiteboardOp6() override { return ViewObserverOp4(0, 0); }
  uint32_t WhiteboardOp7() override { return ViewObserverOp5(0, 0); }
  uint32_t WhiteboardOp8() override { return ViewObserverOp6(0, 0); }
  uint32_t WhiteboardOp9() override { return ViewObserverOp7(0, 0); }
  uint32_t WhiteboardOp10() override { return ViewObserverOp8(0, 0); }
  uint32_t SetObserver(CAnnoAppObserver* observer) override;
  uint32_t RemoveObserver() override;
  uint32_t Start(const tagAnnoCreateRecord* record, uint32_t flags) override;
  uint32_t Stop() override;
  uint32_t Hide() override { return 1; }
  uint32_t Show() override { return 1; }
  uint32_t SetWindowFlag(bool flag) override;
  uint32_t SetPageBackground(uint32_t color, uint32_t a, uint32_t b, float opacity) override;
  uint32_t GetPageBackground(uint32_t* color, float* value) override;
  uint32_t SetCanvasFrame(const tagAnnoWindow* frame) override;
  uint32_t SetCanvasRect(const tagAnnoCanvasRect* rect) override;
  uint32_t Op22() override { return 0; }
  uint32_t SetTool(uint32_t tool_type, const tagAnnoRect* size,
                   const tagAnnoToolFormat* format) override;
  // UpdateToolFormat: one group of the tool's format, by the record's selector.
  uint32_t SetToolProperty(uint32_t tool_type, const tagAnnoToolProperty* property) override;
  uint32_t GetToolFormat(uint32_t tool_type, tagAnnoRect* size, tagAnnoToolFormat* format) override;
  uint32_t SelectTool(uint32_t tool_type, uint32_t* value) override;
  uint32_t GetCurrentToolType(uint32_t* out) override;
  uint32_t GetToolSubType(uint32_t tool_type, uint32_t* out) override;
  uint32_t Undo() override;
  uint32_t Redo() override;
  uint32_t DocCommand56() override;
  uint32_t DocCommand55() override;
  uint32_t RemoveUserAnnoObj(uint32_t, uint32_t) override { return 0; }
  uint32_t RemoveOthersAnnoObj(uint32_t, uint32_t) override { return 0; }
  uint32_t RemoveAllAnnoObj() override { return 0; }
  uint32_t ReceiveData(const uint8_t* bytes, uint32_t length) override;
  uint32_t SetUserName(const wchar_t*) override { return 0; }
  uint32_t GetUserName(std::wstring*) override { return 0; }
  uint32_t BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) override;
  uint32_t EndAnnotate() override;
  uint32_t Op41() override { return 0; }
  uint32_t MarkCanvasPlaced(uint64_t a, uint64_t b) override;
  uint32_t SetOptionBits(bool) override { return 0; }
  uint32_t SetAttendeeName(uint32_t, const std::wstring*) override { return 0; }
  uint32_t RenderAnnotations(void*, void*) override { return 0; }
  uint32_t AddPage() override;
  uint32_t RemovePage(uint32_t page) override;
  uint32_t PrevPage() override;
  uint32_t NextPage() override;
  uint32_t GotoPage(uint32_t page) override;
  uint32_t RenderPageImage(uint32_t, uint32_t*, uint32_t*, void*) override { return 0; }
  uint32_t RequestDraw() override { return 0; }
  uint32_t SetUserId(uint32_t user_id) override;
  uint32_t SetWindowTitle(const CAnnoTitleCopy* title) override;
  uint32_t SetShareRect(const uint8_t* record48) override;
  uint32_t StartRtpCommunicator(CAnnoHostNotifySink* encrypt, CAnnoRtpDecryptSink* decrypt,
                                CAnnoRtpPacketSink* packets) override;
  uint32_t StopRtpCommunicator() override;
  uint32_t StartWhiteboard() override;
  uint32_t StopWhiteboard() override;
  // join_record: a tagAnnoJoinRecord.
  uint32_t JoinDoc(const uint8_t* join_record) override;
  // LeaveDoc; the record is not read.
  uint32_t WhiteboardOp61(const uint8_t* join_record) override;
  uint32_t LoadDoc() override;
  uint32_t OpenBridge(const tagAnnoBridgeWindow* window) override;
  // OnImageResource; the record is a tagAnnoImageResourceAnswer.
  uint32_t WhiteboardOp64(void* answer) override;
  uint32_t OnRtpData(const uint8_t* bytes, uint32_t length) override;
  // OnPagePackage; the record is a tagAnnoPagePackageAnswer.
  uint32_t WhiteboardOp66(void* answer) override;
  uint32_t SetWhiteboardFlag(bool) override { return view_ != nullptr ? 0 : 1; }
  uint32_t StartCapturer() override;
  // Stop capture.
  uint32_t WhiteboardOp69() override;
  // Operation 70: see the asynchronous requests below.
  uint32_t OnAsyncResponse(void* response) override;
  // The record is a tagAnnoSaveRequest.
  uint32_t SaveToFile(void* request) override;
  // The controller's two bridge flags: option object operations 0 and 1.
  uint32_t WhiteboardOp72(bool flag) override;
  uint32_t WhiteboardOp73(bool flag) override;
  uint32_t SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size) override;
  // The capture parameter.
  uint32_t WhiteboardOp75(uint64_t first, uint64_t second) override;
  // SetViewport and GetViewport; the record is a tagAnnoViewport.
  uint32_t WhiteboardOp76(void* viewport) override;
  uint32_t WhiteboardOp77(void* viewport) override;
  uint32_t OnServerMessage(uint32_t channel_id, const uint8_t* bytes, uint32_t size) override;
  void WhiteboardOp79() override {}
  uint32_t Init(const tagAnnoCreateRecord* record, uint32_t flags, uint32_t second,
                uint32_t third) override;
  uint32_t Uninit() override;
  uint32_t ApplyCanvasFrame(const tagAnnoWindow* frame) override;
  uint32_t MakeCanvasFrame(const tagAnnoCanvasRect* rect, tagAnnoWindow* out) override;
  uint32_t MapToolSubType(uint32_t n) override;
  uint32_t IsAccessibilityTrusted(uint32_t*) override { return 0; }
  uint32_t ReportStarted() override;
  uint32_t ReportCanvasWindow() override;
  bool BeginAnnotateTookEffect(const tagAnnoCreateRecord* record) const override;

  // ---- CAnnoWhiteboardApp ----
  uint32_t SendToServer(const uint8_t* bytes, uint32_t length, uint32_t flag) override;
  uint32_t PushCapturedFrame(const tagAnnoBufferRecord&) override { return 1; }
  bool MayTearDownNow() const override;
  void StopSending() override;

  // ---- CDCApp's own primary operations ----
  uint32_t SendToServer(const uint8_t* bytes, uint32_t size);
  uint32_t LeaveDoc();
  // The loading outcome (0: loading finished) to the host as the loading report, then to the view,
  // the host's status and the user client's activity subscription; 1 when any is missing.
  uint32_t ReportLoadingResult(uint32_t code) override;

  // ---- Document and page loading (dc_app_page_loading.cpp) ----
  using CWbPackageDownloadingTransaction = ::CWbPackageDownloadingTransaction;
  using CWbLoadingExpectPageTransaction = ::CWbLoadingExpectPageTransaction;
  using CWbSwitchPageTransaction = ::CWbSwitchPageTransaction;
  static constexpr uint32_t kHostEventPageDownload = 772;
  // A page is asked for at most this many times while the document stays open.
  static constexpr size_t kMaxPageDownloads = 3;
  // One download asked of the host; a page's list only grows while the document stays open.
  struct PageDownloadRecord {
    uint32_t request_id = 0;
    std::string doc_id;
    uint64_t page_id = 0;
    std::string package_ref;
    std::string dcs_token;
    std::string attribute59;
  };
  const std::map<uint64_t, std::vector<PageDownloadRecord>>& DownloadTable() const {
    return download_table_;
  }
  // Starts the next download (the expected page first), or ends the loading with nothing left.
  uint32_t CheckPageLoading();
  // Host event 772 for the page's package, unless a download of the page is still out (0).
  // replace: the download becomes the current loading step.
  uint32_t StartPackageDownload(uint64_t page_id, const std::string& package_ref, bool replace);
  // Loading ends at the page; keep leaves the current loading step in place. A switch transaction
  // shows the page at the next tick when no page is shown yet.
  uint32_t SwitchPage(uint64_t page_id, bool keep);
  // The wait for the expected page becomes the current loading step.
  uint32_t WaitForExpectedPage();
  // View events 27 (document attributes known), 28 (a page arrived), 32 (check the loading),
  // 33 (pause package answers), 34 (pages the user expects) and 35 (the page the user expects).
  uint32_t OnDocAttributesKnown();
  uint32_t OnPageArrived(uint64_t page_id);
  uint32_t OnCheckLoading() { return CheckPageLoading(); }
  void PausePackageAnswers(bool paused) { SetReceivePaused(paused); }
  uint32_t ExpectOneOfPages(const std::vector<uint64_t>& page_ids);
  uint32_t ExpectPage(uint64_t page_id);

  // ---- Asynchronous requests and follow-mode steps (dc_app_async_requests.cpp) ----
  using CWbAsyncRequestTransaction = ::CWbAsyncRequestTransaction;
  using CWbExitFollowModeTransaction = ::CWbExitFollowModeTransaction;
  static constexpr uint32_t kHostEventAsyncRequest = 779;
  // View event 30: a request of kind to the host over record (that kind's request record, whose
  // first word receives the request's id). 1 without clock, and for kinds 2 to 6 and 9 to 11
  // without record (their transaction then waits for its time-out all the same).
  uint32_t MakeAsyncRequest(uint32_t kind, void* record);
  // View events 42 to 45: a follow-mode step at the next tick; 1 without clock. 44 and 45 also
  // answer the session request (to user_index, or to nobody); 1 then without the user client.
  uint32_t StopFollowingEvent();
  uint32_t StopLeadingEvent();
  uint32_t RespondToUserEvent(uint64_t user_index);
  uint32_t RespondWithFlagEvent();
  // A kind-1 answer: with status 0 a key not yet cached takes the value (an entry stays as it
  // is); the key no longer waits in every case.
  void StoreAnswer(const tagAnnoKeyAnswer& answer);
  const std::wstring* CachedAnswer(const std::string& key) const;
  const std::set<std::string>& PendingAnswerKeys() const { return pending_answer_keys_; }
  const std::map<std::string, std::wstring>& CachedAnswers() const { return cached_answers_; }
  // Set while an all-rosters request is out, so that only one is.
  bool RosterRequested() const { return roster_request_; }
  void SetRosterRequested(bool requested) { roster_request_ = requested; }
  // The bridge's users object, operation op with code and the user record (empty at a time-out).
  void ForwardUserAnswer(uint32_t op, uint32_t code, const tagAnnoUserAnswer& user);
  // ---- Bridge, downloads, capture, saving and viewports ----
  uint32_t OnPagePackage(const tagAnnoPagePackageAnswer* answer);
  uint32_t OnImageResource(const tagAnnoImageResourceAnswer* answer);
  uint32_t SetViewport(const tagAnnoViewport* viewport);
  uint32_t GetViewport(tagAnnoViewport* viewport);
  // The process-wide flag the bundle's data of type 1 sets (initially true).
  static bool BridgeFlag();

  // ---- The view-observer face's questions (dc_app_view_events.cpp) ----
  // Each operation's two words, as the view hands them on:
  // 2 (content pointer, b): the host observer's request operation with both; 1 for a null first.
  // 3 (std::shared_ptr<UserRoster>*, uint32_t*): CheckRosterComplete; either may be null.
  // 4 (user index, UserRecord*): GetUserInfo.
  // 5 (value, -): host event 781 with the value.
  // 6: 1.
  // 7 (page id, -): RequestPage.
  // 8: host event 783.
  // 9 (const std::string* key, std::wstring* out): GetCachedAnswer.
  uint32_t ViewObserverOp2(uint64_t a, uint64_t b) override;
  uint32_t ViewObserverOp3(uint64_t a, uint64_t b) override;
  uint32_t ViewObserverOp4(uint64_t a, uint64_t b) override;
  uint32_t ViewObserverOp5(uint64_t a, uint64_t b) override;
  uint32_t ViewObserverOp6(uint64_t a, uint64_t b) override;
  uint32_t ViewObserverOp7(uint64_t a, uint64_t b) override;
  uint32_t ViewObserverOp8(uint64_t a, uint64_t b) override;
  uint32_t ViewObserverOp9(uint64_t a, uint64_t b) override;
  // The user client's roster and user count, handed back; when the roster lacks users and no
  // all-rosters request is out, one is asked of the host (view event 30, kind 11). 1 without
  // user client or roster.
  uint32_t CheckRosterComplete(std::shared_ptr<wbsdk::user::UserRoster>* roster, uint32_t* count);
  // The user client's record of the user index; 1 when it has none.
  uint32_t GetUserInfo(uint32_t user_index, wbsdk::user::UserRecord* user);
  // A page the document does not hold is downloaded from its package (0 when it holds it); 1
  // without document or when the package table does not know the page.
  uint32_t RequestPage(uint64_t page_id);
  // The cached answer of the key; 1 when there is none.
  uint32_t GetCachedAnswer(const std::string& key, std::wstring* answer) const;

  // ---- The SDK's transport ----
  uint32_t SendWBMessage(const void* data, uint32_t size, bool join_or_leave) override;

  // ---- The SDK's document observer ----
  void OnDocumentEvent(const std::shared_ptr<wbsdk::data::CWBData_Event>& event) override;
  void OnDocSizeLimit(uint64_t size) override;

  // ---- The SDK's user observer (dc_app_user_observer.cpp) ----
  void OnRosterAdded(const std::vector<wbsdk::user::UserRecord>& users,
                     uint32_t roster_index) override;
  void OnRosterRemoved(const std::vector<wbsdk::user::UserRecord>& users,
                       uint32_t roster_index) override;
  void OnRosterUpdated(const std::vector<const wbsdk::user::UserInfo_s*>& users) override;
  void OnMyInfoUpdated(const std::vector<const wbsdk::user::UserInfo_s*>& users) override;
  void OnDcsTokenChanged(const std::string& token) override;
  void OnCloseConnection(const std::string& reason) override;
  void OnMyPrivilege(const std::string& connection_id) override;
  void OnUserCursors(const WbUserCursors& cursors) override;
  void OnRequestPushActivity(uint32_t kind, uint32_t value) override;
  void OnSessionChanged(const wbsdk::user::UserInfo_s* peer) override;
  void OnUserActivity(
      const google::protobuf::RepeatedPtrField<wbsdk::proto::WBUserViewport>& viewports) override;
  void OnReqSession(const std::vector<wbsdk::user::UserRecord>& users) override;
  void OnActivityNotifyAction(const std::vector<uint32_t>& user_indexes) override;
  void OnReqSub(const std::vector<wbsdk::user::UserRecord>& users) override;
  void OnReqSessionResp(uint32_t status, bool accepted) override;

  // ---- The communicator's observer: a reassembled message, on the engine worker ----
  uint32_t OnRecvFromServer(uint32_t stream_id, const uint8_t* data, uint32_t length,
                            uint32_t time_ms) override;

  // ---- The clock's host ----
  bool HasSdkClient() override { return sdk_client_ != nullptr; }
  void FlushSdkBuffers() override;
  void ExpireIndicators() override;
  bool ApplyNextQueuedDocEntry() override;

 private:
  // LeaveDoc's reports to the bundle.
  void TellBridgeOfLeaving();
  void HandBackBridgeIds();
  struct SdkClientDeleter {
    void operator()(wbsdk::CWBSDKClient* client) const;
  };
  // Which communicator received messages may still be delivered for: a task posted for a
  // message runs only while the generation it saw holds. Shared with those tasks.
  struct ReceiveGate {
    std::atomic<uint64_t> generation{0};
  };
  // The texts of a join record, read once.
  struct JoinTexts {
    std::string doc_id;
    std::string account;  // string 1
    std::string name;     // string 2
    std::string email;    // string 3
    std::string avatar;   // string 4
  };

  uint32_t Report(uint32_t code, uint64_t data, uint64_t value, uint64_t extra = 0);
  // ---- View events (dc_app_view_events.cpp) ----
  // A host event the view event stands for; quiet_result is the answer without a host observer.
  uint32_t ReportViewEvent(uint32_t host_event, uint64_t data, uint64_t value,
                           uint32_t quiet_result);
  uint32_t OnSelectToolEvent(uint32_t event_id, tagAnnoViewEvent* record);
  uint32_t OnRenderRequestEvent(uint64_t data, uint64_t request);
  uint32_t OnSwitchPageEvent(uint64_t target);
  uint32_t OnExpectedPagesEvent(uint64_t list);
  uint32_t OnExpectedPageEvent(uint64_t page);
  uint32_t OnCursorEvent(uint64_t param, uint64_t position);
  uint32_t OnViewportEvent(uint64_t viewport);
  uint32_t OnRequestSessionEvent(uint64_t target);
  // The SDK client's user client; null without either.
  wbsdk::user::IWBUserClient* UserClient() const;
  // The tools, the view with its file saver, then the document, cross-linked; each step that
  // cannot be done makes the answer 1 and the others still run.
  uint32_t BuildTools();
  uint32_t BuildView(bool with_file_saver);
  uint32_t BuildDocument();
  uint32_t BuildSdkClient();
  uint32_t BuildClock();
  // Stop the clock (timer, current, requests) and free it, and free the SDK client; when busy
  // (inside a tick or a call into the host) they are freed from the main queue.
  void DestroyClock(bool busy);
  void DestroySdkClient(bool busy);
  void DestroyDocument();
  uint32_t TearDownView();
  // The current tool commits what it is editing; 0 without a view or current tool.
  uint32_t EndToolInput();
  uint32_t EndInputThenViewCommand(uint32_t code, uint64_t argument);
  uint32_t DocumentCommand(uint32_t code);
  uint32_t SelectToolOfType(uint32_t tool_type);
  CAnnoTool* FindTool(uint32_t tool_type) const;
  uint64_t WindowNumber();
  static bool ReadJoinTexts(const tagAnnoJoinRecord& record, JoinTexts* texts);
  uint32_t JoinSdkDocument(uint32_t role, const JoinTexts& texts);
  // The receive stream of the channel is dropped, so that a rejoined channel starts afresh.
  void DropReceiveState(uint32_t channel_id);
  // CAnnoRtpCommunicator::Start through the parts; 1, logged, when the channels cannot be made.
  uint32_t StartChannels(CAnnoHostNotifySink* encrypt, CAnnoRtpDecryptSink* decrypt,
                         CAnnoRtpPacketSink* packets);
  // A received message on the main queue: counted, checked against the channel, then to the
  // host (relay mode) or the SDK.
  uint32_t DeliverFromServer(uint32_t stream_id, const uint8_t* data, uint32_t size,
                             uint32_t time_ms);
  bool OnCreatingThread() const;
  // Asynchronous requests: a request transaction of kind stored under the next request id, the
  // id written into record (when there is one) and host event 779.
  uint32_t StoreAsyncRequest(const CAnnoRefPtr<CWbAsyncRequestTransaction>& request, uint32_t kind,
                             void* record, bool announce);
  uint32_t MakeKeyRequest(tagAnnoKeyRequest* record);
  uint32_t StoreFollowModeStep(uint32_t mode);
  uint32_t RespondSession(const std::vector<uint32_t>& users);
  uint32_t DeliverAnswer(uint32_t kind, const CWbAsyncRequestTransaction& request,
                         const void* answer);
  // Bridge: the main proxy loaded and given the controller's face.
  uint32_t ConnectBridge(const tagAnnoRect& content_rect, CAnnoCanvasView* canvas_view);
  uint32_t ShowCanvasAfterBridge(CAnnoWindow* window);
  // ---- Loading ----
  const PageDownloadRecord* FindDownloadRecord(uint32_t request_id) const;
  size_t DownloadCount(uint64_t page_id) const;
  bool DownloadPending(uint64_t page_id) const;
  // The package reference of a page that can be fetched; null when it has none that can.
  const std::string* DownloadablePackage(uint64_t page_id) const;
  bool AnyPageDownloadable() const;
  // A new download replaces the current step unless there is none or it waits for a page.
  bool DownloadReplacesCurrent() const;
  uint32_t EndLoadingWithoutDownload();
  // The expected page when loaded, else some loaded page; kNoPage when none is loaded.
  uint64_t LoadedPageToShow() const;
  uint32_t SendLoadingReport(uint32_t code);
  uint32_t SendDownloadRequest(const PageDownloadRecord& record);
  uint32_t SubscribeUserActivity();
  // The two branches of an image resource answer, once its object is on the active page.
  // page: the active page, whose count of image resources taken the answer changes.
  void TakeImageResource(const tagAnnoImageResourceAnswer& answer, const std::string& path,
                         wbsdk::data::IWBObjImage& image, CDCPage& page);
  void TakeObjectResource(const tagAnnoImageResourceAnswer& answer, const std::string& path,
                          const std::shared_ptr<wbsdk::data::IWBObj>& object, CDCObj& drawable,
                          CDCPage& page);
  void TakeObjectFile(const tagAnnoImageResourceAnswer& answer, uint32_t kind,
                      const std::string& text, const std::shared_ptr<wbsdk::data::IWBObj>& object,
                      CDCPage& page);
  // The SDK document's object of that id on the page of that id; null when either is missing.
  std::shared_ptr<wbsdk::data::IWBObj> FindSdkObject(uint64_t page_id, uint64_t object_id);
  void ResetDrawableTransform(const std::shared_ptr<wbsdk::data::IWBObj>& object);
  void NoteObjectChanged(uint64_t object_id);

  // ---- Users (dc_app_user_observer.cpp) ----
  // The kind of the clock's current loading transaction; 0 without clock or one.
  uint32_t CurrentLoadingKind() const;
  // An operation of the bridge's users or main object; nothing (0) without view or object.
  uint64_t CallBridgeUsers(uint32_t op, std::initializer_list<uint64_t> args);
  uint64_t CallBridgeMain(uint32_t op, std::initializer_list<uint64_t> args);
  // Roster additions (added) or removals: the view's pending indices until the local user is
  // known, the bridge's users object afterwards.
  void ForwardRosterChange(const std::vector<wbsdk::user::UserRecord>& users,
                           uint32_t roster_index, bool added);
  // Copies what the application keeps of the local user's record.
  void TakeOwnUser(const wbsdk::user::UserInfo_s& user);

  CDCAppPartsFactory& parts_;
  uint32_t app_id_;
  CWbAsyncReqIdGenerator request_ids_;
  uint32_t channel_id_ = 0;
  std::string dcs_token_;
  std::string connection_id_;
  CWbAppLogger logger_;
  std::unique_ptr<CAnnoRtpCommunicator> communicator_;
  std::unique_ptr<wbsdk::CWBSDKClient, SdkClientDeleter> sdk_client_;
  std::unique_ptr<CWbAppClock> clock_;
  CAnnoAppObserver* observer_ = nullptr;  // not owned
  uint32_t sent_count_ = 0;
  uint32_t received_count_ = 0;
  uint64_t expected_page_ = kNoPage;
  std::atomic<bool> receive_paused_{false};
  bool roster_request_ = false;
  std::unique_ptr<CDCView> view_;
  std::unique_ptr<CDCDoc> doc_;  // its observer is the view
  std::set<std::string> pending_answer_keys_;
  std::map<std::string, std::wstring> cached_answers_;
  AnnoSessionSettings settings_;
  std::unique_ptr<CAnnoToolSet> tools_;
  uint64_t creating_thread_;
  const std::shared_ptr<ReceiveGate> receive_gate_;
  // Calls into the host in progress (its packet sink, its notifications): a stop asked from
  // inside one waits for them to return.
  int host_call_depth_ = 0;
  // Set once the host stopped the application: nothing more is sent or delivered.
  bool sending_stopped_ = false;
  // Bridge, downloads and viewports.
  std::map<uint64_t, std::vector<PageDownloadRecord>> download_table_;
  std::string viewport_doc_id_;   // GetViewport's texts
  std::string viewport_page_id_;

  // ---- Users ----
  wbsdk::user::UserInfo_s own_user_;
};
