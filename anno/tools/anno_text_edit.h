// Typing into objects: the inline editor a tool holds while text is typed, and CAnnoTextEdit, which
// opens that editor on the text of an existing shape or text box and records what the typing
// changed as an undoable change of the object.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/doc/anno_obj.h"
#include "anno/text/anno_text_input.h"
#include "anno/tools/anno_obj_editor.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_ref_ptr.h"

class CAnnoCmdObserver;
class CAnnoTool;

// The inline editor a tool has open. An editor reports the end of typing from inside its own
// EndEditing, so the observer must not destroy it there: Close retires it, and the holder destroys
// it once no call of it can still be running (after its own EndEditing call returns, at the next
// Open, or with the holder). Main thread only.
class CAnnoTextInputHolder {
 public:
  CAnnoTextInputHolder() = default;
  // Clears the observers, then destroys the editors.
  ~CAnnoTextInputHolder();
  CAnnoTextInputHolder(const CAnnoTextInputHolder&) = delete;
  CAnnoTextInputHolder& operator=(const CAnnoTextInputHolder&) = delete;

  // A new editor with observer set (an open one is closed first); false when none can be made.
  // Not to be called from inside the observer.
  bool Open(CAnnoTextInputObserver& observer);
  // Clears the editor's observer and retires it; nothing without one.
  void Close();
  // Clears the editor's observer and destroys it at once: only outside the editor's own calls.
  void Discard();
  // Ends the editing of the open editor: its result, 0 without one.
  uint32_t EndEditing();

  CAnnoTextInput* Get() const { return input_.get(); }
  bool IsOpen() const { return input_ != nullptr; }

 private:
  std::unique_ptr<CAnnoTextInput> input_;
  std::unique_ptr<CAnnoTextInput> retired_;  // closed, perhaps still inside its EndEditing
};

// The text editor a picker or auto-shape tool embeds: typing into the object under a point. It
// holds the object (counted) while its editor is open and reports edit state 3 when typing begins
// and 4 when it ended to its tool. Results: 0 success, 1 without owner (or as noted), ORed over
// the calls made. Main thread only, as its tool.
class CAnnoTextEdit final : public CAnnoTextInputObserver {
 public:
  // tool is not owned and outlives the text editor (the tool embeds it).
  explicit CAnnoTextEdit(CAnnoTool& tool) : tool_(tool) {}
  // Drops the object and destroys the editor (its observer cleared first); the document is not
  // told.
  ~CAnnoTextEdit() override;
  CAnnoTextEdit(const CAnnoTextEdit&) = delete;
  CAnnoTextEdit& operator=(const CAnnoTextEdit&) = delete;

  // Opens the editor on the text of the topmost object under point: a text box, or a shape that
  // can hold text (any other object is not kept). The page's entry is marked so that the object
  // leaves out the text the editor shows. 1 while an editor is open (nothing changes), without
  // owner, or when no editor can be opened (the object is then let go and its mark cleared).
  uint32_t BeginEditAt(const tagAnnoPoint& point);
  // The end of typing: the mark is cleared and a change of text (and, for a text box, of its place
  // or size) is recorded in the object and sent as a change command; an edit that changed nothing
  // asks the view to redraw. The object and the editor are let go.
  uint32_t OnTextInputEnd(CAnnoTextFrame* frame) override;
  // Ends the typing: the editor's result (its end is reported at once), 0 without editor.
  uint32_t EndEditing();
  // Hands the tool's format to the editor while text is typed; always 0.
  uint32_t ApplyToolFormat();

  // kAnnoEditTypingBegan while typing, kAnnoEditTypingEnded after; 0 before the first edit.
  uint32_t State() const { return state_; }
  CAnnoObj* Object() const { return object_.Get(); }
  CAnnoTextInput* TextInput() const { return input_.Get(); }

 private:
  // Opens the editor on the held object at the window record the owner gives.
  uint32_t BeginOnObject(CAnnoCmdObserver& owner);
  // A text box moves (and resizes) to where the editor left the frame, and takes the typed frame
  // when its text changed.
  uint32_t EndInTextBox(CAnnoTextFrame& frame, bool text_changed, CAnnoCmdObserver& owner);
  // A shape takes the typed frame, its rectangle brought back to the shape's own coordinates.
  uint32_t EndInShape(CAnnoTextFrame& frame, bool text_changed, CAnnoCmdObserver& owner);
  // Lets go of the object and the editor and reports that typing ended.
  uint32_t Finish();

  CAnnoTool& tool_;  // not owned; embeds the text editor
  uint32_t state_ = 0;
  CAnnoRefPtr<CAnnoObj> object_;
  CAnnoTextInputHolder input_;
};
