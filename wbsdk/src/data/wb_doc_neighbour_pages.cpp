// The pages either side of the document's active page, in page order.
#include <iterator>

#include "wbsdk/src/data/wb_doc.h"

namespace wbsdk::data {
namespace {

// 2 for an empty entry or one that is no page; 0 and the page otherwise.
uint32_t TakePage(const std::shared_ptr<CWBElement>& entry, std::shared_ptr<IWBPage>& page) {
  if (!entry) return 2;
  auto found = entry->QueryPage();
  if (!found) return 2;
  page = std::move(found);
  return 0;
}

}  // namespace

uint32_t CWBDoc::GetNextPage(std::shared_ptr<IWBPage>& page) const {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (!*it || (*it)->GetID() != active_page_id_) continue;
    auto next = std::next(it);
    if (next == pages_.end()) return 6;
    return TakePage(*next, page);
  }
  return 6;
}

uint32_t CWBDoc::GetPrevPage(std::shared_ptr<IWBPage>& page) const {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (!*it || (*it)->GetID() != active_page_id_) continue;
    if (it == pages_.begin()) return 6;
    return TakePage(*std::prev(it), page);
  }
  return 6;
}

}  // namespace wbsdk::data
