// The spotlight tool over an owner that keeps real layers: the spot layer it asks for, the spot
// centred on the pointer in device pixels, hidden off the canvas, drawn again only when the button
// changes, events from outside the window left unhandled, and the layer reused and let go.
#include "anno/tools/anno_tool_spotlight.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "anno/tools/anno_tool_factory.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"
#include "render/anno_layer.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

// The factory takes this code, and the tool gives it back as its type in the drawing-state
// reports, where the expected lists spell it out as 3.
constexpr uint32_t kSpotlightCode = 3;
// Right and bottom are exclusive: a pointer at (199, 99) is on the canvas, one at x 200 or y 100
// is off it.
constexpr tagAnnoRect kCanvas{0, 0, 200, 100};

using XY = std::pair<float, float>;
XY At(const tagAnnoPointF& point) { return {point.x, point.y}; }

// An owner whose layers are real: the spot layer is made, kept and found by id here.
class LayerOwner : public anno_test::FeedbackLayerOwner {
 public:
  uint32_t OnCmd(uint32_t, void*, bool&) override { return 0; }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    if (code == kAnnoNotifyDrawingState)
      states.push_back({parameter, static_cast<uint32_t>(value)});
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t) override { return nullptr; }
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc& desc) override {
    // Counted before the refusal, so this is the number of requests, not of layers made.
    ++layers_made;
    made_desc = desc;
    return refuse_layers ? nullptr : layers.CreateLayer(nullptr, nullptr, &desc);
  }
  CAnnoLayer* GetLayer(uint32_t number, uint32_t id) override {
    return number == kAnnoLayerById ? layers.Find(id) : nullptr;
  }
  tagAnnoWindow GetViewTransform() override {
    tagAnnoWindow window{};
    window.rect = kCanvas;
    return window;
  }

  struct State {
    uint32_t tool_type, state;
    bool operator==(const State&) const = default;
  };
  CAnnoLayerTable layers;
  int layers_made = 0;
  bool refuse_layers = false;
  std::optional<tagAnnoLayerDesc> made_desc;
  std::vector<State> states;
};

class SpotlightToolTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // At scale 1 the spot is 20 pixels wide, so tests that keep this scale expect its corner 10
    // left of and 10 above the pointer.
    UseBackingScale(1.0);
    // The factory returns a bare pointer and this takes the first reference, so dropping tool_
    // destroys the tool.
    tool_ = CAnnoRefPtr<CAnnoTool>::AddRef(AnnoCreateTool(kSpotlightCode, &settings_));
    ASSERT_TRUE(tool_);
    ASSERT_EQ(tool_->InitFormat(), 0u);
    // The same object as tool_, without a reference of its own: it dangles once tool_ is dropped.
    spot_ = dynamic_cast<CAnnoToolSpotlight*>(tool_.Get());
    ASSERT_NE(spot_, nullptr);
    tool_->SetOwner(&owner_);
  }
  void TearDown() override {
    tool_ = nullptr;
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }
  // The scale is cached, so the reset is needed for the new factor to be read again. A failed
  // ASSERT here leaves only this helper; the calling test goes on.
  static void UseBackingScale(double factor) {
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(factor));
    ResetDpiScaleForTesting();
    ASSERT_FLOAT_EQ(GetDpiScale().BackingScale(), static_cast<float>(factor));
  }

  // Starts handled as the opposite of the value the caller expects, so a match afterwards proves
  // that the tool wrote it. With true in handled_out the event goes in as false; without
  // handled_out it goes in as true.
  uint32_t Send(uint32_t message, int32_t x, int32_t y, bool* handled_out = nullptr) {
    bool handled = !(handled_out != nullptr && *handled_out);
    const uint32_t result =
        tool_->HandleMouseEvent({message, 0, AnnoPackMessagePoint(x, y)}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }
  // Looked up by id on each call, so a destroyed layer is not reached through an old pointer.
  // Consume and CentreAlpha use the result unchecked and need a live layer.
  CAnnoLayer* Spot() { return owner_.layers.Find(spot_->LayerId()); }
  // The layer as a compositor's refresh leaves it: nothing dirty, nothing moved.
  void Consume() {
    Spot()->ClearDirty();
    Spot()->ClearMoved();
  }
  // Half the width serves for both axes, which relies on a square spot: at 20 pixels it reads (10,
  // 10). Byte 3 of a BGRA pixel is alpha.
  uint8_t CentreAlpha() {
    const int half = Spot()->Size().width / 2;
    return Spot()->Target()->RetainBitmapContext()->pixel_bytes(half, half)[3];
  }

  CAnnoAppSettings settings_;
  // Declared before tool_, so it is destroyed after it; the tool keeps a plain pointer to its
  // owner and reaches the layers through it.
  LayerOwner owner_;
  CAnnoRefPtr<CAnnoTool> tool_;
  CAnnoToolSpotlight* spot_ = nullptr;
};

