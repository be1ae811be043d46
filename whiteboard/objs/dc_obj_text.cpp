// The free text: its text rectangle and bounds, its colour (the text colour alone), drawing its
// text through the process-wide text input, and the resize baseline a resize gesture scales its
// fonts by. The text drawing here is shared by shapes and sticky notes.
#include "whiteboard/objs/dc_obj_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/anno_load_time_tables.h"
#include "render/anno_layer_draw_session.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/text/dc_text_input.h"

namespace {

// Text needs a rectangle wider than this and higher than kMinTextHeight.
constexpr float kMinTextWidth = 10;
constexpr float kMinTextHeight = 5;
// The smallest font size a block is given, and where the search for the largest one starts.
constexpr float kMinFontSize = 0.1f;
constexpr uint32_t kTextNotEdited = 0;
constexpr size_t kOutlineCorners = 4;

// The largest font size among the blocks, at least kMinFontSize (sizes that are not numbers
// are passed over).
float LargestFontSize(const wbsdk::data::WBTextState& state) {
  float largest = kMinFontSize;
  for (const wbsdk::data::WBTextRun& run : state.runs) largest = std::max(largest, run.font_size);
  return largest;
}

float WidthOf(const tagAnnoRectF& r) { return r.right - r.left; }
float HeightOf(const tagAnnoRectF& r) { return r.bottom - r.top; }

// A rectangle too small for text, or one whose sizes are not numbers.
bool TooSmallForText(const tagAnnoRectF& r) {
  return !(WidthOf(r) > kMinTextWidth) || !(HeightOf(r) > kMinTextHeight);
}

}  // namespace

// ---- Colour ----

uint32_t CDCObjText::GetColor(uint32_t* colour) const {
  if (colour == nullptr || obj_ == nullptr || obj_->QueryText() == nullptr) return 1;
  uint32_t running = 0;
  bool have_colour = false;
  MergeObjTextColor(obj_, running, have_colour);
  if (!have_colour) return 1;
  *colour = ReportedColour(running);
  return 0;
}

uint32_t CDCObjText::SetColor(uint32_t rgb) {
  SetObjTextColorRgb(obj_, rgb << 8 | 0xFF);
  return 0;
}

// ---- The text's place ----

tagAnnoRectF CDCObjText::UnrotatedBox() const {
  const CDCObjOutline outline = GetUnrotatedOutline();
  if (outline.points.size() < kOutlineCorners) return {0, 0, 0, 0};
  const std::vector<tagAnnoPointF>& p = outline.points;
  return {p[0].x, p[0].y, p[1].x, p[2].y};
}

tagAnnoRect CDCObjText::GetTextBounds() const {
  const tagAnnoRectF box = UnrotatedBox();
  using wbsdk::data::SizeToInt;
  tagAnnoRect bounds{SizeToInt(box.left), SizeToInt(box.top), SizeToInt(box.right),
                     SizeToInt(box.bottom)};
  if (bounds.left > bounds.right) std::swap(bounds.left, bounds.right);
  if (bounds.top > bounds.bottom) std::swap(bounds.top, bounds.bottom);
  return bounds;
}

tagAnnoRectF CDCObjText::GetTextRect() const { return UnrotatedBox(); }

// ---- Drawing ----

uint32_t CDCObjText::Draw(CAnnoLayerDrawSession& session) {
  return DrawTextInRect(session, GetTextRect(), kDCTextTypeFree);
}

uint32_t CDCObjText::DrawTextInRect(CAnnoLayerDrawSession& session, const tagAnnoRectF& rect,
                                    uint32_t text_type) {
  if (TooSmallForText(rect)) return 0;
  CDCTextInput* input = CurrentTextInput();
  if (input == nullptr) return 1;
  // While the text is open in the editor the editor shows it.
  if (GetObjTextLocalState(obj_) != kTextNotEdited) return 0;
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return 1;
  wbsdk::data::WBTextState* state = GetObjTextAttrs(obj_, baseline_captured_);
  if (state == nullptr) return 1;
  if (state->runs.empty()) return 0;

  if (text_type == kDCTextTypeFree) {
    if (baseline_captured_) FollowResizeBaseline(*state, HeightOf(rect));
  } else if (state->flag) {
    input->FontSizeThatFits(*state, rect);
  } else {
    const float largest = LargestFontSize(*state);
    if (largest > HeightOf(rect) || largest > WidthOf(rect)) return 0;
  }

  tagWBTextEditInfo request;
  request.textType = text_type;
  request.textAttribute = state;
  request.textRect = rect;
  request.rotation = GetRotationAngle();
  request.maxWidthDetermined = true;
  return input->DrawText(context, request);
}

void CDCObjText::FollowResizeBaseline(wbsdk::data::WBTextState& state, float height) const {
  // A baseline taken from a box of no height gives no scale: the stored sizes stay.
  if (!(baseline_height_ > 0)) return;
  const float target = height / baseline_height_ * baseline_font_size_;
  if (!std::isfinite(target)) return;
  const float largest = LargestFontSize(state);
  for (wbsdk::data::WBTextRun& run : state.runs) {
    run.font_size = std::max(kMinFontSize, run.font_size / largest * target);
  }
}

// ---- Shared tables and the resize baseline ----

const std::map<uint32_t, uint32_t>& NoteColorTable() { return StickyNoteColorMap(); }

void CaptureObjTextResizeBaseline(CDCObjText& obj) {
  if (obj.baseline_captured_) return;
  const wbsdk::data::WBTextState* state = GetObjTextAttrs(obj.GetWBObj(), false);
  if (state == nullptr) return;
  const tagAnnoRectF rect = obj.GetTextRect();
  obj.baseline_font_size_ = LargestFontSize(*state);
  obj.baseline_width_ = WidthOf(rect);
  obj.baseline_height_ = HeightOf(rect);
  obj.baseline_captured_ = true;
}
