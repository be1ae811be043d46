// CAnnoTextBoxImpl: runs, layout data, editing, selection, drawing through the host and the
// exchange with the whiteboard object.
#include "anno/text/anno_text_box_impl.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

#include "anno/text/anno_text_box_cmd.h"
#include "anno/text/anno_text_box_draw.h"
#include "anno/text/anno_text_box_units.h"
#include "platform/mac/anno_text_conversion.h"
#include "port/rt/clock.h"
#include "port/ui/pasteboard.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"

namespace {

// The values of the Windows messages WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP and
// WM_LBUTTONDBLCLK.
constexpr uint32_t kMouseMove = 0x200;
constexpr uint32_t kMouseDown = 0x201;
constexpr uint32_t kMouseUp = 0x202;
constexpr uint32_t kDoubleClick = 0x203;

// Windows virtual-key codes. The arrows must stay a contiguous range, since OnKeyDown tests them
// as kKeyLeft to kKeyDown.
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyShift = 16;
constexpr uint32_t kKeyControl = 17;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyUp = 38;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDown = 40;
constexpr uint32_t kKeyDelete = 46;

constexpr uint32_t kBlinkTimerMs = 15;
// The clock counts whole milliseconds, so with a strict comparison the caret keeps its state at
// 400 ms (400,000,000 ns) and flips at 401 ms.
constexpr int64_t kBlinkHalfPeriodNs = 400'999'999;
constexpr double kWeightTolerance = 0.000001;
constexpr int32_t kPanMargin = 24;
// The font record keeps the size in a uint8_t; a larger size has to be capped before it is
// narrowed.
constexpr uint32_t kMaxFontSize = 255;

// Must stay ascending: GetFontSizes promises that order, Construct takes the last entry as the
// starting size and LoadFromObject the first one for an object without a size.
constexpr auto kFontSizes = std::to_array<uint32_t>({8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28,
                                                      30, 32});

// Shared by all boxes, hence atomic. It is incremented before use, so the first run gets id 1.
std::atomic<uint32_t> g_run_counter{0};

// A point is packed with x in the low 32 bits and y in the high 32, both signed.
// 0xFFFFFFFF0000000A unpacks to x = 10, y = -1.
int32_t PointX(uint64_t point) { return static_cast<int32_t>(static_cast<uint32_t>(point)); }
int32_t PointY(uint64_t point) { return static_cast<int32_t>(static_cast<uint32_t>(point >> 32)); }

// A float's integer part when it fits an i32; none for what does not (and for NaN).
std::optional<int32_t> Int32Of(double v) {
  // The cast truncates towards zero, so -2147483648.9 still fits while -2147483649 does not. The
  // test is written as a negated range because NaN fails both comparisons; casting an
  // unrepresentable value would be undefined.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::nullopt;
  return static_cast<int32_t>(v);
}

bool SameRect(const tagAnnoRectF& a, const tagAnnoRectF& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool JoinsAfterF(uint32_t unit) { return unit == 'i' || unit == 'l'; }

// Tab to carriage return, and the space. WordAround relies on the space being here, because CharAt
// answers with a space outside the laid-out text.
bool IsSeparator(uint32_t unit) { return (unit >= 9 && unit <= 13) || unit == 32; }

bool IsLineEnd(uint32_t unit) { return unit == 13 || unit == 10; }

// Rectangles that merely share an edge do not overlap, so two lines stacked exactly on each other
// stay apart.
bool StrictlyOverlap(const tagAnnoRectF& a, const tagAnnoRectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The text area's shrink, as fractions of its width and height, by shape type.
struct ShapeInset {
  uint32_t shape_type;
  float left, top, right, bottom;
};
// SetBounds uses the first entry with the shape's type; a type that is not listed keeps the whole
// text area. For type 8 an area of 100 by 50 loses 30 on the left and right, 15 at the top and 10
// at the bottom.
constexpr auto kShapeInsets = std::to_array<ShapeInset>({
    {1, 0.05f, 0.05f, 0.05f, 0.05f},      {3, 0.146f, 0.146f, 0.146f, 0.146f},
    {4, 0.25f, 0.25f, 0.25f, 0.25f},      {8, 0.3f, 0.3f, 0.3f, 0.2f},
    {18, 0.3f, 0.3f, 0.3f, 0.2f},         {9, 0.3f, 0.2f, 0.3f, 0.3f},
    {11, 0.25f, 0.5f, 0.25f, 0.0f},       {12, 0.15f, 0.15f, 0.15f, 0.15f},
    {13, 0.15f, 0.15f, 0.15f, 0.15f},     {15, 0.15f, 0.15f, 0.15f, 0.15f},
    {16, 0.15f, 0.15f, 0.15f, 0.15f},     {17, 0.15f, 0.15f, 0.15f, 0.15f},
    {14, 0.15f, 0.3f, 0.15f, 0.3f},       {1000, 0.05f, 0.05f, 0.05f, 0.3f},
    {1001, 0.15f, 0.05f, 0.15f, 0.05f},   {1010, 0.15f, 0.05f, 0.15f, 0.05f},
    {1012, 0.15f, 0.05f, 0.15f, 0.05f},   {1002, 0.05f, 0.25f, 0.05f, 0.1f},
    {1003, 0.05f, 0.1f, 0.1f, 0.1f},      {1004, 0.1f, 0.1f, 0.1f, 0.1f},
    {1005, 0.05f, 0.05f, 0.05f, 0.25f},   {1006, 0.05f, 0.3f, 0.05f, 0.0f},
    {1007, 0.25f, 0.05f, 0.25f, 0.35f},   {1008, 0.1f, 0.2f, 0.2f, 0.2f},
    {1011, 0.25f, 0.05f, 0.25f, 0.05f},
});

// Attribute 39 from the box: vertical 0 and 2 kept, else 1; paragraph 1 and 2 kept, else 0.
uint32_t VerticalToObject(uint32_t v) { return v == 0 || v == 2 ? v : 1; }
int32_t ParagraphAlignmentOf(uint32_t v) { return v == 1 || v == 2 ? static_cast<int32_t>(v) : 0; }

// RGBA with red in the top byte to the descriptor's 0x00BBGGRR.
uint32_t ColorFromObject(uint32_t rgba) {
  // 0x11223344 has red 0x11, green 0x22 and blue 0x33 and becomes 0x00332211. The lowest byte,
  // 0x44, is dropped.
  const uint32_t r = (rgba >> 24) & 0xFF, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
  return r | (g << 8) | (b << 16);
}

}  // namespace

// The length is taken before the text is moved out of the parameter. The start is not set here:
// AppendRun or Restart gives the run its place in the text.
CAnnoTextRun AnnoNewTextRun(std::wstring text) {
  CAnnoTextRun run;
  run.id = ++g_run_counter;
  run.length = static_cast<uint32_t>(text.size());
  run.text = std::move(text);
  return run;
}

// ---- Construction ------------------------------------------------------------------------------

CAnnoTextBoxImpl::CAnnoTextBoxImpl(std::shared_ptr<CAnnoTextBoxObject> object)
    : CAnnoTextBoxImpl(std::move(object), true) {}

CAnnoTextBoxImpl::CAnnoTextBoxImpl(std::shared_ptr<CAnnoTextBoxObject> object, bool blink_timer)
    : object_(std::move(object)) {
  Construct(blink_timer);
}

// Sets the defaults first and loads the object last, so that the object's values win. Without an
// object, or with one that has no text face, the box keeps the one empty run, the largest listed
// size and the default face.
void CAnnoTextBoxImpl::Construct(bool blink_timer) {
  runs_.push_back(AnnoNewTextRun());
  blink_stamp_ns_ = port::rt::clock().now_ms() * 1'000'000;
  tagAnnoFontDescriptor& font = font_.MutableRecord();
  constexpr char16_t kFamily[] = u"Verdana";
  // The copy loop stops before the terminator and relies on this fill to end the name with a zero.
  std::fill(std::begin(font.face_name), std::end(font.face_name), 0);
  for (size_t i = 0; kFamily[i] != 0; ++i) font.face_name[i] = kFamily[i];
  font.size = static_cast<uint8_t>(kFontSizes.back());
  font.field12 = 0;
  font.field16 = 1.0f;
  if (blink_timer) {
    blink_timer_ = CreateAnnoTimer(kBlinkTimerMs);
    // The timer now holds a plain pointer to this box; StopCaretTimer has to clear it before the
    // box goes.
    blink_timer_->SetModule(this);
  }
  LoadFromObject();
}

// The timer is stopped before anything is torn down, so it has no module to call during
// destruction. A layout can only be freed through a device context, which the box reaches through
// its host's layer.
CAnnoTextBoxImpl::~CAnnoTextBoxImpl() {
  StopCaretTimer();
  if (host_ != nullptr && text_layout_ != nullptr) {
    CAnnoLayerDrawSession session(host_->GetLayer(kAnnoTextBoxLayerKind, kAnnoTextBoxLayerAny));
    AnnoDrawReleaseTextLayout(session, *this);
  }
}

void CAnnoTextBoxImpl::StopCaretTimer() {
  // Also makes a second call harmless, as the destructor calls this even if the timer was stopped
  // earlier.
  if (!blink_timer_) return;
  blink_timer_->ClearModule();
  blink_timer_.reset();
}

// ---- Plain state -------------------------------------------------------------------------------

void CAnnoTextBoxImpl::SetSelection(uint32_t start, int32_t length) {
  // Stored as given, without a check against the text. Edits can shorten the text under a
  // selection, so ClampedSelection, GetSelectionRects and DeleteRange do the bounding when the
  // range is used.
  selection_start_ = start;
  selection_length_ = length;
}

void CAnnoTextBoxImpl::GetSelection(uint32_t& start, int32_t& length) const {
  start = selection_start_;
  length = selection_length_;
}

void CAnnoTextBoxImpl::SetEditState(uint32_t state) {
  edit_state_ = state;
  if (state != kAnnoTextBoxEditing) SetSelection(0, 0);
}

// Places the copy right behind the existing text, which keeps the runs contiguous. Its start and
// length are recomputed, whatever the caller's run held. The raised revision marks the caret stops
// as older than the text.
void CAnnoTextBoxImpl::AppendRun(const CAnnoTextRun& run) {
  CAnnoTextRun copy = run;
  copy.start = TextLength();
  copy.length = static_cast<uint32_t>(copy.text.size());
  runs_.push_back(std::move(copy));
  ++text_revision_;
  needs_layout_ = true;
}

uint32_t CAnnoTextBoxImpl::TextLength() const {
  // Adds up the stored lengths, not the strings, so after a direct change to a run's text Restart
  // must run before this is asked. The sum is 64-bit and is capped instead of wrapping.
  uint64_t length = 0;
  for (const CAnnoTextRun& run : runs_) length += run.length;
  return static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
}

// Falls back to 0 when no run holds the index, which includes the position right after the last
// character. With runs at 0..2 and 3..4, index 3 gives run 1 and index 5 gives run 0, so a caller
// that reads text must still check the offset.
size_t CAnnoTextBoxImpl::RunIndexHolding(int64_t index) const {
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].start <= index && index < int64_t{runs_[i].start} + runs_[i].length) return i;
  }
  return 0;
}

