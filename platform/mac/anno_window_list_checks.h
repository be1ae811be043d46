// Two checks on entries of the system window list that tell a presentation running full screen:
// a window that covers its whole display, and the presentation program's presenter window.
#pragma once

#include "port/ui/window_list.h"

inline constexpr char kPresenterWindowName[] = "Presenter Window";

// True when the window's bounds hold the whole of the display they lie on (the first display the
// bounds touch, or the main display when they touch none). False for bounds that are no usable
// rectangle, when the display query fails, and without any display.
bool IsWindowCoveringDisplay(const port::ui::WindowInfo& window);

// True for a window named exactly "Presenter Window", whatever its size; otherwise
// IsWindowCoveringDisplay.
bool IsPresenterOrFullScreenWindow(const port::ui::WindowInfo& window);
