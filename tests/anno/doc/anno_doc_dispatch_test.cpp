// Tests of the document command entry: the handled flag of every code, the object commands and
// their undo, the removals by user, undo and redo across pages, the page commands, the queries,
// editing marks, arrows, transient objects, the host's notices and the undo-state notification.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "tests/anno/doc/anno_doc_test_support.h"

namespace {

using anno_test::CTestArrow;
using anno_test::CTestObj;
using anno_test::DocFixture;
using anno_test::kLocalUser;
using anno_test::kOtherUser;
using anno_test::MakeArrow;
using anno_test::MakeObj;
using Cmd = AnnoDocCommand;
using Kind = AnnoDocEventKind;
using Kinds = std::vector<AnnoDocEventKind>;

// A third owner tells "everybody else's" apart from "one user's", which would look the same with
// two users.
constexpr uint32_t kThirdUser = 0x00056000;
// Neither 0 nor 1, so a code that leaves the flag unwritten fails whichever value a test expects.
constexpr uint8_t kFlagUntouched = 0x5A;

// Drives the document through DoCommand instead of through command objects. The one integer
// argument carries an object pointer, a query record, a user id or a page id, depending on the
// code.
class DispatchFixture : public DocFixture {
 protected:
  uint32_t Do(Cmd code, uintptr_t argument = 0) {
    return DoRaw(static_cast<uint32_t>(code), argument);
  }
  // Takes plain numbers so that codes without an enumerator can be sent too. The flag is reset
  // before each call, so a value left by the previous call cannot pass for the answer of this one.
  uint32_t DoRaw(uint32_t code, uintptr_t argument = 0) {
    handled = kFlagUntouched;
    return doc.DoCommand(code, argument, handled);
  }
  // The cast takes no reference; the caller's own pointer has to keep the object alive through the
  // call.
  uint32_t DoObj(Cmd code, CAnnoObj* object) {
    return Do(code, reinterpret_cast<uintptr_t>(object));
  }

  // A test object covering rect, not yet on any page.
  static CAnnoRefPtr<CTestObj> Shape(uint32_t owner, uint32_t id, const tagAnnoRect& rect) {
    CAnnoRefPtr<CTestObj> object = MakeObj(owner, id);
    object->SetRects(rect);
    return object;
  }
  // The same, added to the current page without a command.
  CAnnoRefPtr<CTestObj> Placed(uint32_t owner, uint32_t id, const tagAnnoRect& rect) {
    // Goes through AddObj on the document, so there is nothing to undo and the given owner and id
    // stay as they are, whereas kAddAnnoObj would stamp the local user. Tests call Forget
    // afterwards to start with empty event lists.
    CAnnoRefPtr<CTestObj> object = Shape(owner, id, rect);
    tagAnnoDocEvent event = Event(object.Get());
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(doc.AddObj(event), 0u);
    return object;
  }

  uint8_t handled = kFlagUntouched;
};

// ---- Handled flag -----------------------------------------------------------------------------

TEST_F(DispatchFixture, EveryCodeSetsTheHandledFlagByTheTable) {
  // Codes up to 46 that answer with a flag of 0. Everything above 46 is expected to answer 0 as
  // well, and the loop runs on to 60 to cover that side of the border.
  const std::set<uint32_t> not_handled = {16, 21, 22, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37};
  for (uint32_t code = 0; code <= 60; ++code) {
    SCOPED_TRACE(code);
    // Null arguments throughout: the flag is stored also when the code fails.
    DoRaw(code, 0);
    // The codes run one after another on the same document, so the flag must depend on the code
    // alone and not on the state the earlier ones left. Code 46 expects 1, code 47 expects 0.
    const bool expected = code <= 46 && !not_handled.contains(code);
    EXPECT_EQ(handled, expected ? 1 : 0);
  }
}

TEST_F(DispatchFixture, CodesWithoutAnOperationChangeNothing) {
  Placed(kLocalUser, 1, {0, 0, 10, 10});
  Forget();
  // Codes 4 and 5 count as handled and the others do not, yet all of them answer 0 and do nothing.
  // The argument 0x1234 points at no object, so these codes must not follow it.
  for (const uint32_t code : {4u, 5u, 16u, 21u, 22u, 31u, 37u, 47u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(DoRaw(code, 0x1234), 0u);
  }
  EXPECT_TRUE(local.events.empty());
  EXPECT_TRUE(remote.events.empty());
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 1u);
  EXPECT_FALSE(doc.CanUndo());
}

// ---- Object commands --------------------------------------------------------------------------

TEST_F(DispatchFixture, AddingStampsTheObjectAndIsUndoneAndRedoneByCode) {
  auto object = MakeObj(kOtherUser, 0x11);  // a tool's object, not yet stamped for this page
  ASSERT_EQ(DoObj(Cmd::kAddAnnoObj, object.Get()), 0u);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(object->OwnerUserId(), kLocalUser);
  EXPECT_EQ(object->DocId(), doc.GetDocId());
  EXPECT_EQ(object->PageId(), doc.CurrentPageId());
  // Stamping also rewrites the id for the new author, so the object is no longer found under 0x11.
  // The lookup below therefore uses the id read back from the object.
  EXPECT_EQ(object->GetObjId(), AnnoObjIdWithAuthor(0x11, kLocalUser));
  EXPECT_EQ(doc.CurrentPage()->Objects()->FindObj(kLocalUser, object->GetObjId()), object.Get());
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kAddObj});

  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  EXPECT_TRUE(object->IsRemoved());
  ASSERT_EQ(Do(Cmd::kRedo), 0u);
  EXPECT_FALSE(object->IsRemoved());
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kAddObj, Kind::kRemoveObj, Kind::kRestoreObj}));
}