TEST_F(SpotlightToolTest, AtBackingScaleTwoTheSpotIs40PixelsCentredOnThePointer) {
  // Must come before Activate, where the layer is requested: the tool itself was made at scale 1
  // in SetUp, yet the layer has to come out at 40 pixels.
  UseBackingScale(2.0);
  ASSERT_EQ(tool_->Activate(), 0u);
  ASSERT_TRUE(owner_.made_desc.has_value());
  const tagAnnoLayerDesc& desc = *owner_.made_desc;
  EXPECT_EQ(desc.rect.left, 0);
  EXPECT_EQ(desc.rect.top, 0);
  EXPECT_EQ(desc.rect.right, 40);
  EXPECT_EQ(desc.rect.bottom, 40);
  EXPECT_EQ(desc.pixel_format, kAnnoPixelFormatBgra);
  EXPECT_EQ(desc.z_order, 12u);
  EXPECT_EQ(desc.clear_color, 0xFFFFFFu);
  EXPECT_EQ(desc.clear_alpha, 0.0f);
  // The layer is requested visible, and the tool hides it itself afterwards, as the IsHidden check
  // below shows.
  EXPECT_EQ(desc.hidden, 0);
  EXPECT_EQ(desc.scalable, 1);
  ASSERT_NE(Spot(), nullptr);
  EXPECT_EQ(Spot()->Observer(), spot_);
  EXPECT_TRUE(Spot()->IsHidden());  // until the pointer is seen over the canvas
  EXPECT_GT(CentreAlpha(), 0);      // the released look is drawn already

  EXPECT_EQ(Send(kAnnoMsgMouseMove, 100, 50), 0u);
  // The pointer (100, 50) is (200, 100) in device pixels; less half the spot, 20, that gives (180,
  // 80).
  EXPECT_EQ(At(Spot()->Position()), (XY{180, 80}));
  EXPECT_FALSE(Spot()->IsHidden());
  // The last point stays in the units of the message, not in device pixels.
  EXPECT_EQ(tool_->LastPoint(), (tagAnnoPoint{100, 50}));
  EXPECT_EQ(owner_.states, (std::vector<LayerOwner::State>{{3, 1}}));
}

TEST_F(SpotlightToolTest, OffTheCanvasTheSpotHidesAndComesBackWithoutRedrawing) {
  ASSERT_EQ(tool_->Activate(), 0u);
  Send(kAnnoMsgMouseMove, 30, 30);
  EXPECT_EQ(At(Spot()->Position()), (XY{20, 20}));
  // One step beyond the left, right, top and bottom edge in turn.
  for (const tagAnnoPoint outside :
       {tagAnnoPoint{-1, 10}, tagAnnoPoint{200, 10}, tagAnnoPoint{10, -1}, tagAnnoPoint{10, 100}}) {
    // Brings the spot back to (20, 20) and into view, so that each pass sees a hide of its own.
    Send(kAnnoMsgMouseMove, 30, 30);
    ASSERT_FALSE(Spot()->IsHidden());
    Consume();
    EXPECT_EQ(Send(kAnnoMsgMouseMove, outside.x, outside.y), 0u);
    EXPECT_TRUE(Spot()->IsHidden()) << outside.x << ", " << outside.y;
    EXPECT_EQ(At(Spot()->Position()), (XY{20, 20}));  // left where it was
  }
  EXPECT_EQ(Send(kAnnoMsgMouseMove, 199, 99), 0u);  // the last pixel inside
  EXPECT_FALSE(Spot()->IsHidden());
  // The pointer decides, not the spot's rectangle: from 189 the 20-pixel spot reaches past the
  // right edge at 200 and still shows.
  EXPECT_EQ(At(Spot()->Position()), (XY{189, 89}));
  EXPECT_FALSE(Spot()->IsDirty());  // moved, not drawn again
}

