// Tests of the freehand tools: a drag drawn on the owner's feedback layer and
// committed as one stroke object, the object kinds and default formats per pen,
// the stroke-length limit, and the messages a pen does not take.
#include "anno/tools/anno_tool_pen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_obj_thickness_scribble.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::Append;
using anno_test::Bytes;
using anno_test::PaintedPixels;
using anno_test::Serialized;

constexpr int kLayerSide = 64;

// An owner that makes real stroke objects and keeps what it was asked for and
// sent.
class StrokeOwner final : public anno_test::QuietToolOwner {
 public:
  struct Cmd {
    uint32_t command;
    CAnnoObj* object;
  };

  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    commands.push_back({command, static_cast<CAnnoObj*>(parameter)});
    return 0;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    if (code == kAnnoNotifyDrawingState)
      states.push_back({parameter, static_cast<uint32_t>(value)});
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override {
    created_types.push_back(object_type);
    CAnnoRefPtr<CAnnoObj> object = make_wrong_kind ? nullptr : NewStroke(object_type);
    if (object) created.push_back(object);
    return object;
  }

  std::vector<uint32_t> CommandCodes() const {
    std::vector<uint32_t> codes;
    for (const Cmd& cmd : commands) codes.push_back(cmd.command);
    return codes;
  }

  std::vector<Cmd> commands;
  std::vector<std::pair<uint32_t, uint32_t>> states;  // (tool type, state)
  std::vector<uint32_t> created_types;
  std::vector<CAnnoRefPtr<CAnnoObj>> created;
  bool make_wrong_kind = false;

 private:
  static CAnnoRefPtr<CAnnoObj> NewStroke(uint32_t object_type) {
    CAnnoObj* object = nullptr;
    switch (static_cast<AnnoObjKind>(object_type)) {
      case AnnoObjKind::kPen:
        object = new CAnnoObjPen();
        break;
      case AnnoObjKind::kHighlighter:
        object = new CAnnoObjHighlighter();
        break;
      case AnnoObjKind::kSmoothPen:
        object = new CAnnoObjSmoothPen();
        break;
      case AnnoObjKind::kFadePen:
        object = new CAnnoObFadePen();
        break;
      case AnnoObjKind::kThicknessScribble:
        object = new CAnnoObjThicknessScribble();
        break;
      default:
        return nullptr;
    }
    return CAnnoRefPtr<CAnnoObj>::AddRef(object);
  }
};

class AnnoToolPenTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    settings_.mode = 0;
    layer_ = CAnnoLayer::Create(
        nullptr, nullptr, {{0, 0, kLayerSide, kLayerSide}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
    ASSERT_NE(layer_, nullptr);
    owner_.feedback_layer = layer_.get();
  }

  // A pen as the tool set builds it.
  template <typename Pen>
  std::unique_ptr<Pen> MakePen(uint32_t tool_type) {
    auto pen = std::make_unique<Pen>(tool_type, &settings_);
    pen->InitFormat();
    pen->InitFlags();
    pen->SetOwner(&owner_);
    return pen;
  }

  uint32_t Send(CAnnoTool& tool, uint32_t message, int32_t x = 0, int32_t y = 0,
                bool* handled_out = nullptr) {
    bool handled = false;
    const uint32_t result =
        tool.HandleMouseEvent({message, 0, AnnoPackMessagePoint(x, y)}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }

  void Drag(CAnnoTool& tool, const std::vector<tagAnnoPoint>& points) {
    Send(tool, kAnnoMsgLButtonDown, points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i)
      Send(tool, kAnnoMsgMouseMove, points[i].x, points[i].y);
    Send(tool, kAnnoMsgLButtonUp, points.back().x, points.back().y);
  }

  CAnnoAppSettings settings_;
  StrokeOwner owner_;
  std::unique_ptr<CAnnoLayer> layer_;
};

const std::vector<tagAnnoPoint> kDrag = {{10, 10}, {20, 12}, {30, 20}, {40, 40}};

TEST_F(AnnoToolPenTest, DragDrawsOnTheFeedbackLayerAndCommitsOneStroke) {
  settings_.sharer = 0;  // the feedback stays until the next clear
  auto pen = MakePen<CAnnoToolScribble>(29);
  Send(*pen, kAnnoMsgLButtonDown, 10, 10);
  const int after_press = PaintedPixels(*layer_);
  EXPECT_GT(after_press, 0);
  for (size_t i = 1; i < kDrag.size(); ++i) Send(*pen, kAnnoMsgMouseMove, kDrag[i].x, kDrag[i].y);
  EXPECT_GT(PaintedPixels(*layer_), after_press);
  EXPECT_TRUE(owner_.created.empty());  // nothing is committed before the release
  Send(*pen, kAnnoMsgLButtonUp, 40, 40);

  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{2}));
  ASSERT_EQ(owner_.CommandCodes(),
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdAddObj,
                                   kAnnoToolCmdReleasePointer}));
  auto* stroke = dynamic_cast<CAnnoObjScribble*>(owner_.commands[1].object);
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(stroke, owner_.created[0].Get());
  EXPECT_EQ(stroke->PointRecord().points, kDrag);
  ASSERT_NE(stroke->LineFormat(), nullptr);
  const tagAnnoLineFormat& line = stroke->LineFormat()->Record();
  EXPECT_EQ(line.header_length, 10);
  EXPECT_EQ(line.total_length, 10u);
  EXPECT_EQ(line.color_line.header_length, 30);
  EXPECT_EQ(line.color_line.width, 2u);
  EXPECT_EQ(line.color_line.color, 0x0000FFu);
  EXPECT_TRUE(pen->Points().empty());
  EXPECT_GT(PaintedPixels(*layer_), 0);
  EXPECT_EQ(owner_.states, (std::vector<std::pair<uint32_t, uint32_t>>{{29, 1}, {29, 0}}));
}

