// The connector line: a list of points in the line's local coordinates, shaped by a line type
// (straight, elbow, cubic or quadratic Bezier path), optionally attached at either end to another
// object of its page, with an end style for each end and a text label. Its bounds are the
// axis-aligned box of its points on the page; its hit tests follow its real geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "wbsdk/src/data/wb_plane_geometry.h"

namespace wbsdk::data {

class IWBObjLineStraight;

namespace WBLineAttr {
inline constexpr int32_t kPoints = 28;
inline constexpr int32_t kLineType = 29;
inline constexpr int32_t kStartObj = 30;
inline constexpr int32_t kEndObj = 31;
inline constexpr int32_t kStartStyle = 32;
inline constexpr int32_t kEndStyle = 33;
inline constexpr int32_t kStartPoint = 54;
inline constexpr int32_t kEndPoint = 55;
}  // namespace WBLineAttr

enum class WBLineType : uint32_t { kStraight = 1, kElbow = 2, kCubic = 3, kQuadratic = 4 };

// The id a line keeps for an end that is attached to nothing.
inline constexpr uint64_t kWBNoObj = 0xFFFFFFFFFFFFFFFFull;

class IWBObjLine : public IWBEnableSharedFromThis<IWBObjLine>,
                  public IWBTextOperations {
 public:
  virtual ~IWBObjLine() = default;
  virtual uint32_t SetLineType(uint32_t type) = 0;
  virtual uint32_t GetLineType(uint32_t& type) = 0;
  // 7 for fewer than two points or a count the line type does not take (1 + 3·k for a cubic,
  // odd for a quadratic path).
  virtual uint32_t SetPoints(const std::vector<WBObjPoint>& points) = 0;
  // 6 missing; 3 for fewer than four floats or an odd count (output kept).
  virtual uint32_t GetPoints(std::vector<WBObjPoint>& points) = 0;
  // Moves the first and the last point; the points between stay.
  virtual uint32_t SetEndPoints(WBObjPoint start, WBObjPoint end) = 0;
  virtual uint32_t GetEndPoints(WBObjPoint& start, WBObjPoint& end) = 0;
  // The end points mapped by the world transform.
  virtual uint32_t GetWorldEndPoints(WBObjPoint& start, WBObjPoint& end) = 0;
  virtual uint32_t SetAttr32(uint32_t style) = 0;
  virtual uint32_t GetAttr32(uint32_t& style) = 0;
  virtual uint32_t SetAttr33(uint32_t style) = 0;
  virtual uint32_t GetAttr33(uint32_t& style) = 0;
  virtual uint32_t SetStartObjID(uint64_t id) = 0;
  // Stores the object's id; all ones (detached) for none or an object that is no CWBObj.
  virtual uint32_t SetStartObj(const std::shared_ptr<IWBObj>& obj) = 0;
  virtual uint32_t GetStartObjID(uint64_t& id) = 0;
  // The object on the line's page under the stored id: 0; 2 (logged, output kept) when there is
  // none, the page is gone or the id names something that is no object (the page itself).
  virtual uint32_t GetStartObj(std::shared_ptr<IWBObj>& obj) = 0;
  virtual uint32_t SetEndObjID(uint64_t id) = 0;
  virtual uint32_t SetEndObj(const std::shared_ptr<IWBObj>& obj) = 0;
  virtual uint32_t GetEndObjID(uint64_t& id) = 0;
  virtual uint32_t GetEndObj(std::shared_ptr<IWBObj>& obj) = 0;
  virtual uint32_t SetAttr54(uint32_t index) = 0;
  virtual uint32_t SetAttr55(uint32_t index) = 0;
  virtual uint32_t GetAttr54(uint32_t& index) = 0;
  virtual uint32_t GetAttr55(uint32_t& index) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
  // The line as a straight line for type 1 only; empty otherwise.
  virtual std::shared_ptr<IWBObjLineStraight> QueryLineStraight() = 0;
  virtual std::shared_ptr<IWBObjLine> QueryReservedA() { return nullptr; }
  virtual std::shared_ptr<IWBObjLine> QueryReservedB() { return nullptr; }
};

// What the line's further faces have in common: the line as element, object and line.
template <typename Face>
class IWBObjLineFace : public IWBEnableSharedFromThis<Face> {
 public:
  virtual ~IWBObjLineFace() = default;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
  virtual std::shared_ptr<IWBObjLine> QueryLine() = 0;
};

class IWBObjLineElbow : public IWBObjLineFace<IWBObjLineElbow> {
 public:
  virtual uint32_t ElbowReservedA() { return 0; }
  virtual uint32_t ElbowReservedB() { return 0; }
};
class IWBObjLineStraight : public IWBObjLineFace<IWBObjLineStraight> {};
class IWBObjLineCurve : public IWBObjLineFace<IWBObjLineCurve> {};

class CWBObjLine
    : public CWBObjWithText<IWBObjLine, IWBObjLineElbow, IWBObjLineStraight, IWBObjLineCurve> {
 public:
  CWBObjLine() = default;

  uint32_t SetLineType(uint32_t type) override;
  uint32_t GetLineType(uint32_t& type) override;
  uint32_t SetPoints(const std::vector<WBObjPoint>& points) override;
  uint32_t GetPoints(std::vector<WBObjPoint>& points) override;
  uint32_t SetEndPoints(WBObjPoint start, WBObjPoint end) override;
  uint32_t GetEndPoints(WBObjPoint& start, WBObjPoint& end) override;
  uint32_t GetWorldEndPoints(WBObjPoint& start, WBObjPoint& end) override;
  uint32_t SetAttr32(uint32_t style) override;
  uint32_t GetAttr32(uint32_t& style) override;
  uint32_t SetAttr33(uint32_t style) override;
  uint32_t GetAttr33(uint32_t& style) override;
  uint32_t SetStartObjID(uint64_t id) override;
  uint32_t SetStartObj(const std::shared_ptr<IWBObj>& obj) override;
  uint32_t GetStartObjID(uint64_t& id) override;
  uint32_t GetStartObj(std::shared_ptr<IWBObj>& obj) override;
  uint32_t SetEndObjID(uint64_t id) override;
  uint32_t SetEndObj(const std::shared_ptr<IWBObj>& obj) override;
  uint32_t GetEndObjID(uint64_t& id) override;
  uint32_t GetEndObj(std::shared_ptr<IWBObj>& obj) override;
  uint32_t SetAttr54(uint32_t index) override;
  uint32_t SetAttr55(uint32_t index) override;
  uint32_t GetAttr54(uint32_t& index) override;
  uint32_t GetAttr55(uint32_t& index) override;
  std::shared_ptr<IWBObjLineStraight> QueryLineStraight() override;

  // Straight and elbow lines by their segments, curved lines by their pieces crossing two short
  // diagonals through the point; the tolerance is widened by the stroke allowance.
  bool HitTestPoint(WBObjPoint point, float tolerance) override;
  // The ends near a segment or the segment crossing one (straight, elbow), or the segment meeting
  // a piece (curves); only a straight line of exactly two points is tested as straight.
  bool HitTestSegment(WBObjPoint from, WBObjPoint to) override;

  bool NeedsBoundsUpdate(const std::vector<uint32_t>& keys) override;
  void OnAttributesChanged(const std::vector<uint32_t>& keys) override;
  uint32_t UpdateTransformedOrientedBounds() override;

  std::shared_ptr<IWBObjLine> QueryLine() override {
    return IWBEnableSharedFromThis<IWBObjLine>::SharedFromThis();
  }

 private:
  uint32_t GetEndObjAt(int32_t key, std::shared_ptr<IWBObj>& obj, const char* missing);
  // The points mapped to the page (as they are when the world transform is unreadable); false
  // when they cannot be read.
  bool PagePoints(std::vector<WBPoint>& points);
};

}  // namespace wbsdk::data
