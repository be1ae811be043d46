// CAnnoTextBox: what a text box offers the device context that lays its text out, draws it and
// places its selection and caret. The context reads the text, formats and rectangles through it
// and writes back only bounds, font, glyph rectangles, the used rectangle and the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/text/anno_font_descriptor.h"
#include "anno/text/anno_text_paragraph.h"
#include "render/anno_draw_types.h"

struct AnnoDCTextLayout;

class CAnnoTextBox {
 public:
  CAnnoTextBox(const CAnnoTextBox&) = delete;
  CAnnoTextBox& operator=(const CAnnoTextBox&) = delete;
  virtual ~CAnnoTextBox() = default;

  virtual tagAnnoRectF GetBounds() const = 0;
  // Stores the bounds and marks the box as needing a new layout.
  virtual void SetBounds(const tagAnnoRect& bounds) = 0;
  // The rectangle inside the bounds in which the text is laid out.
  virtual tagAnnoRectF GetTextRect() const = 0;
  // 32-bit elements that hold UTF-16 code units.
  virtual std::wstring GetText() const = 0;
  virtual uint32_t GetCaretIndex() const = 0;
  virtual const CAnnoFontDescriptor& GetFontDescriptor() const = 0;
  // Replaces the font with a copy of the one given (the context steps the size down with it).
  virtual void SetFontDescriptor(const CAnnoFontDescriptor& font) = 0;
  virtual const CAnnoParagraphFormat& GetParagraphFormat() const = 0;
  // Sizes in points, ascending.
  virtual std::vector<uint32_t> GetFontSizes() const = 0;
  // True for a box that fits its font size from the list; false for one that grows instead.
  virtual bool HasFontSizeList() const = 0;
  // 1 centres the text vertically in the text rectangle, 2 aligns it to the bottom, any other
  // value to the top.
  virtual uint32_t GetVerticalAlignment() const = 0;
  // True while the laid-out text does not fit the box.
  virtual bool IsOverflowing() const = 0;
  // True after the text, format or bounds changed, until a new layout is stored.
  virtual bool NeedsLayout() const = 0;
  // The box keeps the handle the context built; only the context's ReleaseTextLayout frees it.
  virtual void SetTextLayout(AnnoDCTextLayout* layout) = 0;
  virtual AnnoDCTextLayout* GetTextLayout() const = 0;
  // One rectangle per text element, in context coordinates.
  virtual void SetGlyphRects(std::vector<tagAnnoRectF> rects) = 0;
  virtual const std::vector<tagAnnoRectF>& GetGlyphRects() const = 0;
  // The rectangles that cover the selected text, in context coordinates; empty without one.
  virtual void GetSelectionRects(std::vector<tagAnnoRectF>& rects) const = 0;
  // The rectangle the glyphs use when the text does not fit even at its smallest size.
  virtual void SetUsedTextRect(float x, float y, float width, float height) = 0;

 protected:
  CAnnoTextBox() = default;
};
