// The per-step driver of the stroke builders: draws a stroke's first point or its newest piece
// with the handles made from the builder's own format.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "render/anno_device_context.h"

class CAnnoScribble;

enum AnnoDrawStyleMode : uint32_t {
  kAnnoDrawStyleStart = 1,  // the first point of a stroke
  kAnnoDrawStylePiece = 2,  // the piece from the builder's last point to the point
};

// Mode 1 makes the point the builder's last point and draws the start with the builder's colour;
// mode 2 draws the piece with the colour and a solid stroke style of the builder's cap and join,
// then makes the point the last point. Handles are released before returning.
// 1, drawing nothing and leaving the last point, for another mode, a null context or builder, a
// point that is not finite or does not fit integer coordinates, or handles that could not be made;
// otherwise the builder's result.
uint32_t AnnoDrawWithStyle(CAnnoDeviceContext* dc, uint32_t mode, const tagAnnoPointF& point,
                           CAnnoScribble* builder);
