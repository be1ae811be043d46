// Tracking areas: a rectangle of a view inside which the window server reports the pointer to an
// owner view (entered, exited, moved), under the conditions its options name.
#pragma once

#include <cstdint>
#include <memory>

#include "port/gfx/geometry.h"

namespace port::ui {

class View;

// The platform's tracking-area option bits.
inline constexpr uint64_t kTrackingMouseEnteredAndExited = 0x01;
inline constexpr uint64_t kTrackingMouseMoved = 0x02;
inline constexpr uint64_t kTrackingCursorUpdate = 0x04;
inline constexpr uint64_t kTrackingActiveWhenFirstResponder = 0x10;
inline constexpr uint64_t kTrackingActiveInKeyWindow = 0x20;
inline constexpr uint64_t kTrackingActiveInActiveApp = 0x40;
inline constexpr uint64_t kTrackingActiveAlways = 0x80;
inline constexpr uint64_t kTrackingAssumeInside = 0x100;
inline constexpr uint64_t kTrackingInVisibleRect = 0x200;
inline constexpr uint64_t kTrackingEnabledDuringMouseDrag = 0x400;
// One of these must be given: they say when the area is active.
inline constexpr uint64_t kTrackingActivityMask = kTrackingActiveWhenFirstResponder |
                                                  kTrackingActiveInKeyWindow |
                                                  kTrackingActiveInActiveApp | kTrackingActiveAlways;

// When an area is active, by its option:
//   active always            - always;
//   active in active app     - while the application is active;
//   active in key window     - while the application is active and the view's window is key;
//   active when first resp.  - as in key window, and the owner is the window's first responder.
// An area reports only while the view it was added to is in a visible window, that window is the
// one the pointer is over (the frontmost visible window there that takes pointer events), and
// neither the view nor an ancestor is hidden. An area that is not active reports nothing and
// counts as outside, so that it reports an entry once it is active again with the pointer inside.
//
// The area starts outside, or inside with kTrackingAssumeInside: the first report is then an
// exit. Entries and exits are sent on pointer moves, presses and releases, and on drags only
// with kTrackingEnabledDuringMouseDrag; mouse-moved reports are sent on moves only.
class TrackingArea {
 public:
  // An area over `rect` in the coordinates of the view it will be added to (ignored with
  // kTrackingInVisibleRect, which follows the view's visible rectangle), reporting to `owner`
  // (not owned: an owner that is gone receives nothing). Null (logged) without an owner, without
  // an activity option, or for a rectangle that is not finite.
  static std::shared_ptr<TrackingArea> create(const gfx::Rect& rect, uint64_t options,
                                              View* owner);
  TrackingArea(const TrackingArea&) = delete;
  TrackingArea& operator=(const TrackingArea&) = delete;

  const gfx::Rect& rect() const { return rect_; }
  uint64_t options() const { return options_; }
  // The owner; null once it is gone.
  View* owner() const;
  // The view the area was added to; null before it is added and after it is removed.
  View* view() const { return view_; }
  // Whether the server counts the pointer inside the area now.
  bool is_pointer_inside() const { return inside_; }

 private:
  TrackingArea(const gfx::Rect& rect, uint64_t options, std::weak_ptr<View> owner);
  friend class View;
  friend class EventRouter;

  gfx::Rect rect_;
  uint64_t options_;
  std::weak_ptr<View> owner_;
  View* view_ = nullptr;  // not owned: the view that holds this area
  bool inside_ = false;
};

}  // namespace port::ui
