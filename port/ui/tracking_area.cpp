// Tracking areas: creation with its checks, and the owner behind a weak reference.
#include "port/ui/tracking_area.h"

#include <new>

#include "port/tkb/logger.h"
#include "port/ui/view.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";

void refuse(const char* reason) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[TrackingArea::create] %s", reason);
}

}  // namespace

TrackingArea::TrackingArea(const gfx::Rect& rect, uint64_t options, std::weak_ptr<View> owner)
    : rect_(rect), options_(options), owner_(std::move(owner)) {}

std::shared_ptr<TrackingArea> TrackingArea::create(const gfx::Rect& rect, uint64_t options,
                                                   View* owner) {
  if (owner == nullptr) {
    refuse("no owner");
    return nullptr;
  }
  if ((options & kTrackingActivityMask) == 0) {
    refuse("the options say nothing of when the area is active");
    return nullptr;
  }
  // With kTrackingInVisibleRect the given rectangle is ignored, so one that is not finite passes
  // here and is stored below as the zero rectangle.
  const bool rect_needed = (options & kTrackingInVisibleRect) == 0;
  if (rect_needed && !rect.is_finite()) {
    refuse("refused a rectangle that is not finite");
    return nullptr;
  }
  // An owner that no shared pointer holds yields an empty weak pointer, which already counts as
  // expired. Accepting it would make an area whose owner() is null from the start.
  std::weak_ptr<View> weak_owner = owner->weak_from_this();
  if (weak_owner.expired()) {
    refuse("the owner is not held by a shared pointer");
    return nullptr;
  }
  std::shared_ptr<TrackingArea> area(
      new (std::nothrow) TrackingArea(rect.is_finite() ? rect.standardized() : gfx::Rect{}, options,
                                      std::move(weak_owner)));
  if (!area) refuse("out of memory");
  return area;
}

// The shared pointer made by lock() is gone once this returns, so the result does not keep the
// owner alive. A caller that needs it for longer must hold its own reference.
View* TrackingArea::owner() const { return owner_.lock().get(); }

}  // namespace port::ui
