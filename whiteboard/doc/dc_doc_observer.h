// How the whiteboard document reports to its view: the numbered document events, the record
// that goes with each, and the observer face the view implements.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/anno_draw_types.h"

class CDCObj;

// The document events. The view handles each; the fields of DCDocEventData they fill are noted.
enum DCDocEvent : uint32_t {
  kDCDocEventObjAdded = 0,          // flag (remote), object
  kDCDocEventObjAttrsChanged = 2,   // flag, object: attributes appended or removed
  kDCDocEventSelect = 5,            // object: the new selection, or none
  kDCDocEventObjectChanged = 6,     // an object's captured transform ended
  kDCDocEventPageOrder = 7,         // flag, ids: the page ids in order
  kDCDocEventActivePage = 8,        // id: the active page
  kDCDocEventUndoState = 9,         // value_a can undo, value_b can redo
  kDCDocEventPageAdded = 10,        // id
  kDCDocEventDocTitle = 11,         // value -> const std::wstring: document attribute 10
  kDCDocEventEndEditing = 12,       // a remote change touched the active page or the selection
  kDCDocEventRedrawPage = 14,       // the active page is drawn again; object: the changed one
  kDCDocEventAttribute59 = 15,
  kDCDocEventPackageTable = 16,
  kDCDocEventQueuedEntry = 17,      // entry -> const DCRenderRequest
  kDCDocEventDeleted = 18,          // flag, value -> const uint64_t: the deleted element's id
  kDCDocEventSizeLimit = 19,        // flag 1, value_a: the document size in MiB
  kDCDocEventAttribute74 = 21,      // value -> const uint32_t
};

inline constexpr uint64_t kDCNoElementId = ~uint64_t{0};

// The record of a document event, built on the sender's stack for the length of the call.
struct DCDocEventData {
  uint32_t flag = 0;                // 1 when the change came from another participant
  std::shared_ptr<CDCObj> object;   // the object concerned
  uint64_t id = kDCNoElementId;     // a page id
  std::vector<uint64_t> ids;        // page ids
  const void* entry = nullptr;      // the delivered render request (not owned)
  uint64_t value_a = 0;
  uint64_t value_b = 0;
  const void* value = nullptr;      // the event's value, typed as its code says (not owned)
};

// The view's frame (canvas pixels), offset and scale.
struct DCViewState {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  float offset_x = 0, offset_y = 0;
  float scale = 1;
};

class CDCDocObserver {
 public:
  virtual ~CDCDocObserver() = default;
  virtual DCViewState GetViewTransform() = 0;
  virtual uint32_t OnDocEvent(uint32_t code, const DCDocEventData& data) = 0;
  virtual tagAnnoRectF GetVisiblePageRect() = 0;
  // The local user's flag 3: whether a page the user adds is recorded for undo.
  virtual bool IsLocalUserFlag3Set() = 0;
};
