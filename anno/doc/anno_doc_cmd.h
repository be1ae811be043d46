// The undoable document commands: adding, changing and removing objects, removing a user's, the
// others' or all objects, the host's removal notice, and adding and removing pages. Each runs the
// document operations with a record rebuilt on every run.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "anno/doc/anno_cmd_stack.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_transform.h"
#include "anno/text/anno_text_frame.h"
#include "engine/anno_ref_ptr.h"

class CAnnoDoc;

// The common part: the document (not owned: the document owns the stack that owns the command),
// the subject the command acts on (one reference held, for most commands a group), the acting
// user and the page.
class CAnnoDocCmd : public CAnnoCmd {
 public:
  bool IsUndoable() const override { return undoable_; }
  // A fading stroke is added through a command that keeps no history.
  void SetUndoable(bool undoable) { undoable_ = undoable; }
  CAnnoDocCmd* AsDocCmd() override { return this; }
  const CAnnoDocCmd* AsDocCmd() const override { return this; }

  CAnnoDoc& Doc() const { return doc_; }
  CAnnoObj* Subject() const { return subject_.Get(); }
  uint32_t UserId() const { return user_id_; }
  uint32_t PageId() const { return page_id_; }
  // The objects of page from went over to page to: a command acting on them names to from now
  // on. A page command keeps the page it adds or removes.
  virtual void FollowObjects(uint32_t from, uint32_t to) {
    if (page_id_ == from) page_id_ = to;
  }

 protected:
  CAnnoDocCmd(CAnnoDoc& doc, CAnnoObj* subject, uint32_t user_id, uint32_t page_id);

  // received 0, the command's user and page, the document's id, the subject as object.
  tagAnnoDocEvent MakeEvent() const;

 private:
  bool undoable_ = true;
  CAnnoDoc& doc_;
  CAnnoRefPtr<CAnnoObj> subject_;
  uint32_t user_id_;
  uint32_t page_id_;
};

// Adds the object to its page without a report (the views were told as it was drawn); undo and
// redo remove and restore it with reports.
class CAnnoDocCmdCreateAnnoObj final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdCreateAnnoObj(CAnnoDoc& doc, CAnnoObj* object, uint32_t user_id, uint32_t page_id)
      : CAnnoDocCmd(doc, object, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override;
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdCreateAnnoObj"; }
};

// Adds a finished object (AddObj); undo removes it, redo restores it.
class CAnnoDocCmdAddAnnoObj final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdAddAnnoObj(CAnnoDoc& doc, CAnnoObj* object, uint32_t user_id, uint32_t page_id)
      : CAnnoDocCmd(doc, object, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override;
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdAddAnnoObj"; }
};

// Takes over an edit the object's change recorder kept: the transforms of every leaf object
// before and after, the line and fill formats and the text frame before and after. Do reports
// ChangeObj, undo UndoChangeObj, redo RedoChangeObj; the records carry the formats in force.
// Transforms and the text frame are put back on the objects; the formats are left to the views.
class CAnnoDocCmdChangeAnnoObj final : public CAnnoDocCmd {
 public:
  // Change mask bits.
  static constexpr uint32_t kChangedTransform = 1;
  static constexpr uint32_t kChangedLine = 2;
  static constexpr uint32_t kChangedFill = 4;
  static constexpr uint32_t kChangedTextFrame = 8;

  using TransformMap = std::map<CAnnoObj*, CAnnoRefPtr<CAnnoTransform>>;

