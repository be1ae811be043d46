// The classic PDU classes: draw requests and their answers, page PDUs, object and arrow PDUs with
// the objects and id lists they carry, the object acknowledgement and the tool-input PDU.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "anno/view/anno_pdu.h"
#include "engine/anno_ref_ptr.h"

class CAnnoDoc;
class CAnnoSectionReader;
class CAnnoSectionWriter;

// Each class's section follows the 22-byte base section (see anno_pdu.h); H is the header length
// it writes, ws a wide string (u32 unit count, then UTF-16 units):
//   DocRequestDraw     H 14: doc id, u32 430                                   | ws name
//   DocRequestDrawAck  H 26: requester, doc id, u32 430, draw mode, f32 scale  | ws name
//   page PDUs          H 14: doc id, page id           | AddPage: ws page name;
//                                                        SyncPage: the page list; others: none
//   AddObj, arrows     H 14: doc id, page id           | the object's own serialisation, or none
//   id-list PDUs       H 14: doc id, page id           | u32 count, count u32 object ids
//   AddObjAck          H 19: doc id, page id, u32 acknowledged time, u8 code | the id list
//   ToolInput          H 42: doc id, page id, u32, u32, u32 message, u64, u64 | none
// Readers take every count and string from the bytes of the section only: a count that the
// section cannot hold is a parse error (logged), never an over-read.

// ---- Received objects -------------------------------------------------------------------------

// A participant's first arrow in doc: whatever the document's arrow factory makes over the
// document's local canvas view (CreateAnnoObjFromDesc); the kind received does not choose it.
CAnnoRefPtr<CAnnoObj> AnnoMakeDocArrow(CAnnoDoc& doc, uint32_t kind);

// How received object and arrow PDUs make the objects they carry. by_kind makes an empty object
// of a kind (the object factory by default); new_arrow makes a participant's first arrow (kind 6
// or 7) for the document (the document's arrow factory by default).
struct tagAnnoPduObjMakers {
  CAnnoRefPtr<CAnnoObj> (*by_kind)(int32_t kind) = &CreateAnnoObjByKind;
  CAnnoRefPtr<CAnnoObj> (*new_arrow)(CAnnoDoc& doc, uint32_t kind) = &AnnoMakeDocArrow;
};

// The makers in use (process-wide; PDUs are read on the main thread). Set returns the previous.
const tagAnnoPduObjMakers& AnnoPduObjMakers();
tagAnnoPduObjMakers SetAnnoPduObjMakers(const tagAnnoPduObjMakers& makers);

// ---- Draw requests ----------------------------------------------------------------------------

class CAnnoPduDoc : public CAnnoPdu {
 protected:
  using CAnnoPdu::CAnnoPdu;
};

// A participant asks the presenter for the drawing.
class CAnnoPduDocRequestDraw final : public CAnnoPduDoc {
 public:
  static constexpr uint32_t kProtocol = 430;  // written as is; no reader compares it

