// The drawables that carry rich text: the free text, the shape with text inside and the sticky
// note. Each lays its text out in its own text rectangle and hands it to the process-wide text
// input to draw; a shape draws its outline first, a note its card with a shaded corner. Also
// the accessors every user of text objects goes through and the resize baseline a resize
// gesture scales a free text's fonts by.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "anno/anno_engine.h"
#include "engine/anno_geometry_types.h"
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj.h"

// The text types the text input tells apart.
inline constexpr uint32_t kDCTextTypeFree = 1;
inline constexpr uint32_t kDCTextTypeShape = 3;
inline constexpr uint32_t kDCTextTypeNote = 4;

class CDCObjText : public CDCObj {
 public:
  using CDCObj::CDCObj;

  // ==== Overrides (dc_obj_text.cpp) ====
  bool IsTextEditable() const override { return true; }
  // The text colour (attribute 43) as 0xFF000000 | rgb; SetColor keeps its alpha.
  uint32_t GetColor(uint32_t* colour) const override;
  uint32_t SetColor(uint32_t rgb) override;
  uint32_t Draw(CAnnoLayerDrawSession& session) override;

  // ==== The text's place (dc_obj_text.cpp) ====
  // The unrotated outline's box in integers (x0, y0, x1, y2, each put in order).
  virtual tagAnnoRect GetTextBounds() const;
  // Where the text is laid out, in the object's unrotated frame: the free text's whole box.
  virtual tagAnnoRectF GetTextRect() const;

  // The picker has just placed this free text and opens the editor on it: the editor then asks
  // for a free wrapping width.
  bool IsPlacingNew() const { return placing_new_; }
  void SetPlacingNew(bool placing) { placing_new_ = placing; }

  // The resize baseline: captured once when a resize gesture begins (CaptureObjTextResizeBaseline),
  // cleared by the picker when it ends. While captured a free text's fonts follow its box.
  bool IsResizeBaselineCaptured() const { return baseline_captured_; }
  void ClearResizeBaseline() { baseline_captured_ = false; }
  float BaselineFontSize() const { return baseline_font_size_; }
  float BaselineWidth() const { return baseline_width_; }
  float BaselineHeight() const { return baseline_height_; }

 protected:
  friend void CaptureObjTextResizeBaseline(CDCObjText& obj);

  bool placing_new_ = false;
  bool baseline_captured_ = false;
  float baseline_font_size_ = 0.1f;
  float baseline_width_ = 0;
  float baseline_height_ = 0;

  // ---- text helper's own ----
  // Hands the text to the text input in rect (the kind's text area) with the kind's text type:
  // nothing for a rectangle too small for text, a text being edited or one without blocks; a
  // free text's fonts follow the resize baseline, a shape's or note's are fitted or checked
  // against the area. 1 without text input or device context.
  uint32_t DrawTextInRect(CAnnoLayerDrawSession& session, const tagAnnoRectF& rect,
                          uint32_t text_type);
  // The free text's fonts scaled so that the largest is the baseline's largest times how much
  // the text area's height grew; applying it again to the same height changes nothing.
  void FollowResizeBaseline(wbsdk::data::WBTextState& state, float height) const;
  // The stored outline box (x0, y0, x1, y2) of the unrotated outline.
  tagAnnoRectF UnrotatedBox() const;
};

class CDCObjShape : public CDCObjText {
 public:
  using CDCObjText::CDCObjText;

  // ==== Overrides (dc_obj_shape.cpp) ====
  // False for the shape types that hold no text (5, 1013, 1014, 1021, 3000-3005), read from the
  // data object each time.
  bool IsTextEditable() const override;
  // Stroke and fill colour merged; SetColor writes both, each keeping its alpha.
  uint32_t GetColor(uint32_t* colour) const override;
  uint32_t SetColor(uint32_t rgb) override;
  // The outline (from the session's template table, else the auto-shape outline), then the text.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  // The box inset by fractions of its width and height chosen by the shape type.
  tagAnnoRectF GetTextRect() const override;

  // The data object's shape type; 0 without a shape face.
  uint32_t GetShapeType() const;
};

class CDCObjNote : public CDCObjText {
 public:
  // A note hides its four edge handles: it keeps its aspect ratio.
  explicit CDCObjNote(std::shared_ptr<wbsdk::data::IWBObj> obj);

  // ==== Overrides (dc_obj_note.cpp) ====
  bool HasRotateHandle() const override { return false; }
  bool KeepsAspectRatio() const override { return true; }
  // The colour the palette shows for the stored note colour (1 with the stored colour when the
  // palette has none); SetColor takes only the palette's shown colours.
  uint32_t GetColor(uint32_t* colour) const override;
  uint32_t SetColor(uint32_t rgb) override;
  // The base's, then the turn taken out: a note has no rotate handle.
  uint32_t ApplyMemberTransform(const tagAnnoTransform& m) override;
  uint32_t ApplyLocalTransform(const tagAnnoTransform& m) override;
  // The card, its shaded corner, then the text.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  // The box inset by 10 on every side.
  tagAnnoRectF GetTextRect() const override;

  // The stored note colour 0xAARRGGBB (attribute 24 turned), unmapped; 0 without data object or
  // sticky-note face.
  static uint32_t GetNoteColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
  virtual uint32_t GetNoteColor() const { return GetNoteColor(obj_); }
  // ---- format writes ----
  // The note colour from 0xAARRGGBB: a colour the note palette shows is stored as the palette's
  // stored colour; kept as 0xRRGGBBAA. 1 without data object or sticky-note face.
  static uint32_t SetNoteColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t argb);
  virtual uint32_t SetNoteColor(uint32_t argb) { return SetNoteColor(obj_, argb); }
  // ---- end of the format writes ----
};

// The note palette: stored note colour to the colour the colour choices show, both 0xAARRGGBB.
// Filled once at load time, read-only afterwards.
const std::map<uint32_t, uint32_t>& NoteColorTable();

// Records the resize baseline of a text-bearing object when a resize begins: its largest font
// size (at least 0.1) and its text rectangle's width and height. Nothing when already captured
// or when the object has no text state.
void CaptureObjTextResizeBaseline(CDCObjText& obj);
