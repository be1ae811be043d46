// The picker: input dispatch, the rubber band, removal of the selection and the author's name
// tag under the pointer.
#include "anno/tools/anno_tool_picker.h"

#include <algorithm>
#include <cstring>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_objs.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_cursor_post.h"
#include "anno/tools/anno_tool_format.h"
#include "anno/view/anno_name_tag_pool.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr int32_t kFillKindColor = 1;
constexpr int32_t kRoundJoin = 1;
constexpr int32_t kRoundCap = 1;
constexpr uint32_t kBandLineColor = 0x737373;
constexpr uint32_t kBandLineWidth = 1;
constexpr uint32_t kBandFillColor = 0x000000;
constexpr float kBandFillAlpha = 0.27f;
constexpr uint8_t kFontSize = 24;
constexpr char16_t kFontFace[] = u"Verdana";
// The rubber band is drawn as the rectangle shape.
constexpr int32_t kBandShapeCode = 12;
// What a rubber-band step clears beyond the band, over its line width.
constexpr int32_t kBandMargin = 2;
// The application modes in which text can be typed into objects.
constexpr uint32_t kModeFirstAnnotation = 0;
constexpr uint32_t kModeSecondAnnotation = 1;

tagAnnoRect Spanned(const tagAnnoPoint& a, const tagAnnoPoint& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

tagAnnoToolFormat BandFormat() {
  tagAnnoToolFormat format =
      AnnoSolidLineToolFormat({kBandLineColor, 1.0f, kBandLineWidth, kRoundJoin, kRoundCap});
  format.fill.kind = kFillKindColor;
  format.fill.color_fill.color = kBandFillColor;
  format.fill.color_fill.alpha = kBandFillAlpha;
  format.font = AnnoToolFont(kFontSize, kFontFace);
  format.font.descriptor.field12 = 128;
  return format;
}

}  // namespace

CAnnoToolPicker::CAnnoToolPicker(const CAnnoAppSettings* settings)
    : CAnnoTool(kToolType, settings) {
  // A new picker posts its first cursor whatever was posted before.
  ResetShapeEditingCursorMemo();
}

CAnnoToolPicker::~CAnnoToolPicker() = default;

uint32_t CAnnoToolPicker::InitFormat() {
  // Host units: SetFormat scales the width and font size by the display scale.
  return SetFormat({}, BandFormat());
}

uint32_t CAnnoToolPicker::InitFlags() {
  if (settings_ == nullptr || settings_->sharer == 0) return 0;
  flags_ |= kAnnoToolSharerPicker;
  if (settings_->mode == kModeFirstAnnotation || settings_->mode == kModeSecondAnnotation) {
    flags_ |= kAnnoToolTypesIntoObjects;
  }
  return 0;
}

// ---- Edit states and selection ------------------------------------------------------------------

uint32_t CAnnoToolPicker::OnEditStateChanged(uint32_t edit_state) {
  switch (edit_state) {
    case kAnnoEditNotEditable:
      return DrawingState() != kAnnoToolIdle ? SetDrawingState(kAnnoToolIdle) : 0;
    case kAnnoEditHolding:
      if (DrawingState() == kAnnoToolObjectSelected || DrawingState() == kAnnoToolEditingText) {
        return 0;
      }
      return SetDrawingState(kAnnoToolObjectSelected);
    case kAnnoEditReleased:
    case kAnnoEditTypingEnded: {
      if (DrawingState() == kAnnoToolIdle) return 0;
      const uint32_t result = SetDrawingState(kAnnoToolIdle);
      HideNameTag();
      return result;
    }
    case kAnnoEditTypingBegan:
      return DrawingState() != kAnnoToolEditingText ? SetDrawingState(kAnnoToolEditingText) : 0;
    default:
      return 0;
  }
}

uint32_t CAnnoToolPicker::EndEditing(CAnnoTool*) { return editor_.Finish() | text_edit_.EndEditing(); }

uint32_t CAnnoToolPicker::OnFormatChanged(const tagAnnoRect& /*size*/,
                                          const tagAnnoToolFormat& /*format*/) {
  return ApplyFormatToTextInput();
}

uint32_t CAnnoToolPicker::ApplyFormatToTextInput() { return text_edit_.ApplyToolFormat(); }

uint32_t CAnnoToolPicker::ClearEditFeedback() {
  if (Owner() == nullptr) return kFailed;
  return DrawingState() != kAnnoToolIdle ? ClearFeedbackLayer(Owner()) : 0;
}

uint32_t CAnnoToolPicker::ClearSelection() { return editor_.Release(); }

uint32_t CAnnoToolPicker::Deactivate() {
  ClearEditingFields();
  return 0;
}

void CAnnoToolPicker::ClearEditingFields() {
  HideNameTag();
  hover_.Reset();
}

// ---- Input --------------------------------------------------------------------------------------