// A run's own format wins over the box's. An index past the text reads the first run, by the
// fallback of RunIndexHolding.
const CAnnoParagraphFormat& CAnnoTextBoxImpl::GetParagraphFormatAt(uint32_t index) const {
  if (runs_.empty()) return paragraph_;
  const CAnnoTextRun& run = runs_[RunIndexHolding(index)];
  return run.paragraph ? *run.paragraph : paragraph_;
}

const CAnnoFontDescriptor& CAnnoTextBoxImpl::GetFontDescriptorAt(uint32_t index) const {
  if (runs_.empty()) return font_;
  const CAnnoTextRun& run = runs_[RunIndexHolding(index)];
  return run.font ? *run.font : font_;
}

void CAnnoTextBoxImpl::SetParagraphFormat(const CAnnoParagraphFormat& format) {
  paragraph_ = format;
}

std::vector<uint32_t> CAnnoTextBoxImpl::GetFontSizes() const {
  return {kFontSizes.begin(), kFontSizes.end()};
}

std::wstring CAnnoTextBoxImpl::GetPlainText() const {
  std::wstring text;
  for (const CAnnoTextRun& run : runs_) {
    // Each run added so far fitted, so the text is never longer than the limit here and the
    // unsigned difference cannot wrap. The dots are added on top of the limit and end the loop.
    const size_t room = kAnnoTextBoxPlainTextChars - text.size();
    if (run.text.size() <= room) {
      text += run.text;
      continue;
    }
    size_t take = room;
    // Never half of a surrogate pair: the layout refuses text that is not valid UTF-16.
    if (take > 0 && AnnoIsHighSurrogate(run.text[take - 1])) --take;
    text.append(run.text, 0, take);
    text += L"...";
    break;
  }
  return text;
}

tagAnnoRectF CAnnoTextBoxImpl::GetTextExtent() const {
  // Starts inverted so that the first rectangle replaces all four sides. Without rectangles the
  // result stays inverted, with left greater than right, which a caller can recognise as empty.
  tagAnnoRectF extent{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const tagAnnoRectF& r : char_rects_) {
    extent = {std::min(extent.left, r.left), std::min(extent.top, r.top),
              std::max(extent.right, r.right), std::max(extent.bottom, r.bottom)};
  }
  return extent;
}

// Takes half the difference of the two widths, cut to a whole number, and applies it to all four
// sides. Bounds of 100 by 40 at the origin with a text width of 80 give an inset of 10, hence 10,
// 10, 90, 30. A difference that does not fit an integer returns the bounds unchanged.
tagAnnoRectF CAnnoTextBoxImpl::GetCenteredTextRect() const {
  const double width = double{bounds_.right} - bounds_.left;
  const double text_width = double{text_rect_.right} - text_rect_.left;
  const std::optional<int32_t> d = Int32Of((width - text_width) * 0.5);
  if (!d) return bounds_;
  const auto f = static_cast<float>(*d);
  return {bounds_.left + f, bounds_.top + f, bounds_.right - f, bounds_.bottom - f};
}

bool CAnnoTextBoxImpl::IsOverflowing() const {
  const size_t n = char_rects_.size();
  if (n == 0) return false;
  if (n > kAnnoTextBoxMaxChars) return true;
  // From here on the text rectangle decides: one that ends below 3000 counts as fitting, whatever
  // the character rectangles say. Only the character limit above overrides this.
  if (text_rect_.bottom > 3000.0f) return false;
  // The first and last characters settle most overflows cheaply; the loop after them catches a
  // character in between that sticks out.
  if (text_rect_.top > char_rects_.front().top) return true;
  if (char_rects_.back().bottom > text_rect_.bottom) return true;
  for (size_t i = 0; i < n; ++i) {
    const tagAnnoRectF& r = char_rects_[i];
    if (r.bottom > text_rect_.bottom || r.bottom == text_rect_.top) return true;
    if (i >= 1 && text_rect_.top > r.top) return true;
  }
  // A trailing line break opens a line that has no glyph to measure, so its height is borrowed
  // from the second last character. With height 20 and a rectangle ending at 100, a second last
  // character ending at 70 leaves room for one break (90) but not for two (110).
  if (n < 3) return false;
  const std::wstring text = GetPlainText();
  const tagAnnoRectF& second_last = char_rects_[n - 2];
  const float height = second_last.bottom - second_last.top;
  if (text.size() >= 4 && IsLineEnd(text.back()) && IsLineEnd(text[text.size() - 2]) &&
      second_last.bottom + 2 * height > text_rect_.bottom) {
    return true;
  }
  return !text.empty() && second_last.bottom + height > text_rect_.bottom &&
         IsLineEnd(text.back());
}

// The previous handle is only overwritten, so whoever replaces it must have taken it first, as
// AnnoDrawReleaseTextLayout does. Empty text has no rectangles, so a layout for it clears the old
// ones here, which also marks the box as laid out.
void CAnnoTextBoxImpl::SetTextLayout(AnnoDCTextLayout* layout) {
  text_layout_ = layout;
  if (layout != nullptr && TextLength() == 0) SetCharRects({});
}

// Takes one rectangle per character and groups them into caret stops, the units the caret steps
// over and Backspace removes. A character joins the stop before it when it has no width or shares
// its whole-number left and top, as a combining mark does. Lefts of 0, 10, 10, 20 on one line give
// the stops {0,1}, {1,2}, {3,1}, written as first and count. The stops are contiguous and
// ascending, which StopHolding and the line moves rely on.
uint32_t CAnnoTextBoxImpl::SetCharRects(std::vector<tagAnnoRectF> rects) {
  char_rects_ = std::move(rects);
  needs_layout_ = false;
  // Records which text these stops describe; an edit raises text_revision_ and so makes them
  // outdated.
  laid_out_revision_ = text_revision_;
  caret_stops_.clear();
  const size_t n = char_rects_.size();
  if (n == 0) return 0;
  const std::wstring text = GetPlainText();
  // Reads 0 past the plain text, since the number of rectangles is not checked against it.
  const auto unit = [&](size_t i) -> uint32_t { return i < text.size() ? text[i] : 0; };
  uint32_t first = 0;
  uint32_t count = 0;
  float previous_left = char_rects_.front().left;
  float previous_top = char_rects_.front().top;
  size_t i = 0;
  while (i < n) {
    tagAnnoRectF& r = char_rects_[i];
    // A ligature the layout measured as one glyph: both letters on the one rectangle.
    if (i + 1 < n && unit(i) == 'f' && JoinsAfterF(unit(i + 1)) &&
        SameRect(r, char_rects_[i + 1])) {
      // The pending stop is closed first to keep the stops in order. Each letter then gets its own
      // stop and half the glyph: a rectangle from 10 to 30 becomes 10 to 20 and 20 to 30, so the
      // caret can stand between them.
      if (count > 0) caret_stops_.push_back({first, count});
      caret_stops_.push_back({static_cast<uint32_t>(i), 1});
      caret_stops_.push_back({static_cast<uint32_t>(i + 1), 1});
      const float middle = r.left + (r.right - r.left) / 2;
      r.right = middle;
      char_rects_[i + 1].left = middle;
      previous_left = middle;
      previous_top = char_rects_[i + 1].top;
      i += 2;
      first = static_cast<uint32_t>(i);
      // No stop is open after a ligature, so the next character starts a new one wherever it lies.
      count = 0;
      continue;
    }
    // A line break has no width and the first character after an empty line's break shares its
    // left edge, but neither belongs to the character before it: Backspace after a break must
    // not take the letter before it (or the break with the letter after it). CR LF stays one.
    const bool crlf = i > 0 && unit(i - 1) == '\r' && unit(i) == '\n';
    const bool at_break = !crlf && (IsLineEnd(unit(i)) || (i > 0 && IsLineEnd(unit(i - 1))));
    // A letter that starts a line below the one before it is a character of its own even on the
    // same left edge (a box so narrow that every letter wraps).
    if (at_break ||
        (r.right - r.left != 0 && (std::trunc(r.left) != std::trunc(previous_left) ||
                                   std::trunc(r.top) != std::trunc(previous_top)))) {
      // Nothing is open when the very first character is a line break or when a ligature has just
      // been closed.
      if (count > 0) caret_stops_.push_back({first, count});
      first = static_cast<uint32_t>(i);
      count = 0;
    }
    ++count;
    previous_left = r.left;
    previous_top = r.top;
    ++i;
  }
  if (count > 0) caret_stops_.push_back({first, count});
  return 0;
}

