// The object base: what every whiteboard object (shape, line, scribble, image, group, ...) has
// in common. Its geometry (kind, local transform and parameters, size, the world transform
// through the chain of parent objects, the cached corners of its transformed box), its
// client-side state (selection, transform gesture and the values the drawable objects keep),
// its links to parent and children, the forwarding of its events to its page, and the base
// hit tests.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_text_state.h"

namespace wbsdk::data {

class CWBPage;

// The ids a hit test collects.
using WBIdHashSet = std::unordered_set<uint64_t>;

// Six floats a, b, c, d, tx, ty: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
using WBMatrix = std::array<float, 6>;
// Rotation, scale x, scale y, translation x, translation y.
using WBTransformParams = std::array<float, 5>;
inline constexpr WBMatrix kWBIdentity = {1, 0, 0, 1, 0, 0};
inline constexpr WBTransformParams kWBDefaultParams = {0, 1, 1, 0, 0};

struct WBObjPoint {
  float x = 0;
  float y = 0;
  bool operator==(const WBObjPoint&) const = default;
};
struct WBObjRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool operator==(const WBObjRect&) const = default;
};
// The corners (left, top), (right, top), (right, bottom), (left, bottom) of the local box,
// each in world coordinates.
using WBOrientedBounds = std::array<WBObjPoint, 4>;
// Line style (attribute 23): width, colour, dash, cap, join and a sixth entry.
using WBLineStyle = std::array<uint32_t, 6>;

// A stored size as a whole number: truncated toward zero, NaN as 0, the rest clamped to int32
// (a float beyond it cannot be converted).
int32_t SizeToInt(float value);
// The matrix applying m first and n second.
WBMatrix MultiplyMatrix(const WBMatrix& m, const WBMatrix& n);
// (a·x + c·y + tx, b·x + d·y + ty).
WBObjPoint ApplyMatrix(const WBMatrix& m, WBObjPoint p);
// The axis-aligned box around the corners.
WBObjRect BoundingBox(const WBOrientedBounds& corners);
// x0, y0, x1, y1, ...
std::vector<float> FlattenPoints(const std::vector<WBObjPoint>& points);
// Whether a parent's matrix can be divided out: a finite determinant not within 0.000001 of 0.
bool IsInvertibleMatrix(const WBMatrix& m);
// The inverse of an invertible matrix.
WBMatrix InvertMatrix(const WBMatrix& m);

// The object kinds (attribute 19).
enum WBObjType : uint32_t {
  kWBObjShape = 1,
  kWBObjLine = 2,
  kWBObjText = 3,
  kWBObjRichText = 4,
  kWBObjGroup = 5,
  kWBObjScribble = 6,
  kWBObjStickyNote = 7,
  kWBObjImage = 8,
  kWBObjComment = 9,
};

// The kind interfaces an object may implement; each kind answers the casts to its own.
class IWBObjGroup;
class IWBObjImage;
class IWBObjLine;
class IWBObjScribble;
class IWBObjShape;
class IWBObjText;
class IWBObjRichText;
class IWBObjStickyNote;
class IWBObjComment;

class IWBObj : public IWBEnableSharedFromThis<IWBObj> {
 public:
  virtual ~IWBObj() = default;

