// The sticky-note tool: its default look, the square drag with its preview, and the note placed
// at release.
#include "whiteboard/tools/dc_tool_sticky_note.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "anno/tools/anno_auto_shape_draw.h"
#include "anno/tools/anno_cursor_post.h"
#include "anno/tools/anno_shape_type.h"
#include "engine/anno_log.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/tools/dc_tool_format.h"

namespace {

// Turns a press, a drag and a release into one square note. The press fixes the anchor and opens
// the drawing state, moves rebuild square_ from that anchor and repaint it on the feedback layer,
// and the release has PlaceNote make the real object from square_. The drawing state is the gate:
// without it a move changes no square and a release places nothing. note_size_ outlives the drag
// and gives the next click its size.
constexpr uint32_t kFailed = 1;
constexpr uint32_t kNewNoteObjectType = 7;
constexpr uint32_t kCmdAddObject = 1;
constexpr uint32_t kCmdEditInPicker = 21;

// The default look: light yellow (0x00BBGGRR) at 40 % under a one-pixel white line.
constexpr uint32_t kNoteFillColor = 0x0099EBFF;
constexpr float kNoteFillAlpha = 0.4f;
constexpr uint32_t kNoteLineColor = 0x00FFFFFF;
constexpr float kNoteLineAlpha = 1.0f;
constexpr int32_t kNoteLineWidth = 1;
constexpr int32_t kJoinRound = 1;
constexpr int32_t kCapRound = 1;
constexpr int32_t kSolid = 0;

// A note's text starts out of editing; the picker opens it.
constexpr uint32_t kTextNotEdited = 0;

// The drawing colour 0xRRGGBBAA as the note colour 0xFFRRGGBB: notes are always opaque.
uint32_t OpaqueNoteColor(uint32_t rgba) { return rgba >> 8 | 0xFF000000u; }

}  // namespace

CDCToolStickyNote::CDCToolStickyNote(const CAnnoAppSettings* settings)
    : CAnnoTool(kToolType, settings) {}

// ---- Set-up -------------------------------------------------------------------------------------

uint32_t CDCToolStickyNote::UpdateCursor() {
  idle_cursor_ = kDCCursorStickyNote;
  default_cursor_id_ = idle_cursor_;
  // Starting from the idle image makes the first move of a drag, which compares this with
  // drag_cursor_, post the drag image; later moves find the two equal and post nothing.
  active_cursor_id_ = idle_cursor_;
  ResetShapeEditingCursorMemo();
  drag_cursor_ = kDCCursorStickyNoteDrag;
  return 0;
}

uint32_t CDCToolStickyNote::InitFormat() {
  tagAnnoFillFormat& fill = format_.fill;
  fill.kind = 1;
  fill.color_fill.color = kNoteFillColor;
  fill.color_fill.alpha = kNoteFillAlpha;
  tagAnnoLineFormat& line = format_.line;
  line.kind = 1;
  line.color_line.dash_style = kSolid;
  line.color_line.join = kJoinRound;
  line.color_line.cap = kCapRound;
  // The width is kept multiplied by ToolScale(), the same factor OnFormatChanged passes to
  // DCUnscaleFormatWidth.
  line.color_line.width = static_cast<uint32_t>(ScaleIntByFactor(kNoteLineWidth, ToolScale()));
  line.color_line.color = kNoteLineColor;
  line.color_line.alpha = kNoteLineAlpha;
  // The packed colour and the stroke style are derived from the fields filled above, so they must
  // come after them.
  packed_fill_color_ = AnnoPackColorForDrawing(fill.color_fill.color, fill.color_fill.alpha);
  stroke_style_ = DeriveStrokeStyle(line);
  return 0;
}

uint32_t CDCToolStickyNote::OnFormatChanged(const tagAnnoRect&, const tagAnnoToolFormat&) {
  DCUnscaleFormatWidth(format_, ToolScale());
  return 0;
}