// Runs own separate font descriptors, so a change to the box's font alone would leave the runs
// with the old flags. The object is not touched here; callers write to it themselves.
void CAnnoTextBoxImpl::MirrorStyleFlags(uint32_t flags) {
  style_flags_ = flags;
  font_.MutableRecord().field24 = flags;
  for (CAnnoTextRun& run : runs_) {
    if (run.font) run.font->MutableRecord().field24 = flags;
  }
  needs_layout_ = true;
}

// The box keeps the weight as a double while the descriptors hold a float, so later comparisons
// with an object's weight are made on the float value.
void CAnnoTextBoxImpl::MirrorWeight(double weight) {
  weight_ = weight;
  const auto w = static_cast<float>(weight);
  font_.MutableRecord().field20 = w;
  for (CAnnoTextRun& run : runs_) {
    if (run.font) run.font->MutableRecord().field20 = w;
  }
  needs_layout_ = true;
}

// ---- Caret stops -------------------------------------------------------------------------------

int64_t CAnnoTextBoxImpl::StopHolding(int64_t index) const {
  // An index before the text counts as 0 and one past the stops as the last stop; -1 is returned
  // only when there are none. With the stops {0,1}, {1,2}, {3,1}, index 2 gives stop 1 and index 9
  // gives stop 2.
  if (caret_stops_.empty()) return -1;
  if (index < 0) index = 0;
  for (size_t k = 0; k < caret_stops_.size(); ++k) {
    const CaretStop& stop = caret_stops_[k];
    if (stop.first <= index && index < int64_t{stop.first} + stop.count) {
      return static_cast<int64_t>(k);
    }
  }
  return static_cast<int64_t>(caret_stops_.size()) - 1;
}

uint32_t CAnnoTextBoxImpl::CaretStopStart(int32_t index) const {
  const int64_t k = StopHolding(index);
  return k < 0 ? 0 : caret_stops_[static_cast<size_t>(k)].first;
}

// Since an index past the end answers for the last stop, start plus length is the way to get the
// position after the text. Both are 0 without stops.
uint32_t CAnnoTextBoxImpl::CaretStopLength(int32_t index) const {
  const int64_t k = StopHolding(index);
  return k < 0 ? 0 : caret_stops_[static_cast<size_t>(k)].count;
}

uint64_t CAnnoTextBoxImpl::GetLastCaretStop() const {
  if (caret_stops_.empty()) return 0;
  const CaretStop& last = caret_stops_.back();
  // The first index goes in the low 32 bits and the count in the high 32: {3,1} is packed as
  // 0x0000000100000003.
  return uint64_t{last.first} | (uint64_t{last.count} << 32);
}

bool CAnnoTextBoxImpl::IsLeftOfText(uint64_t point) const {
  return !char_rects_.empty() && PointX(point) < char_rects_.front().left;
}

bool CAnnoTextBoxImpl::IsRightOfText(uint64_t point) const {
  return !char_rects_.empty() && PointX(point) > char_rects_.back().right;
}

// Reads the text itself, so it also works before a layout exists. It gives 0 outside the text,
// which is not a surrogate, so the pair tests that look one unit ahead or behind need no bounds
// check.
uint32_t CAnnoTextBoxImpl::UnitAt(int64_t index) const {
  for (const CAnnoTextRun& run : runs_) {
    const int64_t offset = index - run.start;
    if (offset >= 0 && offset < static_cast<int64_t>(run.text.size())) {
      return static_cast<uint32_t>(run.text[static_cast<size_t>(offset)]) & 0xFFFF;
    }
  }
  return 0;
}

// Finds the whole character around an index. At or past the end of the text the count is 0, which
// tells Backspace and Delete that there is nothing to take.
void CAnnoTextBoxImpl::StopAt(int64_t index, uint32_t& start, uint32_t& count) const {
  if (index < 0) index = 0;
  if (index < static_cast<int64_t>(char_rects_.size()) && StopsAreCurrent()) {
    start = CaretStopStart(AnnoClampedInt32(index));
    count = CaretStopLength(AnnoClampedInt32(index));
    return;
  }
  // Not laid out yet (typed since the last layout, or past what was laid out): a character is
  // one unit, or the two of a surrogate pair.
  start = static_cast<uint32_t>(index);
  // With a letter at 0 and a surrogate pair at 1 and 2, index 1 and index 2 both give start 1 and
  // count 2, so neither half is left alone.
  count = index < TextLength() ? 1 : 0;
  if (count == 1 && AnnoIsHighSurrogate(UnitAt(index)) && AnnoIsLowSurrogate(UnitAt(index + 1))) {
    count = 2;
  } else if (count == 1 && AnnoIsLowSurrogate(UnitAt(index)) && index > 0 &&
             AnnoIsHighSurrogate(UnitAt(index - 1))) {
    start = static_cast<uint32_t>(index - 1);
    count = 2;
  }
}

// With the caret at 0 this asks for index -1, which StopAt treats as 0, so the caret stays.
uint32_t CAnnoTextBoxImpl::PrevCaretStop() const {
  uint32_t start = 0, count = 0;
  StopAt(int64_t{caret_} - 1, start, count);
  return start;
}

uint32_t CAnnoTextBoxImpl::NextCaretStop() const {
  // Past the laid-out characters the step is taken from the text; at the very end the count is 0
  // and the position does not change.
  if (caret_ >= char_rects_.size()) {
    uint32_t start = 0, count = 0;
    StopAt(caret_, start, count);
    return start + count;
  }
  const int64_t k = StopHolding(caret_);
  if (k < 0) return 0;
  const auto next = static_cast<size_t>(k) + 1;
  // A caret inside a stop moves to the next stop's first character. With {0,1}, {1,2}, {3,1},
  // positions 1 and 2 both go to 3, and 3 goes to 4, the end of the last stop.
  if (next < caret_stops_.size()) return caret_stops_[next].first;
  const CaretStop& stop = caret_stops_[static_cast<size_t>(k)];
  return stop.first + stop.count;
}

// ---- Hit testing and word and line moves -------------------------------------------------------

