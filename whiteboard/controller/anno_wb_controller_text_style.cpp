// The bundle's text panel: style changes of the selected text-bearing object, routed to the live
// editor while its text is being edited and to its stored text otherwise; the style record the
// panel shows; and the sync messages the text editor sends back to the controller.
#include <array>
#include <cstdint>

#include "whiteboard/doc/dc_doc_observer.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/app/dc_app_sync_msg_registry.h"
#include "whiteboard/controller/anno_wb_controller.h"
#include "whiteboard/controller/anno_wb_controller_panel.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace {

using wbsdk::data::WBTextRun;
using wbsdk::data::WBTextState;

constexpr uint32_t kTextBeingEdited = 1;
constexpr uint32_t kBridgeNoticeTextStyle = 6;

// Style kinds.
constexpr uint32_t kStyleClear = 0;
constexpr uint32_t kStyleTextColour = 2;
constexpr uint32_t kStyleBackground = 3;
constexpr uint32_t kStyleFontSize = 4;
constexpr uint32_t kStyleWord = 5;
constexpr uint32_t kStyleListType = 7;
constexpr uint32_t kStyleAlignment = 8;
constexpr uint32_t kStyleVerticalAlignment = 9;
// The character styles take kinds 200 (italic) to 208 (bold); 202 is strike-through.
constexpr uint32_t kStyleItalic = 200;
constexpr uint32_t kStyleUnderline = 203;
constexpr uint32_t kStyleBold = 208;
// The value types of SetTextStyle that carry each kind's value.
constexpr uint32_t kValueByte = 2;
constexpr uint32_t kValueInt32 = 5;
constexpr uint32_t kValueColour = 9;
constexpr uint32_t kValueWord = 13;
// A background set from the panel is drawn this translucent.
constexpr uint64_t kBackgroundAlpha = 200;
constexpr uint64_t kOpaque = 0xFF;

// Run style bits.
constexpr uint32_t kRunItalic = 1u << 0;
constexpr uint32_t kRunStrikeThrough = 1u << 2;
constexpr uint32_t kRunUnderline = 1u << 3;
constexpr uint32_t kRunBold = 1u << 8;

// The editor's default text colour, which the panel knows as it is.
constexpr uint32_t kDefaultTextColour = 0xFF252A30;
constexpr uint32_t kOpaqueAlpha = 0xFF000000u;
constexpr int32_t kMixedFontSize = -1;

// The record's selector for the selected object's own style.
constexpr uint32_t kSelectorSelection = 0;

uint64_t SignExtended(uint64_t value) {
  return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value)));
}

// The value a style kind takes from the panel's typed value; 0 when the type does not fit.
uint64_t StyleValueOf(uint32_t kind, uint32_t value_type, uint64_t value) {
  if (kind >= kStyleItalic && kind <= kStyleBold) return value_type == kValueByte ? value & 0xFF : 0;
  switch (kind) {
    case kStyleTextColour:
      return value_type == kValueColour ? value << 8 | kOpaque : kOpaque;
    case kStyleBackground:
      return value_type == kValueColour && value != 0 ? value << 8 | kBackgroundAlpha : 0;
    case kStyleFontSize:
    case kStyleListType:
    case kStyleAlignment:
    case kStyleVerticalAlignment:
      return value_type == kValueInt32 ? SignExtended(value) : 0;
    case kStyleWord:
      return value_type == kValueWord ? value : 0;
    default:
      return 0;
  }
}

// 0xRRGGBBAA as 0xAARRGGBB.
uint32_t ArgbFromRgba(uint32_t rgba) { return rgba >> 8 | (rgba & 0xFF) << 24; }

bool IsParagraphRun(const WBTextRun& run) { return !run.text.empty() && run.text.front() == '\n'; }

