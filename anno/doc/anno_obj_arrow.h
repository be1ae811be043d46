// A participant's remote-pointer arrow: a block arrow whose tip points where the participant
// clicked, filled in the participant's colour, with the participant's name written in its shaft.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/doc/anno_pdu_data.h"
#include "engine/anno_buf.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_ref_ptr.h"
#include "platform/mac/anno_arrow_wnd.h"

class CAnnoCanvasView;
namespace port::ui {
class View;
}

// What an arrow shows: where its tip is, the arrow tool's size, its colour and its name.
struct tagAnnoArrowRecord {
  static constexpr uint16_t kHeaderLength = 28;

  uint16_t header_length = kHeaderLength;
  uint32_t section_length = kHeaderLength;
  tagAnnoPoint tip{0, 0};
  int32_t width = 0;
  int32_t height = 0;
  uint32_t color = 0;  // 0x00BBGGRR
  uint16_t alpha = 0;  // 0 to 255
  std::wstring name;   // UTF-16 code units
};

// Wire layout of the arrow section, after the object section, little-endian:
//   u16 header length (28), u32 section length (header and name included), i32 tip x, i32 tip y,
//   u32 colour, u16 alpha, i32 width, i32 height, then the name: u32 unit count k, k UTF-16 units.
// A reader skips a newer peer's longer header and trailing data by the two lengths. A name longer
// than kMaxNameUnits is refused; unpaired surrogates read as U+FFFD.
//
// The outline is kept in page coordinates: the template below with its tip moved to the record's
// tip. Point tests never hit an arrow (it must not get in the way of the picker and the eraser);
// the rectangle test uses the outline.
class CAnnoObjArrow : public CAnnoObj, public CAnnoArrowName {
 public:
  // As long as a page or user name may be.
  static constexpr size_t kMaxNameUnits = kAnnoPduMaxNameLength;

  CAnnoObjArrow();
  ~CAnnoObjArrow() override = default;

  void Destroy() override { delete this; }

  // The object section, then the arrow section. 0, or 1 when the stream could not take them.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // All or nothing: both sections are checked before the arrow takes anything. 1 on a parse
  // error (a section past the data or too short for its fields, a name the bytes cannot hold or
  // longer than kMaxNameUnits); the arrow is then unchanged.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // The outline filled in the arrow's colour and alpha ÷ 255 (skipped at alpha 0), then the name
  // in the label rectangle, black on light colours and white on dark ones. 0 and nothing drawn
  // for a removed arrow; 1 without device context.
  uint32_t Draw(CAnnoDeviceContext* dc) override;
  // The rectangles follow the outline whenever the arrow moves; nothing to do here.
  uint32_t UpdateBounds() override { return 0; }
  // Selection rectangle: the outline's bounds through the transform; hit rectangle: that grown by
  // 2, at least a 20 x 20 square around its centre. 1 without transform.
  uint32_t UpdateGeometry() override;

  bool HitTestPoint(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestBounds(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestShape(const tagAnnoPoint& /*point*/) const override { return false; }
  // Within the hit rectangle, and a corner lies inside the outline or the diagonal from (left,
  // top) to (right, bottom) crosses one of its sides.
  bool HitTestRect(const tagAnnoRect& rect) const override;

  // Takes over position, size, colour, alpha and name; a new tip moves the outline and the label
  // rectangle with it. The result of the geometry update.
  virtual uint32_t SetArrow(const tagAnnoArrowRecord& record);
  // Neither removal bit is set.
  bool IsShown() const { return !IsRemoved(); }

  // The name changes through SetArrow; true when it differed.
  bool SetArrowName(const std::wstring& name) override;

  // The bounds of a new arrow's outline: (-82, -16, 0, 16).
  static tagAnnoRect TemplateBounds();

  // Black (0x000000) when the luma of color (red in the low byte) is above 128, else white.
  static uint32_t NameColor(uint32_t color);

  const tagAnnoArrowRecord& Record() const { return record_; }
  const std::vector<tagAnnoPoint>& Outline() const { return outline_; }
  const tagAnnoRect& LabelRect() const { return label_rect_; }

 protected:
  explicit CAnnoObjArrow(AnnoObjKind kind);

  // A peer's window arrow and a plain arrow carry the same sections.
  bool AcceptsWireKind(uint32_t kind) const override;

 private:
  tagAnnoArrowRecord record_;
  std::vector<tagAnnoPoint> outline_;
  tagAnnoRect label_rect_{};
};

// The arrow shown in the process's arrow window over the canvas view instead of in the layer.
// Its window frame moves with the tip; the window's own drawing asks it for the window points
// (the outline in window coordinates, pointing right), its colour, its name, the close button
// and the title rectangle. A drag of the window moves the arrow; the close button asks the page
// to take it away. Every window arrow holds one reference on the shared window.
class CAnnoObjWindowArrow final : public CAnnoObjArrow, public CAnnoArrowWndObserver {
 public:
  // canvas_view (may be null) is only watched: a view gone is never reached. window (may be null,
  // then nothing is ever shown) is the shared arrow window; the arrow makes itself its observer.
  CAnnoObjWindowArrow(CAnnoCanvasView* canvas_view, CAnnoRefPtr<CAnnoArrowWnd> window);
  // Stops being the window's observer when it still is (never another arrow's), and lets the
  // window go.
  ~CAnnoObjWindowArrow() override;

  void Destroy() override { delete this; }

  // Shows the window with its bottom-left corner at the window frame's left and bottom in the
  // canvas view, hidden while the arrow is removed; nothing is drawn into dc. 1 without window,
  // else the window's result.
  uint32_t Draw(CAnnoDeviceContext* dc) override;
  // Moves the window frame by the tip's move, then as a plain arrow.
  uint32_t SetArrow(const tagAnnoArrowRecord& record) override;

  // The arrow moved by (dx, dy) in canvas units. 0.
  uint32_t MoveBy(int32_t dx, int32_t dy);
  // Asks the observer (the page) to take this arrow away. 0.
  uint32_t RequestRemoval();

  uint32_t OnArrowMoved(int32_t dx, int32_t dy) override { return MoveBy(dx, dy); }
  uint32_t OnArrowClose(double /*x*/, double /*y*/) override { return RequestRemoval(); }
  const std::vector<tagAnnoPoint>* GetArrowPoints() const override { return &window_points_; }
  const uint32_t* GetArrowColor() const override { return &Record().color; }
  const std::wstring* GetArrowTitle() const override { return &Record().name; }
  const tagAnnoRect* GetXButtonRect() const override { return &square_; }
  const tagAnnoRect* GetTitleRect() const override { return &label_box_; }

  CAnnoArrowWnd* ArrowWindow() const { return window_.Get(); }
  const tagAnnoRect& WindowFrame() const { return window_frame_; }

 private:
  std::weak_ptr<port::ui::View> canvas_view_;
  CAnnoRefPtr<CAnnoArrowWnd> window_;
  tagAnnoRect window_frame_{};
  std::vector<tagAnnoPoint> window_points_;
  tagAnnoRect square_{};     // the close button
  tagAnnoRect label_box_{};  // where the window writes the name
};