TEST_F(AnnoToolPenTest, SharerFeedbackIsClearedAtTheEndOfTheStroke) {
  auto pen = MakePen<CAnnoToolScribble>(29);
  Drag(*pen, kDrag);
  EXPECT_EQ(PaintedPixels(*layer_), 0);
  EXPECT_EQ(owner_.created.size(), 1u);
}

TEST_F(AnnoToolPenTest, EachPenCommitsItsKindWithItsCommandAndDefaults) {
  struct Case {
    const char* name;
    std::unique_ptr<CAnnoToolScribble> pen;
    uint32_t object_type;
    uint32_t command;
    uint32_t color;
    float alpha;
  };
  Case cases[] = {
      {"highlighter", MakePen<CAnnoToolScribble>(2), 4, kAnnoToolCmdAddObj, 0x6CB6FF, 0.38f},
      {"smooth", MakePen<CAnnoToolSmoothPen>(1), 3, kAnnoToolCmdAddObj, 0x0000FF, 1.0f},
      {"fading", MakePen<CAnnoToolFadePen>(36), 25, kAnnoToolCmdAddTransientObj, 0x0000FF, 1.0f},
  };
  for (Case& c : cases) {
    owner_ = StrokeOwner();
    owner_.feedback_layer = layer_.get();
    Drag(*c.pen, kDrag);
    EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{c.object_type})) << c.name;
    ASSERT_EQ(owner_.commands.size(), 3u) << c.name;
    EXPECT_EQ(owner_.commands[1].command, c.command) << c.name;
    const auto* stroke = dynamic_cast<CAnnoObjScribble*>(owner_.commands[1].object);
    ASSERT_NE(stroke, nullptr) << c.name;
    EXPECT_EQ(stroke->PointRecord().points, kDrag) << c.name;
    EXPECT_EQ(stroke->LineFormat()->Record().color_line.color, c.color) << c.name;
    EXPECT_FLOAT_EQ(stroke->LineFormat()->Record().color_line.alpha, c.alpha) << c.name;
  }
}

// ---- The highlighter's live stroke looks like the stroke it commits ----------------------------

class HighlighterFeedbackTest : public AnnoToolPenTest {
 protected:
  // Alpha may differ by this much: antialiased edges of pieces laid on each other are not the
  // edges of one shape, and rounding of premultiplied bytes.
  static constexpr int kAlphaTolerance = 3;