  virtual uint32_t GetObjType(uint32_t& type) const = 0;
  virtual uint32_t GetTransformedBounds(WBObjRect& bounds) = 0;
  virtual uint32_t GetTransformedOrientedBounds(WBOrientedBounds& corners) = 0;
  virtual uint32_t GetWorldTransform(WBMatrix& matrix) = 0;
  virtual uint32_t SetWorldTransform(const WBMatrix& matrix) = 0;
  virtual uint32_t GetTransform(WBMatrix& matrix) const = 0;
  virtual uint32_t SetTransform(const WBMatrix& matrix) = 0;
  virtual uint32_t GetWorldTransformParams(WBTransformParams& params) = 0;
  virtual uint32_t SetWorldTransformParams(const WBTransformParams& params) = 0;
  virtual uint32_t GetTransformParams(WBTransformParams& params) const = 0;
  virtual uint32_t SetTransformParams(const WBTransformParams& params) = 0;
  virtual uint32_t Translate(float dx, float dy) = 0;
  virtual uint32_t Rotate(float angle) = 0;
  virtual uint32_t Scale(float sx, float sy) = 0;
  virtual uint32_t GetAttr23(WBLineStyle& style) const = 0;
  virtual uint32_t SetAttr23(uint32_t width, uint32_t color, int32_t dash, int32_t cap,
                             int32_t join, int32_t sixth) = 0;
  virtual uint32_t GetFillColor(uint32_t& color) const = 0;
  virtual uint32_t SetFillColor(uint32_t color) = 0;
  virtual uint32_t GetSelectState(uint32_t& state) const = 0;
  virtual uint32_t SetSelectState(uint32_t state, bool notify) = 0;
  virtual uint32_t GetTransformState(uint32_t& state) const = 0;
  virtual uint32_t SetTransformState(uint32_t state) = 0;
  virtual uint32_t GetLocalTag(uint32_t& number, std::string& text) const = 0;
  virtual uint32_t SetLocalTag(uint32_t number, const std::string& text) = 0;
  virtual uint32_t GetLocalFlagA(bool& flag) const = 0;
  virtual uint32_t GetLocalRect(WBObjRect& rect) const = 0;
  virtual uint32_t SetLocalRect(const WBObjRect& rect) = 0;
  virtual bool IsTransformCaptured() const = 0;
  virtual uint32_t SetLocalFlagB() = 0;
  virtual uint32_t GetLocalFlagB(bool& flag) const = 0;
  virtual uint32_t SetLocalOffset(float x, float y) = 0;
  virtual uint32_t GetLocalOffset(float& x, float& y) const = 0;
  virtual uint32_t GetLocalString(int32_t key, std::wstring& text) const = 0;
  virtual uint32_t SetLocalString(int32_t key, const std::wstring& text) = 0;
  virtual uint32_t ClearLocalStrings() = 0;
  virtual uint32_t GetLocalValue(uint32_t& count) const = 0;
  virtual uint32_t IsSelectState0(bool& is) const = 0;
  virtual uint32_t IsSelectState1(bool& is) const = 0;
  virtual uint32_t IsSelectState2(bool& is) const = 0;
  virtual uint32_t IsSelected(bool& is) const = 0;
  virtual bool HitTestPoint(WBObjPoint point, float tolerance) = 0;
  virtual bool HitTestSegment(WBObjPoint from, WBObjPoint to) = 0;
  virtual bool IsInsideRect(const WBObjRect& rect) = 0;
  virtual bool IntersectsRect(const WBObjRect& rect) = 0;
  virtual bool HitTestPointInArea(WBObjPoint point, float tolerance) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObjGroup> QueryGroup() = 0;
  virtual std::shared_ptr<IWBObjImage> QueryImage() = 0;
  virtual std::shared_ptr<IWBObjLine> QueryLine() = 0;
  virtual std::shared_ptr<IWBObjScribble> QueryScribble() = 0;
  virtual std::shared_ptr<IWBObjShape> QueryShape() = 0;
  virtual std::shared_ptr<IWBObjText> QueryText() = 0;
  virtual std::shared_ptr<IWBObjRichText> QueryRichText() = 0;
  virtual std::shared_ptr<IWBObjStickyNote> QueryStickyNote() = 0;
  virtual std::shared_ptr<IWBObjComment> QueryComment() = 0;
};

// The objects a walk over parents or children has entered: a walk that comes back to one of
// them (ids of peers may form a cycle) or goes deeper than any real tree stops there.
class WBObjWalk {
 public:
  static constexpr size_t kMaxDepth = 256;
  // False, logging why, when the object is already on the walk or the walk is too deep.
  bool Enter(const CWBElement* element);
  void Leave() { path_.pop_back(); }
  bool Stopped() const { return stopped_; }

 private:
  std::vector<const CWBElement*> path_;
  bool stopped_ = false;
};

class CWBObj : public IWBObj, public CWBElement {
 public:
  ~CWBObj() override = default;

