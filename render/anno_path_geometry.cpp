// The recorded path: appending records under the count limit and the byte budget, and the sticky
// broken state that a record which could not be stored leaves.
#include "render/anno_path_geometry.h"

#include <algorithm>

#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

}  // namespace

CAnnoPathGeometry::CAnnoPathGeometry(uint64_t byte_budget) : byte_budget_(byte_budget) {
  // Only a head start: when it cannot be had, the first appends grow the stream instead.
  records_.Reserve(std::min(kReservedBytes, byte_budget_));
}

std::span<const uint8_t> CAnnoPathGeometry::RecordBytes() const {
  if (records_.Length() == 0) return {};
  return {records_.Data(), static_cast<size_t>(records_.Length())};
}

uint32_t CAnnoPathGeometry::AppendRecord(const tagAnnoPathRecord& record) {
  if (broken_) return kFailed;
  if (!PathRecordIsFinite(record)) {
    ANNO_LOG_WARNING("[CAnnoPathGeometry::AppendRecord] opcode %u with a value that is not finite",
                     static_cast<unsigned>(record.opcode));
    return kFailed;
  }
  if (record_count_ == kMaxRecordCount) return RefuseAtLimit();

  const tagAnnoPathRecordBytes bytes = EncodePathRecord(record);
  if (bytes.size > byte_budget_ - std::min(byte_budget_, records_.Length())) {
    return Break("byte budget spent");
  }
  if (!records_.Write(bytes.bytes.data(), bytes.size)) return Break("stream cannot grow");
  ++record_count_;
  return kOk;
}

uint32_t CAnnoPathGeometry::RefuseAtLimit() {
  if (!limit_reported_) {
    ANNO_LOG_WARNING(
        "[CAnnoPathGeometry::AppendRecord] %u records, the most a path holds; "
        "further records refused",
        kMaxRecordCount);
    limit_reported_ = true;
  }
  return kFailed;
}

uint32_t CAnnoPathGeometry::Break(const char* reason) {
  ANNO_LOG_ERROR("[CAnnoPathGeometry::AppendRecord] record %u lost (%s); the path is broken",
                 static_cast<unsigned>(record_count_) + 1, reason);
  broken_ = true;
  return kFailed;
}
