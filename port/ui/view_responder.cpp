// The default responder methods of views: each hands the event to the next responder, so that an
// override calling the inherited method passes the event up the view tree; the dispatch from an
// event's type to its responder method; and editing commands handed up the same chain.
#include "port/ui/view.h"

namespace port::ui {

// Each default passes the event to the superview's method of the same name; the top view drops it.
#define PORT_UI_PASS_TO_NEXT_RESPONDER(method)           \
  void View::method(const Event& event) {                \
    if (View* next = next_responder()) next->method(event); \
  }

PORT_UI_PASS_TO_NEXT_RESPONDER(mouse_down)
PORT_UI_PASS_TO_NEXT_RESPONDER(mouse_dragged)
PORT_UI_PASS_TO_NEXT_RESPONDER(mouse_up)
PORT_UI_PASS_TO_NEXT_RESPONDER(mouse_moved)
PORT_UI_PASS_TO_NEXT_RESPONDER(right_mouse_down)
PORT_UI_PASS_TO_NEXT_RESPONDER(right_mouse_dragged)
PORT_UI_PASS_TO_NEXT_RESPONDER(right_mouse_up)
PORT_UI_PASS_TO_NEXT_RESPONDER(other_mouse_down)
PORT_UI_PASS_TO_NEXT_RESPONDER(other_mouse_dragged)
PORT_UI_PASS_TO_NEXT_RESPONDER(other_mouse_up)
PORT_UI_PASS_TO_NEXT_RESPONDER(mouse_entered)
PORT_UI_PASS_TO_NEXT_RESPONDER(mouse_exited)
PORT_UI_PASS_TO_NEXT_RESPONDER(scroll_wheel)
PORT_UI_PASS_TO_NEXT_RESPONDER(magnify)
PORT_UI_PASS_TO_NEXT_RESPONDER(key_down)
PORT_UI_PASS_TO_NEXT_RESPONDER(key_up)
PORT_UI_PASS_TO_NEXT_RESPONDER(flags_changed)
PORT_UI_PASS_TO_NEXT_RESPONDER(touches_began)
PORT_UI_PASS_TO_NEXT_RESPONDER(touches_moved)
PORT_UI_PASS_TO_NEXT_RESPONDER(touches_ended)

#undef PORT_UI_PASS_TO_NEXT_RESPONDER

bool View::accepts_first_mouse(const Event* event) const {
  (void)event;
  return false;
}

bool View::try_to_perform(TextCommand command) {
  (void)command;
  return false;
}

void View::do_command_by_selector(TextCommand command) {
  for (View* responder = this; responder != nullptr; responder = responder->next_responder()) {
    if (responder->try_to_perform(command)) return;
  }
}

void View::dispatch_event(const Event& event) {
  switch (event.type) {
    case EventType::kLeftMouseDown: return mouse_down(event);
    case EventType::kLeftMouseUp: return mouse_up(event);
    case EventType::kRightMouseDown: return right_mouse_down(event);
    case EventType::kRightMouseUp: return right_mouse_up(event);
    case EventType::kMouseMoved: return mouse_moved(event);
    case EventType::kLeftMouseDragged: return mouse_dragged(event);
    case EventType::kRightMouseDragged: return right_mouse_dragged(event);
    case EventType::kMouseEntered: return mouse_entered(event);
    case EventType::kMouseExited: return mouse_exited(event);
    case EventType::kKeyDown: return key_down(event);
    case EventType::kKeyUp: return key_up(event);
    case EventType::kFlagsChanged: return flags_changed(event);
    case EventType::kScrollWheel: return scroll_wheel(event);
    case EventType::kOtherMouseDown: return other_mouse_down(event);
    case EventType::kOtherMouseUp: return other_mouse_up(event);
    case EventType::kOtherMouseDragged: return other_mouse_dragged(event);
    case EventType::kMagnify: return magnify(event);
    case EventType::kDirectTouch:
      switch (event.touch_phase) {
        case TouchPhase::kBegan: return touches_began(event);
        case TouchPhase::kMoved: return touches_moved(event);
        case TouchPhase::kEnded: return touches_ended(event);
      }
      return;
    case EventType::kCursorUpdate:
    case EventType::kTapDisabledByTimeout:
    case EventType::kTapDisabledByUserInput:
      return;  // no view responds to these
  }
}

}  // namespace port::ui