uint32_t CDCToolStickyNote::Deactivate() { return ClearFeedbackLayer(Owner()); }

// ---- Input --------------------------------------------------------------------------------------

uint32_t CDCToolStickyNote::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const int32_t x = AnnoMessagePointX(message.lParam);
  const int32_t y = AnnoMessagePointY(message.lParam);
  switch (message.message) {
    case kAnnoMsgLButtonDown:
      return OnButtonDown(x, y, handled);
    case kAnnoMsgMouseMove:
      return OnMove(x, y, handled);
    case kAnnoMsgLButtonUp:
      return OnButtonUp(x, y, handled);
    case kAnnoMsgLButtonDoubleClick:
      // Swallowed without any work, so the second press of a double click neither moves the anchor
      // nor opens another drag.
      handled = true;
      return 0;
    case kAnnoMsgRButtonUp:
      // While text is being edited, handled keeps the value the caller gave it.
      return DrawingState() == kAnnoToolEditingText ? 0 : OnRightClick(handled);
    case kAnnoMsgCancelDrawing:
      return CancelDrawing(handled);
    default:  // the right press and keys included
      handled = false;
      return 0;
  }
}

uint32_t CDCToolStickyNote::OnButtonDown(int32_t x, int32_t y, bool& handled) {
  handled = true;
  last_point_ = anchor_ = {x, y};
  // The empty square is what marks a click: if no move widens it before the release,
  // SizeSmallSquare replaces it with the remembered size.
  square_ = {x, y, x, y};
  if (DrawingState() != kAnnoToolIdle) return 0;
  uint32_t result = SetDrawingState(kAnnoToolDrawing);
  result |= ClearFeedbackLayer(Owner());
  SendPointerPosition(x, y);
  return result;
}

uint32_t CDCToolStickyNote::OnMove(int32_t x, int32_t y, bool& handled) {
  handled = true;
  if (!IsPressed()) return 0;
  if (last_point_ == tagAnnoPoint{x, y}) return 0;
  last_point_ = {x, y};
  if (DrawingState() != kAnnoToolDrawing) return 0;
  // From here last_point_ is the snapped corner, not the pointer. SizeSmallSquare centres a too
  // small drag on this corner.
  last_point_ = SquareCorner(x, y);
  square_ = {std::min(last_point_.x, anchor_.x), std::min(last_point_.y, anchor_.y),
             std::max(last_point_.x, anchor_.x), std::max(last_point_.y, anchor_.y)};
  if (active_cursor_id_ != drag_cursor_) ShowCursor(drag_cursor_);
  const uint32_t result = RedrawPreview();
  SendPointerPosition(x, y);
  return result;
}

uint32_t CDCToolStickyNote::OnButtonUp(int32_t x, int32_t y, bool& handled) {
  handled = true;
  if (DrawingState() != kAnnoToolDrawing) return 0;
  uint32_t result = 0;
  // A failed clear only adds to the result; the note is still placed. The release point does not
  // reshape the square, which stays as the last move left it.
  if ((flags_ & kAnnoToolClearsFeedbackAtEnd) != 0) result |= ClearFeedbackLayer(Owner());
  ShowCursor(idle_cursor_);
  result |= PlaceNote();
  SendPointerPosition(x, y);
  return result;
}

tagAnnoPoint CDCToolStickyNote::SquareCorner(int32_t x, int32_t y) const {
  // Differences of two 16-bit message coordinates: no overflow.
  const int32_t side = std::max(std::abs(x - anchor_.x), std::abs(y - anchor_.y));
  // With the anchor at (100, 100), the point (130, 90) gives side 30 and corner (130, 70). A
  // coordinate equal to the anchor's counts as the negative direction: (100, 150) gives side 50
  // and corner (50, 150), so the square grows to the left.
  return {x > anchor_.x ? anchor_.x + side : anchor_.x - side,
          y > anchor_.y ? anchor_.y + side : anchor_.y - side};
}

