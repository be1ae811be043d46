// Tests of the classic document: the first page, event routing to local and remote views, object,
// arrow and page operations, paging and the page limit, undo scope, page-list replacement, the
// screen-share viewer document, and what outlives the document.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_cmd.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "anno/doc/anno_viewer_doc.h"
#include "tests/anno/doc/anno_doc_test_support.h"

namespace {

using anno_test::CRecordingView;
using anno_test::CTestArrow;
using anno_test::CTestObj;
using anno_test::DocFixture;
using anno_test::kLocalUser;
using anno_test::kOtherUser;
using anno_test::MakeArrow;
using anno_test::MakeObj;
using Kind = AnnoDocEventKind;
using Kinds = std::vector<AnnoDocEventKind>;

// Takes the user part out of an id by clearing the counter bits. Page ids are compared through it
// as well as document ids, and the comparisons with kLocalUser hold only while that constant has
// no counter bits set.
constexpr uint32_t kUserBits = ~CAnnoDocId::kCounterMask;

// ---- First page -------------------------------------------------------------------------------

TEST(AnnoDocInit, FreshDocumentHasOnePageNumberedOneAnnouncedLocally) {
  // The views are declared before the document, so they are destroyed after it and the pointers it
  // holds stay valid through its destructor. They are also added before Init, because the events
  // of the first page are sent during that call.
  CRecordingView local(CAnnoDocObserver::kViewTypeLocal);
  CRecordingView remote(CAnnoDocObserver::kViewTypeRemote);
  CAnnoDoc doc(kLocalUser, 0, 1, 0);
  doc.AddObserver(&local);
  doc.AddObserver(&remote);

  ASSERT_EQ(doc.Init(), 0u);

  ASSERT_NE(doc.CurrentPage(), nullptr);
  EXPECT_EQ(doc.Pages()->EntryCount(), 1u);
  EXPECT_EQ(doc.Pages()->PagesShown(), 1u);
  EXPECT_EQ(doc.CurrentPage()->PageNumber(), 1u);
  EXPECT_EQ(doc.Pages()->FindPage(doc.CurrentPageId()), doc.CurrentPage());
  EXPECT_EQ(doc.CurrentPageId() & kUserBits, kLocalUser);
  EXPECT_EQ(doc.GetDocId() & kUserBits, kLocalUser);

  // The two views part ways here: the page addition reaches the local view alone, while the empty
  // state further down reaches both. Comparing the whole list of kinds also proves that Init
  // reported nothing else.
  ASSERT_EQ(local.Kinds(), Kinds{Kind::kAddPage});
  EXPECT_EQ(local.events[0].page_id, doc.CurrentPageId());
  EXPECT_EQ(local.events[0].page, doc.CurrentPage());
  EXPECT_EQ(local.events[0].user_id, kLocalUser);
  EXPECT_TRUE(remote.events.empty());
  // The new page's empty state reached every view.
  EXPECT_EQ(local.empty_states, std::vector<bool>{true});
  EXPECT_EQ(remote.empty_states, std::vector<bool>{true});
}

// The fixture has already initialised doc, so the call below is the second one. It answers 1 and
// must leave both the page list and the current page as they were.
TEST_F(DocFixture, SecondInitIsRefused) {
  const uint32_t first_page = doc.CurrentPageId();
  EXPECT_EQ(doc.Init(), 1u);
  EXPECT_EQ(doc.Pages()->EntryCount(), 1u);
  EXPECT_EQ(doc.CurrentPageId(), first_page);
}

TEST(AnnoDocInit, DocumentIdsCountUpUnderTheUsersBits) {
  CAnnoDoc first(kLocalUser, 0, 1, 0);
  CAnnoDoc second(kLocalUser, 0, 1, 0);
  // Only the step between the two ids is checked, since documents made earlier in the same process
  // may have advanced the shared counter. The sum is masked again because the counter wraps: when
  // the first document holds the highest counter value, the second holds 0.
  EXPECT_EQ(second.GetDocId() & CAnnoDocId::kCounterMask,
            ((first.GetDocId() & CAnnoDocId::kCounterMask) + 1) & CAnnoDocId::kCounterMask);
  EXPECT_EQ(second.GetDocId() & kUserBits, kLocalUser);
}

// ---- Routing ----------------------------------------------------------------------------------

// Who hears of a change made here, kind by kind, from the event table of the document.
const std::set<uint32_t> kRemoteOnlyKinds{0, 1, 6, 8};
// The numbers are raw values of AnnoDocEventKind, so both sets must follow any renumbering of the
// enum. A value in neither set, such as 2, is expected at both views.
const std::set<uint32_t> kLocalOnlyKinds{13, 14, 15, 16, 34, 35};

TEST_F(DocFixture, ReportSendsEachKindToItsAudience) {
  for (uint32_t value = 0; value < kAnnoDocEventKindCount; ++value) {
    SCOPED_TRACE(value);
    // Clears what the views recorded for the previous kind, so that the sizes below count the
    // events of this kind alone.
    Forget();
    const auto kind = static_cast<AnnoDocEventKind>(value);
    EXPECT_EQ(doc.Report(kind, Event()), 0u);
    const bool local_hears = !kRemoteOnlyKinds.contains(value);
    const bool remote_hears = !kLocalOnlyKinds.contains(value);
    EXPECT_EQ(local.events.size(), local_hears ? 1u : 0u);
    EXPECT_EQ(remote.events.size(), remote_hears ? 1u : 0u);
  }
}

// The received flag overrides the audience table. Even kinds 0, 1, 6 and 8, which go only to
// remote views when made here, reach the local view once they are marked as received, and no kind
// reaches the remote one.
TEST_F(DocFixture, ReceivedEventsOfEveryKindReachOnlyTheLocalViews) {
  for (uint32_t value = 0; value < kAnnoDocEventKindCount; ++value) {
    SCOPED_TRACE(value);
    Forget();
    const auto kind = static_cast<AnnoDocEventKind>(value);
    doc.Report(kind, Event(nullptr, true));
    doc.NotifyAllViews(kind, Event(nullptr, true));
    // One event comes from Report and one from NotifyAllViews, so both entry points have to
    // respect the flag.
    EXPECT_EQ(local.events.size(), 2u);
    EXPECT_TRUE(remote.events.empty());
  }
}

TEST_F(DocFixture, RemoteViewsNeverGetAReceivedRecord) {
  EXPECT_EQ(doc.NotifyRemoteViews(Kind::kAddObjAck, Event(nullptr, true)), 1u);
  EXPECT_TRUE(remote.events.empty());
  // The same kind with the flag clear is accepted and delivered, which shows that the refusal
  // above comes from the flag and not from the kind. Local views are left out in both cases.
  EXPECT_EQ(doc.NotifyRemoteViews(Kind::kAddObjAck, Event()), 0u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddObjAck});
  EXPECT_TRUE(local.events.empty());
}

