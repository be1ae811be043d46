// The freehand stroke: its points in local coordinates grow by appends while it is drawn. It
// keeps its points mapped to the page, which its hit tests and the drawing read without mapping,
// and a pending box of its local points from which its oriented bounds are made.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_plane_geometry.h"

namespace wbsdk::data {

namespace WBScribbleAttr {
inline constexpr int32_t kKind = 34;
inline constexpr int32_t kPoints = 35;
inline constexpr int32_t kHalfWidth = 36;
inline constexpr int32_t kWidths = 37;
}  // namespace WBScribbleAttr

class IWBObjScribble : public IWBEnableSharedFromThis<IWBObjScribble> {
 public:
  virtual ~IWBObjScribble() = default;
  virtual uint32_t SetAttr34(uint32_t kind) = 0;
  // 6 missing, with 0 written.
  virtual uint32_t GetAttr34(uint32_t& kind) = 0;
  // The append of attribute 35 with recording on (a missing attribute is created).
  virtual uint32_t AppendPoint(WBObjPoint point) = 0;
  virtual uint32_t AppendPoints(const std::vector<WBObjPoint>& points) = 0;
  // An empty list changes nothing.
  virtual uint32_t SetPoints(const std::vector<WBObjPoint>& points) = 0;
  // 6 missing (output cleared); 1 for an odd number of floats (output kept).
  virtual uint32_t GetPoints(std::vector<WBObjPoint>& points) = 0;
  // The points on the page, brought up to date first.
  virtual uint32_t GetCachedPoints(std::vector<WBObjPoint>& points) = 0;
  virtual uint32_t SetAttr36(float half_width) = 0;
  virtual uint32_t GetAttr36(float& half_width) = 0;
  virtual uint32_t SetAttr37(const std::vector<float>& widths) = 0;
  virtual uint32_t GetAttr37(std::vector<float>& widths) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
};

class CWBObjScribble : public IWBObjScribble, public CWBObj {
 public:
  CWBObjScribble() = default;

  uint32_t SetAttr34(uint32_t kind) override;
  uint32_t GetAttr34(uint32_t& kind) override;
  uint32_t AppendPoint(WBObjPoint point) override;
  uint32_t AppendPoints(const std::vector<WBObjPoint>& points) override;
  uint32_t SetPoints(const std::vector<WBObjPoint>& points) override;
  uint32_t GetPoints(std::vector<WBObjPoint>& points) override;
  uint32_t GetCachedPoints(std::vector<WBObjPoint>& points) override;
  uint32_t SetAttr36(float half_width) override;
  uint32_t GetAttr36(float& half_width) override;
  uint32_t SetAttr37(const std::vector<float>& widths) override;
  uint32_t GetAttr37(std::vector<float>& widths) override;
  std::shared_ptr<IWBElement> QueryElement() override { return CWBObj::QueryElement(); }
  std::shared_ptr<IWBObj> QueryObj() override { return CWBObj::QueryObj(); }
  std::shared_ptr<IWBObjScribble> QueryScribble() override {
    return IWBEnableSharedFromThis<IWBObjScribble>::SharedFromThis();
  }

  // The base's change, then the cache mapped by the new world transform.
  uint32_t SetTransformEx(const WBMatrix& matrix, bool record) override;
  bool HitTestPoint(WBObjPoint point, float tolerance) override;
  bool HitTestSegment(WBObjPoint from, WBObjPoint to) override;
  bool NeedsBoundsUpdate(const std::vector<uint32_t>& keys) override;
  void OnAttributesChanged(const std::vector<uint32_t>& keys) override;
  uint32_t UpdateTransformedOrientedBounds() override;

  // Takes the points over as the cache, mapped to the page, and the pending box (made from the
  // stored points when there is none) as the oriented bounds. 6 when there is no box and the
  // stored points are unreadable; the world transform's code when it fails.
  uint32_t UpdateWorldGeometry(std::vector<WBObjPoint> points);

 private:
  using LocalBox = std::array<WBObjPoint, 4>;
  static LocalBox ComputeLocalBox(const std::vector<WBObjPoint>& points);
  // An append changes the box the bounds come from: the pending one no longer holds.
  void OnPointsAppended();
  // Brings the cache and the bounds up to date when they are stale (not while a transform is
  // captured: the bounds then come from the local rectangle).
  void Refresh();
  void ClearGeometry();

  std::optional<LocalBox> pending_box_;
  std::vector<WBPoint> cache_;
};

}  // namespace wbsdk::data
