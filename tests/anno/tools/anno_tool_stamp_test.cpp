// Tests of the stamp tool: each glyph's defaults, the click that centres the glyph's rectangle on
// the point and adds one stamp object, the layer the glyph is drawn on, and the line widths that
// follow the tool's scale while the glyph sizes do not.
#include "anno/tools/anno_tool_stamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::Corners;
using anno_test::PaintedPixels;

// Offers the feedback layer and layer 2, makes objects by kind (or pens, when asked) and keeps
// the objects it was sent and the drawing states it was told.
class StampOwner final : public anno_test::FeedbackLayerOwner {
 public:
  // The void pointer must go back to CAnnoObj before the dynamic cast. An object of another kind
  // is recorded as null, so the list still counts the command.
  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    if (command == kAnnoToolCmdAddObj) {
      added.push_back(dynamic_cast<const CAnnoObjAutoShape*>(static_cast<CAnnoObj*>(parameter)));
    }
    return 0;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    if (code == kAnnoNotifyDrawingState) states.push_back({parameter, static_cast<uint32_t>(value)});
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override {
    // Records the type asked for before make_pens swaps it, so a test can see the request even
    // when another kind is handed out.
    created_types.push_back(object_type);
    const auto kind = make_pens ? static_cast<int32_t>(AnnoObjKind::kPen)
                                : static_cast<int32_t>(object_type);
    CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(kind);
    // This reference keeps the objects alive, so the plain pointers in added stay valid, and two
    // stamps cannot share an address through reuse.
    if (object) created.push_back(object);
    return object;
  }
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t id) override {
    if (layer_number == 2) return main_layer;
    return FeedbackLayerOwner::GetLayer(layer_number, id);
  }

  std::vector<const CAnnoObjAutoShape*> added;
  // Each entry is a pair: the tool type, then the drawing state.
  std::vector<std::vector<uint32_t>> states;
  std::vector<uint32_t> created_types;
  std::vector<CAnnoRefPtr<CAnnoObj>> created;
  CAnnoLayer* main_layer = nullptr;  // not owned
  bool make_pens = false;
};

std::unique_ptr<CAnnoLayer> MakeLayer() {
  // The clear alpha is 0, so a layer nobody has drawn on counts 0 painted pixels.
  return CAnnoLayer::Create(nullptr, nullptr,
                            {{0, 0, 200, 200}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
}

class AnnoToolStampTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    settings_.mode = 0;
    settings_.sharer = 0;
    feedback_ = MakeLayer();
    main_ = MakeLayer();
    ASSERT_NE(feedback_, nullptr);
    ASSERT_NE(main_, nullptr);
    owner_.feedback_layer = feedback_.get();
    owner_.main_layer = main_.get();
  }
  void TearDown() override {
    // The tool goes first, while the owner and the layers it draws on still exist.
    tool_.reset();
    PortTest::TearDown();
  }

  // The factory's stamp for code, set up as the tool set does.
  CAnnoToolAutoStamp* MakeTool(int32_t code) {
    CAnnoTool* tool = AnnoCreateTool(code, &settings_);
    auto* stamp = dynamic_cast<CAnnoToolAutoStamp*>(tool);
    EXPECT_NE(stamp, nullptr) << "code " << code;
    // Nothing else holds the factory's pointer yet, so a tool of the wrong class has to be deleted
    // here.
    if (stamp == nullptr) {
      delete tool;
      return nullptr;
    }
    // Deletes the tool of an earlier call, so a pointer kept from that call must not be used any
    // more.
    tool_.reset(stamp);
    EXPECT_EQ(tool_->InitFormat(), 0u);
    tool_->InitFlags();
    tool_->SetOwner(&owner_);
    return stamp;
  }

  // Down and up at the same point with the results ORed, so a failure in either half shows in the
  // answer.
  uint32_t Click(tagAnnoPoint p) {
    bool handled = false;
    uint32_t result =
        tool_->HandleMouseEvent({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(p.x, p.y)}, handled);
    result |= tool_->HandleMouseEvent({kAnnoMsgLButtonUp, 0, AnnoPackMessagePoint(p.x, p.y)},
                                      handled);
    return result;
  }

  struct ToolDeleter {
    // The fixture takes no reference, so the count does not free the tool and the unique_ptr has
    // to delete it.
    void operator()(CAnnoTool* tool) const { delete tool; }
  };

  CAnnoAppSettings settings_;
  StampOwner owner_;
  std::unique_ptr<CAnnoLayer> feedback_;
  std::unique_ptr<CAnnoLayer> main_;
  std::unique_ptr<CAnnoToolAutoStamp, ToolDeleter> tool_;
};

