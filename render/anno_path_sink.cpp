// The recording path sink: each figure command becomes one path record appended to the geometry.
#include "render/anno_path_sink.h"

#include "engine/anno_log.h"

namespace {

// Each figure command is turned into one tagAnnoPathRecord and passed to Record, the single place
// here that touches the geometry, so the null test and its refusal code live there alone. The
// public operations fill just the fields their opcode carries and hand back the geometry's answer
// unchanged. Keeping the calling order is up to the caller: commands are passed on in the order
// they arrive.
constexpr uint32_t kFailed = 1;

// Fields not set here keep the zeros of the record's member initialisers, so a line never carries
// leftover radii or flags.
tagAnnoPathRecord PointRecord(AnnoPathOpcode opcode, const tagAnnoPointF& point) {
  tagAnnoPathRecord record;
  record.opcode = opcode;
  record.points[0] = point;
  return record;
}

tagAnnoPathRecord ValueRecord(AnnoPathOpcode opcode, float value) {
  tagAnnoPathRecord record;
  record.opcode = opcode;
  record.value = value;
  return record;
}

}  // namespace

// A null geometry is refused before it is used and the opcode logged, for example 4 for a line.
// The geometry's own refusals come back as they are, with no log from here.
uint32_t CAnnoPathGeometrySink::Record(const tagAnnoPathRecord& record) {
  if (geometry_ == nullptr) {
    ANNO_LOG_WARNING("[CAnnoPathGeometrySink::Record] no geometry to record opcode %u into",
                     static_cast<unsigned>(record.opcode));
    return kFailed;
  }
  return geometry_->AppendRecord(record);
}

uint32_t CAnnoPathGeometrySink::Close() {
  tagAnnoPathRecord record;
  record.opcode = AnnoPathOpcode::kClose;
  return Record(record);
}

uint32_t CAnnoPathGeometrySink::BeginFigure(const tagAnnoPointF& start) {
  return Record(PointRecord(AnnoPathOpcode::kBeginFigure, start));
}

uint32_t CAnnoPathGeometrySink::AddLine(const tagAnnoPointF& end) {
  return Record(PointRecord(AnnoPathOpcode::kLine, end));
}

uint32_t CAnnoPathGeometrySink::AddQuadraticBezier(const tagAnnoPointF& control,
                                                   const tagAnnoPointF& end) {
  tagAnnoPathRecord record;
  record.opcode = AnnoPathOpcode::kQuadraticBezier;
  // The quadratic end goes into points[1] and the unused third point is zero; in AddBezier the end
  // sits in points[2].
  record.points = {control, end, {}};
  return Record(record);
}

uint32_t CAnnoPathGeometrySink::AddBezier(const tagAnnoPointF& control1,
                                          const tagAnnoPointF& control2, const tagAnnoPointF& end) {
  tagAnnoPathRecord record;
  record.opcode = AnnoPathOpcode::kBezier;
  record.points = {control1, control2, end};
  return Record(record);
}

uint32_t CAnnoPathGeometrySink::AddArc(const tagAnnoPointF& end, uint8_t large_arc, uint8_t sweep,
                                       float radius_x, float radius_y, float rotation_degrees) {
  tagAnnoPathRecord record = PointRecord(AnnoPathOpcode::kArc, end);
  record.radius_x = radius_x;
  record.radius_y = radius_y;
  record.rotation_degrees = rotation_degrees;
  record.large_arc = large_arc;
  record.sweep = sweep;
  return Record(record);
}

uint32_t CAnnoPathGeometrySink::AddScalar12(float value) {
  return Record(ValueRecord(AnnoPathOpcode::kScalar12, value));
}

uint32_t CAnnoPathGeometrySink::AddScalar14(float value) {
  return Record(ValueRecord(AnnoPathOpcode::kScalar14, value));
}
