// CAnnoTextBoxImpl: the engine's editable in-canvas text box for the text of a whiteboard
// object. It keeps the text as runs with their formats, the caret, the selection, undo and redo
// stacks of edit commands and the layout data the device context hands back (one rectangle per
// character and the caret stops derived from them); it never measures text itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "anno/text/anno_font_descriptor.h"
#include "anno/text/anno_text_box.h"
#include "anno/text/anno_text_box_host.h"
#include "anno/text/anno_text_box_object.h"
#include "anno/text/anno_text_paragraph.h"
#include "engine/anno_timer.h"

class CAnnoTextBoxCmd;

// One piece of text with its own formats. Runs are contiguous: start is the sum of the lengths
// before, and length is the number of UTF-16 units in text.
struct CAnnoTextRun {
  uint32_t id = 0;
  std::wstring text;  // one UTF-16 code unit per element
  uint32_t start = 0;
  uint32_t length = 0;
  std::shared_ptr<CAnnoParagraphFormat> paragraph;  // may be null: the box's default
  std::shared_ptr<CAnnoFontDescriptor> font;        // may be null: the box's default
};

// A run with a fresh id from the process-wide run counter.
CAnnoTextRun AnnoNewTextRun(std::wstring text = {});

// The characters the caret passes over in one step (a base letter and its marks, the halves of
// a surrogate pair, each letter of a ligature).
struct CaretStop {
  uint32_t first = 0;
  uint32_t count = 0;
};

struct CAnnoTextBoxScrollBar {
  double position = 0;
  double extent = 0;
  tagAnnoRectF thumb{};
  int32_t track_x = 0;
  int32_t track_top = 0;
  int32_t track_height = 0;
};

// The caret-movement queries the key handling asks.
class CAnnoTextBoxCursorHelper {
 public:
  virtual ~CAnnoTextBoxCursorHelper() = default;
  virtual uint32_t HitTest(uint64_t point) const = 0;
  virtual uint32_t WordLeft() const = 0;
  virtual uint32_t WordRight() const = 0;
  virtual uint32_t LineStart() const = 0;
  virtual uint32_t LineEnd() const = 0;
  virtual uint32_t PrevCaretStop() const = 0;
  virtual uint32_t NextCaretStop() const = 0;
  virtual uint32_t LineUp() const = 0;
  virtual uint32_t LineDown() const = 0;
  virtual uint32_t CaretStopStart(int32_t index) const = 0;
  virtual uint32_t CaretStopLength(int32_t index) const = 0;
  virtual uint64_t GetLastCaretStop() const = 0;
  virtual uint32_t GetCharCount() const = 0;
  virtual uint32_t GetCaretStopCount() const = 0;
  virtual bool IsLeftOfText(uint64_t point) const = 0;
  virtual bool IsRightOfText(uint64_t point) const = 0;
};

// Edit states of the box.
inline constexpr uint32_t kAnnoTextBoxEditing = 1;
inline constexpr uint32_t kAnnoTextBoxBusy = 2;
inline constexpr uint32_t kAnnoTextBoxCleared = 3;

// The most characters a box holds: typing stops at it and pastes are cut to it.
inline constexpr uint32_t kAnnoTextBoxMaxChars = 1000;
// GetPlainText gives at most this many characters of the text, then "...".
inline constexpr uint32_t kAnnoTextBoxPlainTextChars = 997;
inline constexpr double kAnnoTextBoxRegularWeight = 0.2;
inline constexpr double kAnnoTextBoxBoldWeight = 0.4;
// Style bits mirrored into every font descriptor.
inline constexpr uint32_t kAnnoTextBoxStyleItalic = 1u << 0;
inline constexpr uint32_t kAnnoTextBoxStyleUnderline = 1u << 3;
inline constexpr uint32_t kAnnoTextBoxStyleBold = 1u << 8;