TEST_F(SpotlightToolTest, APressDrawsThePressedLookOnceAndDragsOnlyMoveIt) {
  ASSERT_EQ(tool_->Activate(), 0u);
  Send(kAnnoMsgMouseMove, 50, 50);
  const uint8_t released_alpha = CentreAlpha();
  // Clears the marks left by activation and the first move, so the dirty mark below can come only
  // from the press.
  Consume();
  EXPECT_EQ(Send(kAnnoMsgLButtonDown, 50, 50), 0u);
  EXPECT_TRUE(Spot()->IsDirty());
  EXPECT_TRUE(spot_->ShownPressed());
  EXPECT_LT(CentreAlpha(), released_alpha);  // the pressed look falls off faster
  Consume();
  for (int32_t x = 60; x <= 90; x += 10) {
    EXPECT_EQ(Send(kAnnoMsgMouseMove, x, 50), 0u);
    EXPECT_FALSE(Spot()->IsDirty()) << x;
    EXPECT_TRUE(Spot()->IsMoved()) << x;
    Consume();
  }
  EXPECT_EQ(Send(kAnnoMsgLButtonUp, 90, 50), 0u);
  EXPECT_TRUE(Spot()->IsDirty());
  EXPECT_FALSE(spot_->ShownPressed());
  // Equal to the byte, since the same look is drawn again at the same size.
  EXPECT_EQ(CentreAlpha(), released_alpha);
}

// A press that happens while the pointer is off the canvas is not lost: the spot comes back in
// the pressed look.
TEST_F(SpotlightToolTest, AButtonChangedOffTheCanvasRedrawsTheSpotWhenItComesBack) {
  ASSERT_EQ(tool_->Activate(), 0u);
  Send(kAnnoMsgMouseMove, 50, 50);
  Send(kAnnoMsgGlobalLButtonDown, -20, 50);
  EXPECT_TRUE(Spot()->IsHidden());
  // Without this, the dirty mark checked below could be left over from the press itself instead of
  // the spot's return.
  Consume();
  Send(kAnnoMsgMouseMove, 40, 50);  // the button is still held
  EXPECT_FALSE(Spot()->IsHidden());
  EXPECT_TRUE(Spot()->IsDirty());
  EXPECT_TRUE(spot_->ShownPressed());
}

TEST_F(SpotlightToolTest, ButtonEventsFromOutsideTheWindowMoveTheSpotButStayUnhandled) {
  ASSERT_EQ(tool_->Activate(), 0u);
  struct Case {
    uint32_t message;
    bool handled;
    bool moves;
    bool pressed_look;
  };
  // The rows run in order on one tool and the button state carries over: the global move shows the
  // pressed look only because the row before it pressed.
  const Case cases[] = {
      {kAnnoMsgGlobalLButtonDown, false, true, true},
      {kAnnoMsgGlobalMove, true, true, true},  // moves follow the held button
      {kAnnoMsgGlobalLButtonUp, false, true, false},
      {kAnnoMsgGlobalRButtonDown, false, true, true},
      {kAnnoMsgGlobalRButtonUp, false, true, false},
      {kAnnoMsgGlobalOther, false, false, false},
      {kAnnoMsgLButtonDoubleClick, true, false, false},
      {kAnnoMsgKeyDown, false, false, false},
  };
  int32_t x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message 0x" << std::hex << c.message);
    // A new x for each row, so a spot that stays put cannot match by chance. The first row sends
    // (20, 40) and expects (10, 30).
    x += 10;
    bool handled = c.handled;  // Send starts from the opposite
    EXPECT_EQ(Send(c.message, x, 40, &handled), 0u);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(At(Spot()->Position()) == (XY{x - 10.0f, 30}), c.moves);
    EXPECT_EQ(spot_->ShownPressed(), c.pressed_look);
    // The base routing counts a double click as a press; this release lets the next row start with
    // the button up.
    if (c.message == kAnnoMsgLButtonDoubleClick) Send(kAnnoMsgLButtonUp, x, 40);
  }
}