uint32_t CAnnoToolPicker::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const int32_t x = AnnoMessagePointX(message.lParam);
  const int32_t y = AnnoMessagePointY(message.lParam);
  switch (message.message) {
    case kAnnoMsgMouseMove:
      return OnMove(x, y, handled);
    case kAnnoMsgLButtonDown:
      return OnPress(x, y, handled);
    case kAnnoMsgLButtonUp:
      return OnRelease(handled);
    case kAnnoMsgLButtonDoubleClick:
      return OnDoubleClick(x, y, handled);
    case kAnnoMsgKeyDown:
      return OnKeyDown(message.wParam, handled);
    case kAnnoMsgKeyUp:
      return OnKeyUp(message.wParam, handled);
    case kAnnoMsgChar:
      return 0;
    default:
      handled = false;
      return 0;
  }
}

uint32_t CAnnoToolPicker::OnMove(int32_t x, int32_t y, bool& handled) {
  handled = true;
  if (!IsPressed()) {
    if (DrawingState() == kAnnoToolObjectSelected || DrawingState() == kAnnoToolEditingText) {
      return 0;
    }
    const uint32_t result = HitQuery({x, y});
    if (!hover_) {
      HideNameTag();
      return result;
    }
    return result | ShowNameTag(hover_.Get(), {static_cast<float>(x + kNameTagOffset),
                                               static_cast<float>(y + kNameTagOffset)});
  }
  last_point_ = {x, y};
  if (last_point_ == drag_point_) return 0;
  switch (DrawingState()) {
    case kAnnoToolRubberBand:
      return DrawRubberBand();
    case kAnnoToolObjectSelected: {
      const uint32_t result = editor_.Drag(last_point_, press_point_, constrain_);
      moved_ = true;
      return result;
    }
    default:
      return 0;
  }
}

uint32_t CAnnoToolPicker::OnPress(int32_t x, int32_t y, bool& handled) {
  handled = true;
  last_point_ = {x, y};
  press_point_ = last_point_;
  drag_point_ = last_point_;
  uint32_t result = 0;
  if (DrawingState() == kAnnoToolEditingText) result |= text_edit_.EndEditing();
  // A press on the selected object (body or handle) keeps it without asking the owner again.
  const bool on_selection =
      editor_.Object() != nullptr && editor_.PartAt(press_point_) != CAnnoObj::kPartNone;
  if (!on_selection) {
    result |= HitQuery(press_point_);
    result |= editor_.SetObject(hover_.Get());
  }
  if (editor_.Object() != nullptr) {
    const uint32_t part = editor_.PartAt(press_point_);
    editor_.SetHitPart(part != CAnnoObj::kPartNone ? part : CAnnoObj::kPartBody);
    HideNameTag();
    return result;
  }
  if (DrawingState() != kAnnoToolRubberBand) result |= SetDrawingState(kAnnoToolRubberBand);
  HideNameTag();
  return result;
}

uint32_t CAnnoToolPicker::OnRelease(bool& handled) {
  handled = true;
  if (DrawingState() == kAnnoToolRubberBand) {
    uint32_t result = ClearFeedbackLayer(Owner());
    result |= SetDrawingState(kAnnoToolIdle);
    CAnnoCmdObserver* owner = Owner();
    if (owner == nullptr) return result | kFailed;
    const tagAnnoRect rect = Spanned(press_point_, last_point_);
    tagAnnoDocQuery query;
    query.rect = &rect;
    bool owner_handled = false;
    result |= owner->OnCmd(kAnnoToolCmdSelectObjInRect, &query, owner_handled);
    if (query.answer == nullptr || query.answer->AsGroup() == nullptr) return result;
    result |= editor_.SetObject(query.answer.Get());
    return result | ShowNameTagAtLabel(query.answer.Get());
  }
  if (DrawingState() == kAnnoToolObjectSelected && moved_) {
    uint32_t result = editor_.Commit();
    result |= editor_.RedrawFeedback();
    result |= ShowNameTagAtLabel(editor_.Object());
    moved_ = false;
    return result;
  }
  return 0;
}

uint32_t CAnnoToolPicker::OnDoubleClick(int32_t x, int32_t y, bool& handled) {
  if ((flags_ & kAnnoToolTypesIntoObjects) == 0) return 0;
  last_point_ = {x, y};
  uint32_t result = HitQuery(last_point_);
  switch (DrawingState()) {
    case kAnnoToolObjectSelected:
      handled = true;
      result |= editor_.Release();
      return result | text_edit_.BeginEditAt(last_point_);
    case kAnnoToolEditingText:
      handled = true;
      return result | text_edit_.EndEditing();
    default:
      return result | text_edit_.BeginEditAt(last_point_);
  }
}

uint32_t CAnnoToolPicker::OnKeyDown(uint64_t key, bool& handled) {
  if (key == kAnnoVirtualKeyBackspace || key == kAnnoVirtualKeyDelete) {
    if (DrawingState() != kAnnoToolObjectSelected) return 0;
    return RemoveSelection(handled);
  }
  if (key == kAnnoVirtualKeyShift) {
    // The constraint is chosen before a drag, not in the middle of one.
    if (IsPressed()) return 0;
    constrain_ = true;
    handled = true;
  }
  return 0;
}

