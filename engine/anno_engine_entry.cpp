// The plug-in's one exported function.
#include "anno/anno_engine.h"
#include "engine/anno_engine_impl.h"

extern "C" __attribute__((visibility("default"))) uint32_t AnnoEngineCreate(AnnoEngine** out) {
  return CAnnoEngineImpl::Create(out);
}