TEST(AnnoDocEventTable, PduKindsAreZeroToTenAndTwentyToThirty) {
  for (uint32_t value = 0; value < kAnnoDocEventKindCount; ++value) {
    // The expected set has a gap, so the values next to its edges matter most: 10, 20 and 30
    // belong to it, while 11, 19 and 31 do not.
    const bool expected = value <= 10 || (value >= 20 && value <= 30);
    EXPECT_EQ(AnnoDocEventIsPduKind(static_cast<AnnoDocEventKind>(value)), expected) << value;
  }
}

// Each operation reports its kind to both views when made here and to the local view only when
// received.
struct OperationCase {
  const char* name;
  AnnoDocEventKind kind;
  // Sets the page up and runs the operation with the given record flag; its answer.
  uint32_t (*run)(CAnnoDoc& doc, bool received);
};

// The object reference ends with this helper. The caller may therefore look at the kinds and flags
// of the recorded events afterwards, but should not follow their object pointers.
uint32_t RunAddObj(CAnnoDoc& doc, bool received) {
  auto object = MakeObj(kOtherUser, 7);
  tagAnnoDocEvent event = doc.MakeEvent(doc.CurrentPageId());
  event.object = object.Get();
  event.received = received ? 1 : 0;
  return doc.AddObj(event);
}

uint32_t RunRemoveObj(CAnnoDoc& doc, bool received) {
  auto object = MakeObj(kOtherUser, 7);
  // The object is put straight onto the page instead of through doc.AddObj. Otherwise a kAddObj
  // event would be recorded before the removal, and the caller's check for exactly one kind would
  // fail.
  doc.CurrentPage()->AddObj(object.Get());
  tagAnnoDocEvent event = doc.MakeEvent(doc.CurrentPageId());
  // MakeEvent is followed by setting the user to the owner of object 7, so that the record names
  // the user whose object is being removed.
  event.user_id = kOtherUser;
  event.object_ids = {7};
  event.received = received ? 1 : 0;
  uint32_t count = 0;
  return doc.RemoveObj(event, count);
}

uint32_t RunAddArrow(CAnnoDoc& doc, bool received) {
  auto arrow = MakeArrow(kOtherUser, 3);
  tagAnnoDocEvent event = doc.MakeEvent(doc.CurrentPageId());
  event.object = arrow.Get();
  event.received = received ? 1 : 0;
  return doc.AddArrow(event);
}

uint32_t RunSwitchPage(CAnnoDoc& doc, bool received) {
  CAnnoRefPtr<CAnnoPage> page = doc.CreatePage();
  // Appending to the page list directly reports no page addition. The page has to be listed and
  // different from the current one, because a switch to an unknown or to the current page answers
  // 0 without any event.
  doc.Pages()->Append(page.Get());
  tagAnnoDocEvent event = doc.MakeEvent(page->GetPageId());
  event.received = received ? 1 : 0;
  return doc.SwitchPage(event);
}

uint32_t RunRemoveUserObj(CAnnoDoc& doc, bool received) {
  auto object = MakeObj(kOtherUser, 7);
  doc.CurrentPage()->AddObj(object.Get());
  tagAnnoDocEvent event = doc.MakeEvent(doc.CurrentPageId());
  event.user_id = kOtherUser;
  event.object_ids = {7};
  event.received = received ? 1 : 0;
  uint32_t count = 0;
  return doc.RemoveUserObj(event, count);
}

const OperationCase kOperationCases[] = {
    {"AddObj", Kind::kAddObj, RunAddObj},
    {"RemoveObj", Kind::kRemoveObj, RunRemoveObj},
    {"AddArrow", Kind::kAddArrow, RunAddArrow},
    {"SwitchPage", Kind::kSwitchWhiteboard, RunSwitchPage},
    {"RemoveUserObj", Kind::kRemoveUserObj, RunRemoveUserObj},
};

TEST(AnnoDocRouting, OperationsReachBothViewsUnlessReceived) {
  for (const OperationCase& operation : kOperationCases) {
    for (const bool received : {false, true}) {
      SCOPED_TRACE(std::string(operation.name) + (received ? " received" : " made here"));
      CRecordingView local(CAnnoDocObserver::kViewTypeLocal);
      CRecordingView remote(CAnnoDocObserver::kViewTypeRemote);
      // Each pairing of operation and flag gets its own document, since the operations change the
      // page they run on. The events of Init are forgotten before the operation runs, which leaves
      // only its own events to compare.
      CAnnoDoc doc(kLocalUser, 0, 1, 0);
      doc.AddObserver(&local);
      doc.AddObserver(&remote);
      doc.Init();
      local.Forget();
      remote.Forget();

      EXPECT_EQ(operation.run(doc, received), 0u);

      EXPECT_EQ(local.Kinds(), Kinds{operation.kind});
      EXPECT_EQ(remote.Kinds(), received ? Kinds{} : Kinds{operation.kind});
      // The kind check above does not stop the test when it fails, so this guard keeps the index
      // from reaching into an empty list.
      if (!local.events.empty()) {
        EXPECT_EQ(local.events[0].received, received ? 1u : 0u);
      }
    }
  }
}

TEST_F(DocFixture, DrawRequestGoesToRemoteViewsWithTheUsersName) {
  doc.SetLocalUserName(L"Ann");
  EXPECT_EQ(doc.RequestDraw(), 0u);
  EXPECT_TRUE(local.events.empty());
  ASSERT_EQ(remote.Kinds(), Kinds{Kind::kDocRequestDraw});
  EXPECT_EQ(remote.events[0].user_name, L"Ann");
  EXPECT_EQ(remote.events[0].page_id, kAnnoDocNoPage);
}

TEST_F(DocFixture, ViewResultsAreOredIntoTheOperationsResult) {
  // The remote view answers 1 although the document's own work succeeds. AddObj then returns 1
  // with the object on the page, so a nonzero result does not prove that nothing was added.
  remote.event_result = 1;
  auto object = MakeObj(kLocalUser, 1);
  tagAnnoDocEvent event = Event(object.Get());
  EXPECT_EQ(doc.AddObj(event), 1u);
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 1u);
}

TEST_F(DocFixture, NullEntriesAndOtherViewTypesAreSkipped) {
  // Type 3 is neither the local nor the remote view type. The null entry is added before this
  // view, so the test also shows that the document accepts a null without failing the report.
  CRecordingView odd(3);
  doc.AddObserver(nullptr);
  doc.AddObserver(&odd);
  EXPECT_EQ(doc.Report(Kind::kAddObj, Event()), 0u);
  EXPECT_EQ(local.events.size(), 1u);
  EXPECT_EQ(remote.events.size(), 1u);
  EXPECT_TRUE(odd.events.empty());
}

