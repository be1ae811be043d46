// Drawing tests of the in-canvas text box and the connector label box: the label's padded white
// background, the redraw through the host's layer with the device context's own text layout
// (glyphs, selection highlight, caret), the clearing of edit state 3, and the release of the
// layout. Pixels are read back from the layer's bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anno/text/anno_line_text_box.h"
#include "anno/text/anno_text_box_draw.h"
#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_draw_session.h"
#include "tests/anno/text/text_box_fakes.h"
#include "tests/render/ink_test_support.h"

namespace {

using anno_test::FakeTextBoxHost;
using anno_test::FakeTextBoxObject;
using anno_test::Ink;
using anno_test::InkIn;
using anno_test::TextRun;

constexpr int kSide = 160;
// User (x, y) covers the memory pixel in column x, row y.
constexpr tagAnnoTransform kFlippedFrame{1, 0, 0, -1, 0, kSide};

class TextBoxDrawTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    GetDpiScale().Initialise(1.0f);
    layer_ = CAnnoLayer::Create(
        nullptr, nullptr, {{0, 0, kSide, kSide}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
    ASSERT_NE(layer_, nullptr);
    ASSERT_EQ(layer_->DeviceContext()->SetTransform(CAnnoTransform(kFlippedFrame)), 0u);
    host_.layer = layer_.get();
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  Ink AllInk() { return InkIn(*layer_->Target()->RetainBitmapContext()); }
  // Pixels whose colour is the selection highlight's hue (more blue than red).
  int BluishPixels() {
    auto pixels = layer_->Target()->RetainBitmapContext();
    int count = 0;
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        const auto p = pixels->pixel_bytes(column, row);  // B, G, R, A
        if (p[3] != 0 && p[0] > p[2] + 20) ++count;
      }
    }
    return count;
  }
  void ClearLayer() {
    CAnnoLayerDrawSession session(layer_.get());
    const uint32_t black = 0;
    session.DeviceContext()->Clear(&black, 0.0f);
  }

  std::unique_ptr<CAnnoLayer> layer_;
  FakeTextBoxHost host_;
  std::shared_ptr<FakeTextBoxObject> object_ = std::make_shared<FakeTextBoxObject>();
};

TEST_F(TextBoxDrawTest, Label_OfOneCharacterGetsABackgroundTwoScaledPointsLarger) {
  ResetDpiScaleForTesting();
  GetDpiScale().SetScale(2.0f);
  CAnnoLineTextBox box(nullptr);
  box.AppendRun(TextRun(L"a"));
  box.SetCharRects({{10, 10, 20, 30}});
  tagAnnoRect rect{};
  ASSERT_TRUE(box.LabelRect(rect));
  EXPECT_EQ(rect.left, 6);
  EXPECT_EQ(rect.top, 6);
  EXPECT_EQ(rect.right, 24);
  EXPECT_EQ(rect.bottom, 34);
  {
    CAnnoLayerDrawSession session(layer_.get());
    box.DrawLabel(session);  // without an object the text itself is not drawn
  }
  const Ink ink = AllInk();
  EXPECT_EQ(ink.left, 6);
  EXPECT_EQ(ink.top, 6);
  EXPECT_EQ(ink.right, 23);
  EXPECT_EQ(ink.bottom, 33);
  EXPECT_EQ(ink.count, 18 * 28);
  const auto inside = layer_->Target()->RetainBitmapContext()->pixel_bytes(12, 20);
  EXPECT_EQ(inside[0], 255);
  EXPECT_EQ(inside[1], 255);
  EXPECT_EQ(inside[2], 255);
  EXPECT_EQ(inside[3], 255);
}

// Without characters the extent is the largest float inside out: no background at all.
TEST_F(TextBoxDrawTest, Label_WithoutCharactersDrawsNothing) {
  CAnnoLineTextBox box(nullptr);
  tagAnnoRect rect{};
  EXPECT_FALSE(box.LabelRect(rect));
  {
    CAnnoLayerDrawSession session(layer_.get());
    box.DrawLabel(session);
  }
  EXPECT_EQ(AllInk().count, 0);
}

