// Encoding and checked decoding of path records: the opcode table, operands written and read in
// record order as little-endian values.
#include "render/anno_path_record.h"

#include <bit>
#include <cmath>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "records are little-endian and values are copied as they lie in memory");

namespace {

constexpr size_t kFloatSize = sizeof(float);
constexpr size_t kPointSize = 2 * kFloatSize;
constexpr size_t kFlagSize = sizeof(uint8_t);

struct PathRecordShape {
  AnnoPathOpcode opcode;
  size_t size;
};

// Sizes here must agree with PointCount, IsValueRecord and the arc branches below, because the
// reader checks a record against this table and then takes its operands without further checks.
// After the opcode an arc holds 8 + 12 + 2 = 22 bytes, and a cubic curve 24, the most of any
// record.
constexpr std::array<PathRecordShape, 8> kRecordShapes = {{
    {AnnoPathOpcode::kClose, kPathOpcodeSize},
    {AnnoPathOpcode::kBeginFigure, kPathOpcodeSize + kPointSize},
    {AnnoPathOpcode::kLine, kPathOpcodeSize + kPointSize},
    {AnnoPathOpcode::kBezier, kPathOpcodeSize + 3 * kPointSize},
    {AnnoPathOpcode::kQuadraticBezier, kPathOpcodeSize + 2 * kPointSize},
    {AnnoPathOpcode::kArc, kPathOpcodeSize + kPointSize + 3 * kFloatSize + 2 * kFlagSize},
    {AnnoPathOpcode::kScalar12, kPathOpcodeSize + kFloatSize},
    {AnnoPathOpcode::kScalar14, kPathOpcodeSize + kFloatSize},
}};

// How many of the record's points its opcode carries.
size_t PointCount(AnnoPathOpcode opcode) {
  // An arc carries one point, its end; its start is the current point at replay. A new opcode
  // needs a case here as well as a row in the table.
  switch (opcode) {
    case AnnoPathOpcode::kBeginFigure:
    case AnnoPathOpcode::kLine:
    case AnnoPathOpcode::kArc:
      return 1;
    case AnnoPathOpcode::kQuadraticBezier:
      return 2;
    case AnnoPathOpcode::kBezier:
      return 3;
    case AnnoPathOpcode::kClose:
    case AnnoPathOpcode::kScalar12:
    case AnnoPathOpcode::kScalar14:
      return 0;
  }
  return 0;
}

bool IsValueRecord(AnnoPathOpcode opcode) {
  return opcode == AnnoPathOpcode::kScalar12 || opcode == AnnoPathOpcode::kScalar14;
}

// Appends values to a record under construction; the callers size the record from the table, so
// a write never passes the array.
class RecordWriter {
 public:
  explicit RecordWriter(tagAnnoPathRecordBytes& out) : out_(out) {}

  template <typename T>
  void Put(T value) {
    // Copied bytewise because the two-byte opcode leaves the floats after it off their natural
    // alignment.
    std::memcpy(out_.bytes.data() + out_.size, &value, sizeof(value));
    out_.size += sizeof(value);
  }
  void PutPoint(const tagAnnoPointF& point) {
    Put(point.x);
    Put(point.y);
  }

 private:
  tagAnnoPathRecordBytes& out_;
};

// Takes values from a record whose whole size has been checked against the bytes beforehand.
class CheckedRecordCursor {
 public:
  explicit CheckedRecordCursor(const uint8_t* record) : cursor_(record) {}

  template <typename T>
  T Take() {
    T value;
    std::memcpy(&value, cursor_, sizeof(value));
    cursor_ += sizeof(value);
    return value;
  }
  tagAnnoPointF TakePoint() {
    // x is taken before y, the order in which PutPoint stores them.
    const float x = Take<float>();
    return {x, Take<float>()};
  }

 private:
  const uint8_t* cursor_;
};

}  // namespace

