// PENDING: the page handle (being built).
#include "whiteboard/doc/dc_page.h"

CDCPage::CDCPage(std::shared_ptr<wbsdk::data::IWBPage> page) : page_(std::move(page)) {}
wbsdk::data::CWBPage* CDCPage::DataPage() const {
  return dynamic_cast<wbsdk::data::CWBPage*>(page_.get());
}
uint32_t CDCPage::AddObj(const std::shared_ptr<CDCObj>&) { return 1; }
uint32_t CDCPage::RemoveObj(const std::shared_ptr<CDCObj>&) { return 1; }
uint32_t CDCPage::RemoveDataObj(const std::shared_ptr<wbsdk::data::IWBObj>&) { return 1; }
uint32_t CDCPage::RemoveDataObjTree(const std::shared_ptr<wbsdk::data::IWBObj>&, DCDetachedLines&) {
  return 1;
}
std::shared_ptr<CDCObj> CDCPage::HitTestPoint(int32_t, int32_t, float, bool,
                                              const std::shared_ptr<CDCObj>&) const {
  return nullptr;
}
std::shared_ptr<CDCObj> CDCPage::FindObj(uint64_t) const { return nullptr; }
std::list<std::shared_ptr<wbsdk::data::IWBObj>> CDCPage::GetAllObjs() const { return {}; }
std::list<std::shared_ptr<wbsdk::data::IWBObj>> CDCPage::GetSelectedObjs() const { return {}; }
uint32_t CDCPage::CollectObjs(CAnnoLayerDrawSession&, const tagAnnoRectF&) const { return 1; }
std::shared_ptr<CDCPage> MakeDCPage(std::shared_ptr<wbsdk::data::IWBPage> page) {
  return std::make_shared<CDCPage>(std::move(page));
}
uint64_t GetWBPageId(const std::shared_ptr<wbsdk::data::IWBPage>&) { return 0; }
uint32_t GetPageBackgroundColor(const std::shared_ptr<wbsdk::data::IWBPage>&) { return 0; }
