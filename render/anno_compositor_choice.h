// Which kind of compositor a canvas gets, and making it: chosen once per canvas by the system
// version, the availability of a Metal device and the owner's annotation mode.
#pragma once

#include <memory>

#include "render/anno_compositor.h"

struct CAnnoAppSettings;
namespace port::ui {
class View;
}

enum class AnnoCompositorKind {
  kContext,      // CoreGraphics: layer bitmaps drawn into the view
  kMetal,        // textured quads on a Metal device
  kOpenGLLayer,  // an OpenGL layer
};

// Outside whiteboard mode on the one system range where CachedIsUniqueCriterion holds (asked at
// most once per process), the CoreGraphics kind; otherwise Metal when a Metal device exists, else
// the OpenGL layer. A null owner counts as an annotation (not whiteboard) owner.
AnnoCompositorKind ChooseCompositorKind(const CAnnoAppSettings* owner);

// A new compositor for the view, not started and without layers; the caller starts it, resizes
// it to the canvas and creates its layers. Never null (memory aside). The Metal kind presents into
// a CAnnoMetalView and the OpenGL-layer kind into a CAnnoOpenGLLayerView (the window controllers
// make the view of the same kind by the same rule); given another view, their presents fail.
std::unique_ptr<CAnnoCompositor> CreateCompositor(const CAnnoAppSettings* owner,
                                                  port::ui::View* view);
