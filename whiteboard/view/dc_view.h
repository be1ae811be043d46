// CDCView: the whiteboard's one view. It owns the canvas window, the compositor, its two layers
// (tool feedback and page content) and the users' pointer indicators, keeps the viewport (frame,
// offset, scale, magnification), draws the active page into the content layer and the selection
// into the feedback layer with coalesced redraws, owns the current tool's place, embeds the
// controller the whiteboard bundle drives, reacts to the document's events and reports to the
// application through view events.
//
// Results: 0 success, 1 for a missing window, compositor, layer, document, observer, tool or
// bundle object; operations of several steps OR their results.
//
// Threads: everything runs on the main queue (window input, controller events, document events,
// the three timers), also the document events of changes other participants made: the
// application hands received data to the document on the main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "anno/anno_save_request.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool.h"
#include "anno/view/anno_wb_indicator.h"
#include "anno/view/anno_wb_indicator_mgr.h"
#include "engine/anno_app_observer.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_transaction.h"
#include "export/anno_file_observer.h"
#include "export/anno_file_saver.h"
#include "platform/mac/anno_window.h"
#include "render/anno_canvas_capturer.h"
#include "render/anno_compositor.h"
#include "render/anno_compositor_choice.h"
#include "render/anno_layer.h"
#include "wbsdk/src/user/wb_user_client.h"
#include "whiteboard/app/dc_app_async_request_transaction.h"
#include "whiteboard/controller/anno_wb_controller.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/doc/dc_doc_observer.h"
#include "whiteboard/doc/dc_page.h"
#include "whiteboard/view/dc_view_content_record.h"

namespace port::ui {
class View;
}

// How the view makes what it owns; tests put fakes in. The defaults are the engine's own.
struct tagDCViewFactories {
  std::function<std::unique_ptr<CAnnoWindow>(const CAnnoAppSettings&)> window = &CreateAnnoWindow;
  std::function<std::unique_ptr<CAnnoCompositor>(const CAnnoAppSettings*, port::ui::View*)>
      compositor = &CreateCompositor;
  // ---- The file saver (the navigation helper's) ----
  // The saver CreateFileSaver makes: the platform's, capturing below the canvas window.
  std::function<std::unique_ptr<CAnnoFileSaver>()> file_saver = [] {
    return CAnnoFileSaver::Create(false);
  };
  // ---- end of the file saver ----
};

// A size in device pixels.
struct DCCanvasSize {
  float width = 0;
  float height = 0;
};

// The canvas offset, size and scale the host's visible rectangle is made from.
struct DCCanvasGeometry {
  float offset_x = 0, offset_y = 0, width = 0, height = 0, scale = 1;
};

