// The object base: bounds, world transforms through parents, transform parameters, local
// state, parent and child links, hit tests and the z-order listing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_tree.h"

namespace wbsdk::data::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

WBOrientedBounds Corners(CWBObj& obj) {
  WBOrientedBounds corners{};
  EXPECT_EQ(obj.GetTransformedOrientedBounds(corners), 0u);
  return corners;
}

TEST_F(WBObjTest, BoundsAreTheSizeBoxCentredOnTheWorldOrigin) {
  auto obj = Make(1);
  // A new object starts with stale bounds. The first read computes them and clears the mark, so
  // later reads can use the stored box.
  EXPECT_TRUE(obj->IsTransformedBoundsDirty());
  EXPECT_EQ(Corners(*obj), (WBOrientedBounds{WBObjPoint{-5, -5}, WBObjPoint{5, -5},
                                             WBObjPoint{5, 5}, WBObjPoint{-5, 5}}));
  EXPECT_FALSE(obj->IsTransformedBoundsDirty());
  WBObjRect box;
  EXPECT_EQ(obj->GetTransformedBounds(box), 0u);
  EXPECT_EQ(box, (WBObjRect{-5, -5, 5, 5}));

  // A size below one in either direction is no box: every corner is the local origin's image.
  auto thin = Make(2, Translation(3, 4), std::pair{0.9f, 50.f});
  for (const WBObjPoint& p : Corners(*thin)) EXPECT_EQ(p, (WBObjPoint{3, 4}));
}

TEST_F(WBObjTest, BoundsFailWithoutTransformOrSizeAndStayStale) {
  auto no_transform = Make(1, std::nullopt);
  // The outputs start with recognisable values, so the checks show that a failed call writes
  // nothing to them. A missing transform answers 3 and a missing size 6.
  WBMatrix m = Translation(7, 7);
  EXPECT_EQ(no_transform->GetWorldTransform(m), 3u);
  EXPECT_EQ(m, Translation(7, 7));
  WBObjRect box{1, 2, 3, 4};
  EXPECT_EQ(no_transform->GetTransformedBounds(box), 3u);
  EXPECT_EQ(box, (WBObjRect{1, 2, 3, 4}));
  // The mark has to stay after a failure. If it were cleared, a later read would take a box that
  // was never computed as current.
  EXPECT_TRUE(no_transform->IsTransformedBoundsDirty());
  EXPECT_TRUE(Logged("[CWBObj::UpdateTransformedOrientedBounds] obj transform not found."));

  auto no_size = Make(2, kWBIdentity, std::nullopt);
  EXPECT_EQ(no_size->GetTransformedBounds(box), 6u);
  EXPECT_TRUE(no_size->IsTransformedBoundsDirty());

  // While a gesture holds the transform, the local rectangle stands in, with the identity for
  // a missing matrix.
  no_transform->SetLocalRect({1, 2, 3, 4});
  // State 3 is the one that makes the local rectangle the source of the bounds, so the call that
  // answered 3 above now succeeds on the same object.
  no_transform->SetTransformState(3);
  EXPECT_EQ(no_transform->GetTransformedBounds(box), 0u);
  EXPECT_EQ(box, (WBObjRect{1, 2, 3, 4}));
}

TEST_F(WBObjTest, NonFiniteSizesAndCornersFailTheRecomputation) {
  struct Case {
    WBMatrix local;
    std::pair<float, float> size;
  };
  // Each case must answer 4. The first two have a size that is not finite. In the third the size
  // is fine, but 3e38 * 5 = 1.5e39 is above the largest float, about 3.4e38. In the last only the
  // offset is bad. Checking the sizes alone would therefore let two of them through.
  const Case cases[] = {
      {kWBIdentity, {kNaN, 10}},
      {kWBIdentity, {10, std::numeric_limits<float>::infinity()}},
      {{3e38f, 0, 0, 1, 0, 0}, {10, 10}},       // corners beyond float
      {{1, 0, 0, 1, kNaN, 0}, {10, 10}},
  };
  uint64_t id = 1;
  for (const Case& c : cases) {
    auto obj = Make(id++, c.local, c.size);
    WBObjRect box{1, 2, 3, 4};
    EXPECT_EQ(obj->GetTransformedBounds(box), 4u) << id;
    EXPECT_EQ(box, (WBObjRect{1, 2, 3, 4}));
    EXPECT_TRUE(obj->IsTransformedBoundsDirty());
  }
  // A finite size beyond int32 is clamped, not converted out of range.
  auto huge = Make(id++, kWBIdentity, std::pair{1e30f, 4.f});
  WBObjRect box;
  EXPECT_EQ(huge->GetTransformedBounds(box), 0u);
  // The edge is half the clamped width: 2 * 1073741760 = 2147483520, the largest float below 2^31.
  // Converting 1e30 straight to int32 would be undefined behaviour.
  EXPECT_FLOAT_EQ(box.right, 1073741760.0f);
}

