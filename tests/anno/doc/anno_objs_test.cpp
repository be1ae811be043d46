// Tests of the object group: flattening add, one member per (owner, id) key, removal and restore
// by object, by key and by owner with the live count, re-owning, drawing filters, bounds, the
// topmost hit and the id section.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_objs.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "tests/anno/doc/anno_obj_test_support.h"

namespace {

using anno_test::Bytes;
using anno_test::CTestObj;
using anno_test::MakeObj;
using anno_test::Serialized;
using anno_test::StreamBytes;

using ObjPtr = CAnnoRefPtr<CTestObj>;

// The order of the list becomes the drawing order. The result of AddObj is dropped, so a refused
// or replaced member does not show here; tests that care check the counts.
CAnnoRefPtr<CAnnoObjs> GroupOf(std::initializer_list<CAnnoObj*> members) {
  auto group = MakeAnnoRef<CAnnoObjs>();
  for (CAnnoObj* member : members) group->AddObj(member);
  return group;
}

// ---- Adding -----------------------------------------------------------------------------------

TEST(ObjsAdd, GroupArgumentIsFlattenedIntoItsMembers) {
  // Owner 7 and owner 8 both have an object with id 1, so the lookup further down depends on the
  // owner as well as the id.
  ObjPtr a = MakeObj(7, 1), b = MakeObj(7, 2), c = MakeObj(8, 1);
  auto temporary = GroupOf({a.Get(), b.Get(), c.Get()});
  // Marked on purpose, so that the check below can show that adding a group clears the removed
  // flag on the argument itself.
  temporary->SetRemovedFlag(1);
  auto page_group = MakeAnnoRef<CAnnoObjs>();
  EXPECT_EQ(page_group->AddObj(temporary.Get()), 0u);
  EXPECT_EQ(page_group->EntryCount(), 3u);
  EXPECT_EQ(page_group->LiveCount(), 3u);
  EXPECT_FALSE(temporary->IsRemoved());
  EXPECT_EQ(page_group->FindObj(8, 1), c.Get());
  // Flattening shares the members and does not move them: the temporary group still holds its
  // reference.
  EXPECT_EQ(a->RefCount(), 3u);  // the test, the temporary group, the page group
  // No entry may itself be a group, since the page group holds the members directly.
  for (const auto& entry : page_group->Entries()) EXPECT_EQ(entry.second->AsGroup(), nullptr);
}

TEST(ObjsAdd, RefusesNullAndItself) {
  auto group = MakeAnnoRef<CAnnoObjs>();
  EXPECT_EQ(group->AddObj(nullptr), 1u);
  // A group argument is flattened into its members, so a group added to itself would be walked
  // while it is being changed. It is refused instead.
  EXPECT_EQ(group->AddObj(group.Get()), 1u);
  EXPECT_EQ(group->EntryCount(), 0u);
}

TEST(ObjsAdd, MembersKeepInsertionOrder) {
  // The ids are neither rising nor falling, so an order sorted by id, 10, 20, 30, could not pass
  // for insertion order.
  ObjPtr a = MakeObj(1, 30), b = MakeObj(1, 10), c = MakeObj(1, 20);
  auto group = GroupOf({a.Get(), b.Get(), c.Get()});
  std::vector<uint32_t> ids;
  group->ForEachMember([&](CAnnoObj& member) { ids.push_back(member.GetObjId()); });
  EXPECT_EQ(ids, (std::vector<uint32_t>{30, 10, 20}));
}

TEST(ObjsAdd, ADuplicateKeyReplacesTheMemberInPlace) {
  // The copy is a different object with the same owner and id as the first, and that pair is what
  // the group goes by.
  ObjPtr first = MakeObj(7, 1), other = MakeObj(7, 2), copy = MakeObj(7, 1);
  auto group = GroupOf({first.Get(), other.Get()});
  EXPECT_EQ(group->AddObj(copy.Get()), 0u);
  EXPECT_EQ(group->EntryCount(), 2u);
  // One live member takes the place of another, so the live count must not rise along with the
  // add.
  EXPECT_EQ(group->LiveCount(), 2u);
  EXPECT_EQ(group->FindObj(7, 1), copy.Get());
  EXPECT_EQ(first->RefCount(), 1u);  // released by the group
  // The replacement takes over the old slot and is not appended, so the stacking on the page stays
  // as it was.
  EXPECT_EQ(group->Entries().begin()->second.Get(), copy.Get());  // the first drawing position

  // Nothing is left that an id-based removal cannot reach.
  uint32_t count = 0;
  // Removal by key has to reach the replacement. An old entry left behind under the same key would
  // stay live and still be drawn.
  group->RemoveObjById(7, 1, count);
  group->RemoveObjById(7, 2, count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(group->LiveCount(), 0u);
  group->Draw(nullptr);
  // The counters only grow, so a sum of 0 means that none of the three was drawn.
  EXPECT_EQ(copy->draw_calls + other->draw_calls + first->draw_calls, 0);
}

TEST(ObjsAdd, AddingARemovedMemberAgainRestoresIt) {
  ObjPtr a = MakeObj(7, 1);
  auto group = GroupOf({a.Get()});
  uint32_t count = 0;
  group->RemoveObj(a.Get(), count);
  ASSERT_EQ(group->LiveCount(), 0u);
  // Adding a member that is already there but marked as removed takes the mark off. The entry
  // count stays 1 and only the live count goes back up.
  EXPECT_EQ(group->AddObj(a.Get()), 0u);
  EXPECT_EQ(group->EntryCount(), 1u);
  EXPECT_EQ(group->LiveCount(), 1u);
  EXPECT_FALSE(a->IsRemoved());
}

TEST(ObjsAdd, BringToTopMovesTheMemberToTheEndOfTheDrawingOrder) {
  ObjPtr a = MakeObj(1, 1), b = MakeObj(1, 2), c = MakeObj(1, 3), stranger = MakeObj(9, 9);
  auto group = GroupOf({a.Get(), b.Get(), c.Get()});
  // The order goes from 1, 2, 3 to 2, 3, 1 here, and the next call makes it 2, 1, 3.
  EXPECT_EQ(group->BringToTop(a.Get()), 0u);
  EXPECT_EQ(group->BringToTop(c.Get()), 0u);
  std::vector<uint32_t> ids;
  group->ForEachMember([&](CAnnoObj& member) { ids.push_back(member.GetObjId()); });
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 1, 3}));
  // Moving a member must not break its lookup by key.
  EXPECT_EQ(group->FindObj(1, 1), a.Get());
  // Both an object outside the group and null give 1 and leave the counts alone.
  EXPECT_EQ(group->BringToTop(stranger.Get()), 1u);
  EXPECT_EQ(group->BringToTop(nullptr), 1u);
  EXPECT_EQ(group->EntryCount(), 3u);
  EXPECT_EQ(group->LiveCount(), 3u);
}

