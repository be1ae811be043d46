// A drawable's local data: the forwarders and their neutral answers, the hidden handles of a
// fallback-drawn object, the local rectangle during a gesture and the vector picture's offset.
#include <climits>
#include <string>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"

namespace dc_obj_test {
namespace {

using DCObjLocalDataTest = DCObjTest;

TEST_F(DCObjLocalDataTest, WithoutADataObjectEveryOperationAnswersNeutrally) {
  PlainDCObj empty(nullptr);
  const tagAnnoRectF rect = empty.GetLocalRect();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.bottom, 0);
  EXPECT_EQ(empty.SetLocalRect({1, 2, 3, 4}), 1u);
  EXPECT_FALSE(empty.IsTransformCaptured());
  EXPECT_EQ(empty.SetLocalFlagB(), 1u);
  EXPECT_TRUE(empty.GetLocalFlagB());
  std::wstring text = L"kept";
  EXPECT_EQ(empty.GetLocalString(0, &text), 1u);
  EXPECT_EQ(text, L"kept");
  EXPECT_EQ(empty.SetLocalString(0, L"x"), 1u);
  EXPECT_EQ(empty.ClearLocalStrings(), 1u);
  EXPECT_EQ(empty.GetLocalValue(), 0u);
  EXPECT_EQ(empty.GetFallbackImageOffset(), (tagAnnoPoint{0, 0}));
  EXPECT_EQ(empty.LoadVectorImage("<svg/>", true), nullptr);
}

TEST_F(DCObjLocalDataTest, TheForwardersReachTheDataObject) {
  auto obj = AddShape();
  auto s = Wrap(obj);
  EXPECT_EQ(s->SetLocalRect({10, 20, 30, 40}), 0u);
  const tagAnnoRectF rect = s->GetLocalRect();
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 40);

  EXPECT_FALSE(s->GetLocalFlagB());
  EXPECT_EQ(s->SetLocalFlagB(), 0u);
  EXPECT_TRUE(s->GetLocalFlagB());

  EXPECT_FALSE(s->IsTransformCaptured());
  obj->SetTransformState(3);
  EXPECT_TRUE(s->IsTransformCaptured());
}

TEST_F(DCObjLocalDataTest, LocalStringsAreKeptByKeyAndCounted) {
  auto s = Wrap(AddShape());
  EXPECT_EQ(s->SetLocalString(0, L"first"), 0u);
  EXPECT_EQ(s->SetLocalString(2, L"third"), 0u);
  std::wstring text;
  EXPECT_EQ(s->GetLocalString(2, &text), 0u);
  EXPECT_EQ(text, L"third");
  EXPECT_EQ(s->GetLocalString(1, &text), 1u);  // no string for that key
  EXPECT_EQ(s->GetLocalString(0, nullptr), 1u);
  EXPECT_EQ(s->GetLocalValue(), 2u);
  EXPECT_EQ(s->ClearLocalStrings(), 0u);
  EXPECT_EQ(s->GetLocalValue(), 0u);
  EXPECT_EQ(s->GetLocalString(0, &text), 1u);
}

TEST_F(DCObjLocalDataTest, AFallbackDrawnObjectHidesAllResizeHandles) {
  auto shape = AddShape();
  auto note = AddObj(7, kBox);
  EXPECT_EQ(Wrap(shape)->UsesFallbackImage(), 0u);
  EXPECT_EQ(Wrap(shape)->GetHiddenHandleMask(), 0u);
  EXPECT_EQ(Wrap(note)->GetHiddenHandleMask(), 0xAAu);
  MakeFallback(shape);
  MakeFallback(note);
  EXPECT_EQ(Wrap(shape)->UsesFallbackImage(), 1u);
  EXPECT_EQ(Wrap(shape)->GetHiddenHandleMask(), 0xFFu);
  EXPECT_EQ(Wrap(note)->GetHiddenHandleMask(), 0xFFu);
}

// The world translation less the local offset, each truncated toward zero.
TEST_F(DCObjLocalDataTest, TheFallbackOffsetIsTheTranslationLessTheLocalOffset) {
  auto obj = AddShape();
  obj->SetWorldTransform({1, 0, 0, 1, 120.7f, 80.2f});
  obj->SetLocalOffset(100, 100);
  EXPECT_EQ(Wrap(obj)->GetFallbackImageOffset(), (tagAnnoPoint{20, -19}));
}

// A peer's translation beyond the i32 range saturates instead of overflowing the conversion.
TEST_F(DCObjLocalDataTest, AFallbackOffsetBeyondTheIntegerRangeSaturates) {
  auto obj = AddShape();
  obj->SetWorldTransform({1, 0, 0, 1, 3e9f, -3e9f});
  EXPECT_EQ(Wrap(obj)->GetFallbackImageOffset(), (tagAnnoPoint{INT32_MAX, INT32_MIN}));
}

TEST_F(DCObjLocalDataTest, NoVectorImageCanBeLoadedYet) {
  auto s = Wrap(AddShape());
  EXPECT_EQ(s->LoadVectorImage("", true), nullptr);
  EXPECT_EQ(s->LoadVectorImage("<svg xmlns='http://www.w3.org/2000/svg'/>", false), nullptr);
}

// During a gesture a fallback-drawn object's local rectangle follows the translation; after the
// commit the data object's rectangle is read again.
TEST_F(DCObjLocalDataTest, TheLocalRectangleFollowsAPendingMove) {
  auto obj = AddShape();
  MakeFallback(obj);
  auto s = Wrap(obj);
  ASSERT_EQ(s->SetLocalRect({10, 20, 30, 40}), 0u);
  ASSERT_EQ(s->BeginLocalTransform(), 0u);
  ASSERT_EQ(s->ApplyLocalTransform({1, 0, 0, 1, 7, 9}), 0u);
  tagAnnoRectF rect = s->GetLocalRect();
  EXPECT_EQ(rect.left, 17);
  EXPECT_EQ(rect.top, 29);
  EXPECT_EQ(rect.right, 37);
  EXPECT_EQ(rect.bottom, 49);
  ASSERT_EQ(s->CommitLocalTransform(), 0u);
  rect = s->GetLocalRect();
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
}

}  // namespace
}  // namespace dc_obj_test
