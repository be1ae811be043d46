// Comparing a pixel's four bytes with expected ones within a stated tolerance, for every test
// that reads pixels back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace gfx_test {

using Bytes4 = std::array<uint8_t, 4>;

// Every byte within `tolerance` of the expected one.
inline ::testing::AssertionResult BytesNear(const Bytes4& actual, const Bytes4& expected,
                                            int tolerance, int bytes_compared = 4) {
  for (int i = 0; i < bytes_compared; ++i) {
    if (std::abs(actual[i] - expected[i]) > tolerance) {
      return ::testing::AssertionFailure()
             << "byte " << i << " is " << int(actual[i]) << ", expected " << int(expected[i])
             << " ± " << tolerance << " (got {" << int(actual[0]) << ", " << int(actual[1])
             << ", " << int(actual[2]) << ", " << int(actual[3]) << "})";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gfx_test
