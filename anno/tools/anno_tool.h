// CAnnoTool: the interface of every drawing and editing tool, with the default bodies tools share,
// the two input entries (mouse and key messages, touch pointer events), the throttled
// pointer-position report and the clearing of the owner's feedback layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_format.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_count.h"

class CAnnoDeviceContext;
class CAnnoLayerDrawSession;
class CDCObj;
class CDCObjLine;

// Receives edit-state changes (0 to 4) from the object editor and the text editor.
class CAnnoEditObserver {
 public:
  virtual uint32_t OnEditStateChanged(uint32_t edit_state) = 0;
  virtual ~CAnnoEditObserver() = default;

 protected:
  CAnnoEditObserver() = default;
  CAnnoEditObserver(const CAnnoEditObserver&) = default;
  CAnnoEditObserver& operator=(const CAnnoEditObserver&) = default;
};

// Capability flags (InitFlags sets them).
inline constexpr uint16_t kAnnoToolTakesPointerMessages = 1 << 0;
inline constexpr uint16_t kAnnoToolKeepsShapeSelected = 1 << 1;
inline constexpr uint16_t kAnnoToolTypesIntoObjects = 1 << 2;
inline constexpr uint16_t kAnnoToolClearsFeedbackAtEnd = 1 << 3;
inline constexpr uint16_t kAnnoToolTextInputFlag = 1 << 4;
inline constexpr uint16_t kAnnoToolSharerPicker = 1 << 5;
inline constexpr uint16_t kAnnoToolRedrawsInnerOverlays = 1 << 7;

// Drawing states; every change goes to the owner as OnNotify kAnnoNotifyDrawingState.
enum AnnoToolDrawingState : uint32_t {
  kAnnoToolIdle = 0,
  kAnnoToolDrawing = 1,
  kAnnoToolObjectSelected = 2,
  kAnnoToolEditingText = 3,
  kAnnoToolRubberBand = 4,
};

// Results: 0 success, non-zero failure, ORed when an operation makes several calls. Every call
// to the owner is guarded: without an owner the calling operation answers 1. Main thread only.
class CAnnoTool : public CAnnoRefCount, public CAnnoToolWithFormat, public CAnnoEditObserver {
 public:
  // settings is not owned and may be null (then the tool behaves as in the classic application
  // and reports the pointer position on every call).
  CAnnoTool(uint32_t tool_type, const CAnnoAppSettings* settings);
  // Clears the owner and both cursor ids.
  ~CAnnoTool() override;

  // Dropping the last reference deletes the tool.
  void Destroy() override;

