// Tests of the shape-detecting pen: a hand-drawn stroke dragged through the tool's mouse messages
// becomes one clean object at release (pen objects for lines, angles and closed polygons, a smooth
// pen object for curves, an auto-shape ellipse for ellipses and circles, nothing for clicks), and
// its overlay draws the points collected so far.
#include "anno/tools/anno_tool_shape_detector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_transform.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_shape_recognizer.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "render/anno_layer_draw_session.h"
#include "tests/anno/tools/anno_hand_stroke.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::Corners;
using anno_test::HandStroke;
using anno_test::PaintedPixels;

constexpr uint32_t kShapeToolType = 34;
constexpr int kLayerSide = 64;

// Makes pen, smooth pen and ellipse objects (or, when asked, none) and keeps the objects it was
// sent. An ellipse gets the transform given, if any.
class ShapeOwner final : public anno_test::FeedbackLayerOwner {
 public:
  // The parameter is read as an object for the add command alone; other commands are accepted and
  // ignored.
  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    if (command == kAnnoToolCmdAddObj) added.push_back(static_cast<CAnnoObj*>(parameter));
    return 0;
  }
  uint32_t OnNotify(uint32_t, uint32_t, uintptr_t) override { return 0; }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override {
    // Noted before any refusal, so a test can tell a request that was turned down from one that
    // was not made.
    created_types.push_back(object_type);
    CAnnoObj* object = nullptr;
    if (!refuse && object_type == static_cast<uint32_t>(AnnoObjKind::kPen)) {
      object = new CAnnoObjPen();
    } else if (!refuse && object_type == static_cast<uint32_t>(AnnoObjKind::kSmoothPen)) {
      object = new CAnnoObjSmoothPen();
    } else if (!refuse && object_type == static_cast<uint32_t>(AnnoObjKind::kAutoEllipse)) {
      object = new CAnnoObjAutoEllipse();
      // The transform is attached before the tool receives the object, so it is already there when
      // the tool places the box.
      if (ellipse_transform) object->SetTransform(ellipse_transform.Get());
    }
    if (object == nullptr) return nullptr;
    // The owner keeps a reference of its own, so the objects stay alive for inspection after the
    // tool has let go of them.
    created.push_back(CAnnoRefPtr<CAnnoObj>::AddRef(object));
    return created.back();
  }

  std::vector<uint32_t> created_types;
  std::vector<CAnnoRefPtr<CAnnoObj>> created;
  // Plain pointers that rely on the references in created. Clearing created makes them dangle, so
  // both lists have to be emptied together.
  std::vector<CAnnoObj*> added;
  // Makes CreateObj return null for each type while still recording the request.
  bool refuse = false;
  CAnnoRefPtr<CAnnoTransform> ellipse_transform;
};

