// CAnnoObjEditor: the selected object of a tool that reshapes existing objects. It tells the
// document that the object is being edited, finds the part of the object a press hits (body or
// one of its eight handles), moves or resizes it while the pointer drags, redraws it live on the
// owner's feedback layer and commits the change as an undoable change command.
#pragma once

#include <array>
#include <cstdint>

#include "anno/doc/anno_obj.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_ref_ptr.h"

class CAnnoTool;

// Edit states the editor reports to its tool (CAnnoTool::OnEditStateChanged).
enum AnnoObjEditState : uint32_t {
  kAnnoEditNotEditable = 0,  // what is held cannot be edited (an empty group)
  kAnnoEditHolding = 1,      // an editable object is held
  kAnnoEditReleased = 2,     // the object was given up
  // Reported by the text editor that types into an object.
  kAnnoEditTypingBegan = 3,
  kAnnoEditTypingEnded = 4,
};

// Cursor image ids by what the pointer is over.
inline constexpr uint64_t kAnnoCursorEditBody = 108;
inline constexpr uint64_t kAnnoCursorEditRisingDiagonal = 111;   // handles 4 and 8
inline constexpr uint64_t kAnnoCursorEditFallingDiagonal = 112;  // handles 2 and 6
inline constexpr uint64_t kAnnoCursorEditHorizontal = 109;       // handles 5 and 9
inline constexpr uint64_t kAnnoCursorEditVertical = 110;         // handles 3 and 7
inline constexpr uint64_t kAnnoCursorEditSpare = 101;

// Results: 0 success, 1 without owner (or as noted); the results of the calls made are ORed.
// Main thread only, as its tool.
class CAnnoObjEditor {
 public:
  // tool is not owned and outlives the editor (the tool embeds it).
  explicit CAnnoObjEditor(CAnnoTool& tool) : tool_(tool) {}
  // Drops the reference to the held object; the document is not told.
  ~CAnnoObjEditor();
  CAnnoObjEditor(const CAnnoObjEditor&) = delete;
  CAnnoObjEditor& operator=(const CAnnoObjEditor&) = delete;

  // Gives up the held object (as Release), then holds object (null: nothing) and tells the
  // document its editing begins. Stops at the first command that cannot be sent.
  uint32_t SetObject(CAnnoObj* object);
  // The part of the held object under point, when it is marked as being edited; a miss
  // releases it.
  uint32_t HitTest(const tagAnnoPoint& point);
  // Moves (body) or resizes (handle) the held object from where it was when the drag began, so
  // that the press point follows the pointer; with constrain, boxes keep their aspect and lines
  // and arrows snap to multiples of 15 degrees. 1 without
  // object or for a part that is neither body nor handle.
  uint32_t Drag(const tagAnnoPoint& pointer, const tagAnnoPoint& press, bool constrain);
  // Makes the drag undoable and tells the document the object changed; 1 without object.
  uint32_t Commit();
  // Commits when a drag happened, then releases.
  uint32_t Finish();
  // Tells the document the editing ended and gives the object up. Without object: 1 when the
  // edit state claims an editable object, else 0.
  uint32_t Release();
  // Clears the feedback layer and draws the held object on it; 1 without owner or layer.
  uint32_t RedrawFeedback();

  // The part of the held object at point (CAnnoObj::kPart*), the anchor filled for a handle;
  // kPartNone without object.
  uint32_t PartAt(const tagAnnoPoint& point);
  // The cursor for a part: body or handle; 0 for kPartNone and unknown parts.
  static uint64_t CursorForPart(uint32_t part);

  CAnnoObj* Object() const { return object_.Get(); }
  uint32_t EditState() const { return edit_state_; }
  uint32_t HitPart() const { return hit_part_; }
  void SetHitPart(uint32_t part) { hit_part_ = part; }
  const tagAnnoPoint& Anchor() const { return anchor_; }
  bool IsDragging() const { return dragging_; }

 private:
  struct Scaling {
    float kx = 1.0f;
    float ky = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;
  };
  // From the hit part; false for a part that is neither body nor handle.
  bool ScalingForPart(const tagAnnoPoint& pointer, const tagAnnoPoint& press,
                      Scaling& scaling) const;
  // Boxes keep the aspect of the rectangle the drag began with; lines snap their direction.
  void KeepAspect(Scaling& scaling) const;
  // Snaps the direction of the new signed extents a by b (of the w by h rectangle the drag
  // began with) to a multiple of 15 degrees; a slope that is not a number changes nothing.
  void SnapDirection(float a, float b, float w, float h, Scaling& scaling) const;
  uint32_t ReportEditState(uint32_t state);
  // Draws the object after a drag step, clearing where it was.
  uint32_t RedrawAfterStep(const tagAnnoRect& before);

  CAnnoTool& tool_;  // not owned; embeds the editor
  uint32_t edit_state_ = kAnnoEditNotEditable;
  tagAnnoRect saved_rect_ = kAnnoEmptyRect;
  bool dragging_ = false;
  uint32_t hit_part_ = CAnnoObj::kPartNone;
  tagAnnoPoint anchor_{};
  CAnnoRefPtr<CAnnoObj> object_;
};
