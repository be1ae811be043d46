// PENDING: stand-ins until the operations are written; every one answers 1 or does nothing.
#include "whiteboard/controller/anno_wb_controller.h"

uint32_t CAnnoWBController::SetTextBold(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetTextItalic(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetTextUnderline(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetTextAlignment(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetTextFontSize(int32_t) { return 1; }
uint32_t CAnnoWBController::SetTextColor(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetTextStyle(uint32_t, uint32_t, uint64_t) { return 1; }
void CAnnoWBController::GetTextStyle(uint32_t, AnnoWBTextStyleRecord**) {}
void CAnnoWBController::ApplyTextStyle(uint32_t, uint64_t) {}
void CAnnoWBController::OnSyncMsg(int32_t, uint64_t, uint64_t) {}