  explicit CAnnoPduDocRequestDraw(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduDoc(kAnnoPduDocRequestDraw, origin) {}

  uint32_t Serialize(CAnnoBuf& stream) const override;
  // The requester becomes the sender.
  uint32_t Deserialize(CAnnoBuf& stream) override;
  // user_id the requester, doc_id, user_name.
  void FillPduData(tagAnnoPduData& data) const override;
  // requester and sender the record's user, doc id, the record's user name.
  void TakeEvent(const tagAnnoDocEvent& event) override;

  uint32_t RequesterId() const { return requester_id_; }
  uint32_t Protocol() const { return protocol_; }

 private:
  uint32_t requester_id_ = kAnnoDocNoUser;  // not on the wire
  uint32_t doc_id_ = kAnnoDocNoDoc;
  uint32_t protocol_ = kProtocol;
  std::wstring user_name_;
};

// The presenter's answer to a draw request, meant for the requester.
class CAnnoPduDocRequestDrawAck final : public CAnnoPduDoc {
 public:
  explicit CAnnoPduDocRequestDrawAck(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduDoc(kAnnoPduDocRequestDrawAck, origin) {}

  uint32_t Serialize(CAnnoBuf& stream) const override;
  // The acknowledging user becomes the sender.
  uint32_t Deserialize(CAnnoBuf& stream) override;
  // user_id the acknowledging user, doc_id, reply_state the draw mode, scale, user_name.
  void FillPduData(tagAnnoPduData& data) const override;
  // requester the record's target, acknowledging user and sender the record's user, doc id,
  // draw mode the record's reply state, the main screen's display scale, the user name.
  void TakeEvent(const tagAnnoDocEvent& event) override;

  uint32_t RequesterId() const { return requester_id_; }
  uint32_t AckUserId() const { return ack_user_id_; }

 private:
  uint32_t requester_id_ = kAnnoDocNoUser;
  uint32_t ack_user_id_ = kAnnoDocNoUser;  // not on the wire
  uint32_t doc_id_ = kAnnoDocNoDoc;
  uint32_t protocol_ = CAnnoPduDocRequestDraw::kProtocol;
  uint32_t draw_mode_ = 0;
  float scale_ = 1.0f;
  std::wstring user_name_;
};

// ---- Pages ------------------------------------------------------------------------------------

// RemovePage, RestorePage, SwitchWhiteboard as they are; AddPage and SyncPage add a payload.
class CAnnoPduPage : public CAnnoPdu {
 public:
  uint32_t Serialize(CAnnoBuf& stream) const override;
  uint32_t Deserialize(CAnnoBuf& stream) override;
  // doc_id, page_id.
  void FillPduData(tagAnnoPduData& data) const override;
  // sender, doc id, page id.
  void TakeEvent(const tagAnnoDocEvent& event) override;

 protected:
  CAnnoPduPage(uint32_t type, AnnoPduOrigin origin) : CAnnoPdu(type, origin) {}

  virtual void PutPayload(CAnnoSectionWriter& /*writer*/) const {}
  // False on a parse error (the reason logged).
  virtual bool GetPayload(CAnnoSectionReader& /*reader*/, CAnnoBuf& /*stream*/) { return true; }

 private:
  uint32_t doc_id_ = kAnnoDocNoDoc;
  uint32_t page_id_ = kAnnoDocNoPage;
};

class CAnnoPduAddPage final : public CAnnoPduPage {
 public:
  explicit CAnnoPduAddPage(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduPage(kAnnoPduAddPage, origin) {}

  // The page fields and page_name.
  void FillPduData(tagAnnoPduData& data) const override;
  // The page fields and the record's page (a reference is taken; it may be absent).
  void TakeEvent(const tagAnnoDocEvent& event) override;

  CAnnoPage* Page() const { return page_.Get(); }

 protected:
  // The page's name; without a page the name read (empty unless read).
  void PutPayload(CAnnoSectionWriter& writer) const override;
  bool GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) override;

 private:
  CAnnoRefPtr<CAnnoPage> page_;  // not on the wire
  std::wstring page_name_;
};

class CAnnoPduSyncPage final : public CAnnoPduPage {
 public:
  explicit CAnnoPduSyncPage(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduPage(kAnnoPduSyncPage, origin) {}

  // The page fields (page_id the sender's current page) and page_entries.
  void FillPduData(tagAnnoPduData& data) const override;
  // The page fields, the record's target user, its page list (a reference is taken) and its
  // page entries (written when there is no page list).
  void TakeEvent(const tagAnnoDocEvent& event) override;

  uint32_t TargetUserId() const { return target_user_id_; }

 protected:
  // The page list's own wire form; without one the entries (a single u32 0 when none).
  void PutPayload(CAnnoSectionWriter& writer) const override;
  bool GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) override;

