// The object base's style attributes, client-side state, parent and child links, event
// forwarding, interface casts, hit tests and z-order listing.
#include <algorithm>
#include <cmath>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/data/wb_shape_outline.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Gives an object its fill and line style, a set of values held in plain members, its links in the
// page's tree, hit tests on its box and a z-order listing. Style goes through the typed attribute
// map, where a missing key and a key without value are different cases, while the local values
// bypass the map and are announced, where they are, by FireLocalUpdate. Links are stored as ids
// and resolved through the page, so parent, child and listing calls depend on the page element
// being set. Events climb from the object to its page, which passes them on to the document.
constexpr int kLogError = 3;
constexpr uint32_t kSelected = 3;

}  // namespace

CWBObj::CWBObj() { local_strings_.max_load_factor(1.0f); }

uint32_t CWBObj::GetAttr23(WBLineStyle& style) const {
  // Read in place: hit tests and the index's filing ask for it on every object.
  auto it = Attributes().find(WBAttr::kAttr23);
  const auto* stored = it == Attributes().end() || !it->second
                           ? nullptr
                           : AttrDataAs<std::vector<uint64_t>>(it->second.get());
  // A missing key, a key without value, another type or another length all answer 4, and the
  // caller's array stays as it was.
  if (stored == nullptr || stored->value.size() != style.size()) return 4;
  for (size_t i = 0; i < style.size(); ++i) style[i] = static_cast<uint32_t>(stored->value[i]);
  return 0;
}

uint32_t CWBObj::SetAttr23(uint32_t width, uint32_t color, int32_t dash, int32_t cap, int32_t join,
                           int32_t sixth) {
  // Goes through int64_t so that a negative value keeps its sign in 64 bits: -1 is stored as
  // 0xFFFFFFFFFFFFFFFF, and GetAttr23 cuts it to 0xFFFFFFFF, the 32-bit pattern of -1. Width and
  // color are unsigned and widen with zeros.
  auto extend = [](int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); };
  return UpdateUint64VectorAttr(
      WBAttr::kAttr23, {width, color, extend(dash), extend(cap), extend(join), extend(sixth)}, true);
}

uint32_t CWBObj::GetFillColor(uint32_t& color) const {
  auto it = Attributes().find(WBAttr::kFillColor);
  if (it == Attributes().end()) return 6;
  // A key without value succeeds and leaves color untouched, so a caller presets the color it
  // wants for that case; a missing key answers 6 instead.
  if (!it->second) return 0;
  uint64_t stored = 0;
  if (uint32_t result = GetTypedAttr(WBAttr::kFillColor, stored); result != 0) return result;
  color = static_cast<uint32_t>(stored);
  return 0;
}

uint32_t CWBObj::SetFillColor(uint32_t color) {
  return UpdateUint64Attr(WBAttr::kFillColor, color, true);
}

uint32_t CWBObj::GetSelectState(uint32_t& state) const {
  state = select_state_;
  return 0;
}

uint32_t CWBObj::SetSelectState(uint32_t state, bool notify) {
  const bool changed = state != select_state_;
  // Stored before the event goes out, so an observer that reads the state back gets the new one.
  // Setting the same state again fires nothing.
  select_state_ = state;
  if (changed && notify) FireLocalUpdate();
  return 0;
}

// Announces a change of a local member: no attribute is written and the operation passed along is
// null. Without a page OnEvent answers 6 and nobody hears of it.
void CWBObj::FireLocalUpdate() {
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kLocalUpdate, GetID(), this,
                                               static_cast<uint32_t>(WBAttr::kFlags));
  std::unique_ptr<UserOperation> none;
  OnEvent(event, none);
}

// A key without value reads as an empty string with result 0; a missing key falls through to
// GetTypedAttr and its result is passed on.
uint32_t CWBObj::GetStringOrEmpty(int32_t key, std::string& value) const {
  auto it = Attributes().find(key);
  if (it != Attributes().end() && !it->second) {
    value.clear();
    return 0;
  }
  return GetTypedAttr(key, value);
}

