// The host interface behind AnnoBase: forwards host calls to the active application, marshals
// hide, show and whiteboard data onto the engine worker, and relays the applications'
// notifications to the host's sink.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "anno/anno_engine.h"
#include "engine/anno_app_base.h"
#include "engine/anno_app_links.h"
#include "engine/anno_app_observer.h"
#include "engine/anno_message.h"
#include "engine/anno_ref_count.h"

inline constexpr uint32_t kMarshalHide = 1;
inline constexpr uint32_t kMarshalShow = 2;
inline constexpr uint32_t kMarshalWhiteboardData = 3;

// Capability table answered by QueryCapability (feature index 0 to 16).
inline constexpr uint8_t kCapabilityTable[17] = {1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1};
inline constexpr uint64_t kMinCapabilityVersion = 200;

class CAnnoBaseImpl : public AnnoBase, public CAnnoRefCount, public CAnnoAppObserver {
 public:
  // A host call carried to the worker thread.
  class CAnnoExecutionMsg final : public CAnnoMessage {
   public:
    CAnnoExecutionMsg(CAnnoBaseImpl* engine, uint32_t code);
    ~CAnnoExecutionMsg() override;
    // Counts the message against the worker's queue bound and copies the caller's bytes (none
    // when bytes is null or length 0); once per message. False, keeping nothing, when the
    // bounded copy refuses the size or the queue has no room for the message.
    bool CopyData(const uint8_t* bytes, uint32_t length);
    void Execute() override;

    uint32_t Code() const { return code_; }
    const uint8_t* Buffer() const { return buffer_; }
    uint32_t Length() const { return length_; }

   private:
    CAnnoBaseImpl* engine_;  // not owned; alive while the message runs (live-engine set)
    uint32_t code_;
    uint8_t* buffer_ = nullptr;  // owned array
    uint32_t length_ = 0;
    size_t queue_charge_ = 0;  // counted against the worker's queue bound; given back when freed
  };

  CAnnoBaseImpl() = default;
  CAnnoBaseImpl(const CAnnoBaseImpl&) = delete;
  CAnnoBaseImpl& operator=(const CAnnoBaseImpl&) = delete;

