// PENDING: stand-ins until the operations are written; every one answers 1 or does nothing.
#include "whiteboard/controller/anno_wb_controller.h"

uint32_t CAnnoWBController::SetTool(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetPenSize(uint32_t) { return 1; }
uint32_t CAnnoWBController::SetToolColor(uint32_t) { return 1; }
uint32_t CAnnoWBController::Undo() { return 1; }
uint32_t CAnnoWBController::Redo() { return 1; }
uint32_t CAnnoWBController::AddPage() { return 1; }
uint32_t CAnnoWBController::RemovePage(uint64_t) { return 1; }
uint32_t CAnnoWBController::GotoPage(uint64_t) { return 1; }
uint32_t CAnnoWBController::GetPageIds(std::vector<uint64_t>*) { return 1; }
uint32_t CAnnoWBController::GetPageStates(std::vector<DCPageState>*) { return 1; }
uint32_t CAnnoWBController::GetPageState(uint64_t) { return 1; }
uint32_t CAnnoWBController::RenderPageByIndex(uint32_t, uint64_t*, uint32_t*, uint64_t) { return 1; }
uint32_t CAnnoWBController::RenderPageById(uint64_t, uint32_t*, uint64_t) { return 1; }
uint32_t CAnnoWBController::RequestPage(uint64_t) { return 1; }
uint32_t CAnnoWBController::ScaleUp() { return 1; }
uint32_t CAnnoWBController::ScaleDown() { return 1; }
uint32_t CAnnoWBController::ResetView() { return 1; }
uint32_t CAnnoWBController::CopySelection() { return 1; }
uint32_t CAnnoWBController::PasteSelection() { return 1; }
uint32_t CAnnoWBController::DuplicateSelection() { return 1; }
uint32_t CAnnoWBController::DeleteSelection() { return 1; }
uint32_t CAnnoWBController::BringForward() { return 1; }
uint32_t CAnnoWBController::BringToFront() { return 1; }
uint32_t CAnnoWBController::SendBackward() { return 1; }
uint32_t CAnnoWBController::SendToBack() { return 1; }
uint32_t CAnnoWBController::GroupSelection() { return 1; }
uint32_t CAnnoWBController::UngroupSelection() { return 1; }