// The object is stamped and placed as with kAddAnnoObj, but the remote views hear nothing until
// the undo, which reports a removal.
TEST_F(DispatchFixture, CreatingAddsWithoutReportButUndoesWithOne) {
  auto object = MakeObj(kLocalUser, 0x12);
  ASSERT_EQ(DoObj(Cmd::kCreateAnnoObj, object.Get()), 0u);
  EXPECT_EQ(object->PageId(), doc.CurrentPageId());
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 1u);
  EXPECT_TRUE(remote.events.empty());
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveObj});
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 0u);
}

TEST_F(DispatchFixture, ChangingTakesOverTheEditAndUndoPutsTheTransformBack) {
  auto object = Placed(kLocalUser, 0x13, {0, 0, 10, 10});
  const tagAnnoTransform moved{1, 0, 0, 1, 25, 5};
  // The edit is recorded on the object first; kChangeAnnoObj carries no values of its own and
  // takes over what it finds recorded there. Undo then returns tx from 25 to 0.
  object->CmdHandler().MarkModified(MakeAnnoRef<CAnnoTransform>(moved).Get());
  Forget();

  ASSERT_EQ(DoObj(Cmd::kChangeAnnoObj, object.Get()), 0u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kChangeObj});
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  EXPECT_EQ(object->Transform()->Matrix().tx, 0.0f);
  ASSERT_EQ(Do(Cmd::kRedo), 0u);
  EXPECT_EQ(object->Transform()->Matrix().tx, 25.0f);
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kChangeObj, Kind::kUndoChangeObj, Kind::kRedoChangeObj}));
}

TEST_F(DispatchFixture, RemovingIsUndoneByRestoring) {
  auto object = Placed(kOtherUser, 0x14, {0, 0, 10, 10});
  Forget();
  ASSERT_EQ(DoObj(Cmd::kRemoveAnnoObj, object.Get()), 0u);
  EXPECT_TRUE(object->IsRemoved());
  EXPECT_EQ(object->OwnerUserId(), kOtherUser);  // removal does not re-own
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  EXPECT_FALSE(object->IsRemoved());
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kRemoveObj, Kind::kRestoreObj}));
}

// Both refusals come before anything is touched: without an object there is nothing to run, and
// without a current page the object keeps its owner and its page id of 0. The code still counts as
// handled.
TEST_F(DispatchFixture, ObjectCommandsNeedAnObjectAndACurrentPage) {
  for (const Cmd code : {Cmd::kCreateAnnoObj, Cmd::kAddAnnoObj, Cmd::kChangeAnnoObj,
                         Cmd::kRemoveAnnoObj, Cmd::kAddArrowObj, Cmd::kAddTransientAnnoObj}) {
    SCOPED_TRACE(static_cast<uint32_t>(code));
    EXPECT_EQ(DoObj(code, nullptr), 1u);
    EXPECT_EQ(handled, 1);

    CAnnoDoc bare(kLocalUser, 0, 1, 0);  // never initialised: no current page
    auto object = MakeObj(kLocalUser, 1);
    uint8_t flag = 0;
    EXPECT_EQ(bare.DoCommand(static_cast<uint32_t>(code), reinterpret_cast<uintptr_t>(object.Get()),
                             flag),
              1u);
    EXPECT_EQ(object->OwnerUserId(), kLocalUser);
    EXPECT_EQ(object->PageId(), 0u);  // not stamped
  }
  EXPECT_TRUE(remote.events.empty());
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DispatchFixture, AFadingStrokeIsAddedAndReportedButCannotBeUndone) {
  // The kind alone decides here: the test sets nothing else, and the stroke is added and reported
  // but not kept in the history. The 1 does not mean that the add failed.
  auto stroke = MakeAnnoRef<CTestObj>(AnnoObjKind::kFadePen);
  stroke->SetObjId(0x15);
  EXPECT_EQ(DoObj(Cmd::kAddAnnoObj, stroke.Get()), 1u);
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 1u);
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(Do(Cmd::kUndo), 1u);
}

