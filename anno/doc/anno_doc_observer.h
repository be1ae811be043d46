// CAnnoDocObserver: the face of a view (local or remote) attached to a classic document, through
// which the document reports its events, its undo state, page numbers and empty state.
#pragma once

#include <cstdint>

#include "anno/doc/anno_doc_event.h"

class CAnnoCanvasView;  // the local view's canvas; the document only passes it on

// Operations in slot order. Every operation after OnDocEvent answers 0 and does nothing unless a
// view overrides it; the document ORs the answers into its own result.
class CAnnoDocObserver {
 public:
  static constexpr uint32_t kViewTypeLocal = 1;
  static constexpr uint32_t kViewTypeRemote = 2;

  // kViewTypeLocal or kViewTypeRemote; any other value receives no events.
  virtual uint32_t GetViewType() const = 0;
  // The view's canvas view; the remote view has none.
  virtual CAnnoCanvasView* GetCanvasView() = 0;
  virtual uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) = 0;
  virtual uint32_t OnUndoStateChanged(bool /*can_undo*/, bool /*can_redo*/) { return 0; }
  virtual uint32_t OnDocModified() { return 0; }
  virtual uint32_t OnPageNumberChanged(uint32_t /*page_number*/, uint32_t /*page_count*/) {
    return 0;
  }
  // second is always 0.
  virtual uint32_t OnPageEmptyChanged(bool /*empty*/, uint32_t /*second*/) { return 0; }
  virtual uint32_t OnDrawRequested() { return 0; }

  virtual ~CAnnoDocObserver() = default;

 protected:
  CAnnoDocObserver() = default;
  CAnnoDocObserver(const CAnnoDocObserver&) = default;
  CAnnoDocObserver& operator=(const CAnnoDocObserver&) = default;
};
