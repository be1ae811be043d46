// The name-tag pool factory: every view gets the pool of anno/view/anno_name_tag_pool_impl.h.
#include "anno/view/anno_name_tag_pool.h"

#include "anno/view/anno_name_tag_pool_impl.h"

std::unique_ptr<CAnnoNameTagPool> CreateAnnoNameTagPool(CAnnoNameTagPoolObserver* observer,
                                                       CAnnoCompositor* compositor,
                                                       const CAnnoAppSettings* settings) {
  return std::make_unique<CAnnoNameTagPoolImpl>(observer, compositor, settings);
}
