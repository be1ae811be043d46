// Tests of pages and the page list: the page and page-list wire forms against hand-written bytes
// and their bounded reader, numbering after removals and restores, neighbours that skip removed
// pages, duplicate ids, re-owning, the empty state and the content bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "tests/anno/doc/anno_obj_test_support.h"

namespace {

using anno_test::Bytes;
using anno_test::CTestObj;
using anno_test::MakeObj;
using anno_test::StreamBytes;
using anno_test::StreamOf;

using PagePtr = CAnnoRefPtr<CAnnoPage>;

// The low ten bits are zero, so joining a page's counter with | gives its id under this user:
// kUser | 1 is 0x12C01.
constexpr uint32_t kUser = 0x00012C00;  // bits above the low 10 become the page ids' upper bits

// Stores the event number and its first value in arrival order, and fails the running test if the
// second value is anything but 0. In the empty-state events the first value is 1 for a page that
// became empty and 0 for one that did not.
struct RecordingObserver : CAnnoPageObserver {
  uint32_t OnPageEvent(CAnnoPage& /*page*/, uint32_t event, uint64_t first,
                       uint64_t second) override {
    events.push_back({event, first});
    EXPECT_EQ(second, 0u);
    return 0;
  }
  std::vector<std::pair<uint32_t, uint64_t>> events;
};

// The id is given rather than drawn from the counter, so expected bytes and lookups can be written
// by hand. Ids such as 0x401 do not carry kUser's upper bits, since InitWithId takes user and id
// separately. The removed flag is set on the page itself, before a list has seen it.
PagePtr NewPage(uint32_t page_id, std::wstring name = L"", bool removed = false) {
  auto page = MakeAnnoRef<CAnnoPage>();
  page->InitWithId(kUser, 0, page_id);
  page->SetName(std::move(name));
  page->SetRemoved(removed);
  return page;
}

// Gives one number per entry in list order, with 0 standing for a removed page. Page numbers start
// at 1, so 0 cannot be mistaken for one. This relies on ForEachPage visiting removed pages too:
// with the middle of three removed the result is {1, 0, 2}.
std::vector<uint32_t> Numbers(const CAnnoPages& pages) {
  std::vector<uint32_t> numbers;
  pages.ForEachPage([&](const CAnnoPage& page) {
    numbers.push_back(page.IsRemoved() ? 0 : page.PageNumber());
  });
  return numbers;
}

// ---- Wire forms -------------------------------------------------------------------------------

// Two pages: 0x401 "A", and 0x402 "Pg" marked removed.
const Bytes kTwoPageList{
    0x02, 0x00, 0x00, 0x00,              // entry count
    0x01, 0x04, 0x00, 0x00,              // page id 0x401
    0x00,                                // not removed
    0x01, 0x00, 0x00, 0x00, 0x41, 0x00,  // name "A"
    0x02, 0x04, 0x00, 0x00,              // page id 0x402
    0x01,                                // removed
    0x02, 0x00, 0x00, 0x00, 0x50, 0x00, 0x67, 0x00,  // name "Pg"
};

// The second page is appended live and then marked through the list, whereas the rebuilt list in
// the read-back test appends a page already flagged. Both routes have to write the same bytes.
CAnnoRefPtr<CAnnoPages> TwoPageList() {
  auto pages = MakeAnnoRef<CAnnoPages>();
  pages->Append(NewPage(0x401, L"A").Get());
  pages->Append(NewPage(0x402, L"Pg").Get());
  pages->MarkRemoved(0x402, 1);
  return pages;
}

// Numbers are little-endian and a name's count is in 16-bit units, not bytes: "Pg" has count 2 and
// takes four bytes. The whole list is 4 + 11 + 13 = 28 bytes.
TEST(PagesWire, TwoPageListWritesTheHandWrittenBytes) {
  CAnnoBuf stream;
  ASSERT_EQ(TwoPageList()->Serialize(stream), 0u);
  EXPECT_EQ(StreamBytes(stream), kTwoPageList);
}

TEST(PagesWire, TwoPageListReadsBackAndWritesTheSameBytes) {
  CAnnoBuf stream = StreamOf(kTwoPageList);
  std::vector<tagAnnoPageEntry> entries;
  ASSERT_EQ(ReadAnnoPageEntries(stream, entries), 0u);
  // The reader has to stop right behind the last entry, so that whatever follows the list in a
  // stream can be read from there.
  EXPECT_EQ(stream.Position(), kTwoPageList.size());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].page_id, 0x401u);
  EXPECT_EQ(entries[0].removed, 0);
  EXPECT_EQ(entries[0].name, L"A");
  EXPECT_EQ(entries[1].page_id, 0x402u);
  EXPECT_EQ(entries[1].removed, 1);
  EXPECT_EQ(entries[1].name, L"Pg");

  CAnnoBuf rewritten;
  // Writing plain entries and serializing page objects are two ways to the same form. A change to
  // one has to be matched in the other, or this check or the one on the rebuilt pages fails.
  ASSERT_EQ(WriteAnnoPageEntries(rewritten, entries), 0u);
  EXPECT_EQ(StreamBytes(rewritten), kTwoPageList);

  // Pages rebuilt from the entries, as a received SyncPage does, write the same list.
  auto rebuilt = MakeAnnoRef<CAnnoPages>();
  for (const tagAnnoPageEntry& entry : entries) {
    rebuilt->Append(NewPage(entry.page_id, entry.name, entry.removed != 0).Get());
  }
  CAnnoBuf from_pages;
  ASSERT_EQ(rebuilt->Serialize(from_pages), 0u);
  EXPECT_EQ(StreamBytes(from_pages), kTwoPageList);
}