// ---- Removals by user -------------------------------------------------------------------------

class RemovalFixture : public DispatchFixture {
 protected:
  // Four objects in separate places plus one visible arrow. already_gone has the same owner as
  // theirs and was removed without a command, so a removal of that user's objects must not claim
  // it, and undo must not revive it.
  RemovalFixture() {
    mine = Placed(kLocalUser, 1, {0, 0, 10, 10});
    theirs = Placed(kOtherUser, 2, {20, 0, 30, 10});
    third = Placed(kThirdUser, 3, {40, 0, 50, 10});
    already_gone = Placed(kOtherUser, 4, {60, 0, 70, 10});
    uint32_t count = 0;
    tagAnnoDocEvent removal = Event(already_gone.Get());
    doc.RemoveObj(removal, count);
    arrow = MakeArrow(kOtherUser, 9);
    tagAnnoDocEvent show = Event(arrow.Get());
    doc.AddArrow(show);
    Forget();
  }

  // The order is mine, theirs, third, already_gone; the expected lists in the tests follow it.
  std::vector<bool> Removed() const {
    return {mine->IsRemoved(), theirs->IsRemoved(), third->IsRemoved(), already_gone->IsRemoved()};
  }

  CAnnoRefPtr<CTestObj> mine, theirs, third, already_gone;
  CAnnoRefPtr<CTestArrow> arrow;
};

// Each case runs one removal, checks objects, arrow and events, undoes it and then rebuilds the
// starting state by hand, because all cases share one fixture.
TEST_F(RemovalFixture, EachRemovalTakesItsObjectsAndUndoBringsThemBack) {
  struct Case {
    const char* name;
    Cmd code;
    // For kRemoveUserAnnoObj this is the user whose objects go, for kRemoveOthersAnnoObj the one
    // whose objects stay. With kOtherUser the second case takes mine and third and leaves theirs
    // and the arrow. kRemoveAllAnnoObj is sent 0.
    uintptr_t user;
    std::vector<bool> removed;
    Kinds reported;
    bool arrow_removed;
  };
  // The last value of each removed list is true from the start, as already_gone was removed by the
  // fixture. Removing everything reports the live arrow in an event of its own before the objects.
  const Case cases[] = {
      {"one user's", Cmd::kRemoveUserAnnoObj, kOtherUser, {false, true, false, true},
       {Kind::kRemoveUserObj}, true},
      {"everybody else's", Cmd::kRemoveOthersAnnoObj, kOtherUser, {true, false, true, true},
       {Kind::kRemoveOthersObj}, false},
      {"everything", Cmd::kRemoveAllAnnoObj, 0, {true, true, true, true},
       {Kind::kRemoveArrow, Kind::kRemoveAllObj}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(Do(test.code, test.user), 0u);
    EXPECT_EQ(handled, 0);  // the views run these on paths of their own as well
    EXPECT_EQ(Removed(), test.removed);
    EXPECT_EQ(arrow->IsRemoved(), test.arrow_removed);
    EXPECT_EQ(remote.Kinds(), test.reported);

    ASSERT_EQ(Do(Cmd::kUndo), 0u);
    // The one removed before stays removed; arrows do not come back.
    EXPECT_EQ(Removed(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(arrow->IsRemoved(), test.arrow_removed);

    // Next case from the same start.
    ASSERT_EQ(doc.ClearUndoHistory(), 0u);
    // Undo has brought the objects back but not the arrow. Adding the same arrow again lifts its
    // removed mark, which the next case relies on when it expects the arrow to be still visible.
    tagAnnoDocEvent show = Event(arrow.Get());
    doc.AddArrow(show);
    Forget();
  }
}

// The objects stay as they were both after the command and in its report; it still makes a history
// entry, so undo answers 0 and sends the opposite event.
TEST_F(RemovalFixture, TheHostsRemovalOnlyReports) {
  ASSERT_EQ(Do(Cmd::kRemoveAllAnnoObjByHost), 0u);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(Removed(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kRemoveAllObjByHost});
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kRemoveAllObjByHost, Kind::kRestoreAllObjByHost}));
}

