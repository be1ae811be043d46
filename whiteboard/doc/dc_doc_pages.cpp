// PENDING: the document's pages (being built).
#include "whiteboard/doc/dc_doc.h"

std::shared_ptr<CDCPage> CDCDoc::FindOrCreatePage(uint64_t,
                                                  const std::shared_ptr<wbsdk::data::IWBPage>&) {
  return nullptr;
}
std::shared_ptr<CDCPage> CDCDoc::GetPageWrapper(const std::shared_ptr<wbsdk::data::IWBPage>&) {
  return nullptr;
}
std::shared_ptr<CDCPage> CDCDoc::GetActivePage() { return nullptr; }
uint64_t CDCDoc::GetActivePageID() { return kDCNoElementId; }
std::shared_ptr<CDCPage> CDCDoc::GetPageByID(uint64_t) { return nullptr; }
std::shared_ptr<CDCPage> CDCDoc::GetPageByVisibleIndex(uint32_t) { return nullptr; }
uint32_t CDCDoc::SwitchToPageID(uint64_t) { return 1; }
uint32_t CDCDoc::SwitchToPage(const std::shared_ptr<wbsdk::data::IWBPage>&) { return 1; }
void CDCDoc::GetPageStates(std::vector<DCPageState>& states) { states.clear(); }
void CDCDoc::GetPageBackground(uint32_t* color, float* alpha) {
  *color = default_background_;
  *alpha = default_alpha_;
}
void CDCDoc::SetPageViewState(uint64_t, float, float, float) {}
DCPageViewState CDCDoc::GetPageViewState(uint64_t) const { return {}; }
tagAnnoRectF CDCDoc::GetPageViewRect(uint64_t) { return {0, 0, 0, 0}; }
