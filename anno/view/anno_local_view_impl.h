// CAnnoLocalViewImpl: the local view proper. It owns the canvas window, compositor, layers and
// name tags; feeds window input to the current tool; runs the tools' commands against the
// documents; redraws, throttles and fades when the documents report changes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "anno/tools/anno_cmd_observer.h"
#include "anno/view/anno_local_view.h"
#include "anno/view/anno_name_tag_pool.h"
#include "engine/anno_app_base.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "engine/anno_timer.h"
#include "engine/anno_transaction.h"
#include "platform/mac/anno_window.h"
#include "render/anno_compositor.h"
#include "render/anno_compositor_choice.h"
#include "render/anno_layer.h"
#include "whiteboard/controller/anno_wb_controller.h"

namespace port::ui {
class View;
}
class CAnnoObjs;

// How the view makes what it owns; tests put fakes in. The defaults are the engine's own.
struct tagAnnoLocalViewFactories {
  std::function<std::unique_ptr<CAnnoWindow>(const CAnnoAppSettings&)> window = &CreateAnnoWindow;
  std::function<std::unique_ptr<CAnnoCompositor>(const CAnnoAppSettings*, port::ui::View*)>
      compositor = &CreateCompositor;
  std::function<std::unique_ptr<CAnnoNameTagPool>(CAnnoNameTagPoolObserver*, CAnnoCompositor*,
                                                  const CAnnoAppSettings*)>
      name_tags = &CreateAnnoNameTagPool;
};

