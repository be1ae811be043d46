// The compositor choice and the factory that makes the chosen kind.
#include "render/anno_compositor_choice.h"

#include "engine/anno_app_settings.h"
#include "platform/mac/anno_platform_facts.h"
#include "render/anno_compositor_cg.h"

AnnoCompositorKind ChooseCompositorKind(const CAnnoAppSettings* owner) {
  const bool whiteboard = owner != nullptr && owner->mode == kAnnoModeWhiteboard;
  if (!whiteboard && CachedIsUniqueCriterion()) return AnnoCompositorKind::kContext;
  if (HasMetalDevice()) return AnnoCompositorKind::kMetal;
  return AnnoCompositorKind::kOpenGLLayer;
}

std::unique_ptr<CAnnoCompositor> CreateCompositor(const CAnnoAppSettings* owner,
                                                  port::ui::View* view) {
  switch (ChooseCompositorKind(owner)) {
    case AnnoCompositorKind::kContext:
    // The Metal and OpenGL-layer kinds are not written yet; the CoreGraphics kind stands in.
    case AnnoCompositorKind::kMetal:
    case AnnoCompositorKind::kOpenGLLayer:
      break;
  }
  return std::make_unique<CAnnoContextCompositorMac>(owner, view);
}