void CDCToolStickyNote::ShowCursor(uint64_t cursor) {
  PostShapeEditingCursor(cursor);
  active_cursor_id_ = cursor;
}

// ---- Preview ------------------------------------------------------------------------------------

uint32_t CDCToolStickyNote::Draw(CAnnoLayerDrawSession& session) {
  return BuildAutoShapeOutline(session, kAnnoShapeStickyNote, square_, format_.line, format_.fill,
                               {0.0f, 0.0f}, 0.0f);
}

uint32_t CDCToolStickyNote::RedrawPreview() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return kFailed;
  const uint32_t transparent = 0xFFFFFF;
  // The whole layer is cleared at zero alpha first; otherwise the squares of earlier moves would
  // stay visible under the new one.
  uint32_t result = context->ClearAndInvalidate(&transparent, 0.0f);
  result |= Draw(session);
  return result | session.End();
}

// ---- The new note -------------------------------------------------------------------------------

void CDCToolStickyNote::SizeSmallSquare() {
  const int32_t width = square_.right - square_.left;
  const int32_t height = square_.bottom - square_.top;
  if (width >= kLeastDraggedSide && height >= kLeastDraggedSide) return;
  // The first size, 100, gives half 50, so a click at (200, 200) becomes {150, 150, 250, 250}. An
  // odd size loses one: 101 also gives 50 and so a side of 100, which PlaceNote then remembers.
  const auto half = static_cast<int32_t>(static_cast<float>(note_size_.width) * 0.5f);
  if (half <= 0) return;
  square_ = {last_point_.x - half, last_point_.y - half, last_point_.x + half,
             last_point_.y + half};
}

uint32_t CDCToolStickyNote::PlaceNote() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  std::shared_ptr<CDCObj> object = owner->CreateDCObj(kNewNoteObjectType);
  auto* note = dynamic_cast<CDCObjNote*>(object.get());
  // The cast gives null both when the owner returned no object and when the object is of another
  // class.
  if (note == nullptr) {
    ANNO_LOG_WARNING("[CDCToolStickyNote::PlaceNote] the owner made no note; nothing added");
    return kFailed;
  }
  const std::shared_ptr<wbsdk::data::IWBObj> data = note->GetWBObj();
  uint32_t result = note->SetStrokeFormat(DCLineStyleRecord(StrokeStyle()));
  result |= note->SetFillColor(PackedFillColor());
  // This must run before the size and the centre are read: both come from square_, and after a
  // click it is still empty here.
  SizeSmallSquare();
  note_size_ = {square_.right - square_.left, square_.bottom - square_.top};
  result |= SetObjTextSize(data, note_size_);
  // The note's frame has its origin at its centre.
  const float centre_x = (static_cast<float>(square_.left) + static_cast<float>(square_.right)) / 2;
  const float centre_y = (static_cast<float>(square_.top) + static_cast<float>(square_.bottom)) / 2;
  // Unscaled and unrotated, only moved: {150, 150, 250, 250} puts the origin at (200, 200). The
  // centre is computed in float, so an odd sum of edges keeps its half.
  result |= note->SetWorldTransform({1.0f, 0.0f, 0.0f, 1.0f, centre_x, centre_y});
  // The fill's alpha is dropped here: 0xFFEB9966 becomes 0xFFFFEB99.
  result |= note->SetNoteColor(OpaqueNoteColor(PackedFillColor()));
  result |= SetObjTextLocalState(data, kTextNotEdited);
  bool ignored = false;
  result |= owner->OnCmd(kCmdAddObject, &object, ignored);
  // The drag ends after the object is added and before the picker is asked to edit it, so the
  // picker command runs with this tool idle. Earlier failures do not stop either step; they only
  // show in the result.
  result |= SetDrawingState(kAnnoToolIdle);
  result |= owner->OnCmd(kCmdEditInPicker, &object, ignored);
  return result;
}
