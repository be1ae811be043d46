// CAnnoTextInput: the inline text editor the classic tools open over the canvas to type a new
// text box or the text of an existing object. The tools never edit text themselves: they open
// the editor, let the participant type with everything the platform's text view offers, and get
// the result back as a finished text frame through CAnnoTextInputObserver.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/anno_engine.h"
#include "engine/anno_affine.h"

class CAnnoTextFrame;

// What a tool that opened an editor receives when typing ends. The frame is the editor's until
// the call returns: an observer that keeps it takes a reference.
class CAnnoTextInputObserver {
 public:
  virtual uint32_t OnTextInputEnd(CAnnoTextFrame* frame) = 0;
  virtual ~CAnnoTextInputObserver() = default;
};

// Where to edit. window.native_window is the canvas view the editor opens over; window.rect is in
// page coordinates: a rectangle of zero width and height is a click point (a new text box), a
// non-empty one the rectangle of the auto shape whose text is edited, all zero (with a text
// frame) a free text box. window.offset is the page's offset inside the view and window.scale
// the factor from page points to view points.
//
// Results are 0 on success and 1 on failure unless said. Main thread only; the observer is
// called on the calling thread before EndEditing returns.
class CAnnoTextInput {
 public:
  CAnnoTextInput() = default;
  CAnnoTextInput(const CAnnoTextInput&) = delete;
  CAnnoTextInput& operator=(const CAnnoTextInput&) = delete;

  // Opens the editor at window.rect with the format's font and makes it the key input. An edit
  // of this input that is still open is discarded first, without reporting it. flag is ignored
  // by this platform's editor.
  virtual uint32_t BeginEditing(const tagAnnoWindow* window, const tagAnnoToolFormat* format,
                                uint32_t flag) = 0;
  // Opens the editor on an existing frame. fill is the edited object's fill (not used here);
  // transform is the object's matrix.
  virtual uint32_t BeginEditingTextFrame(const tagAnnoWindow* window, const tagAnnoFillFormat* fill,
                                         CAnnoTextFrame* frame, const tagAnnoTransform* transform,
                                         uint32_t flag) = 0;
  // With an editor open: reads its content into a new frame, closes the editor, reports the frame
  // to the observer and answers 0. With none open: 1 and nothing reported.
  virtual uint32_t EndEditing() = 0;
  // UTF-16 units typed so far; 0 without an open editor.
  virtual uint32_t GetTextLength() { return 0; }
  // Applies the format's font to the text being typed: 0, or 1 for a null format while editing.
  virtual uint32_t ApplyToolFormat(const tagAnnoToolFormat* /*format*/) { return 0; }

  // The observer is not owned. Whoever disposes of the input clears it first.
  void SetObserver(CAnnoTextInputObserver* observer) { observer_ = observer; }
  CAnnoTextInputObserver* GetObserver() const { return observer_; }

  virtual ~CAnnoTextInput() = default;

 private:
  CAnnoTextInputObserver* observer_ = nullptr;
};

// A new inline editor with no observer, owned by the caller; null when none can be made. Made by
// the installed factory when there is one (tests put a scripted editor there), otherwise by the
// platform's editor.
std::unique_ptr<CAnnoTextInput> CreateAnnoTextInput();

using AnnoTextInputFactory = std::unique_ptr<CAnnoTextInput> (*)();
// Null restores the platform's editor. Main thread only.
void SetAnnoTextInputFactory(AnnoTextInputFactory factory);

// The platform's inline editor (platform/mac).
std::unique_ptr<CAnnoTextInput> CreatePlatformTextInput();