 private:
  uint32_t target_user_id_ = kAnnoDocNoUser;  // not on the wire
  CAnnoRefPtr<CAnnoPage> pages_;              // the page list (CAnnoPages); not on the wire
  std::vector<tagAnnoPageEntry> entries_;
};

// ---- Objects and arrows -----------------------------------------------------------------------

class CAnnoPduObj : public CAnnoPdu {
 public:
  uint32_t Serialize(CAnnoBuf& stream) const override;
  uint32_t Deserialize(CAnnoBuf& stream) override;
  // The base's sender and time, doc_id, page_id, object (a reference) and object_ids.
  void FillPduData(tagAnnoPduData& data) const override;
  // sender, doc id, page id, the record's object (a reference is taken; it may be absent) and
  // a copy of its object ids.
  void TakeEvent(const tagAnnoDocEvent& event) override;

  CAnnoObj* Object() const { return object_.Get(); }
  const std::vector<uint32_t>& ObjectIds() const { return object_ids_; }

 protected:
  CAnnoPduObj(uint32_t type, AnnoPduOrigin origin) : CAnnoPdu(type, origin) {}

  // Fixed fields after the page id.
  virtual void PutFixed(CAnnoSectionWriter& /*writer*/) const {}
  virtual void GetFixed(CAnnoSectionReader& /*reader*/) {}
  virtual void PutPayload(CAnnoSectionWriter& writer) const = 0;
  // False on a parse error (the reason logged).
  virtual bool GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) = 0;

  // The object's own serialisation; nothing without an object.
  void PutObject(CAnnoSectionWriter& writer) const;

  CAnnoRefPtr<CAnnoObj> object_;
  std::vector<uint32_t> object_ids_;

 private:
  uint32_t doc_id_ = kAnnoDocNoDoc;
  uint32_t page_id_ = kAnnoDocNoPage;
};

// A finished object for the other participants' pages.
class CAnnoPduAddObj final : public CAnnoPduObj {
 public:
  explicit CAnnoPduAddObj(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduObj(kAnnoPduAddObj, origin) {}

 protected:
  void PutPayload(CAnnoSectionWriter& writer) const override { PutObject(writer); }
  // With an owner view that has its document and a payload: an empty object of the payload's
  // kind reads the payload. An unknown kind or a broken object is a parse error and leaves no
  // object; without owner, document or payload there is no object and no error.
  bool GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) override;
};

// A participant's pointer arrow shown (and, as ChangeArrow, moved or renamed).
class CAnnoPduAddArrow : public CAnnoPduObj {
 public:
  explicit CAnnoPduAddArrow(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduObj(kAnnoPduAddArrow, origin) {}

 protected:
  CAnnoPduAddArrow(uint32_t type, AnnoPduOrigin origin) : CAnnoPduObj(type, origin) {}

  void PutPayload(CAnnoSectionWriter& writer) const override { PutObject(writer); }
  // With an owner view that has its document: the sender's arrow in the document reads the
  // payload; a sender without one gets a new arrow of the payload's kind (6 or 7), numbered for
  // the sender and kept in the document once it has read the payload. Parse errors leave no
  // object (and no new arrow in the document).
  bool GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) override;
};

class CAnnoPduChangeArrow final : public CAnnoPduAddArrow {
 public:
  explicit CAnnoPduChangeArrow(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduAddArrow(kAnnoPduChangeArrow, origin) {}
};

// Removals and restores that name objects by id.
class CAnnoPduObjIds : public CAnnoPduObj {
 protected:
  CAnnoPduObjIds(uint32_t type, AnnoPduOrigin origin) : CAnnoPduObj(type, origin) {}

  // The object's id list (a group's: its members'); without an object the ids held.
  void PutPayload(CAnnoSectionWriter& writer) const override;
  // The ids replace those held.
  bool GetPayload(CAnnoSectionReader& reader, CAnnoBuf& stream) override;
};

// Removals and restores by user: the same section as the id-list PDUs.
class CAnnoPduUserObj : public CAnnoPduObjIds {
 protected:
  using CAnnoPduObjIds::CAnnoPduObjIds;
};

// The presenter took an attendee's object: the attendee may stop showing its own copy.
class CAnnoPduAddObjAck final : public CAnnoPduObjIds {
 public:
  static constexpr uint8_t kAckCode = 10;

