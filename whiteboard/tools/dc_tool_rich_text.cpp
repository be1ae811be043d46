// The text-box tool: a press places an empty text box and hands it to the picker.
#include "whiteboard/tools/dc_tool_rich_text.h"

#include <memory>

#include "engine/anno_log.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_text_state.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr uint32_t kTextObjectType = 3;
constexpr uint32_t kCmdAddObject = 1;
constexpr uint32_t kCmdEditInPicker = 21;

constexpr uint8_t kFontSize = 12;
constexpr char16_t kFontFace[] = u"Verdana";

constexpr uint32_t kAlignTop = 0;
constexpr uint32_t kTextNotEdited = 0;

}  // namespace

CDCToolRichText::CDCToolRichText(const CAnnoAppSettings* settings)
    : CAnnoTool(kToolType, settings) {}

uint32_t CDCToolRichText::InitFormat() {
  // Sets the font alone; line and fill are left as they were, and no stroke style is derived as
  // the pens do.
  format_.font = AnnoToolFont(kFontSize, kFontFace);
  return 0;
}

uint32_t CDCToolRichText::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  switch (message.message) {
    // The whole placement happens on the press. Moves and releases fall to the default branch and
    // are reported as not handled.
    case kAnnoMsgLButtonDown:
      return PlaceTextBox(AnnoMessagePointX(message.lParam), AnnoMessagePointY(message.lParam),
                          handled);
    case kAnnoMsgCancelDrawing:
      return CancelDrawing(handled);
    default:
      handled = false;
      return 0;
  }
}

uint32_t CDCToolRichText::PlaceTextBox(int32_t x, int32_t y, bool& handled) {
  CAnnoCmdObserver* owner = Owner();
  // Leaves before handled is touched, so without an owner the caller's value stands. Failures
  // further down happen with the press already marked as handled.
  if (owner == nullptr) return kFailed;
  handled = true;
  SendPointerPosition(x, y);
  last_point_ = {x, y};
  // There is no drag to follow, so the tool is idle again before the box is even made.
  SetDrawingState(kAnnoToolIdle);
  std::shared_ptr<CDCObj> object = owner->CreateDCObj(kTextObjectType);
  // A null object also fails this cast, so one test covers both no object and an object of the
  // wrong kind.
  if (dynamic_cast<CDCObjText*>(object.get()) == nullptr) {
    ANNO_LOG_WARNING("[CDCToolRichText::PlaceTextBox] the owner made no text object");
    return kFailed;
  }
  const std::shared_ptr<wbsdk::data::IWBObj> data = object->GetWBObj();
  SetObjTextSize(data, kNewBoxSize);
  // The text's frame has its origin at its centre: the box's top-left corner is the press.
  const float centre_x = static_cast<float>(x) + static_cast<float>(kNewBoxSize.width) * 0.5f;
  const float centre_y = static_cast<float>(y) + static_cast<float>(kNewBoxSize.height) * 0.5f;
  // The last two numbers are the translation. A press at (100, 50) with the 40 by 20 box puts the
  // centre at (120, 60), which brings the top-left corner back to (100, 50).
  object->SetWorldTransform({1.0f, 0.0f, 0.0f, 1.0f, centre_x, centre_y});
  wbsdk::data::WBTextState* state = GetObjTextAttrs(data, false);
  if (state == nullptr) {
    ANNO_LOG_WARNING("[CDCToolRichText::PlaceTextBox] the new text has no text state");
    return kFailed;
  }
  // A new box starts at its own size, whatever the data model's defaults.
  state->flag = false;
  state->value = kAlignTop;
  // The two fields above are written in place through the state pointer, so the commit has to
  // follow them, and all of it comes before the object is sent to the owner.
  CommitObjTextAttrs(data);
  SetObjTextLocalState(data, kTextNotEdited);
  bool ignored = false;
  return owner->OnCmd(kCmdAddObject, &object, ignored) |
         owner->OnCmd(kCmdEditInPicker, &object, ignored);
}
