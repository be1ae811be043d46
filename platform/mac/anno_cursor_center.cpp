// The tool cursors by tool type, their hot spots, the switch between tool cursor and arrow, and
// the shape-editing cursors announced by notification.
#include "platform/mac/anno_cursor_center.h"

#include <array>
#include <atomic>
#include <charconv>

#include "platform/mac/anno_bundle_resources.h"
#include "platform/mac/anno_canvas_view.h"
#include "port/ui/window.h"

namespace {

using port::gfx::Point;

// Decides which cursor is shown and makes each cursor on first use. A tool type is looked up in a
// range table to give an image name and hot spot; the name is remembered as the tool cursor, and
// the cursor itself lives in a cache keyed by name. Shape-editing cursors take another path: an
// index is posted as a notification, turned back into a name by the observing centre and shown
// without touching the remembered name. Both paths end in AnnoSetVisualCursor, which raises a
// process-wide flag while the cursor changes.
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

// Both ends are inclusive, so a single tool type is written with first equal to last.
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
  // The ranges do not overlap, so their order does not matter. Type 15 falls in 11 to 24 and gives
  // the shape cursor; type 9 is in no range and gives the arrow; type 8 gives kNone, whose null
  // image means "change nothing".
  for (const ToolRange& range : kToolCursors) {
    if (tool_type >= range.first && tool_type <= range.last) return range.cursor;
  }
  return kArrow;
}

// Indexes 102 to 120 in order; null entries show the arrow.
constexpr std::array<const char*, 19> kShapeEditingCursors{{
    "anno_cursor_highlighter", "anno_cursor_pen", "anno_cursor_eraser", nullptr,
    "anno_cursor_rectangle", "anno_cursor_text", "anno_cursor_move", "anno_cursor_size_h",
    "anno_cursor_size_v", "anno_cursor_size_l", "anno_cursor_size_r", "anno_cursor_rotate",
    nullptr, nullptr, nullptr, nullptr, "anno_cursor_pan", "anno_cursor_paning",
    "anno_cursor_note",
}};
// Ties entry 0 of the table to index 102; a new entry in the middle would shift the indexes after
// it.
constexpr int64_t kFirstShapeEditingCursor = kAnnoCursorImageHighlighter;

// Main-thread values; atomics so that a stray call from elsewhere is no data race.
std::atomic<int64_t> g_last_posted_index{0};
std::atomic<bool> g_set_by_anno{false};

// The decimal index of the user info; 0 (the arrow) when it is missing or no integer.
int64_t IndexOf(const port::rt::UserInfo& user_info) {
  const auto found = user_info.find(kAnnoCursorImageIndexKey);
  if (found == user_info.end()) return 0;
  const std::string& text = found->second;
  int64_t index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // The whole text must be a number: "109" gives 109, while "109x", an empty text or a number too
  // large for 64 bits gives 0.
  return error == std::errc() && end == text.data() + text.size() ? index : 0;
}

}  // namespace

const char* AnnoCursorImageName(int64_t index) {
  if (index < kFirstShapeEditingCursor ||
      index >= kFirstShapeEditingCursor + static_cast<int64_t>(kShapeEditingCursors.size())) {
    return kAnnoArrowCursorName;
  }
  // Index 109 reads entry 7, "anno_cursor_size_h"; index 105 reads entry 3, which is null, and
  // falls back to the arrow.
  const char* name = kShapeEditingCursors[static_cast<size_t>(index - kFirstShapeEditingCursor)];
  return name != nullptr ? name : kAnnoArrowCursorName;
}

int64_t PostShapeEditingCursor(int64_t index) {
  // The test for 0 comes first, so 0 never reaches the exchange: after 108 and then 0, a second
  // 108 is still a repeat and is not posted. The exchange compares and stores in one step.
  if (index == 0 || g_last_posted_index.exchange(index) == index) return index;
  port::rt::NotificationCenter::default_center().post(
      kAnnoShapeEditingCursorNotification, nullptr,
      {{kAnnoCursorImageIndexKey, std::to_string(index)}});
  return index;
}

void ResetShapeEditingCursorForTesting() { g_last_posted_index = 0; }

