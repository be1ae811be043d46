// PENDING: the input helper replaces this whole file (mouse and touch input to the tool).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::OnInputEvent(const AnnoInputEvent&, bool&) { return 0; }
uint32_t CDCView::OnPointerEvent(const void*, bool&) { return 0; }
