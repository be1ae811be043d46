// The sticky note: a square-cornered card in the note colour with a shaded bottom-right corner
// and its text; its colour goes through the note palette; a gesture can scale it but never turn
// it, as it has no rotate handle.
#include <algorithm>
#include <cmath>
#include <utility>

#include "anno/tools/anno_auto_shape_draw.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj_note.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/objs/dc_obj_walk.h"

namespace {

// The border is drawn fully transparent: a note shows no border.
constexpr float kNoBorderAlpha = 0;
constexpr float kOpaque = 1;
// The corner shading: the note colour fading in, then a dark edge.
constexpr uint32_t kShadeStartAlpha = 0x00;
constexpr uint32_t kShadeMiddleAlpha = 0x26;
constexpr uint32_t kShadeEdge = 0x33000000;
constexpr float kShadeMiddle = 0.85f;
constexpr float kShadeLineWidth = 2;

// 0xAARRGGBB as 0xRRGGBBAA, and back.
uint32_t RgbaFromArgb(uint32_t argb) { return argb << 8 | argb >> 24; }

uint32_t WithOpaqueAlpha(uint32_t argb) { return argb | 0xFF000000u; }

// The palette entry whose shown colour is argb (the first in stored-colour order); null for none.
const std::pair<const uint32_t, uint32_t>* EntryShowing(uint32_t argb) {
  const auto& table = NoteColorTable();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [argb](const auto& entry) { return entry.second == argb; });
  return found != table.end() ? &*found : nullptr;
}

tagAnnoRect TruncatedRect(const tagAnnoRectF& r) {
  using wbsdk::data::SizeToInt;
  return {SizeToInt(r.left), SizeToInt(r.top), SizeToInt(r.right), SizeToInt(r.bottom)};
}

// The bottom-right square of side min(width, height) shaded from the note colour (rgb,
// 0x00RRGGBB) towards a dark edge along its diagonal.
uint32_t ShadeCorner(CAnnoDeviceContext& context, const tagAnnoRectF& box, uint32_t rgb) {
  const float side = std::min(box.right - box.left, box.bottom - box.top);
  const tagAnnoRectF square{box.right - side, box.bottom - side, box.right, box.bottom};
  const uint32_t colours[] = {kShadeStartAlpha << 24 | rgb, kShadeMiddleAlpha << 24 | rgb,
                              kShadeEdge};
  const float positions[] = {0, kShadeMiddle, 1};
  const float line[] = {square.left, square.top, square.right, square.bottom};
  AnnoDCBrush* brush = context.CreateLinearGradientBrush(colours, positions, 3, line);
  if (brush == nullptr) return 1;
  CAnnoPathGeometry path;
  CAnnoPathGeometrySink sink(&path);
  uint32_t result = AnnoPathAddRect(&sink, square);
  tagAnnoRectF drawn{0, 0, 0, 0};
  result |= context.FillGeometryWithBrush(path, brush, &drawn);
  context.InvalidateDrawnRect(drawn, kShadeLineWidth);
  context.ReleaseBrush(&brush);
  return result;
}

}  // namespace

CDCObjNote::CDCObjNote(std::shared_ptr<wbsdk::data::IWBObj> obj) : CDCObjText(std::move(obj)) {
  hidden_handle_mask_ = 0xAA;
}

// ---- The note colour ----

uint32_t CDCObjNote::GetNoteColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  const auto note = obj != nullptr ? obj->QueryStickyNote() : nullptr;
  uint32_t colour = 0;
  if (note == nullptr || note->GetNoteColor(colour) != 0) return 0;
  return ArgbOfRgba(colour);
}

uint32_t CDCObjNote::SetNoteColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                  uint32_t argb) {
  const auto note = obj != nullptr ? obj->QueryStickyNote() : nullptr;
  if (note == nullptr) return 1;
  const auto* entry = EntryShowing(argb);
  return note->SetNoteColor(RgbaFromArgb(entry != nullptr ? entry->first : argb));
}

uint32_t CDCObjNote::GetColor(uint32_t* colour) const {
  if (colour == nullptr) return 1;
  const uint32_t stored = WithOpaqueAlpha(GetNoteColor());
  const auto& table = NoteColorTable();
  const auto found = table.find(stored);
  *colour = found != table.end() ? found->second : stored;
  return found != table.end() ? 0 : 1;
}

uint32_t CDCObjNote::SetColor(uint32_t rgb) {
  const auto* entry = EntryShowing(WithOpaqueAlpha(rgb));
  if (entry == nullptr) return 1;
  return SetNoteColor(entry->first);
}

// ---- The pending transform ----

uint32_t CDCObjNote::ApplyMemberTransform(const tagAnnoTransform& m) {
  return ApplyLocalTransform(m);
}

uint32_t CDCObjNote::ApplyLocalTransform(const tagAnnoTransform& m) {
  if (!IsTransformPending()) return 1;
  CDCObjText::ApplyLocalTransform(m);
  // Turned back by its own angle, the transform keeps its scales and loses the turn.
  const double angle = GetRotationAngle();
  const double s = std::sin(angle);
  const double co = std::cos(angle);
  tagAnnoTransform& t = current_transform_;
  const double a = t.a, b = t.b, c = t.c, d = t.d;
  t.a = static_cast<float>(co * a + s * b);
  t.b = static_cast<float>(co * b - s * a);
  t.c = static_cast<float>(co * c + s * d);
  t.d = static_cast<float>(co * d - s * c);
  return 0;
}

// ---- Drawing ----

tagAnnoRectF CDCObjNote::GetTextRect() const {
  constexpr float kInset = 10;
  const tagAnnoRectF b = UnrotatedBox();
  return {b.left + kInset, b.top + kInset, b.right - kInset, b.bottom - kInset};
}

uint32_t CDCObjNote::Draw(CAnnoLayerDrawSession& session) {
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return 1;
  const tagAnnoRectF box = UnrotatedBox();
  const DCRotationCenter turn = GetRotationCenter();
  const uint32_t note_colour = GetFillColor();
  const tagAnnoFillFormat fill = ColourFillOf(note_colour, kOpaque);
  tagAnnoLineFormat border = LineFormatOf(GetStrokeFormat());
  border.color_line.alpha = kNoBorderAlpha;

  CAnnoSavedTransform saved(*context);
  uint32_t result = AnnoRotateAboutPoint(session, {turn.x, turn.y}, turn.angle);
  const tagAnnoRect card = TruncatedRect(box);
  result |= FillAutoShapeRect(session, card, fill);
  // The border draws nothing by design; its "nothing drawn" is no failure of the card.
  StrokeAutoShapeRect(session, card, border);
  result |= ShadeCorner(*context, box, note_colour >> 8 & 0xFFFFFF);
  result |= saved.Restore();
  return result | DrawTextInRect(session, GetTextRect(), kDCTextTypeNote);
}
