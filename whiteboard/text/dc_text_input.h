// The whiteboard's one rich-text input: the editor that opens over a text, shape or sticky note.
// Until the rich-text editor is here the process has none (CurrentTextInput answers null); the
// view and the tools already speak to it through this face.
#pragma once

#include <cstdint>

#include "render/anno_draw_types.h"
#include "wbsdk/src/data/wb_text_state.h"

class CAnnoCmdObserver;
class CAnnoDeviceContext;
struct DCViewState;

// One request to the text input, built by the caller for one call.
struct tagWBTextEditInfo {
  // 1 free text, 3 the text of a shape, 4 the text of a sticky note.
  uint32_t textType = 0;
  // The object's rich-text state; not owned.
  wbsdk::data::WBTextState* textAttribute = nullptr;
  // The text area in unmagnified canvas units.
  tagAnnoRectF textRect{0, 0, 0, 0};
  // The object's turn in radians (drawing only).
  float rotation = 0;
  // The free text's wrapping width is fixed.
  bool maxWidthDetermined = true;
};

class CDCTextInput {
 public:
  virtual ~CDCTextInput() = default;

  // Who the input reports to (the view's command face); null for none.
  CAnnoCmdObserver* Owner() const { return owner_; }
  void SetOwner(CAnnoCmdObserver* owner) { owner_ = owner; }
  // Whether a text is open in the editor.
  bool IsEditing() const { return editing_; }
  void SetEditing(bool editing) { editing_ = editing; }
  // The editor's size in points.
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  void SetSize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
  }

  // The view's scale or offset changed while a text is open: the editor follows it.
  virtual uint32_t UpdateMagnification(const DCViewState& view_state) = 0;
  // Draws a stored rich text turned into its object, without showing the editor.
  virtual uint32_t DrawText(CAnnoDeviceContext* context, const tagWBTextEditInfo& request) = 0;
  // Writes the font size at which the state's text fits the box into its runs.
  virtual void FontSizeThatFits(wbsdk::data::WBTextState& /*state*/, const tagAnnoRectF& /*box*/) {}

 private:
  CAnnoCmdObserver* owner_ = nullptr;
  bool editing_ = false;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

// The process-wide input, null while there is none. Main thread only.
CDCTextInput* CurrentTextInput();
// Makes input the process-wide one (not owned; null for none).
void SetCurrentTextInput(CDCTextInput* input);