  static std::array<uint8_t, 4> At(CAnnoLayer& layer, int x, int y) {
    // The layer's user space is y-up from its bottom row, as its memory is top-down.
    return layer.Target()->RetainBitmapContext()->pixel_bytes(x, kLayerSide - 1 - y);
  }
  // An opaque green square that lay on the layer before the stroke (an attendee's pending
  // strokes stay on the feedback layer while it draws).
  static void Underlay(CAnnoLayer& layer) {
    CAnnoDeviceContext* dc = layer.DeviceContext();
    const uint32_t green = 0x00FF00;
    AnnoDCColor* color = dc->CreateColor(&green, 1.0f);
    dc->FillRectangle({54, 22, 62, 30}, color);
    dc->ReleaseColor(&color);
  }
};

// Bands drawn one by one at 0.38 overlap at every turn (alpha about 158 against 97 on the
// straight parts); the stroke committed on release is one shape at 0.38. The live stroke now
// has the committed stroke's alpha everywhere, over an empty layer and over what lay beneath.
TEST_F(HighlighterFeedbackTest, TheLiveStrokeHasOneAlphaAtTurnsAndOnStraightPartsAsCommitted) {
  settings_.sharer = 0;  // the feedback stays on the layer
  Underlay(*layer_);
  auto highlighter = MakePen<CAnnoToolScribble>(2);
  // Right, a sharp turn down, then back left: three turns at (50, 12), (50, 36), (20, 36).
  const std::vector<tagAnnoPoint> path = {{8, 12},  {20, 12}, {32, 12}, {50, 12}, {50, 24},
                                          {50, 36}, {36, 36}, {20, 36}, {30, 50}};
  Send(*highlighter, kAnnoMsgLButtonDown, path.front().x, path.front().y);
  for (size_t i = 1; i < path.size(); ++i) {
    Send(*highlighter, kAnnoMsgMouseMove, path[i].x, path[i].y);
  }
  struct Probe {
    const char* name;
    int x;
    int y;
  };
  const Probe probes[] = {
      {"straight", 26, 12},    {"first turn", 50, 12},     {"inside the first turn", 47, 15},
      {"second turn", 50, 36}, {"over the green", 56, 26}, {"third turn", 20, 36},
      {"last piece", 25, 43},
  };
  std::vector<std::array<uint8_t, 4>> live;
  for (const Probe& probe : probes) live.push_back(At(*layer_, probe.x, probe.y));
  Send(*highlighter, kAnnoMsgLButtonUp, path.back().x, path.back().y);
  ASSERT_EQ(owner_.created.size(), 1u);
  // The object keeps the pen's own format.
  ASSERT_NE(owner_.created[0]->LineFormat(), nullptr);
  EXPECT_FLOAT_EQ(owner_.created[0]->LineFormat()->Record().color_line.alpha, 0.38f);

  // The committed stroke drawn over the same underlay on a fresh layer.
  std::unique_ptr<CAnnoLayer> committed = CAnnoLayer::Create(
      nullptr, nullptr, {{0, 0, kLayerSide, kLayerSide}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
  ASSERT_NE(committed, nullptr);
  Underlay(*committed);
  ASSERT_EQ(owner_.created[0]->Draw(committed->DeviceContext()), 0u);

  const int straight_alpha = live[0][3];
  EXPECT_NEAR(straight_alpha, 97, kAlphaTolerance);  // 0.38 of 255
  for (size_t i = 0; i < std::size(probes); ++i) {
    SCOPED_TRACE(probes[i].name);
    const std::array<uint8_t, 4> drawn = At(*committed, probes[i].x, probes[i].y);
    for (int channel = 0; channel < 4; ++channel) {
      EXPECT_NEAR(live[i][channel], drawn[channel], kAlphaTolerance) << "channel " << channel;
    }
    if (std::string(probes[i].name) != "over the green") {
      EXPECT_NEAR(live[i][3], straight_alpha, kAlphaTolerance);
    }
  }
  // Beside the stroke the green lies as it was.
  EXPECT_EQ(At(*layer_, 61, 26), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

// A layer that gets a new bitmap mid-stroke (a resize) gets a new scratch as well: the pieces
// after it are still drawn at the stroke's alpha, and nothing is laid past the new bitmap.
TEST_F(HighlighterFeedbackTest, ALayerResizedMidStrokeGoesOnAtTheStrokesAlpha) {
  settings_.sharer = 0;
  auto highlighter = MakePen<CAnnoToolScribble>(2);
  Send(*highlighter, kAnnoMsgLButtonDown, 8, 12);
  Send(*highlighter, kAnnoMsgMouseMove, 56, 12);
  ASSERT_EQ(layer_->Resize({40, 40}), 0);
  Send(*highlighter, kAnnoMsgMouseMove, 20, 12);
  Send(*highlighter, kAnnoMsgMouseMove, 20, 30);
  const auto pixel = [&](int x, int y) {
    return layer_->Target()->RetainBitmapContext()->pixel_bytes(x, 40 - 1 - y);
  };
  EXPECT_NEAR(pixel(20, 24)[3], 97, kAlphaTolerance);  // the last piece, on the new bitmap
  EXPECT_NEAR(pixel(20, 12)[3], 97, kAlphaTolerance);  // the turn
  Send(*highlighter, kAnnoMsgLButtonUp, 20, 30);
  EXPECT_EQ(owner_.created.size(), 1u);
}

TEST_F(AnnoToolPenTest, HighlighterIsThirtyTwoWideAtDisplayScaleTwo) {
  CAnnoToolScribble highlighter(2, &settings_);
  highlighter.SetToolScale(2.0f);
  highlighter.InitFormat();
  EXPECT_EQ(highlighter.Format().line.color_line.width, 32u);
  EXPECT_EQ(highlighter.Format().line.color_line.join, 1);
  EXPECT_EQ(highlighter.Format().line.color_line.cap, 1);
  EXPECT_EQ(highlighter.Format().line.color_line.dash_style, 0);
}

TEST_F(AnnoToolPenTest, PressAndReleaseCommitsOnePointAndRepeatsAddNothing) {
  auto pen = MakePen<CAnnoToolScribble>(29);
  Send(*pen, kAnnoMsgLButtonDown, 5, 6);
  bool handled = false;
  EXPECT_EQ(Send(*pen, kAnnoMsgMouseMove, 5, 6, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(pen->Points().size(), 1u);
  Send(*pen, kAnnoMsgLButtonUp, 5, 6);
  ASSERT_EQ(owner_.created.size(), 1u);
  const auto* stroke = dynamic_cast<CAnnoObjScribble*>(owner_.created[0].Get());
  EXPECT_EQ(stroke->PointRecord().points, (std::vector<tagAnnoPoint>{{5, 6}}));
}

TEST_F(AnnoToolPenTest, StrokeEndsItselfAtTheLengthLimit) {
  auto pen = MakePen<CAnnoToolScribble>(29);
  Send(*pen, kAnnoMsgLButtonDown, 0, 0);
  for (int32_t i = 1; i <= 7000; ++i) Send(*pen, kAnnoMsgMouseMove, i % 60, i / 60);
  EXPECT_EQ(pen->Points().size(), CAnnoToolScribble::kMaxStrokePoints);
  EXPECT_TRUE(owner_.created.empty());

  Send(*pen, kAnnoMsgMouseMove, 1, 1);  // ends the stroke as a release does
  EXPECT_EQ(owner_.CommandCodes(),
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdAddObj,
                                   kAnnoToolCmdReleasePointer}));
  ASSERT_EQ(owner_.created.size(), 1u);
  EXPECT_EQ(dynamic_cast<CAnnoObjScribble*>(owner_.created[0].Get())->PointRecord().points.size(),
            CAnnoToolScribble::kMaxStrokePoints);
  bool handled = false;
  EXPECT_EQ(Send(*pen, kAnnoMsgMouseMove, 2, 2, &handled),
            0u);  // ignored until the next press
  EXPECT_FALSE(handled);
  EXPECT_TRUE(pen->Points().empty());
}

TEST_F(AnnoToolPenTest, MessagesAPenDoesNotTake) {
  auto pen = MakePen<CAnnoToolScribble>(29);
  bool handled = true;
  EXPECT_EQ(Send(*pen, kAnnoMsgMouseMove, 3, 3, &handled),
            0u);  // no button down
  EXPECT_FALSE(handled);
  EXPECT_EQ(Send(*pen, kAnnoMsgRButtonDown, 3, 3, &handled), 0u);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(owner_.created.empty());
}

// A right release during a drag reaches the pen once, after the press is over: the stroke is
// dropped and the view hears one right click.
TEST_F(AnnoToolPenTest, RightReleaseDuringADragDropsTheStrokeAndTellsTheViewOnce) {
  settings_.sharer = 0;
  auto pen = MakePen<CAnnoToolScribble>(29);
  Send(*pen, kAnnoMsgLButtonDown, 10, 10);
  Send(*pen, kAnnoMsgMouseMove, 20, 12);
  ASSERT_GT(PaintedPixels(*layer_), 0);
  EXPECT_EQ(Send(*pen, kAnnoMsgRButtonUp, 20, 12), 0u);

  EXPECT_EQ(owner_.CommandCodes(),
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdRightClick}));
  EXPECT_FALSE(pen->IsPressed());
  EXPECT_TRUE(pen->Points().empty());
  EXPECT_EQ(pen->DrawingState(), 0u);
  EXPECT_EQ(PaintedPixels(*layer_), 0);  // the cancel clears the feedback
  Send(*pen, kAnnoMsgLButtonUp, 20, 12);  // the drag is over: nothing to commit
  EXPECT_TRUE(owner_.created.empty());
  EXPECT_EQ(owner_.states, (std::vector<std::pair<uint32_t, uint32_t>>{{29, 1}, {29, 0}}));
}

TEST_F(AnnoToolPenTest, MissingLayerOwnerOrObjectDropsTheStrokeSafely) {
  owner_.feedback_layer = nullptr;
  auto pen = MakePen<CAnnoToolScribble>(29);
  EXPECT_NE(Send(*pen, kAnnoMsgLButtonDown, 1, 1), 0u);  // no layer to draw on
  Send(*pen, kAnnoMsgLButtonUp, 1, 1);
  EXPECT_EQ(owner_.created.size(), 1u);  // the stroke is still committed

  owner_.make_wrong_kind = true;
  EXPECT_EQ(pen->CommitStroke(), 0u);  // no points: nothing to commit
  Send(*pen, kAnnoMsgLButtonDown, 1, 1);
  EXPECT_NE(Send(*pen, kAnnoMsgLButtonUp, 1, 1), 0u);
  EXPECT_TRUE(pen->Points().empty());

  CAnnoToolSmoothPen orphan(1, &settings_);
  orphan.InitFormat();
  bool handled = false;
  EXPECT_NE(orphan.HandleMessage({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(1, 1)}, handled),
            0u);
  EXPECT_NE(orphan.CommitStroke(), 0u);
  EXPECT_EQ(orphan.Reset(), 1u);
  EXPECT_TRUE(orphan.Points().empty());
}

TEST_F(AnnoToolPenTest, TouchPointerEventsDrawAStrokeToo) {
  auto pen = MakePen<CAnnoToolSmoothPen>(1);
  bool handled = false;
  pen->HandlePointerMessage({kAnnoPointerDown, 1, 10, 10}, handled);
  EXPECT_TRUE(handled);
  pen->HandlePointerMessage({kAnnoPointerUp, 1, 10, 10}, handled);
  ASSERT_EQ(owner_.created.size(), 1u);
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{3}));
}