TEST_F(WBObjTest, WorldTransformComposesThroughParentObjects) {
  auto group = Make<CWBObjGroup>(1, WBMatrix{2, 0, 0, 2, 100, 0});
  auto child = Make(2, Translation(10, 10), std::pair{10.f, 10.f}, group.get());
  // The child's origin goes through the group's scale before its offset: x = 2 * 10 + 100 = 120
  // and y = 2 * 10 = 20.
  EXPECT_MATRIX_NEAR(World(*child), {2, 0, 0, 2, 120, 20});

  // Setting a world transform stores the local matrix that gives it under the current parent. For
  // the identity that is the inverse of the group: scale 1 / 2 and x offset -100 / 2 = -50.
  EXPECT_EQ(child->SetWorldTransform(kWBIdentity), 0u);
  EXPECT_MATRIX_NEAR(Local(*child), {0.5f, 0, 0, 0.5f, -50, 0});
  EXPECT_MATRIX_NEAR(World(*child), kWBIdentity);
}

TEST_F(WBObjTest, AParentThatCannotBeDividedOutRefusesTheWorldTransform) {
  // Dividing a parent out needs a usable determinant. The first is 0.0005 * 0.001 = 5e-7, not zero
  // but too small; the second is NaN; the third is 9e76, which is infinite as a float. All three
  // answer 7 and leave the child's local matrix alone.
  const WBMatrix singular[] = {{0.0005f, 0, 0, 0.001f, 0, 0},  // determinant 0.0000005
                               {kNaN, 0, 0, 1, 0, 0},
                               {3e38f, 0, 0, 3e38f, 0, 0}};    // determinant beyond float
  uint64_t id = 1;
  for (const WBMatrix& parent_matrix : singular) {
    auto parent = Make<CWBObjGroup>(id++, parent_matrix);
    auto child = Make(id++, Translation(1, 2), std::pair{10.f, 10.f}, parent.get());
    EXPECT_EQ(child->SetWorldTransform(kWBIdentity), 7u);
    EXPECT_EQ(Local(*child), Translation(1, 2));
  }
  // A parent without a matrix: the world transform is stored as the local one.
  auto bare = Make<CWBObjGroup>(id++, std::nullopt);
  auto child = Make(id++, Translation(1, 2), std::pair{10.f, 10.f}, bare.get());
  // There is nothing to divide out here, so the call succeeds where the singular parents above
  // were refused.
  EXPECT_EQ(child->SetWorldTransform(Translation(5, 6)), 0u);
  EXPECT_EQ(Local(*child), Translation(5, 6));
}

TEST_F(WBObjTest, WorldParametersAddAndMultiplyUpTheChain) {
  auto group = Make<CWBObjGroup>(1);
  group->StoreAttribute(WBAttr::kTransformParams,
                        std::make_shared<WBFloatVectorAttr>(std::vector<float>{90, 2, 2, 100, 0}));
  auto child = Make(2, kWBIdentity, std::pair{10.f, 10.f}, group.get());
  child->StoreAttribute(WBAttr::kTransformParams,
                        std::make_shared<WBFloatVectorAttr>(std::vector<float>{10, 1, 1, 5, 5}));
  WBTransformParams params{};
  EXPECT_EQ(child->GetWorldTransformParams(params), 0u);
  // Angles and offsets add while scales multiply: 90 + 10 = 100, 2 * 1 = 2, 100 + 5 = 105, 0 + 5 =
  // 5. The child's offset is added as it is, not turned or scaled by the parent, so this is not
  // the same as composing matrices.
  EXPECT_EQ(params, (WBTransformParams{100, 2, 2, 105, 5}));

  auto bare = Make(3);
  // The parameter calls change an existing list and do not create one. Without it Translate
  // answers 4, the world setter answers 5 and the attribute stays absent.
  EXPECT_EQ(bare->Translate(1, 1), 4u);
  EXPECT_EQ(bare->Attributes().count(WBAttr::kTransformParams), 0u);
  EXPECT_EQ(bare->SetWorldTransformParams({0, 1, 1, 0, 0}), 5u);
  EXPECT_EQ(child->Translate(1, -1), 0u);
  EXPECT_EQ(child->Rotate(5), 0u);
  EXPECT_EQ(child->Scale(2, 3), 0u);
  EXPECT_EQ(child->GetTransformParams(params), 0u);
  // The three calls touch separate entries of {10, 1, 1, 5, 5}: the angle becomes 10 + 5 = 15, the
  // scales 2 and 3, and the offsets 5 + 1 = 6 and 5 - 1 = 4.
  EXPECT_EQ(params, (WBTransformParams{15, 2, 3, 6, 4}));
}

