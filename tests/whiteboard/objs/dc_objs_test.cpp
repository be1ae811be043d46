// The drawable collection: adding members, moving them together on their page, drawing them,
// and the answers it combines from its members: bounds, outlines, restrictions, colour, the
// gesture, the search by id, the outermost groups and connected lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "tests/whiteboard/objs/dc_objs_fake_member.h"
#include "render/anno_layer_draw_session.h"
#include "whiteboard/objs/dc_obj_accessors.h"

namespace dc_obj_test {
namespace {

using DCObjsTest = DCObjTest;

// A collection is never stored as a member: its own members take its place in order, through two
// levels here. A null adds no entry, while a repeated drawable does.
TEST_F(DCObjsTest, AddingSplicesCollectionsAndKeepsRepeats) {
  auto a = Wrap(MakeObj(1, kBox));
  auto b = Wrap(MakeObj(1, kBox));
  auto c = Wrap(MakeObj(1, kBox));
  auto inner = std::make_shared<CDCObjs>();
  inner->Add(b);
  inner->Add(c);
  auto nested = std::make_shared<CDCObjs>();
  nested->Add(inner);

  CDCObjs objs;
  objs.Add(a);
  objs.Add(nullptr);
  objs.Add(nested);
  objs.Add(a);
  EXPECT_EQ(objs.Members(), (std::vector<std::shared_ptr<CDCObj>>{a, b, c, a}));
  EXPECT_TRUE(objs.IsMultiple());
  // With several members there is no single data object to speak for, so the collection answers
  // the reserved id and a null object.
  EXPECT_EQ(objs.GetObjID(), kDCNoObjId);
  EXPECT_EQ(objs.GetWBObj(), nullptr);
}

TEST_F(DCObjsTest, AddingACollectionToItselfDoublesItsMembers) {
  auto a = Wrap(MakeObj(1, kBox));
  auto b = Wrap(MakeObj(1, kBox));
  auto objs = std::make_shared<CDCObjs>();
  objs->Add(a);
  objs->Add(b);
  // Source and target are the same list here. The members to append have to be settled before
  // appending starts, or the walk would chase its own additions; two members become exactly four.
  objs->Add(objs);
  EXPECT_EQ(objs->Members(), (std::vector<std::shared_ptr<CDCObj>>{a, b, a, b}));
}

TEST_F(DCObjsTest, MembersMoveTogetherOnTheirPage) {
  auto a = AddShape();
  auto b = AddShape();
  auto c = AddShape();
  auto d = AddShape();
  const uint64_t ia = ObjId(a), ib = ObjId(b), ic = ObjId(c), id = ObjId(d);
  auto objs = MakeDCObjs({a, b});
  // The list runs from back to front. The block {a, b} keeps its inner order throughout: to the
  // front gives c d a b, one step back passes d for c a b d, to the back gives a b c d, and one
  // step forward passes c for c a b d again.
  EXPECT_EQ(objs->MoveToFront(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, id, ia, ib}));
  EXPECT_EQ(objs->MoveBackward(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, ia, ib, id}));
  EXPECT_EQ(objs->MoveToBack(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ia, ib, ic, id}));
  EXPECT_EQ(objs->MoveForward(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, ia, ib, id}));
  // A single member's page is the collection's.
  EXPECT_EQ(MakeDCObjs({d})->MoveToBack(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{id, ic, ia, ib}));
}

TEST_F(DCObjsTest, MembersOnTwoPagesOrNoneDoNotMove) {
  auto a = AddShape();
  auto elsewhere = AddObj(1, kBox, AddPage());
  const auto before = ZOrder();
  // Three ways to lack a common page: members on different pages, one member on no page, and no
  // members at all. Each move must answer 1 and leave the order untouched, including for the
  // member that does have a page.
  for (auto objs :
       {MakeDCObjs({a, elsewhere}), MakeDCObjs({a, MakeObj(1, kBox)}), MakeDCObjs({})}) {
    EXPECT_EQ(objs->MoveForward(), 1u);
    EXPECT_EQ(objs->MoveToFront(), 1u);
    EXPECT_EQ(objs->MoveBackward(), 1u);
    EXPECT_EQ(objs->MoveToBack(), 1u);
  }
  EXPECT_EQ(ZOrder(), before);
}