TEST_F(AnnoToolPenTest, ResetDropsTheStrokeAndTellsTheOwner) {
  auto pen = MakePen<CAnnoToolScribble>(29);
  Send(*pen, kAnnoMsgLButtonDown, 1, 1);
  owner_.commands.clear();
  EXPECT_EQ(pen->Reset(), 0u);
  EXPECT_TRUE(pen->Points().empty());
  EXPECT_EQ(pen->DrawingState(), 0u);
  EXPECT_EQ(owner_.CommandCodes(),
            (std::vector<uint32_t>{kAnnoToolCmdReleasePointer, kAnnoToolCmdCancelCurrentTool}));
}

TEST_F(AnnoToolPenTest, ThicknessPenCommitsItsOutlinePointsFromTouchInput) {
  settings_.sharer = 0;
  auto pen = MakePen<CAnnoToolThicknessPen>(30);
  bool handled = false;
  pen->HandlePointerMessage({kAnnoPointerDown, 1, kDrag[0].x, kDrag[0].y}, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(pen->ThicknessPoints().size(), 1u);
  for (size_t i = 1; i < kDrag.size(); ++i) {
    // The multi-pointer tool feeds its inner pens' move handler directly.
    EXPECT_EQ(pen->OnPointerMove({kAnnoPointerUpdate, 1, kDrag[i].x, kDrag[i].y}, handled), 0u);
  }
  EXPECT_GT(PaintedPixels(*layer_), 0);
  pen->HandlePointerMessage({kAnnoPointerUp, 1, 40, 40}, handled);

  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{20}));
  ASSERT_EQ(owner_.CommandCodes(), (std::vector<uint32_t>{kAnnoToolCmdAddObj}));
  const auto* stroke = dynamic_cast<CAnnoObjThicknessScribble*>(owner_.commands[0].object);
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(stroke->Points(), kDrag);
  EXPECT_EQ(stroke->Widths().size(), kDrag.size());
  EXPECT_EQ(stroke->Color(), 0x0000FFu);
  EXPECT_EQ(stroke->Alpha(), 255);
  if ((stroke->Flags() & CAnnoObjThicknessScribble::kFlagWidthList) == 0) {
    EXPECT_FLOAT_EQ(stroke->ConstantHalfWidth(), stroke->Widths().front());
  } else {
    EXPECT_FLOAT_EQ(stroke->ConstantHalfWidth(), 0.0f);
  }
  EXPECT_TRUE(pen->ThicknessPoints().empty());
  EXPECT_EQ(owner_.states, (std::vector<std::pair<uint32_t, uint32_t>>{{30, 1}, {30, 0}}));
}

