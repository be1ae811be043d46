// CAnnoCanvasWindow: the panel that holds a canvas. A classic annotation canvas floats over the
// shared screen as a transparent, non-activating panel; a whiteboard canvas is an ordinary titled
// window with a white background. Both can become key and join full-screen spaces as auxiliaries.
#pragma once

#include <cstdint>
#include <memory>

#include "port/ui/window.h"

inline constexpr char kWhiteboardWindowTitle[] = "Whiteboard - Pelk";
inline constexpr char kAnnotationWindowTitle[] = "Annotation - Pelk";
// Above the windows of other applications, as the annotation overlay must be.
inline constexpr int kAnnotationWindowLevel = 96;
inline constexpr int kWhiteboardWindowLevel = port::ui::kNormalWindowLevel;
inline constexpr uint64_t kWhiteboardStyleMask = port::ui::kWindowStyleMaskTitled |
                                                 port::ui::kWindowStyleMaskClosable |
                                                 port::ui::kWindowStyleMaskResizable;
inline constexpr uint64_t kAnnotationStyleMask = port::ui::kWindowStyleMaskNonactivatingPanel;

class CAnnoCanvasWindow final : public port::ui::Window {
 public:
  // The style mask of each kind.
  static uint64_t StyleMaskFor(bool whiteboard);

  // A hidden canvas window with content_rect (screen points); null (logged) for a rectangle the
  // window server refuses. The presenter flag makes no difference to the window.
  static std::shared_ptr<CAnnoCanvasWindow> Create(const port::ui::ScreenRect& content_rect,
                                                   bool whiteboard, bool presenter);

  CAnnoCanvasWindow(CreationKey key, const port::ui::ScreenRect& frame, bool whiteboard);

  bool can_become_key_window() const override { return true; }
  bool is_whiteboard() const { return whiteboard_; }

 private:
  const bool whiteboard_;
};
