// PENDING: the navigation helper replaces this whole file (scale steps, scaling about a point,
// magnification, pan, the viewport-change notice).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::StepScale(uint32_t) { return 0; }
uint32_t CDCView::SetScaleAt(float, float, float) { return 0; }
uint32_t CDCView::SetMagnification(float) { return 0; }
uint32_t CDCView::Pan(float, float) { return 0; }
uint32_t CDCView::NotifyViewportChanged() { return 0; }
uint32_t CDCView::OnMagnify(const tagAnnoPointF&, float) { return 0; }