// Parent ids come from peers: a chain that leads back to an object must end, not recurse.
TEST_F(WBObjTest, AParentCycleAnswersTwoAndLogs) {
  auto first = Make<CWBObjGroup>(1);
  auto second = Make<CWBObjGroup>(2, kWBIdentity, std::pair{10.f, 10.f}, first.get());
  // Writing the parent id straight into the attribute closes the loop 1 to 2 to 1. The object with
  // id 3 covers the shortest loop, one that names itself as parent.
  first->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(2));
  auto self = Make(3);
  self->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(3));
  CWBObj* const all[] = {first.get(), second.get(), self.get()};
  // All three get parameters, so that a missing list cannot be what ends the parameter walk and
  // the answer 2 comes from the cycle.
  for (CWBObj* obj : all) {
    obj->StoreAttribute(
        WBAttr::kTransformParams,
        std::make_shared<WBFloatVectorAttr>(std::vector<float>{0, 1, 1, 0, 0}));
  }
  for (CWBObj* obj : {static_cast<CWBObj*>(second.get()), static_cast<CWBObj*>(self.get())}) {
    WBMatrix m = kWBIdentity;
    EXPECT_EQ(obj->GetWorldTransform(m), 2u);
    WBTransformParams params = {9, 9, 9, 9, 9};
    EXPECT_EQ(obj->GetWorldTransformParams(params), 2u);
    EXPECT_EQ(obj->SetWorldTransform(Translation(1, 1)), 2u);
    // The setter must find the cycle before it stores anything, so the refused translation leaves
    // the local matrix as the identity.
    EXPECT_EQ(Local(*obj), kWBIdentity);
  }
  EXPECT_TRUE(Logged("is its own ancestor"));
}

TEST_F(WBObjTest, ANewObjectStartsWithItsInitialState) {
  auto obj = Make(1);
  // The starting values differ from the expected first results, so a getter that answers 0 without
  // writing its output would be noticed.
  uint32_t value = 99;
  bool flag = false;
  EXPECT_EQ(obj->GetSelectState(value), 0u);
  EXPECT_EQ(value, 1u);
  obj->IsSelectState1(flag);
  EXPECT_TRUE(flag);
  obj->GetTransformState(value);
  EXPECT_EQ(value, 0u);
  obj->GetLocalFlagA(flag);
  EXPECT_TRUE(flag);
  obj->GetLocalValue(value);
  EXPECT_EQ(value, 0u);
  std::wstring text;
  // A local string that was never set answers 3, which tells it apart from one that was set to
  // empty text.
  EXPECT_EQ(obj->GetLocalString(1, text), 3u);
  obj->SetLocalString(1, L"note");
  EXPECT_EQ(obj->GetLocalString(1, text), 0u);
  EXPECT_EQ(text, L"note");
  obj->GetLocalValue(value);
  // Storing a local string also moves the local value from 0 to 1.
  EXPECT_EQ(value, 1u);
}

TEST_F(WBObjTest, ASelectionChangeFiresOneLocalEvent) {
  auto obj = Make(1);
  EXPECT_EQ(obj->SetSelectState(3, true), 0u);
  auto events = DocEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->type_, WBDataEventType::kLocalUpdate);
  // The event names key 8 as changed, so a listener can tell a selection change from other local
  // updates of the same object.
  EXPECT_EQ(events[0]->attr_keys_, std::set<uint32_t>{8});
  EXPECT_EQ(events[0]->element_id_, 1u);
  obj->SetSelectState(3, true);
  // Neither the repeated state 3 nor the call with false for state 2 adds an event; the count
  // stays at one. IsSelected then overwrites the true it was given with false.
  obj->SetSelectState(2, false);
  EXPECT_EQ(DocEvents().size(), 1u);
  bool selected = true;
  obj->IsSelected(selected);
  EXPECT_FALSE(selected);
}