TEST_F(AnnoToolPenTest, ThicknessPenFedMouseMessagesCommitsTheStrokeItDrew) {
  settings_.sharer = 0;
  auto pen = MakePen<CAnnoToolThicknessPen>(30);
  Drag(*pen, kDrag);
  EXPECT_GT(PaintedPixels(*layer_), 0);

  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{20}));
  ASSERT_EQ(owner_.CommandCodes(),
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdAddObj,
                                   kAnnoToolCmdReleasePointer}));
  const auto* stroke = dynamic_cast<CAnnoObjThicknessScribble*>(owner_.commands[1].object);
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(stroke->Points(), kDrag);
  // The pen's width of 2 gives every point the half width 1, as the outline builder would.
  EXPECT_EQ(stroke->Flags(), 0u);
  EXPECT_EQ(stroke->Widths(), std::vector<float>(kDrag.size(), 1.0f));
  EXPECT_EQ(stroke->ConstantHalfWidth(), 1.0f);
  EXPECT_EQ(stroke->LargestHalfWidth(), 1.0f);
  EXPECT_EQ(stroke->LineFormat(), nullptr);  // the colour lives in the stroke's own section
  EXPECT_TRUE(pen->Points().empty());
  EXPECT_EQ(owner_.states, (std::vector<std::pair<uint32_t, uint32_t>>{{30, 1}, {30, 0}}));

  // What stored pages and peers read: the object section, then the thickness section.
  Bytes expected;
  Append(expected, {0x12, 0x00, 0x12, 0x00, 0x00, 0x00});  // object section: 18 bytes
  Append(expected, {0x14, 0x00, 0x00, 0x00});              // kind 20
  Append(expected, {0x00, 0x00, 0x00, 0x00});              // no formats
  Append(expected, {0xFF, 0xFF, 0xFF, 0xFF});              // no id yet
  Append(expected, {0x0D, 0x00, 0x35, 0x00, 0x00, 0x00});  // thickness section: 13, 53 bytes
  Append(expected, {0xFF, 0x00, 0x00, 0x00});              // colour: red
  Append(expected, {0xFF, 0x00});                          // alpha 255
  Append(expected, {0x00});                                // one half width for all points
  Append(expected, {0x04, 0x00, 0x00, 0x00});              // four points
  Append(expected, {0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00});  // (10, 10)
  Append(expected, {0x14, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00});  // (20, 12)
  Append(expected, {0x1E, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00});  // (30, 20)
  Append(expected, {0x28, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00});  // (40, 40)
  Append(expected, {0x00, 0x00, 0x80, 0x3F});                          // half width 1.0
  EXPECT_EQ(Serialized(*stroke), expected);

  bool handled = false;
  EXPECT_EQ(pen->HandlePointerMessage({kAnnoPointerUpdate, 1, 5, 5}, handled),
            0u);  // not pressed
}

