// The label a name tag shows: a dark rounded rectangle of 80 x 20 points with the user's name in
// white, drawn into the tag's layer in points (y downward from the layer's top edge).
#pragma once

#include <cstdint>
#include <string>

#include "anno/doc/anno_transform.h"
#include "render/anno_draw_types.h"

class CAnnoCompositor;
class CAnnoDeviceContext;

// The label's size in points; a tag layer is this size times the backing scale in pixels.
inline constexpr float kAnnoNameTagWidth = 80;
inline constexpr float kAnnoNameTagHeight = 20;

// Draws the label with the name into the compositor's layer of that id, whose device context must
// carry the tag transform. 1 without compositor or without such a layer; 0 with nothing drawn for
// a layer without bitmap; otherwise 0 when the background and the name were both drawn, else 1.
// An empty name draws the background alone.
uint32_t DrawNameTagLabel(CAnnoCompositor* compositor, uint32_t layer_id, const std::wstring& name);

// What name tags and whiteboard indicators share: their layers are made at the backing scale (the
// display's, 1.0 when it counts as zero) and drawn in points with y downward from the layer's top
// edge, through the transform x' = s·x, y' = label_height·s − s·y.
float AnnoLabelScale();
CAnnoTransform AnnoLabelTransform(float scale, float label_height);
// Draws the text in the rectangle in the device context's default text attributes and the colour
// (opaque), and marks the rectangle, widened by a line width of 2, as drawn. DrawText's result.
uint32_t DrawLabelText(CAnnoDeviceContext& dc, const tagAnnoRectF& rect, uint32_t rgb,
                       const std::wstring& text);