uint32_t CWBObj::GetNumberOrKeep(int32_t key, uint32_t& value) const {
  auto it = Attributes().find(key);
  if (it != Attributes().end() && !it->second) return 0;
  return GetTypedAttr(key, value);
}

uint32_t CWBObj::GetTransformState(uint32_t& state) const {
  state = transform_state_;
  return 0;
}

uint32_t CWBObj::SetTransformState(uint32_t state) {
  transform_state_ = state;
  // The bounds are marked dirty before the page refiles the object, so that a refiling which asks
  // for them does not get the old ones.
  auto remark = [this] {
    SetTransformedBoundsDirty(true);
    if (auto page = Page()) page->UpdateObjInIndex(*this);
  };
  // State 3 starts a capture and refiles; state 0 refiles once more, but only when a capture is
  // open. The sequence 3, 2, 0 thus refiles at 3 and at 0, while 2, 0 does not refile at all.
  // State 2 just lowers the flag that SetLocalFlagB raises.
  if (state == 3) {
    transform_captured_ = true;
    remark();
  } else if (state == 2) {
    local_flag_b_ = false;
  } else if (state == 0 && transform_captured_) {
    transform_captured_ = false;
    remark();
  }
  return 0;
}

uint32_t CWBObj::GetLocalTag(uint32_t& number, std::string& text) const {
  number = local_tag_number_;
  text = local_tag_text_;
  return 0;
}

uint32_t CWBObj::SetLocalTag(uint32_t number, const std::string& text) {
  local_tag_number_ = number;
  local_tag_text_ = text;
  return 0;
}

uint32_t CWBObj::GetLocalFlagA(bool& flag) const {
  flag = local_flag_a_;
  return 0;
}

uint32_t CWBObj::GetLocalRect(WBObjRect& rect) const {
  rect = local_rect_;
  return 0;
}

uint32_t CWBObj::SetLocalRect(const WBObjRect& rect) {
  local_rect_ = rect;
  return 0;
}

uint32_t CWBObj::SetLocalFlagB() {
  local_flag_b_ = true;
  return 0;
}

uint32_t CWBObj::GetLocalFlagB(bool& flag) const {
  flag = local_flag_b_;
  return 0;
}

uint32_t CWBObj::SetLocalOffset(float x, float y) {
  local_offset_x_ = x;
  local_offset_y_ = y;
  return 0;
}

uint32_t CWBObj::GetLocalOffset(float& x, float& y) const {
  x = local_offset_x_;
  y = local_offset_y_;
  return 0;
}

uint32_t CWBObj::GetLocalString(int32_t key, std::wstring& text) const {
  auto it = local_strings_.find(key);
  // A key that was never set answers 3 and leaves text as it was.
  if (it == local_strings_.end()) return 3;
  text = it->second;
  return 0;
}

uint32_t CWBObj::SetLocalString(int32_t key, const std::wstring& text) {
  local_strings_[key] = text;
  return 0;
}

uint32_t CWBObj::ClearLocalStrings() {
  local_strings_.clear();
  return 0;
}

uint32_t CWBObj::GetLocalValue(uint32_t& count) const {
  // The value is derived, not stored: it is the number of local strings held, and 0 after
  // ClearLocalStrings.
  count = static_cast<uint32_t>(local_strings_.size());
  return 0;
}

uint32_t CWBObj::IsSelectState0(bool& is) const {
  is = select_state_ == 0;
  return 0;
}
uint32_t CWBObj::IsSelectState1(bool& is) const {
  is = select_state_ == 1;
  return 0;
}
uint32_t CWBObj::IsSelectState2(bool& is) const {
  is = select_state_ == 2;
  return 0;
}
uint32_t CWBObj::IsSelected(bool& is) const {
  is = select_state_ == kSelected;
  return 0;
}

// Hit tests. Bounds that cannot be computed are no place at all: testing them as the origin
// would report hits on objects with a broken size or transform.
bool CWBObj::HitTestPoint(WBObjPoint p, float e) {
  WBObjRect b;
  if (GetTransformedBounds(b) != 0) return false;
  // Edges count as hits and e widens the box on all four sides: a box from 10 to 20 with e = 2
  // takes x from 8 to 22.
  return b.left - e <= p.x && p.x <= b.right + e && b.top - e <= p.y && p.y <= b.bottom + e;
}

