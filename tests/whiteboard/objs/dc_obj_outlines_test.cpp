// What the view asks of drawables: whether a line is attached, the one data object a drawable
// stands for, its parent group, the padded outlines the selection marks and the page fit use, and
// the geometry of one object: its turn, corners, outlines and the rectangles views redraw.
#include <gtest/gtest.h>

#include <array>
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

// Shared base of both test groups below. Expected margins are fixed numbers such as 3 and 13.5,
// which hold at display scale 1, so the scale is reset before a test reads them.
class DCObjOutlinesTest : public DCObjTest {
 protected:
  // The margins are display-scaled: the tests read them at scale 1.
  void SetUp() override { ResetDpiScaleForTesting(); }
  // The scale is shared state outside the fixture and some tests set it to 2. Left in place, it
  // would double the margins that a later test reads.
  void TearDown() override { ResetDpiScaleForTesting(); }

  // The cast gives null when the wrapped object is not a line. The caller here uses the result at
  // once, so pass data objects made by AddLine.
  std::shared_ptr<CDCObjLine> WrapLine(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return std::dynamic_pointer_cast<CDCObjLine>(Wrap(obj));
  }
  // Turns the points into pairs because pairs compare with ==, which lets a whole outline be
  // checked in one EXPECT_EQ. The closed flag is lost here, so tests that care about it check it
  // separately.
  static Corners CornersOf(const CDCObjOutline& outline) {
    Corners corners;
    for (const tagAnnoPointF& p : outline.points) corners.emplace_back(p.x, p.y);
    return corners;
  }
  // Members are added in argument order. The tests with a broken member rely on this to place it
  // both first and last.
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
    // A new line for each case, so an end attached in one row cannot count in the next.
    auto line = WrapLine(AddLine());
    if (c.start) {
      ASSERT_EQ(line->AttachStart(Wrap(AddShape())), 0u) << c.name;
    }
    if (c.end) {
      ASSERT_EQ(line->AttachEnd(Wrap(AddShape())), 0u) << c.name;
    }
    // The question is put to the data object, not the drawable, so attaching through the drawable
    // must also show in the data.
    EXPECT_EQ(IsLineAttached(line->GetWBObj()), c.attached) << c.name;
  }
}

TEST_F(DCObjOutlinesTest, OnlyLinesAreAttached) {
  EXPECT_FALSE(IsLineAttached(AddShape()));
  // A null data object is an accepted input and counts as not attached.
  EXPECT_FALSE(IsLineAttached(nullptr));
}

TEST_F(DCObjOutlinesTest, TheSingleDataObjectIsTheOwnOrTheOnlyMembers) {
  auto shape = AddShape();
  auto other = AddShape();
  EXPECT_EQ(Wrap(shape)->GetSingleWBObj(), shape);
  EXPECT_EQ(Collect({Wrap(shape)})->GetSingleWBObj(), shape);
  // With two members there is no single object to stand for the collection, so the answer is null
  // rather than the first member.
  EXPECT_EQ(Collect({Wrap(shape), Wrap(other)})->GetSingleWBObj(), nullptr);
  EXPECT_EQ(Collect({})->GetSingleWBObj(), nullptr);
  // A drawable without a data object answers null, the same as an empty collection.
  EXPECT_EQ(std::make_shared<dc_obj_test::PlainDCObj>(nullptr)->GetSingleWBObj(), nullptr);
}

TEST_F(DCObjOutlinesTest, TheParentGroupIsTheNearestGroupAbove) {
  auto inner_child = AddShape();
  // Two nested levels tell the nearest group from the topmost one: the child must report inner,
  // although outer contains it too.
  auto inner = AddGroup({inner_child});
  auto outer = AddGroup({inner, AddShape()});
  auto loose = AddShape();

  auto parent_of_child = Wrap(inner_child)->GetParentGroup();
  ASSERT_NE(parent_of_child, nullptr);
  // Compared by object id, so the test does not depend on getting the same pointer back from the
  // parent's drawable.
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
  // The selection outline is the padded outline turned with the object. This shape has no turn, so
  // the two are equal.
  EXPECT_EQ(CornersOf(shape->GetSelectionOutline()), padded);
  // A collection of one is that object's outline, without a collection margin.
  EXPECT_EQ(CornersOf(Collect({shape})->GetPaddedOutline()), padded);
}