TEST_F(DCObjsTest, DrawingSkipsFlaggedMembersAndThoseInALocalTransform) {
  RecordingDCObjMaker maker;
  // The scope has to be in place before MakeDCObjs, since the drawables made there are the ones
  // that write to the recording maker's journal. The maker is declared first so that it outlives
  // the scope.
  ScopedDCObjMaker scope(&maker);
  auto drawn = AddShape();
  auto flagged = AddShape();
  auto moving = AddShape();
  Element(flagged).UpdateUint32Attr(wbsdk::data::WBAttr::kFlags, 2, false);
  moving->SetSelectState(2, false);
  auto objs = MakeDCObjs({drawn, flagged, moving});
  // Skipping is not a failure: the result is 0 although two of the three members are left out.
  EXPECT_EQ(objs->DrawWithDecorations(UnusedDrawSession(), false, nullptr), 0u);
  EXPECT_EQ(maker.journal, (std::vector<uint64_t>{ObjId(drawn)}));
  EXPECT_EQ(CDCObjs().DrawWithDecorations(UnusedDrawSession(), false, nullptr), 0u);
}

// Members whose answers the test sets.
class DCObjsCombineTest : public DCObjTest {
 protected:
  // All fakes write to the fixture's one journal, so a test can compare the order of calls across
  // members. A fake made without a data object has none to carry flags.
  std::shared_ptr<FakeMember> Fake(FakeAnswers answers,
                                   std::shared_ptr<wbsdk::data::IWBObj> obj = nullptr) {
    return std::make_shared<FakeMember>(std::move(answers), &journal, std::move(obj));
  }
  // The geometry of S (100x60 about (100, 100), stroke 2) moved right by dx.
  static FakeAnswers LikeS(const std::string& name, float dx = 0) {
    // Rectangles take the whole-number shift and outlines the float one, so dx should be a whole
    // number or the two would disagree. Unshifted, the box spans 50 to 150 across, the transformed
    // bounds 49 to 151, the selection 47 to 153 and the decoration 15 to 185.
    const int32_t d = static_cast<int32_t>(dx);
    FakeAnswers s;
    s.name = name;
    s.invalidate = {47 + d, 67, 153 + d, 133};
    s.selection = {47 + d, 67, 153 + d, 133};
    s.decoration = {15 + d, 35, 185 + d, 165};
    s.transformed = {49 + d, 69, 151 + d, 131};
    s.outline = BoxOutline(47 + dx, 67, 153 + dx, 133);
    s.oriented = BoxOutline(50 + dx, 70, 150 + dx, 130);
    return s;
  }
  // A data object whose element carries flag value 2 (left out of drawing and outlines).
  std::shared_ptr<wbsdk::data::IWBObj> FlaggedObj() {
    auto obj = MakeObj(1, kBox);
    Element(obj).UpdateUint32Attr(wbsdk::data::WBAttr::kFlags, 2, false);
    return obj;
  }
  // Takes finished drawables rather than data objects, so fakes go in directly without passing
  // through the maker.
  static std::shared_ptr<CDCObjs> Collect(std::initializer_list<std::shared_ptr<CDCObj>> members) {
    auto objs = std::make_shared<CDCObjs>();
    for (const auto& member : members) objs->Add(member);
    return objs;
  }
  using Points = dc_obj_test::Points;
  using Rect = dc_obj_test::Rect;

  std::vector<std::string> journal;
};

