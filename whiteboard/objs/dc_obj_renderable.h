// Whether the drawables draw an object themselves (else it shows the fallback image the
// application gives it), and the small outline helpers the drawables share.
#pragma once

#include <memory>

#include "render/anno_draw_types.h"
#include "whiteboard/objs/dc_obj.h"

// Kind and attributes lie within what the drawables draw, and the object was loaded with no
// attribute this client does not know; a null data object counts as renderable.
bool IsObjRenderable(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// Bit value 2 of the element flag word: the object is left out of collections' drawing and
// bounds. False for a null object or one without element.
bool IsObjFlag2Set(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// The rectangle becomes the bounds of its four corners mapped through the transform.
void TransformRectBounds(tagAnnoRectF& rect, const tagAnnoTransform& transform);
// A closed outline of the four points, in order.
CDCObjOutline MakeObjOutline(const DCObjCorners& corners);
