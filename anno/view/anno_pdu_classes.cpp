// The sections of every classic PDU class: how each is filled from a document event, written,
// read back within the bytes its section holds, and handed to the documents.
#include "anno/view/anno_pdu_classes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/text/anno_text_section.h"
#include "anno/view/anno_remote_view.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"

namespace {

constexpr uint64_t kU32Size = sizeof(uint32_t);
constexpr uint64_t kUnitSize = sizeof(uint16_t);

tagAnnoPduObjMakers g_obj_makers;

// ---- Payload writing --------------------------------------------------------------------------

// u32 unit count, then the low 16 bits of each character.
void PutWString(CAnnoSectionWriter& writer, const std::wstring& text) {
  std::u16string units;
  units.reserve(text.size());
  for (const wchar_t ch : text) units.push_back(static_cast<char16_t>(ch));
  writer.Put(static_cast<uint32_t>(units.size())).PutUnits(units.data(), units.size());
}

// ---- Payload reading --------------------------------------------------------------------------
// Every helper answers false on a parse error, logged by the section reader or here.

bool GetPayloadU32(CAnnoSectionReader& reader, CAnnoBuf& stream, uint32_t& value,
                   const char* what) {
  if (!reader.CheckCount(1, kU32Size, what)) return false;
  return stream.ReadValue(value);
}

// The count and its units must lie inside the section; an empty string reads as empty.
bool GetWString(CAnnoSectionReader& reader, CAnnoBuf& stream, std::wstring& text) {
  uint32_t count = 0;
  if (!GetPayloadU32(reader, stream, count, "string length")) return false;
  if (!reader.CheckCount(count, kUnitSize, "string unit")) return false;
  std::u16string units(count, u'\0');
  if (count > 0 && !reader.GetUnits(units.data(), count)) return false;
  text.assign(units.begin(), units.end());
  return true;
}

bool GetIdList(CAnnoSectionReader& reader, CAnnoBuf& stream, std::vector<uint32_t>& ids) {
  uint32_t count = 0;
  if (!GetPayloadU32(reader, stream, count, "object id list")) return false;
  if (!reader.CheckCount(count, kU32Size, "object id")) return false;
  std::vector<uint32_t> read(count);
  for (uint32_t& id : read) stream.ReadValue(id);  // all inside the section: checked above
  ids = std::move(read);
  return true;
}

// Runs read (CAnnoBuf&) -> 0 or 1 over a copy of the section's remaining payload, so that
// nothing it reads can lie past the section, then moves the stream past what it read.
template <typename ReadFn>
bool GetBoundedPayload(CAnnoSectionReader& reader, CAnnoBuf& stream, const char* record,
                       ReadFn read) {
  if (!reader.Ok()) return false;
  const uint64_t left = reader.PayloadLeft();
  CAnnoBuf payload;
  if (left > 0 && payload.AssignBytes(stream.Data() + stream.Position(), left) != kAnnoPduOk) {
    ANNO_LOG_ERROR("[%s::Deserialize] no memory for a payload of %llu bytes", record,
                   static_cast<unsigned long long>(left));
    return false;
  }
  if (read(payload) != kAnnoPduOk) return false;
  stream.SetPosition(stream.Position() + std::min(payload.Position(), left));
  return true;
}

// The kind in the object section at the payload's position (the u32 after the two lengths),
// whatever the lengths say: the object made for it reads and checks the section. False (logged)
// when the payload is too short to carry one. The position is left where it was.
bool PeekObjKind(const CAnnoBuf& payload, const char* record, uint32_t& kind) {
  constexpr uint64_t kKindOffset = CAnnoBuf::kSectionHeadSize;
  if (payload.Remaining() >= kKindOffset + sizeof(kind)) {
    std::memcpy(&kind, payload.Data() + payload.Position() + kKindOffset, sizeof(kind));
    return true;
  }
  ANNO_LOG_WARNING("[%s::Deserialize] the payload carries no object kind", record);
  return false;
}

// object reads the payload; false (logged) when it cannot.
bool ReadObjectFrom(CAnnoBuf& payload, CAnnoObj& object, const char* record) {
  if (object.Deserialize(payload) == kAnnoPduOk) return true;
  ANNO_LOG_WARNING("[%s::Deserialize] the object of kind %u could not be read", record,
                   static_cast<uint32_t>(object.Kind()));
  return false;
}

bool IsArrowKind(uint32_t kind) {
  return kind == static_cast<uint32_t>(AnnoObjKind::kArrow) ||
         kind == static_cast<uint32_t>(AnnoObjKind::kWindowArrow);
}

// The document a received object or arrow belongs to, through the owner view; may be null.
CAnnoDoc* OwnerDocument(const CAnnoPdu& pdu) {
  return pdu.Owner() != nullptr ? pdu.Owner()->document : nullptr;
}

uint32_t Result(bool ok, uint32_t finished) {
  return ok && finished == kSectionOk ? kAnnoPduOk : kAnnoPduFailed;
}

}  // namespace

