// The record format of recorded paths: one little-endian record per figure command, a u16 opcode
// followed by its operands with no padding, and the checked encoding and decoding of one record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "anno/anno_engine.h"

// Opcode | operands                                                        | record bytes
//   1    | none (close the figure)                                         |  2
//   2    | f32 x, y (start point of a figure)                              | 10
//   4    | f32 x, y (end point of a line)                                  | 10
//   6    | f32 x, y of control 1, of control 2, of the end (cubic Bézier)  | 26
//   8    | f32 x, y of the control, of the end (quadratic Bézier)          | 18
//  10    | f32 end x, y, x radius, y radius, rotation in degrees,          | 24
//        | u8 large-arc flag, u8 sweep flag (elliptical arc)               |
//  12    | f32 value                                                       |  6
//  14    | f32 value                                                       |  6
enum class AnnoPathOpcode : uint16_t {
  kClose = 1,
  kBeginFigure = 2,
  kLine = 4,
  kBezier = 6,
  kQuadraticBezier = 8,
  kArc = 10,
  kScalar12 = 12,
  kScalar14 = 14,
};

inline constexpr size_t kPathOpcodeSize = sizeof(uint16_t);
inline constexpr size_t kLargestPathRecordSize = 26;

// The bytes of a record with this opcode, opcode included; nothing for an opcode outside the table.
std::optional<size_t> PathRecordSize(uint16_t opcode);

// One command with its operands; only the fields its opcode carries are meaningful (the rest stay
// zero). Points: begin figure and line use points[0]; a quadratic Bézier has its control in
// points[0] and its end in points[1]; a cubic Bézier its two controls and end in points[0..2]; an
// arc its end in points[0]. The one-value records use value.
struct tagAnnoPathRecord {
  AnnoPathOpcode opcode = AnnoPathOpcode::kClose;
  std::array<tagAnnoPointF, 3> points{};
  float radius_x = 0;
  float radius_y = 0;
  float rotation_degrees = 0;
  uint8_t large_arc = 0;
  uint8_t sweep = 0;
  float value = 0;
};

// True when every float the record's opcode carries is finite.
bool PathRecordIsFinite(const tagAnnoPathRecord& record);

// The record's bytes, of PathRecordSize(opcode) length.
struct tagAnnoPathRecordBytes {
  std::array<uint8_t, kLargestPathRecordSize> bytes{};
  size_t size = 0;

  std::span<const uint8_t> View() const { return {bytes.data(), size}; }
};
tagAnnoPathRecordBytes EncodePathRecord(const tagAnnoPathRecord& record);

// Reads records one after another from bytes it does not own (they must outlive the reader),
// starting at offset (an offset past the bytes reads nothing and counts as failed). A record is
// decoded only when its opcode is in the table and all of its operands are present;
// otherwise nothing is read, the reader stops for good and Failed() says so.
class CAnnoPathRecordReader {
 public:
  explicit CAnnoPathRecordReader(std::span<const uint8_t> bytes, size_t offset = 0)
      : bytes_(bytes), offset_(offset), failed_(offset > bytes.size()) {}

  // The next record; nothing at the end of the bytes or when the record there is unknown or cut
  // short.
  std::optional<tagAnnoPathRecord> Next();

  bool AtEnd() const { return offset_ >= bytes_.size(); }
  bool Failed() const { return failed_; }
  size_t Offset() const { return offset_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  bool failed_ = false;
};