  // Geometry.
  uint32_t GetObjType(uint32_t& type) const override;
  void SetObjType(uint32_t type);
  uint32_t GetTransform(WBMatrix& matrix) const override;
  uint32_t SetTransform(const WBMatrix& matrix) override { return SetTransformEx(matrix, true); }
  uint32_t GetWorldTransform(WBMatrix& matrix) override;
  uint32_t SetWorldTransform(const WBMatrix& matrix) override {
    return SetWorldTransformEx(matrix, true);
  }
  uint32_t GetTransformParams(WBTransformParams& params) const override;
  uint32_t SetTransformParams(const WBTransformParams& params) override {
    return SetTransformParamsEx(params, true);
  }
  uint32_t GetWorldTransformParams(WBTransformParams& params) override;
  uint32_t SetWorldTransformParams(const WBTransformParams& params) override {
    return SetWorldTransformParamsEx(params, true);
  }
  uint32_t Translate(float dx, float dy) override;
  uint32_t Rotate(float angle) override;
  uint32_t Scale(float sx, float sy) override;
  uint32_t GetTransformedOrientedBounds(WBOrientedBounds& corners) override;
  uint32_t GetTransformedBounds(WBObjRect& bounds) override;

  virtual uint32_t SetWorldTransformParamsEx(const WBTransformParams& params, bool record);
  virtual uint32_t SetTransformParamsEx(const WBTransformParams& params, bool record);
  virtual uint32_t SetWorldTransformEx(const WBMatrix& matrix, bool record);
  virtual uint32_t SetTransformEx(const WBMatrix& matrix, bool record);
  virtual void SetTransformedBoundsDirty(bool dirty);
  virtual bool NeedsBoundsUpdate(const std::vector<uint32_t>& keys);
  virtual void OnAttributesChanged(const std::vector<uint32_t>& keys);
  virtual uint32_t UpdateTransformedOrientedBounds();
  uint32_t UpdateBoundsFromLocalRect();
  void SetTransformedOrientedBounds(const WBOrientedBounds& corners) {
    corners_ = corners;
    BoundsChanging();
  }
  bool IsTransformedBoundsDirty() const { return bounds_dirty_; }
  // Has the page re-index the object and every object below it.
  void ReindexSubtree();

  // Style attributes.
  uint32_t GetAttr23(WBLineStyle& style) const override;
  uint32_t SetAttr23(uint32_t width, uint32_t color, int32_t dash, int32_t cap, int32_t join,
                     int32_t sixth) override;
  uint32_t GetFillColor(uint32_t& color) const override;
  uint32_t SetFillColor(uint32_t color) override;

  // Client-side state: never synchronised, never recorded.
  uint32_t GetSelectState(uint32_t& state) const override;
  uint32_t SetSelectState(uint32_t state, bool notify) override;
  uint32_t GetTransformState(uint32_t& state) const override;
  uint32_t SetTransformState(uint32_t state) override;
  uint32_t GetLocalTag(uint32_t& number, std::string& text) const override;
  uint32_t SetLocalTag(uint32_t number, const std::string& text) override;
  uint32_t GetLocalFlagA(bool& flag) const override;
  void SetLocalFlagA(bool flag) { local_flag_a_ = flag; }
  uint32_t GetLocalRect(WBObjRect& rect) const override;
  uint32_t SetLocalRect(const WBObjRect& rect) override;
  bool IsTransformCaptured() const override { return transform_captured_; }
  uint32_t SetLocalFlagB() override;
  uint32_t GetLocalFlagB(bool& flag) const override;
  uint32_t SetLocalOffset(float x, float y) override;
  uint32_t GetLocalOffset(float& x, float& y) const override;
  uint32_t GetLocalString(int32_t key, std::wstring& text) const override;
  uint32_t SetLocalString(int32_t key, const std::wstring& text) override;
  uint32_t ClearLocalStrings() override;
  uint32_t GetLocalValue(uint32_t& count) const override;
  uint32_t IsSelectState0(bool& is) const override;
  uint32_t IsSelectState1(bool& is) const override;
  uint32_t IsSelectState2(bool& is) const override;
  uint32_t IsSelected(bool& is) const override;

