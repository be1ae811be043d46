// PENDING: stand-ins until the operations are written; every one answers 1 or does nothing.
#include "whiteboard/controller/anno_wb_controller.h"

uint32_t CAnnoWBController::SetSelectionColor(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionPenSize(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionPenColor(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionFillLevel(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionShapeColor(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionShapeLineColor(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionShapeFill(uint32_t, uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionLineWidth(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionLineColor(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionLineDash(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionLineStart(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionLineEnd(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionLineType(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetSelectionNoteColor(uint32_t) { return 1; }
