// A window observer that writes down what the canvas window object hands it, and a controller
// delegate that writes down what a controller reports, for the canvas window tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anno/tools/anno_pointer_event.h"
#include "platform/mac/anno_window.h"
#include "port/gfx/geometry.h"
#include "port/ui/event.h"
#include "port/ui/screen.h"

// The observer's records; answers are settable per test.
class RecordingWindowObserver final : public CAnnoWindowObserver {
 public:
  // Leaves no trace, like the other overrides here that only return a constant, so a test cannot
  // tell from the recorder whether it was called.
  uint32_t OnWindowEvent(uint32_t /*code*/) override { return 0; }
  // Both output flags are overwritten on each call from the settable members, so whatever the
  // caller had in them is lost. Setting wants_key_up makes the window send a release, which then
  // lands in inputs.
  uint32_t OnKeyEvent(const AnnoKeyEvent& event, bool& handled, bool& post_key_up) override {
    keys.push_back(event);
    handled = handles_keys;
    post_key_up = wants_key_up;
    return key_result;
  }
  uint32_t OnInputEvent(const AnnoInputEvent& event, bool& handled) override {
    inputs.push_back(event);
    handled = handles_input;
    return 0;
  }
  // The record comes untyped and is read as an AnnoPointerEvent, so the caller must pass exactly
  // that type. A null record adds no entry but is still answered with 0, and handled keeps the
  // caller's value.
  uint32_t OnPointerEvent(const void* record, bool& /*handled*/) override {
    if (record != nullptr) pointers.push_back(*static_cast<const AnnoPointerEvent*>(record));
    return 0;
  }
  uint32_t OnKeyCommand(uint32_t /*command*/, bool& /*handled*/) override { return 0; }
  uint32_t OnToolCommand(uint32_t, uint32_t, void*, bool&) override { return 0; }
  uint32_t ForwardViewEvent(uint32_t, const uint64_t[2]) override { return 0; }
  uint32_t OnWindowPlacementChanged(bool miniaturized) override {
    placements.push_back(miniaturized);
    return 0;
  }
  uint32_t OnWindowResized(tagAnnoSize size) override {
    sizes.push_back(size);
    return 0;
  }
  uint32_t OnWindowWillClose() override {
    ++closes;
    return 0;
  }
  // Stores the number rather than the pointer, so the entry stays readable after the screen is
  // gone.
  uint32_t OnScreenChanged(const port::ui::Screen* screen) override {
    screens.push_back(screen != nullptr ? screen->screen_number() : 0);
    return 0;
  }
  uint32_t SetToolRecord(const uint32_t[4]) override { return 0; }
  // Adds one entry to each of two lists, so index i of magnify_points and of magnifications
  // belongs to the same call.
  uint32_t OnMagnify(const tagAnnoPointF& point, float delta) override {
    magnify_points.push_back(point);
    magnifications.push_back(delta);
    return 0;
  }
  uint32_t OnScroll(const tagAnnoPointF& delta) override {
    scrolls.push_back(delta);
    return 0;
  }
  uint32_t OnRefreshRequested() override { return 0; }
  bool CanDrawInGLContext() override { return false; }
  uint32_t OnDrawInGLContext(void*) override { return 0; }
  uint32_t GetToolType() override { return 0; }
  void* GetTextInput() override { return nullptr; }

  // The codes in order of arrival, so that a test can compare a whole sequence at once without the
  // points.
  std::vector<uint32_t> InputCodes() const {
    std::vector<uint32_t> codes;
    for (const AnnoInputEvent& event : inputs) codes.push_back(event.code);
    return codes;
  }

  // By default nothing is handled and keys are answered with 0; a test changes these before the
  // call they should affect.
  bool handles_input = false;
  bool handles_keys = false;
  bool wants_key_up = false;
  uint32_t key_result = 0;
  std::vector<AnnoInputEvent> inputs;
  std::vector<AnnoPointerEvent> pointers;
  std::vector<AnnoKeyEvent> keys;
  std::vector<tagAnnoPointF> scrolls;
  std::vector<tagAnnoPointF> magnify_points;
  std::vector<float> magnifications;
  std::vector<bool> placements;
  std::vector<tagAnnoSize> sizes;
  std::vector<uint32_t> screens;  // screen numbers, 0 for none
  int closes = 0;
};