TEST_F(DCObjsCombineTest, AnEmptyCollectionAnswersNeutrally) {
  CDCObjs objs;
  uint32_t colour = 7;
  // The 7 is a marker: with no common colour the call answers 1 and must leave the caller's
  // variable alone. SetColor, by contrast, answers 0, as no member reports an error.
  EXPECT_EQ(objs.GetColor(&colour), 1u);
  EXPECT_EQ(colour, 7u);
  EXPECT_EQ(objs.SetColor(0x00A0B0C0), 0u);
  EXPECT_FALSE(objs.HasData());
  EXPECT_FALSE(objs.IsMultiple());
  EXPECT_EQ(objs.GetObjType(), 0u);
  EXPECT_EQ(RectOf(objs.GetTransformedBounds()), RectOf(kDCEmptyRect));
  EXPECT_EQ(RectOf(objs.GetInvalidateBounds()), RectOf(kDCEmptyRect));
  EXPECT_EQ(objs.UsesFallbackImage(), 0u);
  // With no members every handle counts as hidden, while the yes-or-no answers below fall to
  // whatever holds when no member objects.
  EXPECT_EQ(objs.GetHiddenHandleMask(), 0xFFu);
  EXPECT_TRUE(objs.HasRotateHandle());
  EXPECT_TRUE(objs.AreMembersSupported());
  EXPECT_FALSE(objs.KeepsAspectRatio());
  EXPECT_EQ(objs.GetOutermostGroup(), nullptr);
  EXPECT_TRUE(objs.GetConnectedLines().empty());
  // Asking for the reserved id must not match, even though a collection of several members gives
  // that same id as its own.
  EXPECT_FALSE(objs.HasObjID(kDCNoObjId));
  EXPECT_EQ(objs.GetRotationAngle(), 0.0f);
  const tagAnnoRectF box = objs.GetBoundsRect();
  EXPECT_EQ((std::array{box.left, box.top, box.right, box.bottom}), (std::array{0.f, 0.f, 0.f, 0.f}));
}

TEST_F(DCObjsCombineTest, OneMemberIsNeitherGrownNorMultiple) {
  FakeAnswers s = LikeS("s");
  s.type = 6;
  auto objs = Collect({Fake(s)});
  // A lone member's type, here 6, shows through; with two members the type is 0.
  EXPECT_EQ(objs->GetObjType(), 6u);
  EXPECT_FALSE(objs->IsMultiple());
  EXPECT_EQ(RectOf(objs->GetInvalidateBounds()), (Rect{47, 67, 153, 133}));
  EXPECT_EQ(RectOf(objs->GetDecorationBounds()), (Rect{15, 35, 185, 165}));
  // The padding applies from two members up, so the single member's outline comes back point for
  // point.
  EXPECT_EQ(PointsOf(objs->GetPaddedOutline()), PointsOf(s.outline));
  EXPECT_TRUE(objs->GetPaddedOutline().closed);
}

TEST_F(DCObjsCombineTest, TwoMembersGrowTheirUnion) {
  // Two S, the second centred at (250, 100).
  auto objs = Collect({Fake(LikeS("a")), Fake(LikeS("b", 150))});
  EXPECT_TRUE(objs->IsMultiple());
  EXPECT_EQ(objs->GetObjType(), 0u);
  // The union of 47..153 and 197..303 is 47..303 across and 67..133 down. Growing by 14 gives
  // 33..317 and 53..147, whole numbers that enclose the outline grown by 13.5.
  EXPECT_EQ(RectOf(objs->GetInvalidateBounds()), (Rect{33, 53, 317, 147}));
  // Grown by 30, the larger of 30 and the scaled 13.5.
  EXPECT_EQ(RectOf(objs->GetDecorationBounds()), (Rect{-15, 5, 365, 195}));
  // The transformed bounds are the plain union, 49 to 301 across, with no growth; the same holds
  // for the oriented bounds below.
  EXPECT_EQ(RectOf(objs->GetTransformedBounds()), (Rect{49, 69, 301, 131}));
  // The selection union 47..303 by 67..133 moved out by 13.5 on each side: 47 - 13.5 = 33.5 and
  // 303 + 13.5 = 316.5.
  const Points padded{{33.5f, 53.5f}, {316.5f, 53.5f}, {316.5f, 146.5f}, {33.5f, 146.5f}};
  EXPECT_EQ(PointsOf(objs->GetPaddedOutline()), padded);
  EXPECT_EQ(PointsOf(objs->GetSelectionOutline()), padded);
  EXPECT_EQ(PointsOf(objs->GetTransformedOrientedBounds()), PointsOf(BoxOutline(50, 70, 300, 130)));
}

TEST_F(DCObjsCombineTest, ATurnedMemberRedrawsItsSelectionBounds) {
  FakeAnswers turned = LikeS("t");
  turned.rotated = true;
  turned.selection = {40, 60, 160, 140};
  // The selection rectangle is set wider than the invalidate rectangle 47..153, so the result
  // shows which one was used. A turned member is bounded by its selection bounds.
  EXPECT_EQ(RectOf(Collect({Fake(turned)})->GetInvalidateBounds()), (Rect{40, 60, 160, 140}));
}

