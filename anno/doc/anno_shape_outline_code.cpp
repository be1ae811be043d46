// The table from whiteboard shape types to the outline codes of the auto-shape builder.
#include "anno/doc/anno_shape_outline_code.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

struct ShapeOutline {
  int32_t shape_type;
  int32_t outline_code;
};

// Sorted by shape type and grouped by family (1..., 1000..., 2000..., 3000...). Type 1009 has no
// outline and is left out on purpose.
constexpr std::array<ShapeOutline, 54> kShapeOutlines = {{
    {1, 12},    {2, 13},    {3, 14},    {4, 16},    {5, 17},    {6, 18},    {7, 52},
    {8, 29},    {9, 49},    {10, 23},   {11, 28},   {12, 44},   {13, 42},   {14, 45},
    {15, 46},   {16, 47},   {17, 43},   {18, 48},   {19, 50},   {20, 51},   {21, 53},

    {1000, 30}, {1001, 31}, {1002, 32}, {1003, 33}, {1004, 34}, {1005, 35}, {1006, 36},
    {1007, 37}, {1008, 38}, {1010, 39}, {1011, 40}, {1012, 41}, {1013, 54}, {1014, 55},
    {1015, 56}, {1016, 57}, {1017, 58}, {1018, 59}, {1019, 60}, {1020, 61}, {1021, 62},

    {2000, 63}, {2001, 64}, {2002, 65}, {2003, 66}, {2004, 67}, {2005, 68},

    {3000, 69}, {3001, 70}, {3002, 71}, {3003, 72}, {3004, 73}, {3005, 74},
}};

constexpr bool SortedByShapeType() {
  for (size_t i = 1; i < kShapeOutlines.size(); ++i) {
    if (kShapeOutlines[i - 1].shape_type >= kShapeOutlines[i].shape_type) return false;
  }
  return true;
}
static_assert(SortedByShapeType(), "the lookup is a binary search");

}  // namespace

int32_t ShapeTypeToOutlineCode(int32_t shape_type) {
  const auto* entry = std::lower_bound(
      kShapeOutlines.begin(), kShapeOutlines.end(), shape_type,
      [](const ShapeOutline& outline, int32_t type) { return outline.shape_type < type; });
  if (entry == kShapeOutlines.end() || entry->shape_type != shape_type) return kNoOutlineCode;
  return entry->outline_code;
}