TEST_F(WBObjTest, CapturingAndReleasingTheTransformMarksAndReindexes) {
  // The page's index reads the bounds it is given, so each re-index shows whether the bounds
  // were marked stale: recomputed from the local rectangle while captured, from the size after.
  auto obj = Make(1);
  obj->SetLocalRect({1, 2, 3, 4});
  WBObjRect box;
  // Brings the bounds up to date before the capture. Otherwise the object would still be stale
  // from its creation, and the test could not show that the state change marks it.
  obj->GetTransformedBounds(box);
  obj->SetTransformState(3);
  EXPECT_TRUE(obj->IsTransformCaptured());
  ASSERT_EQ(page_->reindexed.size(), 1u);
  EXPECT_EQ(page_->reindexed[0].bounds, (WBObjRect{1, 2, 3, 4}));
  obj->SetTransformState(0);
  EXPECT_FALSE(obj->IsTransformCaptured());
  ASSERT_EQ(page_->reindexed.size(), 2u);
  EXPECT_EQ(page_->reindexed[1].bounds, (WBObjRect{-5, -5, 5, 5}));
  obj->SetTransformState(0);
  // The object is already released, so a second 0 neither marks the bounds nor files the object
  // again. The earlier re-index read the bounds and so cleared the mark.
  EXPECT_FALSE(obj->IsTransformedBoundsDirty());
  EXPECT_EQ(page_->reindexed.size(), 2u);
  // Going from 0 to 1 does not re-index either, unlike the step into state 3 and the step back out
  // of it.
  obj->SetTransformState(1);
  EXPECT_EQ(page_->reindexed.size(), 2u);

  obj->SetLocalFlagB();
  // Entering state 2 clears local flag B. The local variable starts as true so that the false
  // below must come from the object.
  obj->SetTransformState(2);
  bool flag = true;
  obj->GetLocalFlagB(flag);
  EXPECT_FALSE(flag);
}

TEST_F(WBObjTest, LineStyleSignExtendsAndGivesTheStrokeTolerance) {
  auto obj = Make(1);
  EXPECT_EQ(obj->GetStrokeHitTolerance(), 0.0f);
  EXPECT_EQ(obj->SetAttr23(1, 2, -1, 0, 0, 0), 0u);
  const auto* stored = AttrDataAs<std::vector<uint64_t>>(obj->Attributes().at(23).get());
  ASSERT_NE(stored, nullptr);
  // The six values are stored as 64-bit numbers. -1 is widened with its sign to all ones, and
  // reading it back keeps the low 32 bits, 0xFFFFFFFF.
  EXPECT_EQ(stored->value[2], ~0ull);
  WBLineStyle style{};
  EXPECT_EQ(obj->GetAttr23(style), 0u);
  EXPECT_EQ(style[2], 0xFFFFFFFFu);

  // The tolerance is the whole half of the width plus 3: 4 / 2 + 3 = 5, 5 / 2 + 3 = 5 since the
  // half is cut to 2, and 0 + 3 = 3. Width 0 is therefore not the same as no line style, which
  // gives 0.
  for (const auto& [width, tolerance] : {std::pair{4u, 5.f}, {5u, 5.f}, {0u, 3.f}}) {
    obj->SetAttr23(width, 0, 0, 0, 0, 0);
    EXPECT_EQ(obj->GetStrokeHitTolerance(), tolerance) << width;
  }
  // A style has six entries. A list of five is refused with 4, and the tolerance falls back to 0
  // as if there were no style, instead of using the width of 8 it holds.
  obj->StoreAttribute(23, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>(5, 8)));
  EXPECT_EQ(obj->GetAttr23(style), 4u);
  EXPECT_EQ(obj->GetStrokeHitTolerance(), 0.0f);

  uint32_t color = 7;
  EXPECT_EQ(obj->GetFillColor(color), 6u);
  obj->SetFillColor(0xFF0000FFu);
  EXPECT_EQ(obj->GetFillColor(color), 0u);
  EXPECT_EQ(color, 0xFF0000FFu);
}

