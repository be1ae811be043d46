// What the whiteboard application is made of but does not make itself: its view (with the
// controller that talks to the whiteboard bundle), its document, its tool set, the clock's timer
// and the start of its RTP link. The view is the least interface the application's own operations
// call; the built-in factory makes the document, the tool set, the timer and the link, and no
// view yet, so a start reports 1 for it. Tests install factories of recording stand-ins.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "anno/tools/anno_tool_set.h"
#include "anno/view/anno_wb_indicator_mgr.h"
#include "engine/anno_app_observer.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_timer.h"
#include "anno/anno_save_request.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "platform/mac/anno_window.h"
#include "render/anno_canvas_capturer.h"
#include "whiteboard/app/dc_app_sync_msg_registry.h"
#include "wbsdk/src/wb_sdk_client.h"
#include "whiteboard/app/dc_app_async_request_transaction.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/doc/dc_doc_observer.h"

// ---- Controller events (bridge operations) ------------------------------------------------------

// Controller event 4: a tool's default format, sent when the bridge opens.
inline constexpr uint32_t kDCControllerEventToolFormat = 4;
struct DCControllerToolFormat {
  uint32_t tool_type = 0;
  tagAnnoToolFormat format{};
};

// Controller event 28: the user ids the bundle gave, handed back when a document is left.
inline constexpr uint32_t kDCControllerEventBridgeIds = 28;
struct DCControllerIdList {
  uint32_t byte_length = 0;
  const uint32_t* ids = nullptr;
};

// The view's follow states.
inline constexpr uint32_t kDCFollowNone = 0;
inline constexpr uint32_t kDCFollowing = 1;
inline constexpr uint32_t kDCLeading = 2;

// ---- The controller and the view ----------------------------------------------------------------

// The view's face towards the whiteboard bundle.
class CAnnoWBController {
 public:
  virtual ~CAnnoWBController() = default;
  // The bridge's main proxy is given back to the bundle (nothing without one).
  virtual uint32_t ReleaseMainProxy() = 0;
  // The controller stops reporting to the view.
  virtual void ClearObserver() = 0;
  // A document starts loading: the controller marks it and tells the bundle.
  virtual uint32_t NoteDocLoading() = 0;
  // The document is left: the controller forgets its users and tells the bundle.
  virtual uint32_t ResetUserState() = 0;

  // Bridge: the bundle's main proxy the controller keeps (null for none), stored as it is (the
  // caller registers it), and the face the proxy's register operation receives.
  virtual AnnoWBBridgeObject* BridgeProxy() = 0;
  virtual void SetBridgeProxy(AnnoWBBridgeObject* proxy) = 0;
  virtual void* HandleApi() = 0;
  // The stored proxy's object of that part, asked again for every use; null for none.
  AnnoWBBridgeObject* BridgePart(AnnoWBBridgePart part) {
    return AnnoWBBridgeGet(BridgeProxy(), part);
  }

  // ---- Bridge operations ----
  // The tool types of the shape list and of the line list, in list order.
  virtual std::vector<uint32_t> ShapeToolTypes() const = 0;
  virtual std::vector<uint32_t> LineToolTypes() const = 0;
  // The controller's receiver of the document's sync messages.
  virtual CDCSyncMsgSink* SyncMsgSink() = 0;
  // The bundle's data of types 3 to 6, handed to the face the bundle drives the whiteboard through.
  virtual uint32_t SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size) = 0;
};

class CDCView : public CDCDocObserver {
 public:
  // The application's view-observer face; null unlinks it.
  virtual void SetAppObserver(CAnnoViewObserver* observer) = 0;
  virtual void SetDocument(CDCDoc* document) = 0;
  virtual CAnnoWindow* CanvasWindow() = 0;
  virtual CAnnoWBController& Controller() = 0;

  // The file saver reports to the view; destroying clears its observer first.
  virtual uint32_t CreateFileSaver() = 0;
  virtual bool HasFileSaver() const = 0;
  virtual void DestroyFileSaver() = 0;

  virtual uint32_t SetCurrentTool(CAnnoTool* tool) = 0;
  virtual CAnnoTool* CurrentTool() const = 0;
  // Whether the local user's privileges allow tool changes.
  virtual bool CanUseShortcuts() = 0;
  // A command through the view's command gate (pages: 38 add, 39 remove, 40 to 42 move).
  virtual uint32_t OnCmd(uint32_t code, uint64_t argument) = 0;

  virtual uint32_t StopCaptureThread() = 0;
  virtual uint32_t EndDocLoading(uint32_t code) = 0;
  virtual uint32_t DestroyLayers() = 0;
  virtual uint32_t Refresh() = 0;
  // The share rectangle record (kShareRectRecordSize bytes) the host gives.
  virtual void SetShareRect(const uint8_t* record) = 0;
  // The joined document's id.
  virtual void SetDocId(const std::string& doc_id) = 0;
  // Leaving: local and followed user, follow mode, user lists and pending indices go.
  virtual void ClearUsers() = 0;
  // The content layer is cleared to the page background.
  virtual uint32_t ClearContentLayer(uint32_t color, float alpha) = 0;
  // Other users' indicators idle too long are hidden (nothing without an indicator manager).
  virtual void ExpireIndicators() = 0;