// What a controller reports, one entry per call.
class RecordingControllerDelegate final : public CAnnoWindowControllerDelegate {
 public:
  // The point is kept as the controller gave it, before the window object rounds and packs it.
  struct Mouse {
    uint32_t code;
    port::gfx::Point point;
  };
  struct Touch {
    uint32_t code;
    uint32_t pointer_id;
    port::gfx::Point point;
  };
  struct Global {
    uint32_t code;
    port::gfx::Point screen_point;
    port::gfx::Point view_point;
  };

  // Unlike the other calls of this delegate, the answer can be set, through mouse_result, so a
  // test can see what a controller does with it.
  uint32_t OnMouseEvent(uint32_t code, const port::gfx::Point& view_point,
                        bool& handled) override {
    mice.push_back({code, view_point});
    handled = handles;
    return mouse_result;
  }
  // The code and the event go into parallel lists, because the code is chosen by the controller
  // and is separate from the event's own type.
  uint32_t OnKeyEvent(uint32_t code, const port::ui::Event& event, bool& handled) override {
    key_codes.push_back(code);
    key_events.push_back(event);
    handled = handles;
    return 0;
  }
  // Keeps both positions of the event, on the screen and in the view, but not the flag; handled is
  // left as the caller set it.
  uint32_t OnGlobalMouseEvent(uint32_t code, const port::gfx::Point& screen_point,
                              const port::gfx::Point& view_point, uint8_t /*flag*/,
                              bool& /*handled*/) override {
    globals.push_back({code, screen_point, view_point});
    return 0;
  }
  uint32_t OnWindowPlacementChanged(bool miniaturized) override {
    placements.push_back(miniaturized);
    return 0;
  }
  // Sizes stay 64 bits wide here; the cut to 32 bits happens later, in the window object.
  uint32_t OnWindowResized(int64_t width, int64_t height) override {
    sizes.push_back({width, height});
    return 0;
  }
  uint32_t OnWindowWillClose() override {
    ++closes;
    return 0;
  }
  uint32_t OnScreenChanged(const port::ui::Screen* screen) override {
    screens.push_back(screen != nullptr ? screen->screen_number() : 0);
    return 0;
  }
  uint32_t OnMagnify(const port::gfx::Point& view_point, float delta) override {
    magnify_points.push_back(view_point);
    magnifications.push_back(delta);
    return 0;
  }
  uint32_t OnTouchEvent(uint32_t code, uint32_t pointer_id, const port::gfx::Point& view_point,
                        bool&) override {
    touches.push_back({code, pointer_id, view_point});
    return 0;
  }
  uint32_t OnScroll(const port::gfx::Point& delta) override {
    scrolls.push_back(delta);
    return 0;
  }
  uint32_t OnRefreshRequested() override { return 0; }
  bool CanDrawInGLContext() override { return false; }
  uint32_t OnDrawInGLContext(void*) override { return 0; }

  // Covers mice only: touches and global mouse events have their own lists, and the order between
  // the lists is not kept.
  std::vector<uint32_t> MouseCodes() const {
    std::vector<uint32_t> codes;
    for (const Mouse& mouse : mice) codes.push_back(mouse.code);
    return codes;
  }

  // Shared by mouse and key events; touch and global events ignore it.
  bool handles = false;
  uint32_t mouse_result = 0;
  std::vector<Mouse> mice;
  std::vector<Touch> touches;
  std::vector<uint32_t> key_codes;
  std::vector<port::ui::Event> key_events;
  std::vector<Global> globals;
  std::vector<port::gfx::Point> scrolls;
  std::vector<port::gfx::Point> magnify_points;
  std::vector<float> magnifications;
  std::vector<bool> placements;
  std::vector<std::pair<int64_t, int64_t>> sizes;
  std::vector<uint32_t> screens;
  int closes = 0;
};
