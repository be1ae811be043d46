// PENDING: the input helper replaces this whole file (window events and state, the face's
// small operations).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::OnWindowEvent(uint32_t) { return 0; }
uint32_t CDCView::OnToolCommand(uint32_t, uint32_t, void*, bool&) { return 0; }
uint32_t CDCView::ForwardViewEvent(uint32_t, const uint64_t[2]) { return 0; }
uint32_t CDCView::OnWindowPlacementChanged(bool) { return 0; }
uint32_t CDCView::OnWindowResized(tagAnnoSize) { return 0; }
uint32_t CDCView::OnWindowWillClose() { return 0; }
uint32_t CDCView::OnScreenChanged(const port::ui::Screen*) { return 0; }
uint32_t CDCView::SetToolRecord(const uint32_t[4]) { return 0; }
uint32_t CDCView::OnScroll(const tagAnnoPointF&) { return 0; }
uint32_t CDCView::OnRefreshRequested() { return 0; }
bool CDCView::CanDrawInGLContext() { return false; }
uint32_t CDCView::OnDrawInGLContext(void*) { return 0; }
uint32_t CDCView::GetToolType() { return current_tool_ != nullptr ? current_tool_->ToolType() : 0; }
void* CDCView::GetTextInput() { return nullptr; }
uint32_t CDCView::PresentNow() { return 0; }
uint32_t CDCView::SelectedCount() { return 0; }
bool CDCView::HasClipboardObjects() { return false; }