TEST_F(RemovalFixture, RemovalsNeedACurrentPageAndAUserIdThatFits) {
  CAnnoDoc bare(kLocalUser, 0, 1, 0);
  for (const Cmd code : {Cmd::kRemoveUserAnnoObj, Cmd::kRemoveOthersAnnoObj,
                         Cmd::kRemoveAllAnnoObj, Cmd::kRemoveAllAnnoObjByHost}) {
    SCOPED_TRACE(static_cast<uint32_t>(code));
    // Starts at 1 so that the 0 expected below proves the flag was written even though the command
    // failed.
    uint8_t flag = 1;
    EXPECT_EQ(bare.DoCommand(static_cast<uint32_t>(code), kOtherUser, flag), 1u);
    EXPECT_EQ(flag, 0);
  }
  if constexpr (sizeof(uintptr_t) > sizeof(uint32_t)) {
    // The low 32 bits equal kOtherUser. If the argument were simply cut to 32 bits, that user's
    // object would be removed; the code has to refuse the value with 1 instead. Such a value
    // exists only where uintptr_t is wider than 32 bits.
    const uintptr_t too_wide = (uintptr_t{1} << 32) | kOtherUser;
    EXPECT_EQ(Do(Cmd::kRemoveUserAnnoObj, too_wide), 1u);
    EXPECT_EQ(Removed(), (std::vector<bool>{false, false, false, true}));
  }
  // Nobody's objects: nothing to remove, nothing kept for undo.
  EXPECT_EQ(Do(Cmd::kRemoveUserAnnoObj, kThirdUser + 0x400), 1u);
  EXPECT_FALSE(doc.CanUndo());
}

// ---- Undo and redo across pages ---------------------------------------------------------------

TEST_F(DispatchFixture, UndoOnAnotherPageFirstShowsThatPage) {
  // The history will hold two commands: the stroke on this page, then the added page on top of it.
  // An undo therefore takes the page first and the stroke second.
  const uint32_t first = doc.CurrentPageId();
  auto object = MakeObj(kLocalUser, 0x21);
  ASSERT_EQ(DoObj(Cmd::kAddAnnoObj, object.Get()), 0u);
  ASSERT_EQ(Do(Cmd::kAddAnnoPage), 0u);
  ASSERT_EQ(Do(Cmd::kUndo), 0u);  // undoes the page
  ASSERT_EQ(doc.CurrentPageId(), first);
  ASSERT_EQ(Do(Cmd::kRedo), 0u);  // the page is back and current
  const uint32_t second = doc.CurrentPageId();
  ASSERT_NE(second, first);

  // The newest command is the page's own: undo removes it. The stroke's command is next, on
  // the first page, which is now current again.
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  ASSERT_EQ(doc.CurrentPageId(), first);
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  EXPECT_TRUE(object->IsRemoved());

  // Redo of the stroke while the second page shows (restored by another path): first a switch.
  ASSERT_EQ(Do(Cmd::kRedo), 0u);
  EXPECT_FALSE(object->IsRemoved());
  // Puts the stroke's command back on the redo list, so that the next part has something to redo
  // that belongs to the first page.
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  tagAnnoDocEvent restore = doc.MakeEvent(second);
  // Restores the page without a command, so the waiting redo is not cleared, and makes it current.
  // The redo that follows just switches to the first page and answers 0; the stroke stays removed
  // until redo is called once more.
  ASSERT_EQ(doc.RestorePage(restore), 0u);
  ASSERT_EQ(doc.CurrentPageId(), second);
  EXPECT_EQ(Do(Cmd::kRedo), 0u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_TRUE(object->IsRemoved());
  EXPECT_EQ(Do(Cmd::kRedo), 0u);
  EXPECT_FALSE(object->IsRemoved());
}

// The handled flag says that the document knows the code, not that it worked: the answer is 1 and
// the flag is 1 too.
TEST_F(DispatchFixture, NothingToUndoOrRedoFails) {
  EXPECT_EQ(Do(Cmd::kUndo), 1u);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Do(Cmd::kRedo), 1u);
  EXPECT_EQ(handled, 1);
}

// Clearing forgets the commands without undoing them, so the added object stays on the page.
TEST_F(DispatchFixture, ClearingTheHistoryLeavesNothingToUndo) {
  auto object = MakeObj(kLocalUser, 0x22);
  DoObj(Cmd::kAddAnnoObj, object.Get());
  ASSERT_TRUE(doc.CanUndo());
  EXPECT_EQ(Do(Cmd::kClearUndoHistory), 0u);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(object->IsRemoved());
}

// ---- Pages ------------------------------------------------------------------------------------

