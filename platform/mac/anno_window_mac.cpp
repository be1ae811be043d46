// The macOS canvas window object: its operations over the controller, the delegate face that
// turns the controller's messages into observer records, and key translation.
#include "platform/mac/anno_window_mac.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "engine/anno_load_time_tables.h"
#include "anno/tools/anno_pointer_event.h"
#include "engine/anno_log.h"
#include "platform/mac/anno_text_conversion.h"
#include "platform/mac/anno_window_controller.h"
#include "platform/mac/anno_window_controller_nwb.h"

using port::gfx::Point;
using port::gfx::Rect;

namespace {

// The status for calls that have no controller, no observer or no usable argument; 0 is success,
// as CreateCanvas and DisposeCanvas test it.
constexpr uint32_t kFailed = 1;

struct ModifierBit {
  uint64_t flag;
  AnnoKeyModifier modifier;
};

// OnKeyEvent tests each row on its own, so Command and Shift held together add both modifiers. A
// flag without a row here does not reach the observer's record.
constexpr ModifierBit kModifierBits[] = {
    {port::ui::kEventModifierFlagCommand, kAnnoKeyModifierCommand},
    {port::ui::kEventModifierFlagControl, kAnnoKeyModifierControl},
    {port::ui::kEventModifierFlagOption, kAnnoKeyModifierOption},
    {port::ui::kEventModifierFlagShift, kAnnoKeyModifierShift},
};

// Truncated toward zero and kept in the i32 range; not-a-number gives 0.
int32_t TruncateToInt32(double value) {
  // This test has to come first: std::clamp hands not-a-number back unchanged, and converting that
  // to an integer is undefined behaviour.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // Clamping comes before the cast because a cast from outside the i32 range is undefined. Both
  // limits are exact in a double. So 3e9 gives 2147483647, and -2.7 gives -2.
  return static_cast<int32_t>(std::trunc(std::clamp(value, kMin, kMax)));
}

// Narrowed to single precision without leaving its range (beyond it: the largest float).
float NarrowToFloat(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  // Infinities end at plus or minus FLT_MAX here as well; only not-a-number passes through as
  // itself.
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX),
                                       static_cast<double>(FLT_MAX)));
}

// (left, top, width, height); the differences in 64 bits, so that no rectangle overflows.
Rect ToRect(const tagAnnoRect& rect) {
  // With left -2147483648 and right 2147483647 the width is 4294967295, which 32 bits signed could
  // not hold but a double holds exactly. A right edge left of the left edge gives a negative
  // width.
  return {static_cast<double>(rect.left), static_cast<double>(rect.top),
          static_cast<double>(static_cast<int64_t>(rect.right) - rect.left),
          static_cast<double>(static_cast<int64_t>(rect.bottom) - rect.top)};
}

tagAnnoRect FromRect(const Rect& rect) {
  // The far edges are summed before they are truncated. With x 0.6 and width 0.6 the right edge is
  // 1.2 and becomes 1, while truncating x and width apart would give 0.
  return {TruncateToInt32(rect.x), TruncateToInt32(rect.y), TruncateToInt32(rect.x + rect.width),
          TruncateToInt32(rect.y + rect.height)};
}

// Selects the codes that OnGlobalMouseEvent drops when they happen far from the canvas. A code
// that is not listed is forwarded from any place on the screen.
bool UsesViewportMargin(uint32_t code) {
  return code == kAnnoInputGlobalLeftDown || code == kAnnoInputGlobalMove ||
         code == kAnnoInputGlobalRightDown || code == kAnnoInputGlobalRightUp;
}

}  // namespace

// Converts in two steps, view to window (the null target) and window to screen. The early return
// hands back the same numbers, so for a presenter the caller must already pass screen coordinates.
tagAnnoRect ConvertViewRectToScreen(bool is_presenter, const tagAnnoRect& rect,
                                    const port::ui::View* view) {
  if (is_presenter || view == nullptr || view->window() == nullptr) return rect;
  const Rect in_window = view->convert_rect_to_view(ToRect(rect), nullptr);
  const port::ui::ScreenRect on_screen = view->window()->convert_rect_to_screen(in_window);
  return FromRect({on_screen.x, on_screen.y, on_screen.width, on_screen.height});
}

// ---- Life ---------------------------------------------------------------------------------------

std::shared_ptr<CAnnoWindowControllerBase> CAnnoWindowMac::MakeController(
    const CAnnoAppSettings& settings) {
  if (settings.mode == kAnnoModeWhiteboard) return CAnnoWindowControllerNWB::Create();
  return CAnnoWindowController::Create();
}

CAnnoWindowMac::CAnnoWindowMac(const CAnnoAppSettings& settings)
    : CAnnoWindowMac(settings, MakeController(settings)) {}