TEST_F(DCObjOutlinesTest, TwoObjectsGetTheCollectionMarginAroundBoth) {
  auto objs = Collect({Wrap(AddShape({0, 0, 100, 50})), Wrap(AddShape({200, 100, 300, 150}))});
  // (-3, -3)-(303, 153) around the padded members, then 13.5 more on every side.
  const Corners expected = {{-16.5f, -16.5f}, {316.5f, -16.5f}, {316.5f, 166.5f}, {-16.5f, 166.5f}};
  EXPECT_EQ(CornersOf(objs->GetPaddedOutline()), expected);
  // Checked on its own because CornersOf drops the flag. An open outline marks an object or
  // collection without bounds.
  EXPECT_TRUE(objs->GetPaddedOutline().closed);
}

TEST_F(DCObjOutlinesTest, TheMarginsFollowTheDisplayScale) {
  // Both margins double: 3 becomes 6 and 13.5 becomes 27. The single shape starts at 0 - 6 = -6,
  // and the pair at -6 - 27 = -33 and ends at 306 + 27 = 333.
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
  // Makes sure the member really has the open outline this test is about; with a closed one the
  // checks below would test something else.
  ASSERT_FALSE(no_bounds->GetSelectionOutline().closed);
  // The shape alone gives 100 - 3 - 13.5 = 83.5. Were the origin joined in, the left edge would be
  // 0 - 13.5 = -13.5. The collection margin still applies, since the collection has two members
  // even though one adds nothing.
  const Corners expected = {{83.5f, 83.5f}, {216.5f, 83.5f}, {216.5f, 166.5f}, {83.5f, 166.5f}};
  EXPECT_EQ(CornersOf(Collect({shape, no_bounds})->GetPaddedOutline()), expected);
  // The member without bounds comes first here, which would catch a union that starts from the
  // first member's corners unchecked.
  EXPECT_EQ(CornersOf(Collect({no_bounds, shape})->GetPaddedOutline()), expected);
}

// A drawable whose selection outline is set by the test (no data object has one that is not
// finite).
class FixedOutlineObj final : public CDCObj {
 public:
  // The outline is marked closed, so a member can be left out only because of its corner values,
  // not because of the flag.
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
  // The rows cover infinite x values, a NaN in the first corner and a NaN in a later one. One bad
  // corner drops the whole member: in the last two rows the finite corners reach x = 400 and would
  // push the right edge to 413.5 instead of 216.5.
  const std::vector<std::vector<tagAnnoPointF>> broken = {
      {{-kInf, 0}, {kInf, 0}, {kInf, 10}, {-kInf, 10}},
      {{kNaN, 0}, {400, 0}, {400, 300}, {0, 300}},
      {{0, 0}, {400, 0}, {400, kNaN}, {0, 300}},
  };
  for (const auto& points : broken) {
    auto member = std::make_shared<FixedOutlineObj>(points);
    // Both orders are needed because comparisons with NaN are false, so a min/max union can give
    // different results depending on which value comes first.
    EXPECT_EQ(CornersOf(Collect({shape, member})->GetPaddedOutline()), expected);
    EXPECT_EQ(CornersOf(Collect({member, shape})->GetPaddedOutline()), expected);
  }
}

