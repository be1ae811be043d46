// Stand-ins for what an in-canvas text box talks to: a whiteboard object with plain text
// attributes, and a host that records its notifications and hands out one layer. Shared by the
// text box tests and benchmarks.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "anno/text/anno_text_box_host.h"
#include "anno/text/anno_text_box_impl.h"
#include "anno/text/anno_text_box_object.h"
#include "render/anno_layer.h"

namespace anno_test {

class FakeTextBoxObject final : public CAnnoTextBoxObject {
 public:
  uint32_t GetObjType() const override { return type; }
  bool IsShape() const override { return type == kAnnoWbObjTypeShape; }
  uint32_t GetShapeType() const override { return shape_type; }
  tagAnnoRectF GetTextRectF() const override { return text_rect_f; }
  tagAnnoRect GetTextRectI() const override { return text_rect_i; }
  tagAnnoTransform GetTransform() const override { return transform; }
  bool HasTextFace() const override { return has_text; }
  bool GetText(std::string& utf8) const override {
    if (!text) return false;
    utf8 = *text;
    return true;
  }
  void SetText(const std::string& utf8) override {
    text = utf8;
    ++text_writes;
  }
  bool GetAlignmentPair(uint32_t& first, uint32_t& second) const override {
    if (!alignment) return false;
    first = alignment->first;
    second = alignment->second;
    return true;
  }
  void SetAlignmentPair(uint32_t first, uint32_t second) override { alignment = {first, second}; }
  uint32_t GetStyleFlags() const override { return flags; }
  void SetStyleFlags(uint32_t value) override { flags = value; }
  bool GetWeight(float& value) const override {
    if (!weight) return false;
    value = *weight;
    return true;
  }
  void SetWeight(float value) override { weight = value; }
  bool GetColor(uint32_t& rgba) const override {
    if (!color) return false;
    rgba = *color;
    return true;
  }
  bool GetFontSize(uint32_t& size) const override {
    if (!font_size) return false;
    size = *font_size;
    return true;
  }
  void SetFontSize(uint32_t size) override { font_size = size; }
  uint32_t GetTextLocalState() const override { return local_state; }
  void SetTextLocalState(uint32_t state, bool) override { local_state = state; }

  uint32_t type = kAnnoWbObjTypeLine;
  uint32_t shape_type = 0;
  tagAnnoRectF text_rect_f{};
  tagAnnoRect text_rect_i{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  tagAnnoTransform transform = kAnnoIdentityTransform;
  bool has_text = true;
  std::optional<std::string> text = std::string();
  std::optional<std::pair<uint32_t, uint32_t>> alignment;
  uint32_t flags = 0;
  std::optional<float> weight;
  std::optional<uint32_t> color;
  std::optional<uint32_t> font_size;
  uint32_t local_state = kAnnoTextBoxEditing;
  int text_writes = 0;
};

class FakeTextBoxHost final : public CAnnoTextBoxHost {
 public:
  struct Notice {
    uint32_t code;
    std::optional<tagAnnoPointF> offset;  // code 22
  };

  void Notify(uint32_t code, const void* argument, uint8_t* result) override {
    if (result == nullptr) ++bad_calls;
    Notice notice{code, std::nullopt};
    if (code == kAnnoTextBoxNotifyPan) {
      notice.offset = **static_cast<const std::shared_ptr<tagAnnoPointF>*>(argument);
    }
    notices.push_back(notice);
  }
  tagAnnoTextBoxViewGeometry GetViewGeometry() const override { return geometry; }
  CAnnoLayer* GetLayer(uint32_t kind, uint32_t id) override {
    if (kind != kAnnoTextBoxLayerKind || id != kAnnoTextBoxLayerAny) ++bad_calls;
    return layer;
  }

  tagAnnoTextBoxViewGeometry geometry{0.0f, 1.0f};
  CAnnoLayer* layer = nullptr;  // not owned
  std::vector<Notice> notices;
  int bad_calls = 0;  // a null result byte, or a layer other than the text layer asked for
};

// A run of text with a fresh id, for AppendRun.
inline CAnnoTextRun TextRun(const std::wstring& text) { return AnnoNewTextRun(text); }

// Character rectangles of one line: one per entry of widths, from x = 0, 10 tall.
inline std::vector<tagAnnoRectF> LineOfRects(const std::vector<float>& widths, float top = 0) {
  std::vector<tagAnnoRectF> rects;
  float x = 0;
  for (const float w : widths) {
    rects.push_back({x, top, x + w, top + 10});
    x += w;
  }
  return rects;
}

// n characters of width 10 on one line.
inline std::vector<tagAnnoRectF> EvenRects(size_t n, float top = 0) {
  return LineOfRects(std::vector<float>(n, 10.0f), top);
}

}  // namespace anno_test
