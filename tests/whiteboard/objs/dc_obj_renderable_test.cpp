// Which objects the drawables draw themselves and which are shown from a picture made outside:
// by kind, by the values of their kind's attributes, and by unknown attributes at load time.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "whiteboard/objs/dc_obj_renderable.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::IWBObj;

// The builders here make objects through MakeObj, all with the same box, and vary only the
// attributes under test, so a different answer comes from the kind or those values.
class DCObjRenderableTest : public DCObjTest {
 protected:
  // Type and both markers are set on every call, so no row of the table rests on a line's default
  // values.
  std::shared_ptr<IWBObj> Line(uint32_t type, uint32_t start_marker, uint32_t end_marker) {
    auto line = MakeObj(2, kBox);
    line->QueryLine()->SetLineType(type);
    line->QueryLine()->SetAttr32(start_marker);
    line->QueryLine()->SetAttr33(end_marker);
    return line;
  }
  std::shared_ptr<IWBObj> Shape(uint32_t shape_type) {
    auto shape = MakeObj(1, kBox);
    shape->QueryShape()->SetShapeType(shape_type);
    return shape;
  }
  std::shared_ptr<IWBObj> Scribble(uint32_t kind) {
    auto scribble = MakeObj(6, kBox);
    scribble->QueryScribble()->SetAttr34(kind);
    return scribble;
  }
  // A text whose runs carry these 1307 strings.
  std::shared_ptr<IWBObj> Text(uint32_t type, const std::vector<std::string>& strings) {
    auto text = MakeObj(type, kBox);
    // The cast is to a reference, so an object that is not a CWBObj throws std::bad_cast here
    // instead of going on with a null pointer.
    auto& base = dynamic_cast<wbsdk::data::CWBObj&>(*text);
    wbsdk::data::WBTextState* state = nullptr;
    // Fills in the state pointer that the loop writes through, so it has to come before the runs
    // are added; CommitTextAttrs follows once all of them are in.
    base.GetTextAttrs(&state, true);
    for (const std::string& s : strings) {
      wbsdk::data::WBTextRun run;
      run.text = "run";
      run.string_1307 = s;
      state->runs.push_back(run);
    }
    base.CommitTextAttrs();
    return text;
  }
};

TEST_F(DCObjRenderableTest, KindsAndValuesDecide) {
  // Each row holds a function, not an object, so its data object is built only when the loop
  // reaches that row.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<IWBObj>()> make;
    bool renderable;
  };
  // Rows sit on both sides of a change where they can: shape 1009 is refused and 1010 accepted,
  // 3005 accepted and 3006 refused. The refused lines each change one argument of the accepted
  // Line(1, 1, 1), and one non-empty string among several runs is enough to refuse a text.
  const Case cases[] = {
      {"shape 1", [&] { return Shape(1); }, true},
      {"shape 5", [&] { return Shape(5); }, false},
      {"shape 1009", [&] { return Shape(1009); }, false},
      {"shape 1010", [&] { return Shape(1010); }, true},
      {"shape 3005", [&] { return Shape(3005); }, true},
      {"shape 3006", [&] { return Shape(3006); }, false},
      {"straight line", [&] { return Line(1, 1, 1); }, true},
      {"line type 4, markers 3 and 4", [&] { return Line(4, 3, 4); }, true},
      {"line type 5", [&] { return Line(5, 1, 1); }, false},
      {"start marker 2", [&] { return Line(1, 2, 1); }, false},
      {"end marker 2", [&] { return Line(1, 1, 2); }, false},
      {"scribble 1", [&] { return Scribble(1); }, true},
      {"scribble 2", [&] { return Scribble(2); }, true},
      {"scribble 3", [&] { return Scribble(3); }, false},
      {"text, empty 1307", [&] { return Text(3, {"", ""}); }, true},
      {"text, one 1307", [&] { return Text(3, {"", "x"}); }, false},
      {"sticky note with a 1307 string", [&] { return Text(7, {"x"}); }, false},
      {"shape with a 1307 string", [&] { return Text(1, {"x"}); }, false},
      {"group", [&] { return MakeObj(5, kBox); }, true},
      {"image", [&] { return MakeObj(8, kBox); }, true},
      {"rich text", [&] { return MakeObj(4, kBox); }, false},
      {"comment", [&] { return MakeObj(9, kBox); }, false},
      {"type 10", [&] { return MakeObj(10, kBox); }, false},
  };
  for (const Case& c : cases) {
    // A bare wrapper: kinds 4 and 9 have no drawable of their own.
    EXPECT_EQ(CDCObjUnknown(c.make()).IsRenderable(), c.renderable) << c.name;
  }
}