TEST_F(DCObjOutlinesTest, AnEmptyCollectionHasAnOpenOutlineAtTheOrigin) {
  const CDCObjOutline outline = Collect({})->GetPaddedOutline();
  EXPECT_FALSE(outline.closed);
  // The outline still has four points, so code that reads corners by index works on an empty
  // collection. The open flag is what tells it from a real outline.
  EXPECT_EQ(CornersOf(outline), (Corners{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

// ---- The geometry of one object ----

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

using Rect = std::array<int32_t, 4>;

// Gives the edges as left, top, right, bottom in an array, which compares with == and prints
// readably when a check fails.
Rect RectOf(const tagAnnoRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Inherits the scale reset, so the margins below are again those of scale 1 unless a test sets
// another.
class DCObjGeometryTest : public DCObjOutlinesTest {
 protected:
  // Replaces the whole world transform, translation included, so callers that want S to stay in
  // place must pass 100, 100 again. It returns void because ASSERT macros need that; TurnedS
  // returns a value and so leaves the check to this helper.
  static void SetWorld(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                       const wbsdk::data::WBMatrix& m) {
    ASSERT_EQ(obj->SetTransform(m), 0u);
  }
  // S turned about its centre by the angle (radians).
  std::shared_ptr<CDCObj> TurnedS(double angle) {
    auto s = AddS();
    const float c = static_cast<float>(std::cos(angle));
    const float n = static_cast<float>(std::sin(angle));
    // The order is a, b, c, d, tx, ty, with x' = a·x + c·y + tx and y' = b·x + d·y + ty. S's local
    // rectangle is centred on the origin, so the turn leaves the centre at (100, 100).
    SetWorld(s, {c, n, -n, c, 100, 100});
    return Wrap(s);
  }
  static void ExpectCornersNear(const CDCObjOutline& outline, const Corners& expected,
                                float tolerance) {
    // Stops before the loop when the counts differ, since the loop indexes the outline by the
    // expected size. Corners are matched by position, so an outline that starts at another corner
    // fails.
    ASSERT_EQ(outline.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(outline.points[i].x, expected[i].first, tolerance) << "corner " << i;
      EXPECT_NEAR(outline.points[i].y, expected[i].second, tolerance) << "corner " << i;
    }
  }
};

TEST_F(DCObjGeometryTest, TheTurnIsReadFromTheWorldTransform) {
  struct Case {
    const char* name;
    wbsdk::data::WBMatrix world;
    bool rotated;
    bool aligned;
    float angle;
  };
  const float cos30 = std::cos(kPi / 6), sin30 = std::sin(kPi / 6);
  // Rotated and aligned are not opposites: a half turn is both. It differs from the mirror by
  // having a and d both negative. A b or c up to 1e-6 in size counts as zero. The angle ignores c,
  // so a row with c alone is rotated yet has angle 0, and a half turn reads as minus pi.
  const Case cases[] = {
      {"half turn", {-1, 0, 0, -1, 50, 50}, true, true, -kPi},
      {"mirror", {-1, 0, 0, 1, 0, 0}, false, true, 0},
      {"b 5e-7", {1, 5e-7f, 0, 1, 0, 0}, false, true, 0},
      {"b 2e-6", {1, 2e-6f, 0, 1, 0, 0}, true, false, 2e-6f},
      // The float nearest 1e-6 lies just below it.
      {"b nearest float to 1e-6", {1, 1e-6f, 0, 1, 0, 0}, false, true, 0},
      {"c 2e-6 alone", {1, 0, -2e-6f, 1, 0, 0}, true, false, 0},
      {"30 degrees", {cos30, sin30, -sin30, cos30, 100, 100}, true, false, kPi / 6},
      {"quarter turn", {0, 1, -1, 0, 100, 100}, true, false, kPi / 2},
      {"minus quarter turn", {0, -1, 1, 0, 100, 100}, true, false, -kPi / 2},
  };
  for (const Case& c : cases) {
    auto s = AddS();
    SetWorld(s, c.world);
    auto obj = Wrap(s);
    EXPECT_EQ(obj->IsRotated(), c.rotated) << c.name;
    EXPECT_EQ(obj->IsAxisAligned(), c.aligned) << c.name;
    // The tolerance must stay below 2e-6, or the row with b = 2e-6 would also pass with an angle
    // of 0.
    EXPECT_NEAR(obj->GetRotationAngle(), c.angle, 1e-6) << c.name;
  }
}

TEST_F(DCObjGeometryTest, SHasItsBoundsAndOutlines) {
  auto s = Wrap(AddS());
  const CDCObjOutline oriented = s->GetTransformedOrientedBounds();
  EXPECT_TRUE(oriented.closed);
  EXPECT_EQ(CornersOf(oriented), (Corners{{50, 70}, {150, 70}, {150, 130}, {50, 130}}));
  const Corners padded = {{47, 67}, {153, 67}, {153, 133}, {47, 133}};
  EXPECT_EQ(CornersOf(s->GetPaddedOutline()), padded);
  EXPECT_EQ(CornersOf(s->GetSelectionOutline()), padded);
  EXPECT_EQ(CornersOf(s->GetUnrotatedOutline()), CornersOf(oriented));
  // The transformed bounds carry no margin, while the redraw and selection bounds add 3 on each
  // side. The decoration bounds grow from the selection bounds: 47 - 32 = 15 on the left and 153 +
  // 32 = 185 on the right.
  EXPECT_EQ(RectOf(s->GetTransformedBounds()), (Rect{50, 70, 150, 130}));
  EXPECT_EQ(RectOf(s->GetInvalidateBounds()), (Rect{47, 67, 153, 133}));
  EXPECT_EQ(RectOf(s->GetSelectionBounds()), (Rect{47, 67, 153, 133}));
  // The connection points' margin of 32 is the widest of the four.
  EXPECT_EQ(RectOf(s->GetDecorationBounds()), (Rect{15, 35, 185, 165}));
  EXPECT_EQ(RectOf(s->GetUnrotatedRect()), (Rect{50, 70, 150, 130}));
  const tagAnnoRectF bounds = s->GetBoundsRect();
  EXPECT_EQ((std::array<float, 4>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::array<float, 4>{50, 70, 150, 130}));
  const DCRotationCenter centre = s->GetRotationCenter();
  EXPECT_EQ((std::array<float, 3>{centre.x, centre.y, centre.angle}),
            (std::array<float, 3>{100, 100, 0}));
}

TEST_F(DCObjGeometryTest, ATurnedObjectIsUnturnedAboutItsCentreAndPaddedBeforeTurningBack) {
  // Worked corner: local (-50, -30) turned by 30 degrees is (-43.3013 + 15, -25 - 25.9808), which
  // moved by (100, 100) gives (71.6987, 49.0192).
  auto s = TurnedS(kPi / 6);
  ExpectCornersNear(s->GetTransformedOrientedBounds(),
                    {{71.6987f, 49.0192f}, {158.3013f, 99.0192f}, {128.3013f, 150.9808f},
                     {41.6987f, 100.9808f}},
                    1e-3f);
  ExpectCornersNear(s->GetUnrotatedOutline(), {{50, 70}, {150, 70}, {150, 130}, {50, 130}}, 1e-3f);
  // The padded outline stays unturned; the selection outline is the one that is turned back.
  // Padding first keeps the margin at 3 along the object's own sides, whatever its angle.
  ExpectCornersNear(s->GetPaddedOutline(), {{47, 67}, {153, 67}, {153, 133}, {47, 133}}, 1e-3f);
  // (47, 67)-(153, 133) turned by 30 degrees about (100, 100).
  ExpectCornersNear(s->GetSelectionOutline(),
                    {{70.6007f, 44.9212f}, {162.3993f, 97.9212f}, {129.3993f, 155.0788f},
                     {37.6007f, 102.0788f}},
                    1e-3f);
  // The integer box drops the fractions on all four sides: 44.9212 becomes 44 and 162.3993 becomes
  // 162.
  EXPECT_EQ(RectOf(s->GetSelectionBounds()), (Rect{37, 44, 162, 155}));
  const DCRotationCenter centre = s->GetRotationCenter();
  EXPECT_NEAR(centre.x, 100, 1e-3);
  EXPECT_NEAR(centre.y, 100, 1e-3);
  EXPECT_NEAR(centre.angle, kPi / 6, 1e-6);
  // The unturned corners are the object's rectangle scaled and moved, not turned.
  const DCObjCorners corners = s->GetUnrotatedCorners();
  const Corners expected = {{50, 70}, {150, 70}, {150, 130}, {50, 130}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].first, 1e-3) << i;
    EXPECT_NEAR(corners[i].y, expected[i].second, 1e-3) << i;
  }
}

TEST_F(DCObjGeometryTest, AQuarterTurnedObjectKeepsItsUnturnedRectangle) {
  // The cosine of the turn is (nearly) zero: the scales come from the other components.
  for (const wbsdk::data::WBMatrix& world :
       {wbsdk::data::WBMatrix{0, 1, -1, 0, 100, 100}, wbsdk::data::WBMatrix{0, -1, 1, 0, 100, 100}}) {
    // The box of the turned shape would be (70, 50)-(130, 150). The checks below want the unturned
    // 100 x 60 rectangle instead, for a turn in either direction.
    auto data = AddS();
    SetWorld(data, world);
    auto s = Wrap(data);
    EXPECT_EQ(RectOf(s->GetUnrotatedRect()), (Rect{50, 70, 150, 130}));
    // A turned object redraws its unturned rectangle, not the point at its centre.
    EXPECT_EQ(RectOf(s->GetTransformedBounds()), (Rect{50, 70, 150, 130}));
    EXPECT_EQ(RectOf(s->GetInvalidateBounds()), (Rect{47, 67, 153, 133}));
  }
}

TEST_F(DCObjGeometryTest, AScaledTurnKeepsItsScalesInTheUnturnedCorners) {
  // Scaled by (2, 0.5), then a quarter turn: the 100 x 60 rectangle becomes 200 x 30.
  auto data = AddS();
  // The x axis (a, b) = (0, 2) has length 2 and the y axis (c, d) = (-0.5, 0) has length 0.5. The
  // corners are therefore 100 ± 50 · 2 and 100 ± 30 · 0.5.
  SetWorld(data, {0, 2, -0.5f, 0, 100, 100});
  const DCObjCorners corners = Wrap(data)->GetUnrotatedCorners();
  const Corners expected = {{0, 85}, {200, 85}, {200, 115}, {0, 115}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].first, 1e-3) << i;
    EXPECT_NEAR(corners[i].y, expected[i].second, 1e-3) << i;
  }
}

TEST_F(DCObjGeometryTest, TheMarginsFollowDisplayScaleAndStroke) {
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  auto box = Wrap(AddShape({10, 20, 110, 70}));
  EXPECT_EQ(RectOf(box->GetInvalidateBounds()), (Rect{4, 14, 116, 76}));
  // Back to scale 1 within the test, so the stroke check that follows is not mixed with doubled
  // margins.
  ResetDpiScaleForTesting();

  auto wide = AddShape({0, 0, 100, 50});
  // A stroke of 40 is wide enough for its margin to pass the connection points' 32, so here the
  // stroke decides the decoration bounds: -3 - 41 = -44 and 103 + 41 = 144.
  ASSERT_EQ(wide->SetAttr23(40, 0x000000FF, 0, 1, 1, 0), 0u);
  // Selection bounds (-3, -3)-(103, 53), grown by 40.5 rounded to 41.
  EXPECT_EQ(RectOf(Wrap(wide)->GetDecorationBounds()), (Rect{-44, -44, 144, 94}));
}

TEST_F(DCObjGeometryTest, APendingMoveShowsInTheBounds) {
  auto s = Wrap(AddS());
  ASSERT_EQ(s->BeginLocalTransform(), 0u);
  // Applied while the gesture is open, this moves the bounds by 10 in x without storing anything
  // in the data object.
  ASSERT_EQ(s->ApplyLocalTransform({1, 0, 0, 1, 10, 0}), 0u);
  EXPECT_EQ(RectOf(s->GetTransformedBounds()), (Rect{60, 70, 160, 130}));
  EXPECT_EQ(RectOf(s->GetInvalidateBounds()), (Rect{57, 67, 163, 133}));
  EXPECT_EQ(CornersOf(s->GetTransformedOrientedBounds()),
            (Corners{{60, 70}, {160, 70}, {160, 130}, {60, 130}}));
  const tagAnnoRectF bounds = s->GetBoundsRect();
  EXPECT_EQ((std::array<float, 4>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::array<float, 4>{60, 70, 160, 130}));
  // Ending the gesture drops the pending transform rather than storing it, so the left edge goes
  // back from 60 to 50.
  ASSERT_EQ(s->EndLocalTransform(), 0u);
  EXPECT_EQ(RectOf(s->GetTransformedBounds()), (Rect{50, 70, 150, 130}));
}

TEST_F(DCObjGeometryTest, APendingTurnTurnsTheOutlineOnlyWhenThePendingTransformIsAsked) {
  auto s = Wrap(AddS());
  ASSERT_EQ(s->BeginLocalTransform(), 0u);
  // A quarter turn about S's centre.
  ASSERT_EQ(s->ApplyLocalTransform(s->BuildLocalTransform(1, 1, 0, 0, kPi / 2, {100, 100})), 0u);
  // The turn is read with the pending transform included, although the stored transform still has
  // none.
  EXPECT_TRUE(s->IsRotated());
  EXPECT_NEAR(s->GetRotationAngle(), kPi / 2, 1e-6);
  const CDCObjOutline padded = s->GetPaddedOutline();
  ExpectCornersNear(padded, {{47, 67}, {153, 67}, {153, 133}, {47, 133}}, 1e-3f);
  // RotateOutline changes its argument in place, so each call gets its own copy of the padded
  // outline.
  CDCObjOutline stored = padded;
  // With false the stored transform is used. It has no turn, so the call succeeds and the corners
  // stay where they are.
  EXPECT_EQ(s->RotateOutline(stored, false), 0u);
  ExpectCornersNear(stored, {{47, 67}, {153, 67}, {153, 133}, {47, 133}}, 1e-3f);
  CDCObjOutline pending = padded;
  // With true the pending quarter turn is used: (47, 67) lies (-53, -33) from the centre, which
  // turns to (33, -53) and lands on (133, 47). The selection outline below follows this variant.
  EXPECT_EQ(s->RotateOutline(pending, true), 0u);
  ExpectCornersNear(pending, {{133, 47}, {133, 153}, {67, 153}, {67, 47}}, 1e-3f);
  ExpectCornersNear(s->GetSelectionOutline(), {{133, 47}, {133, 153}, {67, 153}, {67, 47}}, 1e-3f);
}

TEST_F(DCObjGeometryTest, CoordinatesBeyondTheIntegerRangeAreClamped) {
  // A peer's transform puts the object three billion pixels out, either way.
  struct Case {
    const char* name;
    float tx;
    int32_t edge;  // where both sides of the object land
    int32_t invalidate_left;
    int32_t invalidate_right;
    int32_t decoration_left;
    int32_t decoration_right;
  };
  // 3e9 is beyond the largest int32, 2147483647, and converting such a float without a clamp is
  // undefined in C++. Growing the clamped rectangle must not wrap either: on the right, the left
  // edge moves in by 3 while the right edge stays at the limit.
  const Case cases[] = {
      {"right", 3e9f, kMaxInt, kMaxInt - 3, kMaxInt, kMaxInt - 32, kMaxInt},
      {"left", -3e9f, kMinInt, kMinInt, kMinInt + 3, kMinInt, kMinInt + 32},
  };
  for (const Case& c : cases) {
    auto data = AddS();
    SetWorld(data, {1, 0, 0, 1, c.tx, 100});
    auto s = Wrap(data);
    EXPECT_EQ(RectOf(s->GetTransformedBounds()), (Rect{c.edge, 70, c.edge, 130})) << c.name;
    EXPECT_EQ(RectOf(s->GetInvalidateBounds()),
              (Rect{c.invalidate_left, 67, c.invalidate_right, 133}))
        << c.name;
    // No margin shows in x here, unlike in the redraw bounds. The outline is padded as floats and
    // clamped afterwards, so both sides end on the limit. The y values are in range and keep their
    // margin of 3.
    EXPECT_EQ(RectOf(s->GetSelectionBounds()), (Rect{c.edge, 67, c.edge, 133})) << c.name;
    EXPECT_EQ(RectOf(s->GetDecorationBounds()),
              (Rect{c.decoration_left, 35, c.decoration_right, 165}))
        << c.name;
    EXPECT_EQ(RectOf(s->GetUnrotatedRect()), (Rect{c.edge, 70, c.edge, 130})) << c.name;
  }
}

// A drawable whose oriented bounds are set by the test: what a kind that overrides them may give.
class FixedCornersObj final : public CDCObj {
 public:
  // Takes a data object as well, so the base class has a real transform to work with while the
  // corners come from the test.
  explicit FixedCornersObj(std::shared_ptr<wbsdk::data::IWBObj> obj, CDCObjOutline outline)
      : CDCObj(std::move(obj)), outline_(std::move(outline)) {}
  // The unturned, padded and selection outlines and the rotation centre are derived from these
  // bounds, so overriding this one method feeds them all.
  CDCObjOutline GetTransformedOrientedBounds() const override { return outline_; }
  uint32_t Draw(CAnnoLayerDrawSession&) override { return 0; }

 private:
  CDCObjOutline outline_;
};

TEST_F(DCObjGeometryTest, CornersThatAreNotFiniteGiveClampedBounds) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  FixedOutlineObj infinite({{-kInf, 10}, {kInf, 10}, {kInf, 20}, {-kInf, 20}});
  // Infinite sides go to the integer limits, and the finite y values 10 and 20 are kept.
  EXPECT_EQ(RectOf(infinite.GetSelectionBounds()), (Rect{kMinInt, 10, kMaxInt, 20}));
  FixedOutlineObj not_a_number({{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}});
  // NaN has no nearest integer, so it becomes 0 rather than one of the limits.
  EXPECT_EQ(RectOf(not_a_number.GetSelectionBounds()), (Rect{0, 0, 0, 0}));
}