  explicit CAnnoPduAddObjAck(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPduObjIds(kAnnoPduAddObjAck, origin) {}

  // The object fields, time_stamp the acknowledged time, value the acknowledgement code.
  void FillPduData(tagAnnoPduData& data) const override;
  // The object fields, the record's acknowledged time and code kAckCode.
  void TakeEvent(const tagAnnoDocEvent& event) override;

  uint32_t AckTime() const { return ack_time_; }
  uint8_t AckCode() const { return ack_code_; }

 protected:
  void PutFixed(CAnnoSectionWriter& writer) const override;
  void GetFixed(CAnnoSectionReader& reader) override;

 private:
  uint32_t ack_time_ = 0;
  uint8_t ack_code_ = kAckCode;
};

// The classes that only give a type its own name.
template <uint32_t kType, typename Family>
class CAnnoPduOf final : public Family {
 public:
  static constexpr uint32_t kPduType = kType;
  explicit CAnnoPduOf(AnnoPduOrigin origin = AnnoPduOrigin::kLocal) : Family(kType, origin) {}
};

using CAnnoPduRemovePage = CAnnoPduOf<kAnnoPduRemovePage, CAnnoPduPage>;
using CAnnoPduRestorePage = CAnnoPduOf<kAnnoPduRestorePage, CAnnoPduPage>;
using CAnnoPduSwitchWhiteboard = CAnnoPduOf<kAnnoPduSwitchWhiteboard, CAnnoPduPage>;

using CAnnoPduRemoveObj = CAnnoPduOf<kAnnoPduRemoveObj, CAnnoPduObjIds>;
using CAnnoPduRestoreObj = CAnnoPduOf<kAnnoPduRestoreObj, CAnnoPduObjIds>;
using CAnnoPduRemoveArrow = CAnnoPduOf<kAnnoPduRemoveArrow, CAnnoPduObjIds>;
using CAnnoPduRemoveAllObj = CAnnoPduOf<kAnnoPduRemoveAllObj, CAnnoPduObjIds>;
using CAnnoPduRestoreAllObj = CAnnoPduOf<kAnnoPduRestoreAllObj, CAnnoPduObjIds>;
using CAnnoPduRemoveAllObjByHost = CAnnoPduOf<kAnnoPduRemoveAllObjByHost, CAnnoPduObjIds>;
using CAnnoPduRestoreAllObjByHost = CAnnoPduOf<kAnnoPduRestoreAllObjByHost, CAnnoPduObjIds>;

using CAnnoPduRemoveUserObj = CAnnoPduOf<kAnnoPduRemoveUserObj, CAnnoPduUserObj>;
using CAnnoPduRestoreUserObj = CAnnoPduOf<kAnnoPduRestoreUserObj, CAnnoPduUserObj>;
using CAnnoPduRemoveOthersObj = CAnnoPduOf<kAnnoPduRemoveOthersObj, CAnnoPduUserObj>;
using CAnnoPduRestoreOthersObj = CAnnoPduOf<kAnnoPduRestoreOthersObj, CAnnoPduUserObj>;

// ---- Tool input -------------------------------------------------------------------------------

// What the local view sends of a tool's input; the two values after the page id are copied as
// they come.
struct tagAnnoPduToolInput {
  uint32_t doc_id = kAnnoDocNoDoc;
  uint32_t page_id = kAnnoDocNoPage;
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t message = 0;
  uint64_t first_param = 0;
  uint64_t second_param = 0;
};

class CAnnoPduToolInput final : public CAnnoPdu {
 public:
  explicit CAnnoPduToolInput(AnnoPduOrigin origin = AnnoPduOrigin::kLocal)
      : CAnnoPdu(kAnnoPduToolInput, origin) {}

  uint32_t Serialize(CAnnoBuf& stream) const override;
  uint32_t Deserialize(CAnnoBuf& stream) override;
  // The base fields, doc_id and page_id.
  void FillPduData(tagAnnoPduData& data) const override;

  const tagAnnoPduToolInput& Input() const { return input_; }
  void SetInput(const tagAnnoPduToolInput& input) { input_ = input; }

 private:
  tagAnnoPduToolInput input_;
};
