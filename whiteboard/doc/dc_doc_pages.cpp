// The document's pages: one wrapper per page id, the active page, look-ups by id and by visible
// position, switching pages (the objects of the new page prepared for drawing), the pages'
// loading states, backgrounds and the view's scale and offset per page.
#include <cmath>

#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/doc/dc_doc.h"

using wbsdk::data::CWBDoc;
using wbsdk::data::IWBElement;
using wbsdk::data::IWBPage;
using wbsdk::data::kWBObjImage;

namespace {

// The result starts as false, so an element counts as shown unless the call writes true.
bool IsHidden(const IWBElement& element) {
  bool hidden = false;
  element.IsFlag2Set(hidden);
  return hidden;
}

}  // namespace

// Keeps one wrapper per page id, so state set on a wrapper lasts between look-ups. The null test
// comes before the map look-up: an id whose page the document no longer gives yields null even if
// a wrapper is still stored. A stored wrapper is returned as it is, without comparing its page
// with the one passed in; ApplyPageAdded replaces the entry when a page arrives again.
std::shared_ptr<CDCPage> CDCDoc::FindOrCreatePage(uint64_t page_id,
                                                  const std::shared_ptr<IWBPage>& page) {
  if (page == nullptr) return nullptr;
  auto found = page_wrappers_.find(page_id);
  if (found != page_wrappers_.end()) return found->second;
  std::shared_ptr<CDCPage> wrapper = MakeDCPage(page);
  // The defaults are applied just at creation; later look-ups leave the wrapper's background
  // alone.
  wrapper->SetBackground(default_background_, default_alpha_);
  page_wrappers_.emplace(page_id, wrapper);
  return wrapper;
}

std::shared_ptr<CDCPage> CDCDoc::GetPageWrapper(const std::shared_ptr<IWBPage>& page) {
  if (page == nullptr) return nullptr;
  const std::shared_ptr<IWBElement> element = page->QueryElement();
  uint64_t id = 0;
  if (element == nullptr || element->GetElementID(id) != 0) return nullptr;
  return FindOrCreatePage(id, page);
}

std::shared_ptr<CDCPage> CDCDoc::GetActivePage() {
  CWBDoc* doc = DataDoc();
  if (doc == nullptr) return nullptr;
  std::shared_ptr<IWBPage> active;
  doc->GetActivePage(active);
  return GetPageWrapper(active);
}

uint64_t CDCDoc::GetActivePageID() {
  const std::shared_ptr<CDCPage> active = GetActivePage();
  return active != nullptr ? GetWBPageId(active->Page()) : kDCNoElementId;
}

// The call's result is not checked: the pointer stays null unless a page is written to it, and
// FindOrCreatePage turns null into null.
std::shared_ptr<CDCPage> CDCDoc::GetPageByID(uint64_t page_id) {
  CWBDoc* doc = DataDoc();
  if (doc == nullptr) return nullptr;
  std::shared_ptr<IWBPage> page;
  doc->GetPageByID(page_id, page);
  return FindOrCreatePage(page_id, page);
}

// Counts from 1, over pages that are not hidden; 0 or a number past the last visible page gives
// null. With pages A, B (hidden) and C, n = 2 counts A as 1, skips B and returns C, whose document
// index is also 2.
std::shared_ptr<CDCPage> CDCDoc::GetPageByVisibleIndex(uint32_t n) {
  CWBDoc* doc = DataDoc();
  if (doc == nullptr || n == 0) return nullptr;
  uint32_t count = 0;
  doc->GetPageCount(count);
  uint32_t visible = 0;
  for (uint32_t index = 0; index < count; ++index) {
    std::shared_ptr<IWBPage> page;
    if (doc->GetPageByIndex(index, page) != 0 || page == nullptr) continue;
    const std::shared_ptr<IWBElement> element = page->QueryElement();
    if (element == nullptr || IsHidden(*element)) continue;
    if (++visible == n) return GetPageWrapper(page);
  }
  return nullptr;
}

uint32_t CDCDoc::SwitchToPageID(uint64_t page_id) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CWBDoc* doc = DataDoc();
  if (doc == nullptr) return 1;
  std::shared_ptr<IWBPage> page;
  doc->GetPageByID(page_id, page);
  return SwitchToPage(page);
}

