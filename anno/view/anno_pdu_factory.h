// The PDU factory: the PDU for a document event (built and encoded at once), the empty PDU of a
// received type, and received bytes classified into a PDU of their class.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/doc/anno_doc_event.h"
#include "anno/view/anno_pdu.h"

class CAnnoRemoteView;

class CAnnoPduFactory {
 public:
  // The PDU type of an event kind; kAnnoPduUnknown for kinds that make no PDU (11 to 19 and
  // above 30).
  static uint32_t PduTypeOfEvent(AnnoDocEventKind kind);

  // The PDU for the event, its sender the record's user, already encoded. Null for kinds that
  // make no PDU, and (logged) when the encoding fails or is longer than
  // kAnnoPduMaxEncodedSize.
  static std::unique_ptr<CAnnoPdu> CreateForEvent(AnnoDocEventKind kind,
                                                  const tagAnnoDocEvent& event);

  // An empty PDU of the type's class, to read received bytes into; null (logged) for a type no
  // class carries.
  static std::unique_ptr<CAnnoPdu> CreateReceived(uint32_t type);

  // Reads the base section of received bytes, makes the empty PDU of its type over a copy of
  // them and gives it owner; the caller decodes it when its turn comes. Null (logged) for no
  // bytes, more than kAnnoPduMaxEncodedSize, a base section that cannot be read or an unknown
  // type.
  static std::unique_ptr<CAnnoPdu> CreateFromBytes(const uint8_t* bytes, uint64_t n,
                                                   CAnnoRemoteView* owner);
};