  // Hit tests on the axis-aligned transformed bounds; an object whose bounds cannot be
  // computed is hit by nothing.
  bool HitTestPoint(WBObjPoint point, float tolerance) override;
  bool HitTestSegment(WBObjPoint from, WBObjPoint to) override;
  bool IsInsideRect(const WBObjRect& rect) override;
  bool IntersectsRect(const WBObjRect& rect) override;
  bool HitTestPointInArea(WBObjPoint point, float tolerance) override;
  // Half the line width plus 3; 0 without a readable line style.
  float GetStrokeHitTolerance() const;
  // Appends this object when its id is in the set, then the objects below it, back to front:
  // an object once for every children list that holds it. 2 without a reachable page.
  uint32_t GetAllObjsInZorder(std::list<std::shared_ptr<IWBObj>>& objs, const WBIdSet& ids);
  // The objects of the set in the page's z-order (back-most first); the output is replaced.
  static uint32_t SortObjsByZorder(CWBPage& page, std::list<std::shared_ptr<IWBObj>>& objs,
                                   const WBIdHashSet& ids);
  // The same for ids held once each.
  static uint32_t SortObjsByZorder(CWBPage& page, std::list<std::shared_ptr<IWBObj>>& objs,
                                   const std::vector<uint64_t>& ids);

  // Interface casts: no kind interface unless the kind answers its own.
  std::shared_ptr<IWBElement> QueryElement() override;
  std::shared_ptr<IWBObj> QueryObj() override;
  std::shared_ptr<IWBObjGroup> QueryGroup() override { return QueryNone<IWBObjGroup>(); }
  std::shared_ptr<IWBObjImage> QueryImage() override { return QueryNone<IWBObjImage>(); }
  std::shared_ptr<IWBObjLine> QueryLine() override { return QueryNone<IWBObjLine>(); }
  std::shared_ptr<IWBObjScribble> QueryScribble() override { return QueryNone<IWBObjScribble>(); }
  std::shared_ptr<IWBObjShape> QueryShape() override { return QueryNone<IWBObjShape>(); }
  std::shared_ptr<IWBObjText> QueryText() override { return QueryNone<IWBObjText>(); }
  std::shared_ptr<IWBObjRichText> QueryRichText() override { return QueryNone<IWBObjRichText>(); }
  std::shared_ptr<IWBObjStickyNote> QueryStickyNote() override {
    return QueryNone<IWBObjStickyNote>();
  }
  std::shared_ptr<IWBObjComment> QueryComment() override { return QueryNone<IWBObjComment>(); }

  // The text face, implemented here once for the kinds that carry text (their text interface
  // hands each operation on). Setters are typed updates with recording on; getters answer 6 for
  // a missing key and 2 for a value of another type, the output kept.
  uint32_t SetSize(int32_t width, int32_t height);
  // Each float truncated toward zero, clamped to int32; NaN reads as 0.
  uint32_t GetSize(int32_t& width, int32_t& height) const;
  uint32_t SetText(const std::string& text);
  uint32_t GetText(std::string& text) const;
  uint32_t SetAttr39(std::pair<uint32_t, uint32_t> values);
  uint32_t GetAttr39(std::pair<uint32_t, uint32_t>& values) const;
  uint32_t SetAttr43(uint32_t value);
  uint32_t GetAttr43(uint32_t& value) const;
  uint32_t SetAttr41(uint32_t value);
  uint32_t GetAttr41(uint32_t& value) const;
  uint32_t SetAttr42(float value);
  uint32_t GetAttr42(float& value) const;
  uint32_t SetAttr44(const std::string& value);
  uint32_t GetAttr44(std::string& value) const;
  uint32_t SetAttr45(uint32_t value);
  uint32_t GetAttr45(uint32_t& value) const;
  uint32_t SetTextLocalState(uint32_t state, bool notify);
  uint32_t GetTextLocalState(uint32_t& state) const;
  // Writes the runs as attribute 64 (with the flag as 65 and the value as 66); the plain
  // defaults instead while there are no runs and no attribute 64.
  uint32_t CommitTextAttrs();
  // Points the output at the object's text state, refreshed from attribute 64 (or laid out from
  // the plain text without it) unless only the cached state is asked for. 2 for no output.
  uint32_t GetTextAttrs(WBTextState** state, bool cached_only);
  uint32_t GetAttr64Flag(bool& present) const;
  uint32_t LayoutTextLines(WBTextState& state) const;
  uint32_t ResetTextAttrs();
  // 6 missing; 0 with the output untouched for a key without value; 2 for another type.
  uint32_t GetAttrUnion(int32_t key, AttrUnion& value) const;