// A single page writes itself as a list with one entry, count included, so the layout is the one
// ReadAnnoPageEntries expects. A list without pages is only its four-byte count of zero.
TEST(PagesWire, OnePageAndTheEmptyList) {
  CAnnoBuf one;
  ASSERT_EQ(NewPage(0x401, L"A")->Serialize(one), 0u);
  EXPECT_EQ(StreamBytes(one), (Bytes{0x01, 0x00, 0x00, 0x00,  // entry count 1
                                     0x01, 0x04, 0x00, 0x00,  // page id
                                     0x00,                    // not removed
                                     0x01, 0x00, 0x00, 0x00, 0x41, 0x00}));
  CAnnoBuf none;
  ASSERT_EQ(MakeAnnoRef<CAnnoPages>()->Serialize(none), 0u);
  EXPECT_EQ(StreamBytes(none), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

TEST(PagesWire, SerializeReportsAStreamThatCannotGrow) {
  CAnnoBuf stream;
  // Writing starts at the last position a stream may reach, so even the first byte of the count
  // has no room. Moving the position does not lengthen the stream, which is why the length is
  // still 0 after the three failed writes.
  stream.SetPosition(CAnnoBuf::kMaxStreamEnd);
  EXPECT_EQ(TwoPageList()->Serialize(stream), 1u);
  EXPECT_EQ(NewPage(1)->Serialize(stream), 1u);
  const std::vector<tagAnnoPageEntry> entries(1);
  EXPECT_EQ(WriteAnnoPageEntries(stream, entries), 1u);
  EXPECT_EQ(stream.Length(), 0u);
}

struct BadListCase {
  const char* name;
  Bytes bytes;
};

// The first case has two bytes where the count needs four. The second claims 0x0FFFFFFF entries,
// but the nine bytes left hold just one complete entry with an empty name. The third claims a name
// of 100 units, 200 bytes, with two bytes left. Counts have to be checked against the remaining
// bytes, not believed.
const BadListCase kBadLists[] = {
    {"NoCount", {0x01, 0x00}},
    {"CountBeyondTheBytesLeft", {0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00}},
    {"NameCountBeyondTheBytesLeft",
     {0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x41, 0x00}},
};

class PagesWireErrors : public testing::TestWithParam<BadListCase> {};

TEST_P(PagesWireErrors, FailAndLeaveTheEntriesAsTheyWere) {
  // The vector starts with an entry of its own, so a reader that clears it or adds to it before
  // the whole list has been parsed is caught.
  std::vector<tagAnnoPageEntry> entries{{7, 0, L"kept"}};
  CAnnoBuf stream = StreamOf(GetParam().bytes);
  EXPECT_EQ(ReadAnnoPageEntries(stream, entries), 1u);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, L"kept");
}

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Pages, PagesWireErrors, testing::ValuesIn(kBadLists),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries the lengths 0 to 27. At length 15 the first entry is complete and the second missing
// altogether; the count still says 2, so the reader must fail and hand out nothing, not even the
// good entry.
TEST(PagesWire, EveryTruncationIsAParseError) {
  for (size_t length = 0; length < kTwoPageList.size(); ++length) {
    std::vector<tagAnnoPageEntry> entries;
    CAnnoBuf stream = StreamOf(Bytes(kTwoPageList.begin(), kTwoPageList.begin() + length));
    EXPECT_EQ(ReadAnnoPageEntries(stream, entries), 1u) << "length " << length;
    EXPECT_TRUE(entries.empty()) << "length " << length;
  }
}

// ---- The list ---------------------------------------------------------------------------------

class PagesList : public testing::Test {
 protected:
  // Once a temporary from NewPage is gone, the list holds the only reference to that page; the
  // reference counts expected in the tests build on this. A failed append here keeps the test body
  // from running.
  void SetUp() override {
    for (const uint32_t id : {0x401u, 0x402u, 0x403u}) {
      ASSERT_EQ(pages->Append(NewPage(id).Get()), 0u);
    }
  }
  CAnnoRefPtr<CAnnoPages> pages = MakeAnnoRef<CAnnoPages>();
};

// Removing with mark 1 keeps the entry and only takes the page out of the numbering: the third
// page moves from 3 to 2, PagesShown drops to 2 and EntryCount stays 3. Restoring gives the page
// its old place back because the entry did not move.
TEST_F(PagesList, NumbersCountOnlyPagesNotRemoved) {
  EXPECT_EQ(Numbers(*pages), (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_EQ(pages->MarkRemoved(0x402, 1), 0u);
  EXPECT_EQ(Numbers(*pages), (std::vector<uint32_t>{1, 0, 2}));
  EXPECT_EQ(pages->PagesShown(), 2u);
  EXPECT_EQ(pages->EntryCount(), 3u);

  ASSERT_EQ(pages->Restore(0x402), 0u);
  EXPECT_EQ(Numbers(*pages), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(pages->PagesShown(), 3u);
}

// An unknown id, a restore of a live page and a second mark all answer 1. PagesShown is 2 at the
// end, so the refused second mark has not lowered the count again.
TEST_F(PagesList, MarkingAndRestoringRefuseWhatDoesNotApply) {
  EXPECT_EQ(pages->MarkRemoved(0x999, 1), 1u);
  EXPECT_EQ(pages->Restore(0x401), 1u);  // not marked
  ASSERT_EQ(pages->MarkRemoved(0x401, 1), 0u);
  EXPECT_EQ(pages->MarkRemoved(0x401, 1), 1u);
  EXPECT_EQ(pages->Restore(0x999), 1u);
  EXPECT_EQ(pages->PagesShown(), 2u);
}

// A mark of 0 drops the entry itself instead of flagging it, so the page can no longer be found by
// its id in the list.
TEST_F(PagesList, MarkZeroTakesThePageOutAndReleasesIt) {
  // An extra reference keeps the page alive, so its count can be read after the list lets go: 2
  // for list and test, then 1 for the test alone.
  auto held = PagePtr::AddRef(pages->FindPage(0x402));
  ASSERT_EQ(held->RefCount(), 2u);
  ASSERT_EQ(pages->MarkRemoved(0x402, 0), 0u);
  EXPECT_EQ(held->RefCount(), 1u);
  EXPECT_EQ(pages->FindPage(0x402), nullptr);
  EXPECT_EQ(pages->EntryCount(), 2u);
  EXPECT_EQ(Numbers(*pages), (std::vector<uint32_t>{1, 2}));

  // Take hands the list's reference to the caller: the page survives leaving the list, with a
  // count of 1. Asking for the same id again gives an empty pointer.
  auto taken = pages->Take(0x403);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->RefCount(), 1u);
  EXPECT_EQ(pages->PagesShown(), 1u);
  EXPECT_FALSE(pages->Take(0x403));
}

// The ends of the list and an unknown id both give null, so a caller cannot tell the two apart
// from the result.
TEST_F(PagesList, PreviousAndNextSkipRemovedPages) {
  EXPECT_EQ(pages->GetPrevPage(0x401), nullptr);
  EXPECT_EQ(pages->GetNextPage(0x403), nullptr);
  EXPECT_EQ(pages->GetNextPage(0x999), nullptr);
  EXPECT_EQ(pages->GetPrevPage(0x999), nullptr);
  ASSERT_EQ(pages->MarkRemoved(0x402, 1), 0u);
  EXPECT_EQ(pages->GetNextPage(0x401), pages->FindPage(0x403));
  EXPECT_EQ(pages->GetPrevPage(0x403), pages->FindPage(0x401));
  // A removed page still has neighbours.
  EXPECT_EQ(pages->GetNextPage(0x402), pages->FindPage(0x403));
  // Now both pages before 0x403 are removed. The search has to run off the front and answer null
  // rather than settle for a removed page.
  ASSERT_EQ(pages->MarkRemoved(0x401, 1), 0u);
  EXPECT_EQ(pages->GetPrevPage(0x403), nullptr);
}

// The page already in the list wins. The refused one still has a reference count of 1, which shows
// that the list kept no hold on it, and a null page is refused with the same answer.
TEST_F(PagesList, ADuplicatePageIdIsRefusedAndChangesNothing) {
  CAnnoPage* original = pages->FindPage(0x402);
  auto duplicate = NewPage(0x402, L"second");
  EXPECT_EQ(pages->Append(duplicate.Get()), 1u);
  EXPECT_EQ(pages->EntryCount(), 3u);
  EXPECT_EQ(pages->PagesShown(), 3u);
  EXPECT_EQ(pages->FindPage(0x402), original);
  EXPECT_EQ(duplicate->RefCount(), 1u);
  EXPECT_EQ(pages->Append(nullptr), 1u);
}

// Re-owning swaps the upper bits of each id and keeps the low ten: 0x401 becomes 0xABC401. Lookup
// must follow at once, failing for the old id and working for the new. One page is marked first
// because removed pages have to be re-owned as well.
TEST_F(PagesList, SetUserIdReownsEveryPageAndKeepsThemFindable) {
  ASSERT_EQ(pages->MarkRemoved(0x402, 1), 0u);
  const uint32_t user = 0x00ABC400;
  EXPECT_EQ(pages->SetUserId(user, 0), 0u);
  EXPECT_EQ(pages->FindPage(0x401), nullptr);
  for (const uint32_t counter : {1u, 2u, 3u}) {
    CAnnoPage* page = pages->FindPage(user | counter);
    ASSERT_NE(page, nullptr) << counter;
    EXPECT_EQ(page->UserId(), user);
  }
  // The removed page can still be restored by its new id.
  EXPECT_EQ(pages->Restore(user | 2), 0u);
}

TEST_F(PagesList, PagesThatCollideAfterReowningAreReported) {
  auto other_user_page = MakeAnnoRef<CAnnoPage>();
  // 0x401 and 0x801 differ as whole ids, so the append is accepted. Under kUser both turn into
  // 0x12C01. SetUserId reports the clash with 1 but drops no page: all four entries remain.
  other_user_page->InitWithId(0x800, 0, 0x801);  // same counter as 0x401 under another user
  ASSERT_EQ(pages->Append(other_user_page.Get()), 0u);
  EXPECT_EQ(pages->SetUserId(kUser, 0), 1u);
  EXPECT_EQ(pages->EntryCount(), 4u);
}

// The test's own references keep page and object alive after the list has gone. Destroying the
// list must clear the page's observer and, through the page, the object's, so neither reports to
// something it is no longer attached to.
TEST(PagesLife, DestroyingTheListDetachesItsPages) {
  RecordingObserver document;
  auto page = NewPage(0x401);
  page->SetObserver(&document);
  CAnnoRefPtr<CTestObj> object = MakeObj(1, 1);
  page->AddObj(object.Get());
  {
    auto pages = MakeAnnoRef<CAnnoPages>();
    pages->Append(page.Get());
  }
  EXPECT_EQ(page->Observer(), nullptr);
  EXPECT_EQ(object->Observer(), nullptr);
}

// ---- One page ---------------------------------------------------------------------------------

TEST(Page, InitGivesFreshIdsUnderTheUsersBitsAndReportsTheEmptyState) {
  RecordingObserver document;
  auto first = MakeAnnoRef<CAnnoPage>();
  auto second = MakeAnnoRef<CAnnoPage>();
  // The observer is set before Init because Init itself sends the first empty-state report, the
  // single event expected at the end.
  first->SetObserver(&document);
  // The user value comes with its low ten bits set, and Init has to drop them: the id's upper bits
  // must equal kUser exactly.
  ASSERT_EQ(first->Init(kUser | 0x3FF, 2, 0x00FF00, 1.5f), 0u);
  second->Init(kUser, 0, 0, 0.0f);
  EXPECT_EQ(first->GetPageId() & ~0x3FFu, kUser);
  // Ids come from a shared counter that wraps within ten bits, so a first id ending in 0x3FF is
  // followed by one ending in 0. The mask around the sum allows for that whatever ran before.
  EXPECT_EQ(second->GetPageId() & 0x3FF, ((first->GetPageId() & 0x3FF) + 1) & 0x3FF);
  EXPECT_EQ(first->Scope(), 2);
  EXPECT_EQ(first->Color(), 0x00FF00u);
  EXPECT_EQ(first->FloatValue(), 1.5f);
  EXPECT_EQ(document.events, (std::vector<std::pair<uint32_t, uint64_t>>{{0, 1}}));
}

// An object that was removed but is still kept by the page does not count as content, so adding
// and then removing one gives two reports.
TEST(Page, EmptyWhileNothingIsLiveAndReportsOnlyChangesUnlessForced) {
  RecordingObserver document;
  auto page = NewPage(0x401);
  page->SetObserver(&document);
  CAnnoRefPtr<CTestObj> object = MakeObj(1, 1);
  page->AddObj(object.Get());
  uint32_t count = 0;
  page->RemoveObj(object.Get(), count);
  EXPECT_TRUE(page->IsEmpty());
  EXPECT_EQ(document.events.size(), 2u);  // not empty, then empty again

  // This arrow goes straight into the arrow collection. The two unforced updates that follow must
  // leave just one more event in all, because the second finds the state unchanged.
  CAnnoRefPtr<CTestObj> arrow = MakeObj(1, 2, AnnoObjKind::kArrow);
  page->Arrows()->AddObj(arrow.Get());
  page->UpdateEmptyState(false);
  page->UpdateEmptyState(false);
  EXPECT_FALSE(page->IsEmpty());
  EXPECT_EQ(document.events.size(), 3u);
  EXPECT_EQ(document.events.back().second, 0u);

  // Forcing sends the report although nothing has changed, taking the events from 3 to 4.
  page->UpdateEmptyState(true);
  EXPECT_EQ(document.events.size(), 4u);
}

TEST(Page, AddRemoveAndRestoreObjectsByIdCount) {
  auto page = NewPage(0x401);
  CAnnoRefPtr<CTestObj> a = MakeObj(7, 1), b = MakeObj(7, 2);
  EXPECT_EQ(page->AddObj(nullptr), 1u);
  ASSERT_EQ(page->AddObj(a.Get()), 0u);
  ASSERT_EQ(page->AddObj(b.Get()), 0u);
  EXPECT_EQ(a->Observer(), page.Get());

  uint32_t count = 0;
  const uint32_t ids[] = {1, 2, 99};
  // Removing passes over the unknown id 99 and still answers 0, while restoring with the same ids
  // answers 1. In both cases the two known objects are handled, so the count and not the result
  // tells how much was done.
  EXPECT_EQ(page->RemoveObjIds(7, ids, count), 0u);
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(page->IsEmpty());
  count = 0;
  EXPECT_EQ(page->RestoreObjIds(7, ids, count), 1u);  // 99 is not on the page
  EXPECT_EQ(count, 2u);
  // An empty id list is a failure for a restore, even though there was nothing to do.
  EXPECT_EQ(page->RestoreObjIds(7, {}, count), 1u);
  EXPECT_FALSE(page->IsEmpty());
}

TEST(Page, ContentBoundsGrowOnAddAndForgetRemovedObjects) {
  auto page = NewPage(0x401);
  CAnnoRefPtr<CTestObj> a = MakeObj(1, 1), b = MakeObj(1, 2);
  a->SetRects({0, 0, 10, 10});
  b->SetRects({100, 100, 110, 120});
  page->AddObj(a.Get());
  page->AddObj(b.Get());
  // The bounds now reach from (0, 0) to (110, 120), and their far corner counts as inside.
  EXPECT_TRUE(page->HitTestBounds({110, 120}));
  EXPECT_TRUE(page->IntersectsBounds({200, 200, 105, 105}));  // corners reversed

  uint32_t count = 0;
  // Removing b must shrink the bounds back to a's rectangle; growing them on each add alone would
  // leave (110, 120) a hit.
  page->RemoveObj(b.Get(), count);
  EXPECT_FALSE(page->HitTestBounds({110, 120}));
  EXPECT_PRED2(RectsEqual, page->ContentBounds(), (tagAnnoRect{0, 0, 10, 10}));
}

TEST(Page, ArrowsAreTheOnlyKindsTheArrowPathRemoves) {
  auto page = NewPage(0x401);
  CAnnoRefPtr<CTestObj> pen = MakeObj(1, 1);
  CAnnoRefPtr<CTestObj> window_arrow = MakeObj(1, 2, AnnoObjKind::kWindowArrow);
  window_arrow->SetRects({0, 0, 20, 20});
  // Adding to the collection directly bypasses the page's AddObj, so the test marks the bounds
  // stale and sets the observer by hand. Without these two steps the rectangle search and the
  // removal request below could not rely on the page.
  page->Arrows()->AddObj(window_arrow.Get());
  page->MarkBoundsStale();
  window_arrow->SetObserver(page.Get());
  uint32_t count = 0;
  EXPECT_EQ(page->RemoveArrowObj(pen.Get(), count), 1u);
  EXPECT_EQ(page->RemoveArrowObj(nullptr, count), 1u);

  ASSERT_TRUE(page->FindArrowInRect({5, 5, 6, 6}));
  EXPECT_EQ(page->FindArrowInRect({5, 5, 6, 6})->GetSingleObject(), window_arrow.Get());
  EXPECT_FALSE(page->FindArrowInRect({50, 50, 60, 60}));  // outside the content

  // A window arrow whose window has gone asks its page to take it away.
  EXPECT_EQ(window_arrow->Observer()->OnObjChanged(7, window_arrow.Get()), 0u);
  EXPECT_FALSE(window_arrow->IsRemoved());
  EXPECT_EQ(window_arrow->Observer()->OnObjChanged(CAnnoObjObserver::kEventRemoveMe,
                                                   window_arrow.Get()),
            0u);
  EXPECT_TRUE(window_arrow->IsRemoved());
  EXPECT_TRUE(page->IsEmpty());
}

TEST(Page, ClearTransientDropsAndCounts) {
  auto page = NewPage(0x401);
  bool destroyed = false;
  {
    // The test's reference ends with this scope, leaving the collection with the last one. The
    // destroyed flag therefore proves that clearing releases the object instead of only marking it
    // removed.
    CAnnoRefPtr<CTestObj> fading = MakeObj(1, 1, AnnoObjKind::kFadePen);
    fading->WatchDestruction(&destroyed);
    page->Transient()->AddObj(fading.Get());
  }
  // Starting at 3 shows that the number of dropped objects is added to the caller's count, not
  // stored over it: 3 + 1 = 4.
  uint32_t count = 3;
  EXPECT_EQ(page->ClearTransient(count), 0u);
  EXPECT_EQ(count, 4u);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(page->Transient()->EntryCount(), 0u);
}

TEST(Page, ObjChangedCommitsTheRecorderOfEveryMember) {
  auto page = NewPage(0x401);
  CAnnoRefPtr<CTestObj> a = MakeObj(1, 1), b = MakeObj(1, 2);
  // The two objects are reached only through the selection, since neither was added to the page.
  // ObjChanged has to go through the members and settle each one, so a is checked by its kept
  // transform and b by its state flag.
  auto selection = MakeAnnoRef<CAnnoObjs>();
  selection->AddObj(a.Get());
  selection->AddObj(b.Get());
  selection->CmdHandler().MarkModified(nullptr);
  ASSERT_NE(a->CmdHandler().KeptTransform(), nullptr);
  EXPECT_EQ(page->ObjChanged(selection.Get()), 0u);
  EXPECT_EQ(a->CmdHandler().KeptTransform(), nullptr);
  EXPECT_EQ(b->StateFlags() & CAnnoObj::kStateTransformChanged, 0u);
  EXPECT_EQ(page->ObjChanged(nullptr), 1u);
}

// Only what belongs to the page's own user changes hands. The page keeps its counter, so 0x401
// becomes 0x42801, and the re-owned object takes the new page and document ids along. Transient
// objects keep their user even though it is the old one.
TEST(Page, SetUserIdReownsTheUsersObjectsAndArrowsButNotOthersNorTransients) {
  auto page = NewPage(0x401);
  constexpr uint32_t kOther = 0x00099C00;
  CAnnoRefPtr<CTestObj> object = MakeObj(kUser, 1), arrow = MakeObj(kUser, 2, AnnoObjKind::kArrow),
                        fading = MakeObj(kUser, 3, AnnoObjKind::kFadePen),
                        theirs = MakeObj(kOther, 4),
                        their_arrow = MakeObj(kOther, 5, AnnoObjKind::kArrow);
  const uint32_t their_id = theirs->GetObjId();
  page->AddObj(object.Get());
  page->AddObj(theirs.Get());
  page->Arrows()->AddObj(arrow.Get());
  page->Arrows()->AddObj(their_arrow.Get());
  page->Transient()->AddObj(fading.Get());
  const uint32_t user = 0x00042800;
  EXPECT_EQ(page->SetUserId(user, 0x77), 0u);
  EXPECT_EQ(page->GetPageId(), user | 1);
  EXPECT_EQ(object->OwnerUserId(), user);
  EXPECT_EQ(object->PageId(), user | 1);
  EXPECT_EQ(object->DocId(), 0x77u);
  EXPECT_EQ(arrow->OwnerUserId(), user);
  EXPECT_EQ(fading->OwnerUserId(), kUser);
  // Objects are looked up by user and id together, so a re-owned object must be findable under its
  // new key; changing only the object's fields would lose it.
  EXPECT_EQ(page->Objects()->FindObj(user, object->GetObjId()), object.Get());
  // The other participant's object and arrow are still theirs, found under their keys.
  EXPECT_EQ(theirs->OwnerUserId(), kOther);
  EXPECT_EQ(theirs->GetObjId(), their_id);
  EXPECT_EQ(their_arrow->OwnerUserId(), kOther);
  EXPECT_EQ(page->Objects()->FindObj(kOther, their_id), theirs.Get());
  EXPECT_EQ(page->Arrows()->FindObj(kOther, their_arrow->GetObjId()), their_arrow.Get());
}

// One object has only its line format set and the arrow only its fill, so the test covers both
// kinds of format as well as both collections.
TEST(Page, ReplaceColorReachesObjectsAndArrows) {
  auto page = NewPage(0x401);
  CAnnoRefPtr<CTestObj> object = MakeObj(1, 1), arrow = MakeObj(1, 2, AnnoObjKind::kArrow);
  object->SetLineFormat(anno_test::MakeLine(1, 0xFF, 1.0f).Get());
  arrow->SetFillFormat(anno_test::MakeFill(0xFF, 1.0f).Get());
  page->AddObj(object.Get());
  page->Arrows()->AddObj(arrow.Get());
  EXPECT_EQ(page->ReplaceColor(0xFF, 0xFF00, 0), 0u);
  EXPECT_EQ(object->LineFormat()->Record().color_line.color, 0xFF00u);
  EXPECT_EQ(arrow->FillFormat()->Record().color_fill.color, 0xFF00u);
}

// The page's end must clear the observer of objects held elsewhere, or their next report would go
// to a destroyed page.
TEST(Page, ObjectsOutlivingThePageNoLongerReportToIt) {
  CAnnoRefPtr<CTestObj> object = MakeObj(1, 1);
  {
    auto page = NewPage(0x401);
    page->AddObj(object.Get());
    ASSERT_NE(object->Observer(), nullptr);
  }
  EXPECT_EQ(object->Observer(), nullptr);
}

}  // namespace