class CDCView final : public CDCDocObserver,
                      public CAnnoCmdObserver,
                      public CAnnoFileObserver,
                      public CAnnoFileSaverObserver,
                      public CAnnoWindowObserver,
                      public CAnnoLayerObserver,
                      public CAnnoCapturerObserver,
                      public CAnnoWBControllerObserver,
                      public CWbIndicatorMgrObserver {
 public:
  static constexpr uint32_t kRefreshPeriodMs = 60;
  static constexpr uint32_t kPresentPeriodMs = 100;
  static constexpr uint32_t kViewportSendPeriodMs = 200;
  static constexpr uint32_t kNoLayer = 0xFFFFFFFF;
  // Layer kinds (the compositor stacks by kind).
  static constexpr uint32_t kContentLayerKind = 2;
  static constexpr uint32_t kThirdLayerKind = 3;
  static constexpr uint32_t kFeedbackLayerKind = 4;
  // The pan tool works without the canvas's layers.
  static constexpr uint32_t kPanToolType = 43;

  // settings: the application's session record, outlives the view (the controller writes its
  // session flag bit 0).
  explicit CDCView(CAnnoAppSettings& settings, tagDCViewFactories factories = {});
  // Document and application observer are forgotten, the controller goes, then the three timers
  // (each detached first); whatever DestroyLayers did not tear down goes last.
  ~CDCView() override;
  CDCView(const CDCView&) = delete;
  CDCView& operator=(const CDCView&) = delete;

  // ---- What the application sets and reads ---------------------------------------------------
  void SetAppObserver(CAnnoViewObserver* observer) { app_observer_ = observer; }
  CAnnoViewObserver* AppObserver() const { return app_observer_; }
  void SetDocument(CDCDoc* document) { document_ = document; }
  CDCDoc* Document() const { return document_; }
  CAnnoWBController& Controller() { return controller_; }
  CAnnoWindow* CanvasWindow() const { return window_.get(); }
  CAnnoCompositor* Compositor() const { return compositor_.get(); }
  CWbIndicatorMgr* IndicatorMgr() const { return indicator_mgr_.get(); }
  uint32_t FeedbackLayerId() const { return feedback_layer_id_; }
  uint32_t ContentLayerId() const { return content_layer_id_; }
  uint32_t ThirdLayerId() const { return third_layer_id_; }
  const DCViewState& ViewState() const { return view_state_; }
  float Magnification() const { return magnification_; }
  // The magnification alone, nothing redrawn or reported (SetMagnification is the whole step).
  void SetMagnificationValue(float magnification) { magnification_ = magnification; }

  // ---- Layers and the viewport ---------------------------------------------------------------
  // The canvas window, compositor, indicators and the feedback then the content layer; 0 when
  // the window exists already. Event 0 {0, canvas view} when the window has a canvas view.
  uint32_t CreateLayers();
  // Ends and drops the current tool, event 0 {0, 0}, then indicators, layers, compositor and
  // window go; 0 without window (the tool stays).
  uint32_t DestroyLayers();
  // A layer of kind 2, 3 or 4 into *id (when *id is kNoLayer), or the layer *id names; either way
  // its transform becomes the device transform. 1 for a canvas of no pixels or an unknown id.
  uint32_t CreateLayer(uint32_t kind, uint32_t* id);
  // Nothing for kNoLayer; otherwise the observer is detached, the layer destroyed, *id cleared.
  void RemoveLayer(uint32_t* id);
  // Page coordinates to layer pixels (the layers' y-up pixel space when a window exists).
  tagAnnoTransform GetDeviceTransform() const;
  // The same for a page seen at scale and offset (page images and export).
  tagAnnoTransform GetPageDeviceTransform(float scale, const tagAnnoPointF& offset) const;
  void SetLayerTransform(uint32_t layer_id, const tagAnnoTransform& transform);
  // After a change of scale or offset: stored for the active page, layers re-transformed, both
  // layers redrawn, the text input and the display scale told, the percent reported.
  uint32_t ApplyViewTransform();
  // The window's content size times the backing scale; (0, 0) without window.
  DCCanvasSize GetCanvasPixelSize() const;
  // Compositor and layers to the frame's size.
  void ResizeLayers();
  // The capturer (when set) to the frame's size, each side rounded up to an even number.
  uint32_t ResizeCapture();
  // The layers that exist: content, feedback, third.
  std::vector<CAnnoLayer*> GetLayerObjects();
  // Looks up or adds the key in every layer's image cache under the owner id.
  uint32_t CacheImage(const std::wstring& key, uint64_t owner_id);
  // A page's image through the file saver: colour receives the page colour (0x00BBGGRR); value
  // is handed to the saver's DrawImage. 1 without file saver.
  uint32_t RenderPageImage(uint64_t page_id, const std::shared_ptr<CDCPage>& page,
                           uint32_t* colour, uint64_t value);
  // Stops and drops the capturer.
  uint32_t StopCaptureThread();

  // ---- Drawing ---------------------------------------------------------------------------------
  // The active page's background and its objects meeting the visible rectangle, into the content
  // layer. 0 without compositor; 1 without document or content layer.
  uint32_t RedrawContent();
  // The selection's marks into the feedback layer and the selection reported to the bundle.
  uint32_t RedrawSelection();
  // One RedrawContent at the next 60 ms tick, however often asked meanwhile. 0.
  uint32_t RequestRefresh();

  // ---- Document events ---------------------------------------------------------------------------
  uint32_t OnDocEvent(uint32_t code, const DCDocEventData& data) override;
  // The whole view state taken over: display scale, layers' transform and a refresh, and the
  // window moved when the frame changed to another valid one.
  uint32_t SetViewState(const DCViewState& state);

  // ---- Tools and users ---------------------------------------------------------------------------
  // Nothing when tool is current already. The previous tool ends (EndEditing with tool),
  // deactivates, resets and loses its owner; tool becomes current, the layers are made (unless
  // it is the pan tool), it is activated and its format reported.
  uint32_t SetCurrentTool(CAnnoTool* tool);
  CAnnoTool* CurrentTool() const { return current_tool_; }
  uint32_t SavedToolType() const { return saved_tool_type_; }
  // The local user's record (state word 4) and the bundle told of it.
  void SetLocalUser(const wbsdk::user::UserInfo_s& user);
  void OnUsersAdded(const std::vector<wbsdk::user::UserRecord>& users);
  void OnUsersRemoved(const std::vector<uint32_t>& user_indexes);
  void OnUsersChanged(const std::vector<wbsdk::user::UserRecord>& users);
  // The document finished loading: the bundle's main object told (0, value).
  uint32_t EndDocLoading(uint32_t value);

  // The results of the host's asynchronous requests, one operation per result kind, each handed
  // on to the bundle's users object (nothing without proxy or object). code: the host's status,
  // or 2 when no answer came in time.
  // Kind 1: the value found for key.
  void ForwardAsyncResult(uint32_t code, const std::wstring& value, const std::string& key);
  // Kinds 2, 4 and 5 (which says which): the request's list.
  void ForwardAsyncResult(DCAsyncRequestKind which, uint32_t code,
                          const DCAsyncRequestItems& list);
  // Kind 6: a text and two values.
  void ForwardAsyncResult(uint32_t code, const std::string& text, uint32_t value_a,
                          uint32_t value_b);
  // Kind 9: the request's text and the answer's texts.
  void ForwardAsyncResult(uint32_t code, const std::string& text,
                          const std::vector<std::string>& texts);
  // Kind 10: the status alone.
  void ForwardAsyncResult(uint32_t code);

  // ---- Navigation: scale, pan, magnification and follow mode ---------------------------------
  // The viewport of a page as view events 35 and 46 carry it: the page's id and the part shown
  // (left, top, right, bottom in page coordinates).
  struct DCViewportRecord {
    uint64_t page_id = 0;
    float rect[4] = {0, 0, 0, 0};
  };
  // The scale and magnification stay within these.
  static constexpr float kMinScale = 0.25f;
  static constexpr float kMaxScale = 4.0f;
  // The next (up non-zero) or previous step of the scale table, about the frame's centre.
  uint32_t StepScale(uint32_t up);
  // The scale (held within the range) about view point (x, y): the page point under it stays.
  uint32_t SetScaleAt(float x, float y, float scale);
  // The magnification held within the range: layers re-transformed, every indicator hidden,
  // selection and content redrawn, the percent reported.
  uint32_t SetMagnification(float magnification);
  // The offset moved by (dx, dy); nothing when both are within 1e-6 of 0.
  uint32_t Pan(float dx, float dy);
  // The local user changed the viewport: while following, event 42 at once (following ends);
  // while leading, the viewport goes out at the next viewport tick.
  uint32_t NotifyViewportChanged();
  // Shows the page's rectangle (a leader's viewport, or any page-rectangle request): the fitting
  // scale, centred, stored for the page; the page is asked for (event 35) when not held, switched
  // to when not active. 1 for page ids 0 and all ones and rectangles not finite or empty.
  uint32_t ShowPageRect(uint64_t page_id, const float (&rect)[4]);
  uint32_t ShowPageRect(const DCViewportRecord& viewport) {
    return ShowPageRect(viewport.page_id, viewport.rect);
  }
  // The local user leads others (or no longer does).
  void SetLeading(bool leading);
  // Follows user's view; null ends following.
  void EnterFollowMode(const wbsdk::user::UserInfo_s* user);

  // ---- Input: view commands, shortcuts and the canvas window --------------------------------
  // Whether the local user's privileges allow tool changes and editing by shortcut.
  bool CanUseShortcuts();
  // View commands 0 to 38 (tool choices, selection, clipboard, undo, scale, pan); without the
  // shortcut right only the view's own (22 to 29, 39, 40) run; 1 without tool or while it edits
  // text.
  uint32_t OnViewCommand(uint32_t command, bool& handled);
  // The end of a held command (28: the pan tool gives way to the tool before it).
  uint32_t OnViewCommandUp(uint32_t command, bool& handled);
  // The compositor presents now; 0 without compositor.
  uint32_t PresentNow();
  // Selected objects on the active page; 0 without document.
  uint32_t SelectedCount();
  // Whether the document's clipboard holds objects.
  bool HasClipboardObjects();

  // ---- The command gate ---------------------------------------------------------------------
  // A command through the view's command gate with a 64-bit argument (pages: 38 add, 39 remove,
  // 40 to 42 move); the document's result.
  uint32_t OnCmd(uint32_t code, uint64_t argument);

  // ---- What the application's own operations call --------------------------------------------
  // The file saver reports to the view; destroying clears its observer first.
  uint32_t CreateFileSaver();
  bool HasFileSaver() const { return file_saver_ != nullptr; }
  void DestroyFileSaver();
  CAnnoFileSaver* FileSaver() const { return file_saver_.get(); }
  // The file saver saves the document; 1 without a file saver.
  uint32_t SaveToFile(tagAnnoSaveRequest& request, CDCDoc* document);
  // Composes and presents the layers now.
  uint32_t Refresh();
  // The share rectangle record (kShareRectRecordSize bytes) the host gives.
  void SetShareRect(const uint8_t* record);
  // The joined document's id, kept by the controller for host requests.
  void SetDocId(const std::string& doc_id);
  // Leaving: local and followed user, follow mode, user lists and pending indices go.
  void ClearUsers();
  // The content layer cleared to the page background.
  uint32_t ClearContentLayer(uint32_t color, float alpha);
  // Other users' indicators idle too long are hidden (nothing without an indicator manager).
  void ExpireIndicators();
  // The host window the canvas goes into and the canvas frame in it, kept for the bridge.
  void SetHostWindow(uint64_t window, const tagAnnoRect& frame);
  // The canvas window's set-up mark: the layers were made and the bridge opened once.
  bool CanvasSetUp() const { return canvas_set_up_; }
  // The controller reports to the view's controller-observer face from now on.
  void LinkControllerObserver();
  // Whether a document's loading was announced to the bundle.
  bool IsDocLoading() const;
  // The canvas offset, size and scale the visible rectangle is made from.
  DCCanvasGeometry CanvasGeometry() const;
  // The capturer the view keeps (null for none) and its observer face.
  CAnnoCapturer* Capturer() const { return capturer_.get(); }
  void SetCapturer(std::unique_ptr<CAnnoCapturer> capturer) { capturer_ = std::move(capturer); }
  CAnnoCapturerObserver* CapturerObserver() { return this; }
  // The capture parameter: the two host words, with the view, to the capturer.
  uint32_t SetCaptureParameter(uint64_t first, uint64_t second);
  // Whether the local user's record has arrived; until then the view only collects indices.
  bool HasLocalUser() const { return controller_.LocalUser() != nullptr; }
  // The user indices the roster reported before the local user was known.
  std::set<uint32_t>& PendingUserIndices() { return controller_.PendingRosterIndices(); }
  // The roster value the user client last reported with such a change.
  void SetLastRosterIndex(uint32_t value) { controller_.SetPendingRosterValue(value); }
  uint32_t FollowState() const { return controller_.FollowState(); }
  // The user index of the followed user; none while no user is followed.
  std::optional<uint32_t> FollowedUserIndex() const;
  // The flag byte of the controller observer's operation 17 (document attribute 62); none
  // without a controller observer.
  std::optional<uint8_t> ControllerObserverFlag();

  // ---- CDCDocObserver ------------------------------------------------------------------------
  tagAnnoWindow GetViewTransform() override { return view_state_; }
  // The page rectangle the frame shows.
  tagAnnoRectF GetVisiblePageRect() override;
  // Bit 3 of the local user's third privilege value; false without a local user.
  bool IsLocalUserFlag3Set() override;

  // ---- CAnnoCmdObserver (the tools' owner) ----------------------------------------------------
  // The gate every document command passes: 1 without the application observer; the view's own
  // work (selection reports, redraws, tool switches, the connector start) around some codes,
  // the rest to the document unchanged.
  uint32_t OnCmd(uint32_t command, void* parameter, bool& handled) override;
  // The tools' notifications: 0 fills the three-u32 record value points to; 4 selects the tool
  // type given as the parameter and, for the picker, clicks at the view point value points to;
  // 6 and 9 become events 19 and 36 {parameter, value}; 8 pans by the pair value points to.
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override;
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override;
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc& desc) override;
  void* GetWindowHandle() override;
  // 2 content, 3 third, 4 feedback, 12 the layer of that id; null for other numbers.
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t layer_id) override;
  CAnnoNameTag* GetNameTag(uint32_t user_id) override;
  std::shared_ptr<CDCObj> CreateDCObj(uint32_t object_type) override;
  std::shared_ptr<CDCObjs> GetDCSelection(bool flag) override;
  // Page point to view point: p × scale × magnification + offset.
  void DocToView(tagAnnoPoint& point) override;
  void ViewToDoc(tagAnnoPoint& point) override;
  // The magnification.
  float GetScale() override { return magnification_; }

  // ---- CAnnoFileObserver ---------------------------------------------------------------------
  uint32_t GetFrame(tagAnnoRect* frame) override;

  // ---- CAnnoFileSaverObserver ------------------------------------------------------------------
  uint32_t OnSaveResult(tagAnnoSaveRequest& request) override;
  uint32_t GetSaveSize(uint64_t& packed_size) override;
  CAnnoTransform GetSaveTransform(float scale, const tagAnnoPointF& offset) override;

  // ---- CAnnoWindowObserver ---------------------------------------------------------------------
  // Window events 1 to 10 (tool switches, host events, redraw, present, the end-edit mark).
  uint32_t OnWindowEvent(uint32_t code) override;
  // Key shortcuts to view commands; afterwards the tool hears the Control and Shift state.
  uint32_t OnKeyEvent(const AnnoKeyEvent& event, bool& handled, bool& post_key_up) override;
  // Mouse input to the current tool, its point mapped from view pixels to page coordinates.
  uint32_t OnInputEvent(const AnnoInputEvent& event, bool& handled) override;
  // Touch input (an AnnoPointerEvent): to a tool that takes touch records as it is, otherwise as
  // the mouse messages of one followed pointer.
  uint32_t OnPointerEvent(const void* record, bool& handled) override;
  // OnViewCommand.
  uint32_t OnKeyCommand(uint32_t command, bool& handled) override;
  // The tools' command gate (OnCmd); the second argument is not used.
  uint32_t OnToolCommand(uint32_t command, uint32_t ignored, void* parameter,
                         bool& handled) override;
  // The event to the application unchanged; 1 without observer.
  uint32_t ForwardViewEvent(uint32_t event, const uint64_t record[2]) override;
  uint32_t OnWindowPlacementChanged(bool miniaturized) override;
  uint32_t OnWindowResized(tagAnnoSize size) override;
  // The window notice: event 20 {6, window number}.
  uint32_t OnWindowWillClose() override;
  uint32_t OnScreenChanged(const port::ui::Screen* screen) override;
  // The classic view's; the whiteboard keeps no tool record (0).
  uint32_t SetToolRecord(const uint32_t record[4]) override;
  // A magnify gesture: the scale becomes scale + delta about the point (nothing below 0.001).
  uint32_t OnMagnify(const tagAnnoPointF& point, float delta) override;
  // Pan.
  uint32_t OnScroll(const tagAnnoPointF& delta) override;
  // RequestRefresh.
  uint32_t OnRefreshRequested() override;
  // Whether a layer needs composing again (the compositor's dirty area); false without one.
  bool CanDrawInGLContext() override;
  // The compositor presents; 1 without one.
  uint32_t OnDrawInGLContext(void* gl_context) override;
  uint32_t GetToolType() override;
  // The current tool.
  void* GetTextInput() override;
  // ---- The bridge's two window-face slots (the controller's) ----
  // The controller's ForwardToProxy13 and GetMainProxyObject, unchanged.
  uint64_t ForwardToWBProxy(uint8_t flag, void* pointer) override {
    return controller_.ForwardToProxy13(flag, pointer);
  }
  void* GetWBMainProxy() override { return controller_.GetMainProxyObject(); }
  // ---- end of the bridge's slots ----

  // ---- CAnnoLayerObserver ----------------------------------------------------------------------
  // The layer's device transform set again, then the content redrawn.
  int32_t OnLayerResized(uint64_t packed_size, uint32_t layer_id) override;

  // ---- CAnnoCapturerObserver -------------------------------------------------------------------
  CAnnoLayer* GetCaptureLayer() override;
  void OnCapturedContent(tagAnnoContent* content) override;

  // ---- CAnnoWBControllerObserver ---------------------------------------------------------------
  // Slot 0: controller events 0 to 34 (undo, pages, scale, clipboard, order, save, follow
  // steps); others 0 and nothing.
  uint32_t OnWBControllerEvent(uint32_t code, const AnnoWBControllerEvent& event) override;
  uint32_t GetFrameAndCanvasView(tagAnnoRect* frame, CAnnoCanvasView** canvas_view) override;
  uint32_t GetPageIds(std::vector<uint64_t>& page_ids) override;
  uint32_t GetPageStates(std::vector<DCPageState>& states) override;
  uint32_t GetPageState(uint64_t page_id) override;
  uint32_t RenderPageByIndex(uint32_t index, uint64_t* page_id, uint32_t* colour,
                             uint64_t value) override;
  uint32_t RenderPageById(uint64_t page_id, uint32_t* colour, uint64_t value) override;
  uint32_t GetViewState(DCViewState* view_state) override;
  uint32_t RequestPage(uint64_t a, uint64_t b) override;
  uint32_t Report783(uint64_t a, uint64_t b) override;
  uint32_t GetCachedAnswer(uint64_t a, uint64_t b) override;
  uint32_t CheckRosterComplete(uint64_t a, uint64_t b) override;
  uint32_t GetUserInfo(uint64_t a, uint64_t b) override;
  uint32_t Report781(uint64_t a, uint64_t b) override;
  uint32_t AppOperation6(uint64_t a, uint64_t b) override;
  uint32_t SetIndicatorsEnabled(bool enabled) override;
  uint32_t GetIndicatorsEnabled(bool* enabled) override;
  uint32_t GetDocAttr62(bool* value) override;

  // ---- CWbIndicatorMgrObserver -----------------------------------------------------------------
  tagAnnoRectF GetCanvasBounds() override;
  void DocToView(float* x, float* y) override;
  uint32_t GetLocalUserIndex() override;

 private:
  // The three timed steps: a redraw (60 ms), a redraw with a present (100 ms, which no operation
  // asks for) and the viewport sent while leading (200 ms).
  class CAnnoRefreshViewTransaction final : public CAnnoTransaction {
   public:
    explicit CAnnoRefreshViewTransaction(CDCView* view) : CAnnoTransaction(0), view_(view) {}
    uint32_t Execute() override;
    bool IsDue() override { return IntervalElapsed(); }
    void Destroy() override {}

   private:
    CDCView* view_;
  };
  class CAnnoForcePresentTransaction final : public CAnnoTransaction {
   public:
    explicit CAnnoForcePresentTransaction(CDCView* view) : CAnnoTransaction(0), view_(view) {}
    uint32_t Execute() override;
    bool IsDue() override { return IntervalElapsed(); }
    void Destroy() override {}

   private:
    CDCView* view_;
  };
  class CAnnoViewportSendTransaction final : public CAnnoTransaction {
   public:
    explicit CAnnoViewportSendTransaction(CDCView* view) : CAnnoTransaction(0), view_(view) {}
    uint32_t Execute() override;
    bool IsDue() override { return true; }
    void Destroy() override {}

   private:
    CDCView* view_;
  };

  // Ends what the current tool was doing and detaches it (and the text input) from the view;
  // next is the tool that follows, if any. current_tool_ is left for the caller.
  uint32_t ReleaseCurrentTool(CAnnoTool* next = nullptr);
  // The view's scale in percent (rounded half away from zero) to the bundle's toolbar; the
  // controller's result, 1 for a scale without a percent.
  uint32_t ReportScalePercent();
  // Sends the viewport to the others while leading: event 46 with the active page's record.
  uint32_t SendViewport();
  // What the current tool was doing ends (EndEditing); 0 without tool.
  uint32_t EndToolEditing();
  // Event 1 {tool type, 0}: the application switches tools.
  uint32_t SelectTool(uint32_t tool_type);
  // The object reported to the bundle as the selection, at scale × magnification and the offset.
  uint32_t ReportSelectedObject(const std::shared_ptr<CDCObj>& object);
  // The document's pending operations committed as one undo step and the undo state reported;
  // 1 without document.
  uint32_t CommitDocument() { return document_ != nullptr ? document_->Commit() : 1; }
  // Event n {data, value} to the application; 1 without observer.
  uint32_t SendViewEvent(uint32_t event_id, uint64_t data, uint64_t value);
  // The layer of that id in the compositor; null without compositor or layer.
  CAnnoLayer* FindLayer(uint32_t layer_id) const;
  // The view state's frame size in points.
  float FrameWidth() const { return static_cast<float>(view_state_.Width()); }
  float FrameHeight() const { return static_cast<float>(view_state_.Height()); }

  // Document events (each code's handling).
  uint32_t OnObjAdded(const DCDocEventData& data);
  uint32_t OnPageShown(uint64_t page_id);
  uint32_t OnRenderRequest(const DCRenderRequest* request);
  uint32_t OnExportImage(DCImageExportRecord* record);
  uint32_t OnPermissionQuery(const uint32_t* state);

  CAnnoAppSettings& settings_;
  tagDCViewFactories factories_;

  CAnnoTool* current_tool_ = nullptr;  // not owned: the tool set owns the tools
  uint32_t saved_tool_type_ = 0;
  DCViewState view_state_;
  float magnification_ = 1.0f;

  CAnnoRefreshViewTransaction refresh_transaction_{this};
  CAnnoForcePresentTransaction present_transaction_{this};
  CAnnoViewportSendTransaction viewport_transaction_{this};
  std::unique_ptr<CAnnoTransactionMerge> refresh_merge_;
  std::unique_ptr<CAnnoTransactionMerge> present_merge_;
  std::unique_ptr<CAnnoTransactionMerge> viewport_merge_;

  CAnnoWBController controller_;
  std::unique_ptr<CAnnoWindow> window_;
  std::unique_ptr<CAnnoCompositor> compositor_;
  std::unique_ptr<CAnnoFileSaver> file_saver_;
  std::unique_ptr<CAnnoCapturer> capturer_;
  uint32_t feedback_layer_id_ = kNoLayer;
  uint32_t content_layer_id_ = kNoLayer;
  uint32_t third_layer_id_ = kNoLayer;
  bool end_edit_report_pending_ = false;
  std::unique_ptr<CWbIndicatorMgr> indicator_mgr_;
  CAnnoViewObserver* app_observer_ = nullptr;  // not owned
  CDCDoc* document_ = nullptr;                 // not owned

  // What the application's operations keep.
  bool canvas_set_up_ = false;
  std::vector<uint8_t> share_rect_;
  uint64_t host_window_ = 0;
  tagAnnoRect host_frame_{0, 0, 0, 0};

  // ---- The redraw's own state (the drawing helper's) ----
  // Code 14 with its object: the object waits for the next area tick (as often as the refresh
  // tick), where its old and new areas are drawn again; without object, or while a refresh is
  // owed, a refresh.
  uint32_t RedrawObjectArea(const std::shared_ptr<CDCObj>& changed);
  // The area tick: each waiting object's areas, when the content layer's record holds it and
  // nothing else changed since the record was made; otherwise a refresh.
  uint32_t RedrawWaitingAreas();
  uint32_t RedrawOneArea(uint64_t id);
  // What the content layer shows since its last full redraw: the objects in drawing order with
  // the device bounds each was last drawn at, by element id, and the state they were drawn in.
  CDCContentRecord content_record_;
  // A refresh was asked for and has not run: the layer may be behind the document, so nothing
  // is drawn by area until a full redraw ran.
  bool full_redraw_owed_ = false;
  // Element ids of the objects changed since the last area tick, in the order they came.
  std::vector<uint64_t> waiting_area_ids_;
  CDCContentAreaTransaction area_transaction_{[this] { return RedrawWaitingAreas(); }};
  std::unique_ptr<CAnnoTransactionMerge> area_merge_ =
      std::make_unique<CAnnoTransactionMerge>(&area_transaction_, kRefreshPeriodMs);

  // ---- The navigation helper's own: steps of the controller events ----
  // Document command through the view's own gate; 1 more when no one took it.
  uint32_t RunCommand(uint32_t command, void* param);
  // What the current tool does ends, the document command runs and, for the page commands, the
  // viewport notice follows.
  uint32_t EndToolAndRunCommand(uint32_t command, void* param, bool viewport_changed);
  // The bundle changed the selection's format: the pending operations close, undo state told.
  uint32_t CommitSelectionFormat(const std::shared_ptr<CDCObj>* selected);
  // The document's title (attribute 10) from the bundle's wide text.
  uint32_t WriteDocumentTitle(const std::wstring* title);
  // Scale 1 at offset (0, 0).
  uint32_t ResetViewport();
  // The application names the path (event 31), then the saver saves the document by kind.
  uint32_t SaveDocument(uint64_t kind);
  // ---- end of the navigation helper's own ----

  // ---- input helper's own ----
  // A key press through its shortcut to a view command; 0 when the key selects none.
  uint32_t OnShortcutKey(const AnnoKeyEvent& event, bool& handled);
  // The view commands that act on the selection, the clipboard or the tool's selection.
  uint32_t RunEditCommand(uint32_t command, bool& handled);
  uint32_t RunClipboardCommand(uint32_t command);
  // The selection to the clipboard and off the page, committed as one step.
  uint32_t CutSelection();
  // The canvas window's frame to the bridge (its answer is not needed) and event 20 {what,
  // window number} to the application: the window moved (4) or was resized (5).
  uint32_t ReportWindowChange(uint32_t what);
  // The tool switch of a window event that leaves the saved tool type as it was.
  uint32_t SelectToolKeepingSaved(uint32_t tool_type);
  // ---- end of the input helper's own ----

  // ---- The command gate's own ----
  // The command unchanged to the document; 0 without document.
  uint32_t PassToDocument(uint32_t code, void* param, bool& handled);
  // The codes that report, re-report or drop the selection shown in the bundle's panel.
  uint32_t SelectionCommand(uint32_t code, void* param, bool& handled);
  // The codes that switch tools (picker, pan by right press, connector start).
  uint32_t ToolSwitchCommand(uint32_t code, void* param, bool& handled);
  // The connector tool, its drag started at the connection point of the request (a
  // ConnectorStartRequest) param points to.
  uint32_t StartConnector(void* param);
  // The codes that redraw, clear the feedback layer or commit.
  uint32_t DrawingCommand(uint32_t code, void* param, bool& handled);
  // The feedback layer cleared to the page background with the object reported as the
  // selection, the document committed; 1 without feedback layer.
  uint32_t ShowSelectionOnFeedback(const std::shared_ptr<CDCObj>& object);
  // Event 1 for the tool; for the picker, a click at the view point (when given).
  uint32_t SelectToolAndClick(uint32_t tool_type, const tagAnnoPoint* point);
  // ---- end of the command gate's own ----
};
