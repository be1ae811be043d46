// The auto-shape tools: a drag draws a line, an arrow, a rectangle, a rounded rectangle, an
// ellipse, a diamond or a triangle from the press point to the pointer, previewed on the feedback
// layer and handed to the owner as an auto-shape object at release. Shift (and, for the circle and
// square tool codes 38 and 39, the code itself) constrains boxes to squares and lines to
// 15-degree steps. Where the capability flags say so the new shape stays selected in the object
// editor, which moves and resizes it, Backspace or Delete removes it, and a typed character or a
// double click types into it (through the text editor).
#pragma once

#include <cstdint>

#include "anno/tools/anno_obj_editor.h"
#include "anno/tools/anno_text_edit.h"
#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"

// How far a preview of the shape code drawn with the line width may reach beyond its rectangle,
// rounded: the width plus 2, or ten widths plus 2 for the arrows, the diamond and the triangle,
// whose heads and corners reach further. Each preview step renews the last preview's box padded
// by it.
int32_t AnnoAutoShapePreviewPadding(int32_t shape_code, uint32_t line_width);

// Results: 0 success, ORed over the calls made; 1 without owner, feedback layer, or an object the
// owner does not make.
class CAnnoToolAutoShape : public CAnnoTool {
 public:
  // Codes 38 and 39 start constrained.
  CAnnoToolAutoShape(uint32_t tool_type, const CAnnoAppSettings* settings);
  ~CAnnoToolAutoShape() override;

  // Edit states of the object editor and of typing become drawing states (nothing editable,
  // released and typing ended: idle; holding: selected; typing began: editing text); 1 without
  // owner, 0 for other states.
  uint32_t OnEditStateChanged(uint32_t edit_state) override;
  // Commits a drag of the selected shape and gives it up, and ends the typing.
  uint32_t EndEditing(CAnnoTool* next = nullptr) override;
  // A format the host sets while text is typed reaches the editor; a selected shape keeps its own.
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;
  // Hands the tool's format to the text editor's editor while typing; always 0.
  uint32_t ApplyFormatToTextInput();
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The shape being dragged, from the first to the second corner, with the tool's format.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  // The view's own cursor applies.
  uint32_t OnSetCursor(bool& handled, uint64_t lparam) override;
  float GetWidthFactor() override;

  // The shape code drawn and created for the tool's code; -1 when there is none.
  virtual int32_t GetShapeCode() const = 0;

  bool IsConstrained() const { return constrain_; }
  const CAnnoObjEditor& Editor() const { return editor_; }
  const CAnnoTextEdit& TextEdit() const { return text_edit_; }
  tagAnnoPoint FirstCorner() const { return first_corner_; }
  tagAnnoPoint SecondCorner() const { return second_corner_; }

 protected:
  // The format and size rectangle in host units; the defaults below change parts of it.
  // Sets the default format of the tool's code: its line part (kind 1, dash 0, the join and cap
  // given, the width in host units, colour, alpha), or its fill part; the other part keeps what
  // it had.
  tagAnnoToolFormat HostFormat(tagAnnoRect& size) const;
  uint32_t SetDefaultLine(int32_t join, int32_t cap, uint32_t width, uint32_t color, float alpha);
  uint32_t SetDefaultFill(uint32_t color, float alpha);
  // The capability flags of the settings: with the sharer flag set, typing into shapes when
  // asked, keeping shapes selected in app modes 1 and 3, clearing the feedback at the end in mode 0.
  uint32_t SetFlagsFromSettings(bool types_into_objects);

 private:
  uint32_t OnKeyDown(uint64_t key, bool& handled);
  uint32_t OnMouseMove(tagAnnoPoint point, bool& handled);
  uint32_t OnButtonDown(tagAnnoPoint point, bool& handled);
  uint32_t OnButtonUp(bool& handled);
  uint32_t OnChar(bool& handled);
  uint32_t OnDoubleClick(tagAnnoPoint point, bool& handled);
  uint32_t OnRightButtonUp(bool& handled);
  tagAnnoPoint Constrained(tagAnnoPoint point) const;
  uint32_t RedrawPreview();
  uint32_t CreateShape();

  tagAnnoPoint press_point_{};
  tagAnnoPoint first_corner_{};
  tagAnnoPoint second_corner_{};
  tagAnnoPoint dirty_anchor_{};
  tagAnnoPoint previous_corner_{};
  CAnnoObjEditor editor_;
  CAnnoTextEdit text_edit_{*this};  // destroyed before the object editor
  bool constrain_ = false;
};

// Codes 11, 12, 13 and 20: the line, the arrow, the tapered arrow and the double arrow.
class CAnnoToolAutoLinear final : public CAnnoToolAutoShape {
 public:
  using CAnnoToolAutoShape::CAnnoToolAutoShape;
  uint32_t InitFormat() override;
  // Lines never take text.
  uint32_t InitFlags() override;
  int32_t GetShapeCode() const override;
};

// Codes 14, 15, 21 and 39 (rectangles) and 16, 17 and 22 (rounded rectangles): outlined,
// translucent or opaque.
class CAnnoToolAutoRectangle final : public CAnnoToolAutoShape {
 public:
  using CAnnoToolAutoShape::CAnnoToolAutoShape;
  uint32_t InitFormat() override;
  uint32_t InitFlags() override;
  int32_t GetShapeCode() const override;
};

// Codes 18, 19, 23 and 38.
class CAnnoToolAutoEllipse final : public CAnnoToolAutoShape {
 public:
  using CAnnoToolAutoShape::CAnnoToolAutoShape;
  uint32_t InitFormat() override;
  uint32_t InitFlags() override;
  int32_t GetShapeCode() const override;
};

// Code 24.
class CAnnoToolAutoDiamond final : public CAnnoToolAutoShape {
 public:
  using CAnnoToolAutoShape::CAnnoToolAutoShape;
  uint32_t InitFormat() override;
  uint32_t InitFlags() override;
  int32_t GetShapeCode() const override;
};

// Code 41.
class CAnnoToolAutoTriangle final : public CAnnoToolAutoShape {
 public:
  using CAnnoToolAutoShape::CAnnoToolAutoShape;
  uint32_t InitFormat() override;
  uint32_t InitFlags() override;
  int32_t GetShapeCode() const override;
};