size_t CAnnoTextBoxImpl::NearestChar(double x, double y) const {
  // A point strictly inside a rectangle decides at once; otherwise the nearest centre wins, and a
  // tie goes to the earlier character. For rectangles 0 to 10 and 10 to 20 on one line, x = 10
  // lies in neither and is 5 from both centres, which gives 0. The result is also 0 without
  // rectangles, so callers check for that first.
  size_t best = 0;
  double best_distance = INFINITY;
  for (size_t i = 0; i < char_rects_.size(); ++i) {
    const tagAnnoRectF& r = char_rects_[i];
    if (r.left < x && x < r.right && r.top < y && y < r.bottom) return i;
    // Centres and distance truncated as whole numbers, kept in doubles so that no range is
    // lost to an integer conversion.
    const double cx = std::trunc((double{r.left} + r.right) / 2);
    const double cy = std::trunc((double{r.top} + r.bottom) / 2);
    const double distance = std::trunc(std::hypot(cx - x, cy - y));
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

// Returns a position between characters, so the result may be n, after the last one. For
// rectangles 0 to 10, 10 to 20 and 20 to 30, x = 8 is nearer to the next centre (15 - 8 = 7) than
// to its own left edge (8) and gives 1, while x = 7 gives 0.
uint32_t CAnnoTextBoxImpl::HitTest(uint64_t point) const {
  const size_t n = char_rects_.size();
  if (n == 0) return 0;
  const double x = PointX(point);
  const double y = PointY(point);
  const tagAnnoRectF& last = char_rects_.back();
  size_t i = 0;
  double reference = 0;
  // A point below the last line, or to the right of its last character, belongs to the end of the
  // text, even if a character further up is nearer. Overflowing text skips this and goes by
  // distance.
  if ((y > last.bottom || (y > last.top && x > last.right)) && !IsOverflowing()) {
    i = n - 1;
  } else {
    i = NearestChar(x, y);
    reference = char_rects_[i].left;
  }
  double m = 0;
  if (i + 1 < n) {
    m = std::trunc((double{char_rects_[i + 1].left} + char_rects_[i + 1].right) / 2);
  }
  return static_cast<uint32_t>(m - x < x - reference ? i + 1 : i);
}

uint32_t CAnnoTextBoxImpl::CharAt(int64_t index) const {
  // Bounded by the laid-out characters, because the word moves index rectangles with the same
  // number.
  if (index < 0 || index >= static_cast<int64_t>(char_rects_.size()) || runs_.empty()) return ' ';
  const CAnnoTextRun& run = runs_[RunIndexHolding(index)];
  const int64_t offset = index - run.start;
  // Needed because RunIndexHolding answers 0 for an index no run holds, for example when the
  // layout is older than the text.
  if (offset < 0 || offset >= static_cast<int64_t>(run.text.size())) return ' ';
  return run.text[static_cast<size_t>(offset)];
}

// Widens from the index to the separators on both sides; the spaces CharAt reports at -1 and past
// the end stop both loops. In "ab cd" index 3 gives start 3 and length 2. On a separator both
// loops stop at once and the length is -1, so start + length is the index itself.
void CAnnoTextBoxImpl::WordAround(int64_t index, int64_t& start, int64_t& length) const {
  int64_t left = index;
  while (!IsSeparator(CharAt(left))) --left;
  int64_t right = index;
  while (!IsSeparator(CharAt(right))) ++right;
  start = left + 1;
  length = right - start;
}

// Goes to just after the separator that follows the word: in "ab cd" from 0 the word ends at 2 and
// the caret lands on 3, before the c. The last word leads to the end of the text.
uint32_t CAnnoTextBoxImpl::WordRight() const {
  const int64_t n = static_cast<int64_t>(char_rects_.size());
  const int64_t j = int64_t{CaretStopStart(AnnoClampedInt32(caret_))} + CaretStopLength(AnnoClampedInt32(caret_));
  if (j >= n) return static_cast<uint32_t>(n);
  const tagAnnoRectF& r = char_rects_[static_cast<size_t>(j)];
  int64_t start = 0, length = 0;
  WordAround(static_cast<int64_t>(NearestChar(r.left, (double{r.top} + r.bottom) / 2)), start,
             length);
  const int64_t end = start + length;
  if (end >= n) return static_cast<uint32_t>(n);
  return static_cast<uint32_t>(std::min(end + 1, n));
}

uint32_t CAnnoTextBoxImpl::WordLeft() const {
  const int64_t n = static_cast<int64_t>(char_rects_.size());
  if (n == 0) return 0;
  int64_t i = CaretStopStart(AnnoClampedInt32(caret_));
  if (i > n) return static_cast<uint32_t>(n);
  // At the end there is no rectangle to start from, so the search steps back by the last
  // character's length.
  if (i == n) i -= CaretStopLength(AnnoClampedInt32(int64_t{caret_} - 1));
  if (i < 0 || i >= n) return 0;
  const tagAnnoRectF& r = char_rects_[static_cast<size_t>(i)];
  int64_t start = 0, length = 0;
  WordAround(static_cast<int64_t>(NearestChar(r.left, (double{r.top} + r.bottom) / 2)), start,
             length);
  // Stops in front of the separator before the word: from the end of "ab cd" the word starts at 3
  // and the caret goes to 2. A word at the start of the text leads to 0.
  return start - 1 <= 0 ? 0 : static_cast<uint32_t>(std::min(start - 1, n));
}

// Stops are in text order, so the search runs from the top and ends at the first one on the
// caret's own line; tops within 1 of each other count as the same line. Among the lines above, the
// nearest left top corner wins. From left 10, top 20, the corner (10, 0) at distance 20 beats (0,
// 0) at about 22.4. On the first line there is no candidate and the caret stays.
uint32_t CAnnoTextBoxImpl::LineUp() const {
  const size_t n = char_rects_.size();
  if (n == 0) return caret_;
  // A caret after the last character has no rectangle of its own and borrows the last one.
  const tagAnnoRectF& r = char_rects_[std::min<size_t>(caret_, n - 1)];
  const double line_top = std::trunc(r.top);
  std::optional<uint32_t> best;
  double best_distance = 2147483647.0;
  for (const CaretStop& stop : caret_stops_) {
    if (stop.first >= n) break;
    const tagAnnoRectF& f = char_rects_[stop.first];
    if (std::fabs(std::trunc(f.top) - line_top) <= 1) break;
    const double distance = std::hypot(double{f.left} - r.left, double{f.top} - r.top);
    if (distance < best_distance) {
      best_distance = distance;
      best = stop.first;
    }
  }
  return best.value_or(caret_);
}

// The counterpart of LineUp, comparing bottoms instead of tops. It starts behind the caret, skips
// the rest of the current line and looks at all later stops; the distance makes the next line win
// over those further down.
uint32_t CAnnoTextBoxImpl::LineDown() const {
  const size_t n = char_rects_.size();
  if (caret_ >= n) return caret_;
  const tagAnnoRectF& r = char_rects_[caret_];
  const int64_t from = StopHolding(int64_t{caret_} + 1);
  if (from < 0) return caret_;
  std::optional<uint32_t> best;
  double best_distance = INFINITY;
  for (size_t k = static_cast<size_t>(from); k < caret_stops_.size(); ++k) {
    const uint32_t first = caret_stops_[k].first;
    if (first >= n) break;
    const tagAnnoRectF& f = char_rects_[first];
    if (std::fabs(std::trunc(f.bottom) - std::trunc(r.bottom)) < 2) continue;
    const double distance = std::hypot(double{f.left} - r.left, double{f.bottom} - r.bottom);
    if (distance < best_distance) {
      best_distance = distance;
      best = first;
    }
  }
  return best.value_or(caret_);
}

uint32_t CAnnoTextBoxImpl::LineStart() const {
  const size_t n = char_rects_.size();
  if (n == 0) return 0;
  if (caret_ >= n) return static_cast<uint32_t>(n - 1);
  const double top = std::trunc(char_rects_[caret_].top);
  for (size_t i = 0; i < n; ++i) {
    if (std::trunc(char_rects_[i].top) == top) return static_cast<uint32_t>(i);
  }
  return caret_;
}

// Gives the index of the last character on the caret's line, not the position after it: tops of 0,
// 0, 20 with the caret at 0 give 1. The line ends where a character first lies lower, and the last
// line ends with the text.
uint32_t CAnnoTextBoxImpl::LineEnd() const {
  const size_t n = char_rects_.size();
  if (n == 0) return 0;
  if (caret_ >= n) return static_cast<uint32_t>(n - 1);
  const double top = std::trunc(char_rects_[caret_].top);
  for (size_t i = 0; i < n; ++i) {
    if (std::trunc(char_rects_[i].top) > top) return i == 0 ? 0 : static_cast<uint32_t>(i - 1);
  }
  return static_cast<uint32_t>(n - 1);
}

// ---- Selection rectangles ----------------------------------------------------------------------

void CAnnoTextBoxImpl::GetSelectionRects(std::vector<tagAnnoRectF>& rects) const {
  rects.clear();
  const size_t n = char_rects_.size();
  if (selection_length_ < 1 || selection_start_ >= n) return;
  const size_t begin = selection_start_;
  // The length is at least 1 here, so the widening cast is exact; the end is cut to what has been
  // laid out.
  const size_t end = std::min<size_t>(n, size_t{selection_start_} + selection_length_);
  const tagAnnoRectF& first = char_rects_[begin];
  const bool whole = begin == 0 && end == n;
  const auto emit = [&rects](const tagAnnoRectF& pending) {
    // A combining mark has the left edge of its letter and therefore closes the pending rectangle
    // too early. The pieces overlap, so they are merged into the last rectangle here instead of
    // being filled twice.
    if (!rects.empty() && StrictlyOverlap(rects.back(), pending) &&
        rects.back().bottom != pending.top) {
      rects.back().right = std::max(rects.back().right, pending.right);
      return;
    }
    rects.push_back(pending);
  };
  // Each pending rectangle covers one line and gets its right edge only when the line is closed.
  // When everything is selected with alignment 0, the first one starts at the text rectangle's
  // edge instead of the first glyph.
  tagAnnoRectF pending{whole && paragraph_.Record().alignment == 0 ? text_rect_.left : first.left,
                       first.top, 0, first.bottom};
  float previous_left = -2147483648.0f;
  float previous_right = 0;
  for (size_t k = begin; k < end; ++k) {
    const tagAnnoRectF& c = char_rects_[k];
    // A left edge that does not advance means a new line: lefts of 0, 10, 0 close the first line
    // at the third character, using the right edge of the second.
    if (c.left <= previous_left) {
      pending.right = previous_right;
      emit(pending);
      pending = {c.left, c.top, 0, c.bottom};
    }
    previous_left = c.left;
    previous_right = c.right;
  }
  pending.right = char_rects_[end - 1].right;
  emit(pending);
  // A selection that runs on into the next line is filled to the right edge of the text rectangle,
  // and the next line from its left edge. The first line's left and the last line's right keep the
  // ends of the selection.
  for (size_t k = 0; k + 1 < rects.size(); ++k) {
    if (std::fabs(rects[k].top - rects[k + 1].top) > 0.001f) {
      rects[k].right = text_rect_.right;
      rects[k + 1].left = text_rect_.left;
    }
  }
}

// ---- Run editing -------------------------------------------------------------------------------

uint32_t CAnnoTextBoxImpl::OffPairMiddle(uint32_t index) const {
  // Inserting or cutting between the halves of a pair would leave invalid UTF-16. For a pair at 1
  // and 2, position 2 becomes 1 and other positions stay as they are.
  if (index > 0 && AnnoIsLowSurrogate(UnitAt(index)) && AnnoIsHighSurrogate(UnitAt(index - 1))) {
    return index - 1;
  }
  return index;
}

// Has to follow every change to a run's text: it rebuilds lengths and starts so that the runs are
// contiguous from 0, and raises the revision so that caret stops of the older text are no longer
// used. Caret, selection and needs_layout_ are left to the caller.
void CAnnoTextBoxImpl::Restart() {
  ++text_revision_;
  uint32_t start = 0;
  for (CAnnoTextRun& run : runs_) {
    run.length = static_cast<uint32_t>(run.text.size());
    run.start = start;
    start += run.length;
  }
}

size_t CAnnoTextBoxImpl::RunForInsert(uint32_t position) {
  if (runs_.empty()) {
    runs_.push_back(AnnoNewTextRun());
    return 0;
  }
  // Looks for the run of the character before the position, so text typed at a border continues
  // the earlier run and takes its font. With runs at 0..2 and 3..4, position 3 goes to the first
  // run.
  const int64_t before = int64_t{position} - 1;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].start <= before && before < int64_t{runs_[i].start} + runs_[i].length) return i;
  }
  return before == static_cast<int64_t>(char_rects_.size()) ? runs_.size() - 1 : 0;
}

