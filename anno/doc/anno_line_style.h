// The two conversions between the whiteboard's line records and the annotation side's line style
// and line format: colours change byte order, cap and join codes shift by one, widths follow the
// display scale.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

// The whiteboard's 24-byte line style. Its first five fields are also the line attributes
// whiteboard objects hand to BuildStrokeStyle (width, colour, dash style, cap, join).
struct tagAnnoLineStyle {
  int32_t width;        // drawing units
  uint32_t color;       // 0xRRGGBBAA: red in the high byte, alpha in the low byte
  uint32_t dash_style;  // 0 solid, 1 to 5 dash patterns
  uint32_t cap;         // 1 to 4: the line's cap code plus 1
  uint32_t start_join;  // 1 to 4: the line's join code plus 1
  uint32_t end_join;    // as start_join; not read back
};
static_assert(sizeof(tagAnnoLineStyle) == 24);

// The whiteboard line record BuildLineStyle reads: five leading 32-bit fields it does not read,
// then the stroke.
struct tagAnnoWbLineRecord {
  uint32_t leading[5];
  uint32_t dash_style;  // 0 solid, 1 to 5 dash patterns
  uint32_t cap;         // 0 to 3
  uint32_t join;        // 0 to 3
  uint32_t width;       // drawing units
  uint32_t color;       // 0x00BBGGRR: red in the low byte
  float alpha;          // 0 to 1
};
static_assert(sizeof(tagAnnoWbLineRecord) == 44);

// What BuildLineStyle answers, whatever it was given.
inline constexpr uint32_t kLineStyleBuilt = 2;

// Fills style from a whiteboard line record:
// - width: the record's width divided by scale; when display_scale counts as neither 0 nor 1 it
//   is divided by that too and rounded (add 0.5, truncate); then rounded again the same way. A
//   scale that counts as zero or is not finite is not applied (as the display scale is not when
//   it counts as 0). A width that comes out negative or beyond int32_t becomes 0.
// - colour: red, green and blue move to the high three bytes, alpha · 255 (truncated, clamped to
//   0 to 255, 0 for NaN) to the low byte.
// - dash style kept when 1 to 5, else 0; cap + 1 when the cap is 0 to 3, else 2; both joins
//   join + 1 when the join is 0 to 3, else 2.
// display_scale is the scale widths are shown at; the three-argument form takes the process-wide
// display scale.
uint32_t BuildLineStyle(tagAnnoLineStyle& style, const tagAnnoWbLineRecord& line, float scale,
                        float display_scale);
uint32_t BuildLineStyle(tagAnnoLineStyle& style, const tagAnnoWbLineRecord& line, float scale);

// Fills a 44-byte line format from line attributes (the first five fields of a line style), for
// drawing: header length 44 (the u16 after it is left as it was), total length 0, kind 1 when
// the colour's alpha byte is not 0 (else 0); the colour line with zero lengths, dash style when 1
// to 5 (else 0), cap - 1 and join - 1 when 1 to 4 (else 1 each), the width, the colour with red
// back in the low byte and alpha byte / 255. The end join is not read.
void BuildStrokeStyle(tagAnnoLineFormat& format, const tagAnnoLineStyle& style);
