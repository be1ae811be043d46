// Identity bases: CAnnoId carries the signed 32-bit id of applications, documents, pages, objects
// and layers (-1 until set); CAnnoPduId carries a PDU's id, which the PDU code sets; CAnnoReqId
// carries the last asynchronous request id taken.
#pragma once

#include <cstdint>

class CAnnoId {
 public:
  static constexpr int32_t kUnsetId = -1;

  CAnnoId() = default;
  explicit CAnnoId(int32_t id) : id_(id) {}
  virtual ~CAnnoId() = default;

  int32_t GetId() const { return id_; }
  void SetId(int32_t id) { id_ = id; }

 protected:
  CAnnoId(const CAnnoId&) = default;
  CAnnoId& operator=(const CAnnoId&) = default;

 private:
  int32_t id_ = kUnsetId;
};

// A PDU's id travels as an unsigned 32-bit value: its sequence number when built locally,
// 0xFFFFFFFF (the unset id) when built from received bytes.
class CAnnoPduId : public CAnnoId {
 public:
  static constexpr uint32_t kUnsetPduId = 0xFFFFFFFF;

  CAnnoPduId() = default;
  explicit CAnnoPduId(uint32_t pdu_id) : CAnnoId(static_cast<int32_t>(pdu_id)) {}
  ~CAnnoPduId() override = default;

  uint32_t GetPduId() const { return static_cast<uint32_t>(GetId()); }
  void SetPduId(uint32_t pdu_id) { SetId(static_cast<int32_t>(pdu_id)); }
};

// An asynchronous request id travels as an unsigned 32-bit value; 0xFFFFFFFF until one is taken.
class CAnnoReqId : public CAnnoId {
 public:
  static constexpr uint32_t kUnsetReqId = 0xFFFFFFFF;

  CAnnoReqId() = default;
  ~CAnnoReqId() override = default;

  uint32_t GetReqId() const { return static_cast<uint32_t>(GetId()); }
  void SetReqId(uint32_t req_id) { SetId(static_cast<int32_t>(req_id)); }
};
