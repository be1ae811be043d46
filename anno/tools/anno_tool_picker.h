// The picker: selects existing annotation objects and works on them. A press on an object
// selects it for moving and resizing (through the object editor), a press on empty canvas drags
// out a rubber band whose objects become the selection, Backspace or Delete removes the
// selection, a double click types into the object under the pointer (through the text editor),
// and hovering shows the name tag of the user who drew the object under the pointer.
#pragma once

#include <cstdint>

#include "anno/tools/anno_obj_editor.h"
#include "anno/tools/anno_text_edit.h"
#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_ref_ptr.h"

class CAnnoNameTag;

// Results: 0 success, 1 without owner, layer or name tag (the rest of the step is skipped, the
// selection and drawing state stay as far as they got); the results of several calls are ORed.
class CAnnoToolPicker final : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 9;
  // The name tag sits this far right of and below the point it is shown at.
  static constexpr int32_t kNameTagOffset = 5;

  explicit CAnnoToolPicker(const CAnnoAppSettings* settings);
  ~CAnnoToolPicker() override;

  // Turns the editor's edit states into drawing states.
  uint32_t OnEditStateChanged(uint32_t edit_state) override;
  // Commits a drag in progress and gives up the selection, and ends the typing.
  uint32_t EndEditing(CAnnoTool* next = nullptr) override;
  // A format the host sets while text is typed reaches the editor.
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;
  // Hands the tool's format to the text editor's editor while typing; always 0.
  uint32_t ApplyFormatToTextInput();
  uint32_t ClearEditFeedback() override;
  uint32_t ClearSelection() override;
  // Another tool became current, or the canvas goes: the name tag is hidden and forgotten (its
  // pool may destroy it before the picker is current again), and the hover object let go.
  uint32_t Deactivate() override;
  void ClearEditingFields() override;
  // The rubber band: a grey outline over a translucent black fill.
  uint32_t InitFormat() override;
  // Only when the local user shares: bit 5, and in the annotation applications bit 2 as well.
  uint32_t InitFlags() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The rubber band from the press point to the last point.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  // The cursor of the selected object's part under the point, the body cursor over any other
  // object, else the tool's own.
  uint32_t OnSetCursor(bool& handled, uint64_t lparam) override;

  const CAnnoObjEditor& Editor() const { return editor_; }
  CAnnoObjEditor& MutableEditor() { return editor_; }
  const CAnnoTextEdit& TextEdit() const { return text_edit_; }
  CAnnoObj* HoverObject() const { return hover_.Get(); }
  CAnnoNameTag* NameTag() const { return name_tag_; }
  bool IsConstrained() const { return constrain_; }
  tagAnnoPoint PressPoint() const { return press_point_; }

 private:
  uint32_t OnMove(int32_t x, int32_t y, bool& handled);
  uint32_t OnPress(int32_t x, int32_t y, bool& handled);
  uint32_t OnRelease(bool& handled);
  uint32_t OnDoubleClick(int32_t x, int32_t y, bool& handled);
  uint32_t OnKeyDown(uint64_t key, bool& handled);
  uint32_t OnKeyUp(uint64_t key, bool& handled);
  uint32_t RemoveSelection(bool& handled);
  uint32_t DrawRubberBand();
  // The owner's topmost object at point becomes the hover object (null when none).
  uint32_t HitQuery(const tagAnnoPoint& point);
  // Shows the name tag of object's author at at; for a group only when it has one member.
  uint32_t ShowNameTag(CAnnoObj* object, const tagAnnoPointF& at);
  // At the object's label point, moved by the tag offset.
  uint32_t ShowNameTagAtLabel(CAnnoObj* object);
  void HideNameTag();
  tagAnnoRect BandRect() const;

  CAnnoObjEditor editor_{*this};
  CAnnoTextEdit text_edit_{*this};  // destroyed before the object editor
  tagAnnoPoint press_point_{};
  tagAnnoPoint drag_point_{};
  bool constrain_ = false;
  bool moved_ = false;
  // Held with a reference: the document may drop the object (a removal, an undo) while the
  // pointer rests on it.
  CAnnoRefPtr<CAnnoObj> hover_;
  CAnnoNameTag* name_tag_ = nullptr;  // not owned: the view's pool keeps its tags
  uint32_t name_tag_user_ = 0;        // whose tag name_tag_ is
};
