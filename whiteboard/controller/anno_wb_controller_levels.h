// What the controller's tool and selection operations share in turning the bundle's values into
// formats: its colours into the tool formats' order, and size levels into widths.
#pragma once

#include <cstdint>
#include <optional>

// The pens' base widths: 2 for the pen, 8 for the highlighter.
inline constexpr uint32_t kPenBaseWidth = 2;
inline constexpr uint32_t kHighlighterBaseWidth = 8;

// A bundle colour 0x00RRGGBB as the tool formats' 0x00BBGGRR (red and blue exchanged).
inline uint32_t ToolColourOf(uint32_t rgb) {
  return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// The width of a size level over a base width: half, the base, twice; none for another level.
inline std::optional<uint32_t> WidthOfLevel(uint32_t level, uint32_t base) {
  switch (level) {
    case 0: return base / 2;
    case 1: return base;
    case 2: return base * 2;
    default: return std::nullopt;
  }
}
