// PENDING: the image's drawing once its content is ready.
#include "whiteboard/objs/dc_obj_image.h"

uint32_t CDCObjImage::Draw(CAnnoLayerDrawSession&) { return 1; }