  // Kept free in the order of operations every tool shares; no tool fills it.
  virtual uint32_t ReservedFirst();
  uint32_t OnEditStateChanged(uint32_t edit_state) override;
  virtual uint32_t DrawOverlay(CAnnoLayerDrawSession& session);
  // Kept free as ReservedFirst.
  virtual uint32_t ReservedSecond();
  // Commits whatever the tool is editing (an open text box, a selected shape).
  // next: the tool the view switches to, null when none follows.
  virtual uint32_t EndEditing(CAnnoTool* next = nullptr);
  // The operations from here to OnConnectorAdded are the pickers'; the classic picker fills
  // ClearEditFeedback, the whiteboard picker the others. All answer 0 by default.
  virtual uint32_t EndTextEditing();
  virtual uint32_t ClearEditFeedback();
  virtual uint32_t SelectAll();
  virtual uint32_t ClearSelection();
  // The whiteboard's selection to take (may be empty).
  virtual uint32_t SelectObjects(const std::shared_ptr<CDCObj>& objects);
  // The element of that id (a page or an object) was deleted.
  virtual uint32_t OnObjectRemoved(uint64_t element_id);
  virtual uint32_t BeginTextEditing(const std::shared_ptr<CDCObj>& object);
  virtual uint32_t PickerExtraB();
  // A connector attached to objects was added; handled is set when the tool takes it over.
  virtual uint32_t OnConnectorAdded(const std::shared_ptr<CDCObjLine>& line, bool& handled);
  virtual uint32_t UpdateCursor();
  virtual uint32_t InitFormat();
  virtual uint32_t InitFlags();
  // The tool became (stopped being) the view's current tool.
  virtual uint32_t Activate();
  virtual uint32_t Deactivate();
  // Back to the idle state: the drawing in progress is dropped.
  virtual uint32_t Reset();
  // The tool's own input handler; the default handles nothing and leaves handled alone.
  virtual uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled);
  // Touch input of tools with kAnnoToolTakesPointerMessages.
  virtual uint32_t HandlePointerMessage(const AnnoPointerEvent& event, bool& handled);
  // The whiteboard pens' raw touch records (the whiteboard view's entry for tools with
  // kAnnoToolTakesPointerMessages); the classic tools take none and leave handled alone.
  virtual uint32_t HandlePointerMessageEx(const AnnoPointerEvent& event, bool& handled);
  // Sets handled, returns to the idle state and clears the feedback layer.
  virtual uint32_t CancelDrawing(bool& handled);
  virtual uint32_t Draw(CAnnoLayerDrawSession& session);
  // Posts the active cursor, else the default one, and reports handled; not handled without one.
  virtual uint32_t OnSetCursor(bool& handled, uint64_t lparam);
  // Called first when a stroke is committed or a text input opens.
  virtual void OnBeforeCommit();
  // A right click outside a drag: the drawing is cancelled and the view told.
  virtual uint32_t OnRightClick(bool& handled);
  // Forgets the object and the text it was editing.
  virtual void ClearEditingFields();
  // The variant the tool currently draws, 1 to 3 for tools that have variants, else 0.
  virtual uint32_t SubMode() const;

  // The entry for mouse and key messages: keeps the pressed flag and the owner's pointer capture
  // in step, then passes the message to HandleMessage.
  uint32_t HandleMouseEvent(const AnnoToolMessage& message, bool& handled);
  // The entry for touch pointer events.
  uint32_t HandlePointerEvent(const AnnoPointerEvent& event, bool& handled);
  // Reports the pointer position to the owner, at most once per the settings' interval.
  void SendPointerPosition(int32_t x, int32_t y);
  // Clears the owner's feedback layer inside a draw session; 1 without owner, layer or context.
  static uint32_t ClearFeedbackLayer(CAnnoCmdObserver* owner);
  // The same, then draw (when given) paints on the cleared layer in the same session; its
  // result is ORed in.
  static uint32_t ClearFeedbackLayerAndDraw(
      CAnnoCmdObserver* owner, const std::function<uint32_t(CAnnoDeviceContext&)>& draw);

  // The tool-type code it was built for (several codes may share one class).
  uint32_t ToolType() const { return tool_type_; }
  CAnnoCmdObserver* Owner() const { return owner_; }
  void SetOwner(CAnnoCmdObserver* owner) { owner_ = owner; }
  uint16_t Flags() const { return flags_; }
  // The multi-pointer tool sets up the capability flags of the pens it owns.
  void SetFlags(uint16_t flags) { flags_ = flags; }
  bool IsPressed() const { return pressed_; }
  // ---- The whiteboard view's tool switch and touch input ----
  // A tool taken off the canvas forgets its press.
  void ClearPressed() { pressed_ = false; }
  // The view keeps the press of tools that take touch records themselves, and hands a started
  // connector's pointer to the line tool.
  void SetPressed(bool pressed) { pressed_ = pressed; }
  void SetActivePointerId(uint32_t pointer_id) { active_pointer_id_ = pointer_id; }
  // ---- end of the whiteboard view's block ----
  uint32_t ActivePointerId() const { return active_pointer_id_; }
  uint32_t DrawingState() const { return drawing_state_; }
  uint64_t DefaultCursorId() const { return default_cursor_id_; }
  uint64_t ActiveCursorId() const { return active_cursor_id_; }
  tagAnnoPoint LastPoint() const { return last_point_; }

 protected:
  bool IsWhiteboardApp() const;
  // The new state, reported to the owner when it differs; 1 without owner (the state changes).
  uint32_t SetDrawingState(uint32_t state);

  const CAnnoAppSettings* settings_;  // not owned
  uint16_t flags_ = 0;
  uint32_t sub_mode_ = 0;
  uint64_t default_cursor_id_ = 0;
  uint64_t active_cursor_id_ = 0;
  tagAnnoPoint last_point_{};

 private:
  uint32_t HandleButtonDown(const AnnoToolMessage& message, bool& handled);
  uint32_t HandleButtonUp(const AnnoToolMessage& message, bool& handled);
  uint32_t HandleDoubleClick(const AnnoToolMessage& message, bool& handled);
  uint32_t HandleOwnPointerMessage(const AnnoPointerEvent& event, bool& handled);
  // The message a followed pointer's event becomes (0 for one not followed); moves the active id.
  uint32_t FollowPointer(const AnnoPointerEvent& event);

  uint32_t tool_type_;
  CAnnoCmdObserver* owner_ = nullptr;  // not owned
  bool pressed_ = false;
  uint32_t active_pointer_id_ = kAnnoNoPointer;
  uint32_t drawing_state_ = kAnnoToolIdle;
  uint32_t last_pointer_send_ = 0;  // millisecond clock stamp
};