// ---- Removing and restoring -------------------------------------------------------------------

TEST(ObjsRemove, RemovingTwiceCountsOnceAndRestoringTwiceCountsOnce) {
  ObjPtr a = MakeObj(7, 1), b = MakeObj(7, 2);
  auto group = GroupOf({a.Get(), b.Get()});
  uint32_t count = 0;
  EXPECT_EQ(group->RemoveObj(a.Get(), count), 0u);
  // The second removal succeeds as well but adds nothing: count and the live count change only
  // when a live member becomes removed.
  EXPECT_EQ(group->RemoveObj(a.Get(), count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(group->LiveCount(), 1u);
  EXPECT_TRUE(a->IsRemoved());

  // The calls add to count and never reset it, so the caller has to clear it between measurements.
  count = 0;
  EXPECT_EQ(group->RestoreObj(a.Get(), count), 0u);
  EXPECT_EQ(group->RestoreObj(a.Get(), count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(group->LiveCount(), 2u);
  EXPECT_EQ(group->EntryCount(), 2u);  // removal never takes a member out
}

TEST(ObjsRemove, UnknownKeysAndNull) {
  ObjPtr a = MakeObj(7, 1), stranger = MakeObj(9, 9);
  auto group = GroupOf({a.Get()});
  uint32_t count = 0;
  EXPECT_EQ(group->RemoveObj(nullptr, count), 1u);
  EXPECT_EQ(group->RestoreObj(nullptr, count), 1u);
  // The two directions differ for an object the group does not hold. Removing it is already
  // achieved and gives 0, restoring it is impossible and gives 1; null is an error for both.
  EXPECT_EQ(group->RemoveObj(stranger.Get(), count), 0u);  // nothing to do
  EXPECT_EQ(group->RestoreObj(stranger.Get(), count), 1u);
  EXPECT_EQ(group->RemoveObjById(9, 9, count), 0u);
  EXPECT_EQ(group->RestoreObjById(9, 9, count), 1u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(group->LiveCount(), 1u);
}

TEST(ObjsRemove, ByIdMarksTheMemberOfThatKey) {
  // Same id under two owners, so a lookup by id alone could mark the wrong one.
  ObjPtr a = MakeObj(7, 1), b = MakeObj(8, 1);
  auto group = GroupOf({a.Get(), b.Get()});
  uint32_t count = 0;
  EXPECT_EQ(group->RemoveObjById(8, 1, count), 0u);
  EXPECT_TRUE(b->IsRemoved());
  EXPECT_FALSE(a->IsRemoved());
  EXPECT_EQ(group->RestoreObjById(8, 1, count), 0u);
  // One removal and one restore went into the same counter.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(group->LiveCount(), 2u);
}

TEST(ObjsRemove, ByOwnerMarksOnlyThatOwnersLiveMembers) {
  ObjPtr a = MakeObj(7, 1), b = MakeObj(7, 2), c = MakeObj(8, 3);
  auto group = GroupOf({a.Get(), b.Get(), c.Get()});
  uint32_t count = 0;
  // Marks one of the owner's two members beforehand, so that the removal by owner has a member it
  // must skip.
  group->RemoveObj(a.Get(), count);
  count = 0;
  EXPECT_EQ(group->RemoveObjsOfOwner(7, count), 0u);
  EXPECT_EQ(count, 1u);  // a was marked already
  EXPECT_TRUE(b->IsRemoved());
  EXPECT_FALSE(c->IsRemoved());
  EXPECT_EQ(group->LiveCount(), 1u);
}

TEST(ObjsRemove, TemporaryGroupOfTheSameSizeMarksOnlyItsOwnMembers) {
  // Both groups below have two members, so a shortcut that compared sizes would take the unrelated
  // group for the whole page.
  ObjPtr x = MakeObj(1, 1), y = MakeObj(1, 2), p = MakeObj(2, 1), q = MakeObj(2, 2);
  auto page_group = GroupOf({x.Get(), y.Get()});

  auto unrelated = GroupOf({p.Get(), q.Get()});
  uint32_t count = 0;
  // Neither p nor q belongs to the page group, which is no error when removing: the result is 0
  // and count stays 0.
  EXPECT_EQ(page_group->RemoveObj(unrelated.Get(), count), 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(page_group->LiveCount(), 2u);
  EXPECT_TRUE(unrelated->IsRemoved());  // the group argument itself is marked

  // A mixed group: x is on the page, p is not.
  auto half = GroupOf({x.Get(), p.Get()});
  EXPECT_EQ(page_group->RemoveObj(half.Get(), count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(x->IsRemoved());
  EXPECT_FALSE(y->IsRemoved());

  count = 0;
  // The result is 1 because of p, yet x has been restored. A failure here does not mean that
  // nothing was changed.
  EXPECT_EQ(page_group->RestoreObj(half.Get(), count), 1u);  // p is not a member
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(x->IsRemoved());
  // The mark on the argument group is cleared even though the call reported 1.
  EXPECT_FALSE(half->IsRemoved());
}

TEST(ObjsRemove, ClearDropsEveryMember) {
  // Declared before the group, so the flag outlives the object that writes to it on destruction.
  bool destroyed = false;
  auto group = MakeAnnoRef<CAnnoObjs>();
  {
    ObjPtr a = MakeObj(7, 1);
    a->WatchDestruction(&destroyed);
    // Once the scope closes, the group holds the last reference to a, which is what lets Clear
    // destroy it. b is still held by the test and survives.
    group->AddObj(a.Get());
  }
  ObjPtr b = MakeObj(7, 2);
  group->AddObj(b.Get());
  // The result is the number of entries dropped.
  EXPECT_EQ(group->Clear(), 2u);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(group->EntryCount(), 0u);
  EXPECT_EQ(group->LiveCount(), 0u);
  EXPECT_EQ(group->FindObj(7, 2), nullptr);
}

// ---- Owner changes ----------------------------------------------------------------------------

TEST(ObjsOwner, SetOwnerReownsAndReindexesEveryMember) {
  ObjPtr a = MakeObj(7, 0x00000001), b = MakeObj(7, 0x00000002);
  auto group = GroupOf({a.Get(), b.Get()});
  // The author bits start at bit 10 in the owner value and at bit 18 in the object id, so 3 << 10
  // in the owner turns up as 3 << 18 in the ids.
  const uint32_t owner = 3u << 10;  // author bits 3
  EXPECT_EQ(group->SetOwner(owner, 4, 5), 0u);
  // The low part of the id is kept: 0x00000001 becomes 0x000C0001.
  const uint32_t new_a = (3u << 18) | 1;
  EXPECT_EQ(a->GetObjId(), new_a);
  EXPECT_EQ(a->OwnerUserId(), owner);
  EXPECT_EQ(group->FindObj(owner, new_a), a.Get());
  // The old key must stop working, or a lookup could find a member under an owner it no longer
  // has.
  EXPECT_EQ(group->FindObj(7, 1), nullptr);
  uint32_t count = 0;
  // Removing by object also goes through the new key, so this fails if the index was not rebuilt
  // for b.
  EXPECT_EQ(group->RemoveObj(b.Get(), count), 0u);
  EXPECT_EQ(count, 1u);
}

TEST(ObjsOwner, MembersThatCollideAfterReowningAreReported) {
  // Same serial, different authors: one id once both carry the new owner's bits.
  ObjPtr a = MakeObj(7, (1u << 18) | 5), b = MakeObj(7, (2u << 18) | 5);
  auto group = GroupOf({a.Get(), b.Get()});
  EXPECT_EQ(group->SetOwner(1u << 10, 0, 0), 1u);
  // Neither member is dropped in the collision. The key goes on to answer the one that was added
  // first, and the result of 1 is the caller's only sign.
  EXPECT_EQ(group->EntryCount(), 2u);
  EXPECT_EQ(group->FindObj(1u << 10, (1u << 18) | 5), a.Get());
}

// ---- Drawing, bounds, hits --------------------------------------------------------------------

TEST(ObjsDraw, DrawFiltersByStateButAlwaysDrawsWindowArrows) {
  ObjPtr plain = MakeObj(1, 1), editing = MakeObj(1, 2), removed = MakeObj(1, 3);
  ObjPtr window_arrow = MakeObj(1, 4, AnnoObjKind::kWindowArrow);
  auto group = GroupOf({plain.Get(), editing.Get(), removed.Get(), window_arrow.Get()});
  uint32_t count = 0;
  group->RemoveObj(removed.Get(), count);
  // Marked as removed like the plain object before it, so the two differ only in kind when the
  // draws are counted.
  group->RemoveObj(window_arrow.Get(), count);
  CAnnoObjs::SetEditingMark(editing.Get(), true);

  group->Draw(nullptr);
  EXPECT_EQ(plain->draw_calls, 1);
  // Draw leaves out a member that is being edited; DrawForEdit below includes it.
  EXPECT_EQ(editing->draw_calls, 0);
  EXPECT_EQ(removed->draw_calls, 0);
  EXPECT_EQ(window_arrow->draw_calls, 1);

  // The counters are not reset between calls. The edited member had 0 after Draw, so 1 now comes
  // from this call.
  group->DrawForEdit(nullptr);
  EXPECT_EQ(editing->draw_calls, 1);
  EXPECT_EQ(removed->draw_calls, 0);

  // DrawAll is the one of the three calls that also draws the removed plain member.
  group->DrawAll(nullptr);
  EXPECT_EQ(removed->draw_calls, 1);
}

TEST(ObjsDraw, EditingMarksByObjectAndByKey) {
  ObjPtr a = MakeObj(1, 1), b = MakeObj(1, 2), stranger = MakeObj(5, 5);
  auto group = GroupOf({a.Get(), b.Get()});
  auto selection = GroupOf({a.Get(), b.Get()});
  // Given a group, the call marks the members and the group itself.
  EXPECT_EQ(CAnnoObjs::SetEditingMark(selection.Get(), true), 0u);
  EXPECT_TRUE(a->IsEditing() && b->IsEditing() && selection->IsEditing());
  EXPECT_EQ(CAnnoObjs::SetEditingMark(nullptr, true), 1u);

  // By key: a copy with the same key reaches the member.
  ObjPtr copy_of_a = MakeObj(1, 1);
  // The member is found by owner and id, so an object that was never added can stand for it. The
  // mark is then set on both the member and the argument.
  EXPECT_EQ(group->SetEditingMarkById(copy_of_a.Get(), false), 0u);
  EXPECT_FALSE(a->IsEditing());
  EXPECT_FALSE(copy_of_a->IsEditing());
  EXPECT_EQ(group->SetEditingMarkById(stranger.Get(), true), 1u);
  // The unknown object makes the result 1, but b is still unmarked. The temporary group lives
  // until the end of this statement, so passing its raw pointer is fine.
  EXPECT_EQ(group->SetEditingMarkById(GroupOf({b.Get(), stranger.Get()}).Get(), false), 1u);
  EXPECT_FALSE(b->IsEditing());
}

TEST(ObjsDraw, AMarkByKeyAlsoMarksTheMembersTextFrame) {
  ObjPtr a = MakeObj(1, 1);
  auto frame = anno_test::MakeFrame({u"typed"});
  frame->MutableRecord().frame_value = 6;  // other bits of the flag word stay
  a->SetTextFrame(frame.Get());
  auto group = GroupOf({a.Get()});
  // The copy has been given no text frame, so the mark seen on the frame must have come through
  // the member found by key.
  ObjPtr copy_of_a = MakeObj(1, 1);
  EXPECT_EQ(group->SetEditingMarkById(copy_of_a.Get(), true), 0u);
  EXPECT_TRUE(frame->IsMarked());
  // The mark is the lowest bit: 6 | 1 = 7, and clearing it gives 6 again.
  EXPECT_EQ(frame->Record().frame_value, 7);
  EXPECT_EQ(group->SetEditingMarkById(copy_of_a.Get(), false), 0u);
  EXPECT_FALSE(frame->IsMarked());
  EXPECT_EQ(frame->Record().frame_value, 6);
}

TEST(ObjsBounds, UnionsOfLiveMembersOnly) {
  ObjPtr a = MakeObj(1, 1), b = MakeObj(1, 2), c = MakeObj(1, 3);
  // The three rectangles are, in order, the local bounds, the selection rectangle and the full
  // bounds. Each differs, so a union taken over the wrong one would be noticed.
  a->SetRects({0, 0, 10, 10}, {1, 1, 11, 11}, {-1, -1, 12, 12});
  b->SetRects({20, 5, 30, 8}, {21, 6, 31, 9}, {19, 4, 32, 10});
  // Large enough to swallow both others, so the unions below come out wrong if the removed member
  // is counted.
  c->SetRects({-100, -100, 100, 100});
  auto group = GroupOf({a.Get(), b.Get(), c.Get()});
  uint32_t count = 0;
  group->RemoveObj(c.Get(), count);

  group->RecomputeBounds();
  // The smaller left and top and the larger right and bottom win: (0, 0, 10, 10) with (20, 5, 30,
  // 8) gives (0, 0, 30, 10).
  EXPECT_PRED2(RectsEqual, group->GetLocalBounds(), (tagAnnoRect{0, 0, 30, 10}));
  EXPECT_PRED2(RectsEqual, group->GetSelectionRect(), (tagAnnoRect{1, 1, 31, 11}));
  EXPECT_PRED2(RectsEqual, group->GetBounds(0), (tagAnnoRect{-1, -1, 32, 12}));
  EXPECT_FALSE(group->HitTestPoint({5, 5}));  // groups are tested member by member

  auto empty = MakeAnnoRef<CAnnoObjs>();
  // With no members the union stays the empty rectangle.
  empty->RecomputeBounds();
  EXPECT_PRED2(RectsEqual, empty->GetBounds(0), (kAnnoEmptyRect));
}

TEST(ObjsBounds, UpdateBoundsReachesLiveMembers) {
  ObjPtr a = MakeObj(1, 1), b = MakeObj(1, 2);
  auto group = GroupOf({a.Get(), b.Get()});
  uint32_t count = 0;
  // Removed before the updates, so b's two counters must stay at 0.
  group->RemoveObj(b.Get(), count);
  group->UpdateBounds();
  group->UpdateGeometry();
  EXPECT_EQ(a->update_bounds_calls, 1);
  EXPECT_EQ(a->update_geometry_calls, 1);
  EXPECT_EQ(b->update_bounds_calls + b->update_geometry_calls, 0);
}

TEST(ObjsHit, TopmostRectAnswersTheLastAddedLiveMember) {
  ObjPtr lower = MakeObj(1, 1), upper = MakeObj(1, 2);
  lower->SetRects({0, 0, 50, 50});
  upper->SetRects({25, 25, 75, 75});
  auto group = GroupOf({lower.Get(), upper.Get()});

  // The probe lies inside both rectangles, so the order of the members decides the answer.
  auto hit = group->HitTestTopmostRect({30, 30, 31, 31});
  ASSERT_TRUE(hit);
  // The answer comes wrapped in a new group that the caller alone owns, not as the bare member.
  EXPECT_EQ(hit->RefCount(), 1u);
  EXPECT_EQ(hit->GetSingleObject(), upper.Get());

  uint32_t count = 0;
  group->RemoveObj(upper.Get(), count);
  EXPECT_EQ(group->HitTestTopmostRect({30, 30, 31, 31})->GetSingleObject(), lower.Get());
  // A miss is an empty group and not null, so callers have to look at the entry count.
  EXPECT_EQ(group->HitTestTopmostRect({90, 90, 95, 95})->EntryCount(), 0u);
}

TEST(ObjsHit, HitTestPartAsksLiveMembersLowestFirst) {
  ObjPtr lower = MakeObj(1, 1), upper = MakeObj(1, 2);
  lower->SetRects({0, 0, 100, 100});
  upper->SetRects({50, 50, 150, 150});
  auto group = GroupOf({lower.Get(), upper.Get()});
  tagAnnoPoint anchor{};
  // The point is the lower member's bottom right corner and also lies inside the upper one. The
  // corner wins because this test goes from the lowest member up, unlike HitTestTopmostRect.
  EXPECT_EQ(group->HitTestPart({100, 100}, &anchor), CAnnoObj::kPartBottomRight);
  uint32_t count = 0;
  group->RemoveObj(lower.Get(), count);
  // With the lower member removed, the same point falls in the body of the upper one.
  EXPECT_EQ(group->HitTestPart({100, 100}, &anchor), CAnnoObj::kPartBody);
  EXPECT_EQ(group->HitTestPart({500, 500}, &anchor), CAnnoObj::kPartNone);
}

TEST(ObjsMisc, SingleObjectLineWidthAndObservers) {
  struct Observer : CAnnoObjObserver {
    uint32_t OnObjChanged(uint32_t, CAnnoObj*) override { return 0; }
  } observer, elsewhere;
  ObjPtr a = MakeObj(1, 1), b = MakeObj(1, 2);
  a->SetLineFormat(anno_test::MakeLine(4, 0, 1.0f).Get());
  b->SetLineFormat(anno_test::MakeLine(9, 0, 1.0f).Get());

  auto one = GroupOf({a.Get()});
  uint32_t count = 0;
  one->RemoveObj(a.Get(), count);
  EXPECT_EQ(one->GetSingleObject(), a.Get());  // removed or not

  auto two = GroupOf({a.Get(), b.Get()});
  // With more than one member there is no single object, and the answer is null.
  EXPECT_EQ(two->GetSingleObject(), nullptr);
  // The members have widths 4 and 9, and the group answers 9. A group without members answers 0.
  EXPECT_EQ(two->GetLineWidth(), 9.0f);
  EXPECT_EQ(MakeAnnoRef<CAnnoObjs>()->GetLineWidth(), 0.0f);

  two->AttachObserver(&observer);
  EXPECT_EQ(a->Observer(), &observer);
  b->SetObserver(&elsewhere);  // attached to another holder since
  // Clears the observer only where it is still the one passed in; b has a different one by now and
  // keeps it.
  two->DetachObserver(&observer);
  EXPECT_EQ(a->Observer(), nullptr);
  EXPECT_EQ(b->Observer(), &elsewhere);
}

// ---- Serialisation ----------------------------------------------------------------------------

TEST(ObjsWire, IdSectionIsTheCountAndTheIdsInOrder) {
  ObjPtr a = MakeObj(1, 0x00040001), b = MakeObj(1, 0x00080002);
  auto group = GroupOf({a.Get(), b.Get()});
  CAnnoBuf stream;
  ASSERT_EQ(group->SerializeId(stream), 0u);
  // Four bytes for the count and four per id, low byte first, 12 in all. The owner is not part of
  // this section.
  EXPECT_EQ(StreamBytes(stream), (Bytes{0x02, 0x00, 0x00, 0x00,    // count 2
                                        0x01, 0x00, 0x04, 0x00,    // first id
                                        0x02, 0x00, 0x08, 0x00}));  // second id

  CAnnoBuf empty_stream;
  // An empty group still writes its count, so a reader finds four zero bytes and not an empty
  // section.
  ASSERT_EQ(MakeAnnoRef<CAnnoObjs>()->SerializeId(empty_stream), 0u);
  EXPECT_EQ(StreamBytes(empty_stream), (Bytes{0x00, 0x00, 0x00, 0x00}));

  CAnnoBuf full;
  full.SetPosition(CAnnoBuf::kMaxStreamEnd);
  EXPECT_EQ(group->SerializeId(full), 1u);
}

TEST(ObjsWire, MembersAreWrittenOneAfterAnotherAndReadBackInOrder) {
  ObjPtr a = MakeObj(1, 0x11), b = MakeObj(1, 0x22);
  b->SetLineFormat(anno_test::MakeLine(3, 0x010203, 1.0f).Get());
  auto group = GroupOf({a.Get(), b.Get()});
  const Bytes bytes = Serialized(*group);
  // There is no count or frame around the members: the group's bytes are exactly theirs, joined in
  // drawing order.
  EXPECT_EQ(bytes, anno_test::Concat({Serialized(*a), Serialized(*b)}));

  // As the stream has no count, the reading group must already hold as many members as were
  // written. Their ids 0 and 1 differ because a second member with the same key would replace the
  // first.
  ObjPtr ra = anno_test::MakeObj(0, 0), rb = anno_test::MakeObj(0, 1);
  auto read = GroupOf({ra.Get(), rb.Get()});
  CAnnoBuf stream = anno_test::StreamOf(bytes);
  ASSERT_EQ(read->Deserialize(stream), 0u);
  // The provisional ids give way to those in the stream, matched by position and not by key.
  EXPECT_EQ(ra->GetObjId(), 0x11u);
  EXPECT_EQ(rb->LineFormat()->Record().color_line.color, 0x010203u);
  EXPECT_EQ(Serialized(*read), bytes);
}

}  // namespace