TEST_F(DocFixture, AViewThatLeavesDuringAReportIsNotCalledAgain) {
  // The callback runs inside Report, while the document is still going through its views. kAddObj
  // is normally sent to both, so the remote view's empty list shows that the removal took effect
  // in the middle of the report.
  local.on_event = [this](AnnoDocEventKind) { doc.RemoveObserver(&remote); };
  EXPECT_EQ(doc.Report(Kind::kAddObj, Event()), 0u);
  EXPECT_EQ(local.events.size(), 1u);
  EXPECT_TRUE(remote.events.empty());
}

// ---- Objects ----------------------------------------------------------------------------------

TEST_F(DocFixture, RemovingOnlyRemovedIdsReportsNothing) {
  auto object = AddPlain(kLocalUser, 5);
  tagAnnoDocEvent event = Event();
  event.object_ids = {5};
  // The count starts at a value that the call cannot produce here, so reading 1 afterwards proves
  // that RemoveObj wrote the output itself.
  uint32_t count = 99;
  ASSERT_EQ(doc.RemoveObj(event, count), 0u);
  EXPECT_EQ(count, 1u);
  Forget();

  // Id 5 is still on the page but already marked removed. Asking again is no error: the answer is
  // 0, the count is 0, and with nothing changed neither view is told.
  EXPECT_EQ(doc.RemoveObj(event, count), 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(local.events.empty());
  EXPECT_TRUE(remote.events.empty());
}

// A restore needs either an object or at least one id. Here the event has neither, so the call
// fails with 1 and reports nothing, unlike AddObj with a null object, which fails but is still
// reported.
TEST_F(DocFixture, RestoringWithoutObjectOrIdsFails) {
  tagAnnoDocEvent event = Event();
  uint32_t count = 0;
  EXPECT_EQ(doc.RestoreObj(event, count), 1u);
  EXPECT_TRUE(local.events.empty());
}

TEST_F(DocFixture, APartialRestoreIsStillReported) {
  auto object = AddPlain(kLocalUser, 5);
  tagAnnoDocEvent event = Event();
  event.object_ids = {5};
  uint32_t count = 0;
  doc.RemoveObj(event, count);
  Forget();

  event.object_ids = {5, 404};  // 404 was never on the page
  // Id 5 comes back and makes the count 1, while id 404 turns the answer into 1. The result
  // therefore means that some id failed, and the count tells whether anything changed and had to
  // be reported.
  EXPECT_EQ(doc.RestoreObj(event, count), 1u);
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(object->IsRemoved());
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kRestoreObj});
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRestoreObj});
}

// The failure does not suppress the report: both views receive a kAddObj event whose object is
// null, so a view that handles this kind has to cope with a null object.
TEST_F(DocFixture, AddingNoObjectFailsButIsReported) {
  tagAnnoDocEvent event = Event(nullptr);
  EXPECT_EQ(doc.AddObj(event), 1u);
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_TRUE(doc.CurrentPage()->IsEmpty());
}

TEST_F(DocFixture, RemovingAUsersObjectsTakesTheirArrowsAndTransientObjectsToo) {
  auto mine = AddPlain(kLocalUser, 1);
  auto theirs = AddPlain(kOtherUser, 2);
  auto their_arrow = MakeArrow(kOtherUser, 3);
  tagAnnoDocEvent arrow_event = Event(their_arrow.Get());
  ASSERT_EQ(doc.AddArrow(arrow_event), 0u);
  auto transient = MakeObj(kOtherUser, 4);
  // The transient object goes directly into its own list, so the only way RemoveUserObj can find
  // it is through its owner.
  doc.CurrentPage()->Transient()->AddObj(transient.Get());
  Forget();

  tagAnnoDocEvent event = Event();
  event.user_id = kOtherUser;
  // Only the plain object is listed. Arrow 3 and transient object 4 are taken because they belong
  // to the user in the event, and they do not add to the count, which stays at 1. The remote view
  // hears of all this in a single event.
  event.object_ids = {2};
  uint32_t count = 0;
  EXPECT_EQ(doc.RemoveUserObj(event, count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(theirs->IsRemoved());
  EXPECT_FALSE(mine->IsRemoved());
  EXPECT_TRUE(their_arrow->IsRemoved());
  EXPECT_TRUE(transient->IsRemoved());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveUserObj});

  Forget();
  // The same event is used again with the same user and id. Only object 2 is restored and counted;
  // the arrow that was hidden along with it stays hidden.
  EXPECT_EQ(doc.RestoreUserObj(event, count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(theirs->IsRemoved());
  EXPECT_TRUE(their_arrow->IsRemoved());  // only objects come back
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRestoreUserObj});
}

// ---- Arrows -----------------------------------------------------------------------------------

TEST_F(DocFixture, TheNewestArrowIsTheOnlyVisibleOneAndLiesOnTop) {
  auto first = MakeArrow(kLocalUser, 1);
  auto second = MakeArrow(kOtherUser, 2);
  tagAnnoDocEvent event = Event(first.Get());
  ASSERT_EQ(doc.AddArrow(event), 0u);
  event = Event(second.Get());
  ASSERT_EQ(doc.AddArrow(event), 0u);

  CAnnoObjs& arrows = *doc.CurrentPage()->Arrows();
  EXPECT_TRUE(first->IsRemoved());
  EXPECT_FALSE(second->IsRemoved());
  EXPECT_EQ(arrows.LiveCount(), 1u);
  // The last entry in the list's order is the topmost one. Hiding an arrow does not take it out of
  // the list, so the order and the removed flag have to be checked separately.
  EXPECT_EQ(arrows.Entries().rbegin()->second.Get(), second.Get());
  // A hidden arrow stays attached to its page as observer, because it is still an entry there and
  // can be shown again.
  EXPECT_EQ(first->Observer(), doc.CurrentPage());

  // Showing the first again puts it on top and hides the second.
  event = Event(first.Get());
  // Adding an arrow that is already listed moves it instead of adding a second entry, so the entry
  // count stays at 2 while the first arrow becomes the last entry.
  ASSERT_EQ(doc.AddArrow(event), 0u);
  EXPECT_EQ(arrows.EntryCount(), 2u);
  EXPECT_EQ(arrows.Entries().rbegin()->second.Get(), first.Get());
  EXPECT_TRUE(second->IsRemoved());
  EXPECT_FALSE(first->IsRemoved());
}

