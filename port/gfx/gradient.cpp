// Gradient stops checked and sorted once, so that drawing only hands them to cairo.
#include "port/gfx/gradient.h"

#include <algorithm>
#include <cmath>

#include "port/gfx/pixels_p.h"
#include "port/tkb/logger.h"

namespace port::gfx {

// Pairs each colour with the location of the same index and returns a gradient only when every
// pair passes, so one bad stop discards the whole call.
std::optional<Gradient> Gradient::create(std::span<const Color> colors,
                                         std::span<const double> locations) {
  if (colors.empty() || colors.size() != locations.size()) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning,
              "[Gradient::create] refused %zu colours with %zu locations", colors.size(),
              locations.size());
    return std::nullopt;
  }
  std::vector<GradientStop> stops;
  stops.reserve(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) {
    if (!colors[i].is_finite() || !std::isfinite(locations[i])) {
      tkb::logf(detail::kLoggerName, tkb::log_level::warning,
                "[Gradient::create] refused stop %zu: not finite", i);
      return std::nullopt;
    }
    // The finiteness check has to come first: a NaN would pass through std::clamp and break the
    // ordering the sort relies on.
    stops.push_back({colors[i], std::clamp(locations[i], 0.0, 1.0)});
  }
  // Sorting follows clamping, so locations -1 and -2 both count as 0 and keep their input order.
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& b) {
    return a.location < b.location;
  });
  return Gradient(std::move(stops));
}

}  // namespace port::gfx