// The reader relies on the empty answer to refuse an unknown opcode.
std::optional<size_t> PathRecordSize(uint16_t opcode) {
  for (const PathRecordShape& shape : kRecordShapes) {
    if (static_cast<uint16_t>(shape.opcode) == opcode) return shape.size;
  }
  return std::nullopt;
}

// Looks only at the operands the opcode carries, so an odd value left in an unused field does not
// refuse the record. The arc's two flags are bytes and need no check.
bool PathRecordIsFinite(const tagAnnoPathRecord& record) {
  for (size_t i = 0; i < PointCount(record.opcode); ++i) {
    if (!std::isfinite(record.points[i].x) || !std::isfinite(record.points[i].y)) return false;
  }
  if (record.opcode == AnnoPathOpcode::kArc) {
    return std::isfinite(record.radius_x) && std::isfinite(record.radius_y) &&
           std::isfinite(record.rotation_degrees);
  }
  if (IsValueRecord(record.opcode)) return std::isfinite(record.value);
  return true;
}

// The order of the writes is the stored format, and Next takes the values back in the same order;
// change both together. A line to (3, 4) becomes the opcode in two bytes, then 3 and 4 in four
// bytes each, ten in all.
tagAnnoPathRecordBytes EncodePathRecord(const tagAnnoPathRecord& record) {
  tagAnnoPathRecordBytes out;
  RecordWriter writer(out);
  writer.Put(static_cast<uint16_t>(record.opcode));
  for (size_t i = 0; i < PointCount(record.opcode); ++i) writer.PutPoint(record.points[i]);
  if (record.opcode == AnnoPathOpcode::kArc) {
    writer.Put(record.radius_x);
    writer.Put(record.radius_y);
    writer.Put(record.rotation_degrees);
    writer.Put(record.large_arc);
    writer.Put(record.sweep);
  }
  if (IsValueRecord(record.opcode)) writer.Put(record.value);
  return out;
}

std::optional<tagAnnoPathRecord> CAnnoPathRecordReader::Next() {
  // A failure is sticky: after a malformed record there is no telling where the next one starts.
  // The end of the bytes also answers nullopt, but leaves failed_ unset.
  if (failed_ || AtEnd()) return std::nullopt;
  // Cannot wrap below zero, because offset_ advances only by sizes that were checked against the
  // bytes remaining.
  const size_t remaining = bytes_.size() - offset_;
  uint16_t opcode = 0;
  if (remaining < kPathOpcodeSize) {
    failed_ = true;
    return std::nullopt;
  }
  std::memcpy(&opcode, bytes_.data() + offset_, kPathOpcodeSize);
  const std::optional<size_t> size = PathRecordSize(opcode);
  // Covers an unknown opcode and a record cut short. A cubic curve needs 24 bytes after its
  // opcode, so with only 10 left it fails here before any operand is read, and offset_ stays at
  // its start.
  if (!size || *size > remaining) {
    failed_ = true;
    return std::nullopt;
  }

  CheckedRecordCursor cursor(bytes_.data() + offset_ + kPathOpcodeSize);
  tagAnnoPathRecord record;
  // The cast yields a known opcode, since the size lookup above found it in the table. The floats
  // that follow are taken as stored, without a finite check.
  record.opcode = static_cast<AnnoPathOpcode>(opcode);
  for (size_t i = 0; i < PointCount(record.opcode); ++i) record.points[i] = cursor.TakePoint();
  if (record.opcode == AnnoPathOpcode::kArc) {
    record.radius_x = cursor.Take<float>();
    record.radius_y = cursor.Take<float>();
    record.rotation_degrees = cursor.Take<float>();
    record.large_arc = cursor.Take<uint8_t>();
    record.sweep = cursor.Take<uint8_t>();
  }
  if (IsValueRecord(record.opcode)) record.value = cursor.Take<float>();
  // Advances by the table's size, not by what the cursor consumed; if the two differed, the next
  // opcode would be read from the wrong place.
  offset_ += *size;
  return record;
}
