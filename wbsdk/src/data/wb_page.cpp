// The page's object registry and its event forwarding.
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data {

CWBPage::CWBPage() { objs_.max_load_factor(1.0f); }

std::shared_ptr<IWBElement> CWBPage::QueryElement() {
  return IWBEnableSharedFromThis<IWBElement>::SharedFromThis();
}

std::shared_ptr<IWBPage> CWBPage::QueryPage() {
  return IWBEnableSharedFromThis<IWBPage>::SharedFromThis();
}

uint32_t CWBPage::GetObjByID(uint64_t id, std::shared_ptr<IWBObj>& obj) {
  auto it = objs_.find(id);
  if (it == objs_.end()) {
    obj.reset();
    return 3;
  }
  obj = it->second->QueryObj();
  return 0;
}

uint32_t CWBPage::OnEvent(const std::shared_ptr<CWBData_Event>& event,
                          std::unique_ptr<UserOperation>& operation) {
  if (!event) return 2;
  event->page_id_ = GetID();
  auto doc = doc_.lock();
  if (!doc) {
    operation.reset();
    return 1;
  }
  doc->OnEvent(forwards_events_ ? event : nullptr, operation);
  return 0;
}

std::shared_ptr<CWBElement> CWBPage::FindObj(uint64_t id) {
  if (id == GetID()) {
    return std::dynamic_pointer_cast<CWBElement>(IWBEnableSharedFromThis<IWBElement>::SharedFromThis());
  }
  auto it = objs_.find(id);
  return it == objs_.end() ? nullptr : it->second;
}

uint32_t CWBPage::RegisterObj(const std::shared_ptr<CWBElement>& element) {
  SetDirty(true);
  if (!element) return 2;
  const uint64_t id = element->GetID();
  auto it = objs_.find(id);
  if (it != objs_.end() && it->second != element) return 1;
  objs_[id] = element;
  element->SetPageElement(
      std::dynamic_pointer_cast<CWBElement>(IWBEnableSharedFromThis<IWBElement>::SharedFromThis()));
  return 0;
}

void CWBPage::UpdateObjInIndex(IWBObj& /*obj*/) {
  // No spatial index yet: nothing to tell.
}

bool CWBPage::SwapForwardsEvents(bool forward) {
  const bool previous = forwards_events_;
  forwards_events_ = forward;
  return previous;
}

}  // namespace wbsdk::data
