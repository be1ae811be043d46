// What the view asks of drawables: whether a line is attached, the one data object a drawable
// stands for, its parent group, and the padded outlines the selection marks and the page fit use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "whiteboard/objs/dc_obj_accessors.h"

namespace dc_obj_test {
namespace {

using Corners = std::vector<std::pair<float, float>>;

class DCObjOutlinesTest : public DCObjTest {
 protected:
  // The margins are display-scaled: the tests read them at scale 1.
  void SetUp() override { ResetDpiScaleForTesting(); }
  void TearDown() override { ResetDpiScaleForTesting(); }

  std::shared_ptr<CDCObjLine> WrapLine(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return std::dynamic_pointer_cast<CDCObjLine>(Wrap(obj));
  }
  static Corners CornersOf(const CDCObjOutline& outline) {
    Corners corners;
    for (const tagAnnoPointF& p : outline.points) corners.emplace_back(p.x, p.y);
    return corners;
  }
  static std::shared_ptr<CDCObjs> Collect(std::initializer_list<std::shared_ptr<CDCObj>> objs) {
    auto collection = std::make_shared<CDCObjs>();
    for (const auto& obj : objs) collection->Add(obj);
    return collection;
  }
};

TEST_F(DCObjOutlinesTest, ALineIsAttachedByEitherEnd) {
  struct Case {
    const char* name;
    bool start;
    bool end;
    bool attached;
  };
  const Case cases[] = {
      {"start only", true, false, true},
      {"end only", false, true, true},
      {"both", true, true, true},
      {"none", false, false, false},
  };
  for (const Case& c : cases) {
    auto line = WrapLine(AddLine());
    if (c.start) {
      ASSERT_EQ(line->AttachStart(Wrap(AddShape())), 0u) << c.name;
    }
    if (c.end) {
      ASSERT_EQ(line->AttachEnd(Wrap(AddShape())), 0u) << c.name;
    }
    EXPECT_EQ(IsLineAttached(line->GetWBObj()), c.attached) << c.name;
  }
}

TEST_F(DCObjOutlinesTest, OnlyLinesAreAttached) {
  EXPECT_FALSE(IsLineAttached(AddShape()));
  EXPECT_FALSE(IsLineAttached(nullptr));
}

TEST_F(DCObjOutlinesTest, TheSingleDataObjectIsTheOwnOrTheOnlyMembers) {
  auto shape = AddShape();
  auto other = AddShape();
  EXPECT_EQ(Wrap(shape)->GetSingleWBObj(), shape);
  EXPECT_EQ(Collect({Wrap(shape)})->GetSingleWBObj(), shape);
  EXPECT_EQ(Collect({Wrap(shape), Wrap(other)})->GetSingleWBObj(), nullptr);
  EXPECT_EQ(Collect({})->GetSingleWBObj(), nullptr);
  EXPECT_EQ(std::make_shared<dc_obj_test::PlainDCObj>(nullptr)->GetSingleWBObj(), nullptr);
}

TEST_F(DCObjOutlinesTest, TheParentGroupIsTheNearestGroupAbove) {
  auto inner_child = AddShape();
  auto inner = AddGroup({inner_child});
  auto outer = AddGroup({inner, AddShape()});
  auto loose = AddShape();

  auto parent_of_child = Wrap(inner_child)->GetParentGroup();
  ASSERT_NE(parent_of_child, nullptr);
  EXPECT_EQ(ObjId(parent_of_child->QueryObj()), ObjId(inner));
  auto parent_of_inner = Wrap(inner)->GetParentGroup();
  ASSERT_NE(parent_of_inner, nullptr);
  EXPECT_EQ(ObjId(parent_of_inner->QueryObj()), ObjId(outer));
  // The page is a parent but no group.
  EXPECT_EQ(Wrap(loose)->GetParentGroup(), nullptr);
  EXPECT_EQ(Wrap(outer)->GetParentGroup(), nullptr);
  EXPECT_EQ(std::make_shared<dc_obj_test::PlainDCObj>(nullptr)->GetParentGroup(), nullptr);
}

TEST_F(DCObjOutlinesTest, OneObjectIsPaddedByTheSelectionMargin) {
  auto shape = Wrap(AddShape({0, 0, 100, 50}));
  const Corners padded = {{-3, -3}, {103, -3}, {103, 53}, {-3, 53}};
  EXPECT_EQ(CornersOf(shape->GetPaddedOutline()), padded);
  EXPECT_EQ(CornersOf(shape->GetSelectionOutline()), padded);
  // A collection of one is that object's outline, without a collection margin.
  EXPECT_EQ(CornersOf(Collect({shape})->GetPaddedOutline()), padded);
}

TEST_F(DCObjOutlinesTest, TwoObjectsGetTheCollectionMarginAroundBoth) {
  auto objs = Collect({Wrap(AddShape({0, 0, 100, 50})), Wrap(AddShape({200, 100, 300, 150}))});
  // (-3, -3)-(303, 153) around the padded members, then 13.5 more on every side.
  const Corners expected = {{-16.5f, -16.5f}, {316.5f, -16.5f}, {316.5f, 166.5f}, {-16.5f, 166.5f}};
  EXPECT_EQ(CornersOf(objs->GetPaddedOutline()), expected);
  EXPECT_TRUE(objs->GetPaddedOutline().closed);
}

TEST_F(DCObjOutlinesTest, TheMarginsFollowTheDisplayScale) {
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  auto shape = Wrap(AddShape({0, 0, 100, 50}));
  EXPECT_EQ(CornersOf(shape->GetPaddedOutline()),
            (Corners{{-6, -6}, {106, -6}, {106, 56}, {-6, 56}}));
  auto objs = Collect({shape, Wrap(AddShape({200, 100, 300, 150}))});
  EXPECT_EQ(CornersOf(objs->GetPaddedOutline()),
            (Corners{{-33, -33}, {333, -33}, {333, 183}, {-33, 183}}));
}

TEST_F(DCObjOutlinesTest, AMemberWithoutBoundsAddsNothingToTheCollectionsOutline) {
  // A member whose bounds cannot be read (no data object here; bounds that overflowed in peer
  // data alike) has an open outline at the origin, wherever it stands in the collection.
  auto shape = Wrap(AddShape({100, 100, 200, 150}));
  auto no_bounds = std::make_shared<dc_obj_test::PlainDCObj>(nullptr);
  ASSERT_FALSE(no_bounds->GetSelectionOutline().closed);
  const Corners expected = {{83.5f, 83.5f}, {216.5f, 83.5f}, {216.5f, 166.5f}, {83.5f, 166.5f}};
  EXPECT_EQ(CornersOf(Collect({shape, no_bounds})->GetPaddedOutline()), expected);
  EXPECT_EQ(CornersOf(Collect({no_bounds, shape})->GetPaddedOutline()), expected);
}

// A drawable whose selection outline is set by the test (no data object has one that is not
// finite).
class FixedOutlineObj final : public CDCObj {
 public:
  explicit FixedOutlineObj(std::vector<tagAnnoPointF> points)
      : CDCObj(nullptr), outline_{std::move(points), true} {}
  CDCObjOutline GetSelectionOutline() const override { return outline_; }
  uint32_t Draw(CAnnoLayerDrawSession&) override { return 0; }

