// The page list: ordered pages with an id index, numbering, neighbours, re-owning, and the
// page-list wire form written and read back.
#include "anno/doc/anno_pages.h"

#include <utility>

#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

}  // namespace

// ---- Wire form --------------------------------------------------------------------------------

uint32_t ReadAnnoPageEntries(CAnnoBuf& stream, std::vector<tagAnnoPageEntry>& entries) {
  // The caller's entries are replaced only after every entry has been read; on failure they keep
  // their old contents, though the stream has moved on.
  uint32_t count = 0;
  if (!stream.ReadValue(count)) {
    ANNO_LOG_WARNING("[ReadAnnoPageEntries] page count missing");
    return kFailed;
  }
  // Never trust a count: each entry needs at least its fixed bytes.
  if (count > stream.Remaining() / kAnnoPageEntryMinSize) {
    ANNO_LOG_WARNING("[ReadAnnoPageEntries] %u pages cannot fit the %llu bytes left", count,
                     static_cast<unsigned long long>(stream.Remaining()));
    return kFailed;
  }
  // Allocated only after the count was checked against the bytes left, so a huge count in a short
  // stream cannot force a huge allocation.
  std::vector<tagAnnoPageEntry> read(count);
  for (tagAnnoPageEntry& entry : read) {
    // The removed byte is kept as read, whatever its value; WriteAnnoPageEntries turns any nonzero
    // value into 1.
    if (!stream.ReadValue(entry.page_id) || !stream.ReadValue(entry.removed) ||
        !stream.ReadWString(entry.name)) {
      // The logged index counts from 0: a failure in the third of five entries reads "2 of 5".
      ANNO_LOG_WARNING("[ReadAnnoPageEntries] page entry %zu of %u cut short",
                       static_cast<size_t>(&entry - read.data()), count);
      return kFailed;
    }
  }
  entries = std::move(read);
  return kOk;
}

uint32_t WriteAnnoPageEntries(CAnnoBuf& stream, std::span<const tagAnnoPageEntry> entries) {
  const auto count = static_cast<uint32_t>(entries.size());
  if (!stream.Write(&count, sizeof(count))) return kFailed;
  for (const tagAnnoPageEntry& entry : entries) {
    if (WriteAnnoPageEntry(stream, entry.page_id, entry.removed != 0, entry.name) != kOk) {
      // Stops at the first failure, so no later entry lands behind an incomplete one. The count
      // and earlier entries stay in the stream.
      return kFailed;
    }
  }
  return kOk;
}

// Pages marked removed are written too, with their mark, so the count is the full list and not the
// number of pages shown.
uint32_t CAnnoPages::Serialize(CAnnoBuf& stream) const {
  const auto count = static_cast<uint32_t>(pages_.size());
  bool written = stream.Write(&count, sizeof(count));
  for (const auto& page : pages_) {
    if (!written) break;
    written =
        WriteAnnoPageEntry(stream, page->GetPageId(), page->IsRemoved(), page->Name()) == kOk;
  }
  if (written) return kOk;
  ANNO_LOG_WARNING("[CAnnoPages::Serialize] the stream could not take the list of %u pages",
                   count);
  return kFailed;
}

// ---- List -------------------------------------------------------------------------------------

CAnnoPages::~CAnnoPages() {
  for (const auto& page : pages_) {
    // Objects in a page that outlives the list stop reporting to it, so a window arrow can no
    // longer ask that page to take it away.
    page->DetachCollections();
    // The observer is the document that owns this list and goes with it; pages that commands
    // still hold must not report to it.
    page->SetObserver(nullptr);
  }
}

// The page must have its final id by now: the index is keyed by the id read here and does not
// follow a later SetPageId. The page's observer is not set here.
uint32_t CAnnoPages::Append(CAnnoPage* page) {
  if (page == nullptr) return kFailed;
  const uint32_t page_id = page->GetPageId();
  if (by_id_.contains(page_id)) {
    // A second page under one id could never be found, removed or restored by id.
    ANNO_LOG_WARNING("[CAnnoPages::Append] page 0x%08x is listed already", page_id);
    return kFailed;
  }
  const auto entry = pages_.insert(pages_.end(), CAnnoRefPtr<CAnnoPage>::AddRef(page));
  // The index stores positions in pages_, so the container must keep them valid while other pages
  // are added or erased.
  by_id_.emplace(page_id, entry);
  Renumber();
  return kOk;
}

