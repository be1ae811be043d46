// Shared helpers of the PDU tests: hand-written section bytes, a remote view that only holds its
// document, and a scoped replacement of the makers that received PDUs build objects with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/view/anno_pdu.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_pdu_factory.h"
#include "anno/view/anno_remote_view.h"
#include "tests/anno/doc/anno_doc_test_support.h"
#include "tests/anno/doc/anno_obj_test_support.h"

namespace anno_test {

// A group of new test objects of owner, one per id: the object an id-list PDU names its ids by.
inline CAnnoRefPtr<CAnnoObjs> GroupOfIds(uint32_t owner, const std::vector<uint32_t>& ids) {
  auto group = MakeAnnoRef<CAnnoObjs>();
  for (const uint32_t id : ids) group->AddObj(MakeObj(owner, id).Get());
  return group;
}

// A section as the wire carries it: u16 6 + fixed size, u32 whole size, fixed fields, payload.
inline Bytes Section(const Bytes& fixed, const Bytes& payload = {}) {
  Bytes bytes;
  AppendLE(bytes, static_cast<uint16_t>(6 + fixed.size()));
  AppendLE(bytes, static_cast<uint32_t>(6 + fixed.size() + payload.size()));
  return Concat({bytes, fixed, payload});
}

// Little-endian u32 values one after another.
inline Bytes U32s(std::initializer_list<uint32_t> values) {
  Bytes bytes;
  for (const uint32_t value : values) AppendLE(bytes, value);
  return bytes;
}

// A wide string: u32 count, then one u16 per character.
inline Bytes WireString(const std::u16string& text) {
  Bytes bytes;
  AppendLE(bytes, static_cast<uint32_t>(text.size()));
  for (const char16_t unit : text) AppendLE(bytes, static_cast<uint16_t>(unit));
  return bytes;
}

inline Bytes BaseSection(uint32_t type, uint32_t sequence, uint32_t sender, uint32_t time) {
  return Section(U32s({type, sequence, sender, time}));
}

// The base section of a PDU built here, from its own sequence and time.
inline Bytes BaseOf(const CAnnoPdu& pdu) {
  return BaseSection(pdu.Type(), pdu.Sequence(), pdu.Sender(), pdu.Time());
}

inline Bytes EncodingOf(const CAnnoPdu& pdu) { return StreamBytes(pdu.Encoding()); }

inline Bytes Reserialized(const CAnnoPdu& pdu) {
  CAnnoBuf stream;
  EXPECT_EQ(pdu.Serialize(stream), 0u);
  return StreamBytes(stream);
}

// The remote view as the PDUs see it: an owner that leads to the document. It keeps every
// event a document reports to it.
class CPduOwnerView final : public CAnnoRemoteView {
 public:
  uint32_t OnRecvData(const uint8_t* /*bytes*/, uint32_t /*length*/) override { return 0; }
  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) override {
    kinds.push_back(kind);
    events.push_back(event);
    return 0;
  }

  std::vector<AnnoDocEventKind> kinds;
  std::vector<tagAnnoDocEvent> events;  // pointers valid only while their owners live
};

// Installs makers for the length of a test and puts the previous ones back.
class CScopedPduMakers {
 public:
  explicit CScopedPduMakers(const tagAnnoPduObjMakers& makers)
      : previous_(SetAnnoPduObjMakers(makers)) {}
  ~CScopedPduMakers() { SetAnnoPduObjMakers(previous_); }
  CScopedPduMakers(const CScopedPduMakers&) = delete;
  CScopedPduMakers& operator=(const CScopedPduMakers&) = delete;

 private:
  tagAnnoPduObjMakers previous_;
};

// Test objects for every kind but the group and the arrows.
inline CAnnoRefPtr<CAnnoObj> MakeTestObjByKind(int32_t kind) {
  if (kind == 0 || kind == 6 || kind == 7) return nullptr;
  return MakeAnnoRef<CTestObj>(static_cast<AnnoObjKind>(kind));
}

inline CAnnoRefPtr<CAnnoObj> MakeTestArrow(CAnnoDoc& /*doc*/, uint32_t kind) {
  return MakeAnnoRef<CTestArrow>(static_cast<AnnoObjKind>(kind));
}

inline constexpr tagAnnoPduObjMakers kTestMakers{&MakeTestObjByKind, &MakeTestArrow};

// Received bytes made into a decoded PDU of their class; null when either step fails.
inline std::unique_ptr<CAnnoPdu> Receive(const Bytes& bytes, CAnnoRemoteView* owner = nullptr) {
  std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateFromBytes(bytes.data(), bytes.size(), owner);
  if (!pdu || pdu->Decode() != kAnnoPduOk) return nullptr;
  return pdu;
}

}  // namespace anno_test
