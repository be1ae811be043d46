// The inline editor's controller: opening the editor view over the canvas view, vetting and
// following its changes, and reporting its text as a frame when the edit ends.
#include "platform/mac/anno_text_input_controller.h"

#include <utility>

#include "anno/text/anno_text_frame.h"
#include "engine/anno_log.h"
#include "engine/anno_ref_ptr.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/ui/window.h"

namespace {

// Being 0 and 1, the results of two steps can be merged with a bitwise or: one failed step is
// enough to make the whole call 1.
constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;

// The canvas view a window record names: tools put the canvas view itself there.
port::ui::View* CanvasViewOf(const tagAnnoWindow& window) {
  // The cast is unchecked, so native_window must really hold a CAnnoCanvasView or be null.
  auto* canvas = static_cast<CAnnoCanvasView*>(window.native_window);
  if (canvas == nullptr) {
    ANNO_LOG_WARNING("[CAnnoTextInputController::CreateAnnoTextInputView] no canvas view");
  }
  return canvas;
}

// True wherever the point lies: left and right both 40 with top and bottom both 60 passes, while a
// rectangle 100 wide and 0 high does not.
bool IsPoint(const tagAnnoRect& rect) {
  return rect.right == rect.left && rect.bottom == rect.top;
}

// Stricter than IsPoint: a point at 40, 60 is not all zero.
bool IsAllZero(const tagAnnoRect& rect) {
  return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

// Turns edges into origin and size: left 10 and right 110 give x 10 and width 100. The subtraction
// runs in double, so edges far apart cannot overflow an integer.
port::gfx::Rect ToRect(const tagAnnoRect& rect) {
  return {static_cast<double>(rect.left), static_cast<double>(rect.top),
          static_cast<double>(rect.right) - rect.left, static_cast<double>(rect.bottom) - rect.top};
}

}  // namespace

// The delegate is dropped first, so nothing the teardown sets off can report to it.
CAnnoTextInputController::~CAnnoTextInputController() {
  delegate_ = nullptr;
  DestroyAnnoTextInputView();
}

int32_t CAnnoTextInputController::BeginEditing(const tagAnnoWindow* window,
                                               const tagAnnoToolFormat* format) {
  // Checked before the teardown, so a call with a null argument leaves an open edit untouched.
  // Past this line the old edit is gone, even if the new editor then cannot be made.
  if (window == nullptr || format == nullptr) return kFailed;
  DestroyAnnoTextInputView();
  const int32_t created = CreateAnnoTextInputView(*window, *format);
  // A creation failure survives a focus step that succeeds: 1 | 0 is 1.
  return created | MakeFirstResponder();
}

int32_t CAnnoTextInputController::BeginEditing(const tagAnnoWindow* window,
                                               const CAnnoTextFrame* frame,
                                               const tagAnnoTransform* transform) {
  if (window == nullptr || frame == nullptr || transform == nullptr) return kFailed;
  DestroyAnnoTextInputView();
  const int32_t created = CreateAnnoTextInputView(*window, *frame);
  return created | MakeFirstResponder();
}

int32_t CAnnoTextInputController::CreateAnnoTextInputView(const tagAnnoWindow& window,
                                                          const tagAnnoToolFormat& format) {
  port::ui::View* canvas = CanvasViewOf(window);
  if (canvas == nullptr) return kFailed;
  // Points into the caller's format, so it is good only as long as that format is.
  const tagAnnoFontDescriptor* font = &format.font.descriptor;
  std::shared_ptr<CAnnoTextInputView> view;
  if (IsPoint(window.rect)) {
    // A point has no size to give the editor, so the frame handed over is 100 wide and 1 high: a
    // click at 40, 60 gives {40, 60, 100, 1}.
    const port::gfx::Rect tool_frame{static_cast<double>(window.rect.left),
                                     static_cast<double>(window.rect.top), 100, 1};
    view = CAnnoTextInputView::InitWithToolFrame(tool_frame, canvas->bounds(), font, window.scale,
                                                 window.offset);
  } else {
    view = CAnnoTextInputView::InitWithShapeFrame(ToRect(window.rect), font, window.scale,
                                                  tagAnnoPointF{0, 0});
  }
  return PlaceView(std::move(view), *canvas);
}

int32_t CAnnoTextInputController::CreateAnnoTextInputView(const tagAnnoWindow& window,
                                                          const CAnnoTextFrame& frame) {
  port::ui::View* canvas = CanvasViewOf(window);
  if (canvas == nullptr) return kFailed;
  std::shared_ptr<CAnnoTextInputView> view;
  // An all-zero rectangle carries no position, so the frame's own bounds are used; any other
  // rectangle takes precedence over them.
  if (IsAllZero(window.rect)) {
    view = CAnnoTextInputView::InitWithShapeFrameFromTextbox(ToRect(frame.Bounds()), &frame,
                                                             window.scale, window.offset);
  } else {
    view = CAnnoTextInputView::InitWithShapeFrameFromAutoShape(ToRect(window.rect), &frame,
                                                               window.scale, window.offset);
  }
  return PlaceView(std::move(view), *canvas);
}

int32_t CAnnoTextInputController::PlaceView(std::shared_ptr<CAnnoTextInputView> view,
                                            port::ui::View& canvas) {
  if (!view) return kFailed;
  // Stored before the placement because initTextContainer and MakeFirstResponder both work on
  // view_.
  view_ = std::move(view);
  view_->SetInputDelegate(this);
  if (CachedIsUniqueCriterion()) {
    // A container that cannot be made leaves the editor shown nowhere; the edit still runs.
    initTextContainer(canvas);
    return kOk;
  }
  if (!canvas.add_subview(view_)) return kFailed;
  return kOk;
}

// Both parts are made before the editor is put into them, so a failure leaves the container
// members empty and view_ without a parent.
int32_t CAnnoTextInputController::initTextContainer(port::ui::View& canvas) {
  port::ui::Window* canvas_window = canvas.window();
  if (canvas_window == nullptr) {
    ANNO_LOG_WARNING("[CAnnoTextInputController::initTextContainer] the canvas view has no window");
    return kFailed;
  }
  const port::ui::ScreenRect rect =
      canvas_window->content_rect_for_frame_rect(canvas_window->frame());
  std::shared_ptr<CAnnoTextContainerWindow> window = CAnnoTextContainerWindow::InitWithRect(rect);
  // The content view fills the panel and so starts at its own origin: a content rectangle of 800
  // by 600 at 200, 100 on screen gives {0, 0, 800, 600}.
  std::shared_ptr<CAnnoTextContainerView> container =
      CAnnoTextContainerView::Create({0, 0, rect.width, rect.height});
  if (window == nullptr || container == nullptr) {
    // No member holds the panel yet, so destroyTextContainer would not find it; it is closed here.
    if (window != nullptr) window->close();
    return kFailed;
  }
  container->add_subview(view_);
  container->setAnnoTextInputController(this);
  window->set_content_view(container);
  container_window_ = std::move(window);
  container_view_ = std::move(container);
  canvas_window->add_child_window(*container_window_, port::ui::WindowOrderingMode::kAbove);
  // The panel is made key here, before BeginEditing goes on to MakeFirstResponder, which picks the
  // editor inside it to receive the keys.
  container_window_->make_key_and_order_front();
  return kOk;
}

int32_t CAnnoTextInputController::MakeFirstResponder() {
  if (!view_) return kFailed;
  port::ui::Window* window = view_->window();
  // A canvas view outside any window still edits; it takes keys once it is in one.
  if (window == nullptr) return kOk;
  return window->make_first_responder(view_.get()) ? kOk : kFailed;
}

// The order matters: the text is read while the view still exists, and the editor is closed before
// the report, so the delegate meets an idle controller and may start another edit. A nested call
// during the teardown finds view_ empty and returns 1, so one edit is reported at most once.
int32_t CAnnoTextInputController::EndEditing() {
  if (!view_) return kFailed;
  const CAnnoRefPtr<CAnnoTextFrame> frame = MakeAnnoRef<CAnnoTextFrame>();
  view_->GetAnnoTextFrame(frame.Get());
  DestroyAnnoTextInputView();
  // The delegate may delete this controller, so no member may be used after this call; the frame
  // lives on through the local reference.
  if (delegate_ != nullptr) delegate_->OnEditingEnded(frame.Get());
  return kOk;
}

uint32_t CAnnoTextInputController::GetTextLength() const {
  return view_ ? static_cast<uint32_t>(view_->length()) : 0;
}

int32_t CAnnoTextInputController::ApplyToolFormat(const tagAnnoToolFormat* format) {
  return view_ ? view_->ApplyToolFormat(format) : kOk;
}

// Can be called when idle, since each part is checked before it is closed.
int32_t CAnnoTextInputController::DestroyAnnoTextInputView() {
  if (view_) {
    // The view leaves the controller before anything it calls could reach back in.
    const std::shared_ptr<CAnnoTextInputView> view = std::move(view_);
    view_.reset();
    // Ends a pending input-method composition while the view is still whole.
    view->unmark_text();
    view->Destroy();
  }
  destroyTextContainer();
  return kOk;
}

void CAnnoTextInputController::destroyTextContainer() {
  if (container_window_) {
    const std::shared_ptr<CAnnoTextContainerWindow> window = std::move(container_window_);
    container_window_.reset();
    // The parent link made in initTextContainer is undone before the panel closes.
    if (port::ui::Window* parent = window->parent_window()) parent->remove_child_window(*window);
    window->close();
  }
  if (container_view_) {
    // A click handler still running keeps the container view alive beyond this point; with the
    // pointer cleared, a later click on it returns early.
    container_view_->setAnnoTextInputController(nullptr);
    container_view_.reset();
  }
}

// ---- The editor's delegate --------------------------------------------------------------------

bool CAnnoTextInputController::text_should_begin_editing(port::ui::TextView& /*view*/) {
  return true;
}

bool CAnnoTextInputController::text_should_end_editing(port::ui::TextView& /*view*/) {
  return true;
}

void CAnnoTextInputController::text_did_begin_editing(port::ui::TextView& /*view*/) {}

void CAnnoTextInputController::text_did_change(port::ui::TextView& /*view*/) {
  // The teardown empties view_ first, so a change notice arriving during it is ignored.
  if (!view_) return;
  view_->TextDidChange();
  if (port::ui::Window* window = view_->window()) window->display_if_needed();
}

// With 1990 units and 20 selected, 1970 are kept: pasting 25 gives 1995 and passes, pasting 31
// gives 2001 and is refused. With 2100 units, deleting 10 passes because 2090 is no longer than
// before. The min stops a range longer than the text from wrapping the unsigned subtraction.
bool CAnnoTextInputController::should_change_text(port::ui::TextView& view,
                                                  port::ui::TextRange range,
                                                  std::u16string_view replacement) {
  const size_t kept = view.length() - std::min(range.length, view.length());
  const size_t result = kept + replacement.size();
  // A received text that is already longer may still be shortened.
  return result <= kMaxTextLength || result <= view.length();
}

std::vector<port::ui::MenuItem> CAnnoTextInputController::menu(
    port::ui::TextView& /*view*/, std::vector<port::ui::MenuItem> menu,
    const port::ui::Event& /*event*/, size_t /*index*/) {
  // Only the tail is cut; a menu of three items or fewer passes unchanged.
  if (menu.size() > kMaxMenuItems) menu.resize(kMaxMenuItems);
  return menu;
}