bool CWBObj::HitTestPointInArea(WBObjPoint point, float tolerance) {
  // The qualified call stays with the base's box test, whatever a derived class does under the
  // name HitTestPoint.
  return CWBObj::HitTestPoint(point, tolerance);
}

bool CWBObj::HitTestSegment(WBObjPoint p0, WBObjPoint p1) {
  WBObjRect b;
  if (GetTransformedBounds(b) != 0) return false;
  // Compares the segment's own bounding box with the object's, in either order of the end points.
  // A segment from (0, 10) to (10, 0) therefore hits a box spanning 8 to 12 on both axes, though
  // the line itself does not cross it.
  return std::max(p0.x, p1.x) >= b.left && std::min(p0.x, p1.x) <= b.right &&
         std::max(p0.y, p1.y) >= b.top && std::min(p0.y, p1.y) <= b.bottom;
}

bool CWBObj::IsInsideRect(const WBObjRect& r) {
  WBObjRect b;
  if (GetTransformedBounds(b) != 0) return false;
  // Shared edges still count as inside, unlike in IntersectsRect, where they do not count as
  // overlap.
  return b.left >= r.left && b.top >= r.top && r.right >= b.right && r.bottom >= b.bottom;
}

bool CWBObj::IntersectsRect(const WBObjRect& r) {
  WBObjRect b;
  if (GetTransformedBounds(b) != 0) return false;
  // Far edges as origin plus extent; any comparison with a NaN makes it a miss.
  const float b_bottom = b.top + (b.bottom - b.top);
  const float r_bottom = r.top + (r.bottom - r.top);
  const float b_right = b.left + (b.right - b.left);
  const float r_right = r.left + (r.right - r.left);
  // Strict comparisons: a box ending at x = 10 and one starting at x = 10 do not intersect. An
  // object of zero width strictly within r still does.
  return r.top < b_bottom && b.top < r_bottom && r.left < b_right && b.left < r_right;
}

float CWBObj::GetStrokeHitTolerance() const {
  WBLineStyle style{};
  if (GetAttr23(style) != 0) return ShapeStrokeAllowance(std::nullopt);
  return ShapeStrokeAllowance(style[0]);
}

uint32_t CWBObj::GetAllObjsInZorder(std::list<std::shared_ptr<IWBObj>>& objs, const WBIdSet& ids) {
  auto page = Page();
  if (!page) return 2;
  if (!page->QueryPage()) {
    util::SdkLog(kLogError, "[CWBObj::GetAllObjsInZorder] page uplink not found");
    return 2;
  }
  WBObjWalk walk;
  ListInZorder(objs, ids, walk);
  // A stopped walk answers 2, yet objs keeps what was gathered until then. The list is appended
  // to, not cleared first.
  return walk.Stopped() ? 2 : 0;
}

void CWBObj::ListInZorder(std::list<std::shared_ptr<IWBObj>>& objs, const WBIdSet& ids,
                          WBObjWalk& walk) {
  // A refused Enter returns without Leave; each accepted one is paired with the Leave at the end.
  if (!walk.Enter(this)) return;
  // The object goes in before its children, so a container precedes its members. The ids filter
  // what is listed, not what is walked: a wanted child below an unwanted parent is still reached.
  if (ids.count(GetID())) objs.push_back(QueryObj());
  std::list<uint64_t> children;
  GetChildren(children);
  for (uint64_t id : children) {
    auto child = ChildObj(id);
    if (!child) {
      util::SdkLog(kLogError, "[CWBObj::GetAllObjsInZorder] obj not found");
      continue;
    }
    child->ListInZorder(objs, ids, walk);
  }
  walk.Leave();
}

std::shared_ptr<IWBElement> CWBObj::QueryElement() {
  return IWBEnableSharedFromThis<IWBElement>::SharedFromThis();
}

std::shared_ptr<IWBObj> CWBObj::QueryObj() { return IWBEnableSharedFromThis<IWBObj>::SharedFromThis(); }

std::shared_ptr<CWBPage> CWBObj::Page() const {
  return std::dynamic_pointer_cast<CWBPage>(PageElement());
}

