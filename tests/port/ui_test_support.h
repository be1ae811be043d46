// What the window server's input tests share: a view that records every event it is handed
// (and may pass each one up as the inherited method would), shorthand for making windows, and
// key events to hand to views.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/ui/event.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

namespace port_ui_test {

using port::gfx::Point;
using port::gfx::Rect;
using port::ui::Event;
using port::ui::EventType;

struct Received {
  const port::ui::View* view;
  Event event;
};

// Every RecordingView of a test appends what it gets here, so that order across views shows.
class EventLog {
 public:
  void add(const port::ui::View* view, const Event& event) { entries_.push_back({view, event}); }
  const std::vector<Received>& entries() const { return entries_; }
  std::vector<EventType> types_for(const port::ui::View* view) const {
    std::vector<EventType> types;
    for (const Received& r : entries_) {
      if (r.view == view) types.push_back(r.event.type);
    }
    return types;
  }
  void clear() { entries_.clear(); }

 private:
  std::vector<Received> entries_;
};

class RecordingView : public port::ui::View {
 public:
  static std::shared_ptr<RecordingView> make(const Rect& frame, EventLog& log) {
    return std::shared_ptr<RecordingView>(new RecordingView(frame, log));
  }

  // Whether each event goes on to the next responder after being recorded.
  bool pass_up = false;
  bool takes_first_responder = false;
  bool takes_first_mouse = false;
  int moves_to_window = 0;

  bool accepts_first_responder() const override { return takes_first_responder; }
  bool accepts_first_mouse(const Event*) const override { return takes_first_mouse; }
  void view_did_move_to_window() override { ++moves_to_window; }

#define PORT_UI_TEST_RECORD(method)              \
  void method(const Event& event) override {     \
    log_.add(this, event);                       \
    if (pass_up) View::method(event);            \
  }
  PORT_UI_TEST_RECORD(mouse_down)
  PORT_UI_TEST_RECORD(mouse_dragged)
  PORT_UI_TEST_RECORD(mouse_up)
  PORT_UI_TEST_RECORD(mouse_moved)
  PORT_UI_TEST_RECORD(right_mouse_down)
  PORT_UI_TEST_RECORD(right_mouse_dragged)
  PORT_UI_TEST_RECORD(right_mouse_up)
  PORT_UI_TEST_RECORD(other_mouse_down)
  PORT_UI_TEST_RECORD(other_mouse_dragged)
  PORT_UI_TEST_RECORD(other_mouse_up)
  PORT_UI_TEST_RECORD(mouse_entered)
  PORT_UI_TEST_RECORD(mouse_exited)
  PORT_UI_TEST_RECORD(scroll_wheel)
  PORT_UI_TEST_RECORD(magnify)
  PORT_UI_TEST_RECORD(key_down)
  PORT_UI_TEST_RECORD(key_up)
  PORT_UI_TEST_RECORD(flags_changed)
  PORT_UI_TEST_RECORD(touches_began)
  PORT_UI_TEST_RECORD(touches_moved)
  PORT_UI_TEST_RECORD(touches_ended)
#undef PORT_UI_TEST_RECORD

 private:
  RecordingView(const Rect& frame, EventLog& log) : View(frame), log_(log) {}
  EventLog& log_;
};

// A key-down event as the window server makes it, for handing to a view directly.
inline Event key_down_event(uint16_t key_code, std::string characters = {}, uint64_t flags = 0) {
  Event event;
  event.type = EventType::kKeyDown;
  event.key_code = key_code;
  event.characters = std::move(characters);
  event.modifier_flags = flags;
  return event;
}

// A visible window at `frame` whose content view is a RecordingView filling it.
struct RecordingWindow {
  std::shared_ptr<port::ui::Window> window;
  std::shared_ptr<RecordingView> content;
};

inline RecordingWindow make_recording_window(const port::ui::ScreenRect& frame, EventLog& log,
                                             int level = port::ui::kNormalWindowLevel) {
  RecordingWindow made;
  made.window = port::ui::Window::create(frame);
  made.content = RecordingView::make({0, 0, frame.width, frame.height}, log);
  EXPECT_TRUE(made.window && made.window->set_content_view(made.content));
  made.window->set_level(level);
  made.window->order_front();
  return made;
}

}  // namespace port_ui_test
