// Path replay: the records are checked whole before any reaches the sink, then handed on one by
// one; the transformed replay passes them through a sink that maps points and arc ellipses.
#include "anno/doc/anno_path_replay.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "engine/anno_log.h"
#include "render/anno_path_record.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// True when an opcode outside the record table starts at offset: such a record is its opcode
// alone, and replay passes over it without reading operands.
bool UnknownOpcodeAt(std::span<const uint8_t> bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < kPathOpcodeSize) return false;
  uint16_t opcode = 0;
  std::memcpy(&opcode, bytes.data() + offset, kPathOpcodeSize);
  return !PathRecordSize(opcode).has_value();
}

// The record at offset and the offset after it; nothing when the bytes there are cut short. An
// unknown opcode yields no record but still moves past its two bytes.
struct tagStep {
  std::optional<tagAnnoPathRecord> record;
  size_t next_offset;
};

std::optional<tagStep> StepAt(std::span<const uint8_t> bytes, size_t offset) {
  if (UnknownOpcodeAt(bytes, offset)) return tagStep{std::nullopt, offset + kPathOpcodeSize};
  CAnnoPathRecordReader reader(bytes, offset);
  std::optional<tagAnnoPathRecord> record = reader.Next();
  if (!record) return std::nullopt;
  return tagStep{record, reader.Offset()};
}

// True when the bytes hold exactly count records, each complete (unknown opcodes count as
// records of their two bytes).
bool HoldsExactlyRecords(std::span<const uint8_t> bytes, uint32_t count) {
  size_t offset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const std::optional<tagStep> step = StepAt(bytes, offset);
    if (!step) return false;
    offset = step->next_offset;
  }
  return offset == bytes.size();
}

uint32_t HandOn(const tagAnnoPathRecord& record, CAnnoPathGeometrySink& sink) {
  const auto& p = record.points;
  switch (record.opcode) {
    case AnnoPathOpcode::kClose:
      return sink.Close();
    case AnnoPathOpcode::kBeginFigure:
      return sink.BeginFigure(p[0]);
    case AnnoPathOpcode::kLine:
      return sink.AddLine(p[0]);
    case AnnoPathOpcode::kBezier:
      return sink.AddBezier(p[0], p[1], p[2]);
    case AnnoPathOpcode::kQuadraticBezier:
      return sink.AddQuadraticBezier(p[0], p[1]);
    case AnnoPathOpcode::kArc:
      return sink.AddArc(p[0], record.large_arc, record.sweep, record.radius_x, record.radius_y,
                         record.rotation_degrees);
    case AnnoPathOpcode::kScalar12:
      return sink.AddScalar12(record.value);
    case AnnoPathOpcode::kScalar14:
      return sink.AddScalar14(record.value);
  }
  return kFailed;
}

