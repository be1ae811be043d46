// The shape with text inside: which shape types hold text, its one colour (stroke and fill), its
// outline from the session's template table or the auto-shape builder, and its text area, an
// inset of the box that depends on the shape type and turns with the shape.
#include <algorithm>
#include <iterator>
#include <cmath>
#include <memory>

#include "anno/doc/anno_shape_outline_code.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/objs/dc_obj_walk.h"

namespace {

// What of the box a shape type's text area leaves out: fractions of the width on the left and
// right, of the height at the top and bottom. Types not listed use the whole box.
struct TextInset {
  uint32_t shape_type;
  float left, top, right, bottom;
};

constexpr TextInset kTextInsets[] = {
    {1, 0.05f, 0.05f, 0.05f, 0.05f},        // rectangle
    {2, 0.05f, 0.05f, 0.05f, 0.05f},        // rounded rectangle
    {3, 0.146f, 0.146f, 0.146f, 0.146f},    // ellipse
    {4, 0.25f, 0.25f, 0.25f, 0.25f},        // diamond
    {7, 0.05f, 0.35f, 0.05f, 0.35f},        // cross
    {8, 0.3f, 0.3f, 0.3f, 0.2f},            // star
    {9, 0.3f, 0.2f, 0.3f, 0.3f},            // heart
    {11, 0.25f, 0.5f, 0.25f, 0.05f},        // triangle
    {12, 0.1f, 0.3f, 0.25f, 0.3f},          // arrow right
    {13, 0.15f, 0.15f, 0.15f, 0.15f},       // cloud
    {14, 0.15f, 0.3f, 0.15f, 0.3f},         // arrow left-right
    {15, 0.15f, 0.15f, 0.15f, 0.15f},       // octagon
    {16, 0.15f, 0.15f, 0.15f, 0.15f},       // hexagon
    {17, 0.2f, 0.3f, 0.15f, 0.3f},          // arrow left
    {18, 0.3f, 0.3f, 0.3f, 0.2f},           // pentagon
    {19, 0.15f, 0.15f, 0.15f, 0.15f},       // decagon
    {20, 0.05f, 0.3f, 0.3f, 0.05f},         // cube
    {21, 0.175f, 0.15f, 0.175f, 0.05f},     // trapezoid
    {1000, 0.05f, 0.05f, 0.05f, 0.3f},      // off-page reference
    {1001, 0.15f, 0.05f, 0.15f, 0.05f},     // data
    {1002, 0.05f, 0.25f, 0.05f, 0.1f},      // barrel
    {1003, 0.05f, 0.1f, 0.1f, 0.1f},        // delay
    {1004, 0.1f, 0.1f, 0.1f, 0.1f},         // display
    {1005, 0.05f, 0.05f, 0.05f, 0.25f},     // document
    {1006, 0.05f, 0.3f, 0.05f, 0},          // manual input
    {1007, 0.25f, 0.05f, 0.25f, 0.35f},     // merge
    {1008, 0.1f, 0.2f, 0.2f, 0.2f},         // multiple documents
    {1010, 0.15f, 0.05f, 0.15f, 0.05f},     // terminator
    {1011, 0.25f, 0.05f, 0.25f, 0.05f},     // predefined process
    {1012, 0.15f, 0.05f, 0.15f, 0.05f},     // preparation
    {1015, 0.175f, 0.05f, 0.175f, 0.15f},   // manual operation
    {1016, 0.2f, 0.2f, 0.1f, 0.1f},         // card
    {1017, 0.1f, 0.05f, 0.25f, 0.05f},      // hard disk
    {1018, 0.25f, 0.3f, 0.05f, 0.05f},      // internal storage
    {1019, 0.2f, 0.1f, 0.1f, 0.1f},         // display (flowchart)
    {1020, 0.15f, 0.2f, 0.15f, 0.1f},       // loop limit
    {2000, 0, 0.65f, 0, 0},                 // actor: the text below the figure
    {2001, 0.1f, 0.05f, 0.3f, 0.05f},       // note
    {2002, 0.05f, 0.25f, 0.05f, 0.05f},     // package
    {2003, 0.15f, 0.15f, 0.15f, 0.15f},     // use case
    {2004, 0.1f, 0.1f, 0.2f, 0.1f},         // send signal
    {2005, 0.25f, 0.1f, 0.1f, 0.1f},        // receive signal
};

TextInset InsetOf(uint32_t shape_type) {
  const auto same_type = [shape_type](const TextInset& i) { return i.shape_type == shape_type; };
  const auto* found = std::find_if(std::begin(kTextInsets), std::end(kTextInsets), same_type);
  return found != std::end(kTextInsets) ? *found : TextInset{shape_type, 0, 0, 0, 0};
}

// The shape types that hold no text: the plain figures and the operator signs.
bool HoldsNoText(uint32_t shape_type) {
  switch (shape_type) {
    case 5:
    case 1013:
    case 1014:
    case 1021:
      return true;
    default:
      return shape_type >= 3000 && shape_type <= 3005;
  }
}

// The session's template of the outline code, else its fallback entry; null for none.
const tagAnnoOutlineTemplate* TemplateOf(const CAnnoLayerDrawSession& session, int32_t code) {
  const AnnoShapeTemplateTable* table = session.ShapeTemplates();
  if (table == nullptr) return nullptr;
  auto found = table->find(code);
  if (found == table->end()) found = table->find(kNoOutlineCode);
  return found != table->end() ? &found->second : nullptr;
}

tagAnnoRect TruncatedRect(const tagAnnoRectF& r) {
  using wbsdk::data::SizeToInt;
  return {SizeToInt(r.left), SizeToInt(r.top), SizeToInt(r.right), SizeToInt(r.bottom)};
}

// The template's outline filled and stroked in box, turned by angle about centre.
uint32_t DrawTemplateOutline(CAnnoLayerDrawSession& session, const tagAnnoOutlineTemplate& shape,
                             const tagAnnoRect& box, const tagAnnoLineFormat& stroke,
                             const tagAnnoFillFormat& fill, const DCRotationCenter& turn) {
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return 1;
  CAnnoSavedTransform saved(*context);
  uint32_t result = AnnoRotateAboutPoint(session, {turn.x, turn.y}, turn.angle);
  if (fill.kind != 0) result |= AnnoDrawFillShapePath(session, shape, &box, fill);
  if (stroke.kind != 0) result |= AnnoDrawStrokeShapePath(session, shape, &box, stroke);
  return result | saved.Restore();
}

float CentreX(const tagAnnoRectF& r) { return (r.left + r.right) / 2; }
float CentreY(const tagAnnoRectF& r) { return (r.top + r.bottom) / 2; }

// The text area moved so that its centre, seen from the box's centre, turns by angle; its size
// stays.
tagAnnoRectF TurnedTextArea(const tagAnnoRectF& box, const tagAnnoRectF& text, float angle) {
  const double dx = CentreX(text) - CentreX(box);
  const double dy = CentreY(text) - CentreY(box);
  const double cos_a = std::cos(angle);
  const double sin_a = std::sin(angle);
  const float cx = static_cast<float>(CentreX(box) + dx * cos_a - dy * sin_a);
  const float cy = static_cast<float>(CentreY(box) + dx * sin_a + dy * cos_a);
  const float half_w = (text.right - text.left) / 2;
  const float half_h = (text.bottom - text.top) / 2;
  return {cx - half_w, cy - half_h, cx + half_w, cy + half_h};
}

}  // namespace

