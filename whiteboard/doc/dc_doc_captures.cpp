// PENDING: captures and the render-request queue (being built).
#include "whiteboard/doc/dc_doc.h"

void CDCDoc::CaptureObjectTransform(CDCObj*) {}
void CDCDoc::CaptureImage(CDCObj*) {}
void CDCDoc::QueueRenderRequest(CDCObj*, uint32_t) {}
void CDCDoc::EndObjTransform(const std::shared_ptr<CDCObj>&) {}
const DCRenderRequest* CDCDoc::OldestRenderRequest() const {
  return render_queue_.empty() ? nullptr : &*render_queue_.front();
}
void CDCDoc::PopRenderRequest() {}