// The controller receives this object as its delegate during construction. observer_ is still null
// at that point, so a message sent back from inside SetAnnoMode ends at the observer test of the
// delegate methods.
CAnnoWindowMac::CAnnoWindowMac(const CAnnoAppSettings& settings,
                               std::shared_ptr<CAnnoWindowControllerBase> controller)
    : settings_(settings), controller_(std::move(controller)) {
  if (controller_) {
    controller_->SetAnnoMode(static_cast<int32_t>(settings_.mode), settings_.sharer != 0, this);
  }
}

// Asks the controller directly instead of going through DisposeCanvas of this class, which would
// skip the work while canvas_created_ is false. The delegate is cleared last, so messages sent
// during the disposal still find a complete object.
CAnnoWindowMac::~CAnnoWindowMac() {
  if (!controller_) return;
  // Work queued for the main thread may still hold the controller: it must not reach back.
  controller_->DisposeCanvas();
  controller_->set_delegate(nullptr);
}

// Reads the mode anew on each call, while the controller was chosen once at construction. The mode
// in the settings must therefore stay the same for the life of this object, or the calls would no
// longer fit the controller.
bool CAnnoWindowMac::IsWhiteboardMode() const { return settings_.mode == kAnnoModeWhiteboard; }

std::unique_ptr<CAnnoWindow> CreateAnnoWindow(const CAnnoAppSettings& settings) {
  // std::nothrow turns a failed allocation of the window object into null, so that it shares the
  // error path with a missing controller. Destroying a window without a controller is fine, as the
  // destructor returns early.
  std::unique_ptr<CAnnoWindowMac> window(new (std::nothrow) CAnnoWindowMac(settings));
  if (!window || window->controller() == nullptr) {
    ANNO_LOG_ERROR("[CreateAnnoWindow] out of memory");
    return nullptr;
  }
  return window;
}

// ---- CAnnoWindow --------------------------------------------------------------------------------

uint32_t CAnnoWindowMac::CreateCanvas(const tagAnnoWindow* where) {
  // A repeated call succeeds without looking at its argument; a canvas that exists is moved with
  // SetWindowFrame.
  if (canvas_created_) return 0;
  if (!controller_) return kFailed;
  if (where == nullptr) {
    ANNO_LOG_WARNING("[CAnnoWindowMac::CreateCanvas] no canvas description");
    return kFailed;
  }
  auto* parent = static_cast<port::ui::View*>(where->native_window);
  int result;
  // The whiteboard canvas takes the rectangle in the parent's coordinates together with the parent
  // view. The classic canvas takes screen coordinates and no parent, hence the conversion in the
  // other branch.
  if (IsWhiteboardMode()) {
    result = controller_->CreateDocShareCanvas(ToRect(where->rect), parent);
  } else {
    const tagAnnoRect on_screen = ConvertViewRectToScreen(settings_.sharer != 0, where->rect,
                                                          parent);
    result = controller_->CreateNoneDocShareCanvas(ToRect(on_screen));
  }
  // The controller's own code is passed on and canvas_created_ stays false, so the call can be
  // repeated.
  if (result != 0) return static_cast<uint32_t>(result);
  canvas_created_ = true;
  return 0;
}

uint32_t CAnnoWindowMac::DisposeCanvas() {
  if (!canvas_created_) return 0;
  if (!controller_) return kFailed;
  const int result = controller_->DisposeCanvas();
  // After a failure the flag stays set, so a later call tries the disposal again instead of
  // returning 0 at the top.
  if (result == 0) canvas_created_ = false;
  return static_cast<uint32_t>(result);
}

CAnnoCanvasView* CAnnoWindowMac::GetCanvasView() {
  if (!controller_) return nullptr;
  // The controller's window has precedence over its bare view. When that window's content view is
  // of another type the cast gives null, and the bare view is not tried.
  if (const CAnnoCanvasWindow* window = controller_->AnnoCanvasWindow()) {
    return dynamic_cast<CAnnoCanvasView*>(window->content_view());
  }
  return controller_->AnnoCanvasView();
}

int64_t CAnnoWindowMac::GetWindowNumber() {
  if (!controller_) return 0;
  if (const CAnnoCanvasWindow* window = controller_->AnnoCanvasWindow()) {
    return window->window_number();
  }
  // Without a canvas window of its own, the view reports the number of the window it sits in. 0
  // means that there is neither.
  const CAnnoCanvasView* view = controller_->AnnoCanvasView();
  if (view != nullptr && view->window() != nullptr) return view->window()->window_number();
  return 0;
}