// A coordinate's integer part, clamped into the i32 range (NaN gives 0).
inline int32_t AnnoClampedInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Packs a point as the box takes it: x in the low, y in the high 32 bits, both signed.
constexpr uint64_t AnnoTextBoxPoint(int32_t x, int32_t y) {
  return static_cast<uint64_t>(static_cast<uint32_t>(x)) |
         (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
}

class CAnnoTextBoxImpl : public CAnnoTextBox,
                         public CAnnoTextBoxCursorHelper,
                         public CAnnoTimerModule {
 public:
  // The box of object's text (may be null: every operation that reaches the object then does
  // what it does without one). Loads text, style and bounds from the object.
  explicit CAnnoTextBoxImpl(std::shared_ptr<CAnnoTextBoxObject> object);
  ~CAnnoTextBoxImpl() override;

  // ---- Input ---------------------------------------------------------------------------------
  // 0x200 move, 0x201 left down, 0x202 left up, 0x203 double click; handled is always set.
  virtual uint32_t OnMouseMessage(uint32_t message, uint64_t point, bool& handled);
  // A typed character (a code point) or, with Control held, a shortcut.
  virtual uint32_t OnKeyChar(uint32_t key);
  // Key-down (flags bit 0) or key-up of 16 Shift, 17 Control, 37 to 40 the arrows, 46 Delete.
  virtual uint32_t OnKeyDown(uint32_t key, uint32_t flags);
  virtual void SetControlPressed(bool pressed);

  // ---- State ---------------------------------------------------------------------------------
  virtual void SetSelection(uint32_t start, int32_t length);
  virtual void GetSelection(uint32_t& start, int32_t& length) const;
  // Any state but 1 clears the selection.
  virtual void SetEditState(uint32_t state);
  virtual uint32_t GetEditState() const { return edit_state_; }
  virtual void AppendRun(const CAnnoTextRun& run);
  virtual const std::vector<CAnnoTextRun>& GetRuns() const { return runs_; }
  virtual const CAnnoParagraphFormat& GetParagraphFormatAt(uint32_t index) const;
  virtual const CAnnoFontDescriptor& GetFontDescriptorAt(uint32_t index) const;
  virtual void SetParagraphFormat(const CAnnoParagraphFormat& format);
  virtual std::wstring GetPlainText() const;
  virtual void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual tagAnnoRectF GetTextExtent() const;
  virtual tagAnnoRectF GetCenteredTextRect() const;
  virtual tagAnnoRectF GetScrollThumbRect() const { return scroll_bar_.thumb; }
  virtual void SetLayoutRect(const tagAnnoRectF& rect) { layout_rect_ = rect; }
  virtual tagAnnoRectF GetLayoutRect() const { return layout_rect_; }
  virtual bool IsFontAutoFit() const { return true; }
  virtual uint32_t GetCaret() const { return caret_; }
  virtual bool IsCaretVisible();
  virtual double GetScrollPosition() const { return scroll_bar_.position; }
  virtual uint32_t SetCharRects(std::vector<tagAnnoRectF> rects);
  virtual const std::vector<tagAnnoRectF>& GetCharRects() const { return char_rects_; }
  virtual const std::vector<CaretStop>& GetCaretStops() const { return caret_stops_; }
  virtual void SetHost(CAnnoTextBoxHost* host) { host_ = host; }
  virtual CAnnoTextBoxHost* GetHost() const { return host_; }
  virtual void StopCaretTimer();
  virtual std::shared_ptr<CAnnoTextBoxObject> GetObject() const { return object_; }
  virtual void SetUserValue(uint32_t value) { user_value_ = value; }
  virtual uint32_t GetUserValue() const { return user_value_; }
  virtual void Invalidate() { Redraw(); }

  // ---- Drawing and the host ------------------------------------------------------------------
  // 1 without a host; else what drawing answered (0 when nothing was drawn).
  virtual uint32_t Redraw();
  // Asks the host to pan when the box's bottom lies below the point's y in the view.
  virtual void ScrollIntoView(uint64_t point);

  // ---- The object ----------------------------------------------------------------------------
  virtual void LoadFromObject();
  virtual void CommitToObject();
  virtual uint32_t ReloadStyleFromObject();
  virtual bool IsObjectTextBusy() const;
  // The plain text into the object's text attribute.
  void SyncTextToObject();

  // ---- CAnnoTextBox, the device context's face ----------------------------------------------
  tagAnnoRectF GetBounds() const override { return bounds_; }
  void SetBounds(const tagAnnoRect& bounds) override {
    SetBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
  }
  tagAnnoRectF GetTextRect() const override { return text_rect_; }
  std::wstring GetText() const override { return GetPlainText(); }
  uint32_t GetCaretIndex() const override { return caret_; }
  const CAnnoFontDescriptor& GetFontDescriptor() const override { return font_; }
  void SetFontDescriptor(const CAnnoFontDescriptor& font) override { font_ = font.Record(); }
  const CAnnoParagraphFormat& GetParagraphFormat() const override { return paragraph_; }
  std::vector<uint32_t> GetFontSizes() const override;
  bool HasFontSizeList() const override { return IsFontAutoFit(); }
  uint32_t GetVerticalAlignment() const override { return vertical_alignment_; }
  bool IsOverflowing() const override;
  bool NeedsLayout() const override { return needs_layout_; }
  // A layout of an empty text measures no characters: the old ones go with it.
  void SetTextLayout(AnnoDCTextLayout* layout) override;
  AnnoDCTextLayout* GetTextLayout() const override { return text_layout_; }
  void SetGlyphRects(std::vector<tagAnnoRectF> rects) override { SetCharRects(std::move(rects)); }
  const std::vector<tagAnnoRectF>& GetGlyphRects() const override { return char_rects_; }
  void GetSelectionRects(std::vector<tagAnnoRectF>& rects) const override;
  void SetUsedTextRect(float x, float y, float width, float height) override {
    SetLayoutRect({x, y, x + width, y + height});
  }

  // ---- CAnnoTextBoxCursorHelper -------------------------------------------------------------
  uint32_t HitTest(uint64_t point) const override;
  uint32_t WordLeft() const override;
  uint32_t WordRight() const override;
  uint32_t LineStart() const override;
  uint32_t LineEnd() const override;
  uint32_t PrevCaretStop() const override;
  uint32_t NextCaretStop() const override;
  uint32_t LineUp() const override;
  uint32_t LineDown() const override;
  uint32_t CaretStopStart(int32_t index) const override;
  uint32_t CaretStopLength(int32_t index) const override;
  uint64_t GetLastCaretStop() const override;
  uint32_t GetCharCount() const override { return static_cast<uint32_t>(char_rects_.size()); }
  uint32_t GetCaretStopCount() const override {
    return static_cast<uint32_t>(caret_stops_.size());
  }
  bool IsLeftOfText(uint64_t point) const override;
  bool IsRightOfText(uint64_t point) const override;

  // ---- CAnnoTimerModule: the caret blink ----------------------------------------------------
  uint32_t OnTimer() override {
    Redraw();
    return 0;
  }

  // ---- Run editing, for the edit commands ---------------------------------------------------
  uint32_t TextLength() const;
  // Inserts one unit at position (clamped to the text; the caret then goes to the text's end
  // first), the caret after it.
  void InsertChar(uint32_t unit, uint32_t position);
  // Inserts text at position (clamped as above); the caret is left to the caller.
  void InsertString(const std::wstring& text, uint32_t position);
  // Removes [start, start + length) clipped to the text and returns the removed runs in text
  // order; the selection becomes (0, 0) and the caret start. Only a range from 0 over the whole
  // text replaces the runs by one new empty run.
  std::vector<CAnnoTextRun> DeleteRange(uint32_t start, uint32_t length);
  // Takes back a typed unit at position; false when the stop there held more than that unit.
  bool RemoveTypedChar(uint32_t unit, uint32_t position);
  // Clamped to the text, and never between the halves of a surrogate pair.
  void SetCaret(uint32_t caret) { caret_ = OffPairMiddle(std::min(caret, TextLength())); }
  void Undo();
  void Redo();
  size_t UndoDepth() const { return undo_.size(); }
  size_t RedoDepth() const { return redo_.size(); }
  double Weight() const { return weight_; }
  uint32_t StyleFlags() const { return style_flags_; }

 protected:
  // For kinds that never blink (a connector's label, built for one draw).
  CAnnoTextBoxImpl(std::shared_ptr<CAnnoTextBoxObject> object, bool blink_timer);
  // Edit state 3: clears the host's text layer over the bounds. 0 also without a layer.
  uint32_t ClearOnHost();
  uint32_t inset_ = 5;

 private:
  void Construct(bool blink_timer);
  // The selection clipped to the text; length 0 when nothing is selected.
  void ClampedSelection(uint32_t& start, uint32_t& length) const;
  void DeleteSelection();
  void Execute(std::shared_ptr<CAnnoTextBoxCmd> command);
  void TypeUnits(const std::wstring& units);
  void OnShortcut(uint32_t key);
  void Backspace();
  void ToggleBold();
  void ToggleStyle(uint32_t bit);
  void TellHostStyle();
  void Copy() const;
  void Paste();
  void OnArrow(uint32_t key);
  void OnShiftArrow(uint32_t key);
  void OnMouseDown(uint64_t point);
  void OnMouseMove(uint64_t point);
  void OnDoubleClick(uint64_t point);
  void MirrorStyleFlags(uint32_t flags);
  void MirrorWeight(double weight);
  // Index of the stop holding index (the last past the end); -1 without stops.
  int64_t StopHolding(int64_t index) const;
  // The character nearest to (x, y): one whose rectangle holds the point, else the one whose
  // centre is nearest. Needs characters.
  size_t NearestChar(double x, double y) const;
  // Start and length of the word around index; on a separator start index + 1, length -1.
  void WordAround(int64_t index, int64_t& start, int64_t& length) const;
  uint32_t CharAt(int64_t index) const;
  // The unit of the text at index; 0 outside it.
  uint32_t UnitAt(int64_t index) const;
  // The stop a key deletes or steps over at index: the caret stop while the characters there are
  // laid out, else one character (a unit, or both halves of a surrogate pair).
  void StopAt(int64_t index, uint32_t& start, uint32_t& count) const;
  size_t RunIndexHolding(int64_t index) const;
  // The run a unit at position goes into (created when there are none).
  size_t RunForInsert(uint32_t position);
  // A piece of a run: count units from its position q, q moved back to the start of its caret
  // stop when the stops cover it.
  std::wstring RunPiece(const CAnnoTextRun& run, uint32_t q, uint32_t count) const;
  void Restart();  // starts of the runs from their lengths
  // Whether the caret stops were made from a layout of the text as it is now: a change since
  // the last layout (typing faster than the box is drawn) leaves stops that belong to another
  // text.
  bool StopsAreCurrent() const {
    return !caret_stops_.empty() && laid_out_revision_ == text_revision_;
  }
  // An index between the halves of a surrogate pair moved to the pair's start.
  uint32_t OffPairMiddle(uint32_t index) const;

  std::vector<CAnnoTextRun> runs_;
  tagAnnoRectF bounds_{};
  tagAnnoRectF text_rect_{};
  tagAnnoRectF layout_rect_{};
  uint32_t vertical_alignment_ = 1;
  CAnnoParagraphFormat paragraph_;
  CAnnoFontDescriptor font_;
  uint32_t style_flags_ = 0;
  double weight_ = kAnnoTextBoxRegularWeight;
  uint32_t edit_state_ = kAnnoTextBoxEditing;
  uint32_t caret_ = 0;
  bool caret_hidden_ = false;
  bool caret_moved_ = false;
  int64_t blink_stamp_ns_ = 0;
  std::deque<std::shared_ptr<CAnnoTextBoxCmd>> undo_;
  std::deque<std::shared_ptr<CAnnoTextBoxCmd>> redo_;
  bool button_down_ = false;
  bool anchored_ = false;
  uint32_t selection_start_ = 0;
  int32_t selection_length_ = 0;
  bool control_down_ = false;
  bool shift_down_ = false;
  int32_t drag_from_ = 2147483647;
  int32_t drag_to_ = -2147483647;
  uint32_t drag_anchor_ = 0;
  CAnnoTextBoxScrollBar scroll_bar_;
  bool control_external_ = false;
  std::unique_ptr<CAnnoTimer> blink_timer_;
  CAnnoTextBoxHost* host_ = nullptr;  // not owned; outlives the box while set
  std::shared_ptr<CAnnoTextBoxObject> object_;
  std::vector<tagAnnoRectF> char_rects_;
  AnnoDCTextLayout* text_layout_ = nullptr;  // the device context's; released through it
  bool needs_layout_ = true;
  std::vector<CaretStop> caret_stops_;
  uint64_t text_revision_ = 0;      // counts the changes of the runs
  uint64_t laid_out_revision_ = 0;  // the revision the character rectangles were made for
  uint32_t user_value_ = 0;
};
