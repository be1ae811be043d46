// A whiteboard page drawn into a device context that belongs to no layer.
#include "whiteboard/view/dc_page_to_context.h"

#include "render/anno_layer_draw_session.h"

uint32_t DrawPageToContext(CAnnoDeviceContext& context, const std::shared_ptr<CDCPage>& page,
                           const tagAnnoRectF& visible) {
  if (!page) return 1;
  CAnnoLayerDrawSession session(&context);
  const uint32_t drawn = page->CollectObjs(session, visible);
  return drawn | session.End();
}
