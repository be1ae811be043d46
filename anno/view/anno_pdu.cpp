// The base PDU: the process-wide sequence counter, the base section's writer and reader, and the
// PDU's own encoding with its size cap.
#include "anno/view/anno_pdu.h"

#include <atomic>
#include <utility>

#include "anno/doc/anno_doc_event.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"

namespace {

// Read, then incremented, for every PDU built here; wraps at 2^32.
std::atomic<uint32_t> g_next_pdu_sequence{0};

struct tagPduTypeName {
  uint32_t type;
  const char* name;
};

// Searched from the top by AnnoPduTypeName. The last entry gives the classifying dummy a log name
// of its own, so "Unknown" is left for types missing from this table.
constexpr tagPduTypeName kPduTypeNames[] = {
    {kAnnoPduDocRequestDraw, "CAnnoPduDocRequestDraw"},
    {kAnnoPduDocRequestDrawAck, "CAnnoPduDocRequestDrawAck"},
    {kAnnoPduAddPage, "CAnnoPduAddPage"},
    {kAnnoPduRemovePage, "CAnnoPduRemovePage"},
    {kAnnoPduRestorePage, "CAnnoPduRestorePage"},
    {kAnnoPduSwitchWhiteboard, "CAnnoPduSwitchWhiteboard"},
    {kAnnoPduSyncPage, "CAnnoPduSyncPage"},
    {kAnnoPduAddObj, "CAnnoPduAddObj"},
    {kAnnoPduAddObjAck, "CAnnoPduAddObjAck"},
    {kAnnoPduRemoveObj, "CAnnoPduRemoveObj"},
    {kAnnoPduRestoreObj, "CAnnoPduRestoreObj"},
    {kAnnoPduRemoveUserObj, "CAnnoPduRemoveUserObj"},
    {kAnnoPduRestoreUserObj, "CAnnoPduRestoreUserObj"},
    {kAnnoPduRemoveOthersObj, "CAnnoPduRemoveOthersObj"},
    {kAnnoPduRestoreOthersObj, "CAnnoPduRestoreOthersObj"},
    {kAnnoPduRemoveAllObj, "CAnnoPduRemoveAllObj"},
    {kAnnoPduRestoreAllObj, "CAnnoPduRestoreAllObj"},
    {kAnnoPduRemoveAllObjByHost, "CAnnoPduRemoveAllObjByHost"},
    {kAnnoPduRestoreAllObjByHost, "CAnnoPduRestoreAllObjByHost"},
    {kAnnoPduAddArrow, "CAnnoPduAddArrow"},
    {kAnnoPduRemoveArrow, "CAnnoPduRemoveArrow"},
    {kAnnoPduChangeArrow, "CAnnoPduChangeArrow"},
    {kAnnoPduToolInput, "CAnnoPduToolInput"},
    {kAnnoPduUnknown, "CAnnoPduDummy"},
};

// The cap is inclusive: 65536 bytes pass, 65537 are refused and logged under the caller's class
// name.
bool EncodingSizeIsAllowed(const char* name, uint64_t n) {
  if (n <= kAnnoPduMaxEncodedSize) return true;
  ANNO_LOG_WARNING("[%s::Encode] %llu bytes, more than the %llu a PDU may have", name,
                   static_cast<unsigned long long>(n),
                   static_cast<unsigned long long>(kAnnoPduMaxEncodedSize));
  return false;
}

}  // namespace

const char* AnnoPduTypeName(uint32_t type) {
  for (const tagPduTypeName& entry : kPduTypeNames) {
    if (entry.type == type) return entry.name;
  }
  return "Unknown";
}

// A received PDU leaves early with its id unset, its type, sequence and sender at 0xFFFFFFFF and
// its time 0, and uses up no sequence number.
CAnnoPdu::CAnnoPdu(uint32_t class_type, AnnoPduOrigin origin) : class_type_(class_type) {
  SetPduId(CAnnoPduId::kUnsetPduId);
  if (origin == AnnoPduOrigin::kReceived) return;
  // Relaxed order is enough: the atomic increment alone keeps numbers from being handed out twice
  // across threads, and no other data is published through the counter. The first PDU gets 0.
  sequence_ = g_next_pdu_sequence.fetch_add(1, std::memory_order_relaxed);
  SetPduId(sequence_);
  type_ = class_type;
  time_ = AnnoMsClockNow();
}