bool IsFinite(const tagAnnoTransform& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

bool IsFinite(const tagAnnoPointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The ellipse of an arc after the transform.
struct MappedEllipse {
  float radius_x;
  float radius_y;
  float rotation_degrees;
  bool mirrored;  // the transform reverses orientation: the arc runs the other way round
};

// The arc's ellipse is the unit circle under A = M·R(φ)·diag(rx, ry). Written as
// A = R(ψ)·diag(σ1, σ2)·R(θ) (the closed-form singular value decomposition of a 2x2 matrix), the
// mapped ellipse has radii σ1 and |σ2| and its x axis at ψ. A zero radius stays a zero radius, so
// an arc drawn as a line stays one.
std::optional<MappedEllipse> MapEllipse(const tagAnnoTransform& m, float radius_x, float radius_y,
                                        float rotation_degrees) {
  const bool mirrored = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c < 0;
  if (radius_x == 0 || radius_y == 0) return MappedEllipse{0, 0, rotation_degrees, mirrored};
  const double phi = rotation_degrees * kRadiansPerDegree;
  const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
  const double rx = std::fabs(static_cast<double>(radius_x));
  const double ry = std::fabs(static_cast<double>(radius_y));
  // Columns of A: the images of the ellipse's two half axes.
  const double a11 = rx * (m.a * cos_phi + m.c * sin_phi);
  const double a21 = rx * (m.b * cos_phi + m.d * sin_phi);
  const double a12 = ry * (-m.a * sin_phi + m.c * cos_phi);
  const double a22 = ry * (-m.b * sin_phi + m.d * cos_phi);

  const double e = (a11 + a22) / 2, f = (a11 - a22) / 2;
  const double g = (a21 + a12) / 2, h = (a21 - a12) / 2;
  const double q = std::hypot(e, h), r = std::hypot(f, g);
  // With r zero the ellipse is a circle turned by atan2(h, e) as a whole.
  const double psi = r == 0 ? std::atan2(h, e) : (std::atan2(g, f) + std::atan2(h, e)) / 2;
  const MappedEllipse mapped = {static_cast<float>(q + r), static_cast<float>(std::fabs(q - r)),
                                static_cast<float>(psi / kRadiansPerDegree), mirrored};
  if (!std::isfinite(mapped.radius_x) || !std::isfinite(mapped.radius_y)) return std::nullopt;
  return mapped;
}

// Maps every command through a matrix and hands it to the next sink. Lives on the stack for one
// replay and is never given a reference.
class CAnnoTransformingSink final : public CAnnoPathGeometrySink {
 public:
  CAnnoTransformingSink(const CAnnoTransform& transform, CAnnoPathGeometrySink& next)
      : transform_(transform), next_(next) {}

  uint32_t Close() override { return next_.Close(); }
  uint32_t BeginFigure(const tagAnnoPointF& start) override {
    const std::optional<tagAnnoPointF> p = Map(start);
    return p ? next_.BeginFigure(*p) : Refuse("BeginFigure");
  }
  uint32_t AddLine(const tagAnnoPointF& end) override {
    const std::optional<tagAnnoPointF> p = Map(end);
    return p ? next_.AddLine(*p) : Refuse("AddLine");
  }
  uint32_t AddQuadraticBezier(const tagAnnoPointF& control, const tagAnnoPointF& end) override {
    const std::optional<tagAnnoPointF> c = Map(control), p = Map(end);
    return c && p ? next_.AddQuadraticBezier(*c, *p) : Refuse("AddQuadraticBezier");
  }
  uint32_t AddBezier(const tagAnnoPointF& control1, const tagAnnoPointF& control2,
                     const tagAnnoPointF& end) override {
    const std::optional<tagAnnoPointF> c1 = Map(control1), c2 = Map(control2), p = Map(end);
    return c1 && c2 && p ? next_.AddBezier(*c1, *c2, *p) : Refuse("AddBezier");
  }
  uint32_t AddArc(const tagAnnoPointF& end, uint8_t large_arc, uint8_t sweep, float radius_x,
                  float radius_y, float rotation_degrees) override;
  uint32_t AddScalar12(float value) override { return next_.AddScalar12(value); }
  uint32_t AddScalar14(float value) override { return next_.AddScalar14(value); }

 private:
  std::optional<tagAnnoPointF> Map(tagAnnoPointF point) const {
    transform_.TransformPoint(point);
    if (!IsFinite(point)) return std::nullopt;
    return point;
  }
  static uint32_t Refuse(const char* operation) {
    ANNO_LOG_WARNING("[ReplayPathGeometry] %s: a mapped value beyond a float's range; skipped",
                     operation);
    return kFailed;
  }

  const CAnnoTransform& transform_;
  CAnnoPathGeometrySink& next_;
};

uint32_t CAnnoTransformingSink::AddArc(const tagAnnoPointF& end, uint8_t large_arc, uint8_t sweep,
                                       float radius_x, float radius_y, float rotation_degrees) {
  const std::optional<tagAnnoPointF> p = Map(end);
  const std::optional<MappedEllipse> ellipse =
      MapEllipse(transform_.Matrix(), radius_x, radius_y, rotation_degrees);
  if (!p || !ellipse) return Refuse("AddArc");
  const uint8_t mapped_sweep = ellipse->mirrored ? (sweep == 0 ? 1 : 0) : sweep;
  return next_.AddArc(*p, large_arc, mapped_sweep, ellipse->radius_x, ellipse->radius_y,
                      ellipse->rotation_degrees);
}

}  // namespace

uint32_t ReplayPathGeometry(const CAnnoPathGeometry& path, CAnnoPathGeometrySink& sink) {
  if (path.IsBroken()) {
    ANNO_LOG_WARNING(
        "[ReplayPathGeometry] the path lost a record while it was recorded; "
        "not replayed");
    return kFailed;
  }
  if (path.RecordCount() == 0) return kOk;
  const std::span<const uint8_t> bytes = path.RecordBytes();
  if (!HoldsExactlyRecords(bytes, path.RecordCount())) {
    ANNO_LOG_ERROR("[ReplayPathGeometry] %zu bytes do not hold %u whole records; not replayed",
                   bytes.size(), static_cast<unsigned>(path.RecordCount()));
    return kFailed;
  }

  // Exactly the records there are now; each is read afresh at its offset, because a sink that
  // records into this same path appends to it and may move its bytes. Records are only ever
  // appended, so the offsets checked above stay valid.
  uint32_t result = kOk;
  size_t offset = 0;
  uint32_t skipped = 0;
  for (uint32_t i = 0, count = path.RecordCount(); i < count; ++i) {
    const std::optional<tagStep> step = StepAt(path.RecordBytes(), offset);
    if (!step) return result | kFailed;
    offset = step->next_offset;
    if (step->record) {
      result |= HandOn(*step->record, sink);
    } else {
      ++skipped;
    }
  }
  if (skipped != 0) {
    ANNO_LOG_INFO("[ReplayPathGeometry] %u records of unknown opcodes passed over", skipped);
  }
  return result;
}

uint32_t ReplayPathGeometry(const CAnnoPathGeometry& path, const CAnnoTransform& transform,
                            CAnnoPathGeometrySink& sink) {
  if (!IsFinite(transform.Matrix())) {
    ANNO_LOG_WARNING(
        "[ReplayPathGeometry] the transform holds a value that is not finite; "
        "not replayed");
    return kFailed;
  }
  if (transform.IsIdentity()) return ReplayPathGeometry(path, sink);
  CAnnoTransformingSink mapping(transform, sink);
  return ReplayPathGeometry(path, mapping);
}