TEST_F(DCObjsCombineTest, AFlaggedMemberCountsButIsNeitherDrawnNorBounded) {
  FakeAnswers hidden = LikeS("hidden", 150);
  hidden.renderable = false;
  auto objs = Collect({Fake(LikeS("a")), Fake(hidden, FlaggedObj())});
  // The union is the visible member's, grown as for two.
  EXPECT_EQ(RectOf(objs->GetInvalidateBounds()), (Rect{33, 53, 167, 147}));
  EXPECT_EQ(RectOf(objs->GetDecorationBounds()), (Rect{-15, 5, 215, 195}));
  EXPECT_EQ(PointsOf(objs->GetPaddedOutline()),
            (Points{{33.5f, 53.5f}, {166.5f, 53.5f}, {166.5f, 146.5f}, {33.5f, 146.5f}}));
  EXPECT_EQ(PointsOf(objs->GetTransformedOrientedBounds()), PointsOf(BoxOutline(50, 70, 150, 130)));
  // The transformed bounds take every member.
  EXPECT_EQ(RectOf(objs->GetTransformedBounds()), (Rect{49, 69, 301, 131}));
  // Not renderable but flagged: the rotate handle stays, the members are not all supported.
  EXPECT_TRUE(objs->HasRotateHandle());
  EXPECT_FALSE(objs->AreMembersSupported());

  // The fakes ignore the session they are handed, so one over a null device context is enough for
  // their draws.
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  objs->DrawWithDecorations(session, false, nullptr);
  objs->DrawInteractive(session, false, nullptr, false);
  // Both calls draw member a without marks: the hidden member still makes this a selection of two,
  // so a does not draw its own marks.
  EXPECT_EQ(journal, (std::vector<std::string>{"a: draw", "a: draw"}));
}

TEST_F(DCObjsCombineTest, GrowingSaturatesAtTheEndsOfTheRange) {
  FakeAnswers huge;
  // Only 3 units are left before each end of the 32-bit range, less than the growth for two
  // members. Each edge must stop at the limit, because wrapping would turn the rectangle inside
  // out.
  huge.invalidate = {INT32_MIN + 3, INT32_MIN + 3, INT32_MAX - 3, INT32_MAX - 3};
  huge.decoration = huge.invalidate;
  auto objs = Collect({Fake(huge), Fake(huge)});
  const tagAnnoRect whole{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_EQ(RectOf(objs->GetInvalidateBounds()), RectOf(whole));
  EXPECT_EQ(RectOf(objs->GetDecorationBounds()), RectOf(whole));
}

TEST_F(DCObjsCombineTest, RestrictionsAndHiddenHandlesFollowTheMemberKinds) {
  auto shape = AddShape();
  // Real lines are needed here because being attached is read from the line's data; the fakes
  // stand in for the other kinds.
  auto attached_line = [&] {
    auto line = AddLine();
    line->QueryLine()->SetStartObj(shape);
    return Wrap(line);
  };
  auto loose_line = [&] { return Wrap(AddLine()); };
  auto fake = [&](uint32_t type, uint32_t fallback, uint32_t mask, bool rotated = false) {
    FakeAnswers a;
    a.type = type;
    a.fallback = fallback;
    a.mask = mask;
    a.rotated = rotated;
    return std::static_pointer_cast<CDCObj>(Fake(a));
  };
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<CDCObj>> members;
    uint32_t fallback;
    uint32_t mask;
  };
  // In these cases a fallback member contributes 1 to the first answer and a turned one 2, with
  // 0xAA for the mask. A turned scribble among two thus gives 1 | 2 = 3 and 0x0F | 0xAA = 0xAF.
  // Unturned and not alone, the scribble is passed over, so only the other member's 0x30 remains.
  const Case cases[] = {
      {"only lines attached at an end", {attached_line(), attached_line()}, 0, 0xFF},
      {"a loose line among them", {attached_line(), loose_line()}, 0, 0},
      {"a turned member", {fake(1, 0, 0, true), fake(1, 0, 0)}, 2, 0xAA},
      {"an unturned scribble among two", {fake(6, 1, 0x0F), fake(1, 0, 0x30)}, 0, 0x30},
      {"a scribble alone", {fake(6, 1, 0x0F)}, 1, 0x0F},
      {"a turned scribble among two", {fake(6, 1, 0x0F, true), fake(1, 0, 0)}, 3, 0xAF},
      {"type 2 that is no connector is passed over", {fake(2, 1, 0x0F), attached_line()}, 0, 0xFF},
      {"a fallback member", {fake(1, 1, 0xFF), fake(3, 0, 0)}, 1, 0xFF},
  };
  for (const Case& c : cases) {
    CDCObjs objs;
    for (const auto& member : c.members) objs.Add(member);
    EXPECT_EQ(objs.UsesFallbackImage(), c.fallback) << c.name;
    EXPECT_EQ(objs.GetHiddenHandleMask(), c.mask) << c.name;
  }
}