// Returns 0 once the document has accepted the page, even if no wrapper can be had for it, and 1
// when the page, the document or the id is missing or the document refuses. The outgoing page has
// to be fetched before SetActivePage, because GetActivePage asks the document each time.
uint32_t CDCDoc::SwitchToPage(const std::shared_ptr<IWBPage>& page) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CWBDoc* doc = DataDoc();
  if (page == nullptr || doc == nullptr) return 1;
  const std::shared_ptr<IWBElement> element = page->QueryElement();
  uint64_t id = 0;
  if (element == nullptr || element->GetElementID(id) != 0) return 1;
  // The image pictures taken count per visit of a page.
  if (const std::shared_ptr<CDCPage> previous = GetActivePage()) previous->SetImageRequestCount(0);
  if (doc->SetActivePage(page) != 0) return 1;

  const std::shared_ptr<CDCPage> active = GetActivePage();
  if (active == nullptr) return 0;
  for (const std::shared_ptr<wbsdk::data::IWBObj>& data : active->GetAllObjs()) {
    const std::shared_ptr<CDCObj> obj = CreateDCObjFromElement(data);
    // What a non-renderable group holds is drawn in the group's picture.
    if (obj == nullptr || GetTopLevelGroup(obj) != nullptr) continue;
    if (!obj->IsRenderable()) {
      // The state is marked as asked before the capture starts, the same order PrepareArrivedObj
      // uses.
      obj->SetTransformState(kDCCaptureAsked);
      CaptureObjectTransform(obj.get());
    } else if (obj->GetObjType() == kWBObjImage) {
      SetObjImageLocalState(data, kDCCaptureAsked);
      CaptureImage(obj.get());
    } else {
      // Read before the state goes back to idle, so that the view is told just about objects that
      // did have a captured transform.
      const bool was_captured = obj->IsTransformCaptured();
      obj->SetTransformState(kDCCaptureIdle);
      if (was_captured) Notify(kDCDocEventObjectChanged, {});
    }
  }
  return 0;
}

// Lists the pages in the order of the document's children. An id counts as loaded once it is in
// loaded_pages_, which ApplyPageAdded fills. Without a document the list comes back empty.
void CDCDoc::GetPageStates(std::vector<DCPageState>& states) {
  states.clear();
  CWBDoc* doc = DataDoc();
  if (doc == nullptr) return;
  std::list<uint64_t> page_ids;
  doc->GetChildren(page_ids);
  for (uint64_t id : page_ids) {
    states.push_back({id, loaded_pages_.count(id) != 0 ? kDCPageLoaded : kDCPageNotLoaded});
  }
}

// Either pointer may be null when the caller wants one value; without an active page the
// document's defaults are given.
void CDCDoc::GetPageBackground(uint32_t* color, float* alpha) {
  const std::shared_ptr<CDCPage> active = GetActivePage();
  if (color != nullptr) *color = active != nullptr ? active->BackgroundColor() : default_background_;
  if (alpha != nullptr) *alpha = active != nullptr ? active->BackgroundAlpha() : default_alpha_;
}

void CDCDoc::SetPageViewState(uint64_t page_id, float scale, float offset_x, float offset_y) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // Peers' viewports land here too; the view rectangle divides by the scale.
  if (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(offset_x) ||
      !std::isfinite(offset_y)) {
    ANNO_LOG_WARNING("[CDCDoc::SetPageViewState] page %llu: view state not kept, scale %f "
                     "offset (%f, %f)", static_cast<unsigned long long>(page_id),
                     static_cast<double>(scale), static_cast<double>(offset_x),
                     static_cast<double>(offset_y));
    return;
  }
  page_view_states_[page_id] = {scale, offset_x, offset_y};
}

// Uses find, so asking about a page with no stored state gives the default one and adds no entry.
DCPageViewState CDCDoc::GetPageViewState(uint64_t page_id) const {
  auto found = page_view_states_.find(page_id);
  return found != page_view_states_.end() ? found->second : DCPageViewState{};
}

// The part of the page that the view shows, in page coordinates. With scale 2, offset (-100, -40)
// and an 800 by 600 view, left is 50 and top 20, right is 400 + 50 = 450 and bottom 300 + 20 =
// 320. Without an observer the size is 0 and the rectangle shrinks to its top left corner.
tagAnnoRectF CDCDoc::GetPageViewRect(uint64_t page_id) {
  const DCPageViewState state = GetPageViewState(page_id);
  float width = 0;
  float height = 0;
  if (observer_ != nullptr) {
    const tagAnnoWindow view = observer_->GetViewTransform();
    // Each edge is converted before subtracting, so that far apart edges cannot overflow the
    // integer type.
    width = static_cast<float>(view.rect.right) - static_cast<float>(view.rect.left);
    height = static_cast<float>(view.rect.bottom) - static_cast<float>(view.rect.top);
  }
  const float s = state.scale;
  // A page point p is shown at p * s + offset, so the view's edge at 0 lies at -offset / s.
  const float left = -state.offset_x / s;
  const float top = -state.offset_y / s;
  return {left, top, width / s + left, height / s + top};
}
