// A text box for the device context's text tests: bounds with a fixed margin around the text
// rectangle, the overflow rule of the classic box (a glyph past the text rectangle's right or
// bottom edge), and a record of everything the context writes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anno/text/anno_text_box.h"

namespace anno_test {

// Stands in for a text box so that the device context's text code can be driven with chosen state.
// The bounds and the margin give the text rectangle, and IsOverflowing judges the glyph rectangles
// last handed in against it, so the answer follows a change of bounds as well as new glyphs.
// SetBounds and SetText raise needs_layout, and SetTextLayout lowers it again. Bounds, font sizes
// and the used text rectangle written through the interface are kept in public members for a test
// to compare.
class FakeTextBox final : public CAnnoTextBox {
 public:
  // The classic box's list.
  static std::vector<uint32_t> ClassicSizes() {
    return {8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32};
  }

  FakeTextBox(const tagAnnoRectF& bounds, std::wstring text, uint8_t size) : bounds_(bounds) {
    text_ = std::move(text);
    tagAnnoFontDescriptor& font = font_.MutableRecord();
    font.size = size;
    font.field16 = 1;
    const std::u16string family = u"DejaVu Sans";
    for (size_t i = 0; i < family.size(); ++i) font.face_name[i] = family[i];
  }

  tagAnnoRectF GetBounds() const override { return bounds_; }
  // The glyph rectangles stay as they were, so until SetGlyphRects is called IsOverflowing
  // compares the old glyphs with the new bounds.
  void SetBounds(const tagAnnoRect& bounds) override {
    bounds_set.push_back(bounds);
    bounds_ = {static_cast<float>(bounds.left), static_cast<float>(bounds.top),
               static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)};
    needs_layout = true;
  }
  // Computed on each call, so a test may change margin at any time. Bounds {0, 0, 100, 50} with
  // margin 4 give {4, 4, 96, 46}; bounds narrower than 8 give a right edge left of the left one.
  tagAnnoRectF GetTextRect() const override {
    return {bounds_.left + margin, bounds_.top + margin, bounds_.right - margin,
            bounds_.bottom - margin};
  }
  std::wstring GetText() const override { return text_; }
  uint32_t GetCaretIndex() const override { return caret; }
  const CAnnoFontDescriptor& GetFontDescriptor() const override { return font_; }
  // Notes the size before taking the record over, so sizes_set lists the sizes in the order they
  // were tried. Unlike SetBounds, this leaves needs_layout alone.
  void SetFontDescriptor(const CAnnoFontDescriptor& font) override {
    sizes_set.push_back(font.Size());
    font_ = font.Record();
  }
  const CAnnoParagraphFormat& GetParagraphFormat() const override { return paragraph; }
  std::vector<uint32_t> GetFontSizes() const override { return sizes; }
  bool HasFontSizeList() const override { return has_size_list; }
  uint32_t GetVerticalAlignment() const override { return vertical_alignment; }
  // With a text rectangle ending at 96, a glyph ending at 96.005 still fits and one ending at
  // 96.02 overflows. Without glyphs the answer is false.
  bool IsOverflowing() const override {
    const tagAnnoRectF text_rect = GetTextRect();
    for (const tagAnnoRectF& glyph : glyphs_) {
      if (glyph.right > text_rect.right + kSlack || glyph.bottom > text_rect.bottom + kSlack) {
        return true;
      }
    }
    return false;
  }
  bool NeedsLayout() const override { return needs_layout; }
  // The flag drops for a null layout too.
  void SetTextLayout(AnnoDCTextLayout* layout) override {
    layout_ = layout;
    needs_layout = false;
  }
  AnnoDCTextLayout* GetTextLayout() const override { return layout_; }
  void SetGlyphRects(std::vector<tagAnnoRectF> rects) override { glyphs_ = std::move(rects); }
  const std::vector<tagAnnoRectF>& GetGlyphRects() const override { return glyphs_; }
  void GetSelectionRects(std::vector<tagAnnoRectF>& rects) const override { rects = selection; }
  // Turns origin and size into edges: (4, 4, 20, 10) is stored as {4, 4, 24, 14}. The optional
  // stays empty until the first call, which tells "never written" from an empty rectangle.
  void SetUsedTextRect(float x, float y, float width, float height) override {
    used_text_rect = tagAnnoRectF{x, y, x + width, y + height};
  }

  // Changes made through this reference bypass sizes_set, so a test can prepare the font without
  // it counting as a write by the context.
  CAnnoFontDescriptor& Font() { return font_; }
  void SetText(std::wstring text) {
    text_ = std::move(text);
    needs_layout = true;
  }

  float margin = 4;
  uint32_t caret = 0;
  CAnnoParagraphFormat paragraph;
  std::vector<uint32_t> sizes = ClassicSizes();
  bool has_size_list = true;
  uint32_t vertical_alignment = 0;
  bool needs_layout = true;
  std::vector<tagAnnoRectF> selection;
  // What the context wrote back.
  std::vector<uint8_t> sizes_set;
  std::vector<tagAnnoRect> bounds_set;
  std::optional<tagAnnoRectF> used_text_rect;

 private:
  static constexpr float kSlack = 0.01f;  // glyph edges computed in floats

  tagAnnoRectF bounds_;
  std::wstring text_;
  CAnnoFontDescriptor font_;
  AnnoDCTextLayout* layout_ = nullptr;  // not owned: the test releases it through the context
  std::vector<tagAnnoRectF> glyphs_;
};

}  // namespace anno_test