TEST_F(WBObjTest, ParentLinks) {
  auto obj = std::make_shared<PlainObj>();
  obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(5));
  // With the page as parent, one call both stores the parent's id and links the page element, so
  // GetParent works at once.
  EXPECT_EQ(obj->SetParent(page_), 0u);
  uint64_t parent_id = 0;
  EXPECT_EQ(obj->GetParentID(parent_id), 0u);
  EXPECT_EQ(parent_id, kPageId);
  EXPECT_EQ(obj->PageElement(), page_);
  std::shared_ptr<IWBElement> parent;
  EXPECT_EQ(obj->GetParent(parent), 0u);
  EXPECT_EQ(parent, page_);

  auto group = Make<CWBObjGroup>(1);
  auto loose = std::make_shared<PlainObj>();
  EXPECT_EQ(loose->SetParent(group), 0u);
  EXPECT_EQ(loose->GetParentID(parent_id), 0u);
  EXPECT_EQ(parent_id, 1u);
  // With a group as parent only the id is taken over. The object does not pick up the group's
  // page, and GetParent answers 6 although the parent id is known.
  EXPECT_EQ(loose->PageElement(), nullptr);
  EXPECT_EQ(loose->GetParent(parent), 6u);
}

TEST_F(WBObjTest, AddChildObjListsRegistersAndFires) {
  auto group = Make<CWBObjGroup>(1);
  auto child = std::make_shared<PlainObj>();
  // The child is built without Make, so its type and id have to be stored by hand before it can be
  // listed and registered.
  child->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
  child->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(2));
  // The page is an element but not an object, so it is refused with 4, and null with 2. Both are
  // turned away before anything is fired.
  EXPECT_EQ(group->AddChildObj(page_), 4u);
  EXPECT_EQ(group->AddChildObj(nullptr), 2u);
  EXPECT_TRUE(DocEvents().empty());

  EXPECT_EQ(group->AddChildObj(child), 0u);
  EXPECT_EQ(ChildrenOf(*group), std::list<uint64_t>{2});
  EXPECT_EQ(page_->FindObj(2), child);
  EXPECT_EQ(child->PageElement(), page_);
  auto events = DocEvents();
  // The list update comes before kAddObj, so by the time the new object is reported its parent
  // already lists it.
  ASSERT_EQ(events.size(), 2u);  // the list update, then kAddObj
  EXPECT_EQ(events[1]->type_, WBDataEventType::kAddObj);
  EXPECT_EQ(events[1]->element_id_, 2u);
  // Listed already: registered and reported again, the list as it was.
  EXPECT_EQ(group->AddChildElement(child), 0u);
  EXPECT_EQ(ChildrenOf(*group), std::list<uint64_t>{2});
  EXPECT_EQ(DocEvents().size(), 3u);
}

TEST_F(WBObjTest, AddChildObjRefusesCyclesAndRegistryConflicts) {
  auto outer = Make<CWBObjGroup>(1);
  auto inner = Make<CWBObjGroup>(2, kWBIdentity, std::pair{10.f, 10.f}, outer.get());
  // An object may go neither under itself nor under one of its ancestors. Outer already holds
  // inner, so adding it below inner would close a loop that walks up and down the tree would
  // follow.
  EXPECT_EQ(inner->AddChildObj(inner), 2u);
  EXPECT_EQ(inner->AddChildObj(outer), 2u);
  EXPECT_TRUE(ChildrenOf(*inner).empty());

  auto impostor = std::make_shared<PlainObj>();  // another element under a registered id
  impostor->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
  impostor->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(1));
  // Taken before the refused call, so that the comparison below covers that call alone and not the
  // events of the setup.
  const size_t fired = doc_->events.size();
  // Id 1 belongs to outer in the page's registry. The conflict answers 1 before the list is
  // changed or an event fires, and the registry still leads to outer afterwards.
  EXPECT_EQ(inner->AddChildObj(impostor), 1u);
  EXPECT_TRUE(ChildrenOf(*inner).empty());
  EXPECT_EQ(doc_->events.size(), fired);
  EXPECT_EQ(page_->FindObj(1), outer);
}