TEST_F(DispatchFixture, PagesAreAddedUpToTwentyAndRemovedDownToOne) {
  const uint32_t first = doc.CurrentPageId();
  // The document starts with one page, so 19 additions reach the limit of 20. The next one answers
  // 1 and leaves no entry behind, which EntryCount checks.
  for (int added = 1; added < 20; ++added) ASSERT_EQ(Do(Cmd::kAddAnnoPage), 0u) << added;
  EXPECT_EQ(doc.Pages()->PagesShown(), 20u);
  EXPECT_EQ(Do(Cmd::kAddAnnoPage), 1u);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(doc.Pages()->EntryCount(), 20u);

  // Remove all but the first; the last visible page is never removed.
  for (const uint32_t id : PageIds()) {
    if (id != first) {
      ASSERT_EQ(Do(Cmd::kRemoveAnnoPage, id), 0u);
    }
  }
  EXPECT_EQ(doc.Pages()->PagesShown(), 1u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  Forget();
  // The last visible page is kept silently: the answer is 0 and no event is sent, so a caller has
  // to look at the page to learn that nothing was removed.
  EXPECT_EQ(Do(Cmd::kRemoveAnnoPage, first), 0u);
  EXPECT_FALSE(doc.CurrentPage()->IsRemoved());
  EXPECT_TRUE(remote.events.empty());
}

TEST_F(DispatchFixture, RemovingAPageThatIsNotListedRemovesTheCurrentOne) {
  const uint32_t first = doc.CurrentPageId();
  ASSERT_EQ(Do(Cmd::kAddAnnoPage), 0u);
  const uint32_t current = doc.CurrentPageId();
  Forget();
  // An id that is not in the list falls back to the current page rather than failing. The event
  // names the page that was really removed, not the id that was passed in.
  EXPECT_EQ(Do(Cmd::kRemoveAnnoPage, 0x0BADF00D), 0u);
  EXPECT_TRUE(doc.Pages()->FindPage(current)->IsRemoved());
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_EQ(doc.Pages()->PagesShown(), 1u);
  ASSERT_FALSE(remote.events.empty());
  EXPECT_EQ(remote.events.back().kind, Kind::kRemovePage);
  EXPECT_EQ(remote.events.back().page_id, current);
  // Undone, the page it removed comes back.
  ASSERT_EQ(Do(Cmd::kUndo), 0u);
  EXPECT_EQ(doc.CurrentPageId(), current);
}

TEST_F(DispatchFixture, PagingWalksTheVisiblePagesAndStopsAtTheEnds) {
  const uint32_t first = doc.CurrentPageId();
  Do(Cmd::kAddAnnoPage);
  const uint32_t second = doc.CurrentPageId();
  Do(Cmd::kAddAnnoPage);
  const uint32_t third = doc.CurrentPageId();
  // Leaves a gap in the middle: the first and third pages are visible, and removing a page that is
  // not shown does not switch away from the third.
  Do(Cmd::kRemoveAnnoPage, second);  // current stays the third

  ASSERT_EQ(doc.CurrentPageId(), third);
  // At either end paging answers 0 and stays where it is, so the result does not tell whether the
  // page changed. Going to a removed page by id, in contrast, answers 1.
  EXPECT_EQ(Do(Cmd::kNextAnnoPage), 0u);
  EXPECT_EQ(doc.CurrentPageId(), third);
  EXPECT_EQ(Do(Cmd::kPrevAnnoPage), 0u);
  EXPECT_EQ(doc.CurrentPageId(), first);  // the removed page is skipped
  EXPECT_EQ(Do(Cmd::kPrevAnnoPage), 0u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_EQ(Do(Cmd::kNextAnnoPage), 0u);
  EXPECT_EQ(doc.CurrentPageId(), third);
  EXPECT_EQ(Do(Cmd::kGotoAnnoPage, first), 0u);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_EQ(Do(Cmd::kGotoAnnoPage, second), 1u);  // marked removed
  EXPECT_EQ(doc.CurrentPageId(), first);
}

// ---- Queries ----------------------------------------------------------------------------------

class QueryFixture : public DispatchFixture {
 protected:
  // lower and upper overlap between 20 and 40 in both directions. hidden has the same rectangle as
  // upper and was added after it, so a search that did not skip removed objects would find it
  // first.
  QueryFixture() {
    lower = Placed(kLocalUser, 1, {0, 0, 40, 40});
    upper = Placed(kOtherUser, 2, {20, 20, 60, 60});
    hidden = Placed(kOtherUser, 3, {20, 20, 60, 60});
    uint32_t count = 0;
    tagAnnoDocEvent removal = Event(hidden.Get());
    doc.RemoveObj(removal, count);
    Forget();
  }

  CAnnoObj* AskPoint(Cmd code, tagAnnoPoint point) {
    tagAnnoDocQuery query;
    query.point = &point;
    query.answer = CAnnoRefPtr<CAnnoObj>::AddRef(lower.Get());  // overwritten by every answer
    EXPECT_EQ(Do(code, reinterpret_cast<uintptr_t>(&query)), 0u);
    // Kept in the fixture because the query record, with its reference, ends with this function
    // while a raw pointer is returned.
    answer = query.answer;
    return answer.Get();
  }
  std::vector<CAnnoObj*> AskRect(Cmd code, tagAnnoRect rect) {
    tagAnnoDocQuery query;
    query.rect = &rect;
    EXPECT_EQ(Do(code, reinterpret_cast<uintptr_t>(&query)), 0u);
    answer = query.answer;
    std::vector<CAnnoObj*> members;
    // No group and an empty group both give an empty list here. Tests that care about the
    // difference look at answer afterwards.
    if (answer == nullptr) return members;
    const CAnnoObjs* group = answer->AsGroup();
    EXPECT_NE(group, nullptr);
    if (group != nullptr) group->ForEachMember([&](CAnnoObj& m) { members.push_back(&m); });
    return members;
  }

  CAnnoRefPtr<CTestObj> lower, upper, hidden;
  CAnnoRefPtr<CAnnoObj> answer;
};

// The point (30, 30) lies in all three rectangles and (5, 5) in lower alone. At (100, 100) the
// answer is null, which also shows that the value put in beforehand was replaced.
TEST_F(QueryFixture, PointQueriesAnswerTheTopmostLiveObject) {
  for (const Cmd code : {Cmd::kHitTestAnnoObj, Cmd::kHitTestAnnoObjBounds,
                         Cmd::kHitTestAnnoObjText}) {
    SCOPED_TRACE(static_cast<uint32_t>(code));
    EXPECT_EQ(AskPoint(code, {30, 30}), upper.Get());  // the removed one above is skipped
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(AskPoint(code, {5, 5}), lower.Get());
    EXPECT_EQ(AskPoint(code, {100, 100}), nullptr);  // outside the page's content
  }
}

TEST_F(QueryFixture, RectangleQueriesAnswerNewGroups) {
  using Members = std::vector<CAnnoObj*>;
  // Corners in either order.
  EXPECT_EQ(AskRect(Cmd::kHitTestAnnoObjRect, {35, 35, 25, 25}), Members{upper.Get()});
  // The same area lies in both objects: the hit test above answers just the topmost one, the
  // selection answers both, from the bottom up.
  EXPECT_EQ(AskRect(Cmd::kSelectAnnoObjRect, {25, 25, 35, 35}),
            (Members{lower.Get(), upper.Get()}));
  // This selection needs the whole object inside the rectangle. The area from -5 to 45 encloses
  // lower, which ends at 40, but cuts upper, which reaches 60.
  EXPECT_EQ(AskRect(Cmd::kSelectAnnoObjInRect, {-5, -5, 45, 45}), Members{lower.Get()});
  // Inside the content but on nothing: an empty group for 7, none for the selections.
  EXPECT_EQ(AskRect(Cmd::kHitTestAnnoObjRect, {50, 0, 55, 5}), Members{});
  EXPECT_NE(answer, nullptr);
  EXPECT_EQ(AskRect(Cmd::kSelectAnnoObjRect, {50, 0, 55, 5}), Members{});
  EXPECT_EQ(answer, nullptr);
  // Outside the content: nothing at all.
  EXPECT_EQ(AskRect(Cmd::kHitTestAnnoObjRect, {100, 100, 120, 120}), Members{});
  EXPECT_EQ(answer, nullptr);
  // The groups hold the page's own objects, which stay on the page.
  EXPECT_EQ(doc.CurrentPage()->Objects()->FindObj(kOtherUser, 2), upper.Get());
}

TEST_F(QueryFixture, ArrowQueriesSearchTheArrows) {
  // Built with MakeObj because the query needs a rectangle to hit. It lies beyond the other
  // objects, which end at 60.
  auto arrow = MakeObj(kOtherUser, 7, AnnoObjKind::kArrow);
  arrow->SetRects({100, 100, 120, 120});
  tagAnnoDocEvent show = Event(arrow.Get());
  ASSERT_EQ(doc.AddArrow(show), 0u);
  for (const Cmd code : {Cmd::kHitTestArrowRect, Cmd::kHitTestArrowRect2}) {
    EXPECT_EQ(AskRect(code, {105, 105, 110, 110}), std::vector<CAnnoObj*>{arrow.Get()});
    // This area lies on both lower and upper, and still nothing is found: the arrow queries do not
    // look at the page's objects.
    EXPECT_EQ(AskRect(code, {25, 25, 30, 30}), std::vector<CAnnoObj*>{});
  }
}

// Three different gaps: no record answers 0, a record without the point or rectangle answers 1
// with a null answer, and a document without a current page answers 1 while the code still counts
// as handled.
TEST_F(QueryFixture, QueriesWithoutRecordOrInputOrPage) {
  EXPECT_EQ(Do(Cmd::kHitTestAnnoObj, 0), 0u);  // nobody to answer
  tagAnnoDocQuery empty;
  EXPECT_EQ(Do(Cmd::kHitTestAnnoObj, reinterpret_cast<uintptr_t>(&empty)), 1u);
  EXPECT_EQ(Do(Cmd::kSelectAnnoObjRect, reinterpret_cast<uintptr_t>(&empty)), 1u);
  EXPECT_EQ(empty.answer, nullptr);

  CAnnoDoc bare(kLocalUser, 0, 1, 0);
  tagAnnoPoint point{1, 1};
  tagAnnoDocQuery query;
  query.point = &point;
  uint8_t flag = 0;
  EXPECT_EQ(bare.DoCommand(static_cast<uint32_t>(Cmd::kHitTestAnnoObj),
                           reinterpret_cast<uintptr_t>(&query), flag),
            1u);
  EXPECT_EQ(flag, 1);
}

// ---- Editing marks ----------------------------------------------------------------------------

TEST_F(DispatchFixture, EditingMarksGoOnTheObjectsAndOnlyTheLocalViewsHear) {
  auto first = Placed(kLocalUser, 1, {0, 0, 10, 10});
  auto second = Placed(kLocalUser, 2, {0, 0, 10, 10});
  auto selection = MakeAnnoRef<CAnnoObjs>();
  selection->AddObj(first.Get());
  selection->AddObj(second.Get());
  Forget();

  // The selection is a group that is not itself on the page; the mark is passed on to its members,
  // while the event carries the group.
  ASSERT_EQ(DoObj(Cmd::kBeginEditAnnoObj, selection.Get()), 0u);
  EXPECT_TRUE(first->IsEditing());
  EXPECT_TRUE(second->IsEditing());
  ASSERT_EQ(DoObj(Cmd::kEndEditAnnoObj, selection.Get()), 0u);
  EXPECT_FALSE(first->IsEditing());
  EXPECT_EQ(local.Kinds(), (Kinds{Kind::kBeginEditObj, Kind::kEndEditObj}));
  EXPECT_EQ(local.events[0].object, selection.Get());
  EXPECT_TRUE(remote.events.empty());

  // Without an object the answer is 1, and the local views hear of it all the same.
  EXPECT_EQ(DoObj(Cmd::kBeginEditAnnoObj, nullptr), 1u);
  EXPECT_EQ(DoObj(Cmd::kEndEditAnnoObj, nullptr), 1u);
  EXPECT_EQ(local.Kinds(), (Kinds{Kind::kBeginEditObj, Kind::kEndEditObj, Kind::kBeginEditObj,
                                  Kind::kEndEditObj}));
  EXPECT_EQ(local.events[2].object, nullptr);
  EXPECT_TRUE(remote.events.empty());
}

// The page-entry codes mark the entry on the page and leave the object passed in alone. Of the
// four codes, the begin and end pair tells the local views, while mark and unmark work silently,
// so four calls give two events.
TEST_F(DispatchFixture, PageEntryMarksFindTheEntryByOwnerAndId) {
  auto placed = Placed(kOtherUser, 5, {0, 0, 10, 10});
  // The tool's own copy: same owner and id, another object.
  auto copy = MakeObj(kOtherUser, 5);
  Forget();

  // These answer 1 whether or not the entry was found; the tools do not look.
  EXPECT_EQ(DoObj(Cmd::kBeginEditPageAnnoObj, copy.Get()), 1u);
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(placed->IsEditing());
  EXPECT_FALSE(copy->IsEditing());
  EXPECT_EQ(DoObj(Cmd::kUnmarkPageAnnoObj, copy.Get()), 1u);
  EXPECT_FALSE(placed->IsEditing());
  EXPECT_EQ(DoObj(Cmd::kMarkPageAnnoObj, copy.Get()), 1u);
  EXPECT_TRUE(placed->IsEditing());
  EXPECT_EQ(DoObj(Cmd::kEndEditPageAnnoObj, copy.Get()), 1u);
  EXPECT_FALSE(placed->IsEditing());
  EXPECT_EQ(local.Kinds(), (Kinds{Kind::kBeginEditPageObj, Kind::kEndEditPageObj}));
  EXPECT_TRUE(remote.events.empty());
}

// The text editor hides an object's text while it shows it: the page marks (17 to 20) set and
// clear bit 0 of the entry's frame flag word, the object marks (14, 15) leave it alone.
TEST_F(DispatchFixture, PageEntryMarksHideTheEntrysTextAndObjectMarksLeaveIt) {
  // The frame is checked next to the object because the two marks are separate: the page codes
  // change both, the object codes change the editing mark alone.
  auto placed = Placed(kOtherUser, 6, {0, 0, 10, 10});
  auto frame = anno_test::MakeFrame({u"typed"});
  placed->SetTextFrame(frame.Get());
  auto copy = MakeObj(kOtherUser, 6);
  Forget();

  DoObj(Cmd::kMarkPageAnnoObj, copy.Get());
  EXPECT_EQ(frame->Record().frame_value, 1);
  // Ends the editing mark on the object, but the frame stays marked until a page code clears it.
  DoObj(Cmd::kEndEditAnnoObj, placed.Get());
  EXPECT_FALSE(placed->IsEditing());
  EXPECT_TRUE(frame->IsMarked());
  DoObj(Cmd::kUnmarkPageAnnoObj, copy.Get());
  EXPECT_EQ(frame->Record().frame_value, 0);
  DoObj(Cmd::kBeginEditPageAnnoObj, copy.Get());
  EXPECT_TRUE(frame->IsMarked());
  // Placed between the page codes to show that the object mark does not get in the way: the frame
  // is still cleared by the kEndEditPageAnnoObj that follows.
  DoObj(Cmd::kBeginEditAnnoObj, placed.Get());
  DoObj(Cmd::kEndEditPageAnnoObj, copy.Get());
  EXPECT_FALSE(frame->IsMarked());
  // The frame still carries its text.
  EXPECT_TRUE(frame->CarriesText());
}

// ---- Arrows, transient objects, notices -------------------------------------------------------

TEST_F(DispatchFixture, ArrowsAreStampedShownAndRemoved) {
  // Made for another user, so the check below shows that adding an arrow stamps the local user on
  // it. Arrows are reported to the remote views but leave no history.
  auto arrow = MakeArrow(kOtherUser, 8);
  ASSERT_EQ(DoObj(Cmd::kAddArrowObj, arrow.Get()), 0u);
  EXPECT_EQ(arrow->OwnerUserId(), kLocalUser);
  EXPECT_EQ(doc.CurrentPage()->Arrows()->LiveCount(), 1u);
  ASSERT_EQ(DoObj(Cmd::kRemoveArrowObj, arrow.Get()), 0u);
  EXPECT_TRUE(arrow->IsRemoved());
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kAddArrow, Kind::kRemoveArrow}));
  EXPECT_EQ(DoObj(Cmd::kRemoveArrowObj, nullptr), 1u);
  EXPECT_FALSE(doc.CanUndo());
}