CAnnoRefPtr<CAnnoObj> AnnoMakeDocArrow(CAnnoDoc& doc, uint32_t /*kind*/) {
  return CreateAnnoObjFromDesc(doc.ArrowFactory(), doc.GetLocalCanvasView());
}

const tagAnnoPduObjMakers& AnnoPduObjMakers() { return g_obj_makers; }

tagAnnoPduObjMakers SetAnnoPduObjMakers(const tagAnnoPduObjMakers& makers) {
  const tagAnnoPduObjMakers previous = g_obj_makers;
  g_obj_makers = makers;
  return previous;
}

// ---- DocRequestDraw ---------------------------------------------------------------------------

uint32_t CAnnoPduDocRequestDraw::Serialize(CAnnoBuf& stream) const {
  if (CAnnoPdu::Serialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionWriter writer(stream, Name());
  writer.Put(doc_id_).Put(protocol_);
  writer.EndHeader();
  PutWString(writer, user_name_);
  return writer.Finish();
}

uint32_t CAnnoPduDocRequestDraw::Deserialize(CAnnoBuf& stream) {
  if (CAnnoPdu::Deserialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionReader reader(stream, Name());
  reader.Get(doc_id_).Get(protocol_);
  reader.EndHeader();
  const bool ok = reader.Ok() && GetWString(reader, stream, user_name_);
  requester_id_ = Sender();
  return Result(ok, reader.Finish());
}

void CAnnoPduDocRequestDraw::FillPduData(tagAnnoPduData& data) const {
  CAnnoPdu::FillPduData(data);
  data.user_id = requester_id_;
  data.doc_id = doc_id_;
  data.user_name = user_name_;
}

void CAnnoPduDocRequestDraw::TakeEvent(const tagAnnoDocEvent& event) {
  CAnnoPdu::TakeEvent(event);
  requester_id_ = event.user_id;
  doc_id_ = event.doc_id;
  user_name_ = event.user_name;
}

// ---- DocRequestDrawAck ------------------------------------------------------------------------

uint32_t CAnnoPduDocRequestDrawAck::Serialize(CAnnoBuf& stream) const {
  if (CAnnoPdu::Serialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionWriter writer(stream, Name());
  writer.Put(requester_id_).Put(doc_id_).Put(protocol_).Put(draw_mode_).Put(scale_);
  writer.EndHeader();
  PutWString(writer, user_name_);
  return writer.Finish();
}

uint32_t CAnnoPduDocRequestDrawAck::Deserialize(CAnnoBuf& stream) {
  if (CAnnoPdu::Deserialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionReader reader(stream, Name());
  reader.Get(requester_id_).Get(doc_id_).Get(protocol_).Get(draw_mode_).Get(scale_);
  reader.EndHeader();
  const bool ok = reader.Ok() && GetWString(reader, stream, user_name_);
  ack_user_id_ = Sender();
  return Result(ok, reader.Finish());
}

void CAnnoPduDocRequestDrawAck::FillPduData(tagAnnoPduData& data) const {
  CAnnoPdu::FillPduData(data);
  data.user_id = ack_user_id_;
  data.doc_id = doc_id_;
  data.reply_state = draw_mode_;
  data.scale = scale_;
  data.user_name = user_name_;
}

void CAnnoPduDocRequestDrawAck::TakeEvent(const tagAnnoDocEvent& event) {
  CAnnoPdu::TakeEvent(event);
  requester_id_ = event.target_user_id;
  ack_user_id_ = event.user_id;
  doc_id_ = event.doc_id;
  draw_mode_ = event.reply_state;
  // The backing factor of the main screen (1.0 without one): the attendee draws at its scale.
  scale_ = GetDpiScale().BackingScale();
  user_name_ = event.user_name;
}

// ---- Pages ------------------------------------------------------------------------------------

uint32_t CAnnoPduPage::Serialize(CAnnoBuf& stream) const {
  if (CAnnoPdu::Serialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionWriter writer(stream, Name());
  writer.Put(doc_id_).Put(page_id_);
  writer.EndHeader();
  PutPayload(writer);
  return writer.Finish();
}

uint32_t CAnnoPduPage::Deserialize(CAnnoBuf& stream) {
  if (CAnnoPdu::Deserialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionReader reader(stream, Name());
  reader.Get(doc_id_).Get(page_id_);
  reader.EndHeader();
  const bool ok = reader.Ok() && GetPayload(reader, stream);
  return Result(ok, reader.Finish());
}

void CAnnoPduPage::FillPduData(tagAnnoPduData& data) const {
  CAnnoPdu::FillPduData(data);
  data.doc_id = doc_id_;
  data.page_id = page_id_;
}

void CAnnoPduPage::TakeEvent(const tagAnnoDocEvent& event) {
  CAnnoPdu::TakeEvent(event);
  doc_id_ = event.doc_id;
  page_id_ = event.page_id;
}

void CAnnoPduAddPage::FillPduData(tagAnnoPduData& data) const {
  CAnnoPduPage::FillPduData(data);
  data.page_name = page_ ? page_->Name() : page_name_;
}

void CAnnoPduAddPage::TakeEvent(const tagAnnoDocEvent& event) {
  CAnnoPduPage::TakeEvent(event);
  page_ = CAnnoRefPtr<CAnnoPage>::AddRef(event.page);
}

void CAnnoPduAddPage::PutPayload(CAnnoSectionWriter& writer) const {
  PutWString(writer, page_ ? page_->Name() : page_name_);
}

bool CAnnoPduAddPage::GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) {
  return GetWString(reader, stream, page_name_);
}

void CAnnoPduSyncPage::FillPduData(tagAnnoPduData& data) const {
  CAnnoPduPage::FillPduData(data);
  data.page_entries = entries_;
}

void CAnnoPduSyncPage::TakeEvent(const tagAnnoDocEvent& event) {
  CAnnoPduPage::TakeEvent(event);
  target_user_id_ = event.target_user_id;
  pages_ = CAnnoRefPtr<CAnnoPage>::AddRef(event.page);
  entries_ = event.page_entries;
}

void CAnnoPduSyncPage::PutPayload(CAnnoSectionWriter& writer) const {
  // A page list writes its entries; a single page writes itself as a list of one.
  writer.PutNested([this](CAnnoBuf& stream) {
    return pages_ ? pages_->Serialize(stream) : WriteAnnoPageEntries(stream, entries_);
  });
}

bool CAnnoPduSyncPage::GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) {
  return GetBoundedPayload(reader, stream, Name(), [this](CAnnoBuf& payload) {
    return ReadAnnoPageEntries(payload, entries_);
  });
}

// ---- Objects ----------------------------------------------------------------------------------

uint32_t CAnnoPduObj::Serialize(CAnnoBuf& stream) const {
  if (CAnnoPdu::Serialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionWriter writer(stream, Name());
  writer.Put(doc_id_).Put(page_id_);
  PutFixed(writer);
  writer.EndHeader();
  PutPayload(writer);
  return writer.Finish();
}

uint32_t CAnnoPduObj::Deserialize(CAnnoBuf& stream) {
  if (CAnnoPdu::Deserialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionReader reader(stream, Name());
  reader.Get(doc_id_).Get(page_id_);
  GetFixed(reader);
  reader.EndHeader();
  const bool ok = reader.Ok() && GetPayload(reader, stream);
  return Result(ok, reader.Finish());
}

void CAnnoPduObj::FillPduData(tagAnnoPduData& data) const {
  CAnnoPdu::FillPduData(data);
  data.doc_id = doc_id_;
  data.page_id = page_id_;
  data.object = object_;
  data.object_ids = object_ids_;
}

void CAnnoPduObj::TakeEvent(const tagAnnoDocEvent& event) {
  CAnnoPdu::TakeEvent(event);
  doc_id_ = event.doc_id;
  page_id_ = event.page_id;
  object_ = CAnnoRefPtr<CAnnoObj>::AddRef(event.object);
  object_ids_ = event.object_ids;
}

void CAnnoPduObj::PutObject(CAnnoSectionWriter& writer) const {
  if (object_) writer.PutSection(*object_);
}

// An object that cannot be made (no kind to read, no class for the kind) leaves the PDU without
// one: the documents then see an AddObj with no object. Only bytes that cannot be read safely
// into the object that was made refuse the PDU.
bool CAnnoPduAddObj::GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) {
  object_ = nullptr;
  if (OwnerDocument(*this) == nullptr || reader.PayloadLeft() == 0) return true;
  return GetBoundedPayload(reader, stream, Name(), [this](CAnnoBuf& payload) {
    uint32_t kind = 0;
    if (!PeekObjKind(payload, Name(), kind)) return kAnnoPduOk;
    CAnnoRefPtr<CAnnoObj> object;
    if (g_obj_makers.by_kind != nullptr && kind <= static_cast<uint32_t>(INT32_MAX)) {
      object = g_obj_makers.by_kind(static_cast<int32_t>(kind));
    }
    if (!object) {
      ANNO_LOG_WARNING("[%s::Deserialize] no class makes objects of kind %u; the PDU goes on "
                       "without its object",
                       Name(), kind);
      return kAnnoPduOk;
    }
    if (!ReadObjectFrom(payload, *object, Name())) return kAnnoPduFailed;
    object_ = std::move(object);
    return kAnnoPduOk;
  });
}

// The sender's arrow reads the payload; an arrow that cannot be made for a first PDU leaves the
// PDU without an object, as for AddObj.
bool CAnnoPduAddArrow::GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) {
  object_ = nullptr;
  CAnnoDoc* doc = OwnerDocument(*this);
  if (doc == nullptr) return true;
  return GetBoundedPayload(reader, stream, Name(), [this, doc](CAnnoBuf& payload) {
    CAnnoArrowFactory& arrows = doc->ArrowFactory();
    if (CAnnoObj* known = arrows.FindArrow(Sender())) {
      CAnnoRefPtr<CAnnoObj> arrow = CAnnoRefPtr<CAnnoObj>::AddRef(known);
      if (!ReadObjectFrom(payload, *arrow, Name())) return kAnnoPduFailed;
      object_ = std::move(arrow);
      return kAnnoPduOk;
    }
    uint32_t kind = 0;
    if (!PeekObjKind(payload, Name(), kind)) return kAnnoPduOk;
    if (!IsArrowKind(kind)) {
      ANNO_LOG_WARNING("[%s::Deserialize] an object of kind %u is no arrow; the PDU goes on "
                       "without its object",
                       Name(), kind);
      return kAnnoPduOk;
    }
    CAnnoRefPtr<CAnnoObj> arrow;
    if (g_obj_makers.new_arrow != nullptr) arrow = g_obj_makers.new_arrow(*doc, kind);
    if (!arrow) {
      ANNO_LOG_WARNING("[%s::Deserialize] no arrow of kind %u could be made for user {E}%u{/E}; "
                       "the PDU goes on without its object",
                       Name(), kind, Sender());
      return kAnnoPduOk;
    }
    arrow->SetObjId(NextAnnoObjId(Sender()));
    if (!ReadObjectFrom(payload, *arrow, Name())) return kAnnoPduFailed;
    arrows.SetArrow(Sender(), arrow.Get());
    object_ = std::move(arrow);
    return kAnnoPduOk;
  });
}

// The ids are the object's own (a group's members); without an object the list is empty, what
// the record's id list says does not go out.
void CAnnoPduObjIds::PutPayload(CAnnoSectionWriter& writer) const {
  if (!object_) {
    writer.Put(uint32_t{0});
    return;
  }
  writer.PutNested([this](CAnnoBuf& stream) { return object_->SerializeId(stream); });
}

bool CAnnoPduObjIds::GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) {
  return GetIdList(reader, stream, object_ids_);
}

void CAnnoPduAddObjAck::FillPduData(tagAnnoPduData& data) const {
  CAnnoPduObjIds::FillPduData(data);
  data.time_stamp = ack_time_;
  data.value = ack_code_;
}

void CAnnoPduAddObjAck::TakeEvent(const tagAnnoDocEvent& event) {
  CAnnoPduObjIds::TakeEvent(event);
  ack_time_ = event.ack_time;
  ack_code_ = kAckCode;
}

void CAnnoPduAddObjAck::PutFixed(CAnnoSectionWriter& writer) const {
  writer.Put(ack_time_).Put(ack_code_);
}

void CAnnoPduAddObjAck::GetFixed(CAnnoSectionReader& reader) {
  reader.Get(ack_time_).Get(ack_code_);
}

// ---- Tool input -------------------------------------------------------------------------------

uint32_t CAnnoPduToolInput::Serialize(CAnnoBuf& stream) const {
  if (CAnnoPdu::Serialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionWriter writer(stream, Name());
  writer.Put(input_.doc_id).Put(input_.page_id).Put(input_.first).Put(input_.second);
  writer.Put(input_.message).Put(input_.first_param).Put(input_.second_param);
  writer.EndHeader();
  return writer.Finish();
}

uint32_t CAnnoPduToolInput::Deserialize(CAnnoBuf& stream) {
  if (CAnnoPdu::Deserialize(stream) != kAnnoPduOk) return kAnnoPduFailed;
  CAnnoSectionReader reader(stream, Name());
  reader.Get(input_.doc_id).Get(input_.page_id).Get(input_.first).Get(input_.second);
  reader.Get(input_.message).Get(input_.first_param).Get(input_.second_param);
  reader.EndHeader();
  return reader.Finish();
}

void CAnnoPduToolInput::FillPduData(tagAnnoPduData& data) const {
  CAnnoPdu::FillPduData(data);
  data.doc_id = input_.doc_id;
  data.page_id = input_.page_id;
}