std::shared_ptr<CWBElement> CWBObj::FindOnPage(uint64_t id) const {
  auto page = Page();
  return page ? page->FindObj(id) : nullptr;
}

std::shared_ptr<CWBObj> CWBObj::ChildObj(uint64_t id) const {
  // FindObj also answers the page itself for the page's own id; the cast turns anything that is no
  // CWBObj into null.
  return std::dynamic_pointer_cast<CWBObj>(FindOnPage(id));
}

uint32_t CWBObj::SetParent(const std::shared_ptr<IWBElement>& parent) {
  auto element = std::dynamic_pointer_cast<CWBElement>(parent);
  // A null parent, or one that is no CWBElement, detaches the object by writing parent id 0; the
  // page link is not touched.
  if (!element) return SetParentIDEx(0, true);
  if (element->GetElementTypeValue() == static_cast<uint32_t>(WBElementType::kPage)) {
    // Set before the parent id, so that an event raised by the id change finds the page. A parent
    // that is an object leaves the page link as it was.
    SetPageElement(element);
  }
  return SetParentIDEx(element->GetID(), true);
}

uint32_t CWBObj::GetParent(std::shared_ptr<IWBElement>& parent) {
  uint64_t id = 0;
  if (GetParentID(id) != 0) return 6;
  auto page = Page();
  if (!page) return 6;
  // FindObj knows the page's own id too, so a top-level object gets its page as parent. Each
  // failure answers 6 and leaves parent alone.
  auto found = page->FindObj(id);
  if (!found) return 6;
  parent = found;
  return 0;
}

// Climbs from this object through its parents and compares each with element. AddChildObj uses it
// to refuse a child that is the object itself or one of its containers.
bool CWBObj::IsAncestorOrSelf(const CWBElement* element) {
  WBObjWalk walk;
  std::shared_ptr<CWBObj> current = std::dynamic_pointer_cast<CWBObj>(QueryElement());
  while (current && walk.Enter(current.get())) {
    if (current.get() == element) return true;
    // Starts as null in each round, so a ParentObj that finds nothing ends the climb; a circle of
    // parents ends when the walk refuses to enter.
    std::shared_ptr<CWBObj> parent;
    current->ParentObj(parent);
    current = parent;
  }
  return false;
}

uint32_t CWBObj::AddChildElement(const std::shared_ptr<IWBElement>& child) {
  if (!std::dynamic_pointer_cast<CWBElement>(child)) return 2;
  return AddChildObj(child);
}

uint32_t CWBObj::AddChildObj(const std::shared_ptr<IWBElement>& child) {
  auto element = std::dynamic_pointer_cast<CWBElement>(child);
  if (!element) return 2;
  if (element->GetElementTypeValue() != static_cast<uint32_t>(WBElementType::kObj)) return 4;
  // An object inside itself would make every walk over the tree endless.
  if (IsAncestorOrSelf(element.get())) return 2;
  // Registered first: a page that refuses the child (another element holds its id) leaves the
  // list as it was and nobody hears of a child that is not there.
  if (auto page = Page()) {
    if (uint32_t registered = page->RegisterObj(element); registered != 0) return registered;
  }
  const uint64_t id = element->GetID();
  std::list<uint64_t> children;
  GetChildren(children);
  // Adding a child twice lists its id once, though the event below goes out each time. The child's
  // own parent id is not written here, and the page's listings take a child only under the element
  // that id names.
  if (std::find(children.begin(), children.end(), id) == children.end()) AddChild(id, true);
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kAddObj, id, element.get(),
                                               static_cast<uint32_t>(WBAttr::kElementID));
  std::unique_ptr<UserOperation> none;
  OnEvent(event, none);
  return 0;
}

uint32_t CWBObj::OnEvent(const std::shared_ptr<CWBData_Event>& event,
                         std::unique_ptr<UserOperation>& operation) {
  auto page = PageElement();
  if (!page) {
    // The operation is dropped with the event, so the caller's pointer is null afterwards.
    operation.reset();
    return 6;
  }
  return page->OnEvent(event, operation);
}

}  // namespace wbsdk::data