TEST_F(DCObjRenderableTest, UnknownAttributesMakeAnyKindFallbackDrawn) {
  // Kinds 4, 9 and 10 are left out because the table above already finds them not renderable, so
  // marking them would show no change.
  for (uint32_t type : {1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    // Lines and scribbles are also judged by their values, so they are built with ones the table
    // accepts.
    auto obj = type == 2 ? Line(1, 1, 1) : type == 6 ? Scribble(1) : MakeObj(type, kBox);
    // Checked before the marking, so that the false below can only come from MakeFallback.
    ASSERT_TRUE(Wrap(obj)->IsRenderable()) << "type " << type;
    MakeFallback(obj);
    EXPECT_FALSE(Wrap(obj)->IsRenderable()) << "type " << type;
  }
}

TEST_F(DCObjRenderableTest, ThePlaceholderIsNeverRenderable) {
  auto obj = Wrap(MakeObj(12, kBox));
  EXPECT_FALSE(obj->IsRenderable());
  EXPECT_FALSE(obj->HasConnectionPoints());
}

TEST_F(DCObjRenderableTest, TheFlagOfValueTwoIsReadFromTheElement) {
  auto obj = MakeObj(1, kBox);
  EXPECT_FALSE(IsObjFlag2Set(obj));
  Element(obj).UpdateUint32Attr(wbsdk::data::WBAttr::kFlags, 2, false);
  EXPECT_TRUE(IsObjFlag2Set(obj));
  // 5 is 4 + 1, non-zero but without the bit of 2, so a plain test for non-zero flags would fail
  // here.
  Element(obj).UpdateUint32Attr(wbsdk::data::WBAttr::kFlags, 5, false);
  EXPECT_FALSE(IsObjFlag2Set(obj));
  EXPECT_FALSE(IsObjFlag2Set(nullptr));
  // The two helpers answer a null object differently: flag not set, yet renderable.
  EXPECT_TRUE(IsObjRenderable(nullptr));
}

TEST(DCObjOutlineHelpers, RectanglesFollowTheTransformAndOutlinesKeepTheirCorners) {
  tagAnnoRectF rect{-10, -5, 10, 5};
  // An identity matrix with a move of (3, 4): left -10 + 3 = -7, top -5 + 4 = -1, right 13, bottom
  // 9.
  TransformRectBounds(rect, {1, 0, 0, 1, 3, 4});
  EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}),
            (std::array{-7.f, -1.f, 13.f, 9.f}));
  // A half turn swaps the corners: the bounds stay ordered.
  tagAnnoRectF turned{-10, -5, 20, 5};
  // Negating x sends left -10 to 10 and right 20 to -20, so the two must be exchanged to give -20
  // and 10. The uneven box also tells this result from an untouched rectangle.
  TransformRectBounds(turned, {-1, 0, 0, -1, 0, 0});
  EXPECT_EQ((std::array{turned.left, turned.top, turned.right, turned.bottom}),
            (std::array{-20.f, -5.f, 10.f, 5.f}));

  const CDCObjOutline outline = MakeObjOutline({{{1, 2}, {3, 4}, {5, 6}, {7, 8}}});
  EXPECT_TRUE(outline.closed);
  // Stops the test on a wrong count, since points[2] is read next.
  ASSERT_EQ(outline.points.size(), 4u);
  EXPECT_EQ((std::pair{outline.points[2].x, outline.points[2].y}), (std::pair{5.f, 6.f}));
}

}  // namespace
}  // namespace dc_obj_test