void CAnnoTextBoxImpl::InsertChar(uint32_t unit, uint32_t position) {
  // Repeats the clamping of InsertString on the text before it grows, to know where the unit
  // really goes. Position 5 in a text of 3 inserts at 3 and leaves the caret at 4; the insert
  // command reads the place back from that caret.
  const uint32_t at = OffPairMiddle(std::min(position, TextLength()));
  InsertString(std::wstring(1, static_cast<wchar_t>(unit)), position);
  caret_ = at + 1;
}

// Does not move the caret past the new text; callers set it afterwards. Only a position beyond the
// end changes it, to the old end of the text.
void CAnnoTextBoxImpl::InsertString(const std::wstring& text, uint32_t position) {
  const uint32_t length = TextLength();
  if (position > length) {
    caret_ = length;
    position = length;
  }
  // A command redone after later edits may name a place inside a pair that came since.
  position = OffPairMiddle(position);
  CAnnoTextRun& run = runs_[RunForInsert(position)];
  // A fallback run need not hold the position, so the offset is limited to the run on both sides.
  const size_t at = std::min<size_t>(run.text.size(), position >= run.start ? position - run.start : 0);
  run.text.insert(at, text);
  Restart();
  needs_layout_ = true;
}

std::wstring CAnnoTextBoxImpl::RunPiece(const CAnnoTextRun& run, uint32_t q,
                                        uint32_t count) const {
  // Stops count characters of the whole text: move to the text's index and back.
  const uint64_t index = uint64_t{run.start} + q;
  int64_t from = q;
  if (index < char_rects_.size() && StopsAreCurrent()) {
    from = int64_t{CaretStopStart(static_cast<int32_t>(index))} - run.start;
  }
  // With this check substr cannot throw, and substr itself cuts the count at the end of the run.
  if (from < 0 || from > static_cast<int64_t>(run.text.size())) return {};
  return run.text.substr(static_cast<size_t>(from), count);
}

// Returns what was taken as runs of its own, in text order, so that a command can join them for
// its undo. The range is first cut to the text; afterwards the selection is empty and the caret
// stands where the range began.
std::vector<CAnnoTextRun> CAnnoTextBoxImpl::DeleteRange(uint32_t start, uint32_t length) {
  const uint32_t text_length = TextLength();
  start = std::min(start, text_length);
  length = std::min(length, text_length - start);
  // Whole characters only: a selection made from an older layout, or a command redone after
  // later edits, may end inside a surrogate pair.
  if (length > 0) {
    // The end is computed before start moves. With a pair at 1 and 2, a request for unit 2 alone
    // becomes start 1 and length 2; a range that ends after unit 1 is extended by one instead.
    const uint32_t end = start + length;
    start = OffPairMiddle(start);
    length = (end < text_length && OffPairMiddle(end) != end ? end + 1 : end) - start;
  }
  std::vector<CAnnoTextRun> removed;
  // Taking everything leaves one fresh run without a font or paragraph of its own, so the box's
  // own apply again. Empty text also ends here, since both lengths are 0.
  if ((runs_.empty() && length == 0) || (start == 0 && length == text_length)) {
    removed = runs_;
    runs_.clear();
    runs_.push_back(AnnoNewTextRun());
    ++text_revision_;
    SetSelection(0, 0);
    caret_ = 0;
    needs_layout_ = true;
    return removed;
  }
  if (length > 0) {
    const uint64_t end = uint64_t{start} + length;
    std::vector<CAnnoTextRun> kept;
    for (CAnnoTextRun& run : runs_) {
      if (run.text.empty()) continue;
      const uint64_t s = run.start;
      const uint64_t e = s + run.text.size();
      // Runs outside the range move over unchanged.
      if (e <= start || s >= end) {
        kept.push_back(std::move(run));
        continue;
      }
      // Each piece gets its own copy of the font; a shared descriptor would let a later change to
      // one run reach the other.
      const auto cut = [&](uint64_t from, uint64_t to) {
        CAnnoTextRun piece = AnnoNewTextRun(
            RunPiece(run, static_cast<uint32_t>(from - s), static_cast<uint32_t>(to - from)));
        if (run.font) piece.font = std::make_shared<CAnnoFontDescriptor>(*run.font);
        return piece;
      };
      // The head is cut while the run still has its full text, before the branches below overwrite
      // it. Deleting 3 to 6 from a run of 0 to 10 keeps 0 to 3 as a new run, removes 3 to 6 as
      // another, and leaves 6 to 10 in the run itself.
      if (s < start) kept.push_back(cut(s, start));
      const uint64_t middle_end = std::min(e, end);
      if (e > end) {
        // The run itself keeps its tail; its middle goes as a new run.
        removed.push_back(cut(std::max(s, uint64_t{start}), middle_end));
        run.text = RunPiece(run, static_cast<uint32_t>(end - s), static_cast<uint32_t>(e - end));
        kept.push_back(std::move(run));
      } else {
        run.text = RunPiece(run, static_cast<uint32_t>(std::max(s, uint64_t{start}) - s),
                            static_cast<uint32_t>(middle_end - std::max(s, uint64_t{start})));
        removed.push_back(std::move(run));
      }
    }
    runs_ = std::move(kept);
    if (runs_.empty()) runs_.push_back(AnnoNewTextRun());
    // Comes only after the loop, because RunPiece needs the old starts and the caret stops of the
    // text before the cut.
    Restart();
    // Restart sees only the runs that stayed, so the removed ones get their lengths here.
    for (CAnnoTextRun& run : removed) run.length = static_cast<uint32_t>(run.text.size());
  }
  SetSelection(0, 0);
  caret_ = start;
  needs_layout_ = true;
  return removed;
}

// The undo of a typed unit. False means that more than this unit went, so the command cannot be
// redone; true also covers the cases in which nothing was removed.
bool CAnnoTextBoxImpl::RemoveTypedChar(uint32_t unit, uint32_t position) {
  const uint32_t length = TextLength();
  if (position > length) {
    caret_ = length;
    position = length;
  }
  size_t k = RunForInsert(position);
  // Undoing later edits puts their text back without their run boundaries: the typed unit may
  // now start the next run.
  if (position >= int64_t{runs_[k].start} + runs_[k].text.size()) {
    for (size_t j = 0; j < runs_.size(); ++j) {
      if (runs_[j].start <= position && position < int64_t{runs_[j].start} + runs_[j].text.size()) {
        k = j;
        break;
      }
    }
  }
  CAnnoTextRun& run = runs_[k];
  int64_t i = int64_t{position} - run.start;
  int64_t count = 1;
  bool joined = false;
  if (position < char_rects_.size() && StopsAreCurrent()) {
    // If a letter at 0 and a mark typed at 1 share a stop, undoing the mark finds start 0 and
    // count 2, removes both and returns false.
    i = int64_t{CaretStopStart(static_cast<int32_t>(position))} - run.start;
    count = CaretStopLength(static_cast<int32_t>(position));
    joined = count >= 2;
  }
  caret_ = position;
  if (i < 0 || i >= static_cast<int64_t>(run.text.size())) return true;
  // Later edits may have put another character here; it is left alone.
  if (count == 1 && run.text[static_cast<size_t>(i)] != static_cast<wchar_t>(unit)) return true;
  count = std::min<int64_t>(count, static_cast<int64_t>(run.text.size()) - i);
  run.text.erase(static_cast<size_t>(i), static_cast<size_t>(count));
  Restart();
  // The stop taken may have begun before the position (a mark typed after its letter).
  caret_ = std::min(caret_, TextLength());
  needs_layout_ = true;
  return !joined;
}

// Applies the command first and then records it. The redo list is not cleared, so a command can be
// redone after other edits; that is why the commands correct their positions when they are
// applied.
void CAnnoTextBoxImpl::Execute(std::shared_ptr<CAnnoTextBoxCmd> command) {
  command->Apply(*this);
  undo_.push_back(std::move(command));
}

void CAnnoTextBoxImpl::Undo() {
  if (undo_.empty()) return;
  std::shared_ptr<CAnnoTextBoxCmd> command = std::move(undo_.back());
  undo_.pop_back();
  command->Revert(*this);
  // Asked only after the revert, because reverting is what can make an insert command not
  // redoable.
  if (command->IsRedoable()) redo_.push_back(std::move(command));
}

void CAnnoTextBoxImpl::Redo() {
  if (redo_.empty()) return;
  std::shared_ptr<CAnnoTextBoxCmd> command = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(command);
  command->Apply(*this);
}

// The usable part of the selection: in a text of 5, start 3 with length 10 becomes 3 and 2. A
// length below 1 means no selection.
void CAnnoTextBoxImpl::ClampedSelection(uint32_t& start, uint32_t& length) const {
  const uint32_t text_length = TextLength();
  start = std::min(selection_start_, text_length);
  length = selection_length_ < 1
               ? 0
               : std::min(static_cast<uint32_t>(selection_length_), text_length - start);
}

void CAnnoTextBoxImpl::DeleteSelection() {
  uint32_t start = 0, length = 0;
  ClampedSelection(start, length);
  if (length == 0) {
    SetSelection(0, 0);
    return;
  }
  Execute(std::make_shared<CAnnoTextBoxDeleteCmd>(start, length));
}

// ---- Keys --------------------------------------------------------------------------------------

