// The page list of a classic document: pages in order with lookup by id, numbering of the pages
// not marked removed, previous and next page, and the page-list wire form that a SyncPage PDU
// carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "anno/doc/anno_page.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

// One entry of the page-list wire form: u32 page id, u8 removed mark, the name as u32 unit count
// and UTF-16 units. The whole form is a u32 entry count followed by the entries.
struct tagAnnoPageEntry {
  uint32_t page_id = CAnnoPageId::kUnsetPageId;
  uint8_t removed = 0;
  std::wstring name;
};

// The smallest entry on the wire: id, mark and an empty name's count.
inline constexpr uint64_t kAnnoPageEntryMinSize = sizeof(uint32_t) + sizeof(uint8_t) +
                                                  sizeof(uint32_t);

// Reads a page-list payload from received bytes. 0 with entries replaced by the ones read, or 1
// (logged) with entries unchanged when the count cannot fit the bytes left or an entry is cut
// short.
uint32_t ReadAnnoPageEntries(CAnnoBuf& stream, std::vector<tagAnnoPageEntry>& entries);
// Writes entries as a page-list payload; 0, or 1 when the stream could not take it.
uint32_t WriteAnnoPageEntries(CAnnoBuf& stream, std::span<const tagAnnoPageEntry> entries);

// The list derives from CAnnoPage: its own page fields hold the user id and the background colour
// and float value given to new pages. Each listed page is held by one reference. Every listed
// page is findable by its id: a page whose id is already listed is refused.
class CAnnoPages : public CAnnoPage {
 public:
  CAnnoPages() = default;
  // Detaches every listed page from its collections' objects and from the document, then
  // releases the pages.
  ~CAnnoPages() override;

  void Destroy() override { delete this; }

  // Appends the page at the end and renumbers. 1 for null, or (logged, nothing changed) when a
  // page of the same id is listed.
  uint32_t Append(CAnnoPage* page);
  // mark != 0: marks the page removed (1 when it already is). mark 0: takes the page out of the
  // list and releases it. Both renumber; 1 when the id is not listed.
  uint32_t MarkRemoved(uint32_t page_id, uint32_t mark);
  // Clears the page's removed mark and renumbers; 1 when the id is not listed or the page is not
  // marked.
  uint32_t Restore(uint32_t page_id);
  // Takes the page out of the list and hands over the list's reference; null when not listed.
  CAnnoRefPtr<CAnnoPage> Take(uint32_t page_id);

  CAnnoPage* FindPage(uint32_t page_id) const;
  // The nearest page before (after) the given one in list order that is not marked removed;
  // null when there is none or the id is not listed.
  CAnnoPage* GetPrevPage(uint32_t page_id) const;
  CAnnoPage* GetNextPage(uint32_t page_id) const;

  // Every page not marked removed gets the next number from 1, in list order.
  void Renumber();
  uint32_t PagesShown() const { return pages_shown_; }
  size_t EntryCount() const { return pages_.size(); }
  template <typename Fn>
  void ForEachPage(Fn fn) const {
    for (const auto& page : pages_) fn(*page);
  }

  // The page-list wire form (see tagAnnoPageEntry), pages marked removed included; 0, or 1 when
  // the stream could not take it.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // Re-owns the list's own id and every listed page (removed ones too, so that undo can still
  // find them) and indexes them again. Pages whose new ids collide keep only the first findable:
  // 1 then (logged), else the pages' results ORed.
  uint32_t SetUserId(uint32_t user_id, uint32_t second) override;

 private:
  using PageList = std::list<CAnnoRefPtr<CAnnoPage>>;

  PageList::const_iterator Locate(uint32_t page_id) const;

  PageList pages_;
  std::map<uint32_t, PageList::iterator> by_id_;
  uint32_t pages_shown_ = 0;  // pages not marked removed
};