TEST_F(TextBoxDrawTest, Label_KeepsItsFontSize) {
  CAnnoLineTextBox box(nullptr);
  EXPECT_FALSE(box.IsFontAutoFit());
  EXPECT_FALSE(box.HasFontSizeList());
  EXPECT_EQ(box.GetFontDescriptor().Size(), 32);
  EXPECT_EQ(box.LabelFill().color_fill.color, 0x00FFFFFFu);
  EXPECT_EQ(box.LabelBorder().color_line.width, 1u);
}

// The box of a line object, laid out by the device context: its label is drawn with the text
// inside the white background and the black border around it.
TEST_F(TextBoxDrawTest, LineLabel_RedrawDrawsBackgroundBorderAndText) {
  object_->text = "Hi";
  object_->font_size = 16;
  object_->text_rect_i = {20, 20, 140, 80};
  CAnnoLineTextBox box(object_);
  box.SetHost(&host_);
  EXPECT_EQ(box.Redraw(), 0u);
  ASSERT_EQ(box.GetCharRects().size(), 2u);
  tagAnnoRect rect{};
  ASSERT_TRUE(box.LabelRect(rect));
  const Ink ink = AllInk();
  // The border's line of width 1 runs along the background's edge: half a pixel outside.
  EXPECT_NEAR(ink.left, rect.left, 1);
  EXPECT_NEAR(ink.top, rect.top, 1);
  EXPECT_NEAR(ink.right, rect.right, 1);
  EXPECT_NEAR(ink.bottom, rect.bottom, 1);
  // Glyphs are dark: some pixel inside the background is far from white.
  auto pixels = layer_->Target()->RetainBitmapContext();
  int dark = 0;
  for (int row = rect.top + 2; row < rect.bottom - 2; ++row) {
    for (int column = rect.left + 2; column < rect.right - 2; ++column) {
      if (pixels->pixel_bytes(column, row)[1] < 128) ++dark;
    }
  }
  EXPECT_GT(dark, 0);
  AnnoDCTextLayout* layout = box.GetTextLayout();
  ASSERT_NE(layout, nullptr);
  CAnnoLayerDrawSession session(layer_.get());
  EXPECT_EQ(AnnoDrawReleaseTextLayout(session, box), 0u);
  EXPECT_EQ(box.GetTextLayout(), nullptr);
}

// While the object's text is busy elsewhere, a label's redraw takes its style from the object.
TEST_F(TextBoxDrawTest, LineLabel_RedrawReloadsTheStyleOfABusyObject) {
  object_->text = "Hi";
  object_->text_rect_i = {20, 20, 140, 80};
  object_->font_size = 12;
  CAnnoLineTextBox box(object_);
  box.SetHost(&host_);
  object_->local_state = kAnnoTextBoxBusy;
  object_->flags = kAnnoTextBoxStyleBold | kAnnoTextBoxStyleItalic;
  object_->font_size = 20;
  object_->color = 0xFF000000;
  EXPECT_EQ(box.Redraw(), 0u);
  EXPECT_DOUBLE_EQ(box.Weight(), 0.4);
  EXPECT_EQ(box.StyleFlags(), kAnnoTextBoxStyleBold | kAnnoTextBoxStyleItalic);
  EXPECT_EQ(box.GetFontDescriptor().Size(), 20);
  EXPECT_EQ(box.GetFontDescriptor().Color(), 0x000000FFu);
  EXPECT_EQ(object_->local_state, kAnnoTextBoxEditing);
  EXPECT_GT(AllInk().count, 0);
}

TEST_F(TextBoxDrawTest, Redraw_LaysOutDrawsTheSelectionAndTheCaret) {
  object_->text = "Hello";
  object_->text_rect_i = {10, 10, 150, 70};
  CAnnoTextBoxImpl box(object_);
  box.SetHost(&host_);
  EXPECT_EQ(box.Redraw(), 0u);
  ASSERT_EQ(box.GetCharRects().size(), 5u);
  EXPECT_EQ(box.GetCaretStops().size(), 5u);
  EXPECT_FALSE(box.NeedsLayout());
  const Ink text = AllInk();
  ASSERT_GT(text.count, 0);
  EXPECT_GE(text.left, 15);   // inside the text area (bounds inset by 5)
  EXPECT_LE(text.right, 145);
  EXPECT_EQ(BluishPixels(), 0);

  ClearLayer();
  box.SetSelection(1, 3);
  box.Redraw();
  EXPECT_GT(BluishPixels(), 0);
}