// The view maps touch and mouse positions into the canvas alike before a pen sees them; fed the
// same positions, both roads give the owner the same object.
TEST_F(AnnoToolPenTest, ThicknessPenCommitsTheSameObjectFromMouseAndTouch) {
  struct Case {
    const char* name;
    std::vector<tagAnnoPoint> points;
    uint32_t width;  // the format's width
  };
  const Case cases[] = {
      {"drag", kDrag, 2},
      {"click", {{7, 9}}, 2},
      {"repeated points count once", {{5, 5}, {5, 5}, {9, 9}, {9, 9}, {5, 5}}, 2},
      {"odd width keeps its half", {{1, 2}, {30, 4}}, 5},
      {"negative positions", {{-12, -3}, {-40, 8}}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_ = StrokeOwner();
    owner_.feedback_layer = layer_.get();
    auto mouse_pen = MakePen<CAnnoToolThicknessPen>(30);
    auto touch_pen = MakePen<CAnnoToolThicknessPen>(30);
    tagAnnoToolFormat format = mouse_pen->Format();
    format.line.color_line.width = c.width;
    ASSERT_EQ(mouse_pen->SetFormat({}, format), 0u);
    ASSERT_EQ(touch_pen->SetFormat({}, format), 0u);

    Drag(*mouse_pen, c.points);
    bool handled = false;
    touch_pen->HandlePointerMessage({kAnnoPointerDown, 1, c.points[0].x, c.points[0].y}, handled);
    for (size_t i = 1; i < c.points.size(); ++i) {
      touch_pen->OnPointerMove({kAnnoPointerUpdate, 1, c.points[i].x, c.points[i].y}, handled);
    }
    touch_pen->HandlePointerMessage(
        {kAnnoPointerUp, 1, c.points.back().x, c.points.back().y}, handled);

    ASSERT_EQ(owner_.created.size(), 2u);
    const auto* from_mouse = dynamic_cast<CAnnoObjThicknessScribble*>(owner_.created[0].Get());
    const auto* from_touch = dynamic_cast<CAnnoObjThicknessScribble*>(owner_.created[1].Get());
    ASSERT_NE(from_mouse, nullptr);
    ASSERT_NE(from_touch, nullptr);
    EXPECT_EQ(from_mouse->Widths(), from_touch->Widths());
    EXPECT_EQ(from_mouse->Flags(), from_touch->Flags());
    EXPECT_EQ(from_mouse->ConstantHalfWidth(), static_cast<float>(c.width) * 0.5f);
    EXPECT_EQ(Serialized(*from_mouse), Serialized(*from_touch));
  }
}

TEST_F(AnnoToolPenTest, ThicknessPenResetDropsTheMouseStrokeInProgress) {
  auto pen = MakePen<CAnnoToolThicknessPen>(30);
  Send(*pen, kAnnoMsgLButtonDown, 1, 1);
  Send(*pen, kAnnoMsgMouseMove, 2, 2);
  EXPECT_EQ(pen->Reset(), 0u);
  EXPECT_TRUE(pen->Points().empty());
  Send(*pen, kAnnoMsgLButtonUp, 2, 2);  // the reset stroke's release commits nothing
  EXPECT_TRUE(owner_.created.empty());

  Drag(*pen, {{7, 7}, {8, 9}});
  ASSERT_EQ(owner_.created.size(), 1u);
  const auto* stroke = dynamic_cast<CAnnoObjThicknessScribble*>(owner_.created[0].Get());
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(stroke->Points(), (std::vector<tagAnnoPoint>{{7, 7}, {8, 9}}));
}

TEST_F(AnnoToolPenTest, ThicknessPenCancelledMidTouchStrokeCommitsNothingOnRelease) {
  settings_.sharer = 0;
  auto pen = MakePen<CAnnoToolThicknessPen>(30);
  bool handled = false;
  pen->HandlePointerMessage({kAnnoPointerDown, 1, kDrag[0].x, kDrag[0].y}, handled);
  pen->OnPointerMove({kAnnoPointerUpdate, 1, kDrag[1].x, kDrag[1].y}, handled);
  ASSERT_FALSE(pen->ThicknessPoints().empty());
  Send(*pen, kAnnoMsgCancelDrawing, 0, 0);
  EXPECT_TRUE(pen->ThicknessPoints().empty());
  pen->HandlePointerMessage({kAnnoPointerUp, 1, 40, 40}, handled);
  EXPECT_TRUE(owner_.created.empty());
  EXPECT_EQ(owner_.CommandCodes(), std::vector<uint32_t>{});
}

}  // namespace
