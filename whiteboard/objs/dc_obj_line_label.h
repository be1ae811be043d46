// What a text box reads and writes of a drawable text-bearing object: its geometry, its text and
// the text attributes of its data object's text face. A connector binds its label box to it for
// each draw; the rich-text editor binds the editing box to it the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "anno/text/anno_text_box_object.h"
#include "whiteboard/objs/dc_obj_text.h"

class CDCObjTextBoxObject final : public CAnnoTextBoxObject {
 public:
  // obj may be empty: the box then sees an object without data and without text face.
  explicit CDCObjTextBoxObject(std::shared_ptr<CDCObjText> obj);

  uint32_t GetObjType() const override;
  bool IsShape() const override;
  uint32_t GetShapeType() const override;
  // Both rectangles are the object's text bounds in page coordinates (for a connector its
  // label square), so the text is drawn with the identity transform.
  tagAnnoRectF GetTextRectF() const override;
  tagAnnoRect GetTextRectI() const override;
  tagAnnoTransform GetTransform() const override { return kAnnoIdentityTransform; }

  bool HasTextFace() const override;
  bool GetText(std::string& utf8) const override;
  void SetText(const std::string& utf8) override;
  bool GetAlignmentPair(uint32_t& first, uint32_t& second) const override;
  void SetAlignmentPair(uint32_t first, uint32_t second) override;
  uint32_t GetStyleFlags() const override;
  void SetStyleFlags(uint32_t flags) override;
  bool GetWeight(float& weight) const override;
  void SetWeight(float weight) override;
  bool GetColor(uint32_t& rgba) const override;
  bool GetFontSize(uint32_t& size) const override;
  void SetFontSize(uint32_t size) override;
  uint32_t GetTextLocalState() const override;
  void SetTextLocalState(uint32_t state, bool notify) override;

  const std::shared_ptr<CDCObjText>& Object() const { return obj_; }

 private:
  // The data object's text face; empty without data object, without text face, or when the face
  // gives no object back.
  std::shared_ptr<wbsdk::data::IWBObjText> TextFace() const;
  std::shared_ptr<wbsdk::data::IWBObj> Data() const;

  const std::shared_ptr<CDCObjText> obj_;
};
