// The command entry and the received-PDU entries of the documents. No request is dispatched yet:
// each is answered as not handled (flag 0, result 0), so that callers offer it elsewhere.
#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_viewer_doc.h"

namespace {

uint32_t NotHandled(uint8_t& handled) {
  handled = 0;
  return 0;
}

}  // namespace

uint32_t CAnnoDoc::DoCommand(uint32_t /*code*/, uintptr_t /*argument*/, uint8_t& handled) {
  return NotHandled(handled);
}

uint32_t CAnnoDoc::HandleDrawPdu(uint32_t /*pdu_type*/, const tagAnnoPduData* /*data*/,
                                 uint8_t& handled) {
  return NotHandled(handled);
}

uint32_t CAnnoDoc::HandlePdu(uint32_t /*pdu_type*/, const tagAnnoPduData* /*data*/,
                             uint8_t& handled) {
  return NotHandled(handled);
}

uint32_t CAnnoDoc::HandleObjPdu(uint32_t /*pdu_type*/, const tagAnnoPduData* /*data*/,
                                uint8_t& handled) {
  return NotHandled(handled);
}

uint32_t CAnnoScreenShareViewerDoc::DoCommand(uint32_t /*code*/, uintptr_t /*argument*/,
                                              uint8_t& handled) {
  return NotHandled(handled);
}

uint32_t CAnnoScreenShareViewerDoc::HandleDrawPdu(uint32_t /*pdu_type*/,
                                                  const tagAnnoPduData* /*data*/,
                                                  uint8_t& handled) {
  return NotHandled(handled);
}

uint32_t CAnnoScreenShareViewerDoc::HandleObjPdu(uint32_t /*pdu_type*/,
                                                 const tagAnnoPduData* /*data*/,
                                                 uint8_t& handled) {
  return NotHandled(handled);
}
