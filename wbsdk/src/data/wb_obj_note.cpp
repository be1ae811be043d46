// Sticky notes and rich-text objects.
#include "wbsdk/src/data/wb_obj_note.h"

#include <algorithm>

#include "wbsdk/src/data/wb_plane_geometry.h"

namespace wbsdk::data {

// Packs a note's colour into its fill attribute, builds its page transform up the parent chain,
// and gives rich-text blocks their content list, layout rectangle and page box. A note's transform
// comes from its own local one and, when it has an object parent, the parent's, with the walk
// guarding the climb. Rich-text bounds read the layout rectangle first, then the world transform.
uint32_t CWBObjStickyNote::SetNoteColor(uint32_t color) {
  uint64_t fill = 0;
  GetTypedAttr(WBAttr::kFillColor, fill);
  // With a stored 0x11223344AABBCCDD and colour 0x00FF00FF the result is 0x1122334400FF00FF.
  fill = (fill & 0xFFFFFFFF00000000ull) | color;
  return UpdateUint64Attr(WBAttr::kFillColor, fill, true);
}

uint32_t CWBObjStickyNote::GetNoteColor(uint32_t& color) { return GetFillColor(color); }

uint32_t CWBObjStickyNote::WorldTransform(WBMatrix& matrix, WBObjWalk& walk) {
  WBMatrix local = kWBIdentity;
  if (GetTransform(local) != 0) return 3;
  // Written before the climb, so a failure further up leaves the caller with the local transform
  // beside the error code.
  matrix = local;
  if (!walk.Enter(this)) return 2;
  std::shared_ptr<CWBObj> parent;
  uint32_t result = ParentObj(parent);
  if (result == 0 && parent) {
    WBMatrix above = kWBIdentity;
    result = WorldTransformOf(*parent, above, walk);
    if (result == 0) {
      matrix = MultiplyMatrix(local, above);
      // Reached only with a parent, so a note directly on the page keeps its own rotation.
      StripRotation(matrix.data());
    }
  }
  walk.Leave();
  return result;
}

uint32_t CWBObjRichText::GetRichTextData(WBRichTextContent** content) {
  if (content == nullptr) return 2;
  *content = &content_;
  return 0;
}

uint32_t CWBObjRichText::SetAttr48(const std::array<float, 4>& rect) {
  return UpdateFloatVectorAttr(WBRichTextAttr::kLayoutRect,
                               std::vector<float>(rect.begin(), rect.end()), true);
}

uint32_t CWBObjRichText::GetAttr48(std::array<float, 4>& rect) {
  auto it = Attributes().find(WBRichTextAttr::kLayoutRect);
  if (it == Attributes().end()) return 6;
  const auto* stored = AttrDataAs<std::vector<float>>(it->second.get());
  // A shorter list still returns 0 and leaves the output alone; GetTransformedBounds starts from
  // zeros and then gets a box of no size.
  if (stored != nullptr && stored->value.size() >= 4) {
    std::copy(stored->value.begin(), stored->value.begin() + 4, rect.begin());
  }
  return 0;
}

uint32_t CWBObjRichText::SetLocalState(uint32_t state, bool notify) {
  const bool changed = state != local_state_;
  local_state_ = state;
  if (notify && changed) FireLocalUpdate();
  return 0;
}

uint32_t CWBObjRichText::GetLocalState(uint32_t& state) {
  state = local_state_;
  return 0;
}

// The corners are mapped as every object maps its points, (a·x + c·y + tx, b·x + d·y + ty), so
// that a turned object with unequal scales or a shear gets the box it covers on the page.
uint32_t CWBObjRichText::GetTransformedBounds(WBObjRect& bounds) {
  if (IsTransformCaptured()) return GetLocalRect(bounds);
  std::array<float, 4> rect{};
  if (GetAttr48(rect) != 0) return 6;
  WBMatrix m = kWBIdentity;
  if (GetWorldTransform(m) != 0) return 6;
  // Only the size counts: (10, 20, 110, 60) gives half sizes 50 and 20, and the position comes
  // from the matrix alone.
  const float hw = (rect[2] - rect[0]) / 2;
  const float hh = (rect[3] - rect[1]) / 2;
  bounds = BoundingBox({ApplyMatrix(m, {-hw, -hh}), ApplyMatrix(m, {hw, -hh}),
                        ApplyMatrix(m, {hw, hh}), ApplyMatrix(m, {-hw, hh})});
  return 0;
}

}  // namespace wbsdk::data
