// CAnnoCursorCenter: which mouse cursor the user sees over a canvas. It keeps the tool cursor
// (chosen from the current tool type) apart from the cursor visible at the moment, which the
// window controllers switch between the tool cursor and the arrow. Cursors are made from the
// plug-in's "anno_cursor_..." PNG resources and cached by name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "port/gfx/geometry.h"
#include "port/ui/cursor.h"

class CAnnoCanvasView;

// The name that stands for the system arrow; no resource has it.
inline constexpr char kAnnoArrowCursorName[] = "ANNO_CURSOR_ARROW_NAME";

class CAnnoCursorCenter {
 public:
  // canvas_view (not owned) owns this cursor centre and outlives it.
  CAnnoCursorCenter(const CAnnoCanvasView* canvas_view, int32_t anno_mode);
  // Shows the arrow.
  ~CAnnoCursorCenter();
  CAnnoCursorCenter(const CAnnoCursorCenter&) = delete;
  CAnnoCursorCenter& operator=(const CAnnoCursorCenter&) = delete;

  // Makes the cursor of this tool type the tool cursor and shows it; 0. Tool types 8 and 10 have
  // no cursor: 1, nothing changes.
  uint32_t SetIntrinsicAndVisible(int32_t tool_type);
  // Shows the tool cursor; 1 (nothing shown) before any tool was chosen.
  uint32_t MakeIntrinsicVisible();
  // force false: the tool cursor while the canvas view's window is key, the arrow otherwise;
  // force true: the arrow.
  void SetVisibleCursorToArrow(bool force);

  int32_t anno_mode() const { return anno_mode_; }
  // The cache key of the tool cursor; none before a tool was chosen.
  const std::optional<std::string>& intrinsic_cursor_name() const { return intrinsic_name_; }

 private:
  uint32_t LoadIntrinsicCursor(const char* name, port::gfx::Point hot_spot);
  // The cursor cached under name (the arrow's name for an empty one), made on first request:
  // from the PNG resource with hot_spot (the image's centre without one), else the arrow. The
  // first request for a name fixes its hot spot.
  const port::ui::Cursor& CachedCursor(const std::string& name,
                                       std::optional<port::gfx::Point> hot_spot);

  const CAnnoCanvasView* canvas_view_;  // not owned: the view owns this object
  int32_t anno_mode_;
  std::optional<std::string> intrinsic_name_;
  std::map<std::string, port::ui::Cursor> cache_;
};