  // Parent and children.
  uint32_t SetParent(const std::shared_ptr<IWBElement>& parent) override;
  uint32_t GetParent(std::shared_ptr<IWBElement>& parent) override;
  uint32_t AddChildElement(const std::shared_ptr<IWBElement>& child) override;
  // Lists the child (once), registers it on the page and fires kAddObj. 2 for no child, the
  // object itself or one of its ancestors; 4 for a child that is no object; a refusal of the
  // page's registry is answered with nothing changed.
  uint32_t AddChildObj(const std::shared_ptr<IWBElement>& child);
  // The element of that id on the object's page; empty when the page is gone.
  std::shared_ptr<CWBElement> FindOnPage(uint64_t id) const;
  std::shared_ptr<CWBPage> Page() const;
  // Tells the page's index that the bounds are changing (or about to), so that it no longer
  // skips the object by the bounds it was filed under.
  void BoundsChanging() const;

  // On to the page (and its document); 6, the event dropped, without a live page.
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                   std::unique_ptr<UserOperation>& operation) override;

 protected:
  CWBObj();

  // The world transform with the walk that guards the chain of parents; the object kinds that
  // compute their world transform differently replace this.
  virtual uint32_t WorldTransform(WBMatrix& matrix, WBObjWalk& walk);
  // Another object's world transform along the same walk, for the kinds that replace the one
  // above and still compose with their parent's.
  static uint32_t WorldTransformOf(CWBObj& obj, WBMatrix& matrix, WBObjWalk& walk) {
    return obj.WorldTransform(matrix, walk);
  }
  uint32_t WorldTransformParams(WBTransformParams& params, WBObjWalk& walk);
  // The parent when it is an object (2 when it claims to be one and is not; 0 with no object
  // for none or a page).
  uint32_t ParentObj(std::shared_ptr<CWBObj>& parent);
  // The object reached under a children-list id on the page, or none.
  std::shared_ptr<CWBObj> ChildObj(uint64_t id) const;
  bool IsAncestorOrSelf(const CWBElement* element);
  // A kLocalUpdate event for key 8 through the object's own listener, without a record.
  void FireLocalUpdate();
  // A string attribute: 6 missing, empty for a key without value, 2 for another type.
  uint32_t GetStringOrEmpty(int32_t key, std::string& value) const;
  // A number attribute that keeps the caller's value for a key without value.
  uint32_t GetNumberOrKeep(int32_t key, uint32_t& value) const;

 private:
  // Six or five floats of a float-list attribute: 4 when missing, empty, of another type or
  // another length.
  template <size_t N>
  uint32_t ReadFloats(int32_t key, std::array<float, N>& out) const;
  // Maps the local corners and clears the stale flag (through the kind's hook or directly).
  uint32_t StoreCorners(const WBMatrix& matrix, const WBOrientedBounds& local, bool through_hook);
  void ReindexBelow(CWBPage& page, WBObjWalk& walk);
  void ListInZorder(std::list<std::shared_ptr<IWBObj>>& objs, const WBIdSet& ids,
                    WBObjWalk& walk);

  uint32_t select_state_ = 1;
  uint32_t transform_state_ = 0;
  uint32_t local_tag_number_ = 0;
  std::string local_tag_text_;
  WBObjRect local_rect_;
  bool transform_captured_ = false;
  bool local_flag_b_ = false;
  bool local_flag_a_ = true;
  float local_offset_x_ = 0;
  float local_offset_y_ = 0;
  std::unordered_map<int32_t, std::wstring> local_strings_;
  WBTextState text_state_;
  uint32_t text_local_state_ = 0;
  bool bounds_dirty_ = true;
  WBOrientedBounds corners_{};
};

}  // namespace wbsdk::data
