// Tests of the shape-type to outline-code table: every family of types, the gaps between and
// around them, and the one type inside a family that has no outline.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "anno/doc/anno_shape_outline_code.h"

namespace {

TEST(ShapeTypeToOutlineCode, BasicShapes) {
  const int32_t expected[] = {12, 13, 14, 16, 17, 18, 52, 29, 49, 23, 28,
                              44, 42, 45, 46, 47, 43, 48, 50, 51, 53};
  for (int32_t type = 1; type <= 21; ++type) {
    EXPECT_EQ(ShapeTypeToOutlineCode(type), expected[type - 1]) << type;
  }
}

// The families from 1000 on count up one by one, in runs.
TEST(ShapeTypeToOutlineCode, RunsOfConsecutiveCodes) {
  struct Run {
    int32_t first_type;
    int32_t last_type;
    int32_t first_code;
  };
  const Run runs[] = {{1000, 1008, 30}, {1010, 1012, 39}, {1013, 1021, 54},
                      {2000, 2005, 63}, {3000, 3005, 69}};
  for (const Run& run : runs) {
    for (int32_t type = run.first_type; type <= run.last_type; ++type) {
      EXPECT_EQ(ShapeTypeToOutlineCode(type), run.first_code + (type - run.first_type)) << type;
    }
  }
}

TEST(ShapeTypeToOutlineCode, TypesWithoutOutline) {
  const int32_t types[] = {1009, 0,    22,   999,  1022, 1999, 2006,
                           2999, 3006, -1,   std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max()};
  for (int32_t type : types) EXPECT_EQ(ShapeTypeToOutlineCode(type), kNoOutlineCode) << type;
}

}  // namespace