// A value the runs agree on: the first one seen, unless a later one differs.
template <typename T>
class Agreed {
 public:
  void Take(const T& value) {
    if (!seen_) {
      seen_ = true;
      value_ = value;
    } else if (!(value == value_)) {
      mixed_ = true;
    }
  }
  bool seen() const { return seen_; }
  bool mixed() const { return mixed_; }
  const T& value() const { return value_; }

 private:
  bool seen_ = false;
  bool mixed_ = false;
  T value_{};
};

// What the runs of a stored text say of its style.
struct RunStyles {
  bool bold = true, italic = true, underline = true, strike_through = true;
  Agreed<uint32_t> text_colour, background, list_type, alignment;
  Agreed<float> font_size;
};

RunStyles ReadRunStyles(const std::vector<WBTextRun>& runs) {
  RunStyles styles;
  for (const WBTextRun& run : runs) {
    if (run.text.empty()) continue;
    if (IsParagraphRun(run)) {
      styles.list_type.Take(run.number_1308);
      styles.alignment.Take(run.paragraph_value);
      continue;
    }
    styles.bold &= (run.number_1306 & kRunBold) != 0;
    styles.italic &= (run.number_1306 & kRunItalic) != 0;
    styles.underline &= (run.number_1306 & kRunUnderline) != 0;
    styles.strike_through &= (run.number_1306 & kRunStrikeThrough) != 0;
    styles.text_colour.Take(static_cast<uint32_t>(run.color));
    styles.background.Take(static_cast<uint32_t>(run.number_1304));
    styles.font_size.Take(run.font_size);
  }
  return styles;
}

// The panel's record of a stored text (its state read from the object).
void FillFromTextState(const WBTextState& state, AnnoWBTextStyleRecord& record) {
  record.vertical_alignment = state.value;
  record.extra_value = state.extra_style_value;
  if (state.flag) record.font_size = 0;
  if (state.runs.size() < 2) {
    record.background_colour |= kOpaqueAlpha;
    return;
  }
  const RunStyles styles = ReadRunStyles(state.runs);
  record.bold = styles.bold ? 1 : 0;
  record.italic = styles.italic ? 1 : 0;
  record.underline = styles.underline ? 1 : 0;
  record.strike_through = styles.strike_through ? 1 : 0;
  if (!styles.list_type.mixed()) record.list_type = styles.list_type.value();
  if (!styles.alignment.mixed()) record.alignment = styles.alignment.value();
  if (!styles.text_colour.mixed()) record.text_colour = ArgbFromRgba(styles.text_colour.value());
  if (!styles.background.mixed()) record.background_colour = ArgbFromRgba(styles.background.value());
  if (!state.flag) {
    // A peer's size may be any float: out of range or NaN must not reach the conversion.
    record.font_size = styles.font_size.mixed() ? kMixedFontSize
                                                : wbsdk::data::SizeToInt(styles.font_size.value());
  }
  record.background_colour |= kOpaqueAlpha;
}

// The editor fills the record with its colours as 0xRRGGBBAA; the panel takes 0xAARRGGBB.
void FixEditorColours(AnnoWBTextStyleRecord& record) {
  if (record.text_colour != 0 && record.text_colour != kDefaultTextColour) {
    record.text_colour = ArgbFromRgba(record.text_colour);
  }
  if (record.background_colour != 0) record.background_colour = ArgbFromRgba(record.background_colour);
  record.background_colour |= kOpaqueAlpha;
}

bool IsTextBeingEdited(const CDCObj& obj) {
  return GetObjTextLocalState(obj.GetWBObj()) == kTextBeingEdited;
}

}  // namespace

uint32_t CAnnoWBController::SetTextBold(uint32_t value) {
  ApplyTextStyle(kStyleBold, value);
  return 0;
}

uint32_t CAnnoWBController::SetTextItalic(uint32_t value) {
  ApplyTextStyle(kStyleItalic, value);
  return 0;
}

uint32_t CAnnoWBController::SetTextUnderline(uint32_t value) {
  ApplyTextStyle(kStyleUnderline, value);
  return 0;
}

