// The name-tag pool factory. Until name tags exist the factory makes none.
#include "anno/view/anno_name_tag_pool.h"

std::unique_ptr<CAnnoNameTagPool> CreateAnnoNameTagPool(CAnnoNameTagPoolObserver* /*observer*/,
                                                       CAnnoCompositor* /*compositor*/,
                                                       const CAnnoAppSettings* /*settings*/) {
  return nullptr;
}