TEST_F(DocFixture, RemovingTheNewestArrowDoesNotBringTheOlderBack) {
  auto first = MakeArrow(kLocalUser, 1);
  auto second = MakeArrow(kOtherUser, 2);
  tagAnnoDocEvent event = Event(first.Get());
  doc.AddArrow(event);
  event = Event(second.Get());
  doc.AddArrow(event);
  Forget();

  tagAnnoDocEvent removal = Event();
  removal.user_id = kOtherUser;
  removal.object_ids = {2};
  // Adding the second arrow has already marked the first as removed. Taking the second away does
  // not reverse that, so the page is left with two entries and none of them live.
  EXPECT_EQ(doc.RemoveArrow(removal), 0u);
  EXPECT_TRUE(second->IsRemoved());
  EXPECT_TRUE(first->IsRemoved());
  EXPECT_EQ(doc.CurrentPage()->Arrows()->LiveCount(), 0u);
  ASSERT_EQ(remote.Kinds(), Kinds{Kind::kRemoveArrow});
  EXPECT_EQ(remote.events[0].object, second.Get());  // the record names the arrow it took
}

// Both a plain object and a null are turned away with 1 and add no entry, yet each attempt is
// still reported to both views.
TEST_F(DocFixture, SomethingThatIsNoArrowIsNotShownButIsReported) {
  auto pen = MakeObj(kLocalUser, 1);
  tagAnnoDocEvent event = Event(pen.Get());
  EXPECT_EQ(doc.AddArrow(event), 1u);
  tagAnnoDocEvent nothing = Event(nullptr);
  EXPECT_EQ(doc.AddArrow(nothing), 1u);
  EXPECT_EQ(doc.CurrentPage()->Arrows()->EntryCount(), 0u);
  EXPECT_EQ(local.Kinds(), (Kinds{Kind::kAddArrow, Kind::kAddArrow}));
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kAddArrow, Kind::kAddArrow}));
}

TEST_F(DocFixture, LeavingAPageHidesItsArrowsAndDropsItsTransientObjects) {
  CAnnoPage* first_page = doc.CurrentPage();
  auto arrow = MakeArrow(kLocalUser, 1);
  tagAnnoDocEvent event = Event(arrow.Get());
  doc.AddArrow(event);
  first_page->Transient()->AddObj(MakeObj(kLocalUser, 2).Get());

  ASSERT_EQ(doc.AddNewPage(), 0u);
  EXPECT_NE(doc.CurrentPage(), first_page);
  // The two kinds are treated differently when the page is left: the arrow remains as an entry
  // marked removed, whereas transient objects are dropped from their list altogether.
  EXPECT_TRUE(arrow->IsRemoved());
  EXPECT_EQ(first_page->Transient()->EntryCount(), 0u);
}

// ---- Pages ------------------------------------------------------------------------------------

TEST_F(DocFixture, RemovingTheOnlyPageFailsAndKeepsItWhole) {
  CAnnoPage* page = doc.CurrentPage();
  auto arrow = MakeArrow(kLocalUser, 1);
  tagAnnoDocEvent event = Event(arrow.Get());
  doc.AddArrow(event);
  page->Transient()->AddObj(MakeObj(kLocalUser, 2).Get());
  Forget();

  // The refusal has to come before the steps that run when a page is left. If it came later, the
  // arrow would already be hidden and the transient object dropped although the page stays.
  // RemovePage answers 1 for this, while RemovePageById further down answers 0 for the same page.
  tagAnnoDocEvent removal = Event();
  EXPECT_EQ(doc.RemovePage(removal), 1u);
  EXPECT_EQ(doc.CurrentPage(), page);
  EXPECT_FALSE(page->IsRemoved());
  EXPECT_FALSE(arrow->IsRemoved());
  EXPECT_EQ(page->Transient()->EntryCount(), 1u);
  EXPECT_TRUE(local.events.empty());

  // Through the command path the last visible page is left alone without complaint.
  EXPECT_EQ(doc.RemovePageById(page->GetPageId()), 0u);
  EXPECT_FALSE(page->IsRemoved());
}

TEST_F(DocFixture, SwitchingToTheCurrentOrAnUnknownPageDoesNothing) {
  EXPECT_EQ(doc.GoToPage(doc.CurrentPageId()), 0u);
  // An id that is not in the page list is ignored with 0, the same answer as for the current page,
  // so the result alone does not tell a caller that the page was found.
  EXPECT_EQ(doc.GoToPage(0x12345), 0u);
  EXPECT_TRUE(local.events.empty());
  EXPECT_TRUE(remote.events.empty());
}