struct GlyphCase {
  int32_t code;
  // Also the object type requested from the owner and the kind of the stamp object: code 27 asks
  // for type 19.
  int32_t shape;
  int32_t width;
  int32_t height;
  // Red is in the low byte: 0x1D17FD, the heart, is red 0xFD, green 0x17 and blue 0x1D.
  uint32_t color;
  uint32_t line_width;  // 0: a filled glyph
};

const std::vector<GlyphCase> kGlyphCases = {
    {25, 17, 20, 16, 0xFFA62C, 0}, {26, 18, 18, 18, 0x3CBC4C, 4}, {27, 19, 16, 16, 0x3056F4, 4},
    {31, 21, 22, 21, 0x57B2D2, 0}, {32, 22, 20, 20, 0x1D17FD, 0}, {33, 23, 14, 20, 0xC68A40, 3},
};

TEST_F(AnnoToolStampTest, EachCodeHasItsGlyphSizeAndColour) {
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.code);
    CAnnoToolAutoStamp* tool = MakeTool(c.code);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetShapeCode(), c.shape);
    // Before a click the rectangle sits at the origin and carries only the glyph's size.
    EXPECT_EQ(Corners(tool->SizeRect()), (std::vector<int32_t>{0, 0, c.width, c.height}));
    const tagAnnoToolFormat& format = tool->Format();
    EXPECT_EQ(format.font.kind, 0);
    if (c.line_width == 0) {
      EXPECT_EQ(format.fill.kind, 1);
      EXPECT_EQ(format.fill.color_fill.color, c.color);
      EXPECT_FLOAT_EQ(format.fill.color_fill.alpha, 1.0f);
      EXPECT_EQ(format.line.kind, 0);  // the part the glyph does not use is left as it was
    } else {
      EXPECT_EQ(format.line.kind, 1);
      EXPECT_EQ(format.line.color_line.color, c.color);
      EXPECT_EQ(format.line.color_line.width, c.line_width);
      EXPECT_EQ(format.line.color_line.join, 1);
      EXPECT_EQ(format.line.color_line.cap, 1);
      EXPECT_FLOAT_EQ(format.line.color_line.alpha, 1.0f);
      EXPECT_EQ(format.fill.kind, 0);
    }
  }
}

TEST_F(AnnoToolStampTest, CodesWithoutGlyphTakeNoFormat) {
  // The codes just outside the two runs of glyph codes, 25 to 27 and 31 to 33, and those between
  // them.
  for (uint32_t code : {24u, 28u, 29u, 30u, 34u}) {
    SCOPED_TRACE(code);
    // Built directly, not through the factory, to reach codes for which there is no glyph.
    CAnnoToolAutoStamp tool(code, &settings_);
    EXPECT_EQ(tool.GetShapeCode(), -1);
    EXPECT_EQ(tool.InitFormat(), 1u);
    EXPECT_EQ(Corners(tool.SizeRect()), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(tool.Format().line.kind, 0);
    EXPECT_EQ(tool.Format().fill.kind, 0);
  }
}

// Line widths follow the tool's scale; the glyph keeps its size.
TEST_F(AnnoToolStampTest, AtScale2LinesAreTwiceAsWideAndGlyphsKeepTheirSize) {
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.code);
    ASSERT_NE(MakeTool(c.code), nullptr);
    tool_->SetToolScale(2.0f);
    // MakeTool has already set the format at scale 1, so it must be set again for the scale to
    // count: a width of 4 becomes 8, and 3 becomes 6.
    EXPECT_EQ(tool_->InitFormat(), 0u);
    EXPECT_EQ(Corners(tool_->SizeRect()), (std::vector<int32_t>{0, 0, c.width, c.height}));
    if (c.line_width != 0) {
      EXPECT_EQ(tool_->Format().line.color_line.width, 2 * c.line_width);
    }
  }
}

// The rectangle is centred on the click with its halves truncated.
TEST_F(AnnoToolStampTest, AClickAddsOneStampCentredOnThePoint) {
  struct Case {
    int32_t code;
    tagAnnoPoint click;
    std::vector<int32_t> rect;
  };
  // Half the size is taken off the click for the top left corner, then the full size is added. For
  // the star, 21 / 2 gives 10, so the top is -5 - 10 = -15 and the bottom -15 + 21 = 6. For the
  // block arrow, 7 - 8 gives the top -1, which is not held at 0.
  const std::vector<Case> cases = {
      {32, {100, 100}, {90, 90, 110, 110}},  // heart, 20 by 20
      {33, {100, 100}, {93, 90, 107, 110}},  // question mark, 14 by 20
      {25, {10, 7}, {0, -1, 20, 15}},        // block arrow, 20 by 16
      {31, {-5, -5}, {-16, -15, 6, 6}},      // star, 22 by 21: halves toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The owner is shared by the cases, so the lists are emptied to count one click's objects and
    // reports.
    owner_.added.clear();
    owner_.states.clear();
    CAnnoToolAutoStamp* tool = MakeTool(c.code);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(Click(c.click), 0u);
    ASSERT_EQ(owner_.added.size(), 1u);
    const CAnnoObjAutoShape* stamp = owner_.added[0];
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(static_cast<int32_t>(stamp->Kind()), tool->GetShapeCode());
    EXPECT_EQ(Corners(stamp->ShapeRect().rect), c.rect);
    EXPECT_EQ(Corners(tool->SizeRect()), c.rect);  // the rectangle stays where it was placed
    anno_test::ExpectFramedToolFormats(*stamp, tool->Format());
    const auto code = static_cast<uint32_t>(c.code);
    // One click gives two reports: into drawing, then back to idle.
    EXPECT_EQ(owner_.states, (std::vector<std::vector<uint32_t>>{{code, 1}, {code, 0}}));
    EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  }
}