// The object is stamped and gets the current page as its observer, but goes into a collection of
// its own: the page's objects stay empty and there is nothing to undo.
TEST_F(DispatchFixture, ATransientObjectJoinsTheTransientCollectionAndEveryViewHears) {
  auto object = MakeObj(kOtherUser, 0x31);
  ASSERT_EQ(DoObj(Cmd::kAddTransientAnnoObj, object.Get()), 0u);
  EXPECT_EQ(object->OwnerUserId(), kLocalUser);
  EXPECT_EQ(object->Observer(), doc.CurrentPage());
  EXPECT_EQ(doc.CurrentPage()->Transient()->EntryCount(), 1u);
  EXPECT_EQ(doc.CurrentPage()->Objects()->EntryCount(), 0u);
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kAddTransientObj});
  EXPECT_EQ(remote.Kinds(), Kinds{Kind::kAddTransientObj});
  EXPECT_FALSE(doc.CanUndo());
}

// The argument is a user id, which comes out as user_id in the event. These two codes tell the
// local views alone; nothing goes to the remote side.
TEST_F(DispatchFixture, TheHostsNoticesReachTheLocalViewsWithTheUser) {
  EXPECT_EQ(Do(Cmd::kRemoveAllByHostNotice, kOtherUser), 0u);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Do(Cmd::kRestoreAllByHostNotice, kThirdUser), 0u);
  ASSERT_EQ(local.Kinds(),
            (Kinds{Kind::kRemoveAllObjByHostNotice, Kind::kRestoreAllObjByHostNotice}));
  EXPECT_EQ(local.events[0].user_id, kOtherUser);
  EXPECT_EQ(local.events[1].user_id, kThirdUser);
  EXPECT_TRUE(remote.events.empty());
}

