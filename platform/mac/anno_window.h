// CAnnoWindow: the platform-neutral canvas window object a view owns, and the records and faces
// around it: the translated input records handed to the view (AnnoInputEvent, AnnoKeyEvent), the
// observer face the view implements (CAnnoWindowObserver) and the callback face through which the
// window controller reports platform events (CAnnoWindowControllerDelegate).
//
// The base class gives every operation an empty body; the macOS window object overrides the ones
// this platform acts on. Operations that return u32 answer 0 for success and 1 for failure.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/anno_engine.h"
#include "port/gfx/geometry.h"
#include "render/anno_draw_types.h"

struct CAnnoAppSettings;
class CAnnoCanvasView;
namespace port::ui {
struct Event;
class Screen;
}  // namespace port::ui

// ---- Input records ----------------------------------------------------------------------------

// Codes of AnnoInputEvent and of the window controllers' messages (Windows-style messages).
enum AnnoInputEventCode : uint32_t {
  kAnnoInputSetCursor = 0x20,  // sent right after every kAnnoInputMouseMove with the same point
  kAnnoInputKeyDown = 0x100,
  kAnnoInputKeyUp = 0x101,
  kAnnoInputMouseMove = 0x200,  // moved or dragged, either button
  kAnnoInputLeftDown = 0x201,
  kAnnoInputLeftUp = 0x202,
  kAnnoInputLeftDoubleClick = 0x203,
  kAnnoInputRightDown = 0x204,
  kAnnoInputRightUp = 0x205,  // also the left release while Control is held
  kAnnoInputRightDoubleClick = 0x206,
  kAnnoInputCancel = 0x500,
  kAnnoInputGlobalOther = 0x5F5,
  kAnnoInputGlobalLeftDown = 0x5F6,  // left or other button
  kAnnoInputGlobalLeftUp = 0x5F7,    // left or other button
  kAnnoInputGlobalMove = 0x5F8,
  kAnnoInputGlobalRightDown = 0x5F9,
  kAnnoInputGlobalRightUp = 0x5FA,
  kAnnoInputModifiersChanged = 0x600,
};

// What OnInputEvent receives. For pointer events w_param is 0 and l_param the packed point.
struct AnnoInputEvent {
  uint32_t code = 0;
  uint64_t w_param = 0;
  uint64_t l_param = 0;
};

// Modifier indices of AnnoKeyEvent.
enum AnnoKeyModifier : uint32_t {
  kAnnoKeyModifierCommand = 0,
  kAnnoKeyModifierControl = 1,
  kAnnoKeyModifierOption = 2,
  kAnnoKeyModifierShift = 3,
};

// What OnKeyEvent receives. The modifier set is kept as bits: bit i set means modifier i is held.
struct AnnoKeyEvent {
  uint32_t modifiers = 0;
  uint32_t key = 0;       // AnnoKeyCode; 0 when the platform's key code has no engine key
  uint32_t is_key_up = 0; // 1 for a release; 0 for a press and for a modifier change
  bool repeat = false;    // a press the keyboard repeats while the key is held

  bool Has(AnnoKeyModifier modifier) const { return (modifiers >> modifier) & 1u; }
  void Add(AnnoKeyModifier modifier) { modifiers |= 1u << modifier; }
};

// Masks of HookInput and IsInputHooked; they combine.
enum AnnoMouseHookFlags : uint32_t {
  kAnnoHookMoves = 1,       // pointer moves and drags of every button
  kAnnoHookLeft = 2,        // left press and release
  kAnnoHookRight = 4,       // right press and release
  kAnnoHookOther = 8,       // other buttons' press and release
};

// Packs a view point into the low 32 bits of a pointer l_param: x in the low, y in the high 16
// bits, each rounded half away from zero and clamped to the signed 16-bit range first.
uint64_t AnnoPackPoint(double x, double y);
// One view coordinate as pointer records carry it: rounded half away from zero and clamped to the
// signed 16-bit range, as packing does; 0 for a coordinate that is not a number.
int32_t AnnoRoundViewCoordinate(double value);
// The signed coordinates of a packed point.
int16_t AnnoPackedX(uint64_t l_param);
int16_t AnnoPackedY(uint64_t l_param);

// ---- The observer face (implemented by the views) ---------------------------------------------

