// The classic annotation application: it owns its local and remote view, its document (and, for a
// participant who does not share, the screen-share viewer document), its tool set and its
// settings record, and translates the host's calls into operations on them. The whiteboard
// operations answer fixed values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_viewer_doc.h"
#include "anno/tools/anno_tool_set.h"
#include "anno/view/anno_local_view.h"
#include "anno/view/anno_remote_view.h"
#include "engine/anno_app_base.h"
#include "engine/anno_app_parts.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_id.h"
#include "engine/main_thread_relay.h"

// Results are ORed along each operation: a missing object makes its step 1 and the remaining steps
// still run, unless an operation stops early. Operations that need the local view answer 1
// without it unless stated.
class CAnnoApp final : public CAnnoId, public CAnnoViewObserver, public CAnnoAppBase {
 public:
  // Host event codes the application reports itself.
  static constexpr uint32_t kHostEventStarted = 0;
  static constexpr uint32_t kHostEventStopped = 1;
  static constexpr uint32_t kHostEventCanvasView = 2;
  static constexpr uint32_t kHostEventCanvasWindow = 7;

  // parts must outlive the application.
  explicit CAnnoApp(CAnnoAppPartsFactory& parts = AnnoAppPartsFactory());
  // Uninit, then the stop report (while an observer is still set), then the tool set goes.
  ~CAnnoApp() override;
  CAnnoApp(const CAnnoApp&) = delete;
  CAnnoApp& operator=(const CAnnoApp&) = delete;

