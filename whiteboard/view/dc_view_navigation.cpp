// PENDING: the navigation and command entries the application calls (owner: application
// binding).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::ShowPageRect(uint64_t, const float (&)[4]) { return 0; }
void CDCView::SetLeading(bool) {}
void CDCView::EnterFollowMode(const wbsdk::user::UserInfo_s*) {}
bool CDCView::CanUseShortcuts() { return true; }
uint32_t CDCView::OnCmd(uint32_t, uint64_t) { return 0; }
uint32_t CDCView::SendViewport() { return 0; }
