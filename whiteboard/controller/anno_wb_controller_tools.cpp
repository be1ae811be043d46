// The bundle's tool and page commands: choosing a tool (and the recent shape tools it keeps), the
// pens' size, the current family's colour, and the page, view and selection commands, each
// posted to the view as a controller event or handed to one of its page questions.
#include <algorithm>

#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/controller/anno_wb_controller.h"
#include "whiteboard/controller/anno_wb_controller_levels.h"

namespace {

// Turns the bundle's commands into calls on the observer, each public function first asserting
// that it runs on the whiteboard thread. Plain commands go through PostEvent and return its
// answer; questions about pages call the observer directly, because they hand it output arguments
// to fill. Size and colour are posted once for each tool type of a family, so that its tools stay
// alike. The only member changed here is recent_tools_, in SetTool; current_tool_type_ and the
// family lists are only read.
constexpr uint32_t kFailed = 1;

// Controller events of the tool and page commands.
enum ToolPageEvent : uint32_t {
  // Number 4 is left out of this list because the tool format posts send that event under a
  // constant of their own.
  kEventSetTool = 3,
  kEventUndo = 5,
  kEventRedo = 6,
  kEventAddPage = 7,
  kEventRemovePage = 8,  // b = the page's address
  kEventGotoPage = 9,    // b = the page's address
  kEventScaleUp = 10,
  kEventScaleDown = 11,
  kEventResetView = 12,
  kEventGroup = 13,
  kEventUngroup = 14,
  kEventCopy = 15,
  kEventPaste = 16,
  kEventDuplicate = 17,
  kEventDelete = 18,
  kEventBringForward = 19,
  kEventSendBackward = 20,
  kEventBringToFront = 21,
  kEventSendToBack = 22,
};

constexpr uint32_t kPenToolType = 1;
constexpr uint32_t kTextToolType = 5;
constexpr uint32_t kStickyNoteToolType = 40;
// Any other level gives width 0. Unlike a selection's size, this only sets how the pens draw
// from now on: nothing already in the document changes.
uint32_t PenWidth(uint32_t pen_type, uint32_t size_level) {
  // Pen type 1 starts from the pen's base width and any other type from the highlighter's, so one
  // size level can give the two different widths.
  const uint32_t base = pen_type == kPenToolType ? kPenBaseWidth : kHighlighterBaseWidth;
  return WidthOfLevel(size_level, base).value_or(0);
}

bool Holds(const std::vector<uint32_t>& types, uint32_t type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

uint32_t RefuseMissing(const char* operation, const char* what) {
  ANNO_LOG_WARNING("[CAnnoWBController::%s] no %s", operation, what);
  return kFailed;
}

}  // namespace

// ---- Tools ---------------------------------------------------------------------------------------

uint32_t CAnnoWBController::SetTool(uint32_t tool_type) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The post comes first and its answer is returned on every path below, so the recent list is
  // updated even when the post fails.
  const uint32_t result = PostEvent(kEventSetTool, tool_type);
  if (!Holds(shape_tool_types_, tool_type)) return result;
  // A tool already in front needs no reordering, so choosing it again leaves the list untouched.
  if (!recent_tools_.empty() && recent_tools_.front() == tool_type) return result;
  // Erasing before the size check keeps a repeated tool from pushing out another one. With a
  // capacity of 3, choosing C in [A, B, C] gives [C, A, B], while choosing a new D drops the
  // oldest and gives [D, A, B].
  std::erase(recent_tools_, tool_type);
  if (recent_tools_.size() >= kRecentToolsCapacity) recent_tools_.resize(kRecentToolsCapacity - 1);
  recent_tools_.insert(recent_tools_.begin(), tool_type);
  return result;
}

uint32_t CAnnoWBController::SetPenSize(uint32_t size_level) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The size goes to all pen types, not just the one in use, and each type works out its own width
  // from the level.
  return PostForEach(pen_tool_types_, [this, size_level](uint32_t type) {
    return PostToolWidth(type, PenWidth(type, size_level));
  });
}

