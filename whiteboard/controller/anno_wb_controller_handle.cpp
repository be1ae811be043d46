// PENDING: stand-ins until the operations are written; every one answers 1 or does nothing.
#include "whiteboard/controller/anno_wb_controller.h"

uint32_t CAnnoWBController::GetCanvasInfo(tagAnnoRect*, CAnnoCanvasView**) { return 1; }
uint32_t CAnnoWBController::SetDocumentAttr10(const std::wstring*) { return 1; }
uint32_t CAnnoWBController::GetSessionFlag2(bool*) { return 1; }
uint32_t CAnnoWBController::GetModeFlag(bool*) { return 1; }
uint32_t CAnnoWBController::SaveDocument(uint32_t) { return 1; }
uint32_t CAnnoWBController::QuerySave(uint32_t, uint64_t) { return 1; }
uint32_t CAnnoWBController::GetBridgeFlag(bool*) { return 1; }
uint32_t CAnnoWBController::NotifyHostEvent786() { return 1; }
uint32_t CAnnoWBController::ForwardToHost(uint64_t) { return 1; }
uint32_t CAnnoWBController::SetReceivePaused(uint32_t) { return 1; }
uint32_t CAnnoWBController::GetSessionFlag5(bool*) { return 1; }
uint32_t CAnnoWBController::ShowIndicators(uint8_t) { return 1; }
uint32_t CAnnoWBController::GetShowIndicators(bool*) { return 1; }
void CAnnoWBController::GetRecentTools(std::vector<uint32_t>*) {}
