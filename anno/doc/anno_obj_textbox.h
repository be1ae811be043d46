// The text box object: the text a participant types on a page, an auto shape whose shape is the
// text box frame and whose content is its text frame, hit only through that frame.
#pragma once

#include <cstdint>

#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/text/anno_text_frame.h"

// Kind 8. Its wire form is the auto shape's: the object section (the text frame travelling as
// its text-frame record) followed by the 22-byte shape section. Drawn as the auto shape draws:
// the frame rectangle (shape code 8) when both formats exist, then the frame's text.
class CAnnoObjTextbox final : public CAnnoObjAutoShape {
 public:
  CAnnoObjTextbox() : CAnnoObjAutoShape(AnnoObjKind::kTextbox) {}
  void Destroy() override { delete this; }

  // False outside the hit rectangle or without a text frame; otherwise the point lies in the
  // frame's shown rectangle.
  bool HitTestPoint(const tagAnnoPoint& point) const override;
  // The base test accepts the rectangle, there is a frame, and one of the rectangle's two
  // corners lies in the frame's shown rectangle.
  bool HitTestRect(const tagAnnoRect& rect) const override;
  // (left, bottom) of the selection rectangle, as for any object.
  tagAnnoPointF GetLabelPoint() const override;

  // What an edit changed, for the text box tool. Without an old frame: text_changed is 1 when
  // the new frame carries text, moved 0. Otherwise text_changed is 1 when the frame's flags,
  // margins, flag word or alignment, the size of its rectangle, the number of ranges, or the
  // first range's rectangle, text, paragraph or font differ; moved is 1 when the text did not
  // change but the rectangle's top-left corner did.
  static void CompareFrames(const CAnnoTextFrame* old_frame, const CAnnoTextFrame& new_frame,
                            uint8_t& text_changed, uint8_t& moved);
};