TEST_F(DCObjsCombineTest, TheCommonColourOrNone) {
  FakeAnswers red;
  red.colour = 0xFFFF0000;
  FakeAnswers other = red;
  // The whole 32-bit value is compared, so colours that look alike but differ in alpha are not
  // common.
  other.colour = 0xFEFF0000;  // differs in one bit of alpha only
  FakeAnswers colourless;
  colourless.colour_result = 1;
  struct Case {
    const char* name;
    std::vector<FakeAnswers> members;
    uint32_t result;
  };
  const Case cases[] = {
      {"same colour", {red, red}, 0},
      {"any bit differs", {red, other}, 1},
      {"a member without one colour", {red, colourless}, 1},
  };
  for (const Case& c : cases) {
    CDCObjs objs;
    for (const auto& member : c.members) objs.Add(Fake(member));
    uint32_t colour = 0;
    EXPECT_EQ(objs.GetColor(&colour), c.result) << c.name;
    // The colour is meaningful when the result is 0; for a refusal the result alone is checked.
    if (c.result == 0) {
      EXPECT_EQ(colour, 0xFFFF0000u) << c.name;
    }
  }
}

TEST_F(DCObjsCombineTest, FanOutsReachEveryMemberAndOrTheirResults) {
  FakeAnswers fails = LikeS("b");
  fails.result = 1;
  auto objs = Collect({Fake(LikeS("a")), Fake(fails)});
  // Member a answers 0 and b answers 1, so the combined result is 0 | 1 = 1. The journal shows one
  // operation passing through both members in order before the next begins.
  EXPECT_EQ(objs->SetColor(0x00112233), 1u);
  objs->SetLocalState(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"a: colour", "b: colour", "a: state 2",
                                               "b: state 2"}));
}

TEST_F(DCObjsCombineTest, KeepingTheAspectAndTheRotateHandle) {
  FakeAnswers plain;
  FakeAnswers turned;
  turned.rotated = true;
  FakeAnswers keeps;
  keeps.keeps_aspect = true;
  FakeAnswers fallback;
  // This fake is not renderable and has no flagged data object, so it costs the selection its
  // rotate handle. A member left out by its flag does not.
  fallback.renderable = false;
  EXPECT_FALSE(Collect({Fake(plain), Fake(plain)})->KeepsAspectRatio());
  // One turned member is enough to keep the aspect ratio, even though neither member asks for it
  // itself.
  EXPECT_TRUE(Collect({Fake(plain), Fake(turned)})->KeepsAspectRatio());
  EXPECT_TRUE(Collect({Fake(keeps), Fake(plain)})->KeepsAspectRatio());
  EXPECT_TRUE(Collect({Fake(plain), Fake(turned)})->HasRotateHandle());
  EXPECT_FALSE(Collect({Fake(plain), Fake(fallback)})->HasRotateHandle());
}