TEST_F(DocFixture, SwitchingToARemovedPageIsRefused) {
  const uint32_t first = doc.CurrentPageId();
  ASSERT_EQ(doc.AddNewPage(), 0u);
  const uint32_t second = doc.CurrentPageId();
  ASSERT_EQ(doc.RemovePageById(second), 0u);
  ASSERT_EQ(doc.CurrentPageId(), first);
  Forget();

  // Removing the second page left it in the list with a mark, so the id is found but may not be
  // shown. That is why the answer is 1 here and not 0 as for an unknown id.
  EXPECT_EQ(doc.GoToPage(second), 1u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_TRUE(local.events.empty());
}

TEST_F(DocFixture, APageWhoseIdIsListedIsRefusedAndNeverBecomesCurrent) {
  CAnnoPage* current = doc.CurrentPage();
  // CreatePageWithId does not put the page into the list, so two page objects can share an id
  // until AddPage compares it with the listed ones.
  CAnnoRefPtr<CAnnoPage> twin = doc.CreatePageWithId(current->GetPageId());
  tagAnnoDocEvent event = Event();
  event.page = twin.Get();
  EXPECT_EQ(doc.AddPage(event), 1u);
  EXPECT_EQ(doc.CurrentPage(), current);
  twin.Reset();  // the refused page goes; the document must not point at it
  EXPECT_EQ(doc.CurrentPage()->GetPageId(), current->GetPageId());
  EXPECT_TRUE(local.events.empty());
}

TEST_F(DocFixture, AddingStopsAtTwentyVisiblePages) {
  // The count starts at 1 because the document already shows its first page. Nineteen additions
  // therefore bring it to the limit of twenty.
  for (uint32_t shown = 1; shown < CAnnoDoc::kMaxVisiblePages; ++shown) {
    ASSERT_EQ(doc.AddNewPage(), 0u) << shown;
  }
  EXPECT_EQ(doc.Pages()->PagesShown(), 20u);
  EXPECT_EQ(doc.CurrentPage()->PageNumber(), 20u);
  Forget();

  EXPECT_EQ(doc.AddNewPage(), 1u);
  // The entry count is checked as well as the answer, so a refused page must not be left behind in
  // the list, not even as a hidden entry.
  EXPECT_EQ(doc.Pages()->EntryCount(), 20u);
  EXPECT_TRUE(local.events.empty());

  // Removing one makes room again.
  ASSERT_EQ(doc.RemovePageById(doc.CurrentPageId()), 0u);
  // The limit counts visible pages only. The removed page may stay listed, but the visible count
  // has dropped to 19, so one more addition is accepted.
  EXPECT_EQ(doc.AddNewPage(), 0u);
  EXPECT_EQ(doc.Pages()->PagesShown(), 20u);
}

// The page counter gives 1024 ids per user and then comes round again: a new page takes an id
// that no shown page and no page the history can restore holds.
TEST_F(DocFixture, AddingPagesGoesOnAfterThePageIdsComeRound) {
  uint8_t handled = 0;
  // The count has to exceed the 1024 ids of one user, so that later cycles must reuse ids. Each
  // cycle adds a page, which becomes current, and removes it again, which keeps the visible count
  // far below the page limit.
  for (uint32_t cycle = 0; cycle < 1100; ++cycle) {
    ASSERT_EQ(doc.DoCommand(static_cast<uint32_t>(AnnoDocCommand::kAddAnnoPage), 0, handled),
              0u)
        << "cycle " << cycle;
    const uint32_t added = doc.CurrentPageId();
    // A reused id must lead to the new page. If a removed page with the same id were still listed,
    // the lookup could return that one instead of the current page.
    ASSERT_EQ(doc.Pages()->FindPage(added), doc.CurrentPage()) << "cycle " << cycle;
    ASSERT_EQ(doc.DoCommand(static_cast<uint32_t>(AnnoDocCommand::kRemoveAnnoPage), added,
                            handled),
              0u)
        << "cycle " << cycle;
  }
  // If removed pages stayed listed for good, there would be 1101 entries: the first page and 1100
  // added ones. With one entry per id, the list cannot grow past the size of the counter.
  EXPECT_LE(doc.Pages()->EntryCount(), 1024u);
  EXPECT_EQ(doc.Pages()->PagesShown(), 1u);

  // Every page the history names is still listed, so undoing brings the newest back.
  ASSERT_EQ(doc.Undo(), 0u);
  // Undo takes back the last command, which was a removal, so the page added in the final cycle is
  // visible again next to the first one.
  EXPECT_EQ(doc.Pages()->PagesShown(), 2u);
  EXPECT_FALSE(doc.CurrentPage()->IsRemoved());
}

// The callback answers whether an id is taken. The last check uses user bits 0xFFFFFC00, with
// which the highest counter value, 0x3FF, forms 0xFFFFFFFF. That equals the unset id, so the
// search must give up even though the callback calls it free.
TEST(AnnoPageIds, TheCounterSkipsIdsInUseAndGivesUpWhenAllAre) {
  constexpr uint32_t kUser = 0x00ABC400;
  const uint32_t first = NextAnnoPageId(kUser, [](uint32_t) { return false; });
  EXPECT_EQ(first & ~CAnnoPageId::kCounterMask, kUser);
  // Puts the user bits back after the addition, because the sum may carry into them. If the
  // counter of first is 1020, adding 7 gives 1027, which wraps round to counter 3 under the same
  // user.
  const uint32_t free_id = AnnoPageIdWithUser(first + 7, kUser);
  EXPECT_EQ(NextAnnoPageId(kUser, [&](uint32_t id) { return id != free_id; }), free_id);
  EXPECT_EQ(NextAnnoPageId(kUser, [](uint32_t) { return true; }), CAnnoPageId::kUnsetPageId);
  // The unset id is never handed out, even when nothing else is free.
  EXPECT_EQ(NextAnnoPageId(0xFFFFFC00, [](uint32_t id) { return id != 0xFFFFFFFF; }),
            CAnnoPageId::kUnsetPageId);
}

TEST_F(DocFixture, PreviousNextAndGoToWalkTheVisiblePages) {
  const uint32_t p1 = doc.CurrentPageId();
  doc.AddNewPage();
  const uint32_t p2 = doc.CurrentPageId();
  doc.AddNewPage();
  const uint32_t p3 = doc.CurrentPageId();
  doc.AddNewPage();
  const uint32_t p4 = doc.CurrentPageId();
  ASSERT_EQ(doc.RemovePageById(p3), 0u);  // not current: p4 stays
  ASSERT_EQ(doc.CurrentPageId(), p4);
  Forget();

  // The steps run in order on one document, and each starts from the page where the previous one
  // ended, so a row cannot be moved or removed without checking those after it.
  struct Step {
    const char* name;
    uint32_t (*go)(CAnnoDoc&, uint32_t);
    uint32_t argument;
    uint32_t expected_page;
    bool reported;
  };
  // Starting on p4, the current page goes p4, p2, p1, p1, p2, p4. The third page is passed over
  // because it is removed, and the moves at either end answer 0 without an event.
  const Step steps[] = {
      {"next at the last", [](CAnnoDoc& d, uint32_t) { return d.GoToNextPage(); }, 0, p4, false},
      {"previous skips the removed", [](CAnnoDoc& d, uint32_t) { return d.GoToPreviousPage(); },
       0, p2, true},
      {"previous", [](CAnnoDoc& d, uint32_t) { return d.GoToPreviousPage(); }, 0, p1, true},
      {"previous at the first", [](CAnnoDoc& d, uint32_t) { return d.GoToPreviousPage(); }, 0,
       p1, false},
      {"next", [](CAnnoDoc& d, uint32_t) { return d.GoToNextPage(); }, 0, p2, true},
      {"go to", [](CAnnoDoc& d, uint32_t id) { return d.GoToPage(id); }, p4, p4, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Forget();
    EXPECT_EQ(step.go(doc, step.argument), 0u);
    EXPECT_EQ(doc.CurrentPageId(), step.expected_page);
    EXPECT_EQ(remote.Kinds(), step.reported ? Kinds{Kind::kSwitchWhiteboard} : Kinds{});
  }
}

TEST_F(DocFixture, RemovingTheCurrentPageMovesToTheNextElseThePrevious) {
  const uint32_t p1 = doc.CurrentPageId();
  doc.AddNewPage();
  const uint32_t p2 = doc.CurrentPageId();
  doc.AddNewPage();
  const uint32_t p3 = doc.CurrentPageId();

  ASSERT_EQ(doc.GoToPage(p2), 0u);
  ASSERT_EQ(doc.RemovePageById(p2), 0u);
  // With p2 gone, p3 is the next visible page. When p3 is then removed, nothing follows it, and
  // the search backwards has to pass the removed p2 to reach p1.
  EXPECT_EQ(doc.CurrentPageId(), p3);
  ASSERT_EQ(doc.RemovePageById(p3), 0u);
  EXPECT_EQ(doc.CurrentPageId(), p1);
  EXPECT_EQ(doc.Pages()->PagesShown(), 1u);
  EXPECT_EQ(doc.Pages()->EntryCount(), 3u);  // removal only marks
}

TEST_F(DocFixture, UndoStateNotificationCarriesPageNumberAndCount) {
  doc.AddNewPage();
  doc.AddNewPage();
  // There are three visible pages and this steps back from the third to the second, which gives
  // the expected pair of page number 2 and count 3.
  doc.GoToPreviousPage();
  Forget();

  EXPECT_EQ(doc.NotifyUndoState(CAnnoDoc::kNotifyUndoState | CAnnoDoc::kNotifyModified |
                                CAnnoDoc::kNotifyPageNumber),
            0u);
  for (const CRecordingView* view : {&local, &remote}) {
    EXPECT_EQ(view->page_numbers, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}}));
    EXPECT_EQ(view->modified_calls, 1);
    ASSERT_EQ(view->undo_states.size(), 1u);
    EXPECT_TRUE(view->undo_states[0].first);  // the page additions can be undone
    EXPECT_FALSE(view->undo_states[0].second);
  }
  Forget();
  // The flags select the notifications one by one: with only this one set, the modified call
  // arrives and the other two records stay empty.
  doc.NotifyUndoState(CAnnoDoc::kNotifyModified);
  EXPECT_TRUE(local.page_numbers.empty());
  EXPECT_TRUE(local.undo_states.empty());
  EXPECT_EQ(local.modified_calls, 1);
}

