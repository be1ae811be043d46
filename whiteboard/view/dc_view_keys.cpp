// PENDING: the input helper replaces this whole file (key shortcuts and view commands).
#include "whiteboard/view/dc_view.h"

bool CDCView::CanUseShortcuts() {
  // Bit 1 of the local user's fourth privilege value.
  const std::shared_ptr<CDCUser>& local = controller_.LocalUser();
  return local != nullptr && (local->privileges[3] & (1u << 1)) != 0;
}

uint32_t CDCView::OnKeyEvent(const AnnoKeyEvent&, bool&, bool&) { return 0; }
uint32_t CDCView::OnKeyCommand(uint32_t command, bool& handled) {
  return OnViewCommand(command, handled);
}
uint32_t CDCView::OnViewCommand(uint32_t, bool&) { return 0; }
uint32_t CDCView::OnViewCommandUp(uint32_t, bool&) { return 0; }