uint32_t CAnnoTextBoxImpl::OnKeyChar(uint32_t key) {
  // Characters arrive here, and arrows and Delete in OnKeyDown. Backspace is tested before
  // Control, so it deletes with Control held too. The object gets the new text after each
  // character handled.
  if (edit_state_ != kAnnoTextBoxEditing) return 0;
  needs_layout_ = true;
  if (key == kKeyBackspace) {
    Backspace();
  } else if (control_down_) {
    OnShortcut(key);
  } else {
    TypeUnits(AnnoTypedUnits(key));
  }
  SyncTextToObject();
  return 0;
}

void CAnnoTextBoxImpl::Backspace() {
  uint32_t start = 0, length = 0;
  ClampedSelection(start, length);
  if (length >= 1) {
    DeleteSelection();
    return;
  }
  if (caret_ == 0) {
    // With nothing before the caret, Backspace removes the paragraph's bullet. This is not a
    // command, so Undo does not bring the bullet back.
    CAnnoParagraphFormat format = paragraph_;
    format.SetBulletFormat(nullptr);
    SetParagraphFormat(format);
    return;
  }
  uint32_t stop_start = 0, stop_length = 0;
  // StopAt also works for characters typed since the last layout, and it returns the whole stop,
  // so a letter goes together with its mark.
  StopAt(int64_t{caret_} - 1, stop_start, stop_length);
  if (stop_length == 0) return;
  SetSelection(stop_start, static_cast<int32_t>(stop_length));
  Execute(std::make_shared<CAnnoTextBoxDeleteCmd>(stop_start, stop_length));
}

void CAnnoTextBoxImpl::TypeUnits(const std::wstring& units) {
  if (units.empty()) return;  // a control character: nothing to type, the selection stays
  uint32_t start = 0, length = 0;
  ClampedSelection(start, length);
  // The deletion is a command of its own: undoing a character typed over a selection takes two
  // steps, while a paste over one takes a single step.
  if (length >= 1) DeleteSelection();
  // Checked after the selection has gone, so a full box still accepts a character typed over a
  // selected one.
  if (uint64_t{TextLength()} + units.size() > kAnnoTextBoxMaxChars) return;
  // One unit goes in as a typed character. Several, such as a surrogate pair, share one paste
  // command, so a single undo takes them together.
  if (units.size() == 1) {
    Execute(std::make_shared<CAnnoTextBoxInsertCmd>(units[0], caret_));
  } else {
    Execute(std::make_shared<CAnnoTextBoxPasteCmd>(units));
  }
  caret_ = std::min(caret_, kAnnoTextBoxMaxChars);
}

void CAnnoTextBoxImpl::OnShortcut(uint32_t key) {
  switch (key) {
    // With Control held, a key may come as the letter or as its control character, which is the
    // letter's place in the alphabet: a is 1, c is 3, v is 22.
    case 1: case 'a': SetSelection(0, static_cast<int32_t>(TextLength())); break;
    case 2: case 'b': ToggleBold(); break;
    case 3: case 'c': Copy(); break;
    case 9: case 'i': ToggleStyle(kAnnoTextBoxStyleItalic); break;
    case 21: case 'u': ToggleStyle(kAnnoTextBoxStyleUnderline); break;
    case 22: case 'v': Paste(); break;
    // The copy has to come first, because deleting clears the selection it reads.
    case 24: case 'x': Copy(); DeleteSelection(); break;
    case 25: case 'y': Redo(); break;
    case 26: case 'z': Undo(); break;
    default: break;
  }
}

void CAnnoTextBoxImpl::ToggleBold() {
  if (!object_) return;
  // Bold is whatever the font system draws bold, not one exact weight: a box loaded with weight
  // 0.0 (an object's default) is regular and must turn bold.
  if (weight_ < kAnnoTextBoxBoldWeight) {
    MirrorStyleFlags(style_flags_ | kAnnoTextBoxStyleBold);
    MirrorWeight(kAnnoTextBoxBoldWeight);
  } else {
    MirrorStyleFlags(style_flags_ & ~kAnnoTextBoxStyleBold);
    MirrorWeight(kAnnoTextBoxRegularWeight);
  }
  object_->SetStyleFlags(object_->GetStyleFlags() ^ kAnnoTextBoxStyleBold);
  // Sent last, when the box and the object both hold the new style.
  TellHostStyle();
}

void CAnnoTextBoxImpl::ToggleStyle(uint32_t bit) {
  if (!object_) return;
  // The exclusive or flips this one bit and leaves the others as they are.
  MirrorStyleFlags(style_flags_ ^ bit);
  object_->SetStyleFlags(object_->GetStyleFlags() ^ bit);
  TellHostStyle();
}

void CAnnoTextBoxImpl::TellHostStyle() {
  if (!object_ || host_ == nullptr) return;
  uint8_t result = 0;
  host_->Notify(kAnnoTextBoxNotifyStyle, &object_, &result);
}

void CAnnoTextBoxImpl::Copy() const {
  uint32_t start = 0, length = 0;
  ClampedSelection(start, length);
  if (length == 0) return;
  std::wstring text;
  // Joined from the runs and not taken from GetPlainText, which would cut a long text and add
  // dots.
  for (const CAnnoTextRun& run : runs_) text += run.text;
  port::ui::Pasteboard& pasteboard = port::ui::Pasteboard::general();
  pasteboard.declare_types({port::ui::kStringPboardType}, this);
  pasteboard.set_string(Utf16UnitsToUtf8(text.substr(start, length)),
                        port::ui::kStringPboardType);
}

void CAnnoTextBoxImpl::Paste() {
  const std::optional<std::string> utf8 =
      port::ui::Pasteboard::general().string_for_type(port::ui::kStringPboardType);
  if (!utf8) return;
  uint32_t start = 0, length = 0;
  ClampedSelection(start, length);
  // The selection is about to be replaced, so its length counts as free: a text at the limit with
  // 5 characters selected has room for 5. The inner minimum keeps the subtraction from wrapping
  // when the text is over the limit.
  const uint32_t room = kAnnoTextBoxMaxChars - std::min(kAnnoTextBoxMaxChars, TextLength() - length);
  const std::wstring units = AnnoPastedUnits(*utf8, room);
  if (units.empty()) return;
  // The paste command reads the selection from the box, so the clamped values are written back for
  // it.
  SetSelection(start, static_cast<int32_t>(length));
  Execute(std::make_shared<CAnnoTextBoxPasteCmd>(units));
}

uint32_t CAnnoTextBoxImpl::OnKeyDown(uint32_t key, uint32_t flags) {
  if (edit_state_ != kAnnoTextBoxEditing) return 0;
  // The lowest flag bit tells a press from a release. Releases matter only for Shift and Control,
  // whose state is tracked.
  const bool down = (flags & 1) != 0;
  if (!down && key != kKeyShift && key != kKeyControl) return 0;
  if (key == kKeyShift) {
    shift_down_ = down;
    return 0;
  }
  if (key == kKeyControl) {
    // After SetControlPressed has been called once, that caller owns the state and key messages no
    // longer change it.
    if (!control_external_) control_down_ = down;
    return 0;
  }
  if (key >= kKeyLeft && key <= kKeyDown) {
    if (shift_down_) {
      OnShiftArrow(key);
    } else {
      OnArrow(key);
    }
    // Makes the caret show at once and restarts its blinking.
    caret_moved_ = true;
    return 0;
  }
  if (key != kKeyDelete) return 0;
  uint32_t start = 0, length = 0;
  ClampedSelection(start, length);
  if (length >= 1) {
    DeleteSelection();
  } else if (caret_ < TextLength()) {
    uint32_t stop_start = 0, stop_length = 0;
    StopAt(caret_, stop_start, stop_length);
    if (stop_length > 0) {
      Execute(std::make_shared<CAnnoTextBoxDeleteCmd>(stop_start, stop_length));
    }
  }
  needs_layout_ = true;
  SyncTextToObject();
  return 0;
}

void CAnnoTextBoxImpl::OnArrow(uint32_t key) {
  if (control_down_) {
    switch (key) {
      case kKeyLeft: caret_ = WordLeft(); break;
      case kKeyRight: caret_ = WordRight(); break;
      case kKeyUp: caret_ = LineUp(); break;
      default: caret_ = LineDown(); break;
    }
    // Moves read the last layout, which may hold more characters than the text now has.
    caret_ = std::min(caret_, TextLength());
    return;
  }
  const uint32_t length = TextLength();
  switch (key) {
    case kKeyLeft: {
      const uint32_t to = PrevCaretStop();
      if (to <= length) caret_ = to;
      break;
    }
    case kKeyRight: {
      const uint32_t to = NextCaretStop();
      // The stop may come from a layout that held more characters; a target past the text is
      // ignored and the caret stays.
      if (to <= length) caret_ = to;
      break;
    }
    case kKeyUp: caret_ = LineUp(); break;
    default: caret_ = LineDown(); break;
  }
  caret_ = std::min(caret_, TextLength());
  SetSelection(0, 0);
}

