// The classic annotation object base: identity and author, kind, style records, state bits, the
// cached rectangles, the change recorder that keeps the state before an edit, and the object
// section that leads every object's serialisation on the wire.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_seriable.h"
#include "anno/doc/anno_transform.h"
#include "anno/text/anno_text_frame.h"
#include "engine/anno_buf.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_id.h"
#include "engine/anno_ref_count.h"
#include "engine/anno_ref_ptr.h"

class CAnnoDeviceContext;  // the drawing interface; objects only pass it on
class CAnnoObj;
class CAnnoObjs;

// ---- Kinds ------------------------------------------------------------------------------------

// The kind code of every object class; it travels in the object section. 1, 5, 24, 26 and 27
// have no class.
enum class AnnoObjKind : uint32_t {
  kGroup = 0,
  kPen = 2,
  kSmoothPen = 3,
  kHighlighter = 4,
  kArrow = 6,
  kWindowArrow = 7,
  kTextbox = 8,
  kAutoLine = 9,
  kAutoArrow1 = 10,
  kAutoArrow2 = 11,
  kAutoRectangle = 12,
  kAutoRoundedRectangle = 13,
  kAutoEllipse = 14,
  kAutoDoubleArrow = 15,
  kAutoDiamond = 16,
  kStamp1 = 17,
  kStamp2 = 18,
  kStamp3 = 19,
  kThicknessScribble = 20,
  kStamp4 = 21,
  kStamp5 = 22,
  kStamp6 = 23,
  kFadePen = 25,
  kAutoTriangle = 28,
  kDummy = 0xFFFFFFFF,  // the probe that reads a received object's kind
};

// ---- Rectangles -------------------------------------------------------------------------------

// The empty dirty rectangle: any union with it gives the other rectangle, and no point or
// rectangle test accepts it.
inline constexpr tagAnnoRect kAnnoEmptyRect{std::numeric_limits<int32_t>::max(),
                                            std::numeric_limits<int32_t>::max(),
                                            std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::min()};

// Field by field: smallest left and top, largest right and bottom.
inline void UniteRect(tagAnnoRect& into, const tagAnnoRect& other) {
  if (other.left < into.left) into.left = other.left;
  if (other.top < into.top) into.top = other.top;
  if (other.right > into.right) into.right = other.right;
  if (other.bottom > into.bottom) into.bottom = other.bottom;
}