TEST_F(DCObjGeometryTest, AShortOutlinePassesThroughUnchanged) {
  // Two points cannot be treated as a rectangle's four corners, so the steps that unturn, pad and
  // turn must return them as they are.
  const CDCObjOutline two{{{10, 20}, {30, 40}}, false};
  FixedCornersObj obj(AddS(), two);
  EXPECT_EQ(CornersOf(obj.GetUnrotatedOutline()), CornersOf(two));
  EXPECT_EQ(CornersOf(obj.GetPaddedOutline()), CornersOf(two));
  EXPECT_EQ(CornersOf(obj.GetSelectionOutline()), CornersOf(two));
  // The two points are not boxed into (10, 20)-(30, 40): a short outline gives the empty
  // rectangle, and the rotation centre falls back to the origin.
  EXPECT_EQ(RectOf(obj.GetSelectionBounds()), RectOf(kDCEmptyRect));
  const DCRotationCenter centre = obj.GetRotationCenter();
  EXPECT_EQ((std::pair{centre.x, centre.y}), (std::pair{0.f, 0.f}));
}

TEST_F(DCObjGeometryTest, WithoutDataObjectTheGeometryIsNeutral) {
  dc_obj_test::PlainDCObj obj(nullptr);
  EXPECT_FALSE(obj.IsRotated());
  // Without a data object both questions are answered false, so not being rotated must not be
  // taken to mean aligned.
  EXPECT_FALSE(obj.IsAxisAligned());
  EXPECT_EQ(obj.GetRotationAngle(), 0.f);
  for (const tagAnnoPointF& p : obj.GetUnrotatedCorners()) {
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{0.f, 0.f}));
  }
  const tagAnnoRectF bounds = obj.GetBoundsRect();
  EXPECT_EQ((std::array<float, 4>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::array<float, 4>{0, 0, 0, 0}));
  // The empty rectangle is inverted, with left and top at the largest integer and right and bottom
  // at the smallest, so in a min/max union it adds nothing.
  EXPECT_EQ(RectOf(obj.GetTransformedBounds()), RectOf(kDCEmptyRect));
  // The empty rectangle grows like any other.
  EXPECT_EQ(RectOf(obj.GetInvalidateBounds()),
            (Rect{kMaxInt - 3, kMaxInt - 3, kMinInt + 3, kMinInt + 3}));
  const CDCObjOutline outline = obj.GetTransformedOrientedBounds();
  EXPECT_FALSE(outline.closed);
  EXPECT_EQ(CornersOf(outline), (Corners{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  CDCObjOutline turned{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true};
  // The stored transform belongs to the data object, so asking for it without one returns 1 and
  // leaves the outline alone.
  EXPECT_EQ(obj.RotateOutline(turned, false), 1u);
  EXPECT_EQ(obj.RotateOutline(turned, true), 0u);  // the identity: nothing turns
  // Checked after both calls, so it covers the failed one as well as the one that turned by
  // nothing.
  EXPECT_EQ(CornersOf(turned), (Corners{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

// The local rectangle is what a captured object shows; the test sets it.
class CapturedRectObj final : public CDCObj {
 public:
  using CDCObj::CDCObj;
  // These values are far from S's bounds, so a result of 1, 2, 3, 4 can only have come from this
  // override.
  tagAnnoRectF GetLocalRect() const override { return {1, 2, 3, 4}; }
  uint32_t Draw(CAnnoLayerDrawSession&) override { return 0; }
};

TEST_F(DCObjGeometryTest, ACapturedObjectsBoundsAreItsLocalRectangle) {
  auto data = AddS();
  CapturedRectObj obj(data);
  ASSERT_EQ(data->SetTransformState(3), 0u);
  // Confirms that state 3 in the data reads as captured; otherwise GetBoundsRect would take its
  // usual path through the world transform.
  ASSERT_TRUE(obj.IsTransformCaptured());
  // The local rectangle comes back as it is, without the world's move by (100, 100).
  const tagAnnoRectF bounds = obj.GetBoundsRect();
  EXPECT_EQ((std::array<float, 4>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::array<float, 4>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace dc_obj_test