std::unique_ptr<CAnnoLayer> MakeLayer(float width, float height) {
  return CAnnoLayer::Create(nullptr, nullptr,
                            {{0, 0, width, height}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
}

class AnnoToolShapeDetectorTest : public port::test::PortTest {
 protected:
  // The layer is created first because the owner hands it out by plain pointer. The format and
  // flags are set up here by hand, as no tool set does it for this tool.
  void SetUp() override {
    PortTest::SetUp();
    settings_.mode = 0;
    feedback_ = MakeLayer(1000, 800);
    ASSERT_NE(feedback_, nullptr);
    owner_.feedback_layer = feedback_.get();
    tool_ = std::make_unique<CAnnoToolShapeDetector>(kShapeToolType, &settings_);
    tool_->InitFormat();
    tool_->InitFlags();
    tool_->SetOwner(&owner_);
  }

  void Send(uint32_t message, tagAnnoPoint p) {
    bool handled = false;
    tool_->HandleMouseEvent({message, 0, AnnoPackMessagePoint(p.x, p.y)}, handled);
  }

  // Sends the first point as the button press and the others as moves, then leaves the stroke
  // open, which lets a test call CommitStroke itself. The stroke must have at least one point.
  void Press(const std::vector<tagAnnoPoint>& stroke) {
    Send(kAnnoMsgLButtonDown, stroke.front());
    for (size_t i = 1; i < stroke.size(); ++i) Send(kAnnoMsgMouseMove, stroke[i]);
  }

  void Drag(const std::vector<tagAnnoPoint>& stroke) {
    Press(stroke);
    // The release repeats the last point. For a stroke of one point that means a press and a
    // release on the same spot, which is a click.
    Send(kAnnoMsgLButtonUp, stroke.back());
  }

  // The one stroke object added, or null (with a failure) when not exactly one was.
  const CAnnoObjScribble* AddedStroke() {
    EXPECT_EQ(owner_.added.size(), 1u);
    // EXPECT_EQ records a failure but carries on, and the ASSERT macros cannot be used in a
    // function that returns a value, so this test keeps the index below in range.
    if (owner_.added.size() != 1) return nullptr;
    return dynamic_cast<const CAnnoObjScribble*>(owner_.added[0]);
  }

  CAnnoAppSettings settings_;
  ShapeOwner owner_;
  std::unique_ptr<CAnnoLayer> feedback_;
  // Declared last and therefore destroyed first, while the owner, the layer and the settings it
  // was given still exist.
  std::unique_ptr<CAnnoToolShapeDetector> tool_;
};

struct CommitCase {
  std::string name;
  std::vector<tagAnnoPoint> stroke;
  uint32_t object_type;  // 0: nothing is added
};

std::vector<CommitCase> CommitCases() {
  HandStroke hand(7, 1);
  // The angle and the curve differ in one argument, 120 against 160, which is enough to move the
  // stroke from a pen object with corners to a smooth pen object. The click expects no object at
  // all.
  return {
      {"line", hand.Line({100, 100}, 1, 300), static_cast<uint32_t>(AnnoObjKind::kPen)},
      {"angle", hand.Vee({400, 200}, 120, 180), static_cast<uint32_t>(AnnoObjKind::kPen)},
      {"curve", hand.Vee({400, 200}, 160, 180), static_cast<uint32_t>(AnnoObjKind::kSmoothPen)},
      {"rectangle", hand.Rectangle({400, 300}, 240, 150, 10, 0.06),
       static_cast<uint32_t>(AnnoObjKind::kPen)},
      {"triangle", hand.Polygon({{300, 420}, {412, 222}, {530, 416}}, 0.06),
       static_cast<uint32_t>(AnnoObjKind::kPen)},
      {"click", {{50, 60}}, 0},
  };
}

// The object holds what the recogniser made of the stroke, a polygon closed by its first vertex,
// with the tool's line format.
TEST_F(AnnoToolShapeDetectorTest, ReleaseAddsTheRecognisedShape) {
  // One tool handles all the strokes in turn, so points left over from one case would distort the
  // next.
  for (const CommitCase& c : CommitCases()) {
    SCOPED_TRACE(c.name);
    owner_.added.clear();
    owner_.created.clear();
    AnnoRecognizedShape shape;
    // The expected points come from running the recogniser on the same stroke. The test therefore
    // checks what the tool does with a result and does not judge the recognition itself.
    RecognizeShape(c.stroke, shape);
    Drag(c.stroke);
    // Releasing the button empties the collected points even when nothing was added, as with the
    // click.
    EXPECT_TRUE(tool_->Points().empty());
    if (c.object_type == 0) {
      EXPECT_TRUE(owner_.added.empty());
      EXPECT_TRUE(owner_.created.empty());
      continue;
    }
    const CAnnoObjScribble* stroke = AddedStroke();
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(stroke->Kind()), c.object_type);
    std::vector<tagAnnoPoint> expected = shape.points;
    if (shape.kind == kAnnoShapePolygon) {
      // The recogniser lists each vertex once, while the object repeats the first at the end to
      // close the outline: a triangle of 3 vertices is stored as 4 points.
      expected.push_back(expected.front());
      EXPECT_EQ(stroke->PointRecord().points.front(), stroke->PointRecord().points.back());
    }
    EXPECT_EQ(stroke->PointRecord().points, expected);
    ASSERT_NE(stroke->LineFormat(), nullptr);
    const tagAnnoLineFormat& line = stroke->LineFormat()->Record();
    // The lengths belong to the stored record and are checked as fixed numbers, whereas width and
    // colour are compared with the format the tool holds now.
    EXPECT_EQ(line.header_length, 10);
    EXPECT_EQ(line.total_length, 10u);
    EXPECT_EQ(line.color_line.header_length, 30);
    EXPECT_EQ(line.color_line.width, tool_->Format().line.color_line.width);
    EXPECT_EQ(line.color_line.color, tool_->Format().line.color_line.color);
  }
}

TEST_F(AnnoToolShapeDetectorTest, CommitWithoutOwnerOrObjectAddsNothing) {
  HandStroke hand(3, 1);
  const std::vector<tagAnnoPoint> line = hand.Line({100, 100}, 30, 300);
  // The stroke stays open, so the three CommitStroke calls below all work on the same points.
  Press(line);
  tool_->SetOwner(nullptr);
  EXPECT_EQ(tool_->CommitStroke(), 1u);
  tool_->SetOwner(&owner_);
  owner_.refuse = true;
  EXPECT_EQ(tool_->CommitStroke(), 1u);
  // One request in total: without an owner the tool did not get as far as CreateObj, and the
  // refused attempt asked once, for the pen type.
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{2}));
  EXPECT_TRUE(owner_.added.empty());
  owner_.refuse = false;
  // Succeeds without any new mouse input, which shows that the two failed commits and the change
  // of owner kept the points.
  EXPECT_EQ(tool_->CommitStroke(), 0u);
  EXPECT_EQ(owner_.added.size(), 1u);
}

