// A colour gradient: stops of straight-alpha device-RGB colours at locations from 0 to 1, drawn by
// the bitmap context along a line or between two circles. Colours are interpolated unpremultiplied.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "port/gfx/gfx_types.h"

namespace port::gfx {

struct GradientStop {
  Color color;
  double location = 0;  // 0 at the start point or circle, 1 at the end
};

class Gradient {
 public:
  // One stop per colour at the location of the same index. Locations are clamped to 0..1; stops
  // need not be sorted (they are ordered by location, equal locations keeping their order). None
  // (logged) for no stops, counts that differ, or a non-finite colour or location.
  static std::optional<Gradient> create(std::span<const Color> colors,
                                        std::span<const double> locations);

  const std::vector<GradientStop>& stops() const { return stops_; }

 private:
  explicit Gradient(std::vector<GradientStop> stops) : stops_(std::move(stops)) {}

  std::vector<GradientStop> stops_;
};

}  // namespace port::gfx
