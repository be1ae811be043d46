// The outline templates of the whiteboard shapes: one normalised outline per outline code in a
// process-wide registry, filled once on first use and read-only afterwards. Tools copy their
// template from it for their previews; every layer draw session carries it, and the shape
// drawables draw their outlines from it, so a template sets both the preview and the finished
// shape.
#pragma once

#include <cstdint>

#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"

using ShapePathArc = tagAnnoTemplateArc;
using ShapePathTemplate = tagAnnoOutlineTemplate;
// Outline code → template; the code −1 (0xFFFFFFFF) holds the empty fallback.
using ShapePathTemplateRegistry = AnnoShapeTemplateTable;

inline constexpr int32_t kShapeFallbackTemplateCode = -1;

// The registry, filled on the first call (InitShapeOutlineTemplateTable) and then unchanged
// until the process ends. Safe to call from any thread.
const ShapePathTemplateRegistry& ShapePathTemplates();

// Fills the registry once: the fallback, then every outline code that has a template.
void InitShapeOutlineTemplateTable();

// Fills out with the template of the code; registers a copy when its letters, points and arcs
// agree. False (out empty, nothing registered) for a code without template or one that fails
// the checks.
bool BuildShapeOutlineTemplate(ShapePathTemplate& out, int32_t code);

// Whether the letters, points and arc records agree: x and y lists of the length the letters
// consume ("H", "L", "M", "V" one point, "A" two, "C" three) and one arc record per "A"; an empty
// template does not.
bool ShapePathTemplateMatchesLetters(const ShapePathTemplate& shape);

// Inserts unless the code is already present: a first entry is never replaced.
void RegisterShapePathTemplate(ShapePathTemplateRegistry& registry, int32_t code,
                               const ShapePathTemplate& shape);

// The entry of the code, else the fallback; an empty template (never a throw) when even the
// fallback is missing.
const ShapePathTemplate& FindShapePathTemplate(const ShapePathTemplateRegistry& registry,
                                               int32_t code);

// The size the last fixed shape was made with: 100 × 100 at load.
struct DCLastAutoShapeSize {
  float width = 100.0f;
  float height = 100.0f;
};
DCLastAutoShapeSize& LastAutoShapeSize();