void AnnoSetVisualCursor(const port::ui::Cursor* cursor) {
  if (cursor == nullptr) return;
  // The flag is true only during set(), so a watcher has to ask from within the change itself, not
  // later.
  g_set_by_anno = true;
  cursor->set();
  g_set_by_anno = false;
}

port::ui::Cursor AnnoVisualCursor() { return port::ui::Cursor::current(); }

bool AnnoIsCursorSetByAnno() { return g_set_by_anno; }

CAnnoCursorCenter::CAnnoCursorCenter(const CAnnoCanvasView* canvas_view, int32_t anno_mode)
    : canvas_view_(canvas_view), anno_mode_(anno_mode) {}

CAnnoCursorCenter::~CAnnoCursorCenter() {
  // The arrow comes from this object's own cache, which is still alive in the destructor body.
  // Removing the observer is essential, because its callback captures this.
  AnnoSetVisualCursor(&CachedCursor(kAnnoArrowCursorName, std::nullopt));
  port::rt::NotificationCenter::default_center().remove_all_for(this);
}

void CAnnoCursorCenter::ObserveShapeEditing() {
  // The last argument registers this object as the observer's owner, the key by which the
  // destructor's remove_all_for finds it.
  port::rt::NotificationCenter::default_center().add_observer(
      kAnnoShapeEditingCursorNotification, nullptr,
      [this](const port::rt::Notification& notification) {
        OnShapeEditingCursor(notification.user_info);
      },
      this);
}

void CAnnoCursorCenter::OnShapeEditingCursor(const port::rt::UserInfo& user_info) {
  AnnoSetVisualCursor(&CachedCursor(AnnoCursorImageName(IndexOf(user_info)), std::nullopt));
}

uint32_t CAnnoCursorCenter::SetIntrinsicAndVisible(int32_t tool_type) {
  const ToolCursor cursor = CursorForTool(tool_type);
  return LoadIntrinsicCursor(cursor.image, cursor.hot_spot);
}

uint32_t CAnnoCursorCenter::LoadIntrinsicCursor(const char* name, Point hot_spot) {
  if (name == nullptr) return 1;
  // Called for its effect on the cache: it stores the cursor with the tool's hot spot.
  // MakeIntrinsicVisible asks without one, and on a first request that would put the hot spot at
  // the image's centre.
  CachedCursor(name, hot_spot);
  intrinsic_name_ = name;
  return MakeIntrinsicVisible();
}

uint32_t CAnnoCursorCenter::MakeIntrinsicVisible() {
  if (!intrinsic_name_.has_value()) return 1;
  AnnoSetVisualCursor(&CachedCursor(*intrinsic_name_, std::nullopt));
  return 0;
}

void CAnnoCursorCenter::SetVisibleCursorToArrow(bool force) {
  const port::ui::Window* window = canvas_view_ != nullptr ? canvas_view_->window() : nullptr;
  // A missing view or window counts as not key and leads to the arrow. Before a tool is chosen, a
  // key window keeps whatever cursor is showing.
  if (!force && window != nullptr && window->is_key_window()) {
    MakeIntrinsicVisible();
    return;
  }
  AnnoSetVisualCursor(&CachedCursor(kAnnoArrowCursorName, std::nullopt));
}

const port::ui::Cursor& CAnnoCursorCenter::CachedCursor(const std::string& name,
                                                        std::optional<Point> hot_spot) {
  const std::string key = name.empty() ? std::string(kAnnoArrowCursorName) : name;
  const auto cached = cache_.find(key);
  // References into a std::map survive later insertions, so the returned cursor stays valid as
  // long as this object.
  if (cached != cache_.end()) return cached->second;
  std::optional<port::ui::Cursor> made;
  if (const std::optional<port::gfx::Image> image = AnnoImage(key); image.has_value()) {
    // For a 32 by 32 image without a given hot spot this is {16, 16}.
    const Point spot = hot_spot.value_or(Point{image->width() * 0.5, image->height() * 0.5});
    made = port::ui::Cursor::create(*image, spot, key);
  }
  // A missing image or a failed creation is cached too: the arrow is stored under the name, and
  // the resource is not tried again.
  return cache_.emplace(key, made.value_or(port::ui::Cursor::arrow())).first->second;
}