uint32_t CAnnoWBController::SetTextAlignment(uint32_t value) {
  ApplyTextStyle(kStyleAlignment, value);
  return 0;
}

uint32_t CAnnoWBController::SetTextFontSize(int32_t value) {
  ApplyTextStyle(kStyleFontSize, SignExtended(static_cast<uint32_t>(value)));
  return 0;
}

uint32_t CAnnoWBController::SetTextColor(uint32_t colour) {
  ApplyTextStyle(kStyleTextColour, uint64_t{colour} << 8 | kOpaque);
  return 0;
}

uint32_t CAnnoWBController::SetTextStyle(uint32_t style_kind, uint32_t value_type,
                                         uint64_t value) {
  ApplyTextStyle(style_kind, StyleValueOf(style_kind, value_type, value));
  if (style_kind == kStyleClear) PostBridgeNotice(kBridgeNoticeTextStyle, 0, 0);
  return 0;
}

void CAnnoWBController::ApplyTextStyle(uint32_t style_kind, uint64_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (selected_object_ == nullptr || observer_ == nullptr) return;
  if (dynamic_cast<const CDCObjText*>(selected_object_.get()) == nullptr) return;
  if (IsTextBeingEdited(*selected_object_)) {
    NotifyEventObservers(GetSyncMsgObservers(), kSyncMsgStyleEditedText, style_kind, value);
    return;
  }
  // The stored text takes the style as a pair of 32-bit words.
  const std::array<uint32_t, 2> change = {style_kind, static_cast<uint32_t>(value)};
  NotifyEventObservers(GetSyncMsgObservers(), kSyncMsgStyleWholeText,
                       AnnoWBBridgeWord(&selected_object_), AnnoWBBridgeWord(change.data()));
}

void CAnnoWBController::GetTextStyle(uint32_t selector, AnnoWBTextStyleRecord** record) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (record == nullptr || *record == nullptr || selector != kSelectorSelection) return;
  if (selected_object_ == nullptr) return;
  const uint32_t kind = selected_object_->GetObjType();
  if (kind != wbsdk::data::kWBObjShape && kind != wbsdk::data::kWBObjText &&
      kind != wbsdk::data::kWBObjStickyNote) {
    return;
  }
  if (dynamic_cast<const CDCObjText*>(selected_object_.get()) == nullptr) return;
  AnnoWBTextStyleRecord& out = **record;
  if (IsTextBeingEdited(*selected_object_)) {
    NotifyEventObservers(GetSyncMsgObservers(), kSyncMsgReadEditorStyles, AnnoWBBridgeWord(&out),
                         0);
    FixEditorColours(out);
    return;
  }
  const WBTextState* state = GetObjTextAttrs(selected_object_->GetWBObj(), /*no_reload=*/false);
  if (state != nullptr) FillFromTextState(*state, out);
}

void CAnnoWBController::OnSyncMsg(int32_t code, uint64_t a, uint64_t /*b*/) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (code == kSyncMsgEditorSelectionChanged) {
    PostBridgeNotice(kBridgeNoticeTextStyle, 0, 0);
    return;
  }
  if (code != kSyncMsgEditingBegan || a == 0) return;
  const auto& object = *reinterpret_cast<const std::shared_ptr<CDCObj>*>(static_cast<uintptr_t>(a));
  if (object == nullptr || observer_ == nullptr) return;
  AnnoWBBridgeObject* panel = BridgePart(AnnoWBBridgePart::kObjectPanel);
  if (panel == nullptr) return;
  // The panel goes beside the object where the view shows it now.
  DCViewState view_state(0, 0, 0, 0);
  observer_->GetViewState(&view_state);
  const float offset[2] = {view_state.offset.x, view_state.offset.y};
  anno_wb_panel::CallPanel(panel, kWBPanelTextEditing,
                           anno_wb_panel::ScreenRect(*object, offset, view_state.scale));
}