TEST_F(AnnoToolStampTest, TwoClicksOnOnePointMakeTwoObjects) {
  ASSERT_NE(MakeTool(26), nullptr);
  Click({60, 60});
  Click({60, 60});
  ASSERT_EQ(owner_.added.size(), 2u);
  EXPECT_NE(owner_.added[0], owner_.added[1]);
  // The second click starts from a rectangle already placed by the first. It must take only the
  // size from it, or the second stamp would be shifted.
  EXPECT_EQ(Corners(owner_.added[0]->ShapeRect().rect), Corners(owner_.added[1]->ShapeRect().rect));
}

// The glyph is drawn at once: on the feedback layer, or, for a sharer, on layer 2.
TEST_F(AnnoToolStampTest, TheGlyphIsDrawnOnTheFeedbackLayerOrASharersLayer2) {
  for (bool sharer : {false, true}) {
    SCOPED_TRACE(sharer);
    // Has to be set before MakeTool, which sets up the flags checked below.
    settings_.sharer = sharer ? 1 : 0;
    // Fresh layers, so that paint from the first pass is not counted in the second. The owner's
    // pointers refer to the freed layers until they are set again just below.
    feedback_ = MakeLayer();
    main_ = MakeLayer();
    owner_.feedback_layer = feedback_.get();
    owner_.main_layer = main_.get();
    ASSERT_NE(MakeTool(32), nullptr);
    EXPECT_EQ(tool_->Flags(), sharer ? 8 : 0);
    Click({100, 100});
    CAnnoLayer& drawn_on = sharer ? *main_ : *feedback_;
    CAnnoLayer& untouched = sharer ? *feedback_ : *main_;
    // The heart's box is 20 by 20, so more than 400 painted pixels would mean drawing outside it,
    // and 100 or fewer a glyph that is mostly missing.
    EXPECT_GT(PaintedPixels(drawn_on), 100);
    EXPECT_LE(PaintedPixels(drawn_on), 20 * 20);
    EXPECT_EQ(PaintedPixels(untouched), 0);
  }
}

TEST_F(AnnoToolStampTest, WithoutLayerOrStampObjectNothingIsAddedAndTheClickEnds) {
  ASSERT_NE(MakeTool(27), nullptr);
  owner_.feedback_layer = nullptr;
  EXPECT_EQ(Click({50, 50}), 1u);
  // The missing layer is noticed before an object is requested, so the owner is not asked for one.
  EXPECT_TRUE(owner_.created_types.empty());
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);

  owner_.feedback_layer = feedback_.get();
  owner_.make_pens = true;
  EXPECT_EQ(Click({50, 50}), 1u);
  // One request, from the second click alone. The pen that came back is not a stamp object, so it
  // is dropped and no add command follows.
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{19}));
  EXPECT_TRUE(owner_.added.empty());
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);

  tool_->SetOwner(nullptr);
  EXPECT_EQ(Click({50, 50}), 1u);
}

TEST_F(AnnoToolStampTest, OnlyClicksAreHandled) {
  ASSERT_NE(MakeTool(31), nullptr);
  // Calls the handler directly, past HandleMouseEvent, so no press is tracked between these
  // messages.
  const auto handled_by = [&](uint32_t message) {
    bool handled = false;
    tool_->HandleMessage({message, 0, AnnoPackMessagePoint(40, 40)}, handled);
    return handled;
  };
  EXPECT_FALSE(handled_by(kAnnoMsgMouseMove));
  // Taken as handled, yet it adds no stamp, as the check of added below shows.
  EXPECT_TRUE(handled_by(kAnnoMsgLButtonDoubleClick));
  EXPECT_FALSE(handled_by(kAnnoMsgKeyDown));
  EXPECT_TRUE(owner_.added.empty());
  EXPECT_EQ(PaintedPixels(*feedback_), 0);  // moving draws no preview
  EXPECT_TRUE(handled_by(kAnnoMsgLButtonDown));
  // The button down alone adds the object; no release has been sent.
  EXPECT_EQ(owner_.added.size(), 1u);
}

}  // namespace
