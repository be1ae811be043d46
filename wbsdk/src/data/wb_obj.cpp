// The object base's geometry: matrices, the world transform through the chain of parents, the
// transform parameters and the cached corners of the transformed box.
#include "wbsdk/src/data/wb_obj.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

constexpr int kLogError = 3;
constexpr double kSingularDeterminant = 0.000001;

float Determinant(const WBMatrix& m) { return m[0] * m[3] - m[1] * m[2]; }

}  // namespace

WBObjPoint ApplyMatrix(const WBMatrix& m, WBObjPoint p) {
  return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

WBObjRect BoundingBox(const WBOrientedBounds& corners) {
  WBObjRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const WBObjPoint& p : corners) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

std::vector<float> FlattenPoints(const std::vector<WBObjPoint>& points) {
  std::vector<float> floats;
  floats.reserve(points.size() * 2);
  for (const WBObjPoint& p : points) {
    floats.push_back(p.x);
    floats.push_back(p.y);
  }
  return floats;
}

int32_t SizeToInt(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  if (value <= -kMax) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

WBMatrix MultiplyMatrix(const WBMatrix& m, const WBMatrix& n) {
  return {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
          m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
          m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

bool IsInvertibleMatrix(const WBMatrix& m) {
  const double det = Determinant(m);
  return std::isfinite(det) && !(-kSingularDeterminant < det && det < kSingularDeterminant);
}

WBMatrix InvertMatrix(const WBMatrix& m) {
  const float det = Determinant(m);
  return {m[3] / det, -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det,
          (m[1] * m[4] - m[0] * m[5]) / det};
}

bool WBObjWalk::Enter(const CWBElement* element) {
  if (std::find(path_.begin(), path_.end(), element) != path_.end()) {
    util::SdkLog(kLogError, "[CWBObj] element %llu is its own ancestor: the walk stops there.",
                 static_cast<unsigned long long>(element->GetID()));
    stopped_ = true;
    return false;
  }
  if (path_.size() >= kMaxDepth) {
    util::SdkLog(kLogError, "[CWBObj] objects nest deeper than %zu: the walk stops there.",
                 kMaxDepth);
    stopped_ = true;
    return false;
  }
  path_.push_back(element);
  return true;
}

uint32_t CWBObj::GetObjType(uint32_t& type) const { return GetTypedAttr(WBAttr::kObjType, type); }

void CWBObj::SetObjType(uint32_t type) { UpdateUint32Attr(WBAttr::kObjType, type, true); }

// Read in place: the world transform reads one matrix per level of parents.
template <size_t N>
uint32_t CWBObj::ReadFloats(int32_t key, std::array<float, N>& out) const {
  auto it = Attributes().find(key);
  const auto* stored =
      it == Attributes().end() ? nullptr : AttrDataAs<std::vector<float>>(it->second.get());
  if (stored == nullptr || stored->value.size() != N) return 4;
  std::copy(stored->value.begin(), stored->value.end(), out.begin());
  return 0;
}

uint32_t CWBObj::GetTransform(WBMatrix& matrix) const {
  return ReadFloats(WBAttr::kTransform, matrix);
}

uint32_t CWBObj::GetTransformParams(WBTransformParams& params) const {
  return ReadFloats(WBAttr::kTransformParams, params);
}

uint32_t CWBObj::ParentObj(std::shared_ptr<CWBObj>& parent) {
  parent.reset();
  std::shared_ptr<IWBElement> element;
  if (GetParent(element) != 0 || !element) return 0;
  uint32_t type = 3;
  if (element->GetElementType(type) != 0 || type != static_cast<uint32_t>(WBElementType::kObj)) {
    return 0;
  }
  parent = std::dynamic_pointer_cast<CWBObj>(element);
  return parent ? 0 : 2;
}

uint32_t CWBObj::GetWorldTransform(WBMatrix& matrix) {
  WBObjWalk walk;
  return WorldTransform(matrix, walk);
}

uint32_t CWBObj::WorldTransform(WBMatrix& matrix, WBObjWalk& walk) {
  if (GetTransform(matrix) != 0) return 3;
  if (!walk.Enter(this)) return 2;
  std::shared_ptr<CWBObj> parent;
  uint32_t result = ParentObj(parent);
  if (result == 0 && parent) {
    WBMatrix above = kWBIdentity;
    result = parent->WorldTransform(above, walk);
    if (result == 0) matrix = MultiplyMatrix(matrix, above);
  }
  walk.Leave();
  return result;
}

uint32_t CWBObj::SetWorldTransformEx(const WBMatrix& matrix, bool record) {
  WBMatrix local = matrix;
  std::shared_ptr<CWBObj> parent;
  if (uint32_t result = ParentObj(parent); result != 0) return result;
  if (parent) {
    // The walk starts at this object, so a chain of parents that leads back here is refused
    // rather than divided through.
    WBObjWalk walk;
    walk.Enter(this);
    WBMatrix above = kWBIdentity;
    const uint32_t read = parent->WorldTransform(above, walk);
    if (walk.Stopped()) return 2;
    if (read == 0) {
      if (!IsInvertibleMatrix(above)) return 7;
      local = MultiplyMatrix(matrix, InvertMatrix(above));
    }
  }
  return SetTransformEx(local, record);
}

uint32_t CWBObj::SetTransformEx(const WBMatrix& matrix, bool record) {
  const uint32_t result = UpdateFloatVectorAttr(
      WBAttr::kTransform, std::vector<float>(matrix.begin(), matrix.end()), record);
  if (result != 0) return result;
  SetTransformedBoundsDirty(true);
  if (IsSDKClientMode()) ReindexSubtree();
  return 0;
}

uint32_t CWBObj::SetTransformParamsEx(const WBTransformParams& params, bool record) {
  return UpdateFloatVectorAttr(WBAttr::kTransformParams,
                               std::vector<float>(params.begin(), params.end()), record);
}

uint32_t CWBObj::SetWorldTransformParamsEx(const WBTransformParams& /*params*/, bool /*record*/) {
  return 5;
}

uint32_t CWBObj::GetWorldTransformParams(WBTransformParams& params) {
  WBObjWalk walk;
  return WorldTransformParams(params, walk);
}

uint32_t CWBObj::WorldTransformParams(WBTransformParams& params, WBObjWalk& walk) {
  WBTransformParams own = kWBDefaultParams;
  if (GetTransformParams(own) != 0) return 3;
  if (!walk.Enter(this)) return 2;
  std::shared_ptr<CWBObj> parent;
  uint32_t result = ParentObj(parent);
  const bool parent_unusable = result != 0;
  if (result == 0 && parent) {
    WBTransformParams above = kWBDefaultParams;
    result = parent->WorldTransformParams(above, walk);
    if (result == 0) {
      own[0] += above[0];
      own[1] *= above[1];
      own[2] *= above[2];
      own[3] += above[3];
      own[4] += above[4];
    }
  }
  walk.Leave();
  // A parent that claims to be an object and is not leaves the output alone; a parent whose
  // parameters cannot be read still hands out the object's own.
  if (!parent_unusable) params = own;
  return result;
}

uint32_t CWBObj::Translate(float dx, float dy) {
  WBTransformParams params = kWBDefaultParams;
  if (uint32_t result = GetTransformParams(params); result != 0) return result;
  params[3] += dx;
  params[4] += dy;
  return SetTransformParams(params);
}

uint32_t CWBObj::Rotate(float angle) {
  WBTransformParams params = kWBDefaultParams;
  if (uint32_t result = GetTransformParams(params); result != 0) return result;
  params[0] += angle;
  return SetTransformParams(params);
}

uint32_t CWBObj::Scale(float sx, float sy) {
  WBTransformParams params = kWBDefaultParams;
  if (uint32_t result = GetTransformParams(params); result != 0) return result;
  params[1] *= sx;
  params[2] *= sy;
  return SetTransformParams(params);
}

uint32_t CWBObj::GetTransformedOrientedBounds(WBOrientedBounds& corners) {
  if (bounds_dirty_) {
    if (uint32_t result = UpdateTransformedOrientedBounds(); result != 0) return result;
  }
  corners = corners_;
  return 0;
}

uint32_t CWBObj::GetTransformedBounds(WBObjRect& bounds) {
  WBOrientedBounds corners;
  if (uint32_t result = GetTransformedOrientedBounds(corners); result != 0) return result;
  bounds = BoundingBox(corners);
  return 0;
}

// Corners that are not finite would poison every hit test and the page's index: the
// recomputation fails instead and the bounds stay stale.
uint32_t CWBObj::StoreCorners(const WBMatrix& matrix, const WBOrientedBounds& local,
                              bool through_hook) {
  WBOrientedBounds corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    corners[i] = ApplyMatrix(matrix, local[i]);
    if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) {
      util::SdkLog(kLogError, "[CWBObj::UpdateTransformedOrientedBounds] obj corners not finite.");
      return 4;
    }
  }
  corners_ = corners;
  BoundsChanging();
  if (through_hook) SetTransformedBoundsDirty(false);
  else bounds_dirty_ = false;
  return 0;
}

uint32_t CWBObj::UpdateBoundsFromLocalRect() {
  WBMatrix matrix = kWBIdentity;
  GetWorldTransform(matrix);
  const WBObjRect& r = local_rect_;
  return StoreCorners(matrix, {WBObjPoint{r.left, r.top}, WBObjPoint{r.right, r.top},
                               WBObjPoint{r.right, r.bottom}, WBObjPoint{r.left, r.bottom}},
                      false);
}

uint32_t CWBObj::UpdateTransformedOrientedBounds() {
  if (IsTransformCaptured()) return UpdateBoundsFromLocalRect();
  auto it = Attributes().find(WBAttr::kSize);
  if (it == Attributes().end()) {
    util::SdkLog(kLogError, "[CWBObj::UpdateTransformedOrientedBounds] obj size not found.");
    return 6;
  }
  int32_t width = 0;
  int32_t height = 0;
  if (it->second) {
    const auto* size = AttrDataAs<std::pair<float, float>>(it->second.get());
    if (size == nullptr || !std::isfinite(size->value.first) ||
        !std::isfinite(size->value.second)) {
      util::SdkLog(kLogError, "[CWBObj::UpdateTransformedOrientedBounds] obj size unreadable.");
      return 4;
    }
    width = SizeToInt(size->value.first);
    height = SizeToInt(size->value.second);
  }
  WBMatrix matrix = kWBIdentity;
  if (uint32_t result = GetWorldTransform(matrix); result != 0) {
    util::SdkLog(kLogError, "[CWBObj::UpdateTransformedOrientedBounds] obj transform not found.");
    return result;
  }
  float hw = 0;
  float hh = 0;
  if (width >= 1 && height >= 1) {
    hw = static_cast<float>(width) * 0.5f;
    hh = static_cast<float>(height) * 0.5f;
  }
  return StoreCorners(matrix, {WBObjPoint{-hw, -hh}, WBObjPoint{hw, -hh}, WBObjPoint{hw, hh},
                               WBObjPoint{-hw, hh}},
                      true);
}

void CWBObj::SetTransformedBoundsDirty(bool dirty) {
  bounds_dirty_ = dirty;
  if (dirty) BoundsChanging();
}

void CWBObj::BoundsChanging() const {
  if (auto page = Page()) page->UnvouchInIndex(GetID());
}

bool CWBObj::NeedsBoundsUpdate(const std::vector<uint32_t>& keys) {
  return std::any_of(keys.begin(), keys.end(), [](uint32_t key) {
    return key == static_cast<uint32_t>(WBAttr::kTransform) ||
           key == static_cast<uint32_t>(WBAttr::kTransformParams);
  });
}

void CWBObj::OnAttributesChanged(const std::vector<uint32_t>& keys) {
  for (uint32_t key : keys) {
    if (key == static_cast<uint32_t>(WBAttr::kTransform)) UpdateTransformedOrientedBounds();
  }
}

void CWBObj::ReindexSubtree() {
  auto page = Page();
  if (!page) return;
  WBObjWalk walk;
  ReindexBelow(*page, walk);
}

void CWBObj::ReindexBelow(CWBPage& page, WBObjWalk& walk) {
  if (!walk.Enter(this)) return;
  page.UpdateObjInIndex(*this);
  std::list<uint64_t> children;
  GetChildren(children);
  for (uint64_t id : children) {
    if (auto child = ChildObj(id)) child->ReindexBelow(page, walk);
  }
  walk.Leave();
}

}  // namespace wbsdk::data