  CAnnoDocCmdChangeAnnoObj(CAnnoDoc& doc, CAnnoObj* object, uint32_t user_id, uint32_t page_id)
      : CAnnoDocCmd(doc, object, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override;
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdChangeAnnoObj"; }

  uint32_t ChangeMask() const { return change_mask_; }
  const TransformMap& TransformsBefore() const { return transforms_before_; }
  const TransformMap& TransformsAfter() const { return transforms_after_; }

 private:
  void RecordTransforms(CAnnoObj& object);
  // Tells the page, then reports; 1 when there is no page (nothing touched then).
  uint32_t Apply(bool after, AnnoDocEventKind kind);

  uint32_t change_mask_ = 0;
  TransformMap transforms_before_;
  TransformMap transforms_after_;
  std::vector<CAnnoRefPtr<CAnnoObj>> changed_objects_;  // keeps the maps' keys alive
  CAnnoRefPtr<CAnnoLineFormat> line_before_;
  CAnnoRefPtr<CAnnoLineFormat> line_after_;
  CAnnoRefPtr<CAnnoFillFormat> fill_before_;
  CAnnoRefPtr<CAnnoFillFormat> fill_after_;
  CAnnoRefPtr<CAnnoTextFrame> text_before_;
  CAnnoRefPtr<CAnnoTextFrame> text_after_;
};

// Removes the object or group (RemoveObj); undo restores it.
class CAnnoDocCmdRemoveAnnoObj final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdRemoveAnnoObj(CAnnoDoc& doc, CAnnoObj* object, uint32_t user_id, uint32_t page_id)
      : CAnnoDocCmd(doc, object, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override { return Do(); }
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdRemoveAnnoObj"; }
};

// Removes one user's objects (the group), arrows and transient objects; undo restores the
// objects.
class CAnnoDocCmdRemoveUserAnnoObj final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdRemoveUserAnnoObj(CAnnoDoc& doc, CAnnoObj* group, uint32_t user_id,
                               uint32_t page_id)
      : CAnnoDocCmd(doc, group, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override { return Do(); }
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdRemoveUserAnnoObj"; }
};

// Removes the other users' objects (the group) and their arrows on the current page; undo brings
// the objects back, not the arrows.
class CAnnoDocCmdRemoveOthersAnnoObj final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdRemoveOthersAnnoObj(CAnnoDoc& doc, CAnnoObj* group, uint32_t user_id,
                                 uint32_t page_id)
      : CAnnoDocCmd(doc, group, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override { return Do(); }
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdRemoveOthersAnnoObj"; }
};

// Removes every object (the group) and every arrow of the current page; undo brings the objects
// back.
class CAnnoDocCmdRemoveAllAnnoObj final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdRemoveAllAnnoObj(CAnnoDoc& doc, CAnnoObj* group, uint32_t user_id, uint32_t page_id)
      : CAnnoDocCmd(doc, group, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override { return Do(); }
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdRemoveAllAnnoObj"; }
};

// The host's removal of everything: the document changes nothing, it only reports (the views and
// the other participants carry the removal out).
class CAnnoDocCmdRemoveAllAnnoObjByHost final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdRemoveAllAnnoObjByHost(CAnnoDoc& doc, CAnnoObj* group, uint32_t user_id,
                                    uint32_t page_id)
      : CAnnoDocCmd(doc, group, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override { return Do(); }
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdRemoveAllAnnoObjByHost"; }
};

// Adds the new page (held by one reference); undo removes it, redo restores it.
class CAnnoDocCmdAddAnnoPage final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdAddAnnoPage(CAnnoDoc& doc, CAnnoObj* group, uint32_t user_id, CAnnoPage& page);
  uint32_t Do() override;
  uint32_t Redo() override;
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdAddAnnoPage"; }
  void FollowObjects(uint32_t /*from*/, uint32_t /*to*/) override {}

 private:
  tagAnnoDocEvent MakePageEvent() const;

  CAnnoRefPtr<CAnnoPage> page_;
};

// Marks the page removed; undo restores it.
class CAnnoDocCmdRemoveAnnoPage final : public CAnnoDocCmd {
 public:
  CAnnoDocCmdRemoveAnnoPage(CAnnoDoc& doc, CAnnoObj* group, uint32_t user_id, uint32_t page_id)
      : CAnnoDocCmd(doc, group, user_id, page_id) {}
  uint32_t Do() override;
  uint32_t Redo() override { return Do(); }
  uint32_t Undo() override;
  const char* Name() const override { return "CAnnoDocCmdRemoveAnnoPage"; }
  void FollowObjects(uint32_t /*from*/, uint32_t /*to*/) override {}
};