// Finds pages marked removed as well; an unknown id gives pages_.end(), which callers must test
// before dereferencing.
CAnnoPages::PageList::const_iterator CAnnoPages::Locate(uint32_t page_id) const {
  const auto found = by_id_.find(page_id);
  return found == by_id_.end() ? pages_.end() : PageList::const_iterator(found->second);
}

CAnnoPage* CAnnoPages::FindPage(uint32_t page_id) const {
  const auto entry = Locate(page_id);
  return entry == pages_.end() ? nullptr : entry->Get();
}

uint32_t CAnnoPages::MarkRemoved(uint32_t page_id, uint32_t mark) {
  CAnnoPage* page = FindPage(page_id);
  if (page == nullptr) return kFailed;
  if (mark == 0) {
    // The returned reference is dropped at once, which deletes the page if no one else holds it,
    // so page must not be used after this.
    Take(page_id);  // the list's reference goes here
    return kOk;
  }
  // Marking twice is refused, so a result of 0 means that this call made the change.
  if (page->IsRemoved()) return kFailed;
  page->SetRemoved(true);
  Renumber();
  return kOk;
}

uint32_t CAnnoPages::Restore(uint32_t page_id) {
  CAnnoPage* page = FindPage(page_id);
  if (page == nullptr || !page->IsRemoved()) return kFailed;
  page->SetRemoved(false);
  Renumber();
  return kOk;
}

CAnnoRefPtr<CAnnoPage> CAnnoPages::Take(uint32_t page_id) {
  const auto found = by_id_.find(page_id);
  if (found == by_id_.end()) return nullptr;
  // The reference is moved out before the entry is erased, so the page stays alive for the caller.
  // The index entry goes last because it supplies the position to erase.
  CAnnoRefPtr<CAnnoPage> page = std::move(*found->second);
  pages_.erase(found->second);
  by_id_.erase(found);
  Renumber();
  return page;
}

// The starting page may itself be marked removed and still has neighbours. With A, B (removed) and
// C, the page before C is A, and the page before B is A too.
CAnnoPage* CAnnoPages::GetPrevPage(uint32_t page_id) const {
  auto entry = Locate(page_id);
  if (entry == pages_.end()) return nullptr;
  while (entry != pages_.begin()) {
    --entry;
    if (!(*entry)->IsRemoved()) return entry->Get();
  }
  return nullptr;
}

CAnnoPage* CAnnoPages::GetNextPage(uint32_t page_id) const {
  auto entry = Locate(page_id);
  if (entry == pages_.end()) return nullptr;
  // Steps past the starting page before the first test, so a page is never its own neighbour.
  for (++entry; entry != pages_.end(); ++entry) {
    if (!(*entry)->IsRemoved()) return entry->Get();
  }
  return nullptr;
}

void CAnnoPages::Renumber() {
  uint32_t number = 0;
  for (const auto& page : pages_) {
    // A removed page keeps its last number, which is then out of date: with the second of three
    // pages removed, the third becomes 2 while the removed one still says 2. Check IsRemoved
    // before using a number.
    if (!page->IsRemoved()) page->SetPageNumber(++number);
  }
  pages_shown_ = number;
}

uint32_t CAnnoPages::SetUserId(uint32_t user_id, uint32_t second) {
  SetUserIdField(user_id);
  SetPageId(AnnoPageIdWithUser(GetPageId(), user_id));
  // Every key may change with the user bits, so the index is rebuilt from nothing while the list
  // order stays.
  by_id_.clear();
  uint32_t result = kOk;
  for (auto entry = pages_.begin(); entry != pages_.end(); ++entry) {
    CAnnoPage& page = **entry;
    result |= page.SetUserId(user_id, second);
    // Indexed only after the page has taken its new id. Pages 0x405 and 0x805 moved to user 0xC00
    // both become 0xC05: the first keeps the index entry, the second stays listed but cannot be
    // found by id, and the result is 1.
    if (!by_id_.emplace(page.GetPageId(), entry).second) {
      ANNO_LOG_WARNING("[CAnnoPages::SetUserId] two pages share id 0x%08x after re-owning",
                       page.GetPageId());
      result |= kFailed;
    }
  }
  return result;
}