// ---- Undo-state notification ------------------------------------------------------------------

TEST_F(DispatchFixture, EveryCodeTellsTheViewsAndUndoStateOnlyWhenItChanged) {
  auto object = MakeObj(kLocalUser, 0x41);
  DoObj(Cmd::kAddAnnoObj, object.Get());
  EXPECT_EQ(local.modified_calls, 1);
  // The pair is "can undo, can redo". It is sent when it differs from the last one, whereas the
  // modified call comes once for each DoCommand, even for a code that is not handled.
  EXPECT_EQ(local.undo_states, (std::vector<std::pair<bool, bool>>{{true, false}}));

  DoRaw(16);  // not handled, still told
  tagAnnoPoint point{0, 0};
  tagAnnoDocQuery query;
  query.point = &point;
  Do(Cmd::kHitTestAnnoObj, reinterpret_cast<uintptr_t>(&query));
  // One add, code 16 and one query make three calls. None of the last two changed the history, so
  // the list of undo states still has its one entry.
  EXPECT_EQ(local.modified_calls, 3);
  EXPECT_EQ(remote.modified_calls, 3);
  EXPECT_EQ(local.undo_states.size(), 1u);

  Do(Cmd::kUndo);
  EXPECT_EQ(local.undo_states.back(), (std::pair<bool, bool>{false, true}));
  EXPECT_EQ(local.modified_calls, 4);
}

TEST_F(DispatchFixture, AViewsNotificationResultIsOredIn) {
  // The notice itself answers 0, as the test of the host's notices shows, so the 1 expected here
  // can come from the view alone.
  local.event_result = 1;
  EXPECT_EQ(Do(Cmd::kRemoveAllByHostNotice, kOtherUser), 1u);
}

}  // namespace
