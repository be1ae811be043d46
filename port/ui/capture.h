// Screen capture for the headless window server: the main screen, or one window, as the windows'
// backing stores compose it. Write the result as PNG with port/gfx/png_codec.h.
#pragma once

#include <optional>

#include "port/gfx/image.h"
#include "port/ui/screen.h"

namespace port::ui {

// Composition. Windows are composed back to front (lower levels first, then in the order they were
// brought front) with premultiplied source-over. An opaque window first covers its frame with its
// background colour at full alpha; a clear window only adds its views. In each window the content
// view and then its subviews, back to front, are drawn from their backing stores, each clipped to
// its superview. Hidden windows and hidden views are left out. Nothing is displayed by capturing:
// views that need display show their stores as they are.
//
// Images are kPremultipliedFirst32Little; where no window covers the screen it is transparent.

// The main screen's frame at its backing scale, with every visible window on it. None (logged)
// when there is no screen.
std::optional<gfx::Image> capture_screen();

// The screen area (points, y upward) at the main screen's backing scale, composed of the visible
// windows that lie behind window below_window (0: of every visible window). None (logged) when
// there is no screen, the area has no pixels, or below_window is no visible window.
std::optional<gfx::Image> capture_screen_area(const ScreenRect& area, long below_window);

// One window alone, visible or not, at its own backing scale, over transparency; window number 0
// is capture_screen(). None (logged) for an unknown window or one without area.
std::optional<gfx::Image> snapshot_window(long window_number);

}  // namespace port::ui