TEST_F(DCObjsCombineTest, TheGestureReachesTheMembersBetweenBeginAndCommit) {
  auto objs = Collect({Fake(LikeS("a")), Fake(LikeS("b"))});
  const tagAnnoTransform move{1, 0, 0, 1, 5, 0};
  // Before a gesture is open, applying and committing answer 1 and must not touch the members,
  // which is why the journal is still empty.
  EXPECT_EQ(objs->ApplyMemberTransform(move), 1u);
  EXPECT_EQ(objs->CommitLocalTransform(), 1u);
  EXPECT_TRUE(journal.empty());

  EXPECT_EQ(objs->BeginLocalTransform(), 0u);
  EXPECT_TRUE(objs->IsTransformPending());
  // The second begin is refused at the collection. The journal below holds a single begin for each
  // member, so the refusal never reached them.
  EXPECT_EQ(objs->BeginLocalTransform(), 1u);
  EXPECT_EQ(objs->ApplyMemberTransform(move), 0u);
  EXPECT_EQ(objs->CommitLocalTransform(), 0u);
  EXPECT_FALSE(objs->IsTransformPending());
  // Commit closes the gesture, so a late transform is refused just as it was before the begin.
  EXPECT_EQ(objs->ApplyMemberTransform(move), 1u);
  EXPECT_EQ(journal, (std::vector<std::string>{"a: begin", "b: begin", "a: apply", "b: apply",
                                               "a: commit", "b: commit"}));

  CDCObjs empty;
  EXPECT_EQ(empty.BeginLocalTransform(), 0u);
  EXPECT_EQ(empty.ApplyMemberTransform(move), 0u);
  // With no members the anchor falls at the origin, so the offset is simply minus the given point:
  // 0 - 150 and 0 - 80.
  const tagAnnoPointF offset = empty.GetScaleAnchorOffset(2, 2, {150, 80});
  EXPECT_EQ((std::pair{offset.x, offset.y}), (std::pair{-150.f, -80.f}));
}

TEST_F(DCObjsCombineTest, InteractiveDrawingLetsALoneMemberDrawItsOwnMarks) {
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  struct Case {
    const char* name;
    size_t members;
    bool decorations_only;
    bool pending;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"one member with its marks", 1, false, false, {"a: draw+marks"}},
      {"one member while the selection moves", 1, false, true, {"a: draw"}},
      {"one member's marks only", 1, true, false, {"a: frame"}},
      {"two members without their own marks", 2, false, false, {"a: draw", "b: draw"}},
      {"two members' marks only: the collection's frame", 2, true, false, {}},
  };
  // Marks depend on the number of members and on the collection's gesture. A lone member draws its
  // own marks unless a gesture is open; two members draw plainly. For the marks of two, the
  // journal stays empty because the collection draws the frame itself.
  for (const Case& c : cases) {
    journal.clear();
    CDCObjs objs;
    objs.Add(Fake(LikeS("a")));
    if (c.members == 2) objs.Add(Fake(LikeS("b", 150)));
    if (c.pending) objs.BeginLocalTransform();
    // Opening the gesture fans out to the members and writes their begin calls, so the journal is
    // cleared again to leave just the drawing.
    journal.clear();
    objs.DrawInteractive(session, c.decorations_only, nullptr, false);
    EXPECT_EQ(journal, c.calls) << c.name;
  }
}

TEST_F(DCObjsTest, IdsAreFoundTwoGroupsDeep) {
  auto deep = AddShape();
  auto inner = AddGroup({deep});
  auto outer = AddGroup({inner});
  auto beside = AddShape();
  // Just the outer group and the shape beside it are listed, so finding deep means descending
  // through outer and inner.
  auto objs = MakeDCObjs({beside, outer});
  EXPECT_TRUE(objs->HasObjID(ObjId(deep)));
  EXPECT_TRUE(objs->HasObjID(ObjId(inner)));
  EXPECT_TRUE(objs->HasObjID(ObjId(beside)));
  EXPECT_FALSE(objs->HasObjID(0x7777));
  auto found = FindObjById(objs->Members(), ObjId(deep));
  // The next line dereferences the result, so a miss has to end the test here.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetWBObj(), deep);
  EXPECT_EQ(FindObjById({}, ObjId(deep)), nullptr);
}

TEST_F(DCObjsTest, OutermostGroupsStandForTheirMembers) {
  auto top = AddShape();
  auto b = AddShape();
  auto c = AddShape();
  auto d = AddShape();
  auto inner = AddGroup({b, c});
  auto outer = AddGroup({inner});
  auto beside = AddGroup({d});
  // The groups come back as a general drawable that is really a collection, so the cast is needed
  // to read the members. An empty collection answers null instead, and that case is compared
  // directly.
  auto wbobjs = [](const std::shared_ptr<CDCObj>& objs) {
    ObjList list;
    for (const auto& m : std::dynamic_pointer_cast<CDCObjs>(objs)->Members()) {
      list.push_back(m->GetWBObj());
    }
    return list;
  };
  // B and c both climb through inner to outer, which is listed once at b's place. Top has no group
  // and stands for itself, and d gives beside.
  EXPECT_EQ(wbobjs(MakeDCObjs({top, b, c, d})->GetOutermostGroup()), (ObjList{top, outer, beside}));
  // A listed group is not listed again for its own members.
  EXPECT_EQ(wbobjs(MakeDCObjs({outer, b})->GetOutermostGroup()), (ObjList{outer}));
  EXPECT_EQ(CDCObjs().GetOutermostGroup(), nullptr);
}

