// Where the engine gets its applications from. The built-in factory makes the annotation
// application and the whiteboard application; tests install recording applications.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/anno_app_base.h"
#include "engine/anno_app_settings.h"

class CAnnoAppFactory {
 public:
  virtual ~CAnnoAppFactory() = default;
  virtual std::unique_ptr<CAnnoAppBase> CreateAnnotationApp() = 0;
  virtual std::unique_ptr<CAnnoWhiteboardApp> CreateWhiteboardApp(const CAnnoAppSettings& settings,
                                                                  uint64_t creating_thread) = 0;
};

// The factory in use; SetAnnoAppFactory(nullptr) restores the built-in one. Not thread-safe:
// set it before engines start.
CAnnoAppFactory& AnnoAppFactory();
void SetAnnoAppFactory(CAnnoAppFactory* factory);
