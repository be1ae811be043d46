// Colour conversion from RGB to YUV (ITU-R BT.601, integer approximation); the arrow label picks
// black or white text from the luma of its colour.
#pragma once

#include <cstdint>

// Converts one RGB colour (each channel 0 to 255; larger values count as 255) to Y, U and V
// bytes. Y = ((66R + 129G + 25B + 128) >> 8) + 16, U = ((-38R - 74G + 112B + 128) >> 8) + 128,
// V = ((112R - 94G - 18B + 128) >> 8) + 128, the shifts rounding toward minus infinity. Any of
// the outputs may be null when the caller does not need it.
void RgbToYuv(uint32_t red, uint32_t green, uint32_t blue, uint8_t* y, uint8_t* u, uint8_t* v);
