// The table from document event kinds and PDU types to PDU classes, and the paths by which a PDU
// is built for an event or for received bytes.
#include "anno/view/anno_pdu_factory.h"

#include "anno/view/anno_pdu_classes.h"
#include "engine/anno_log.h"

namespace {

using PduMaker = std::unique_ptr<CAnnoPdu> (*)(AnnoPduOrigin origin);

template <typename T>
std::unique_ptr<CAnnoPdu> Make(AnnoPduOrigin origin) {
  return std::make_unique<T>(origin);
}

struct tagPduClassRow {
  AnnoDocEventKind kind;  // the event that makes it; kNoEvent for the tool input
  uint32_t type;
  PduMaker make;
};

constexpr auto kNoEvent = static_cast<AnnoDocEventKind>(0xFFFFFFFF);

constexpr tagPduClassRow kPduClasses[] = {
    {AnnoDocEventKind::kDocRequestDraw, kAnnoPduDocRequestDraw, &Make<CAnnoPduDocRequestDraw>},
    {AnnoDocEventKind::kDocRequestDrawAck, kAnnoPduDocRequestDrawAck,
     &Make<CAnnoPduDocRequestDrawAck>},
    {AnnoDocEventKind::kAddPage, kAnnoPduAddPage, &Make<CAnnoPduAddPage>},
    {AnnoDocEventKind::kRemovePage, kAnnoPduRemovePage, &Make<CAnnoPduRemovePage>},
    {AnnoDocEventKind::kRestorePage, kAnnoPduRestorePage, &Make<CAnnoPduRestorePage>},
    {AnnoDocEventKind::kSwitchWhiteboard, kAnnoPduSwitchWhiteboard,
     &Make<CAnnoPduSwitchWhiteboard>},
    {AnnoDocEventKind::kSyncPage, kAnnoPduSyncPage, &Make<CAnnoPduSyncPage>},
    {AnnoDocEventKind::kAddObj, kAnnoPduAddObj, &Make<CAnnoPduAddObj>},
    {AnnoDocEventKind::kAddObjAck, kAnnoPduAddObjAck, &Make<CAnnoPduAddObjAck>},
    {AnnoDocEventKind::kRemoveObj, kAnnoPduRemoveObj, &Make<CAnnoPduRemoveObj>},
    {AnnoDocEventKind::kRestoreObj, kAnnoPduRestoreObj, &Make<CAnnoPduRestoreObj>},
    {AnnoDocEventKind::kAddArrow, kAnnoPduAddArrow, &Make<CAnnoPduAddArrow>},
    {AnnoDocEventKind::kRemoveArrow, kAnnoPduRemoveArrow, &Make<CAnnoPduRemoveArrow>},
    {AnnoDocEventKind::kChangeArrow, kAnnoPduChangeArrow, &Make<CAnnoPduChangeArrow>},
    {AnnoDocEventKind::kRemoveUserObj, kAnnoPduRemoveUserObj, &Make<CAnnoPduRemoveUserObj>},
    {AnnoDocEventKind::kRestoreUserObj, kAnnoPduRestoreUserObj, &Make<CAnnoPduRestoreUserObj>},
    {AnnoDocEventKind::kRemoveOthersObj, kAnnoPduRemoveOthersObj,
     &Make<CAnnoPduRemoveOthersObj>},
    {AnnoDocEventKind::kRestoreOthersObj, kAnnoPduRestoreOthersObj,
     &Make<CAnnoPduRestoreOthersObj>},
    {AnnoDocEventKind::kRemoveAllObj, kAnnoPduRemoveAllObj, &Make<CAnnoPduRemoveAllObj>},
    {AnnoDocEventKind::kRestoreAllObj, kAnnoPduRestoreAllObj, &Make<CAnnoPduRestoreAllObj>},
    {AnnoDocEventKind::kRemoveAllObjByHost, kAnnoPduRemoveAllObjByHost,
     &Make<CAnnoPduRemoveAllObjByHost>},
    {AnnoDocEventKind::kRestoreAllObjByHost, kAnnoPduRestoreAllObjByHost,
     &Make<CAnnoPduRestoreAllObjByHost>},
    {kNoEvent, kAnnoPduToolInput, &Make<CAnnoPduToolInput>},
};

const tagPduClassRow* RowOfEvent(AnnoDocEventKind kind) {
  if (kind == kNoEvent) return nullptr;
  for (const tagPduClassRow& row : kPduClasses) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

const tagPduClassRow* RowOfType(uint32_t type) {
  for (const tagPduClassRow& row : kPduClasses) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

}  // namespace

uint32_t CAnnoPduFactory::PduTypeOfEvent(AnnoDocEventKind kind) {
  const tagPduClassRow* row = RowOfEvent(kind);
  return row != nullptr ? row->type : kAnnoPduUnknown;
}

std::unique_ptr<CAnnoPdu> CAnnoPduFactory::CreateForEvent(AnnoDocEventKind kind,
                                                          const tagAnnoDocEvent& event) {
  const tagPduClassRow* row = RowOfEvent(kind);
  if (row == nullptr) return nullptr;  // most kinds never leave the participant
  std::unique_ptr<CAnnoPdu> pdu = row->make(AnnoPduOrigin::kLocal);
  pdu->TakeEvent(event);
  if (pdu->Encode() != kAnnoPduOk) {
    ANNO_LOG_WARNING("[CAnnoPduFactory::CreateForEvent] %s for event %s not sent", pdu->Name(),
                     AnnoDocEventName(kind));
    return nullptr;
  }
  return pdu;
}

std::unique_ptr<CAnnoPdu> CAnnoPduFactory::CreateReceived(uint32_t type) {
  const tagPduClassRow* row = RowOfType(type);
  if (row == nullptr) {
    ANNO_LOG_WARNING("[CAnnoPduFactory::CreateReceived] no PDU class carries type 0x%x", type);
    return nullptr;
  }
  return row->make(AnnoPduOrigin::kReceived);
}

std::unique_ptr<CAnnoPdu> CAnnoPduFactory::CreateFromBytes(const uint8_t* bytes, uint64_t n,
                                                           CAnnoRemoteView* owner) {
  CAnnoPduDummy probe;
  if (probe.SetEncoding(bytes, n) != kAnnoPduOk || probe.Decode() != kAnnoPduOk) {
    ANNO_LOG_WARNING("[CAnnoPduFactory::CreateFromBytes] %llu received bytes are no PDU",
                     static_cast<unsigned long long>(n));
    return nullptr;
  }
  std::unique_ptr<CAnnoPdu> pdu = CreateReceived(probe.Type());
  if (!pdu) return nullptr;
  if (pdu->AdoptEncoding(probe.ReleaseEncoding()) != kAnnoPduOk) return nullptr;
  pdu->SetOwner(owner);
  return pdu;
}
