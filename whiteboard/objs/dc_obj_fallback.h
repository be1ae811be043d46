// Drawing an object that the drawables do not draw themselves (its fallback image: an image file
// or a vector image the application attached), and the frame that marks an object while a
// gesture moves it.
#pragma once

#include <cstdint>

class CAnnoLayerDrawSession;
class CDCObj;

// Nothing (0) until the document captured the object; 1 without data object or image text.
uint32_t DrawObjFallbackImage(const CDCObj& obj, CAnnoLayerDrawSession& session);
// The padded outline turned with the object, 1 scaled pixel wide, blue at opacity 0.4.
uint32_t DrawObjPendingFrame(const CDCObj& obj, CAnnoLayerDrawSession& session);