// ---- Page list replacement --------------------------------------------------------------------

TEST_F(DocFixture, ReplacingThePageListAlwaysLeavesALiveCurrentPage) {
  const uint32_t kept_id = doc.CurrentPageId();
  // The loop works on its own target document for each case. The fixture's doc is not touched, and
  // the check at the end confirms that its current page has not changed.
  struct Case {
    const char* name;
    bool keep_current;      // the new list takes the current page over
    bool requested_listed;  // the requested page is in the new list
    bool all_removed;       // every page of the new list is marked removed
    uint32_t expected;      // 0 current kept, 1 requested, 2 first visible, 3 refused
  };
  const Case cases[] = {
      {"requested page", true, true, false, 1},
      {"current page carried over", true, false, false, 0},
      {"first visible page", false, false, false, 2},
      {"nothing visible", false, false, true, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CAnnoDoc target(kLocalUser, 0, 1, 0);
    ASSERT_EQ(target.Init(), 0u);
    CAnnoPage* old_current = target.CurrentPage();
    auto pages = MakeAnnoRef<CAnnoPages>();
    CAnnoRefPtr<CAnnoPage> first = target.CreatePageWithId(0x7001);
    CAnnoRefPtr<CAnnoPage> requested = target.CreatePageWithId(0x7002);
    // This page always comes first in the new list. When the old current page is carried over
    // behind it, keeping the current page can be told apart from choosing the first visible one.
    pages->Append(first.Get());
    if (test.keep_current) {
      // Take moves the page out of the old list, so for a moment the document's current page is
      // not listed in the document. ReplacePages below ends that state by installing the list that
      // now holds the page.
      CAnnoRefPtr<CAnnoPage> carried = target.Pages()->Take(old_current->GetPageId());
      pages->Append(carried.Get());
    }
    if (test.requested_listed) pages->Append(requested.Get());
    if (test.all_removed) pages->MarkRemoved(0x7001, 1);

    // Page 0x7002 is asked for in every case but listed only in the first. The choice falls to the
    // requested page, then to the current page if the new list holds it, then to the first visible
    // page.
    const uint32_t result = target.ReplacePages(pages, 0x7002);

    ASSERT_NE(target.CurrentPage(), nullptr);
    EXPECT_FALSE(target.CurrentPage()->IsRemoved());
    EXPECT_EQ(target.Pages()->FindPage(target.CurrentPageId()), target.CurrentPage());
    switch (test.expected) {
      case 0:
        EXPECT_EQ(target.CurrentPage(), old_current);
        break;
      case 1:
        EXPECT_EQ(target.CurrentPage(), requested.Get());
        break;
      case 2:
        EXPECT_EQ(target.CurrentPage(), first.Get());
        break;
      default:
        // With nothing visible in the new list the whole replacement is refused, so the old list
        // and its current page stay in use. The continue skips the checks below, which apply to an
        // accepted list.
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(target.CurrentPage(), old_current);
        EXPECT_NE(target.Pages(), pages.Get());
        continue;
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(target.Pages(), pages.Get());
    // Pages in the new list may have been built apart from the document's own list. Once the list
    // is accepted, the current page must report its events to this document.
    EXPECT_EQ(target.CurrentPage()->Observer(), &target);
  }
  EXPECT_EQ(doc.CurrentPageId(), kept_id);
}

// ---- Undo scope -------------------------------------------------------------------------------

class DocPageScope : public DocFixture {
 protected:
  // Limits undo and redo to commands of the current page. The plain DocFixture, by contrast, works
  // on the whole stack and changes page when the next command belongs to another one.
  DocPageScope() : DocFixture(CAnnoDoc::kUndoScopePage) {}
};

// Adds an object on page A through a command while page B exists; ends on page B.
struct TwoPages {
  uint32_t a;
  uint32_t b;
  CAnnoRefPtr<CTestObj> object;
};

// Leaves the drawing command on page a as the newest one in the history while page b is current.
// Moving with GoToPage adds no step that undo would meet first, so the callers start directly from
// the drawing.
TwoPages DrawOnAThenGoToB(CAnnoDoc& doc) {
  TwoPages pages;
  pages.a = doc.CurrentPageId();
  doc.AddNewPage();
  pages.b = doc.CurrentPageId();
  doc.GoToPage(pages.a);
  pages.object = MakeObj(kLocalUser, 0x55);
  doc.StampObj(*pages.object);
  EXPECT_EQ(doc.ExecuteCommand(std::make_unique<CAnnoDocCmdAddAnnoObj>(
                doc, pages.object.Get(), kLocalUser, pages.a)),
            0u);
  doc.GoToPage(pages.b);
  return pages;
}

TEST_F(DocPageScope, ACommandOfAnotherPageCannotBeUndone) {
  TwoPages pages = DrawOnAThenGoToB(doc);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.Undo(), 1u);
  EXPECT_FALSE(pages.object->IsRemoved());
  EXPECT_EQ(doc.CurrentPageId(), pages.b);

  // Going back to the page of the command makes it available again, so the scope only blocks the
  // command and does not discard it. Redo follows the same rule further down.
  doc.GoToPage(pages.a);
  EXPECT_TRUE(doc.CanUndo());
  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_TRUE(pages.object->IsRemoved());

  doc.GoToPage(pages.b);
  EXPECT_FALSE(doc.CanRedo());
  doc.GoToPage(pages.a);
  EXPECT_TRUE(doc.CanRedo());
}

TEST_F(DocFixture, WithWholeStackScopeTheFirstUndoSwitchesThePageAndTheSecondUndoes) {
  TwoPages pages = DrawOnAThenGoToB(doc);
  ASSERT_TRUE(doc.CanUndo());
  Forget();

  // The first call only shows page a and reports a page switch, leaving the object alone. The
  // second call performs the undo itself. Redo from page b takes the same two steps, so a result
  // of 0 does not mean that a command was undone.
  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_EQ(doc.CurrentPageId(), pages.a);
  EXPECT_FALSE(pages.object->IsRemoved());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kSwitchWhiteboard});

  Forget();
  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_TRUE(pages.object->IsRemoved());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveObj});

  doc.GoToPage(pages.b);
  EXPECT_EQ(doc.Redo(), 0u);
  EXPECT_EQ(doc.CurrentPageId(), pages.a);
  EXPECT_TRUE(pages.object->IsRemoved());
  EXPECT_EQ(doc.Redo(), 0u);
  EXPECT_FALSE(pages.object->IsRemoved());
}

