// The whiteboard's one rich-text input: the editor that opens over a text, shape or sticky note.
// Until the rich-text editor is here the process has none (CurrentTextInput answers null); the
// view and the tools already speak to it through this face.
#pragma once

#include <cstdint>

class CAnnoCmdObserver;
struct DCViewState;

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
