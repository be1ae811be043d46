// What the whiteboard controller posts and asks of its observer, the whiteboard view: numbered
// controller events with a two-word record, and the view's answers about the canvas, the pages,
// the viewport and the users' indicators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/tools/anno_tool_format.h"
#include "engine/anno_app_base.h"

class CAnnoCanvasView;
struct DCPageState;
struct DCViewState;

// The parameter record of a controller event. Where a value is passed by address, b holds the
// address of a copy in the caller's frame, valid only during the call.
struct AnnoWBControllerEvent {
  uint64_t a = 0;
  uint64_t b = 0;
};

// Controller event 4 (set a tool's format): a = the tool type, b = the address of this record.
inline constexpr uint32_t kAnnoWBControllerEventToolFormat = 4;
// It is the application's tool property record (the application reads it as one).
struct AnnoToolFormatChange {
  tagAnnoToolFormat format{};
  uint32_t group = 0;  // which fields count (AnnoToolFormatGroup): 0 the whole format
};
static_assert(sizeof(AnnoToolFormatChange) == sizeof(tagAnnoToolProperty) &&
              offsetof(AnnoToolFormatChange, group) == offsetof(tagAnnoToolProperty, selector));

// The view's face towards the controller, in the controller's slot order.
class CAnnoWBControllerObserver {
 public:
  // 0: a controller event.
  virtual uint32_t OnWBControllerEvent(uint32_t code, const AnnoWBControllerEvent& event) = 0;
  // 1: the canvas window's content rectangle and its canvas view; 1 without window.
  virtual uint32_t GetFrameAndCanvasView(tagAnnoRect* frame, CAnnoCanvasView** canvas_view) = 0;
  // 2 to 4: the document's page ids in order, each page's state (1 loaded, 3 not), and one
  // page's state as the result (0 when the id is no page of the document).
  virtual uint32_t GetPageIds(std::vector<uint64_t>& page_ids) = 0;
  virtual uint32_t GetPageStates(std::vector<DCPageState>& states) = 0;
  virtual uint32_t GetPageState(uint64_t page_id) = 0;
  // 5, 6: a page's image through the file saver; colour receives the page colour (0x00BBGGRR).
  virtual uint32_t RenderPageByIndex(uint32_t index, uint64_t* page_id, uint32_t* colour,
                                     uint64_t value) = 0;
  virtual uint32_t RenderPageById(uint64_t page_id, uint32_t* colour, uint64_t value) = 0;
  // 7: the view state copied out.
  virtual uint32_t GetViewState(DCViewState* view_state) = 0;
  // 8 to 14: handed unchanged to the application's view-observer operations 7, 8, 9, 3, 4, 5, 6.
  virtual uint32_t RequestPage(uint64_t a, uint64_t b) = 0;
  virtual uint32_t Report783(uint64_t a, uint64_t b) = 0;
  virtual uint32_t GetCachedAnswer(uint64_t a, uint64_t b) = 0;
  virtual uint32_t CheckRosterComplete(uint64_t a, uint64_t b) = 0;
  virtual uint32_t GetUserInfo(uint64_t a, uint64_t b) = 0;
  virtual uint32_t Report781(uint64_t a, uint64_t b) = 0;
  virtual uint32_t AppOperation6(uint64_t a, uint64_t b) = 0;
  // 15, 16: other users' pointer indicators on or off, and reading that flag.
  virtual uint32_t SetIndicatorsEnabled(bool enabled) = 0;
  virtual uint32_t GetIndicatorsEnabled(bool* enabled) = 0;
  // 17: the document's attribute 62 (false when it cannot be read).
  virtual uint32_t GetDocAttr62(bool* value) = 0;

 protected:
  ~CAnnoWBControllerObserver() = default;
};
