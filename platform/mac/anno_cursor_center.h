// CAnnoCursorCenter: which mouse cursor the user sees over a canvas. It keeps the tool cursor
// (chosen from the current tool type) apart from the cursor visible at the moment, which the
// window controllers switch between the tool cursor and the arrow. While a whiteboard tool edits
// a shape it announces a passing editing cursor by a process-wide notification, which the
// whiteboard canvas's cursor centre shows without changing the tool cursor. Cursors are made
// from the plug-in's "anno_cursor_..." PNG resources and cached by name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "port/gfx/geometry.h"
#include "port/rt/notification_center.h"
#include "port/ui/cursor.h"

class CAnnoCanvasView;

// The name that stands for the system arrow; no resource has it.
inline constexpr char kAnnoArrowCursorName[] = "ANNO_CURSOR_ARROW_NAME";

// The shape-editing cursor notification and its user-info key, whose value is an
// AnnoCursorImageIndex written in decimal.
inline constexpr char kAnnoShapeEditingCursorNotification[] =
    "ANNO_NOTIFICATION_SHAPE_EDITING_CURSOR";
inline constexpr char kAnnoCursorImageIndexKey[] = "cursorImageIndex";

// The shape-editing cursors a tool may ask for; other values show the arrow.
enum AnnoCursorImageIndex : int64_t {
  kAnnoCursorImageHighlighter = 102,
  kAnnoCursorImagePen = 103,
  kAnnoCursorImageEraser = 104,
  kAnnoCursorImageRectangle = 106,
  kAnnoCursorImageText = 107,
  kAnnoCursorImageMove = 108,
  kAnnoCursorImageSizeH = 109,
  kAnnoCursorImageSizeV = 110,
  kAnnoCursorImageSizeL = 111,
  kAnnoCursorImageSizeR = 112,
  kAnnoCursorImageRotate = 113,
  kAnnoCursorImagePan = 118,
  kAnnoCursorImagePanning = 119,
  kAnnoCursorImageNote = 120,
};

// The image name of a shape-editing cursor index: the arrow's name for 105, 114 to 117 and every
// value outside 102 to 120.
const char* AnnoCursorImageName(int64_t index);

// Announces the shape-editing cursor `index` to every whiteboard canvas. Posts nothing for 0 or
// for the index posted last (0 does not count as posted). Returns index. Main thread.
int64_t PostShapeEditingCursor(int64_t index);
// Tests: forgets the index posted last.
void ResetShapeEditingCursorForTesting();

// Makes `cursor` current (nothing for null) while AnnoIsCursorSetByAnno() answers true, so that
// code watching cursor changes can tell the engine's own apart.
void AnnoSetVisualCursor(const port::ui::Cursor* cursor);
port::ui::Cursor AnnoVisualCursor();
bool AnnoIsCursorSetByAnno();

class CAnnoCursorCenter {
 public:
  // canvas_view (not owned) owns this cursor centre and outlives it.
  CAnnoCursorCenter(const CAnnoCanvasView* canvas_view, int32_t anno_mode);
  // Shows the arrow and stops observing shape-editing cursors.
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
  // From now on every shape-editing cursor notification (from any poster) shows its cursor; the
  // tool cursor stays, so the next MakeIntrinsicVisible or SetVisibleCursorToArrow restores it.
  // The whiteboard canvas (mode 2) observes; the classic canvas does not.
  void ObserveShapeEditing();

  int32_t anno_mode() const { return anno_mode_; }
  // The cache key of the tool cursor; none before a tool was chosen.
  const std::optional<std::string>& intrinsic_cursor_name() const { return intrinsic_name_; }

 private:
  uint32_t LoadIntrinsicCursor(const char* name, port::gfx::Point hot_spot);
  void OnShapeEditingCursor(const port::rt::UserInfo& user_info);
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
