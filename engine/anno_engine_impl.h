// The engine object handed to the host: AnnoEngine (reference counting towards the host) and the
// host interface. It lives from AnnoEngineCreate until AnnoEngine::Release finds no reference.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "engine/anno_base_impl.h"

// AnnoEngine and AnnoBase both name an operation Release; this face gives the engine's its own name.
class CAnnoEngineFace : public AnnoEngine {
 public:
  uint32_t GetAnnoBase(AnnoBase** out) final { return GetAnnoBaseImpl(out); }
  uint32_t Release() final { return ReleaseEngine(); }

 protected:
  ~CAnnoEngineFace() = default;
  virtual uint32_t GetAnnoBaseImpl(AnnoBase** out) = 0;
  virtual uint32_t ReleaseEngine() = 0;
};

class CAnnoEngineImpl final : public CAnnoEngineFace, public CAnnoBaseImpl {
 public:
  // Builds an engine, starts logging, makes sure the worker exists and enters the live-engine set.
  static uint32_t Create(AnnoEngine** out);

  // Leaves the live-engine set (waiting for a message of this engine that is running on the
  // worker), then tears the applications down.
  ~CAnnoEngineImpl() override;

 protected:
  uint32_t GetAnnoBaseImpl(AnnoBase** out) override;
  uint32_t ReleaseEngine() override;

 private:
  CAnnoEngineImpl() = default;
};