// The ellipse object the tool added; null (with a failure) when not exactly one was.
const CAnnoObjAutoShape* AddedEllipse(const ShapeOwner& owner) {
  EXPECT_EQ(owner.added.size(), 1u);
  if (owner.added.size() != 1) return nullptr;
  const auto* shape = dynamic_cast<const CAnnoObjAutoShape*>(owner.added[0]);
  EXPECT_NE(shape, nullptr);
  // The null check lets a wrong object type end as a recorded failure instead of a crash.
  if (shape != nullptr) {
    EXPECT_EQ(shape->Kind(), AnnoObjKind::kAutoEllipse);
  }
  return shape;
}

// A hand-drawn circle and a tilted ellipse become one ellipse object each, over the box the
// recogniser found, with the tool's line and fill formats framed as object sections.
TEST_F(AnnoToolShapeDetectorTest, EllipsesBecomeEllipseObjectsOverTheirBox) {
  struct EllipseCase {
    std::string name;
    std::vector<tagAnnoPoint> stroke;
    tagAnnoRect about;  // the box the stroke was drawn in, within 10 pixels
  };
  HandStroke hand(5, 1);
  // Each box is the centre plus and minus the radii. For the circle, 400 - 110 = 290 and 400 + 110
  // = 510 across, and 300 - 110 = 190 and 300 + 110 = 410 down.
  const std::vector<EllipseCase> cases = {
      {"circle", hand.Ellipse({400, 300}, 110, 110, 0, 0.08), {290, 190, 510, 410}},
      {"upright ellipse", hand.Ellipse({300, 250}, 60, 140, 0, 0.04), {240, 110, 360, 390}},
  };
  // Works on a copy of the tool's format, so the line settings stay as InitFormat left them and
  // just the fill changes.
  tagAnnoToolFormat format = tool_->Format();
  format.fill.kind = 1;
  format.fill.color_fill.color = 0x00FF00;
  format.fill.color_fill.alpha = 0.5f;
  tool_->SetFormat({}, format);
  for (const EllipseCase& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.added.clear();
    owner_.created_types.clear();
    AnnoRecognizedShape shape;
    RecognizeShape(c.stroke, shape);
    // Has to stop the test on failure: for an ellipse the recogniser gives two points, the corners
    // of the box, and the checks below index both.
    ASSERT_EQ(shape.kind, kAnnoShapeEllipse);
    Drag(c.stroke);
    EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{14}));
    const CAnnoObjAutoShape* ellipse = AddedEllipse(owner_);
    ASSERT_NE(ellipse, nullptr);
    const tagAnnoRect& rect = ellipse->ShapeRect().rect;
    // The match with the recogniser is exact. The tolerance of 10 below applies to the box the
    // stroke was drawn in, which a hand-drawn outline does not hit precisely.
    EXPECT_EQ(Corners(rect), (std::vector<int32_t>{shape.points[0].x, shape.points[0].y,
                                                   shape.points[1].x, shape.points[1].y}));
    EXPECT_NEAR(rect.left, c.about.left, 10);
    EXPECT_NEAR(rect.top, c.about.top, 10);
    EXPECT_NEAR(rect.right, c.about.right, 10);
    EXPECT_NEAR(rect.bottom, c.about.bottom, 10);
    EXPECT_EQ(ellipse->ShapeRect().header_length, 22);
    EXPECT_EQ(ellipse->ShapeRect().section_length, 22u);

    anno_test::ExpectFramedToolFormats(*ellipse, tool_->Format());
    ASSERT_NE(ellipse->FillFormat(), nullptr);
    EXPECT_EQ(ellipse->FillFormat()->Record().kind, 1);
  }
}

