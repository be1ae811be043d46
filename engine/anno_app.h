// The classic annotation application. It holds the settings record and answers the host through
// the application interface; the whiteboard operations answer fixed values. Its document, views
// and tools join it as they are built; until then the operations that need them report 1 (or 0
// where a missing view is not a failure) and change nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "engine/anno_app_base.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_id.h"
#include "engine/main_thread_relay.h"

class CAnnoApp : public CAnnoId, public CAnnoViewObserver, public CAnnoAppBase {
 public:
  CAnnoApp();
  ~CAnnoApp() override;
  CAnnoApp(const CAnnoApp&) = delete;
  CAnnoApp& operator=(const CAnnoApp&) = delete;

  const CAnnoAppSettings& Settings() const { return settings_; }
  bool CanvasPlaced() const { return canvas_placed_; }
  uint64_t CreatingThread() const { return creating_thread_; }

  // Shared by the application interface and the view-observer face.
  uint32_t OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) override;
  uint32_t SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) override;

  // View-observer operations the annotation application does not take.
  uint32_t ViewObserverOp2(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp3(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp4(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp5(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp6(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp7(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp8(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp9(uint64_t, uint64_t) override { return 1; }

  uint32_t WhiteboardOp4() override { return 1; }
  uint32_t WhiteboardOp5() override { return 1; }
  uint32_t WhiteboardOp6() override { return 1; }
  uint32_t WhiteboardOp7() override { return 1; }
  uint32_t WhiteboardOp8() override { return 1; }
  uint32_t WhiteboardOp9() override { return 1; }
  uint32_t WhiteboardOp10() override { return 1; }
  uint32_t SetObserver(CAnnoAppObserver* observer) override;
  uint32_t RemoveObserver() override;
  uint32_t Start(const tagAnnoCreateRecord* record, uint32_t flags) override;
  uint32_t Stop() override;
  uint32_t Hide() override;
  uint32_t Show() override;
  uint32_t SetWindowFlag(bool) override { return kNoLocalViewOk; }
  uint32_t SetPageBackground(uint32_t, uint32_t, uint32_t, float) override { return kNoLocalViewOk; }
  uint32_t GetPageBackground(uint32_t*, float*) override { return kNoLocalViewOk; }
  uint32_t SetCanvasFrame(const tagAnnoWindow* frame) override;
  uint32_t SetCanvasRect(const tagAnnoCanvasRect* rect) override;
  uint32_t Op22() override { return 0; }
  uint32_t SetTool(uint32_t, const tagAnnoRect*, const tagAnnoToolFormat*) override { return 1; }
  uint32_t SetToolProperty(uint32_t, const tagAnnoToolProperty*) override { return 1; }
  uint32_t GetToolFormat(uint32_t, tagAnnoRect*, tagAnnoToolFormat*) override { return 1; }
  uint32_t SelectTool(uint32_t, uint32_t*) override { return kNeedsLocalView; }
  uint32_t GetCurrentToolType(uint32_t* out) override;
  uint32_t GetToolSubType(uint32_t tool_type, uint32_t* out) override;
  uint32_t Undo() override { return kNeedsDocument; }
  uint32_t Redo() override { return kNeedsDocument; }
  uint32_t DocCommand56() override { return kNeedsDocument; }
  uint32_t DocCommand55() override { return kNeedsDocument; }
  uint32_t RemoveUserAnnoObj(uint32_t, uint32_t) override { return kNeedsLocalView; }
  uint32_t RemoveOthersAnnoObj(uint32_t, uint32_t) override { return kNeedsLocalView; }
  uint32_t RemoveAllAnnoObj() override { return kNeedsLocalView; }
  uint32_t ReceiveData(const uint8_t*, uint32_t) override { return kNeedsLocalView; }
  uint32_t SetUserName(const wchar_t* name) override;
  uint32_t GetUserName(std::wstring* out) override;
  uint32_t BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) override;
  uint32_t EndAnnotate() override { return kNoLocalViewOk; }
  uint32_t Op41() override { return 0; }
  uint32_t MarkCanvasPlaced(uint64_t a, uint64_t b) override;
  uint32_t SetOptionBits(bool on) override;
  uint32_t SetAttendeeName(uint32_t, const std::wstring*) override { return kNeedsLocalView; }
  uint32_t RenderAnnotations(void*, void*) override { return kNeedsLocalView; }
  uint32_t AddPage() override { return kNeedsLocalView; }
  uint32_t RemovePage(uint32_t) override { return kNeedsLocalView; }
  uint32_t PrevPage() override { return kNeedsLocalView; }
  uint32_t NextPage() override { return kNeedsLocalView; }
  uint32_t GotoPage(uint32_t) override { return kNeedsLocalView; }
  uint32_t RenderPageImage(uint32_t, uint32_t*, uint32_t*, void*) override { return kNeedsLocalView; }
  uint32_t RequestDraw() override;
  uint32_t SetUserId(uint32_t user_id) override;
  uint32_t SetWindowTitle(const CAnnoTitleCopy*) override { return 0; }
  uint32_t SetShareRect(const uint8_t*) override { return 0; }
  uint32_t StartRtpCommunicator(CAnnoHostNotifySink*, CAnnoRtpDecryptSink*,
                                CAnnoRtpPacketSink*) override { return 1; }
  uint32_t StopRtpCommunicator() override { return 1; }
  uint32_t StartWhiteboard() override { return 1; }
  uint32_t StopWhiteboard() override { return 1; }
  uint32_t JoinDoc(const uint8_t*) override { return 1; }
  uint32_t WhiteboardOp61(const uint8_t*) override { return 1; }
  uint32_t LoadDoc() override { return 1; }
  uint32_t OpenBridge() override { return 0; }
  uint32_t WhiteboardOp64(void*) override { return 0; }
  uint32_t OnRtpData(const uint8_t*, uint32_t) override { return 0; }
  uint32_t WhiteboardOp66(void*) override { return 0; }
  uint32_t SetWhiteboardFlag(bool) override { return 0; }
  uint32_t StartCapturer() override { return 0; }
  uint32_t WhiteboardOp69() override { return 0; }
  uint32_t OnAsyncResponse(void*) override { return 0; }
  uint32_t SaveToFile(void*) override { return 0; }
  uint32_t WhiteboardOp72(bool) override { return 0; }
  uint32_t WhiteboardOp73(bool) override { return 0; }
  uint32_t WhiteboardOp74() override { return 0; }
  uint32_t WhiteboardOp75() override { return 0; }
  uint32_t WhiteboardOp76(void*) override { return 0; }
  uint32_t WhiteboardOp77(void*) override { return 0; }
  uint32_t WhiteboardOp78() override { return 0; }
  void WhiteboardOp79() override {}
  uint32_t Init(const tagAnnoCreateRecord* record, uint32_t flags, uint32_t second,
                uint32_t third) override;
  uint32_t Uninit() override;
  uint32_t ApplyCanvasFrame(const tagAnnoWindow* frame) override;
  uint32_t MakeCanvasFrame(const tagAnnoCanvasRect* rect, tagAnnoWindow* out) override;
  uint32_t MapToolSubType(uint32_t n) override;
  uint32_t IsAccessibilityTrusted(uint32_t*) override { return 0; }
  uint32_t ReportStarted() override;
  uint32_t ReportCanvasWindow() override { return kNeedsLocalView; }

 private:
  // Results of operations whose objects (view, document) this application does not hold.
  static constexpr uint32_t kNeedsLocalView = 1;
  static constexpr uint32_t kNeedsDocument = 1;
  static constexpr uint32_t kNoLocalViewOk = 0;

  uint32_t HideOnMainThread();
  uint32_t ShowOnMainThread();

  CAnnoAppObserver* observer_ = nullptr;  // not owned
  CAnnoAppSettings settings_;
  bool canvas_placed_ = false;
  bool initialised_ = false;
  uint64_t creating_thread_;
  // Hide and Show arrive on the engine worker; what they touch belongs to the main thread.
  CAnnoMainThreadRelay main_thread_;
};