  // ---- Asynchronous requests and follow-mode steps ----
  // The results of the host's asynchronous requests, one operation per result kind, each handed
  // on to the bridge's users object (nothing without proxy or object). code: the host's status,
  // or 2 when no answer came in time.
  // Kind 1: the value found for key.
  virtual void ForwardAsyncResult(uint32_t code, const std::wstring& value,
                                  const std::string& key) = 0;
  // Kinds 2, 4 and 5 (which says which): the request's list.
  virtual void ForwardAsyncResult(DCAsyncRequestKind which, uint32_t code,
                                  const DCAsyncRequestItems& list) = 0;
  // Kind 6: a text and two values.
  virtual void ForwardAsyncResult(uint32_t code, const std::string& text, uint32_t value_a,
                                  uint32_t value_b) = 0;
  // Kind 9: the request's text and the answer's texts.
  virtual void ForwardAsyncResult(uint32_t code, const std::string& text,
                                  const std::vector<std::string>& texts) = 0;
  // Kind 10: the status alone.
  virtual void ForwardAsyncResult(uint32_t code) = 0;
  // The local user leads others (or no longer does).
  virtual void SetLeading(bool leading) = 0;
  // Follows user's view; null ends following.
  virtual void EnterFollowMode(const wbsdk::user::UserInfo_s* user) = 0;

  // ---- Bridge operations ----
  // The host window the canvas goes into and the canvas frame in it, kept for the bridge.
  virtual void SetHostWindow(uint64_t window, const tagAnnoRect& frame) = 0;
  virtual uint32_t CreateLayers() = 0;
  // The canvas window's set-up mark: the layers were made and the bridge opened once.
  virtual bool CanvasSetUp() = 0;
  // The controller reports to the view's controller-observer face from now on.
  virtual void LinkControllerObserver() = 0;
  // A controller event to the view's controller-observer face (4: {tool type, tool format}).
  virtual uint32_t OnControllerEvent(uint32_t event, const void* record) = 0;
  // The view's loading flag: a document is loading.
  virtual bool IsDocLoading() = 0;
  // The user ids the bundle gave (replacing those before), and reading them back.
  virtual void SetBridgeIds(std::vector<uint32_t> ids) = 0;
  virtual const std::vector<uint32_t>& BridgeIds() const = 0;
  // Shows the page's rectangle (left, top, right, bottom in page coordinates).
  virtual uint32_t ShowPageRect(uint64_t page_id, const float (&rect)[4]) = 0;
  // The canvas offset, size and scale the visible rectangle is made from.
  struct Geometry {
    float offset_x = 0, offset_y = 0, width = 0, height = 0, scale = 1;
  };
  virtual Geometry CanvasGeometry() = 0;
  // The file saver saves the document; 1 without a file saver.
  virtual uint32_t SaveToFile(tagAnnoSaveRequest& request, CDCDoc* document) = 0;
  // The capturer the view keeps (null for none), its observer face, and the frame size given.
  virtual CAnnoCapturer* Capturer() = 0;
  virtual void SetCapturer(std::unique_ptr<CAnnoCapturer> capturer) = 0;
  virtual CAnnoCapturerObserver* CapturerObserver() = 0;
  virtual uint32_t ResizeCapture() = 0;
  // The capture parameter: the two host words, with the view, to the capturer.
  virtual uint32_t SetCaptureParameter(uint64_t first, uint64_t second) = 0;

  // ---- Users and follow mode: what the user observer calls ----
  // Whether the local user's record has arrived; until then the view only collects roster indices.
  virtual bool HasLocalUser() const = 0;
  // The user indices the roster reported before the local user was known.
  virtual std::set<uint32_t>& PendingUserIndices() = 0;
  // The roster index the user client last reported with such a change.
  virtual void SetLastRosterIndex(uint32_t roster_index) = 0;
  // The local user's own record (a copy is kept).
  virtual void SetLocalUser(const wbsdk::user::UserInfo_s& user) = 0;
  // Users asking for a session, users to drop, users whose subscription changed.
  virtual void OnUsersAdded(const std::vector<wbsdk::user::UserRecord>& users) = 0;
  virtual void OnUsersRemoved(const std::vector<uint32_t>& user_indexes) = 0;
  virtual void OnUsersChanged(const std::vector<wbsdk::user::UserRecord>& users) = 0;
  // SetLeading and EnterFollowMode: with the follow-mode steps above.
  // 0 none, 1 following another user, 2 leading.
  virtual uint32_t FollowState() const = 0;
  // The user index of the followed user; none while no user is followed.
  virtual std::optional<uint32_t> FollowedUserIndex() const = 0;
  // Other users' pointer indicators; null when the view has none.
  virtual CWbIndicatorMgr* IndicatorMgr() = 0;

  // ---- Loading ----
  // The flag byte of the controller observer's operation 17; none without a controller observer.
  virtual std::optional<uint8_t> ControllerObserverFlag() = 0;
};

// ---- The factory --------------------------------------------------------------------------------

class CDCAppPartsFactory {
 public:
  virtual ~CDCAppPartsFactory() = default;

  // The parts keep a pointer to settings, which outlives them. Null when the part cannot be made.
  virtual std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings& settings) = 0;
  virtual std::unique_ptr<CDCView> CreateView(const CAnnoAppSettings& settings) = 0;
  virtual std::unique_ptr<CDCDoc> CreateDoc(uint32_t app_id) = 0;
  // The clock's periodic timer, already running.
  virtual std::unique_ptr<CAnnoTimer> CreateClockTimer(uint32_t period_ms) = 0;
  // Gives the communicator its channels (CAnnoRtpCommunicator::Start with the engine worker);
  // false when they could not be made.
  virtual bool StartCommunicator(CAnnoRtpCommunicator& communicator, CAnnoRtpEncryptor* encryptor,
                                 CAnnoRtpDecryptor* decryptor, CAnnoRtpPacketSender* sender) = 0;
};

// The factory in use; SetDCAppPartsFactory(nullptr) restores the built-in one. Not thread-safe:
// set it before applications are made.
CDCAppPartsFactory& DCAppPartsFactory();
void SetDCAppPartsFactory(CDCAppPartsFactory* factory);