class CAnnoWindowObserver {
 public:
  // 1: window notifications 1 to 10 (a view operation).
  virtual uint32_t OnWindowEvent(uint32_t code) = 0;
  // 2: sets handled when the key was consumed and post_key_up when a synthetic release is wanted.
  virtual uint32_t OnKeyEvent(const AnnoKeyEvent& event, bool& handled, bool& post_key_up) = 0;
  // 3: sets handled when the input was consumed.
  virtual uint32_t OnInputEvent(const AnnoInputEvent& event, bool& handled) = 0;
  // 4 to 9: view operations (touch pointer input, key and tool commands, view-event relay).
  virtual uint32_t OnPointerEvent(const void* record, bool& handled) = 0;
  virtual uint32_t ViewOperation5() { return 0; }
  virtual uint32_t ViewOperation6() { return 0; }
  virtual uint32_t OnKeyCommand(uint32_t command, bool& handled) = 0;
  virtual uint32_t OnToolCommand(uint32_t command, uint32_t ignored, void* parameter,
                                 bool& handled) = 0;
  virtual uint32_t ForwardViewEvent(uint32_t event, const uint64_t record[2]) = 0;
  // 10 to 13.
  virtual uint32_t OnWindowPlacementChanged(bool miniaturized) = 0;
  virtual uint32_t OnWindowResized(tagAnnoSize size) = 0;
  virtual uint32_t OnWindowWillClose() = 0;
  virtual uint32_t OnScreenChanged(const port::ui::Screen* screen) = 0;
  // 14 to 16: view operations.
  virtual uint32_t SetToolRecord(const uint32_t record[4]) = 0;
  virtual uint32_t ViewOperation15() { return 0; }
  virtual uint32_t ViewOperation16() { return 0; }
  // 17 to 22.
  virtual uint32_t OnMagnify(const tagAnnoPointF& point, float delta) = 0;
  virtual uint32_t ViewOperation18() { return 0; }
  virtual uint32_t OnScroll(const tagAnnoPointF& delta) = 0;
  virtual uint32_t OnRefreshRequested() = 0;
  virtual bool CanDrawInGLContext() = 0;
  virtual uint32_t OnDrawInGLContext(void* gl_context) = 0;
  // 23, 24: the current tool's type (0 without one) and the current tool.
  virtual uint32_t GetToolType() = 0;
  virtual void* GetTextInput() = 0;
  // 25, 26: the view's whiteboard controller: the bundle main object's operation 13 with (flag,
  // pointer) and its answer (0 without bundle), and the main object's own pointer (null without).
  virtual uint64_t ForwardToWBProxy(uint8_t /*flag*/, void* /*pointer*/) { return 0; }
  virtual void* GetWBMainProxy() { return nullptr; }

  virtual ~CAnnoWindowObserver() = default;

 protected:
  CAnnoWindowObserver() = default;
  CAnnoWindowObserver(const CAnnoWindowObserver&) = default;
  CAnnoWindowObserver& operator=(const CAnnoWindowObserver&) = default;
};

// ---- The controller's callback face ------------------------------------------------------------

// Points are in the canvas view's own (flipped, top-down) coordinates unless named otherwise.
class CAnnoWindowControllerDelegate {
 public:
  virtual uint32_t OnMouseEvent(uint32_t code, const port::gfx::Point& view_point,
                                bool& handled) = 0;
  virtual uint32_t OnKeyEvent(uint32_t code, const port::ui::Event& event, bool& handled) = 0;
  // A touch on the canvas view: code 582 start, 581 move, 583 end (AnnoPointerEvent codes).
  virtual uint32_t OnTouchEvent(uint32_t code, uint32_t pointer_id,
                                const port::gfx::Point& view_point, bool& handled) = 0;
  virtual uint32_t OnGlobalMouseEvent(uint32_t code, const port::gfx::Point& screen_point,
                                      const port::gfx::Point& view_point, uint8_t flag,
                                      bool& handled) = 0;
  virtual uint32_t OnWindowPlacementChanged(bool miniaturized) = 0;
  virtual uint32_t OnWindowResized(int64_t width, int64_t height) = 0;
  virtual uint32_t OnWindowWillClose() = 0;
  virtual uint32_t OnScreenChanged(const port::ui::Screen* screen) = 0;
  virtual uint32_t OnMagnify(const port::gfx::Point& view_point, float delta) = 0;
  virtual uint32_t OnScroll(const port::gfx::Point& delta) = 0;
  virtual uint32_t OnRefreshRequested() = 0;
  virtual bool CanDrawInGLContext() = 0;
  virtual uint32_t OnDrawInGLContext(void* gl_context) = 0;