TEST_F(TextBoxDrawTest, Redraw_InState3ClearsTheLayer) {
  object_->text = "Hello";
  object_->text_rect_i = {10, 10, 150, 70};
  CAnnoTextBoxImpl box(object_);
  box.SetHost(&host_);
  box.Redraw();
  ASSERT_GT(AllInk().count, 0);
  box.SetEditState(kAnnoTextBoxCleared);
  EXPECT_EQ(box.Redraw(), 0u);
  EXPECT_EQ(AllInk().count, 0);
  EXPECT_FALSE(layer_->DeviceContext()->IsDirtyRectEmpty());
}

TEST_F(TextBoxDrawTest, Redraw_WithoutALayerOrInOtherStatesDrawsNothing) {
  CAnnoTextBoxImpl box(object_);
  FakeTextBoxHost no_layer;
  box.SetHost(&no_layer);
  EXPECT_EQ(box.Redraw(), 0u);
  box.SetHost(&host_);
  box.SetEditState(kAnnoTextBoxBusy);
  EXPECT_EQ(box.Redraw(), 0u);
  EXPECT_EQ(AllInk().count, 0);
}

TEST_F(TextBoxDrawTest, DrawTextBox_WithoutAnObjectAnswers1) {
  CAnnoTextBoxImpl box(nullptr);
  box.AppendRun(TextRun(L"ab"));
  CAnnoLayerDrawSession session(layer_.get());
  EXPECT_EQ(AnnoDrawTextBox(session, box), 1u);
  EXPECT_EQ(box.GetTextLayout(), nullptr);
}

// The box releases the layout it holds on its host's layer when it goes.
TEST_F(TextBoxDrawTest, Destruction_ReleasesTheLayoutOnTheHostsLayer) {
  object_->text = "Hi";
  object_->text_rect_i = {10, 10, 150, 70};
  auto box = std::make_unique<CAnnoTextBoxImpl>(object_);
  box->SetHost(&host_);
  box->Redraw();
  ASSERT_NE(box->GetTextLayout(), nullptr);
  box.reset();  // the sanitizer build reports a layout that is not released
}

// The 15 ms timer redraws the box, so the caret shows and hides on its own.
TEST_F(TextBoxDrawTest, BlinkTimer_RedrawsTheCaret) {
  object_->text = "";
  object_->text_rect_i = {10, 10, 150, 70};
  object_->alignment = std::make_pair(1u, 1u);
  CAnnoTextBoxImpl box(object_);
  box.SetHost(&host_);
  bool handled = false;
  box.OnMouseMessage(0x201, AnnoTextBoxPoint(20, 20), handled);
  advance(15);
  EXPECT_GT(AllInk().count, 0);  // the caret of an empty centred text
}

}  // namespace

// The layout gives a line break no width and the first character of the next line the left edge
// an empty line's break has: neither joins the stop before it, so Backspace after a break takes
// the break alone.
TEST_F(TextBoxDrawTest, LineBreaksLaidOutAreCaretStopsOfTheirOwn) {
  struct Case {
    const char* text;
    std::vector<std::pair<uint32_t, uint32_t>> stops;
    uint32_t caret;  // Backspace here
    std::wstring after;
  };
  const std::vector<Case> cases{
      {"ab\ncd", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 3, L"abcd"},
      {"ab\n\ncd", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 5, L"ab\n\nd"},
      {"\nc", {{0, 1}, {1, 1}}, 1, L"c"},
      {"ab\r\ncd", {{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}}, 4, L"abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    object_->text = c.text;
    object_->text_rect_i = {10, 10, 150, 150};
    CAnnoTextBoxImpl box(object_);
    box.SetHost(&host_);
    box.Redraw();
    std::vector<std::pair<uint32_t, uint32_t>> stops;
    for (const CaretStop& stop : box.GetCaretStops()) stops.emplace_back(stop.first, stop.count);
    EXPECT_EQ(stops, c.stops);
    box.SetCaret(c.caret);
    box.OnKeyChar(8);
    std::wstring text;
    for (const CAnnoTextRun& run : box.GetRuns()) text += run.text;
    EXPECT_EQ(text, c.after);
  }
}