TEST_F(WBObjTest, RemoveChildTakesEveryOccurrence) {
  auto group = Make<CWBObjGroup>(1);
  group->StoreAttribute(WBAttr::kElementChildren,
                        std::make_shared<WBListUint64Attr>(std::list<uint64_t>{4, 5, 4}));
  // Duplicates can stand in a children list. Removing 4 from 4, 5, 4 has to leave just 5, or the
  // removed child would still be listed.
  EXPECT_EQ(group->RemoveChild(4), 0u);
  EXPECT_EQ(ChildrenOf(*group), std::list<uint64_t>{5});
}

TEST_F(WBObjTest, WithoutAPageEventsGoNowhere) {
  auto loose = std::make_shared<PlainObj>();
  auto record = std::make_unique<UserOperation>(1, 2);
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kLocalUpdate, 1, nullptr, 8);
  EXPECT_EQ(loose->OnEvent(event, record), 6u);
  // The record is passed by reference and is gone after the call even though the event was not
  // delivered, so a caller must not use it again after a failure.
  EXPECT_EQ(record, nullptr);
}

// Bounds 0, 0, 10, 10: a 10 by 10 box around (5, 5).
class WBObjHitTest : public WBObjTest {
 protected:
  std::shared_ptr<PlainObj> obj_ = Make(1, Translation(5, 5));
};

TEST_F(WBObjHitTest, PointsSegmentsAndRectangles) {
  // The edge counts as inside, so the corner (10, 10) hits without tolerance. 10.5 is half a unit
  // out and needs a tolerance of at least 0.5.
  EXPECT_TRUE(obj_->HitTestPoint({10, 10}, 0));
  EXPECT_FALSE(obj_->HitTestPoint({10.5f, 5}, 0));
  EXPECT_TRUE(obj_->HitTestPoint({10.5f, 5}, 0.5f));
  EXPECT_TRUE(obj_->HitTestPointInArea({10.5f, 5}, 0.5f));
  // A coordinate that is not a number misses whatever the tolerance. Comparisons with NaN are
  // false, so a test written as "not outside" would wrongly report a hit.
  EXPECT_FALSE(obj_->HitTestPoint({kNaN, 5}, 100));
  EXPECT_FALSE(obj_->HitTestSegment({-5, 20}, {20, 30}));
  // This segment does not enter the box: between x = 0 and x = 10 its y runs from -4 to -2. It
  // counts because its own box, -5 to 20 by -5 to 0, touches the object's edge at y = 0. The base
  // object compares boxes; a kind that needs a real crossing has to test for it itself.
  EXPECT_TRUE(obj_->HitTestSegment({-5, -5}, {20, 0}));
  EXPECT_TRUE(obj_->IsInsideRect({0, 0, 10, 10}));
  EXPECT_FALSE(obj_->IsInsideRect({0, 0, 9.9f, 10}));
  // Sharing an edge is not an intersection, although a rectangle equal to the bounds does contain
  // the object. Starting at 9.5 overlaps by half a unit and counts.
  EXPECT_FALSE(obj_->IntersectsRect({10, 0, 20, 10}));
  EXPECT_TRUE(obj_->IntersectsRect({9.5f, 0, 20, 10}));
  EXPECT_FALSE(obj_->IntersectsRect({kNaN, 0, 20, 10}));
}

// An object whose bounds cannot be computed is nowhere, not a point at the origin.
TEST_F(WBObjHitTest, UnreadableBoundsAreNoHit) {
  auto broken = Make(2, kWBIdentity, std::nullopt);
  // The queries below all lie on or around the origin, so they would hit if the failed bounds were
  // taken as a zero rectangle.
  EXPECT_FALSE(broken->HitTestPoint({0, 0}, 1));
  EXPECT_FALSE(broken->HitTestPointInArea({0, 0}, 1));
  EXPECT_FALSE(broken->HitTestSegment({-1, -1}, {1, 1}));
  EXPECT_FALSE(broken->IsInsideRect({-1, -1, 1, 1}));
  EXPECT_FALSE(broken->IntersectsRect({-1, -1, 1, 1}));
}