void CAnnoTextBoxImpl::OnShiftArrow(uint32_t key) {
  const int64_t q = caret_;
  const int64_t s = selection_start_;
  const int64_t l = selection_length_;
  // Positions are widened to whole stops through these helpers, so a selection does not split a
  // letter from its mark.
  const auto start_of = [this](int64_t i) -> int64_t { return CaretStopStart(AnnoClampedInt32(i)); };
  const auto count_of = [this](int64_t i) -> int64_t { return CaretStopLength(AnnoClampedInt32(i)); };
  const auto select = [this](int64_t from, int64_t to) {
    SetSelection(static_cast<uint32_t>(std::max<int64_t>(0, from)), AnnoClampedInt32(to - from));
  };
  const int64_t last_end =
      caret_stops_.empty() ? 0 : int64_t{caret_stops_.back().first} + caret_stops_.back().count;
  const auto set_caret = [this](int64_t c) {
    caret_ = static_cast<uint32_t>(std::clamp<int64_t>(c, 0, TextLength()));
  };
  switch (key) {
    case kKeyLeft:
      if (q == 0) return;
      if (l >= 1) {
        // The caret's side tells which end moves. Without a selection, caret 3 goes to 2 and
        // selects 2 to 3; pressed again, the caret is at the start and the selection grows to 1 to
        // 3. A caret at the right end takes the last stop off instead.
        if (q <= s) {
          const int64_t count = count_of(s - 1);
          select(start_of(s - 1), start_of(s - 1) + l + count);
          set_caret(s - count);
        } else {
          const int64_t from = start_of(s);
          select(from, from + l - count_of(s + l - 1));
          set_caret(q - count_of(q - 1));
        }
      } else {
        set_caret(start_of(q - 1));
        select(start_of(caret_), start_of(caret_) + count_of(caret_));
      }
      return;
    case kKeyRight:
      // After the last stop there is nothing more to select.
      if (q == last_end) return;
      if (l >= 1) {
        // The mirror case: at the right end the selection grows by the next stop. Otherwise the
        // left end moves in: 1 to 3 with the caret at 1 becomes 2 to 3 with the caret at 2.
        if (q >= s + l) {
          const int64_t count = count_of(s + l);
          select(start_of(s), start_of(s) + l + count);
          set_caret(start_of(s + l) + count);
        } else {
          set_caret(q + count_of(q));
          select(caret_, caret_ + l - count_of(int64_t{caret_} - 1));
        }
      } else {
        set_caret(NextCaretStop());
        select(start_of(q), start_of(q) + count_of(q));
      }
      return;
    case kKeyUp: {
      const int64_t target = start_of(LineUp());
      set_caret(target);
      // Up keeps the right end of an existing selection: 10 to 14 with a target of 3 becomes 3 to
      // 14. Down keeps the left end and runs to the new caret.
      select(target, l >= 1 ? s + l : q);
      return;
    }
    default: {
      if (q == last_end) return;
      set_caret(start_of(LineDown()));
      select(start_of(l >= 1 ? s : q), caret_);
      return;
    }
  }
}

void CAnnoTextBoxImpl::SetControlPressed(bool pressed) {
  control_down_ = pressed;
  control_external_ = true;
}

// ---- Pointer -----------------------------------------------------------------------------------

uint32_t CAnnoTextBoxImpl::OnMouseMessage(uint32_t message, uint64_t point, bool& handled) {
  // Set for every message, including those the switch passes over.
  handled = true;
  switch (message) {
    case kMouseDown: OnMouseDown(point); break;
    case kMouseMove:
      if (anchored_) OnMouseMove(point);
      break;
    case kMouseUp:
      button_down_ = false;
      anchored_ = false;
      // An inverted, empty range, so that the next press finds its position below drag_from_ and
      // takes it as the new start.
      drag_from_ = 2147483647;
      drag_to_ = -2147483647;
      break;
    case kDoubleClick:
      if (edit_state_ == kAnnoTextBoxEditing) OnDoubleClick(point);
      break;
    default: break;
  }
  return 0;
}

void CAnnoTextBoxImpl::OnMouseDown(uint64_t point) {
  const uint32_t n = GetCharCount();
  // With a single stop the hit test has no next character to weigh against, so a press to its left
  // is settled here.
  if (caret_stops_.size() == 1 && IsLeftOfText(point)) {
    caret_ = 0;
  } else {
    const uint32_t i = HitTest(point);
    const uint32_t s = CaretStopStart(AnnoClampedInt32(i));
    // A hit inside a stop goes to its end: for the stop {1,2}, hit 1 puts the caret at 1 and hit 2
    // at 3.
    caret_ = i > s ? s + CaretStopLength(AnnoClampedInt32(i)) : s;
    // The hit test reads the last layout, which may hold more characters than the text now has.
    caret_ = std::min(caret_, TextLength());
  }
  caret_moved_ = true;
  button_down_ = true;
  // A further press without a release in between keeps the anchor and the selection.
  if (anchored_) return;
  SetSelection(0, 0);
  const int32_t at = AnnoClampedInt32(caret_);
  // An index of n is looked up as the last stop, so its length is added to get the end: with the
  // last stop {3,1} and n = 4, 3 + 1 gives 4.
  const int64_t a = int64_t{CaretStopStart(at)} + (caret_ == n ? CaretStopLength(at) : 0);
  if (a < drag_from_) {
    drag_from_ = AnnoClampedInt32(a);
  } else if (drag_to_ < a) {
    drag_to_ = caret_ == 0 ? 0 : AnnoClampedInt32(CaretStopStart(AnnoClampedInt32(int64_t{caret_} - 1)));
  }
  drag_anchor_ = static_cast<uint32_t>(a);
  anchored_ = true;
}

void CAnnoTextBoxImpl::OnMouseMove(uint64_t point) {
  const uint32_t n = GetCharCount();
  const uint32_t i = HitTest(point);
  const int32_t at = AnnoClampedInt32(i);
  const int64_t s = int64_t{CaretStopStart(at)} + (i == n ? CaretStopLength(at) : 0);
  const int32_t anchor = AnnoClampedInt32(drag_anchor_);
  const CaretStop last = caret_stops_.empty() ? CaretStop{} : caret_stops_.back();
  int64_t from = 0;
  int64_t to = 0;
  // Dragging forward includes the stop the pointer is at: with stops of one character, anchor 1
  // and pointer 3 select 1 to 4. Dragging back ends before the anchor's stop: anchor 3 and pointer
  // 1 select 1 to 3.
  if (s >= drag_anchor_) {
    from = CaretStopStart(anchor);
    to = s + CaretStopLength(at);
    if (caret_stops_.size() > 1) {
      // Anchor and pointer are both behind the text here. Their lookups both answer for the last
      // stop and would select it, so the range is collapsed to nothing.
      if (to == int64_t{n} + last.count && from == int64_t{n} - last.count && drag_anchor_ == n &&
          IsRightOfText(point)) {
        from = to;
      } else if (IsLeftOfText(point)) {
        to = 0;
      }
    }
  } else {
    from = s;
    to = CaretStopStart(anchor);
    // An anchor at n looks up as the start of the last stop; adding the length includes that stop
    // in the selection.
    if (to > last.first || (to == last.first && drag_anchor_ == n)) to += CaretStopLength(anchor);
  }
  drag_from_ = AnnoClampedInt32(from);
  drag_to_ = AnnoClampedInt32(to);
  SetSelection(static_cast<uint32_t>(std::max(0, drag_from_)),
               AnnoClampedInt32(int64_t{drag_to_} - drag_from_));
}

void CAnnoTextBoxImpl::OnDoubleClick(uint64_t point) {
  if (char_rects_.empty()) return;
  int64_t start = 0, length = 0;
  WordAround(static_cast<int64_t>(NearestChar(PointX(point), PointY(point))), start, length);
  // On a separator the length is -1, which every reader of the selection takes as none; the caret
  // then lands on the separator.
  SetSelection(static_cast<uint32_t>(std::max<int64_t>(0, start)), AnnoClampedInt32(length));
  caret_ = static_cast<uint32_t>(std::clamp<int64_t>(start + length, 0, TextLength()));
  caret_moved_ = true;
}

// Asking also advances the blinking, so the answer depends on when it is called. The phase moves
// only when the box is drawn.
bool CAnnoTextBoxImpl::IsCaretVisible() {
  if (edit_state_ != kAnnoTextBoxEditing) return false;
  const int64_t now = port::rt::clock().now_ms() * 1'000'000;
  if (caret_moved_) {
    blink_stamp_ns_ = now;
    caret_hidden_ = false;
    caret_moved_ = false;
    return true;
  }
  if (now - blink_stamp_ns_ > kBlinkHalfPeriodNs) {
    blink_stamp_ns_ = now;
    caret_hidden_ = !caret_hidden_;
  }
  return !caret_hidden_;
}

// ---- Drawing and the host ----------------------------------------------------------------------

uint32_t CAnnoTextBoxImpl::ClearOnHost() {
  CAnnoLayer* layer = host_->GetLayer(kAnnoTextBoxLayerKind, kAnnoTextBoxLayerAny);
  if (layer == nullptr) return 0;
  CAnnoLayerDrawSession session(layer);
  UnionDirtyRect(session.DeviceContext(), bounds_);
  return 0;
}

// Returns 1 without a host and otherwise passes on the drawing's result. States other than cleared
// and editing draw nothing, and a missing layer counts as success.
uint32_t CAnnoTextBoxImpl::Redraw() {
  if (host_ == nullptr) return 1;
  if (edit_state_ == kAnnoTextBoxCleared) return ClearOnHost();
  if (edit_state_ != kAnnoTextBoxEditing) return 0;
  CAnnoLayer* layer = host_->GetLayer(kAnnoTextBoxLayerKind, kAnnoTextBoxLayerAny);
  if (layer == nullptr) return 0;
  CAnnoLayerDrawSession session(layer);
  return AnnoDrawTextBox(session, *this);
}