bool CDCObjShape::IsTextEditable() const { return !HoldsNoText(GetShapeType()); }

uint32_t CDCObjShape::GetShapeType() const {
  const auto shape = obj_ != nullptr ? obj_->QueryShape() : nullptr;
  uint32_t type = 0;
  if (shape == nullptr || shape->GetShapeType(type) != 0) return 0;
  return type;
}

// ---- Colour ----

uint32_t CDCObjShape::GetColor(uint32_t* colour) const {
  if (colour == nullptr || obj_ == nullptr) return 1;
  uint32_t running = 0;
  bool have_colour = false;
  if (MergeObjStrokeColor(obj_, running, have_colour) == 0) return 1;
  if (MergeObjFillColor(obj_, running, have_colour) == 0) return 1;
  if (!have_colour) return 1;
  *colour = ReportedColour(running);
  return 0;
}

uint32_t CDCObjShape::SetColor(uint32_t rgb) {
  // The colour writers take a drawable; this one is not owned by the reference handed to them.
  const std::shared_ptr<CDCObj> self(std::shared_ptr<CDCObj>(), this);
  const uint32_t rgba = rgb << 8 | 0xFF;
  SetObjStrokeColorRgb(self, rgba);
  SetObjFillColorRgb(self, rgba);
  return 0;
}

// ---- Drawing ----

tagAnnoRectF CDCObjShape::GetTextRect() const {
  const tagAnnoRectF b = UnrotatedBox();
  const float w = b.right - b.left;
  const float h = b.bottom - b.top;
  const TextInset inset = InsetOf(GetShapeType());
  return {b.left + inset.left * w, b.top + inset.top * h, b.right - inset.right * w,
          b.bottom - inset.bottom * h};
}

uint32_t CDCObjShape::Draw(CAnnoLayerDrawSession& session) {
  if (obj_ == nullptr || obj_->QueryShape() == nullptr) return 1;
  const int32_t code = ShapeTypeToOutlineCode(static_cast<int32_t>(GetShapeType()));
  const tagAnnoLineFormat stroke = LineFormatOf(GetStrokeFormat());
  const tagAnnoFillFormat fill = ColourFillOf(GetFillColor());
  const tagAnnoRect box = TruncatedRect(GetBoundsRect());
  const DCRotationCenter turn = GetRotationCenter();

  const tagAnnoOutlineTemplate* shape = TemplateOf(session, code);
  uint32_t result = 0;
  if (shape == nullptr || shape->commands.empty()) {
    result = BuildAutoShapeOutline(session, code, box, stroke, fill, {turn.x, turn.y}, turn.angle);
  } else {
    result = DrawTemplateOutline(session, *shape, box, stroke, fill, turn);
  }
  const tagAnnoRectF text_area = TurnedTextArea(UnrotatedBox(), GetTextRect(), GetRotationAngle());
  return result | DrawTextInRect(session, text_area, kDCTextTypeShape);
}
