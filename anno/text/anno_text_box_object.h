// What a text box shows and edits: the drawable whiteboard object's geometry and the text
// attributes of its text face, as the box reads and writes them. The whiteboard front end
// implements it over its drawable text objects; the box holds it by shared reference.
#pragma once

#include <cstdint>
#include <string>

#include "anno/anno_engine.h"
#include "engine/anno_affine.h"
#include "render/anno_draw_types.h"

// The object's type codes the box tells apart.
inline constexpr uint32_t kAnnoWbObjTypeShape = 1;
inline constexpr uint32_t kAnnoWbObjTypeLine = 2;

class CAnnoTextBoxObject {
 public:
  CAnnoTextBoxObject(const CAnnoTextBoxObject&) = delete;
  CAnnoTextBoxObject& operator=(const CAnnoTextBoxObject&) = delete;
  virtual ~CAnnoTextBoxObject() = default;

  // 1 shape, 2 line, the other whiteboard object types; 0 without a data object.
  virtual uint32_t GetObjType() const = 0;
  // True for shape objects, whose text area shrinks by their shape type.
  virtual bool IsShape() const = 0;
  // The shape type of a shape object; 0 otherwise.
  virtual uint32_t GetShapeType() const = 0;
  // The object's text rectangle in floats, as stored (the box puts it in order).
  virtual tagAnnoRectF GetTextRectF() const = 0;
  // The same in integers; the empty rectangle is left and top 2147483647, right and bottom
  // -2147483648.
  virtual tagAnnoRect GetTextRectI() const = 0;
  // The transform the text is drawn with.
  virtual tagAnnoTransform GetTransform() const = 0;

  // The text face. Without one (no data object, or one without text) the box leaves the object
  // alone; the getters below then answer as for an absent attribute.
  virtual bool HasTextFace() const = 0;
  // Attribute 38, UTF-8; false when absent.
  virtual bool GetText(std::string& utf8) const = 0;
  virtual void SetText(const std::string& utf8) = 0;
  // Attribute 39: the vertical and the paragraph alignment value; false when absent.
  virtual bool GetAlignmentPair(uint32_t& first, uint32_t& second) const = 0;
  virtual void SetAlignmentPair(uint32_t first, uint32_t second) = 0;
  // Attribute 41, the style flags (bit 0 italic, bit 3 underline, bit 8 bold); 0 when absent.
  virtual uint32_t GetStyleFlags() const = 0;
  virtual void SetStyleFlags(uint32_t flags) = 0;
  // Attribute 42, the weight; false when absent.
  virtual bool GetWeight(float& weight) const = 0;
  virtual void SetWeight(float weight) = 0;
  // Attribute 43, RGBA with red in the top byte; false when absent.
  virtual bool GetColor(uint32_t& rgba) const = 0;
  // Attribute 45, the font size; false when absent.
  virtual bool GetFontSize(uint32_t& size) const = 0;
  virtual void SetFontSize(uint32_t size) = 0;
  // The object's text local state (3 without a text face); set with notify when the old or the
  // new state is 1.
  virtual uint32_t GetTextLocalState() const = 0;
  virtual void SetTextLocalState(uint32_t state, bool notify) = 0;

 protected:
  CAnnoTextBoxObject() = default;
};