TEST_F(DocFixture, AddingAPageIsUndoneAndRedone) {
  const uint32_t first = doc.CurrentPageId();
  ASSERT_EQ(doc.AddNewPage(), 0u);
  const uint32_t added = doc.CurrentPageId();
  ASSERT_NE(added, first);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddPage});

  Forget();
  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  // Undo marks the page as removed but keeps it in the list, which lets redo bring back the same
  // id. Views therefore receive kRestorePage on redo and not a second kAddPage.
  EXPECT_TRUE(doc.Pages()->FindPage(added)->IsRemoved());
  EXPECT_EQ(doc.Pages()->PagesShown(), 1u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemovePage});

  Forget();
  EXPECT_EQ(doc.Redo(), 0u);
  EXPECT_EQ(doc.CurrentPageId(), added);
  EXPECT_FALSE(doc.CurrentPage()->IsRemoved());
  EXPECT_EQ(doc.CurrentPage()->PageNumber(), 2u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRestorePage});
}

TEST_F(DocFixture, RemovingAPageIsUndoneToTheSamePage) {
  doc.AddNewPage();
  const uint32_t second = doc.CurrentPageId();
  ASSERT_EQ(doc.RemovePageById(second), 0u);
  // Removing the current page has moved the document to the other one. Undo must both restore the
  // page and make it current again.
  EXPECT_NE(doc.CurrentPageId(), second);
  EXPECT_EQ(doc.Undo(), 0u);
  EXPECT_EQ(doc.CurrentPageId(), second);
  EXPECT_EQ(doc.Pages()->PagesShown(), 2u);
}

// ---- Miscellaneous ----------------------------------------------------------------------------

TEST(AnnoDocCanvasView, TheFirstLocalViewsCanvasUnlessANullEntryComesFirst) {
  int first_canvas = 0;
  int second_canvas = 0;
  // The canvas pointers are only compared by address in this test and never followed, so the
  // addresses of two local integers are enough.
  auto* canvas1 = reinterpret_cast<CAnnoCanvasView*>(&first_canvas);
  auto* canvas2 = reinterpret_cast<CAnnoCanvasView*>(&second_canvas);
  CRecordingView remote(CAnnoDocObserver::kViewTypeRemote);
  CRecordingView local1(CAnnoDocObserver::kViewTypeLocal, canvas1);
  CRecordingView local2(CAnnoDocObserver::kViewTypeLocal, canvas2);

  struct Case {
    const char* name;
    std::vector<CAnnoDocObserver*> views;
    CAnnoCanvasView* expected;
  };
  // The last row fixes a detail of the search: a null entry ends it with a null result, even
  // though a local view with a canvas comes after it. Remote views are merely passed over.
  const Case cases[] = {
      {"no views", {}, nullptr},
      {"remote only", {&remote}, nullptr},
      {"first local after a remote", {&remote, &local1, &local2}, canvas1},
      {"null entry first", {nullptr, &local1}, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CAnnoDoc doc(kLocalUser, 0, 1, 0);
    for (CAnnoDocObserver* view : test.views) doc.AddObserver(view);
    EXPECT_EQ(doc.GetLocalCanvasView(), test.expected);
  }
}

TEST_F(DocFixture, TheUsersNameIsKeptAndShownInTheUsersArrow) {
  EXPECT_EQ(doc.SetLocalUserName(L"Ann"), 0u);  // no arrow yet: kept all the same
  EXPECT_EQ(doc.LocalUserName(), L"Ann");
  EXPECT_TRUE(remote.events.empty());

  auto arrow = MakeArrow(kLocalUser, 1);
  // The factory finds the arrow by user id. It is not on any page here, so the rename and its
  // event depend on the factory alone.
  doc.ArrowFactory().SetArrow(kLocalUser, arrow.Get());
  EXPECT_EQ(doc.SetLocalUserName(L"Bea"), 0u);
  EXPECT_EQ(arrow->ArrowName(), L"Bea");
  ASSERT_EQ(remote.Kinds(), Kinds{Kind::kChangeArrow});
  EXPECT_EQ(remote.events[0].object, arrow.Get());
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kChangeArrow});

  Forget();
  // The name equals the one the arrow already carries, so the call succeeds without another
  // kChangeArrow event.
  EXPECT_EQ(doc.SetLocalUserName(L"Bea"), 0u);  // unchanged arrow: nothing to tell
  EXPECT_TRUE(remote.events.empty());
}

TEST_F(DocFixture, PageEmptyStateReachesEveryViewAndOtherPageEventsFail) {
  AddPlain(kLocalUser, 1);
  // Comparing with a list of one value also checks the number of calls: the first object changes
  // the page from empty to not empty, and each view hears of that exactly once.
  EXPECT_EQ(local.empty_states, std::vector<bool>{false});
  EXPECT_EQ(remote.empty_states, std::vector<bool>{false});
  EXPECT_EQ(doc.OnPageEvent(*doc.CurrentPage(), 1, 0, 0), 1u);
}

TEST_F(DocFixture, DrawingCoversObjectsArrowsAndEveryTransientObject) {
  auto object = AddPlain(kLocalUser, 1);
  auto removed = AddPlain(kLocalUser, 2);
  // This removal passes the object itself instead of a list of ids, the other way in which an
  // event can name its target.
  tagAnnoDocEvent removal = Event(removed.Get());
  uint32_t count = 0;
  doc.RemoveObj(removal, count);
  auto arrow = MakeArrow(kLocalUser, 3);
  tagAnnoDocEvent event = Event(arrow.Get());
  doc.AddArrow(event);
  auto transient = MakeObj(kLocalUser, 4);
  doc.CurrentPage()->Transient()->AddObj(transient.Get());
  uint32_t transient_count = 0;
  // The transient object is marked removed before drawing and is still expected to be drawn once.
  // DrawTransient goes by what is in the list, whereas Draw leaves out the plain object that was
  // removed.
  doc.CurrentPage()->Transient()->RemoveObj(transient.Get(), transient_count);

  EXPECT_EQ(doc.Draw(nullptr), 0u);
  EXPECT_EQ(object->draw_calls, 1);
  EXPECT_EQ(removed->draw_calls, 0);
  EXPECT_EQ(arrow->draw_calls, 1);
  EXPECT_EQ(doc.DrawTransient(nullptr), 0u);
  EXPECT_EQ(transient->draw_calls, 1);

  // Without Init the document has no current page, so both drawing calls fail with 1.
  CAnnoDoc uninitialised(kLocalUser, 0, 1, 0);
  EXPECT_EQ(uninitialised.Draw(nullptr), 1u);
  EXPECT_EQ(uninitialised.DrawTransient(nullptr), 1u);
}