void CAnnoTextBoxImpl::ScrollIntoView(uint64_t point) {
  if (host_ == nullptr || !object_) return;
  const int32_t y = PointY(point);
  const tagAnnoTextBoxViewGeometry g = host_->GetViewGeometry();
  const double scale = g.scale;
  // The box's bottom edge in view coordinates, less the point's y. With scale 2, offset 10, top
  // 200 and bottom 300 the edge is at 610; for y = 500 it is 110 too low, and with the margin the
  // pan is -134.
  const double bottom = (double{bounds_.bottom} - bounds_.top) * scale +
                        (double{bounds_.top} + g.offset_y / scale) * scale - y;
  // A geometry that puts the box outside the integers (a scale of 0, say) asks for no pan.
  const std::optional<int32_t> d = Int32Of(bottom);
  if (!d || *d <= 0 || y == 0) return;
  // Added in 64 bits, since the distance may be close to the largest int32_t. The host expects a
  // pointer to a shared pointer for this code.
  const auto offset = std::make_shared<tagAnnoPointF>(
      tagAnnoPointF{0.0f, -static_cast<float>(int64_t{*d} + kPanMargin)});
  uint8_t result = 0;
  host_->Notify(kAnnoTextBoxNotifyPan, &offset, &result);
  // The host's contract wants the byte at 0 for each notification.
  result = 0;
  host_->Notify(kAnnoTextBoxNotifyObject, &object_, &result);
}

// ---- The object --------------------------------------------------------------------------------

void CAnnoTextBoxImpl::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  needs_layout_ = true;
  bounds_ = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
             static_cast<float>(bottom)};
  // Without an object only the bounds change; the text rectangle and the scroll bar keep their
  // values.
  if (!object_) return;
  if (object_->GetObjType() != kAnnoWbObjTypeShape) {
    const auto inset = static_cast<float>(inset_);
    text_rect_ = {bounds_.left + inset, bounds_.top + inset, bounds_.right - inset,
                  bounds_.bottom - inset};
  } else {
    tagAnnoRectF r = object_->GetTextRectF();
    // Corners may come reversed. Width and height must not be negative, or the fractions below
    // would enlarge the area instead of shrinking it.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (object_->IsShape()) {
      const uint32_t type = object_->GetShapeType();
      const float w = r.right - r.left;
      const float h = r.bottom - r.top;
      for (const ShapeInset& inset : kShapeInsets) {
        if (inset.shape_type != type) continue;
        r = {r.left + inset.left * w, r.top + inset.top * h, r.right - inset.right * w,
             r.bottom - inset.bottom * h};
        break;
      }
    }
    text_rect_ = r;
  }
  scroll_bar_.track_x = AnnoClampedInt32(text_rect_.right);
  scroll_bar_.track_top = AnnoClampedInt32(text_rect_.top);
  scroll_bar_.track_height = AnnoClampedInt32(double{text_rect_.bottom} - text_rect_.top);
  // The visible extent equals the track, so the thumb fills it: at position 0, a track from 10
  // with height 200 gives a thumb from 10 to 210. With no height the division is skipped and the
  // thumb stays flat at the top.
  scroll_bar_.extent = scroll_bar_.track_height;
  CAnnoTextBoxScrollBar& bar = scroll_bar_;
  // The thumb starts 3 to the right of the track and is 6 wide: a track at 300 gives 303 to 309.
  const double thumb_left = static_cast<double>(bar.track_x) + 3.0;
  double thumb_top = bar.track_top;
  double thumb_bottom = bar.track_top;
  if (bar.extent != 0) {
    thumb_top = bar.track_top + bar.position / bar.extent * bar.track_height;
    thumb_bottom = thumb_top + bar.track_height / bar.extent * bar.track_height;
  }
  bar.thumb = {static_cast<float>(thumb_left), static_cast<float>(thumb_top),
               static_cast<float>(thumb_left + 6.0), static_cast<float>(thumb_bottom)};
}

// Replaces the runs by a single one with the object's text. An object without a text face leaves
// the box as it was.
void CAnnoTextBoxImpl::LoadFromObject() {
  if (!object_ || !object_->HasTextFace()) return;
  std::string utf8;
  object_->GetText(utf8);
  runs_.clear();
  CAnnoTextRun run = AnnoNewTextRun(Utf8ToUtf16Units(utf8));
  uint32_t size = kFontSizes.front();
  // Capped before the narrowing below: 300 becomes 255, where a plain cast would give 44.
  if (object_->GetFontSize(size)) size = std::min(size, kMaxFontSize);
  uint32_t rgba = 0;
  const bool has_color = object_->GetColor(rgba);
  const uint32_t flags = object_->GetStyleFlags();
  tagAnnoFontDescriptor& font = font_.MutableRecord();
  font.size = static_cast<uint8_t>(size);
  if (has_color) font.field12 = ColorFromObject(rgba);
  font.field24 = flags;
  style_flags_ = flags;
  // Copied after size, colour and flags are set, so the run starts out with the same font as the
  // box.
  run.font = std::make_shared<CAnnoFontDescriptor>(font_);
  uint32_t vertical = 0, horizontal = 0;
  object_->GetAlignmentPair(vertical, horizontal);
  paragraph_.MutableRecord().alignment = ParagraphAlignmentOf(horizontal);
  paragraph_.MutableRecord().para_value3 = 0;
  run.paragraph = std::make_shared<CAnnoParagraphFormat>(paragraph_);
  runs_.push_back(std::move(run));
  Restart();
  float weight = 0;
  const bool has_weight = object_->GetWeight(weight);
  // The bold flag wins over a stored weight; without either the box keeps the weight it had.
  weight_ = (flags & kAnnoTextBoxStyleBold) != 0 ? kAnnoTextBoxBoldWeight
                                                 : (has_weight ? double{weight} : weight_);
  const tagAnnoRect r = object_->GetTextRectI();
  // An inverted rectangle of extreme values stands for none, and the bounds are then left alone.
  if (!(r.left == INT32_MAX && r.top == INT32_MAX && r.right == INT32_MIN &&
        r.bottom == INT32_MIN)) {
    SetBounds(r.left, std::min(r.top, r.bottom), r.right, std::max(r.top, r.bottom));
  }
  SetEditState(object_->GetTextLocalState());
  // These come after the run has joined runs_, so that its own font gets the weight and flags too.
  MirrorWeight(weight_);
  MirrorStyleFlags(style_flags_);
  caret_ = TextLength();
}

// Writes only what differs from the object, and also whatever the object reports as not set.
void CAnnoTextBoxImpl::CommitToObject() {
  if (!object_ || !object_->HasTextFace()) return;
  const std::string text = Utf16UnitsToUtf8(GetPlainText());
  std::string stored;
  if (!object_->GetText(stored) || stored != text) object_->SetText(text);
  if (object_->GetStyleFlags() != style_flags_) object_->SetStyleFlags(style_flags_);
  float weight = 0;
  // Compared as floats, the form the object stores; a double such as 0.1 would differ from its own
  // stored value each time.
  if (!object_->GetWeight(weight) || weight != static_cast<float>(weight_)) {
    object_->SetWeight(static_cast<float>(weight_));
  }
  // Both sides are normalised before comparing, so a value the object cannot hold is not written
  // again at every commit.
  const uint32_t first = VerticalToObject(vertical_alignment_);
  const auto second = static_cast<uint32_t>(ParagraphAlignmentOf(
      static_cast<uint32_t>(paragraph_.Record().alignment)));
  uint32_t old_first = 0, old_second = 0;
  if (!object_->GetAlignmentPair(old_first, old_second) || old_first != first ||
      old_second != second) {
    object_->SetAlignmentPair(first, second);
  }
  uint32_t size = 0;
  if (!object_->GetFontSize(size) || size != font_.Size()) object_->SetFontSize(font_.Size());
  const uint32_t old_state = object_->GetTextLocalState();
  object_->SetTextLocalState(edit_state_, old_state == kAnnoTextBoxEditing);
}

// Takes over style, alignment, colour and size but not the text. Bold is recognised by the flag or
// by the bold weight, and afterwards flag and weight agree in the box.
uint32_t CAnnoTextBoxImpl::ReloadStyleFromObject() {
  if (!object_) return 1;
  const uint32_t flags = object_->GetStyleFlags();
  float weight = 0;
  const bool bold = (flags & kAnnoTextBoxStyleBold) != 0 ||
                    (object_->GetWeight(weight) &&
                     std::fabs(double{weight} - kAnnoTextBoxBoldWeight) < kWeightTolerance);
  MirrorWeight(bold ? kAnnoTextBoxBoldWeight : kAnnoTextBoxRegularWeight);
  object_->SetStyleFlags(bold ? flags | kAnnoTextBoxStyleBold : flags & ~kAnnoTextBoxStyleBold);
  // Read back from the object, so the box mirrors the flags it now reports.
  MirrorStyleFlags(object_->GetStyleFlags());
  uint32_t vertical = 0, horizontal = 0;
  object_->GetAlignmentPair(vertical, horizontal);
  paragraph_.MutableRecord().alignment = ParagraphAlignmentOf(horizontal);
  uint32_t rgba = 0;
  if (object_->GetColor(rgba)) font_.MutableRecord().field12 = ColorFromObject(rgba);
  uint32_t size = 0;
  if (object_->GetFontSize(size)) font_.MutableRecord().size = static_cast<uint8_t>(size & 0xFF);
  object_->SetTextLocalState(edit_state_, object_->GetTextLocalState() == kAnnoTextBoxEditing ||
                                              edit_state_ == kAnnoTextBoxEditing);
  needs_layout_ = true;
  return 0;
}

bool CAnnoTextBoxImpl::IsObjectTextBusy() const {
  return object_ && object_->GetTextLocalState() == kAnnoTextBoxBusy;
}

void CAnnoTextBoxImpl::SyncTextToObject() {
  if (!object_ || !object_->HasTextFace()) return;
  // Sends only the text, after an edit by key; style and alignment go through CommitToObject.
  object_->SetText(Utf16UnitsToUtf8(GetPlainText()));
}
