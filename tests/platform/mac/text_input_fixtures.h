// What the inline editor's tests share: a tool format in a pinned font, a canvas view in a key
// window for the editor to open over, observers of the finished text, and a text input open
// for the tests to drive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_input.h"
#include "engine/anno_ref_ptr.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_text_input_mac.h"
#include "port/test/port_test.h"
#include "port/ui/window.h"

namespace anno_text_input_test {

inline constexpr char16_t kPinnedFamily[] = u"DejaVu Sans";

// A tool format whose font part is the pinned family at `size` points, in colour 0x00BBGGRR.
inline tagAnnoToolFormat ToolFormat(uint8_t size = 20, uint32_t color = 0x00302010,
                                    std::u16string family = kPinnedFamily) {
  tagAnnoToolFormat format{};
  format.line.header_length = 44;
  format.fill.header_length = 28;
  format.font.kind = 1;
  tagAnnoFontDescriptor& font = format.font.descriptor;
  font.length = sizeof(tagAnnoFontDescriptor);
  font.size = size;
  font.field12 = color;
  font.field16 = 1.0f;
  std::copy_n(family.begin(), std::min<size_t>(family.size(), 64), font.face_name);
  return format;
}

// A canvas view filling a key window of 800 x 600 points.
class CanvasTest : public port::test::PortTest {
 protected:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;

  void SetUp() override {
    PortTest::SetUp();
    window_ = port::ui::Window::create({100, 100, kWidth, kHeight});
    ASSERT_NE(window_, nullptr);
    canvas_ = CAnnoCanvasView::Create({0, 0, kWidth, kHeight});
    ASSERT_NE(canvas_, nullptr);
    window_->set_content_view(canvas_);
    window_->set_style_mask(port::ui::kWindowStyleMaskTitled);  // so that it can be key
    window_->make_key_and_order_front();
  }
  void TearDown() override {
    window_->close();
    window_.reset();
    canvas_.reset();
    PortTest::TearDown();
  }

  // The record a tool hands over: the canvas view, the rectangle, offset and scale.
  tagAnnoWindow Where(tagAnnoRect rect, float scale = 1, tagAnnoPointF offset = {0, 0}) {
    return {static_cast<CAnnoCanvasView*>(canvas_.get()), rect, offset, scale, 0};
  }

  // A point of the canvas view (flipped: from its top-left corner) as the window has it.
  port::gfx::Point InWindow(port::gfx::Point in_canvas) const {
    return canvas_->convert_point_to_view(in_canvas, nullptr);
  }
  // The same point on the screen.
  port::gfx::Point OnScreen(port::gfx::Point in_canvas) const {
    const port::gfx::Point in_window = InWindow(in_canvas);
    return {window_->frame().x + in_window.x, window_->frame().y + in_window.y};
  }

  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoCanvasView> canvas_;
};

// Keeps what each report said while it lasts (the frame is the editor's until the call returns).
class RecordingObserver final : public CAnnoTextInputObserver {
 public:
  uint32_t OnTextInputEnd(CAnnoTextFrame* frame) override {
    texts.push_back(frame != nullptr && !frame->Ranges().empty() ? frame->Ranges()[0].Text()
                                                                 : u"<none>");
    if (frame != nullptr) kept = CAnnoRefPtr<CAnnoTextFrame>::AddRef(frame);
    return 0;
  }
  std::vector<std::u16string> texts;
  CAnnoRefPtr<CAnnoTextFrame> kept;
};

// What the tools do: drop the input as soon as its report arrives, from inside whatever ended
// the edit.
class DisposingObserver final : public CAnnoTextInputObserver {
 public:
  explicit DisposingObserver(std::unique_ptr<CAnnoTextInput>& input) : input_(input) {}
  uint32_t OnTextInputEnd(CAnnoTextFrame* frame) override {
    text = frame->Ranges()[0].Text();
    input_->SetObserver(nullptr);
    input_.reset();
    return 0;
  }
  std::u16string text;

 private:
  std::unique_ptr<CAnnoTextInput>& input_;
};

// A text input as the tools make it, reporting to a RecordingObserver.
class EditorTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    NewInput();
    format_ = ToolFormat();
  }
  void TearDown() override {
    if (input_) input_->SetObserver(nullptr);
    input_.reset();
    CanvasTest::TearDown();
  }

  // Replaces the input by a fresh one (the old one's edit goes unreported).
  void NewInput() {
    if (input_) input_->SetObserver(nullptr);
    input_ = CreateAnnoTextInput();
    ASSERT_NE(input_, nullptr);
    input_->SetObserver(&observer_);
  }
  CAnnoTextInputController& Controller() {
    return *static_cast<CAnnoTextInputMac&>(*input_).controller();
  }
  CAnnoTextInputView* Editor() { return Controller().annoTextInputView(); }
  uint32_t BeginAt(int32_t x, int32_t y) {
    const tagAnnoWindow where = Where({x, y, x, y});
    return input_->BeginEditing(&where, &format_, 0);
  }

  std::unique_ptr<CAnnoTextInput> input_;
  RecordingObserver observer_;
  tagAnnoToolFormat format_;
};

}  // namespace anno_text_input_test
