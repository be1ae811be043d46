// The shape-detecting pen's overlay and its commit of the recognised shape.
#include "anno/tools/anno_tool_shape_detector.h"

#include <utility>

#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/tools/anno_auto_shape_commit.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_shape_recognizer.h"
#include "engine/anno_ref_ptr.h"
#include "render/anno_session_draw_routines.h"

uint32_t CAnnoToolShapeDetector::DrawOverlay(CAnnoLayerDrawSession& session) {
  if (Points().empty()) return 0;
  return AnnoDrawPolyline(session, Points(), format_.line);
}

uint32_t CAnnoToolShapeDetector::CommitStroke() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  AnnoRecognizedShape shape;
  const uint32_t recognised = RecognizeShape(Points(), shape);
  if (recognised != 0) return 1;

  if (shape.kind == kAnnoShapeEllipse) return recognised | CommitEllipse(shape);
  uint32_t object_type = 0;
  switch (shape.kind) {
    case kAnnoShapeLine:
    case kAnnoShapeAngle:
    case kAnnoShapePolygon:
      if (shape.points.empty()) return 1;
      object_type = GetObjType();
      break;
    case kAnnoShapeCurve:
      object_type = static_cast<uint32_t>(AnnoObjKind::kSmoothPen);
      break;
    default:
      return 1;  // a dot
  }
  // The polygon object draws an open polyline, so the outline is closed by its points.
  if (shape.kind == kAnnoShapePolygon) shape.points.push_back(shape.points.front());

  const CAnnoRefPtr<CAnnoObj> object = owner->CreateObj(object_type);
  auto* stroke = dynamic_cast<CAnnoObjScribble*>(object.Get());
  if (stroke == nullptr) return 1;
  const auto line = CAnnoRefPtr<CAnnoLineFormat>::AddRef(new CAnnoLineFormat(format_.line));
  stroke->SetLineFormat(line.Get());
  tagAnnoPointRecord record;
  record.points = std::move(shape.points);
  stroke->SetPoints(record);
  bool handled = false;
  return recognised | owner->OnCmd(kAnnoToolCmdAddObj, object.Get(), handled);
}

uint32_t CAnnoToolShapeDetector::CommitEllipse(const AnnoRecognizedShape& shape) {
  if (shape.points.size() < 2) return 1;
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  const CAnnoRefPtr<CAnnoObj> object =
      owner->CreateObj(static_cast<uint32_t>(AnnoObjKind::kAutoEllipse));
  auto* ellipse = dynamic_cast<CAnnoObjAutoShape*>(object.Get());
  if (ellipse == nullptr) return 1;
  const tagAnnoPoint& top_left = shape.points[0];
  const tagAnnoPoint& bottom_right = shape.points[1];
  uint32_t result =
      AnnoFillAutoShape(*ellipse, format_, {top_left.x, top_left.y, bottom_right.x, bottom_right.y});
  bool handled = false;
  return result | owner->OnCmd(kAnnoToolCmdAddObj, object.Get(), handled);
}
