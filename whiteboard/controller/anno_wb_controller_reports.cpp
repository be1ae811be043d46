// PENDING: the tool-format and selection reports (owner: the tools-and-users helper).
#include "whiteboard/controller/anno_wb_controller.h"

uint32_t CAnnoWBController::ReportToolFormat(CAnnoTool*) { return 0; }

uint32_t CAnnoWBController::ReportSelection(const std::shared_ptr<CDCObj>&, const float (&)[2],
                                            float) {
  return 0;
}