uint32_t CAnnoWindowMac::SetWindowFrame(const tagAnnoRect& rect, void* parent) {
  if (!controller_) return kFailed;
  // The cast is unchecked: the pointer must have been a port::ui::View pointer when it became
  // void*.
  auto* parent_view = static_cast<port::ui::View*>(parent);
  if (IsWhiteboardMode()) {
    return static_cast<uint32_t>(controller_->SetWbWindowFrame(ToRect(rect), parent_view));
  }
  // Follows the same split as CreateCanvas, except that the classic controller is also given the
  // window that holds the parent view, or null when there is none.
  const tagAnnoRect on_screen = ConvertViewRectToScreen(settings_.sharer != 0, rect, parent_view);
  port::ui::Window* parent_window = parent_view != nullptr ? parent_view->window() : nullptr;
  return static_cast<uint32_t>(controller_->SetAnnoWindowFrame(ToRect(on_screen), parent_window));
}

tagAnnoRect CAnnoWindowMac::GetContentRect() {
  if (!controller_) return {};
  return FromRect(controller_->GetAnnoWindowContentRect());
}

uint32_t CAnnoWindowMac::SetVisible(bool visible) {
  return controller_ ? static_cast<uint32_t>(controller_->SetWindowVisible(visible)) : kFailed;
}

uint32_t CAnnoWindowMac::SetOpaqueness(bool opaque) {
  return controller_ ? static_cast<uint32_t>(controller_->SetWindowOpaqueness(opaque)) : kFailed;
}

uint32_t CAnnoWindowMac::RunInput() {
  return controller_ ? static_cast<uint32_t>(controller_->RunInput()) : kFailed;
}

uint32_t CAnnoWindowMac::StopInput() {
  return controller_ ? static_cast<uint32_t>(controller_->StopInput()) : kFailed;
}

uint32_t CAnnoWindowMac::MakeKey() {
  return controller_ ? static_cast<uint32_t>(controller_->MakeKey()) : kFailed;
}

uint32_t CAnnoWindowMac::HookInput(uint32_t flags) {
  if (!controller_) return kFailed;
  // Both calls run, even if the hook fails. The OR is 0 exactly when both give 0; otherwise it may
  // match neither code (1 and 2 give 3), so callers can only test it for zero.
  const int hooked = controller_->HookInput(flags);
  const int stopped = controller_->StopInput();
  return static_cast<uint32_t>(hooked | stopped);
}

uint32_t CAnnoWindowMac::UnhookInput() {
  return controller_ ? static_cast<uint32_t>(controller_->UnhookInput()) : kFailed;
}

bool CAnnoWindowMac::IsInputHooked(uint32_t flags) {
  return controller_ ? controller_->IsInputHooked(flags) : true;
}

uint32_t CAnnoWindowMac::SetToolCursor(uint32_t tool_type) {
  if (!controller_) return kFailed;
  // The cursor is reached through the canvas view, so this fails until the controller has a view
  // with a cursor center.
  const CAnnoCanvasView* view = controller_->AnnoCanvasView();
  CAnnoCursorCenter* cursors = view != nullptr ? view->cursor_center() : nullptr;
  if (cursors == nullptr) return kFailed;
  // The tool type travels as the signed value the cursor table is keyed by.
  return cursors->SetIntrinsicAndVisible(static_cast<int32_t>(tool_type));
}

uint32_t CAnnoWindowMac::PostKeyUpEvent(bool& handled) {
  if (observer_ == nullptr) return kFailed;
  // Goes to the observer as an input event, not through OnKeyEvent, so it carries no modifiers and
  // no translated key.
  const AnnoInputEvent record{kAnnoInputKeyUp, kPostedKeyUpParam, 0};
  return observer_->OnInputEvent(record, handled);
}

void CAnnoWindowMac::SetTitle(const wchar_t* text) {
  if (!controller_) return;
  size_t replaced = 0;
  // wchar_t is 32 bits wide on this platform, so each element is one code point.
  const std::string title = Utf32ToUtf8(text, &replaced);
  if (replaced != 0) {
    ANNO_LOG_WARNING("[CAnnoWindowMac::SetTitle] %zu invalid code points replaced", replaced);
  }
  controller_->SetWbWindowTitle(title);
}

// ---- CAnnoWindowControllerDelegate --------------------------------------------------------------

uint32_t CAnnoWindowMac::OnMouseEvent(uint32_t code, const Point& view_point, bool& handled) {
  // Without an observer the pointer messages count as done (0), whereas key messages fail. In both
  // cases handled keeps the value the caller gave it.
  if (observer_ == nullptr) return 0;
  const AnnoInputEvent record{code, 0, AnnoPackPoint(view_point.x, view_point.y)};
  return observer_->OnInputEvent(record, handled);
}

