// CAnnoLineTextBox: the text box of a connector line's label. It keeps its font size (the
// line's drawing grows the box instead of fitting the font) and draws its text on a padded
// white background.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/text/anno_text_box_impl.h"

class CAnnoLayerDrawSession;

class CAnnoLineTextBox final : public CAnnoTextBoxImpl {
 public:
  explicit CAnnoLineTextBox(std::shared_ptr<CAnnoTextBoxObject> object);
  ~CAnnoLineTextBox() override = default;

  bool IsFontAutoFit() const override { return false; }
  // State 3 clears the label's area on the host's layer; in state 1 the label is drawn there with
  // its background and border (its style reloaded first while the object's text is busy).
  uint32_t Redraw() override;

  // The label as the line draws it: layout brought up to date, the background filled, the text
  // drawn and the layout released; the results ORed. A label without laid-out characters has
  // no background.
  uint32_t DrawLabel(const CAnnoLayerDrawSession& session);
  // The text extent grown by 2 display-scaled points on every side, in integers; none without
  // characters or when it leaves the integers.
  bool LabelRect(tagAnnoRect& rect) const;

  const tagAnnoFillFormat& LabelFill() const { return label_fill_; }
  const tagAnnoLineFormat& LabelBorder() const { return label_border_; }

 private:
  tagAnnoFillFormat label_fill_{};
  tagAnnoLineFormat label_border_{};
};