TEST_F(WBObjTest, ZorderListsGroupsBeforeTheirMembers) {
  auto back = Make(1);
  auto group = Make<CWBObjGroup>(2);
  auto inner_back = Make(3, kWBIdentity, std::pair{10.f, 10.f}, group.get());
  auto inner_front = Make(4, kWBIdentity, std::pair{10.f, 10.f}, group.get());
  // A missing member is logged and skipped; a member in two lists is listed twice.
  group->StoreAttribute(WBAttr::kElementChildren,
                        std::make_shared<WBListUint64Attr>(std::list<uint64_t>{3, 77, 4, 1}));
  std::list<std::shared_ptr<IWBObj>> objs;
  const WBIdSet all = {1, 2, 3, 4};
  for (const auto& top : {std::static_pointer_cast<CWBObj>(back), std::static_pointer_cast<CWBObj>(group)}) {
    // The calls append to the same list, so back comes first and then the group with its members
    // in the order of its children. The absent 77 does not turn the answer into a failure.
    EXPECT_EQ(top->GetAllObjsInZorder(objs, all), 0u);
  }
  std::vector<uint64_t> order;
  for (const auto& obj : objs) order.push_back(std::dynamic_pointer_cast<CWBObj>(obj)->GetID());
  EXPECT_EQ(order, (std::vector<uint64_t>{1, 2, 3, 4, 1}));
  EXPECT_TRUE(Logged("[CWBObj::GetAllObjsInZorder] obj not found"));

  objs.clear();
  // The id set filters what is listed, not what is walked: the group is not in the set and is left
  // out, but its member 4 is still reached.
  EXPECT_EQ(group->GetAllObjsInZorder(objs, {4}), 0u);
  EXPECT_EQ(objs.size(), 1u);
  auto loose = std::make_shared<PlainObj>();
  // Children are known by id and have to be looked up on a page, so an object without one answers
  // 2.
  EXPECT_EQ(loose->GetAllObjsInZorder(objs, all), 2u);
}

// A children list that names an ancestor: the listing ends and answers 2.
TEST_F(WBObjTest, AChildrenCycleEndsTheListing) {
  auto outer = Make<CWBObjGroup>(1);
  auto inner = Make<CWBObjGroup>(2, kWBIdentity, std::pair{10.f, 10.f}, outer.get());
  inner->StoreAttribute(WBAttr::kElementChildren,
                        std::make_shared<WBListUint64Attr>(std::list<uint64_t>{1}));
  std::list<std::shared_ptr<IWBObj>> objs;
  EXPECT_EQ(outer->GetAllObjsInZorder(objs, {1, 2}), 2u);
  // Both objects are listed once before the walk meets outer again and stops. What was collected
  // up to then stays in the list despite the answer 2.
  EXPECT_EQ(objs.size(), 2u);
  EXPECT_TRUE(Logged("is its own ancestor"));
  // Marking and re-indexing end as well.
  outer->SetTransformedBoundsDirty(true);
  context_.EnterClientMode();
  EXPECT_EQ(outer->SetTransform(Translation(1, 1)), 0u);
  // The new transform re-indexes outer and its member inner once each. Following the loop further
  // would add more entries or not return.
  EXPECT_EQ(page_->reindexed.size(), 2u);
}

TEST(WBObjTree, CarriesARootAndItsObjects) {
  CWBObjTree tree;
  // The outputs start filled, so the checks show that an empty tree overwrites them with null and
  // an empty list instead of leaving old values.
  std::shared_ptr<IWBObj> root = std::make_shared<PlainObj>();
  std::list<std::shared_ptr<IWBObj>> objs = {root};
  EXPECT_EQ(tree.GetRoot(root), 0u);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(tree.GetObjs(objs), 0u);
  EXPECT_TRUE(objs.empty());

  std::list<std::shared_ptr<IWBObj>> three = {std::make_shared<PlainObj>(),
                                              std::make_shared<PlainObj>(),
                                              std::make_shared<PlainObj>()};
  // A weak reference watches the first object without keeping it alive. Once the local list is
  // cleared, the tree is its remaining owner.
  std::weak_ptr<IWBObj> first = three.front();
  tree.SetObjs(three);
  three.clear();
  EXPECT_FALSE(first.expired());
  EXPECT_EQ(tree.GetObjs(objs), 0u);
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(objs.front(), first.lock());
  // GetObjs handed out shared references. They have to be dropped first, or the object would
  // outlive SetObjs({}) and the last check would fail for the wrong reason.
  objs.clear();
  tree.SetObjs({});
  EXPECT_TRUE(first.expired());
}

}  // namespace
}  // namespace wbsdk::data::test