uint32_t CAnnoWindowMac::OnTouchEvent(uint32_t code, uint32_t pointer_id, const Point& view_point,
                                      bool& handled) {
  if (observer_ == nullptr) return 0;
  // Touches keep x and y as separate rounded numbers beside the pointer id, where a mouse record
  // packs both into one field.
  const AnnoPointerEvent record{code, pointer_id, AnnoRoundViewCoordinate(view_point.x),
                                AnnoRoundViewCoordinate(view_point.y)};
  return observer_->OnPointerEvent(&record, handled);
}

uint32_t CAnnoWindowMac::OnKeyEvent(uint32_t code, const port::ui::Event& event, bool& handled) {
  if (observer_ == nullptr) return kFailed;
  AnnoKeyEvent record;
  for (const ModifierBit& bit : kModifierBits) {
    // Compares with the whole flag, so a flag made of several bits counts only when all of them
    // are set.
    if ((event.modifier_flags & bit.flag) == bit.flag) record.Add(bit.modifier);
  }
  record.key = TranslateMacKeyCode(event.key_code);
  record.is_key_up = code == kAnnoInputKeyUp ? 1 : 0;
  record.repeat = event.is_a_repeat;
  bool post_key_up = false;
  const uint32_t result = observer_->OnKeyEvent(record, handled, post_key_up);
  if (post_key_up) {
    // The posted release has its own handled variable, and its result is dropped. The caller
    // therefore learns only what became of the real key event.
    bool posted_handled = false;
    PostKeyUpEvent(posted_handled);
  }
  return result;
}

uint32_t CAnnoWindowMac::OnGlobalMouseEvent(uint32_t code, const Point& screen_point,
                                            const Point& view_point, uint8_t flag,
                                            bool& handled) {
  if (observer_ == nullptr) return 0;
  if (!controller_) return kFailed;
  // screen_point serves this distance test alone; the record below carries view_point. For content
  // at (200, 300) of 800 x 600 the reach starts at (100, 200) and measures 900 x 700, so its right
  // and top edges stay at 1000 and 900.
  if (UsesViewportMargin(code)) {
    const Rect content = controller_->GetAnnoWindowContentRect();
    // Grown to the left and downward only: the margin that matters lies there.
    const Rect reach{content.x - kGlobalHookMargin, content.y - kGlobalHookMargin,
                     content.width + kGlobalHookMargin, content.height + kGlobalHookMargin};
    // A point out of reach is no failure: it returns 0 and leaves handled alone.
    if (!port::ui::point_in_rect(screen_point, reach)) return 0;
  }
  const AnnoInputEvent record{code, flag, AnnoPackPoint(view_point.x, view_point.y)};
  return observer_->OnInputEvent(record, handled);
}

uint32_t CAnnoWindowMac::OnWindowPlacementChanged(bool miniaturized) {
  return observer_ != nullptr ? observer_->OnWindowPlacementChanged(miniaturized) : kFailed;
}

// A width of 4294967297 would arrive as 1, since the high half is cut off and not clamped.
uint32_t CAnnoWindowMac::OnWindowResized(int64_t width, int64_t height) {
  if (observer_ == nullptr) return kFailed;
  // The low 32 bits of each, as the record holds them.
  const tagAnnoSize size{static_cast<int32_t>(static_cast<uint32_t>(width)),
                         static_cast<int32_t>(static_cast<uint32_t>(height))};
  return observer_->OnWindowResized(size);
}

uint32_t CAnnoWindowMac::OnWindowWillClose() {
  return observer_ != nullptr ? observer_->OnWindowWillClose() : kFailed;
}

uint32_t CAnnoWindowMac::OnScreenChanged(const port::ui::Screen* screen) {
  return observer_ != nullptr ? observer_->OnScreenChanged(screen) : kFailed;
}

uint32_t CAnnoWindowMac::OnMagnify(const Point& view_point, float delta) {
  if (observer_ == nullptr) return kFailed;
  // The observer's points are single precision; the narrowing keeps a huge coordinate finite.
  const tagAnnoPointF point{NarrowToFloat(view_point.x), NarrowToFloat(view_point.y)};
  return observer_->OnMagnify(point, delta);
}

uint32_t CAnnoWindowMac::OnScroll(const Point& delta) {
  if (observer_ == nullptr) return kFailed;
  const tagAnnoPointF narrowed{NarrowToFloat(delta.x), NarrowToFloat(delta.y)};
  return observer_->OnScroll(narrowed);
}

uint32_t CAnnoWindowMac::OnRefreshRequested() {
  return observer_ != nullptr ? observer_->OnRefreshRequested() : kFailed;
}

bool CAnnoWindowMac::CanDrawInGLContext() {
  // Without an observer the answer is no, in line with OnDrawInGLContext, which fails then.
  return observer_ != nullptr && observer_->CanDrawInGLContext();
}

uint32_t CAnnoWindowMac::OnDrawInGLContext(void* gl_context) {
  return observer_ != nullptr ? observer_->OnDrawInGLContext(gl_context) : kFailed;
}
