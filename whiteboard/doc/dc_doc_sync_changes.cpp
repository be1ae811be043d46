// PENDING: applying data-model events (being built).
#include "whiteboard/doc/dc_doc.h"

void CDCDoc::ApplySyncChanges(const std::shared_ptr<wbsdk::data::CWBData_Event>&) {}
std::shared_ptr<CDCObj> CDCDoc::FindEventObj(const std::string&, uint64_t, uint64_t) {
  return nullptr;
}
void CDCDoc::ApplyPageAdded(const wbsdk::data::CWBData_Event&) {}
void CDCDoc::ApplyObjAdded(const wbsdk::data::CWBData_Event&) {}
void CDCDoc::ApplyElementDeleted(const wbsdk::data::CWBData_Event&) {}
void CDCDoc::ApplyAttributesUpdated(const wbsdk::data::CWBData_Event&) {}
void CDCDoc::ApplyAttributesAppendedOrRemoved(const wbsdk::data::CWBData_Event&) {}
void CDCDoc::ApplyLocalUpdate(const wbsdk::data::CWBData_Event&) {}
