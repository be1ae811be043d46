// The shape object: one of the flowchart, symbol and geometric figures, optionally with text. It
// adds its shape type to the object base and is hit by its outline instead of its box.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_text.h"

namespace wbsdk::data {

namespace WBShapeAttr {
inline constexpr int32_t kShapeType = 27;
}  // namespace WBShapeAttr

class IWBObjShape : public IWBEnableSharedFromThis<IWBObjShape>,
                   public IWBTextOperations {
 public:
  virtual ~IWBObjShape() = default;
  // 6 without a shape type (output kept).
  virtual int32_t GetShapeType(uint32_t& type) = 0;
  // Any code is stored; codes without an outline are never hit.
  virtual int32_t SetShapeType(uint32_t type) = 0;
  virtual uint32_t SetSize(int32_t width, int32_t height) = 0;
  virtual uint32_t GetSize(int32_t& width, int32_t& height) = 0;
  // Unsupported: 5.
  virtual uint32_t ReservedOp() { return 5; }
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
};

class CWBObjShape : public CWBObjWithText<IWBObjShape> {
 public:
  CWBObjShape() = default;

  int32_t GetShapeType(uint32_t& type) override;
  int32_t SetShapeType(uint32_t type) override;

  // On or inside the outline (a stamp only on its edge), the tolerance widened by the stroke
  // allowance; only the box while a transform is captured.
  bool HitTestPoint(WBObjPoint point, float tolerance) override;
  bool HitTestPointInArea(WBObjPoint point, float tolerance) override {
    return HitTestPoint(point, tolerance);
  }
  // Only the two ends are tested: an end inside counts for a filled shape; an unfilled one is
  // hit by a segment with its ends on either side of the outline.
  bool HitTestSegment(WBObjPoint from, WBObjPoint to) override;

  // How far beyond its bounds the point test accepts, beyond the caller's tolerance.
  float StrokeAllowance() const;

  // An empty reference (not an exception) for a shape that no shared reference holds.
  std::shared_ptr<IWBObjShape> QueryShape() override {
    return IWBEnableSharedFromThis<IWBObjShape>::SharedFromThis();
  }

 private:
  std::optional<uint32_t> LineWidth() const;
  bool IsFilled() const;
};

}  // namespace wbsdk::data