  virtual ~CAnnoWindowControllerDelegate() = default;

 protected:
  CAnnoWindowControllerDelegate() = default;
  CAnnoWindowControllerDelegate(const CAnnoWindowControllerDelegate&) = default;
  CAnnoWindowControllerDelegate& operator=(const CAnnoWindowControllerDelegate&) = default;
};

// ---- The window object ---------------------------------------------------------------------------

class CAnnoWindow {
 public:
  virtual ~CAnnoWindow() = default;

  // The receiver of all translated input; not owned, may be null.
  virtual void SetObserver(CAnnoWindowObserver* /*observer*/) {}
  // True between a successful CreateCanvas and a successful DisposeCanvas.
  virtual bool IsCanvasCreated() const { return false; }

  // 3 to 12.
  virtual uint32_t CreateCanvas(const tagAnnoWindow* /*where*/) { return 0; }
  virtual uint32_t DisposeCanvas() { return 0; }
  // The view that receives the drawing, or null.
  virtual CAnnoCanvasView* GetCanvasView() { return nullptr; }
  // The window-server number of the canvas window, 0 without one.
  virtual int64_t GetWindowNumber() { return 0; }
  // Places the canvas; parent is the host's view (or window) it belongs to, or null.
  virtual uint32_t SetWindowFrame(const tagAnnoRect& /*rect*/, void* /*parent*/) { return 0; }
  virtual tagAnnoRect GetContentRect() { return {}; }
  virtual uint32_t SetVisible(bool /*visible*/) { return 0; }
  virtual uint32_t SetOpaqueness(bool /*opaque*/) { return 0; }
  virtual uint32_t RunInput() { return 0; }
  virtual uint32_t StopInput() { return 0; }
  // 13: pointer capture; nothing to do on this platform.
  virtual uint32_t SetCapture(bool /*capture*/) { return 0; }
  // 14 to 18.
  virtual uint32_t MakeKey() { return 0; }
  virtual uint32_t HookInput(uint32_t /*flags*/) { return 0; }
  virtual uint32_t UnhookInput() { return 0; }
  virtual bool IsInputHooked(uint32_t /*flags*/) { return false; }
  virtual uint32_t SetToolCursor(uint32_t /*tool_type*/) { return 0; }
  // 19 to 21: nothing to do on this platform.
  virtual void Reserved19() {}
  virtual uint32_t SetFlagData(bool /*flag*/, void* /*data*/) { return 0; }
  virtual uint32_t SetHostContext(uint32_t /*value*/) { return 0; }
  // 22: hands the observer a synthetic key release (code 0x101, w_param 16).
  virtual uint32_t PostKeyUpEvent(bool& /*handled*/) { return 0; }
  virtual void Reserved23() {}
  // 24: text is UTF-32, one code point per wide character, up to the terminating zero.
  virtual void SetTitle(const wchar_t* /*text*/) {}
  // 25 to 29: the host's window flag, canvas placement and display scale, which this platform
  // takes no action on, and two more without effect.
  virtual uint32_t SetWindowFlag(bool /*flag*/) { return 0; }
  virtual uint32_t SetCanvasPlaced(uint64_t /*a*/, uint64_t /*b*/) { return 0; }
  virtual void SetDisplayScale(float /*scale*/) {}
  virtual void Reserved28() {}
  virtual void Reserved29() {}

 protected:
  CAnnoWindow() = default;
  CAnnoWindow(const CAnnoWindow&) = default;
  CAnnoWindow& operator=(const CAnnoWindow&) = default;
};

// The window object for a view with this participant record (kept, must outlive the window): the
// whiteboard controller when the record's mode is 2, the classic controller otherwise. Null when
// it cannot be made.
std::unique_ptr<CAnnoWindow> CreateAnnoWindow(const CAnnoAppSettings& settings);