 private:
  CDCObjOutline outline_;
};

TEST_F(DCObjOutlinesTest, AMemberWithCornersThatAreNotFiniteAddsNothing) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  auto shape = Wrap(AddShape({100, 100, 200, 150}));
  const Corners expected = {{83.5f, 83.5f}, {216.5f, 83.5f}, {216.5f, 166.5f}, {83.5f, 166.5f}};
  const std::vector<std::vector<tagAnnoPointF>> broken = {
      {{-kInf, 0}, {kInf, 0}, {kInf, 10}, {-kInf, 10}},
      {{kNaN, 0}, {400, 0}, {400, 300}, {0, 300}},
      {{0, 0}, {400, 0}, {400, kNaN}, {0, 300}},
  };
  for (const auto& points : broken) {
    auto member = std::make_shared<FixedOutlineObj>(points);
    EXPECT_EQ(CornersOf(Collect({shape, member})->GetPaddedOutline()), expected);
    EXPECT_EQ(CornersOf(Collect({member, shape})->GetPaddedOutline()), expected);
  }
}

TEST_F(DCObjOutlinesTest, AnEmptyCollectionHasAnOpenOutlineAtTheOrigin) {
  const CDCObjOutline outline = Collect({})->GetPaddedOutline();
  EXPECT_FALSE(outline.closed);
  EXPECT_EQ(CornersOf(outline), (Corners{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

}  // namespace
}  // namespace dc_obj_test
