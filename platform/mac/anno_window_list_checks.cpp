// The full-screen checks over window-list entries and the display geometry of the window server.
#include "platform/mac/anno_window_list_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using port::ui::DisplayRect;

// The window name is compared as the platform reads it: as UTF-8 into a buffer of this size.
constexpr size_t kWindowNameBufferSize = 256;
constexpr uint32_t kAtMostOneDisplay = 1;

bool IsUsableRect(const DisplayRect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height) && rect.width >= 0 && rect.height >= 0;
}

bool Contains(const DisplayRect& outer, const DisplayRect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

// The name as far as it fits the buffer with its terminator.
bool NameIs(const std::string& name, const char* expected) {
  const size_t kept = std::min(name.size(), kWindowNameBufferSize - 1);
  return name.compare(0, kept, expected) == 0 && kept == std::strlen(expected);
}

}  // namespace

bool IsWindowCoveringDisplay(const port::ui::WindowInfo& window) {
  if (!IsUsableRect(window.bounds)) return false;
  uint32_t display = port::ui::main_display_id();
  const std::optional<std::vector<uint32_t>> touched =
      port::ui::displays_with_rect(window.bounds, kAtMostOneDisplay);
  if (!touched.has_value()) return false;
  if (!touched->empty()) display = touched->front();
  if (display == 0) return false;
  return Contains(window.bounds, port::ui::display_bounds(display));
}

bool IsPresenterOrFullScreenWindow(const port::ui::WindowInfo& window) {
  if (NameIs(window.window_name, kPresenterWindowName)) return true;
  return IsWindowCoveringDisplay(window);
}
