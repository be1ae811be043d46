// PENDING: the navigation helper replaces this whole file (controller events 0 to 34).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::OnWBControllerEvent(uint32_t, const AnnoWBControllerEvent&) { return 0; }
