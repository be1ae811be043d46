// A recorded path: figure commands stored back to back as path records, with their count and the
// fill rule that filling and clipping with the path use. Recording goes through a sink; drawing
// replays the records.
#pragma once

#include <cstdint>
#include <span>

#include "engine/anno_buf.h"
#include "render/anno_path_record.h"

// Filling and clipping: a non-zero fill mode uses the non-zero winding rule, 0 the even-odd rule.
inline constexpr uint32_t kAnnoFillModeEvenOdd = 0;
inline constexpr uint32_t kAnnoFillModeWinding = 1;

// Records are never removed; a changed path is recorded into a new geometry. The geometry lives
// on the stack of the routine that draws it, or inside an object that redraws the same path.
//
// A record that cannot be stored (the stream cannot grow, or the byte budget is spent) would leave
// a path that is not the one the caller drew: the geometry is then broken for good, stores nothing
// more and is never replayed. The count is a u16, so at kMaxRecordCount records further records
// are refused (the path recorded so far stays whole and drawable).
class CAnnoPathGeometry {
 public:
  static constexpr uint32_t kMaxRecordCount = 0xFFFF;
  // Covers a rectangle or a short polygon without growing.
  static constexpr uint64_t kReservedBytes = 128;
  // Room for kMaxRecordCount records of the largest kind, so the count limit comes first.
  static constexpr uint64_t kDefaultByteBudget = uint64_t{kMaxRecordCount} * kLargestPathRecordSize;

  // byte_budget bounds the record stream; a record that would pass it breaks the geometry.
  explicit CAnnoPathGeometry(uint64_t byte_budget = kDefaultByteBudget);
  virtual ~CAnnoPathGeometry() = default;

  CAnnoPathGeometry(const CAnnoPathGeometry&) = delete;
  CAnnoPathGeometry& operator=(const CAnnoPathGeometry&) = delete;

  // Stores one record after the last. 0 on success; 1, storing nothing and leaving the count, when
  // a float of the record is not finite, the count is at kMaxRecordCount, the geometry is broken,
  // or the record cannot be stored (which breaks it).
  uint32_t AppendRecord(const tagAnnoPathRecord& record);

  uint16_t RecordCount() const { return record_count_; }
  // The records, back to back, as stored; valid until the next append.
  std::span<const uint8_t> RecordBytes() const;
  // True once a record could not be stored: the records no longer describe the recorded path.
  bool IsBroken() const { return broken_; }

  uint32_t FillMode() const { return fill_mode_; }
  void SetFillMode(uint32_t fill_mode) { fill_mode_ = fill_mode; }

 private:
  uint32_t RefuseAtLimit();
  uint32_t Break(const char* reason);

  uint16_t record_count_ = 0;
  CAnnoBuf records_;  // its position is always the end: records are only appended
  uint32_t fill_mode_ = kAnnoFillModeWinding;
  uint64_t byte_budget_;
  bool broken_ = false;
  bool limit_reported_ = false;
};
