// Drawing a whiteboard page's objects into any device context, outside the view's layers: the
// page images the bundle asks for and the pages a file save renders.
#pragma once

#include <cstdint>
#include <memory>

#include "render/anno_device_context.h"
#include "render/anno_draw_types.h"
#include "whiteboard/doc/dc_page.h"

// Draws the page's objects that meet the visible rectangle (page coordinates) through the
// context's current transform, in drawing order. Nothing is cleared first: the caller lays the
// page colour where it wants it. 1 without page; otherwise what the objects' drawing answers
// (0 when no object meets the rectangle).
uint32_t DrawPageToContext(CAnnoDeviceContext& context, const std::shared_ptr<CDCPage>& page,
                           const tagAnnoRectF& visible);