uint32_t CAnnoWBController::SetToolColor(uint32_t colour) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const uint32_t bgr = ToolColourOf(colour);
  // The family is picked by the tool in use at the time of the call. The lists are tried in the
  // order shapes, pens, lines, so a type held by two of them would count as the first.
  const uint32_t type = current_tool_type_;
  const auto colour_of = [this, bgr](uint32_t t) { return PostToolColour(t, bgr); };
  if (Holds(shape_tool_types_, type)) {
    // Shapes get the line colour group alone, which keeps their fill colour out of the change;
    // PostToolColour would send both colours.
    return PostForEach(shape_tool_types_,
                       [this, bgr](uint32_t t) { return PostToolLineColour(t, bgr); });
  }
  if (Holds(pen_tool_types_, type)) return PostForEach(pen_tool_types_, colour_of);
  if (Holds(line_tool_types_, type)) return PostForEach(line_tool_types_, colour_of);
  // These two belong to no family list used here, so the colour is posted for the current type
  // only.
  if (type == kTextToolType || type == kStickyNoteToolType) return PostToolColour(type, bgr);
  // A tool of another type takes no colour: nothing is posted, and the caller still gets 0, the
  // success value.
  return 0;
}

// ---- Document and pages --------------------------------------------------------------------------

uint32_t CAnnoWBController::Undo() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventUndo);
}
uint32_t CAnnoWBController::Redo() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventRedo);
}
uint32_t CAnnoWBController::AddPage() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventAddPage);
}

// The view reads the page through the record's address while the call lasts.
uint32_t CAnnoWBController::RemovePage(uint64_t page) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The event's second word is the address of this function's own parameter, not the page id
  // itself, so a handler must read through it and must not keep it.
  return PostEvent(kEventRemovePage, 0, AnnoWBBridgeWord(&page));
}

uint32_t CAnnoWBController::GotoPage(uint64_t page) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventGotoPage, 0, AnnoWBBridgeWord(&page));
}

uint32_t CAnnoWBController::GetPageIds(std::vector<uint64_t>* page_ids) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // A null list is logged and refused before the observer is looked at; without an observer the
  // list stays as the caller left it.
  if (page_ids == nullptr) return RefuseMissing("GetPageIds", "list");
  return observer_ != nullptr ? observer_->GetPageIds(*page_ids) : kFailed;
}

uint32_t CAnnoWBController::GetPageStates(std::vector<DCPageState>* states) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (states == nullptr) return RefuseMissing("GetPageStates", "list");
  return observer_ != nullptr ? observer_->GetPageStates(*states) : kFailed;
}

// 0 is also the view's answer for a page it does not hold: without a view no page is known.
uint32_t CAnnoWBController::GetPageState(uint64_t page_id) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return observer_ != nullptr ? observer_->GetPageState(page_id) : 0;
}

uint32_t CAnnoWBController::RenderPageByIndex(uint32_t index, uint64_t* page_id, uint32_t* colour,
                                              uint64_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // Both outputs are required, and one log line covers either being null. The last argument is
  // passed on unchanged.
  if (page_id == nullptr || colour == nullptr) {
    return RefuseMissing("RenderPageByIndex", "page id or colour");
  }
  return observer_ != nullptr ? observer_->RenderPageByIndex(index, page_id, colour, value)
                              : kFailed;
}

uint32_t CAnnoWBController::RenderPageById(uint64_t page_id, uint32_t* colour, uint64_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (colour == nullptr) return RefuseMissing("RenderPageById", "colour");
  return observer_ != nullptr ? observer_->RenderPageById(page_id, colour, value) : kFailed;
}

uint32_t CAnnoWBController::RequestPage(uint64_t page_id) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The observer's second argument is fixed at 0 for requests that come from the bundle this way.
  return observer_ != nullptr ? observer_->RequestPage(page_id, 0) : kFailed;
}

// ---- View and selection commands -----------------------------------------------------------------

uint32_t CAnnoWBController::ScaleUp() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventScaleUp);
}
uint32_t CAnnoWBController::ScaleDown() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventScaleDown);
}
uint32_t CAnnoWBController::ResetView() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventResetView);
}
uint32_t CAnnoWBController::CopySelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventCopy);
}
uint32_t CAnnoWBController::PasteSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventPaste);
}
uint32_t CAnnoWBController::DuplicateSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventDuplicate);
}
uint32_t CAnnoWBController::DeleteSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventDelete);
}
uint32_t CAnnoWBController::BringForward() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventBringForward);
}
uint32_t CAnnoWBController::BringToFront() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventBringToFront);
}
uint32_t CAnnoWBController::SendBackward() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventSendBackward);
}
uint32_t CAnnoWBController::SendToBack() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventSendToBack);
}
uint32_t CAnnoWBController::GroupSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventGroup);
}
uint32_t CAnnoWBController::UngroupSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventUngroup);
}