  // The host interface, operations 0 to 75.
  uint32_t Release() override;
  uint32_t StartAnnotation(const tagAnnoCreateRecord* record, uint32_t flags) override;
  uint32_t StopAnnotation() override;
  uint32_t HideAnnotation() override;
  uint32_t ShowAnnotation() override;
  uint32_t Reserved5() override { return 1; }
  uint32_t SetUserName(const wchar_t* name) override;
  uint32_t SetWindowFlag(bool flag) override;
  uint32_t SetPageBackground(uint32_t color, uint32_t a, uint32_t b, float opacity) override;
  uint32_t GetPageBackground(uint32_t* color, float* value) override;
  uint32_t SetCanvasFrame(const tagAnnoWindow* frame) override;
  uint32_t OpenBridge(const tagAnnoBridgeWindow* window) override;
  uint32_t SetCanvasRect(const tagAnnoCanvasRect* rect) override;
  uint32_t Reserved13() override { return 1; }
  uint32_t SetTool(uint32_t tool_type, const tagAnnoRect* size,
                   const tagAnnoToolFormat* format) override;
  uint32_t GetToolFormat(uint32_t tool_type, tagAnnoRect* size, tagAnnoToolFormat* format) override;
  uint32_t Forward22() override;
  uint32_t Reserved17() override { return 1; }
  uint32_t Reserved18() override { return 1; }
  uint32_t SelectTool(uint32_t tool_type, uint32_t* value) override;
  uint32_t GetCurrentToolType(uint32_t* out) override;
  uint32_t GetToolSubType(uint32_t tool_type, uint32_t* out) override;
  uint32_t Reserved22() override { return 1; }
  uint32_t Undo() override;
  uint32_t Redo() override;
  uint32_t RemoveUserAnnoObj(uint32_t user_id, uint32_t reserved) override;
  uint32_t RemoveOthersAnnoObj(uint32_t user_id, uint32_t reserved) override;
  uint32_t RemoveAllAnnoObj() override;
  uint32_t Reserved28() override { return 1; }
  uint32_t SetSink(AnnoHostSink* sink) override;
  uint32_t ClearSink() override;
  uint32_t Reserved31() override { return 0; }
  uint32_t QueryCapability(uint64_t version, uint32_t kind, uint32_t unused,
                           tagAnnoCapabilityQuery* query, void* p) override;
  uint32_t Reserved33() override { return 0; }
  uint32_t ReceiveData(const uint8_t* bytes, uint32_t length) override;
  uint32_t BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) override;
  uint32_t EndAnnotate() override;
  uint32_t Forward41() override;
  uint32_t RenderAnnotations(void* request, void* context) override;
  uint32_t Reserved39() override { return 1; }
  uint32_t MarkCanvasPlaced(uint64_t a, uint64_t b) override;
  uint32_t SetOptionBits(bool on) override;
  uint32_t SetAttendeeName(uint32_t user_id, const wchar_t* name) override;
  uint32_t AddPage() override;
  uint32_t RemovePage(uint32_t page) override;
  uint32_t PrevPage() override;
  uint32_t NextPage() override;
  uint32_t GotoPage(uint32_t page) override;
  uint32_t RenderPageImage(uint32_t page_number, void* context, uint32_t* page_id,
                           uint32_t* color) override;
  uint32_t Reserved49() override { return 1; }
  uint32_t Reserved50() override { return 1; }
  uint32_t RequestDraw() override;
  uint32_t SetUserId(uint32_t user_id) override;
  uint32_t SetWindowTitle(const tagAnnoTitle* title) override;
  uint32_t SetWhiteboardFlag(bool flag) override;
  uint32_t SetShareRect(const void* record48) override;
  uint32_t ReceiveWhiteboardData(const uint8_t* bytes, uint32_t length) override;
  uint32_t WhiteboardOp66(void* pointer) override;
  uint32_t WhiteboardOp64(void* pointer) override;
  uint32_t StartWhiteboard(const tagAnnoCreateRecord* record, uint32_t* flags) override;
  uint32_t StopWhiteboard() override;
  uint32_t JoinWhiteboardDoc(const uint8_t* join_record) override;
  uint32_t StartCapturer() override;
  uint32_t WhiteboardOp69() override;
  uint32_t OnAsyncResponse(void* record) override;
  uint32_t SaveToFile(void* record) override;
  uint32_t WhiteboardOp72(bool flag) override;
  uint32_t WhiteboardOp73(bool flag) override;
  uint32_t WhiteboardOp74(uint32_t type, const uint8_t* data, uint32_t size) override;
  uint32_t WhiteboardOp75(uint64_t first, uint64_t second) override;
  uint32_t WhiteboardOp76(void* pointer) override;
  uint32_t WhiteboardOp77(void* pointer) override;
  uint32_t WhiteboardOp78(uint32_t channel_id, const uint8_t* bytes, uint32_t size) override;
  uint32_t WhiteboardOp79() override;
  uint32_t SendToServer(const uint8_t* bytes, uint32_t length) override;
  uint32_t PushWhiteboardBuffer(const tagAnnoBufferRecord* buffer) override;

  // The engine's reference count changes only through GetAnnoBase and Release.
  void Destroy() override {}

  // The relays of the applications' notifications to the host's sink.
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) override;
  uint32_t OnSendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) override;
  uint32_t OnAppRequest(void* record, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall3(void* pointer, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall4(uint32_t code, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall5(uint64_t a, uint64_t b) override;

  ~CAnnoBaseImpl() override;

  // The address every worker message of this engine names as its owner.
  const void* LiveKey() const { return static_cast<const AnnoBase*>(this); }
  CAnnoAppBase* ActiveApp() const { return active_; }

 protected:
  // The generation the live-engine set gave this engine; set once, before the host sees it.
  void SetLiveGeneration(uint64_t generation) { live_generation_ = generation; }
  // Tears the applications down in the engine's order; called by the engine's destruction after
  // it left the live-engine set.
  void DestroyApplications();

 private:
  template <typename Call>
  uint32_t ForwardToActive(const char* operation, Call&& call);
  template <typename Call>
  uint32_t ForwardToWhiteboard(const char* operation, Call&& call);

  bool WhiteboardActive() const;
  uint32_t StartWhiteboardHere(const tagAnnoCreateRecord& record, uint32_t* flags);
  // The whiteboard application leaves the engine and is stopped (the engine's stop order, or its
  // own order when the engine goes) and destroyed: now, or on the main queue when a call of its
  // own is under way below.
  void RetireWhiteboard(bool engine_going);
  void SetActive(CAnnoAppBase* app);
  bool IsOwnedApp(const CAnnoAppBase* app) const;
  void ClearActiveIf(const CAnnoAppBase* app);
  CAnnoAppBase* AttachNewAnnotationApp(std::unique_ptr<CAnnoAppBase>& slot);
  uint32_t Marshal(uint32_t code, const uint8_t* bytes, uint32_t length);
  uint32_t PostVisibility(tkb::thread_wrapper_t& worker, uint32_t code);
  uint32_t PostWhiteboardData(const uint8_t* bytes, uint32_t length);
  // The newest hide or show waiting for the queued message, which it clears; 0 when none.
  uint32_t TakePendingVisibility();
  uint32_t RunMarshalled(uint32_t code, const uint8_t* bytes, uint32_t length);
  CAnnoRtpDecryptSink* DecryptSink() const;
  CAnnoRtpPacketSink* PacketSink() const;

  uint64_t live_generation_ = 0;
  // Expires with the engine: a host call that goes on after one of the host's sink calls sees
  // whether the host released the engine from inside it.
  std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
  AnnoHostSink* sink_ = nullptr;                 // the host's, not owned
  // How the annotation applications report to the engine, and where they are torn down.
  CAnnoAppLinks app_links_;
  std::unique_ptr<CAnnoAppBase> first_;          // StartAnnotation
  std::unique_ptr<CAnnoAppBase> second_;         // BeginAnnotate
  std::unique_ptr<CAnnoWhiteboardApp> whiteboard_;
  // Whether whiteboard_ is set, for data handed over from other threads.
  std::atomic<bool> whiteboard_exists_{false};
  // One of the three above, or none. Written under the live-engine lock because posted hide,
  // show and whiteboard-data calls read it on the worker.
  CAnnoAppBase* active_ = nullptr;
  bool active_is_whiteboard_ = false;
  // Frames pushed from any thread go to push_app_: the whiteboard application while it is the
  // active one, else none. A push holds the mutex for its whole call, and SetActive changes the
  // target under it, so once the whiteboard stops being active no push is still inside it and it
  // may be torn down.
  std::mutex push_mutex_;
  CAnnoWhiteboardApp* push_app_ = nullptr;  // guarded by push_mutex_
  // Hides and shows from other threads: the newest request and whether a worker message is
  // queued to apply it. At most one waits per engine, so requests made faster than the worker
  // runs them never pile up.
  std::mutex visibility_mutex_;
  uint32_t pending_visibility_ = 0;  // kMarshalHide, kMarshalShow, or 0 when none waits
};
