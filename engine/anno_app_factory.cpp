// The built-in application factory.
#include "engine/anno_app_factory.h"

#include "engine/anno_app.h"
#include "whiteboard/app/dc_app.h"

namespace {

// Makes a new application per call, owned by the caller, through whichever factory g_factory
// points to.
class CBuiltInAppFactory final : public CAnnoAppFactory {
 public:
  std::unique_ptr<CAnnoAppBase> CreateAnnotationApp() override {
    return std::make_unique<CAnnoApp>();
  }
  std::unique_ptr<CAnnoWhiteboardApp> CreateWhiteboardApp(const CAnnoAppSettings& settings,
                                                          uint64_t creating_thread) override {
    return std::make_unique<CDCApp>(settings, creating_thread);
  }
};

CBuiltInAppFactory g_built_in_factory;
// Not owned: an installed factory must stay alive until it is replaced.
CAnnoAppFactory* g_factory = &g_built_in_factory;

}  // namespace

CAnnoAppFactory& AnnoAppFactory() { return *g_factory; }

void SetAnnoAppFactory(CAnnoAppFactory* factory) {
  // Null selects the built-in object, so AnnoAppFactory can dereference g_factory unchecked.
  g_factory = factory != nullptr ? factory : &g_built_in_factory;
}
