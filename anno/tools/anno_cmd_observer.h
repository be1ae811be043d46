// CAnnoCmdObserver: the owner of a tool (a view, or the multi-pointer tool for its inner tools).
// Tools never change the document themselves; they hand finished, changed or removed objects to
// the owner as commands and ask it for objects, layers, name tags and coordinate conversion.
#pragma once

#include <array>
#include <memory>
#include <cstdint>

#include "anno/anno_engine.h"
#include "anno/doc/anno_obj.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_ref_ptr.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"

class CAnnoNameTag;
class CDCObj;
class CDCObjs;

// Tool commands: the first argument of CAnnoCmdObserver::OnCmd. Codes below 31, 35 and 38 to 48
// reach the document as document commands with the parameter unchanged; the others are requests
// to the view itself.
enum AnnoToolCmd : uint32_t {
  kAnnoToolCmdCreateObj = 0,
  kAnnoToolCmdAddObj = 1,
  kAnnoToolCmdChangeObj = 2,
  kAnnoToolCmdRemoveObj = 3,
  kAnnoToolCmdHitTestObj = 6,
  kAnnoToolCmdHitTestObjRect = 7,
  kAnnoToolCmdSelectObjRect = 8,
  kAnnoToolCmdHitTestArrowRect = 9,
  kAnnoToolCmdHitTestArrowRectAlso = 10,
  kAnnoToolCmdHitTestObjBounds = 11,
  kAnnoToolCmdSelectObjInRect = 12,
  kAnnoToolCmdBeginEditObj = 14,
  kAnnoToolCmdEndEditObj = 15,
  kAnnoToolCmdMarkPageObj = 18,
  kAnnoToolCmdUnmarkPageObj = 20,
  kAnnoToolCmdAddArrowObj = 23,  // shows, moves and sends the participant's arrow
  kAnnoToolCmdRemoveArrowObj = 24,
  kAnnoToolCmdCapturePointer = 31,  // the left button went down
  kAnnoToolCmdReleasePointer = 32,  // the left button went up
  kAnnoToolCmdRightClick = 33,      // a right click outside a drag
  kAnnoToolCmdCancelCurrentTool = 36,
  kAnnoToolCmdRedraw = 37,
  kAnnoToolCmdAddTransientObj = 44,
};

// Codes of CAnnoCmdObserver::OnNotify.
inline constexpr uint32_t kAnnoNotifyDrawingState = 6;     // parameter tool type, value new state
inline constexpr uint32_t kAnnoNotifyPointerPosition = 9;  // value points to {x, y} (two i32)

// Layer numbers of CAnnoCmdObserver::GetLayer.
inline constexpr uint32_t kAnnoFeedbackLayer = 4;  // where tools draw what is in progress
inline constexpr uint32_t kAnnoLayerById = 12;     // the layer with the id given
inline constexpr uint32_t kAnnoAnyLayerId = 0xFFFFFFFF;

// The 16-byte answer of the owner's information queries; the classic view answers zeros.
struct tagAnnoOwnerInfo {
  std::array<uint8_t, 16> bytes{};
};
static_assert(sizeof(tagAnnoOwnerInfo) == 16);

class CAnnoCmdObserver {
 public:
  // A tool command; 0 for success. handled is an out value the tools pass and do not read.
  virtual uint32_t OnCmd(uint32_t command, void* parameter, bool& handled) = 0;
  virtual uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) = 0;
  // A new empty object of that type with a fresh id (the caller holds the reference), or null.
  virtual CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) = 0;
  // A new layer of the owner's compositor (the compositor keeps it), or null.
  virtual CAnnoLayer* CreateLayer(const tagAnnoLayerDesc& desc) = 0;
  virtual void* GetWindowHandle() = 0;
  // The view's window record; all zero without a view.
  virtual tagAnnoWindow GetViewTransform() = 0;
  // Layer kAnnoFeedbackLayer is the tool feedback layer; null when there is no such layer.
  virtual CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t layer_id) = 0;
  virtual CAnnoNameTag* GetNameTag(uint32_t user_id) = 0;
  virtual tagAnnoOwnerInfo QueryInfo() { return {}; }
  virtual tagAnnoOwnerInfo QueryInfoEx(bool /*flag*/) { return {}; }
  // The whiteboard owner's: a new drawable of that object type (made in the data model, on no
  // page yet), and the current selection (flag: as the document's selection query takes it).
  // Empty in a classic owner.
  virtual std::shared_ptr<CDCObj> CreateDCObj(uint32_t /*object_type*/) { return nullptr; }
  virtual std::shared_ptr<CDCObjs> GetDCSelection(bool /*flag*/) { return nullptr; }
  // Document to view coordinates and back, in place.
  virtual void DocToView(tagAnnoPoint& point) = 0;
  virtual void ViewToDoc(tagAnnoPoint& point) = 0;
  // Kept free for the whiteboard owner; does nothing in a classic owner.
  virtual void ReservedHook() {}
  virtual float GetScale() { return 1.0f; }
  // A record of the owner; no classic tool reads it.
  virtual void* GetOwnerContext() { return nullptr; }

  virtual ~CAnnoCmdObserver() = default;

 protected:
  CAnnoCmdObserver() = default;
  CAnnoCmdObserver(const CAnnoCmdObserver&) = default;
  CAnnoCmdObserver& operator=(const CAnnoCmdObserver&) = default;
};