TEST_F(DCObjsTest, ConnectedLinesAreListedOnce) {
  auto s = AddShape();
  auto t = AddShape();
  auto to_s = AddLine();
  to_s->QueryLine()->SetStartObj(s);
  to_s->QueryLine()->SetEndObj(t);
  auto to_t = AddLine();
  to_t->QueryLine()->SetEndObj(t);
  auto loose = AddLine();
  auto ids = [](const std::vector<std::shared_ptr<CDCObjLine>>& lines) {
    std::vector<uint64_t> list;
    for (const auto& line : lines) list.push_back(line->GetObjID());
    return list;
  };
  // The line to_s is reached as a member and through s, yet is listed once. Loose is a member too,
  // but with no object at either end it does not count as connected.
  EXPECT_EQ(ids(MakeDCObjs({s, to_s, loose})->GetConnectedLines()),
            (std::vector<uint64_t>{ObjId(to_s)}));
  // S brings in to_s first. That line also ends on t but is not repeated, so to_t is the one
  // further entry.
  EXPECT_EQ(ids(MakeDCObjs({s, to_t, t})->GetConnectedLines()),
            (std::vector<uint64_t>{ObjId(to_s), ObjId(to_t)}));
}

// Two S of the real kind, the second centred at (250, 100): these need the shapes' own geometry.
TEST_F(DCObjsTest, TwoShapesGrowTheirUnion) {
  auto make_s = [&](float cx) {
    // The same box as the fakes' S: 100 wide and 60 high around (cx, 100).
    auto s = AddObj(1, {cx - 50, 70, cx + 50, 130});
    s->SetAttr23(2, 0x000000FF, 0, 1, 1, 0);
    return s;
  };
  auto objs = MakeDCObjs({make_s(100), make_s(250)});
  // These are the numbers the fakes give for two members, so this ties the geometry set by hand in
  // the combining tests to what real shapes answer.
  const tagAnnoRect bounds = objs->GetInvalidateBounds();
  EXPECT_EQ((std::array{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::array{33, 53, 317, 147}));
  const CDCObjOutline padded = objs->GetPaddedOutline();
  // The checks below index up to the fourth point, so the count has to be certain first.
  ASSERT_EQ(padded.points.size(), 4u);
  EXPECT_EQ((std::pair{padded.points[0].x, padded.points[0].y}), (std::pair{33.5f, 53.5f}));
  EXPECT_EQ((std::pair{padded.points[3].x, padded.points[3].y}), (std::pair{33.5f, 146.5f}));
}
// A fallback-drawn member hides every resize handle of the selection (needs the kinds' masks).
TEST_F(DCObjsTest, AFallbackMemberHidesTheResizeHandles) {
  auto fallback = AddShape();
  MakeFallback(fallback);
  auto objs = MakeDCObjs({fallback, AddShape()});
  // Just the low byte of the mask and the lowest bit of the fallback answer are checked, leaving
  // other bits free to be set.
  EXPECT_EQ(objs->GetHiddenHandleMask() & 0xFFu, 0xFFu);
  EXPECT_EQ(objs->UsesFallbackImage() & 1u, 1u);
}

// A group of one S, with the shape's own geometry.
TEST_F(DCObjsTest, AOneChildGroupAroundAShapeGrows) {
  auto s = AddObj(1, {50, 70, 150, 130});
  s->SetAttr23(2, 0x000000FF, 0, 1, 1, 0);
  // A group grows its bounds even around one child: 47..153 becomes 33..167, out by 14. A
  // collection of one member, in contrast, returns that member's bounds unchanged.
  const tagAnnoRect bounds = Wrap(AddGroup({s}))->GetInvalidateBounds();
  EXPECT_EQ((std::array{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::array{33, 53, 167, 147}));
}

}  // namespace
}  // namespace dc_obj_test
