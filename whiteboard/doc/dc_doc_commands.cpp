// PENDING: the numbered document commands (being built).
#include "whiteboard/doc/dc_doc.h"

uint32_t CDCDoc::DoCommand(uint32_t, void*, bool*) { return 0; }
uint32_t CDCDoc::RemoveObj(const std::shared_ptr<CDCObj>&) { return 1; }
std::shared_ptr<CDCObjs> CDCDoc::GetSelection(bool, bool) { return nullptr; }
uint32_t CDCDoc::DeleteSelection() { return 1; }
uint32_t CDCDoc::RemoveObjTree(const std::shared_ptr<CDCObj>&) { return 1; }
uint32_t CDCDoc::GetSelectedCount() { return 1; }
std::shared_ptr<CDCObj> CDCDoc::CreateObj(wbsdk::CWBSDKClient*, uint32_t) { return nullptr; }
uint32_t CDCDoc::AddPage() { return 1; }
uint32_t CDCDoc::RemovePage(uint64_t, bool*) { return 1; }
uint32_t CDCDoc::GroupSelection() { return 1; }
uint32_t CDCDoc::UngroupSelection() { return 1; }
uint32_t CDCDoc::MoveSelectionInZOrder(uint32_t) { return 1; }
uint32_t CDCDoc::HitTestCommand(uint32_t, void*) { return 1; }