inline bool RectsEqual(const tagAnnoRect& a, const tagAnnoRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The point lies in rect, all four sides included.
inline bool RectContainsPoint(const tagAnnoRect& rect, const tagAnnoPoint& point) {
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top &&
         point.y <= rect.bottom;
}

// The rectangle with corners (left, top) and (right, bottom) taken in either order meets target;
// touching edges count. An empty target (right below left or bottom below top, as kAnnoEmptyRect)
// meets nothing.
inline bool RectOverlaps(const tagAnnoRect& corners, const tagAnnoRect& target) {
  if (target.right < target.left || target.bottom < target.top) return false;
  const int32_t left = corners.left < corners.right ? corners.left : corners.right;
  const int32_t right = corners.left < corners.right ? corners.right : corners.left;
  const int32_t top = corners.top < corners.bottom ? corners.top : corners.bottom;
  const int32_t bottom = corners.top < corners.bottom ? corners.bottom : corners.top;
  return left <= target.right && right >= target.left && top <= target.bottom &&
         bottom >= target.top;
}

// ---- Ids --------------------------------------------------------------------------------------

// Object ids: bits 0 to 17 a serial number, bits 18 to 31 the author's 14 bits.
inline constexpr uint32_t kAnnoObjSerialBits = 18;
inline constexpr uint32_t kAnnoObjSerialMask = (1u << kAnnoObjSerialBits) - 1;
inline constexpr uint32_t kAnnoUnsetUserId = 0xFFFFFFFF;

// The author's 14 bits of a user id u: ((u >> 10) & 0x3FFF) mod 1023, with (u >> 24) & 0xF above
// them from bit 10.
inline uint32_t AnnoObjAuthorBits(uint32_t user_id) {
  constexpr uint32_t kAuthorModulus = 1023;
  const uint32_t low = ((user_id >> 10) & 0x3FFF) % kAuthorModulus;
  const uint32_t high = (user_id >> 24) & 0xF;
  return low | (high << 10);
}

// id with its author bits replaced by those of user_id; the serial number stays.
inline uint32_t AnnoObjIdWithAuthor(uint32_t id, uint32_t user_id) {
  return (id & kAnnoObjSerialMask) | (AnnoObjAuthorBits(user_id) << kAnnoObjSerialBits);
}

// A fresh id for an object made by owner: the next value of one process-wide counter (0 at
// start, incremented before each use) as the serial number, owner's author bits above it.
uint32_t NextAnnoObjId(uint32_t owner_user_id);

// The identity base of objects: the id as an unsigned 32-bit value, 0xFFFFFFFF until set.
class CAnnoObjId : public CAnnoId {
 public:
  static constexpr uint32_t kUnsetObjId = 0xFFFFFFFF;

  uint32_t GetObjId() const { return static_cast<uint32_t>(GetId()); }
  void SetObjId(uint32_t id) { SetId(static_cast<int32_t>(id)); }

 protected:
  CAnnoObjId() = default;
  ~CAnnoObjId() override = default;
};

// ---- Observer ---------------------------------------------------------------------------------

// How an object asks its holder for something; the page is the holder that answers.
class CAnnoObjObserver {
 public:
  // The object wants to be taken away (a window arrow whose window has gone).
  static constexpr uint32_t kEventRemoveMe = 1;

  virtual uint32_t OnObjChanged(uint32_t event, CAnnoObj* object) = 0;

 protected:
  CAnnoObjObserver() = default;
  virtual ~CAnnoObjObserver() = default;
};

// ---- Object base ------------------------------------------------------------------------------

// Wire layout of the object section, little-endian, leading every object's serialisation:
//   u16 header length (18), u32 section length (the whole section, format records included),
//   u32 kind, u32 format mask (1 transform, 2 line format, 4 fill format, 8 text frame),
//   u32 object id, then the record of each mask bit in that order.
// The class's own section follows the object section directly.
//
// Reference counted (CAnnoRefCount): made with new at count 0; the holders take references and
// the release that reaches 0 calls Destroy, which each concrete class defines as `delete this`.
class CAnnoObj : public CAnnoObjId, public CAnnoRefCount, public CAnnoSeriable {
 public:
  // The change recorder: keeps the object's records as they were before an edit, and sets the
  // change bits that tell the change command what to record. The page commits once the command
  // has taken the kept records.
  class CAnnoCmdHandler {
   public:
    explicit CAnnoCmdHandler(CAnnoObj& object) : object_(object) {}
    CAnnoCmdHandler(const CAnnoCmdHandler&) = delete;
    CAnnoCmdHandler& operator=(const CAnnoCmdHandler&) = delete;

    // Sets the transform-changed bit. A group marks every member with the member's own current
    // transform instead. Otherwise the current transform is kept when none is kept yet, and a
    // given new transform is installed.
    void MarkModified(CAnnoTransform* new_transform);
    // Scales and moves from the kept transform: e := kept e * sx + dx, f := kept f * sy + dy,
    // a := sx * kept a, d := sy * kept d, then UpdateBounds. The first call of an edit keeps the
    // current transform and installs a copy, so that the kept one is never written to. A group
    // passes the call to every member.
    void ScaleFromKept(float dx, float dy, float sx, float sy);
    // Sets the text-changed bit, keeps the current frame (when none is kept yet) and installs the
    // new one. The line and fill variants do the same with their own bits.
    void ReplaceTextFrame(CAnnoTextFrame* frame);
    void ReplaceLineFormat(CAnnoLineFormat* format);
    void ReplaceFillFormat(CAnnoFillFormat* format);
    // Clears every change bit and releases what was kept for it.
    void Commit();

    CAnnoTransform* KeptTransform() const { return kept_transform_.Get(); }
    CAnnoLineFormat* KeptLineFormat() const { return kept_line_format_.Get(); }
    CAnnoFillFormat* KeptFillFormat() const { return kept_fill_format_.Get(); }
    CAnnoTextFrame* KeptTextFrame() const { return kept_text_frame_.Get(); }

   private:
    CAnnoObj& object_;
    CAnnoRefPtr<CAnnoTransform> kept_transform_;
    CAnnoRefPtr<CAnnoLineFormat> kept_line_format_;
    CAnnoRefPtr<CAnnoFillFormat> kept_fill_format_;
    CAnnoRefPtr<CAnnoTextFrame> kept_text_frame_;
  };

  // State flags.
  static constexpr uint32_t kStateRemoved = 1;         // what SetRemovedFlag writes
  static constexpr uint32_t kStateRemovedOther = 2;    // set by no code here, honoured as removed
  static constexpr uint32_t kStateRemovalBits = kStateRemoved | kStateRemovedOther;
  static constexpr uint32_t kStateEditing = 4;         // a tool edits the object
  static constexpr uint32_t kStateAcknowledged = 8;    // the presenter acknowledged it
  static constexpr uint32_t kStateTransformChanged = 16;
  static constexpr uint32_t kStateLineChanged = 32;
  static constexpr uint32_t kStateFillChanged = 64;
  static constexpr uint32_t kStateTextChanged = 128;

  // Format mask bits of the object section.
  static constexpr uint32_t kFormatTransform = 1;
  static constexpr uint32_t kFormatLine = 2;
  static constexpr uint32_t kFormatFill = 4;
  static constexpr uint32_t kFormatTextFrame = 8;
  static constexpr uint32_t kKnownFormats = 0xF;

  static constexpr uint16_t kSectionHeaderLength = 18;  // what this writer puts in the header
  static constexpr uint32_t kDefaultFrameStyle = 4;

  // HitTestPart answers: a miss, the body, or one of the eight edit handles.
  static constexpr uint32_t kPartNone = 0;
  static constexpr uint32_t kPartBody = 1;
  static constexpr uint32_t kPartTopLeft = 2;
  static constexpr uint32_t kPartTopMiddle = 3;
  static constexpr uint32_t kPartTopRight = 4;
  static constexpr uint32_t kPartRightMiddle = 5;
  static constexpr uint32_t kPartBottomRight = 6;
  static constexpr uint32_t kPartBottomMiddle = 7;
  static constexpr uint32_t kPartBottomLeft = 8;
  static constexpr uint32_t kPartLeftMiddle = 9;

  ~CAnnoObj() override;

  // ---- Serialisation (the object section; classes append theirs) ----
  // 0, or 1 when the stream could not take the section (it then holds a partial section).
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // All or nothing: 0 with the section's kind, id and formats taken over, or 1 on a parse error
  // (section past the data, a kind this class does not carry, a format record that is broken or
  // reaches past the section), with the object unchanged. Header fields an older peer did not
  // write read as a new object's; a newer peer's longer header and trailing data are skipped.
  uint32_t Deserialize(CAnnoBuf& stream) override;
  // The id section naming the object: u32 count 1, u32 id. 0, or 1 when the stream could not
  // take it.
  virtual uint32_t SerializeId(CAnnoBuf& stream) const;
  virtual uint32_t Reserved() { return 0; }

  // ---- Drawing ----
  virtual uint32_t Draw(CAnnoDeviceContext* dc) = 0;
  virtual uint32_t DrawAll(CAnnoDeviceContext* /*dc*/) { return 0; }
  virtual uint32_t DrawForEdit(CAnnoDeviceContext* dc) { return Draw(dc); }
  // Selection and hit rectangles from the local bounds and the transform.
  virtual uint32_t UpdateBounds() = 0;
  // UpdateBounds, and the display geometry rebuilt.
  virtual uint32_t UpdateGeometry() = 0;

  // ---- Hit tests and rectangles ----
  virtual bool HitTestPoint(const tagAnnoPoint& point) const;
  virtual bool HitTestRect(const tagAnnoRect& rect) const;
  virtual bool HitTestBounds(const tagAnnoPoint& point) const { return HitTestPoint(point); }
  // The selection rectangle lies inside rect.
  virtual bool IsInsideRect(const tagAnnoRect& rect) const;
  virtual bool HitTestShape(const tagAnnoPoint& point) const { return HitTestPoint(point); }
  virtual tagAnnoRect GetLocalBounds() const { return local_bounds_; }
  virtual tagAnnoRect GetSelectionRect() const { return selection_rect_; }
  virtual tagAnnoRect GetDisplayRect() const { return selection_rect_; }
  virtual tagAnnoRect GetBounds(uint32_t /*flag*/) const { return hit_rect_; }
  virtual tagAnnoRect GetRedrawRect(CAnnoDeviceContext* /*dc*/) const { return hit_rect_; }
  // Which part of the selection rectangle the point is on (kPart*); for a handle, anchor (when
  // given) receives the opposite point that a resize keeps fixed.
  virtual uint32_t HitTestPart(const tagAnnoPoint& point, tagAnnoPoint* anchor) const;

  // ---- Style, ownership, misc ----
  // Line and fill colours equal to old_color become new_color; 0.
  virtual uint32_t ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t page_color,
                                float value);
  // Stores the three ids and rewrites the id's author bits for owner; 0.
  virtual uint32_t SetOwner(uint32_t owner_user_id, uint32_t doc_id, uint32_t page_id);
  // (left, bottom) of the selection rectangle.
  virtual tagAnnoPointF GetLabelPoint() const;
  // The object itself; a group answers its only member.
  virtual CAnnoObj* GetSingleObject() { return this; }
  virtual float GetLineWidth() const;
  virtual tagAnnoRect GetInsets() const { return tagAnnoRect{0, 0, 0, 0}; }
  virtual void OnReserved() {}
  // A group passes its observer to its members; plain objects have nothing to pass on.
  virtual void AttachObserver(CAnnoObjObserver* /*observer*/) {}
  virtual void DetachObserver(CAnnoObjObserver* /*observer*/) {}
  // Strokes hand out their display points and widths; other objects leave the lists alone.
  virtual void GetDisplayPoints(std::vector<tagAnnoPoint>& /*points*/,
                                std::vector<float>& /*widths*/, float& /*width*/) const {}
  // Removal bit := flag != 0, the other bits kept; the new flags.
  virtual uint32_t SetRemovedFlag(uint32_t flag);

  // The group face of a group, else null. Code that walks members asks this rather than
  // trusting the kind field.
  virtual CAnnoObjs* AsGroup() { return nullptr; }
  virtual const CAnnoObjs* AsGroup() const { return nullptr; }

  // ---- Non-virtual state ----
  AnnoObjKind Kind() const { return kind_; }
  uint32_t FormatMask() const { return format_mask_; }
  uint32_t StateFlags() const { return state_flags_; }
  void SetStateFlags(uint32_t flags) { state_flags_ = flags; }
  bool IsRemoved() const { return (state_flags_ & kStateRemovalBits) != 0; }
  bool IsEditing() const { return (state_flags_ & kStateEditing) != 0; }
  void SetEditingFlag(bool editing);

  uint32_t OwnerUserId() const { return owner_user_id_; }
  uint32_t DocId() const { return doc_id_; }
  uint32_t PageId() const { return page_id_; }
  uint32_t FrameStyle() const { return frame_style_; }
  void SetFrameStyle(uint32_t style) { frame_style_ = style; }
  uint32_t HandleMask() const { return handle_mask_; }
  void SetHandleMask(uint32_t mask) { handle_mask_ = mask; }

  // Not owned: the holder outlives its attachment (a page clears it before it goes).
  CAnnoObjObserver* Observer() const { return observer_; }
  void SetObserver(CAnnoObjObserver* observer) { observer_ = observer; }

  CAnnoTransform* Transform() const { return transform_.Get(); }
  CAnnoLineFormat* LineFormat() const { return line_format_.Get(); }
  CAnnoFillFormat* FillFormat() const { return fill_format_.Get(); }
  CAnnoTextFrame* TextFrame() const { return text_frame_.Get(); }

  // Each takes a reference on the new record (null allowed) and releases the old one.
  // The transform: UpdateGeometry runs, then mask bit 1 is set unless the transform is exactly
  // the identity; with null the mask stays.
  void SetTransform(CAnnoTransform* transform);
  // Mask bit 2 while the format exists with a line kind other than 0.
  void SetLineFormat(CAnnoLineFormat* format);
  // Mask bit 4 while the format exists with a fill kind other than 0.
  void SetFillFormat(CAnnoFillFormat* format);
  // Mask bit 8 while the frame exists and carries text.
  void SetTextFrame(CAnnoTextFrame* frame);

  CAnnoCmdHandler& CmdHandler() { return cmd_handler_; }
  const CAnnoCmdHandler& CmdHandler() const { return cmd_handler_; }

  // Sets the transform-changed bit on object and marks every entry whose object and transform
  // are both set as modified with that transform (how undo and redo put transforms back).
  static void MarkTransformsModified(CAnnoObj& object,
                                     const std::map<CAnnoObj*, CAnnoRefPtr<CAnnoTransform>>& map);

 protected:
  explicit CAnnoObj(AnnoObjKind kind);

  // The object section alone, for classes that append their own section after it.
  uint32_t WriteObjSection(CAnnoBuf& stream) const;
  uint32_t ReadObjSection(CAnnoBuf& stream);

  // Whether a received section of this kind may be read into this object. The probe that finds
  // a received object's kind accepts every kind.
  virtual bool AcceptsWireKind(uint32_t kind) const { return kind == static_cast<uint32_t>(kind_); }
  // Called after a text frame is attached or replaced, with the frame held before (null for
  // none): the auto shape tells the new frame its owner and the old one that it has none.
  virtual void OnTextFrameChanged(CAnnoTextFrame* /*old_frame*/) {}

  void SetLocalBounds(const tagAnnoRect& rect) { local_bounds_ = rect; }
  void SetSelectionRect(const tagAnnoRect& rect) { selection_rect_ = rect; }
  void SetHitRect(const tagAnnoRect& rect) { hit_rect_ = rect; }
  const tagAnnoRect& LocalBounds() const { return local_bounds_; }
  const tagAnnoRect& SelectionRect() const { return selection_rect_; }
  const tagAnnoRect& HitRect() const { return hit_rect_; }

 private:
  // The bits that the records themselves call for (a non-identity transform, a line or fill of
  // some kind, a frame with text).
  uint32_t ImpliedFormatMask() const;
  // The mask written: the stored and implied bits whose record exists.
  uint32_t WrittenFormatMask() const;
  void UpdateMaskBit(uint32_t bit, bool present);

  CAnnoObjObserver* observer_ = nullptr;  // not owned
  AnnoObjKind kind_;
  uint32_t format_mask_ = 0;
  CAnnoRefPtr<CAnnoTransform> transform_;
  CAnnoRefPtr<CAnnoLineFormat> line_format_;
  CAnnoRefPtr<CAnnoFillFormat> fill_format_;
  CAnnoRefPtr<CAnnoTextFrame> text_frame_;
  CAnnoCmdHandler cmd_handler_{*this};  // objects never move, so its back reference holds
  uint32_t owner_user_id_ = kAnnoUnsetUserId;
  uint32_t doc_id_ = 0xFFFFFFFF;
  uint32_t page_id_ = 0xFFFFFFFF;
  uint32_t state_flags_ = 0;
  uint32_t frame_style_ = kDefaultFrameStyle;
  tagAnnoRect local_bounds_ = kAnnoEmptyRect;    // object coordinates
  tagAnnoRect selection_rect_ = kAnnoEmptyRect;  // local bounds through the transform
  tagAnnoRect hit_rect_ = kAnnoEmptyRect;        // selection rectangle grown by the tolerance
  uint32_t handle_mask_ = 0;                     // a set bit disables one edit handle
};
