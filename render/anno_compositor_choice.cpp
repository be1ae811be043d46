// The compositor choice and the factory that makes the chosen kind.
#include "render/anno_compositor_choice.h"

#include "engine/anno_app_settings.h"
#include "platform/mac/anno_platform_facts.h"
#include "render/anno_compositor_cg.h"
#include "render/anno_compositor_gl.h"
#include "render/anno_compositor_metal.h"

// The tests run in order of precedence. Whiteboard mode skips the system criterion altogether, so
// it never gets the CoreGraphics kind, and the Metal device is looked for only when that kind is
// ruled out.
AnnoCompositorKind ChooseCompositorKind(const CAnnoAppSettings* owner) {
  const bool whiteboard = owner != nullptr && owner->mode == kAnnoModeWhiteboard;
  if (!whiteboard && CachedIsUniqueCriterion()) return AnnoCompositorKind::kContext;
  if (HasMetalDevice()) return AnnoCompositorKind::kMetal;
  return AnnoCompositorKind::kOpenGLLayer;
}

std::unique_ptr<CAnnoCompositor> CreateCompositor(const CAnnoAppSettings* owner,
                                                  port::ui::View* view) {
  // CreateCompositor handles kContext by leaving the switch for the return below, so each path
  // hands back a compositor, with CoreGraphics as the fallback.
  switch (ChooseCompositorKind(owner)) {
    case AnnoCompositorKind::kMetal:
      return std::make_unique<CAnnoCompositorMetal>(owner, view);
    case AnnoCompositorKind::kOpenGLLayer:
      return std::make_unique<CAnnoOpenGLLayerCompositorMac>(owner, view);
    case AnnoCompositorKind::kContext:
      break;
  }
  return std::make_unique<CAnnoContextCompositorMac>(owner, view);
}