TEST(AnnoDocLifetime, PagesAndObjectsOutlivingTheDocumentNoLongerReportToIt) {
  // Both references are declared outside the block, so the page and the object outlive the
  // document that the block destroys.
  CAnnoRefPtr<CAnnoPage> page;
  CAnnoRefPtr<CTestObj> object;
  {
    CRecordingView local(CAnnoDocObserver::kViewTypeLocal);
    CAnnoDoc doc(kLocalUser, 0, 1, 0);
    doc.AddObserver(&local);
    doc.Init();
    object = MakeObj(kLocalUser, 1);
    doc.StampObj(*object);
    doc.ExecuteCommand(
        std::make_unique<CAnnoDocCmdAddAnnoObj>(doc, object.Get(), kLocalUser, doc.CurrentPageId()));
    doc.AddNewPage();  // a command holds the new page
    page = CAnnoRefPtr<CAnnoPage>::AddRef(doc.CurrentPage());
    doc.RemoveObserver(&local);
  }
  // The document must detach itself from its pages when it is destroyed, or the UpdateEmptyState
  // call below would reach a document that no longer exists. The object lay on the first page, not
  // on the page held here, so it has to be detached separately.
  EXPECT_EQ(page->Observer(), nullptr);
  EXPECT_EQ(page->UpdateEmptyState(true), 0u);
  EXPECT_EQ(object->Observer(), nullptr);
}

// ---- Screen-share viewer document -------------------------------------------------------------

class ViewerDocFixture : public ::testing::Test {
 protected:
  ViewerDocFixture() {
    doc.AddObserver(&local);
    doc.AddObserver(&remote);
    doc.Init();
    local.Forget();
    remote.Forget();
  }

  // Builds an event as it would arrive from another user. The received flag is what keeps the
  // acknowledgement away from the remote view in the tests below.
  tagAnnoDocEvent Ack(std::vector<uint32_t> ids) const {
    tagAnnoDocEvent event;
    event.received = 1;
    event.user_id = kOtherUser;
    event.page_id = doc.CurrentPageId();
    event.object_ids = std::move(ids);
    return event;
  }

  // The order of these members matters: the document comes last and is destroyed first, while the
  // views it points to still exist.
  CRecordingView local{CAnnoDocObserver::kViewTypeLocal};
  CRecordingView remote{CAnnoDocObserver::kViewTypeRemote};
  CAnnoScreenShareViewerDoc doc{kLocalUser, 0, 1, 0};
};

TEST_F(ViewerDocFixture, OwnStrokeIsDrawnUntilItsAcknowledgementArrives) {
  auto stroke = MakeObj(kLocalUser, 0x21);
  ASSERT_EQ(doc.AddPendingObj(stroke.Get()), 0u);
  EXPECT_TRUE(local.events.empty());  // no command, no report
  EXPECT_EQ(doc.Draw(nullptr), 0u);
  EXPECT_EQ(stroke->draw_calls, 1);

  tagAnnoDocEvent ack = Ack({0x21});
  EXPECT_EQ(doc.OnObjAck(ack), 0u);
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kAddObjAck});
  EXPECT_TRUE(remote.events.empty());

  EXPECT_EQ(doc.Draw(nullptr), 0u);
  // The draw count adds up over both calls. It stays at 1 because the acknowledged stroke is no
  // longer drawn; a stroke still pending would have made it 2.
  EXPECT_EQ(stroke->draw_calls, 1);
}

TEST_F(ViewerDocFixture, AnAcknowledgementNamingAnUnknownObjectFailsButIsShown) {
  auto stroke = MakeObj(kLocalUser, 0x21);
  doc.AddPendingObj(stroke.Get());
  tagAnnoDocEvent ack = Ack({0x21, 0x99});
  // Id 0x21 is acknowledged although 0x99 in the same event is unknown. The answer 1 reports the
  // missing one, but neither the state of the stroke nor the event to the local view is held back.
  EXPECT_EQ(doc.OnObjAck(ack), 1u);
  EXPECT_NE(stroke->StateFlags() & CAnnoObj::kStateAcknowledged, 0u);
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kAddObjAck});
}

TEST_F(ViewerDocFixture, ATextBoxCountsAsAcknowledgedAtOnce) {
  auto text_box = MakeObj(kLocalUser, 0x22, AnnoObjKind::kTextbox);
  ASSERT_EQ(doc.AddPendingObj(text_box.Get()), 0u);
  doc.Draw(nullptr);
  // The add succeeded, yet nothing is drawn, because Draw covers only pending objects that are
  // still waiting for their acknowledgement.
  EXPECT_EQ(text_box->draw_calls, 0);
  EXPECT_EQ(doc.AddPendingObj(nullptr), 1u);
}

TEST_F(ViewerDocFixture, DrawAcknowledgementGoesToTheLocalViews) {
  tagAnnoDocEvent ack = Ack({});
  ack.scale = 2.0f;
  EXPECT_EQ(doc.OnDrawAck(ack), 0u);
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kDocRequestDrawAck});
  EXPECT_TRUE(remote.events.empty());
}

}  // namespace

namespace {

TEST(CAnnoArrowFactory, ChangingTheLocalUserMovesItsArrow) {
  CAnnoArrowFactory factory(0x400, 0, 0);
  auto arrow = MakeAnnoRef<CTestArrow>();
  factory.SetArrow(0x400, arrow.Get());
  // The entry moves from the old user id to the new one, so the old id finds nothing and the new
  // id finds the same arrow object.
  factory.ChangeLocalUser(0x800);
  EXPECT_EQ(factory.FindArrow(0x400), nullptr);
  EXPECT_EQ(factory.FindArrow(0x800), arrow.Get());
  EXPECT_EQ(factory.LocalUserId(), 0x800u);
  factory.ChangeLocalUser(0xFFFFFFFF);  // no user: the arrow stays with its owner
  EXPECT_EQ(factory.FindArrow(0x800), arrow.Get());
}

}  // namespace
