// The classic annotation PDU: the wire layout every PDU shares (a 22-byte base section followed
// by its class's section), the base PDU that carries both its fields and its own encoding, and
// the header-only dummy that classifies received bytes.
#pragma once

#include <cstdint>
#include <utility>

#include "anno/doc/anno_pdu_data.h"
#include "anno/doc/anno_seriable.h"
#include "engine/anno_buf.h"
#include "engine/anno_id.h"

class CAnnoRemoteView;
struct tagAnnoDocEvent;

inline constexpr uint32_t kAnnoPduOk = 0;
inline constexpr uint32_t kAnnoPduFailed = 1;

// The tool-input PDU, built by the local view and never applied by a document.
inline constexpr uint32_t kAnnoPduToolInput = 0x21001;
// The type, sequence and sender of a received PDU before its bytes are read.
inline constexpr uint32_t kAnnoPduUnknown = 0xFFFFFFFF;
// No encoding longer than this is sent or read.
inline constexpr uint64_t kAnnoPduMaxEncodedSize = 65536;

// A name for log lines; "Unknown" for a type no class carries.
const char* AnnoPduTypeName(uint32_t type);

// Built here (takes the next sequence number and the current time) or for received bytes (every
// field unknown until they are read).
enum class AnnoPduOrigin : uint8_t { kLocal, kReceived };

// Wire layout, little-endian. Every section opens with u16 header length H (bytes from the
// section start to the end of its fixed fields, the 6 length bytes included) and u32 section
// length L (the whole section); the payload lies between H and L. Readers skip fixed fields
// past what they understand (by H) and trailing payload (by L).
//
// Base section, 22 bytes: u16 22, u32 22, u32 type, u32 sequence, u32 sender, u32 time (ms).
// The class's section follows it directly; see anno_pdu_classes.h.
//
// A PDU is its own output stream: Encode serialises it into its encoding, which the sender
// hands out; a received PDU is given a copy of the bytes and Decode reads them back.
class CAnnoPdu : public CAnnoPduId, public CAnnoSeriable {
 public:
  static constexpr uint16_t kBaseSectionSize = 22;

  ~CAnnoPdu() override = default;
  CAnnoPdu(const CAnnoPdu&) = delete;
  CAnnoPdu& operator=(const CAnnoPdu&) = delete;

  // The base section, then (in each class) its own section. 0, or 1 (logged) when the stream
  // could not take the bytes; the stream then holds a partial PDU and must be discarded.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // Reads the base section and checks its type against the class. 1 (logged) when the section
  // head is missing or inconsistent, runs past the data or names another type. After a failure
  // the PDU is partly read and must be dropped.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // Serialises into a fresh encoding that replaces the old one. 1 (logged, old encoding kept)
  // when the serialisation fails or is longer than kAnnoPduMaxEncodedSize.
  uint32_t Encode();
  // Takes a copy of received bytes as the encoding, position 0. 1 (logged, nothing changed) for
  // null bytes, an empty or over-long encoding, or a copy that cannot be made.
  uint32_t SetEncoding(const uint8_t* bytes, uint64_t n);
  // Takes over an encoding already copied (by the classifying dummy); the same checks.
  uint32_t AdoptEncoding(CAnnoBuf&& encoding);
  // Reads the PDU from its encoding, from the start; 1 as Deserialize, or when the encoding is
  // over-long.
  uint32_t Decode();
  const CAnnoBuf& Encoding() const { return encoding_; }
  CAnnoBuf ReleaseEncoding() { return std::move(encoding_); }

  // What the documents read of this PDU: the base sets user_id (the sender) and time_stamp;
  // each class adds its own fields.
  virtual void FillPduData(tagAnnoPduData& data) const;
  // Takes what a PDU built for a document event needs from the record; the base takes the
  // sender (the record's user). The factory calls it once, before encoding.
  virtual void TakeEvent(const tagAnnoDocEvent& event);

  // The type read or built; ClassType is the type this object's class carries.
  uint32_t Type() const { return type_; }
  uint32_t ClassType() const { return class_type_; }
  uint32_t Sequence() const { return sequence_; }
  uint32_t Sender() const { return sender_; }
  void SetSender(uint32_t sender) { sender_ = sender; }
  uint32_t Time() const { return time_; }
  const char* Name() const { return AnnoPduTypeName(class_type_); }

  // The remote view whose queue holds the PDU; not owned, never serialised. Object and arrow
  // PDUs reach the view's document through it while they read.
  CAnnoRemoteView* Owner() const { return owner_; }
  void SetOwner(CAnnoRemoteView* owner) { owner_ = owner; }

 protected:
  // class_type kAnnoPduUnknown accepts every type (the dummy).
  CAnnoPdu(uint32_t class_type, AnnoPduOrigin origin);

 private:
  uint32_t class_type_;
  uint32_t type_ = kAnnoPduUnknown;
  uint32_t sequence_ = kAnnoPduUnknown;
  uint32_t sender_ = kAnnoPduUnknown;
  uint32_t time_ = 0;
  CAnnoRemoteView* owner_ = nullptr;
  CAnnoBuf encoding_;
};

// Reads the base section only, to learn which class received bytes belong to.
class CAnnoPduDummy final : public CAnnoPdu {
 public:
  CAnnoPduDummy() : CAnnoPdu(kAnnoPduUnknown, AnnoPduOrigin::kReceived) {}
};
