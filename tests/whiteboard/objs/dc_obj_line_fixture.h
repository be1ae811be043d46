// Connectors over a real data model: the drawable of a line and its points as plain pairs, in
// the line's own frame or mapped onto the page.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"

namespace dc_obj_test {

using Points = std::vector<std::pair<float, float>>;

class DCObjLineTest : public DCObjTest {
 protected:
  std::shared_ptr<CDCObjLine> WrapLine(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return std::dynamic_pointer_cast<CDCObjLine>(Wrap(obj));
  }
  // What the accessor answers: the local copy in the local points mode, else the data model.
  static Points PointsOf(const CDCObjLine& line) {
    std::vector<tagAnnoPointF> points;
    EXPECT_EQ(line.GetPoints(points), 0u);
    return ToPairs(points);
  }
  // The points the data model holds, whatever mode the drawable is in.
  static Points StoredPointsOf(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    std::vector<wbsdk::data::WBObjPoint> stored;
    EXPECT_EQ(obj->QueryLine()->GetPoints(stored), 0u);
    Points out;
    for (const auto& p : stored) out.emplace_back(p.x, p.y);
    return out;
  }
  // The accessor's points mapped by the line's world transform.
  static Points PagePointsOf(const CDCObjLine& line) {
    std::vector<tagAnnoPointF> points;
    EXPECT_EQ(line.GetPoints(points), 0u);
    for (auto& p : points) p = ApplyAffine(line.GetWorldTransform(), p);
    return ToPairs(points);
  }
  static Points ToPairs(const std::vector<tagAnnoPointF>& points) {
    Points out;
    for (const auto& p : points) out.emplace_back(p.x, p.y);
    return out;
  }
  static std::vector<tagAnnoPointF> ToAnno(const Points& points) {
    std::vector<tagAnnoPointF> out;
    for (const auto& [x, y] : points) out.push_back({x, y});
    return out;
  }
};

}  // namespace dc_obj_test
