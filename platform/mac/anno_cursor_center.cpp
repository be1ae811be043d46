// The tool cursors by tool type, their hot spots, and the switch between tool cursor and arrow.
#include "platform/mac/anno_cursor_center.h"

#include <array>

#include "platform/mac/anno_bundle_resources.h"
#include "platform/mac/anno_canvas_view.h"
#include "port/ui/window.h"

namespace {

using port::gfx::Point;

struct ToolCursor {
  const char* image;  // null: the tool type has no cursor of its own
  Point hot_spot;     // points from the image's top-left corner
};

constexpr ToolCursor kArrow{kAnnoArrowCursorName, {0, 0}};
constexpr ToolCursor kNone{nullptr, {0, 0}};
constexpr ToolCursor kPen{"anno_cursor_pen", {6, 25}};
constexpr ToolCursor kHighlighter{"anno_cursor_highlighter", {9, 23}};
constexpr ToolCursor kArrowTool{"anno_cursor_arrow", {29, 16}};
constexpr ToolCursor kText{"anno_cursor_text", {15, 15}};
constexpr ToolCursor kShape{"anno_cursor_rectangle", {15, 15}};
constexpr ToolCursor kEraser{"anno_cursor_eraser", {12, 20}};
constexpr ToolCursor kNote{"anno_cursor_note", {15, 15}};
constexpr ToolCursor kPan{"anno_cursor_pan", {15, 15}};

struct ToolRange {
  int32_t first;
  int32_t last;
  ToolCursor cursor;
};

// Tool types not listed show the arrow.
constexpr std::array<ToolRange, 14> kToolCursors{{
    {1, 1, kPen},
    {2, 2, kHighlighter},
    {36, 36, kHighlighter},  // the fading pen
    {4, 4, kArrowTool},
    {5, 5, kText},
    {6, 6, kShape},
    {11, 24, kShape},
    {41, 41, kShape},
    {47, 67, kShape},
    {7, 7, kEraser},
    {40, 40, kNote},
    {43, 43, kPan},
    {8, 8, kNone},
    {10, 10, kNone},
}};

ToolCursor CursorForTool(int32_t tool_type) {
  for (const ToolRange& range : kToolCursors) {
    if (tool_type >= range.first && tool_type <= range.last) return range.cursor;
  }
  return kArrow;
}

}  // namespace

CAnnoCursorCenter::CAnnoCursorCenter(const CAnnoCanvasView* canvas_view, int32_t anno_mode)
    : canvas_view_(canvas_view), anno_mode_(anno_mode) {}

CAnnoCursorCenter::~CAnnoCursorCenter() { CachedCursor(kAnnoArrowCursorName, std::nullopt).set(); }

uint32_t CAnnoCursorCenter::SetIntrinsicAndVisible(int32_t tool_type) {
  const ToolCursor cursor = CursorForTool(tool_type);
  return LoadIntrinsicCursor(cursor.image, cursor.hot_spot);
}

uint32_t CAnnoCursorCenter::LoadIntrinsicCursor(const char* name, Point hot_spot) {
  if (name == nullptr) return 1;
  CachedCursor(name, hot_spot);
  intrinsic_name_ = name;
  return MakeIntrinsicVisible();
}

uint32_t CAnnoCursorCenter::MakeIntrinsicVisible() {
  if (!intrinsic_name_.has_value()) return 1;
  CachedCursor(*intrinsic_name_, std::nullopt).set();
  return 0;
}

void CAnnoCursorCenter::SetVisibleCursorToArrow(bool force) {
  const port::ui::Window* window = canvas_view_ != nullptr ? canvas_view_->window() : nullptr;
  if (!force && window != nullptr && window->is_key_window()) {
    MakeIntrinsicVisible();
    return;
  }
  CachedCursor(kAnnoArrowCursorName, std::nullopt).set();
}

const port::ui::Cursor& CAnnoCursorCenter::CachedCursor(const std::string& name,
                                                        std::optional<Point> hot_spot) {
  const std::string key = name.empty() ? std::string(kAnnoArrowCursorName) : name;
  const auto cached = cache_.find(key);
  if (cached != cache_.end()) return cached->second;
  std::optional<port::ui::Cursor> made;
  if (const std::optional<port::gfx::Image> image = AnnoImage(key); image.has_value()) {
    const Point spot = hot_spot.value_or(Point{image->width() * 0.5, image->height() * 0.5});
    made = port::ui::Cursor::create(*image, spot, key);
  }
  return cache_.emplace(key, made.value_or(port::ui::Cursor::arrow())).first->second;
}