uint32_t CAnnoToolPicker::OnKeyUp(uint64_t key, bool& handled) {
  if (key != kAnnoVirtualKeyShift) return 0;
  constrain_ = false;
  handled = true;
  return 0;
}

uint32_t CAnnoToolPicker::RemoveSelection(bool& handled) {
  handled = true;
  uint32_t result = SetDrawingState(kAnnoToolIdle);
  result |= ClearFeedbackLayer(Owner());
  if (editor_.Object() != nullptr) {
    CAnnoCmdObserver* owner = Owner();
    if (owner == nullptr) return result | kFailed;
    bool owner_handled = false;
    result |= owner->OnCmd(kAnnoToolCmdRemoveObj, editor_.Object(), owner_handled);
    // The removed object must not stay selected: a press on its place would find it still, and
    // a later finish would commit a change to it.
    result |= editor_.Release();
    moved_ = false;
  }
  hover_.Reset();
  HideNameTag();
  return result;
}

// ---- Drawing ------------------------------------------------------------------------------------

tagAnnoRect CAnnoToolPicker::BandRect() const { return Spanned(press_point_, last_point_); }

uint32_t CAnnoToolPicker::DrawRubberBand() {
  CAnnoCmdObserver* owner = Owner();
  CAnnoLayer* layer = owner != nullptr ? owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId)
                                       : nullptr;
  const tagAnnoRect previous = Spanned(press_point_, drag_point_);
  drag_point_ = last_point_;
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  const float width = static_cast<float>(format_.line.color_line.width);
  const auto margin = static_cast<float>(static_cast<int32_t>(width + kBandMargin + 0.5f));
  const tagAnnoRectF area{static_cast<float>(previous.left) - margin,
                          static_cast<float>(previous.top) - margin,
                          static_cast<float>(previous.right) + margin,
                          static_cast<float>(previous.bottom) + margin};
  uint32_t result = UnionDirtyRect(session.DeviceContext(), area);
  result |= Draw(session);
  return result | session.End();
}

uint32_t CAnnoToolPicker::Draw(CAnnoLayerDrawSession& session) {
  return DrawAutoShape(session, kBandShapeCode, BandRect(), format_.line, format_.fill);
}

uint32_t CAnnoToolPicker::OnSetCursor(bool& handled, uint64_t lparam) {
  const tagAnnoPoint point{AnnoMessagePointX(lparam), AnnoMessagePointY(lparam)};
  if (DrawingState() == kAnnoToolObjectSelected && editor_.Object() != nullptr) {
    const uint32_t part = editor_.Object()->HitTestPart(point, nullptr);
    const uint64_t cursor = CAnnoObjEditor::CursorForPart(part);
    if (cursor != 0) {
      PostShapeEditingCursor(cursor);
      handled = true;
      return 0;
    }
    if (part == CAnnoObj::kPartNone) {
      if (handled) return 0;
    } else {
      handled = false;
    }
  }
  const uint32_t result = HitQuery(point);
  if (hover_) {
    PostShapeEditingCursor(kAnnoCursorEditBody);
    handled = true;
    return result;
  }
  const uint64_t own = active_cursor_id_ != 0 ? active_cursor_id_ : default_cursor_id_;
  handled = own != 0;
  if (handled) PostShapeEditingCursor(own);
  return result;
}

// ---- Owner queries and the name tag -------------------------------------------------------------

uint32_t CAnnoToolPicker::HitQuery(const tagAnnoPoint& point) {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  tagAnnoDocQuery query;
  query.point = &point;
  bool handled = false;
  const uint32_t result = owner->OnCmd(kAnnoToolCmdHitTestObj, &query, handled);
  hover_ = std::move(query.answer);
  return result;
}

uint32_t CAnnoToolPicker::ShowNameTag(CAnnoObj* object, const tagAnnoPointF& at) {
  CAnnoObj* single = object != nullptr ? object->GetSingleObject() : nullptr;
  if (single == nullptr) return 0;
  // A tag shown for somebody else is not this author's: the pointer went straight from one
  // author's object onto another's.
  if (name_tag_ != nullptr && name_tag_user_ != single->OwnerUserId()) HideNameTag();
  if (name_tag_ == nullptr) {
    CAnnoCmdObserver* owner = Owner();
    if (owner == nullptr) return kFailed;
    name_tag_ = owner->GetNameTag(single->OwnerUserId());
    if (name_tag_ == nullptr) return kFailed;
    name_tag_user_ = single->OwnerUserId();
  }
  const uint32_t result = name_tag_->MoveTo(at);
  return result | name_tag_->Show(false);
}

uint32_t CAnnoToolPicker::ShowNameTagAtLabel(CAnnoObj* object) {
  CAnnoObj* single = object != nullptr ? object->GetSingleObject() : nullptr;
  if (single == nullptr) return 0;
  const tagAnnoPointF label = single->GetLabelPoint();
  return ShowNameTag(single, {label.x + kNameTagOffset, label.y + kNameTagOffset});
}

void CAnnoToolPicker::HideNameTag() {
  if (name_tag_ == nullptr) return;
  name_tag_->Hide();
  name_tag_ = nullptr;
}