// Results: 0 success, 1 for a missing observer, window, compositor, layer, document or tool (the
// step's own result otherwise); operations of several steps OR their results. Everything runs on
// the main thread, except RequestRefresh, which may be called from any thread.
//
// The participant record (settings) is read, never written, and outlives the view.
class CAnnoLocalViewImpl final : public CAnnoLocalView,
                                 public CAnnoCmdObserver,
                                 public CAnnoMenuObserver,
                                 public CAnnoWindowObserver,
                                 public CAnnoNameTagPoolObserver,
                                 public CAnnoLayerObserver,
                                 public CAnnoFileSaverObserver {
 public:
  // Timer periods.
  static constexpr uint32_t kAttendeeRefreshPeriodMs = 50;
  static constexpr uint32_t kRefreshMergePeriodMs = 60;
  static constexpr uint32_t kFadePeriodMs = 200;
  // A pointer move this soon after the last tool input is not sent on.
  static constexpr uint32_t kToolInputMoveIntervalMs = 67;
  // The acknowledgement rate this system's presenter sends; a rate of 0 counts as this one.
  static constexpr uint32_t kDefaultAckRate = 10;
  // The oldest acknowledged time taken as a real round trip; older ones, and times ahead of the
  // clock, count as now.
  static constexpr uint32_t kMaxPlausibleAckAgeMs = 10'000;
  // What OnKeyEvent answers for Escape, which the view leaves to the host.
  static constexpr uint32_t kEscapeKeyResult = 124008;

  explicit CAnnoLocalViewImpl(const CAnnoAppSettings& settings,
                              tagAnnoLocalViewFactories factories = {});
  // The timers go first (fading, merge, attendee controller), then whatever the application did
  // not tear down: name tags, layers, compositor, window. The current tool stops reporting here.
  ~CAnnoLocalViewImpl() override;
  CAnnoLocalViewImpl(const CAnnoLocalViewImpl&) = delete;
  CAnnoLocalViewImpl& operator=(const CAnnoLocalViewImpl&) = delete;

  // ---- CAnnoLocalView ------------------------------------------------------------------------
  // Ends, deactivates and resets the previous tool; opens the window for a tool of non-zero type
  // (and shows it, runs its input), stops the input for type 0; hooks the global input for the
  // spotlight; reports view events 6, 0 and 2.
  uint32_t SetCurrentTool(CAnnoTool* tool) override;
  uint32_t DoCommand(uint32_t code, uint32_t argument, uint8_t& flag) override;
  // The presenter's main layer cleared to the page background with the document drawn; an
  // attendee's feedback layer cleared with the viewer document drawn. 0 without a compositor.
  uint32_t Refresh() override;
  bool HasCompositor() const override { return compositor_ != nullptr; }
  tagAnnoTransform GetTransform() const override;
  // The view transform of a page seen at this scale and offset (the identity's while the scale
  // counts as zero), in the device pixels of the canvas.
  tagAnnoTransform ViewTransform(float scale, const tagAnnoPointF& offset) const;
  void SetLayerTransform(const tagAnnoTransform& transform, uint32_t layer_id) override;
  // The compositor and the view's layers take the canvas size again, and the view redraws.
  uint32_t Relayout() override;
  void RemoveLayer(uint32_t layer_id) override;
  void DisposeCompositor() override;
  void SetShareRect(const uint8_t* record48) override;
  uint32_t SetWindowOpacity(uint32_t color, uint32_t a, uint32_t b, float opacity) override;
  void SetWindowTitle(uint32_t kind, const std::wstring& title) override;

  // ---- CAnnoDocObserver ----------------------------------------------------------------------
  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) override;
  // View event 3 with the two flags.
  uint32_t OnUndoStateChanged(bool can_undo, bool can_redo) override;
  // View event 8.
  uint32_t OnDocModified() override;
  // Tells the page menu; 0 without one.
  uint32_t OnPageNumberChanged(uint32_t page_number, uint32_t page_count) override;
  // A page that is not empty opens and shows the canvas; view event 4.
  uint32_t OnPageEmptyChanged(bool empty, uint32_t second) override;
  // Another participant asks for the drawing: the canvas is opened and shown; view event 9.
  uint32_t OnDrawRequested() override;

  // ---- CAnnoCmdObserver (the current tool's owner) -------------------------------------------
  uint32_t OnCmd(uint32_t command, void* parameter, bool& handled) override;
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override;
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override;
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc& desc) override;
  // The canvas view; null without a window.
  void* GetWindowHandle() override;
  tagAnnoWindow GetViewTransform() override { return canvas_frame; }
  // 2 main, 3 fade, 4 feedback layer, 12 the compositor's layer of that id.
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t layer_id) override;
  CAnnoNameTag* GetNameTag(uint32_t user_id) override;
  void DocToView(tagAnnoPoint& point) override;
  void ViewToDoc(tagAnnoPoint& point) override;

  // ---- CAnnoWindowObserver -------------------------------------------------------------------
  uint32_t OnWindowEvent(uint32_t code) override;
  uint32_t OnKeyEvent(const AnnoKeyEvent& event, bool& handled, bool& post_key_up) override;
  uint32_t OnInputEvent(const AnnoInputEvent& event, bool& handled) override;
  // record: an AnnoPointerEvent in view coordinates.
  uint32_t OnPointerEvent(const void* record, bool& handled) override;
  uint32_t OnKeyCommand(uint32_t command, bool& handled) override;
  uint32_t OnToolCommand(uint32_t command, uint32_t ignored, void* parameter,
                         bool& handled) override;
  uint32_t ForwardViewEvent(uint32_t event, const uint64_t record[2]) override;
  uint32_t OnWindowPlacementChanged(bool miniaturized) override;
  uint32_t OnWindowResized(tagAnnoSize size) override;
  uint32_t OnWindowWillClose() override;
  uint32_t OnScreenChanged(const port::ui::Screen* screen) override;
  uint32_t SetToolRecord(const uint32_t record[4]) override;
  uint32_t OnMagnify(const tagAnnoPointF&, float) override { return 0; }
  uint32_t OnScroll(const tagAnnoPointF&) override { return 0; }
  // RequestRefresh.
  uint32_t OnRefreshRequested() override;
  // Whether the compositor has anything to present.
  bool CanDrawInGLContext() override;
  // The compositor presents now; 1 without one.
  uint32_t OnDrawInGLContext(void* gl_context) override;
  uint32_t GetToolType() override;
  void* GetTextInput() override { return current_tool; }
  // The embedded whiteboard controller's ForwardToProxy13 and GetMainProxyObject, unchanged.
  uint64_t ForwardToWBProxy(uint8_t flag, void* pointer) override;
  void* GetWBMainProxy() override;
  // The whiteboard controller the view holds for the host's whiteboard bundle.
  CAnnoWBController& WBController() { return wb_controller_; }

  // ---- CAnnoNameTagPoolObserver --------------------------------------------------------------
  // View event 21: the application answers by storing the name in the pool.
  uint32_t RequestUserName(uint32_t user_id) override;
  uint32_t GetCanvasPixelSize(uint32_t& width, uint32_t& height) override;
  // (0, 0) while the view scale counts as zero.
  tagAnnoPointF DocPointToView(const tagAnnoPointF& doc_point) override;

  // ---- CAnnoFileSaverObserver ----------------------------------------------------------------
  // View event 17 with the request; the application relays it to the host.
  uint32_t OnSaveResult(tagAnnoSaveRequest& request) override;
  // The canvas pixel size, packed.
  uint32_t GetSaveSize(uint64_t& packed_size) override;
  // The view transform built from this scale and offset instead of the canvas frame's.
  CAnnoTransform GetSaveTransform(float scale, const tagAnnoPointF& offset) override;

  // ---- CAnnoLayerObserver --------------------------------------------------------------------
  // The view's layer takes the view transform again and the view redraws.
  int32_t OnLayerResized(uint64_t packed_size, uint32_t layer_id) override;

  // ---- Further operations --------------------------------------------------------------------
  // Opens the canvas window when there is none: window, canvas, compositor, name tags, the
  // feedback layer, and the presenter's main layer (view event 0) or the attendee's draw request.
  uint32_t CreateWindow(bool stop_input);
  // Marks a merged redraw pending; it happens at the next 60 ms tick. Any thread.
  uint32_t RequestRefresh();
  // Page menu buttons 0 to 2: add, previous and next page.
  uint32_t OnMenuButtonClick(uint32_t button, uint8_t& handled);
  // ---- CAnnoMenuObserver ---------------------------------------------------------------------
  uint32_t OnMenuButtonClick(uint32_t button, bool* handled) override;
  // One fading step (the animation detector's tick): every fading object loses 0.1 of opacity and
  // leaves the page once none is left; the fade layer is redrawn; the timer stops once nothing
  // fades.
  uint32_t AdvanceFading();

  CAnnoCompositor* Compositor() const { return compositor_.get(); }
  // The view's layer at that index of layer_ids; null when it does not exist.
  CAnnoLayer* ViewLayer(size_t index) const;
  uint32_t PreviousToolType() const { return previous_tool_type_; }
  const std::array<uint32_t, 4>& ToolRecord() const { return tool_record_; }
  size_t PendingAttendeeRefreshes() const { return attendee_refresh_.Pending(); }
  bool IsFading() const { return animation_.IsRunning(); }
  const CAnnoAppSettings& Settings() const { return settings_; }

 private:
  // A redraw that waits for its interval; the attendee's refreshes after an acknowledgement, and
  // the one the refresh merge runs. Heap-made ones are destroyed at their last release.
  class CAnnoRefreshViewTransaction final : public CAnnoTransaction {
   public:
    CAnnoRefreshViewTransaction(CAnnoLocalViewImpl& owner, uint32_t interval_ms, uint32_t stamp)
        : CAnnoTransaction(interval_ms, stamp), owner_(owner) {}
    void Destroy() override { delete this; }
    // Refresh, unless an attendee's tool is drawing (1 then).
    uint32_t Execute() override;
    // Never while an attendee's tool is drawing; else once the interval has passed.
    bool IsDue() override;

   private:
    CAnnoLocalViewImpl& owner_;
  };

  // Redraws an attendee's view once every pending acknowledgement has waited out its interval.
  class CAnnoAttendeeRefreshController final : public CAnnoTimerModule {
   public:
    explicit CAnnoAttendeeRefreshController(CAnnoLocalViewImpl& owner);
    // The timer stops first; pending transactions are released.
    ~CAnnoAttendeeRefreshController() override;
    CAnnoAttendeeRefreshController(const CAnnoAttendeeRefreshController&) = delete;
    CAnnoAttendeeRefreshController& operator=(const CAnnoAttendeeRefreshController&) = delete;

    void Schedule(uint32_t interval_ms);
    size_t Pending() const { return pending_.size(); }
    uint32_t OnTimer() override;
    // Detaches from the timer and destroys it: no tick runs after it returns.
    void StopTimer();

   private:
    CAnnoLocalViewImpl& owner_;
    std::deque<CAnnoRefPtr<CAnnoTransaction>> pending_;  // in arrival order
    bool refresh_needed_ = false;
    std::unique_ptr<CAnnoTimer> timer_;
  };

  // Drives fading while objects fade; its timer exists only then.
  class CAnnoAnimationDetector final : public CAnnoTimerModule {
   public:
    explicit CAnnoAnimationDetector(CAnnoLocalViewImpl& owner) : owner_(owner) {}
    ~CAnnoAnimationDetector() override { StopTimer(); }
    CAnnoAnimationDetector(const CAnnoAnimationDetector&) = delete;
    CAnnoAnimationDetector& operator=(const CAnnoAnimationDetector&) = delete;

    void StartTimer();
    void StopTimer();
    bool IsRunning() const { return timer_ != nullptr; }
    uint32_t OnTimer() override { return owner_.AdvanceFading(); }

   private:
    CAnnoLocalViewImpl& owner_;
    std::unique_ptr<CAnnoTimer> timer_;
  };

  bool IsPresenter() const { return settings_.sharer != 0; }
  // The current tool reports a drawing or an edit in progress.
  bool ToolIsDrawing() const;
  bool AttendeeIsDrawing() const { return !IsPresenter() && ToolIsDrawing(); }
  // A view event to the observer; 1 without one.
  uint32_t Report(uint32_t event, uint64_t data, uint64_t value);
  // The current tool commits its edit; 0 without a tool.
  uint32_t EndToolEditing();

  // ---- Geometry (anno_local_view_impl.cpp) ----
  // The window's backing scale factor (the display-scale object's).
  static float BackingScale();
  // The canvas window's content size in device pixels; 0 x 0 without a window.
  tagAnnoSize GetWindowPixelSize() const;
  tagAnnoRectF LayerRectF() const;
  // Makes the layer when it does not exist yet and gives it the view transform.
  uint32_t EnsureLayer(size_t index);
  uint32_t ResizeLayers();
  void StoreContentRect();
  // Hands the stored canvas frame, on the window's current canvas view, to the page menu.
  uint32_t PlaceMenu();
  uint32_t ShowCanvas();
  // The command entry shared by the tools, the menu, the keys and the application.
  uint32_t ExecuteCommand(uint32_t command, uintptr_t parameter, uint8_t& handled);

  // ---- Tool switching ----
  // The tool stops being current: its edit ends, it is deactivated, reset and ownerless.
  uint32_t ReleaseTool(CAnnoTool& tool);
  uint32_t OpenWindowForTool();
  uint32_t StopWindowForNoTool(CAnnoTool& tool);
  uint32_t UpdateGlobalHook(uint32_t tool_type);

  // ---- Document events (anno_local_view_refresh.cpp) ----
  uint32_t OnPresenterDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  uint32_t OnAttendeeDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  uint32_t OnPageChange(AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  uint32_t OnObjectAdded(const tagAnnoDocEvent& event);
  uint32_t OnArrowEvent(const tagAnnoDocEvent& event);
  uint32_t OnFadingObjectAdded(const tagAnnoDocEvent& event);
  uint32_t ShowNameTag(uint32_t user_id, const CAnnoObj& object);
  uint32_t RefreshAfterObjectChange(uint32_t flag);
  // The presenter's main layer redrawn where the object (removed or restored) lies: cleared to
  // the page background there and the page's objects that reach the area drawn, clipped to it.
  // A full Refresh when the area cannot be found.
  uint32_t RedrawObjectArea(CAnnoObj& changed);
  uint32_t ScheduleAttendeeRefresh(const tagAnnoDocEvent& event);
  // How long ago the acknowledged PDU was stamped, 0 for a time that cannot be a real delay.
  uint32_t AckAge(uint32_t ack_time, uint32_t now);
  uint32_t ClearLayer(size_t index);
  uint32_t DrawObjectInto(size_t index, CAnnoObj& object);
  void ShowFadeLayer(bool show);
  // Walks the fading set; objects whose opacity ran out go into leaving.
  uint32_t FadeObjects(CAnnoObjs& fading, std::vector<CAnnoObj*>& leaving, uint32_t& visited);
  uint32_t RedrawFadeLayer();

  // ---- Input (anno_local_view_input.cpp) ----
  // View to document in place; false (point unchanged) while the view scale counts as zero.
  bool MapViewPoint(int32_t& x, int32_t& y) const;
  uint32_t SendModifierState(bool control, bool shift);
  uint32_t ReportToolSwitch(uint32_t tool_type, bool restore_previous);

  // ---- Tool input (anno_local_view_tools.cpp) ----
  uint32_t OnToolInput(const tagAnnoToolInputNotice* notice);
  void QueueToolInputPdu(const uint32_t* info, const AnnoToolMessage& input);
  uint32_t OnToolSwitchNotice(uint32_t tool_type, uintptr_t point);
  CAnnoRefPtr<CAnnoObj> CreateArrow(uint32_t object_type);

  const CAnnoAppSettings& settings_;
  tagAnnoLocalViewFactories factories_;
  std::unique_ptr<CAnnoCompositor> compositor_;
  uint32_t previous_tool_type_ = 0;
  bool has_tool_input_time_ = false;
  uint32_t last_tool_input_time_ = 0;
  std::array<uint32_t, 4> tool_record_{};
  std::array<uint8_t, kShareRectRecordSize> share_rect_{};
  CAnnoWBController wb_controller_;

  // The refresh machinery; the merge runs refresh_now_ and must go before it.
  CAnnoAttendeeRefreshController attendee_refresh_;
  CAnnoRefreshViewTransaction refresh_now_;
  CAnnoTransactionMerge refresh_merge_;
  CAnnoAnimationDetector animation_;
  bool reported_implausible_ack_ = false;  // such a time is logged once per view
};
