// The screen-share viewer document: shows a participant's own strokes on top of the shared screen
// only until the presenter acknowledges them (the presenter's screen then shows them).
#pragma once

#include <cstdint>

#include "anno/doc/anno_doc.h"

// The same two views as the main document are attached; its pages only ever hold the local
// participant's unacknowledged objects. Objects go in without command or report.
class CAnnoScreenShareViewerDoc final : public CAnnoDoc {
 public:
  using CAnnoDoc::CAnnoDoc;

  // A DocRequestDrawAck received: the local views hear of it.
  uint32_t OnDrawAck(tagAnnoDocEvent& event) override;
  // An AddObjAck received: every listed object (any owner) of the record's page is marked
  // acknowledged and no longer drawn; an id not found makes the answer 1. AddObjAck then goes to
  // the local views.
  uint32_t OnObjAck(tagAnnoDocEvent& event) override;
  uint32_t DoCommand(uint32_t code, uintptr_t argument, uint8_t& handled) override;
  uint32_t HandleDrawPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                         uint8_t& handled) override;
  uint32_t HandleObjPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                        uint8_t& handled) override;
  // The current page's objects that are not removed, edited or acknowledged.
  uint32_t Draw(CAnnoDeviceContext* dc) override;

  // Keeps the local participant's finished object on the page of its page id (else the current
  // page) until it is acknowledged; a text box counts as acknowledged at once. 1 for null or
  // without a page.
  uint32_t AddPendingObj(CAnnoObj* object);
};