TEST_F(SpotlightToolTest, ActivatingAgainReusesTheLayerAndDeactivatingHidesIt) {
  ASSERT_EQ(tool_->Activate(), 0u);
  const uint32_t id = spot_->LayerId();
  Send(kAnnoMsgMouseMove, 50, 50);
  ASSERT_EQ(tool_->Deactivate(), 0u);
  EXPECT_TRUE(Spot()->IsHidden());
  // Deactivating keeps the layer in the owner's table and only detaches the tool from it, which is
  // why the id still finds it.
  EXPECT_EQ(Spot()->Observer(), nullptr);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  ASSERT_EQ(tool_->Activate(), 0u);
  EXPECT_EQ(spot_->LayerId(), id);
  EXPECT_EQ(owner_.layers_made, 1);
  EXPECT_EQ(owner_.layers.Count(), 1u);
  EXPECT_EQ(Spot()->Observer(), spot_);
  EXPECT_EQ(owner_.states, (std::vector<LayerOwner::State>{{3, 1}, {3, 0}, {3, 1}}));
}

TEST_F(SpotlightToolTest, ANewBitmapIsDrawnAgainWhileTheToolIsInUse) {
  ASSERT_EQ(tool_->Activate(), 0u);
  // An id that is not the tool's own layer is refused with 1.
  EXPECT_EQ(spot_->OnLayerResized(0, spot_->LayerId() + 1), 1);
  ASSERT_EQ(Spot()->Resize({30, 30}), 0);  // the layer calls the tool
  EXPECT_GT(CentreAlpha(), 0);
  // The corner of the square bitmap stays transparent while the middle, at (15, 15), is painted.
  EXPECT_EQ(Spot()->Target()->RetainBitmapContext()->pixel_bytes(0, 0)[3], 0);
  ASSERT_EQ(tool_->Deactivate(), 0u);
  EXPECT_EQ(spot_->OnLayerResized(0, spot_->LayerId()), 0);  // not in use: nothing drawn
}

TEST_F(SpotlightToolTest, WithoutOwnerOrLayerEveryStepAnswersOne) {
  tool_->SetOwner(nullptr);
  EXPECT_EQ(tool_->Activate(), 1u);
  tool_->SetOwner(&owner_);
  owner_.refuse_layers = true;
  EXPECT_EQ(tool_->Activate(), 1u);
  EXPECT_EQ(spot_->LayerId(), kAnnoNoLayerId);
  EXPECT_EQ(tool_->Deactivate(), 1u);
  EXPECT_EQ(spot_->UpdateSpot(false), 1u);
  bool handled = false;
  // Goes straight to the tool's own handler, past the button routing of HandleMouseEvent.
  EXPECT_EQ(tool_->HandleMessage({kAnnoMsgMouseMove, 0, 0}, handled), 1u);
  // The layer the owner had is gone.
  owner_.refuse_layers = false;
  ASSERT_EQ(tool_->Activate(), 0u);
  ASSERT_EQ(owner_.layers.DestroyLayer(spot_->LayerId()), 0u);
  // The tool still holds the id of the destroyed layer. The owner would grant a new one, yet
  // Activate answers 1.
  EXPECT_EQ(tool_->Activate(), 1u);
  EXPECT_EQ(tool_->Deactivate(), 1u);
}

TEST_F(SpotlightToolTest, ATorndownToolNoLongerObservesTheLayer) {
  ASSERT_EQ(tool_->Activate(), 0u);
  // Kept as a pointer because Spot() goes through spot_, which dangles once the tool is gone. The
  // owner's table keeps the layer alive.
  CAnnoLayer* layer = Spot();
  ASSERT_EQ(layer->Observer(), spot_);
  tool_ = nullptr;  // the last reference: the tool is destroyed
  EXPECT_EQ(layer->Observer(), nullptr);
  // Resizing calls the observer, so a pointer left behind would lead into the destroyed tool here.
  EXPECT_EQ(layer->Resize({24, 24}), 0);
}

}  // namespace