uint32_t CAnnoPdu::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, Name());
  // Four u32 fields after the 6 length bytes give 6 + 16 = 22, the base section size. Deserialize
  // must read them in this same order.
  writer.Put(type_).Put(sequence_).Put(sender_).Put(time_);
  writer.EndHeader();
  return writer.Finish();
}

uint32_t CAnnoPdu::Deserialize(CAnnoBuf& stream) {
  CAnnoSectionReader reader(stream, Name());
  reader.Get(type_).Get(sequence_).Get(sender_).Get(time_);
  reader.EndHeader();
  // The type is compared only after the section has been read whole, since a failed read may leave
  // type_ at its old value.
  if (reader.Finish() != kSectionOk) return kAnnoPduFailed;
  // The dummy's class type is kAnnoPduUnknown, so it skips this check and Type() then tells which
  // class the bytes need.
  if (class_type_ != kAnnoPduUnknown && type_ != class_type_) {
    ANNO_LOG_WARNING("[%s::Deserialize] the bytes carry type 0x%x", Name(), type_);
    return kAnnoPduFailed;
  }
  return kAnnoPduOk;
}

// Serialize is virtual, so the bytes hold the base section and the derived class's section. The
// length is known only afterwards, hence the check before the member is replaced.
uint32_t CAnnoPdu::Encode() {
  CAnnoBuf fresh;
  if (Serialize(fresh) != kAnnoPduOk) {
    ANNO_LOG_WARNING("[%s::Encode] the PDU could not be serialised", Name());
    return kAnnoPduFailed;
  }
  if (!EncodingSizeIsAllowed(Name(), fresh.Length())) return kAnnoPduFailed;
  encoding_ = std::move(fresh);
  return kAnnoPduOk;
}

uint32_t CAnnoPdu::SetEncoding(const uint8_t* bytes, uint64_t n) {
  if (bytes == nullptr || n == 0) {
    ANNO_LOG_WARNING("[%s::SetEncoding] no bytes", Name());
    return kAnnoPduFailed;
  }
  // Checked before the copy, so an over-long length never causes an allocation.
  if (!EncodingSizeIsAllowed(Name(), n)) return kAnnoPduFailed;
  CAnnoBuf copy;
  if (copy.AssignBytes(bytes, n) != kAnnoPduOk) {
    ANNO_LOG_ERROR("[%s::SetEncoding] no memory for %llu bytes", Name(),
                   static_cast<unsigned long long>(n));
    return kAnnoPduFailed;
  }
  encoding_ = std::move(copy);
  return kAnnoPduOk;
}

// The move comes after both checks, so a refused buffer stays intact with the caller.
uint32_t CAnnoPdu::AdoptEncoding(CAnnoBuf&& encoding) {
  if (encoding.Length() == 0) {
    ANNO_LOG_WARNING("[%s::SetEncoding] no bytes", Name());
    return kAnnoPduFailed;
  }
  if (!EncodingSizeIsAllowed(Name(), encoding.Length())) return kAnnoPduFailed;
  encoding_ = std::move(encoding);
  encoding_.SetPosition(0);
  return kAnnoPduOk;
}

uint32_t CAnnoPdu::Decode() {
  if (!EncodingSizeIsAllowed(Name(), encoding_.Length())) return kAnnoPduFailed;
  // Rewinding makes decoding repeatable, wherever an earlier read stopped.
  encoding_.SetPosition(0);
  return Deserialize(encoding_);
}

// Derived classes call this first and may then overwrite it: the AddObj acknowledgement replaces
// time_stamp with its ack time.
void CAnnoPdu::FillPduData(tagAnnoPduData& data) const {
  data.user_id = sender_;
  data.time_stamp = time_;
}

// Type, sequence and time stay as the constructor set them.
void CAnnoPdu::TakeEvent(const tagAnnoDocEvent& event) { sender_ = event.user_id; }