  const CAnnoAppSettings& Settings() const { return settings_; }
  bool CanvasPlaced() const { return canvas_placed_; }
  uint64_t CreatingThread() const { return creating_thread_; }
  CAnnoLocalView* LocalView() const { return local_view_.get(); }
  CAnnoRemoteView* RemoteView() const { return remote_view_.get(); }
  CAnnoDoc* Document() const { return document_.get(); }
  CAnnoScreenShareViewerDoc* ViewerDocument() const { return viewer_document_.get(); }
  CAnnoToolSet* Tools() const { return tools_.get(); }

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
  // Init, the tool of type 0, then the start report.
  uint32_t Start(const tagAnnoCreateRecord* record, uint32_t flags) override;
  uint32_t Stop() override;
  // Hide and Show may arrive on the engine worker; their work is finished on the main thread
  // (they then answer 0 at once).
  uint32_t Hide() override;
  uint32_t Show() override;
  uint32_t SetWindowFlag(bool flag) override;
  uint32_t SetPageBackground(uint32_t color, uint32_t a, uint32_t b, float opacity) override;
  uint32_t GetPageBackground(uint32_t* color, float* value) override;
  uint32_t SetCanvasFrame(const tagAnnoWindow* frame) override;
  uint32_t SetCanvasRect(const tagAnnoCanvasRect* rect) override;
  uint32_t Op22() override { return 0; }
  uint32_t SetTool(uint32_t tool_type, const tagAnnoRect* size,
                   const tagAnnoToolFormat* format) override;
  uint32_t SetToolProperty(uint32_t tool_type, const tagAnnoToolProperty* property) override;
  uint32_t GetToolFormat(uint32_t tool_type, tagAnnoRect* size, tagAnnoToolFormat* format) override;
  uint32_t SelectTool(uint32_t tool_type, uint32_t* value) override;
  uint32_t GetCurrentToolType(uint32_t* out) override;
  uint32_t GetToolSubType(uint32_t tool_type, uint32_t* out) override;
  uint32_t Undo() override;
  uint32_t Redo() override;
  uint32_t DocCommand56() override;
  uint32_t DocCommand55() override;
  uint32_t RemoveUserAnnoObj(uint32_t user_id, uint32_t reserved) override;
  uint32_t RemoveOthersAnnoObj(uint32_t user_id, uint32_t reserved) override;
  uint32_t RemoveAllAnnoObj() override;
  uint32_t ReceiveData(const uint8_t* bytes, uint32_t length) override;
  uint32_t SetUserName(const wchar_t* name) override;
  uint32_t GetUserName(std::wstring* out) override;
  uint32_t BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) override;
  uint32_t EndAnnotate() override;
  uint32_t Op41() override { return 0; }
  uint32_t MarkCanvasPlaced(uint64_t a, uint64_t b) override;
  uint32_t SetOptionBits(bool on) override;
  uint32_t SetAttendeeName(uint32_t user_id, const std::wstring* name) override;
  uint32_t RenderAnnotations(void* request, void* context) override;
  uint32_t AddPage() override;
  uint32_t RemovePage(uint32_t page) override;
  uint32_t PrevPage() override;
  uint32_t NextPage() override;
  uint32_t GotoPage(uint32_t page) override;
  uint32_t RenderPageImage(uint32_t page_number, uint32_t* page_id, uint32_t* color,
                           void* context) override;
  uint32_t RequestDraw() override;
  uint32_t SetUserId(uint32_t user_id) override;
  uint32_t SetWindowTitle(const CAnnoTitleCopy* title) override;
  uint32_t SetShareRect(const uint8_t* record48) override;
  uint32_t StartRtpCommunicator(CAnnoHostNotifySink*, CAnnoRtpDecryptSink*,
                                CAnnoRtpPacketSink*) override { return 1; }
  uint32_t StopRtpCommunicator() override { return 1; }
  uint32_t StartWhiteboard() override { return 1; }
  uint32_t StopWhiteboard() override { return 1; }
  uint32_t JoinDoc(const uint8_t*) override { return 1; }
  uint32_t WhiteboardOp61(const uint8_t*) override { return 1; }
  uint32_t LoadDoc() override { return 1; }
  uint32_t OpenBridge(const tagAnnoBridgeWindow*) override { return 0; }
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
  uint32_t SetBridgeData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t WhiteboardOp75(uint64_t, uint64_t) override { return 0; }
  uint32_t WhiteboardOp76(void*) override { return 0; }
  uint32_t WhiteboardOp77(void*) override { return 0; }
  uint32_t OnServerMessage(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  void WhiteboardOp79() override {}
  // Fills the settings and builds tools, views and documents. 1 (nothing built) when already
  // initialised, without a record, or when a view or the tool set cannot be made.
  uint32_t Init(const tagAnnoCreateRecord* record, uint32_t flags, uint32_t second,
                uint32_t third) override;
  // Documents, remote view, then the local view and what it owns; the tools are cleared.
  uint32_t Uninit() override;
  uint32_t ApplyCanvasFrame(const tagAnnoWindow* frame) override;
  uint32_t MakeCanvasFrame(const tagAnnoCanvasRect* rect, tagAnnoWindow* out) override;
  uint32_t MapToolSubType(uint32_t n) override;
  uint32_t IsAccessibilityTrusted(uint32_t* tool_type) override;
  uint32_t ReportStarted() override;
  uint32_t ReportCanvasWindow() override;
  bool BeginAnnotateTookEffect(const tagAnnoCreateRecord* record) const override;

 private:
  // BeginAnnotate's first step: only on the creating thread and in mode 1.
  bool AcceptsBeginAnnotate(const tagAnnoCreateRecord& record) const;
  uint32_t HideOnMainThread();
  uint32_t ShowOnMainThread();

  // Builds the documents over the views Init made; the OR of their set-up results.
  uint32_t BuildDocuments();
  uint32_t AttachDocument(CAnnoDoc& document);
  // The documents lose their views and the views their documents before the documents go.
  void DetachDocument(CAnnoDoc& document);
  uint32_t TearDownLocalView();
  uint32_t TearDownCanvas(CAnnoLocalView& view);

  // The current tool commits what it is editing; 0 without a local view or current tool.
  uint32_t EndToolInput();
  // A document command through the local view, with an empty flag record.
  uint32_t ViewCommand(uint32_t code, uint32_t argument);
  // The local view's command with the tool's input ended first; 1 without a local view.
  uint32_t EndInputThenViewCommand(uint32_t code, uint32_t argument);
  uint32_t DocumentCommand(uint32_t code);
  // The tool of that type becomes current (none when the set has no such tool).
  uint32_t SelectToolOfType(int32_t tool_type);
  CAnnoTool* FindTool(uint32_t tool_type) const;
  uint64_t WindowNumber() const;
  uint32_t OnDisplayScaleEvent(const tagAnnoViewEvent& record);
  // The n-th page not marked removed (from 1), or null.
  CAnnoPage* FindShownPage(uint32_t page_number) const;
  // Saves render the document's pages (rather than a picture of the shared screen): in modes 1
  // and 2, or with the settings flag that asks for it.
  bool RendersPagesForSave() const;
  // Pages not removed.
  uint32_t ShownPageCount() const;
  // Draws the n-th page not removed for a save; the view the local view shows pages with.
  AnnoSavePageDrawer SavePageDrawer() const;
  tagAnnoSavePageView SavePageView() const;

  CAnnoAppPartsFactory& parts_;
  CAnnoAppObserver* observer_ = nullptr;  // not owned
  std::unique_ptr<CAnnoLocalView> local_view_;
  std::unique_ptr<CAnnoRemoteView> remote_view_;
  std::unique_ptr<CAnnoDoc> document_;
  std::unique_ptr<CAnnoScreenShareViewerDoc> viewer_document_;  // only for a non-sharer
  CAnnoAppSettings settings_;
  std::unique_ptr<CAnnoToolSet> tools_;  // made by the first Init, kept until destruction
  bool canvas_placed_ = false;
  uint64_t creating_thread_;
  // Hide and Show arrive on the engine worker; what they touch belongs to the main thread. Reset
  // first on destruction, so that no queued work of this application runs while it goes.
  std::unique_ptr<CAnnoMainThreadRelay> main_thread_;
};
