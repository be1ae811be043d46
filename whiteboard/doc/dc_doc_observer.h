// How the whiteboard document reports to its view: the numbered document events, the record
// that goes with each, and the observer face the view implements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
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
  kDCDocEventExportImage = 20,      // value -> DCImageExportRecord
  kDCDocEventAttribute74 = 21,      // value -> const uint32_t
};

// An image to write to a file (event 20): the view fills in the path it wrote.
struct DCImageExportRecord {
  std::wstring result_path;     // written by the view when the file was written
  std::wstring name;            // the file's name without folder and extension
  const std::string* base64 = nullptr;  // the PNG bytes as Base64 text; null for none
  uint64_t owner_id = 0;        // the object the written file is cached for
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

// The view's viewport, shared with the canvas window (which keeps a pointer to it): the parent
// value handed to the window with the frame, the frame in window points, the offset in view
// pixels and the scale. A view starts with the frame (0, 0, 10, 10), no offset and scale 1.
struct DCViewState : tagAnnoWindow {
  DCViewState() : DCViewState(0, 0, 10, 10) {}
  DCViewState(int32_t left, int32_t top, int32_t right, int32_t bottom)
      : tagAnnoWindow{nullptr, {left, top, right, bottom}, {0, 0}, 1.0f, 0} {}
  int32_t Width() const { return rect.right - rect.left; }
  int32_t Height() const { return rect.bottom - rect.top; }
};

class CDCDocObserver {
 public:
  virtual ~CDCDocObserver() = default;
  // The view state (a DCViewState), as the tools' owner face gives it too.
  virtual tagAnnoWindow GetViewTransform() = 0;
  virtual uint32_t OnDocEvent(uint32_t code, const DCDocEventData& data) = 0;
  virtual tagAnnoRectF GetVisiblePageRect() = 0;
  // The local user's flag 3: whether a page the user adds is recorded for undo.
  virtual bool IsLocalUserFlag3Set() = 0;
};