// The box is in view coordinates: an object made with a transform holds it mapped back.
TEST_F(AnnoToolShapeDetectorTest, EllipseBoxIsMappedBackThroughTheObjectsTransform) {
  // Scales by 2 and shifts by (100, 50). A left edge at 290 in the view is then held as (290 -
  // 100) / 2 = 95, and a top edge at 190 as (190 - 50) / 2 = 70.
  owner_.ellipse_transform =
      CAnnoRefPtr<CAnnoTransform>::AddRef(new CAnnoTransform({2, 0, 0, 2, 100, 50}));
  HandStroke hand(5, 1);
  const std::vector<tagAnnoPoint> circle = hand.Ellipse({400, 300}, 110, 110, 0, 0.08);
  AnnoRecognizedShape shape;
  RecognizeShape(circle, shape);
  ASSERT_EQ(shape.kind, kAnnoShapeEllipse);
  Drag(circle);
  const CAnnoObjAutoShape* ellipse = AddedEllipse(owner_);
  ASSERT_NE(ellipse, nullptr);
  tagAnnoRect expected{shape.points[0].x, shape.points[0].y, shape.points[1].x,
                       shape.points[1].y};
  owner_.ellipse_transform->UnmapRect(expected);
  EXPECT_EQ(Corners(ellipse->ShapeRect().rect), Corners(expected));
  // Mapping back may be off by 1, because halving an odd distance to a whole number loses half a
  // unit, which the scale of 2 turns into one pixel.
  EXPECT_NEAR(ellipse->DisplayRect().left, shape.points[0].x, 1);
  EXPECT_NEAR(ellipse->DisplayRect().bottom, shape.points[1].y, 1);
}

TEST_F(AnnoToolShapeDetectorTest, EllipseThatTheOwnerDoesNotMakeAddsNothing) {
  owner_.refuse = true;
  HandStroke hand(5, 1);
  Drag(hand.Ellipse({400, 300}, 110, 110, 0, 0.08));
  // A single entry also shows that the tool does not fall back to a pen object when the ellipse is
  // refused.
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{14}));
  EXPECT_TRUE(owner_.added.empty());
}

TEST_F(AnnoToolShapeDetectorTest, OverlayDrawsThePointsCollectedSoFar) {
  const auto overlay_pixels = [&] {
    std::unique_ptr<CAnnoLayer> layer = MakeLayer(kLayerSide, kLayerSide);
    {
      // The inner block ends the session before the pixels are counted. Each call paints a new
      // layer, so the counts do not add up from one call to the next.
      CAnnoLayerDrawSession session(layer.get());
      tool_->DrawOverlay(session);
    }
    return PaintedPixels(*layer);
  };
  // Before the press there are no points, and the overlay must leave the layer blank.
  EXPECT_EQ(overlay_pixels(), 0);
  Send(kAnnoMsgLButtonDown, {20, 20});
  const int dot = overlay_pixels();
  EXPECT_GT(dot, 0);
  Send(kAnnoMsgMouseMove, {50, 20});
  Send(kAnnoMsgMouseMove, {50, 50});
  // The two sides cover roughly 2 * 30 * 2 = 120 pixels. The bound of 40 sits well below that, so
  // it does not depend on how ends, joins and soft edges are painted.
  EXPECT_GT(overlay_pixels(), dot + 40);  // two sides of 30 pixels at width 2
}

}  // namespace
