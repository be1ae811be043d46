// CAnnoLayerDrawSession: the scope that brackets drawing on a layer (or on a bare device context):
// it begins the drawing pass, and its end closes the pass and marks the layer dirty when drawing
// grew the context's dirty rectangle.
#pragma once

#include <cstdint>
#include <map>

#include "render/anno_device_context.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer.h"

// Shape outline code to its outline template; the entry under -1 is what a code without a
// template finds.
using AnnoShapeTemplateTable = std::map<int32_t, tagAnnoOutlineTemplate>;

// The table every session opened afterwards carries from the start (null: none). Installed once
// by whoever fills the process-wide table, which outlives every session; safe from any thread.
void AnnoSetDefaultShapeTemplates(const AnnoShapeTemplateTable* table);
const AnnoShapeTemplateTable* AnnoDefaultShapeTemplates();

// Drawing routines take the session and draw through DeviceContext(); a session without device
// context (opened on no layer) draws nothing and those routines answer 1.
class CAnnoLayerDrawSession {
 public:
  // On the layer and its device context; a null layer gives a session without device context.
  explicit CAnnoLayerDrawSession(CAnnoLayer* layer);
  // On a device context that belongs to no layer: only the pass is bracketed. May be null.
  explicit CAnnoLayerDrawSession(CAnnoDeviceContext* context);
  CAnnoLayerDrawSession(const CAnnoLayerDrawSession&) = delete;
  CAnnoLayerDrawSession& operator=(const CAnnoLayerDrawSession&) = delete;
  // End(), unless it already ran.
  ~CAnnoLayerDrawSession();

  CAnnoLayer* Layer() const { return layer_; }
  CAnnoDeviceContext* DeviceContext() const { return context_; }
  // What BeginDraw answered; 1 without device context.
  uint32_t BeginResult() const { return begin_result_; }
  // The shape outline templates shape drawing reads; null for none (not owned, outlives the
  // session). The process default when the session opens; whoever opens it may set another.
  const AnnoShapeTemplateTable* ShapeTemplates() const { return shape_templates_; }
  void SetShapeTemplates(const AnnoShapeTemplateTable* table) { shape_templates_ = table; }

  // Closes the pass now: EndDraw, then, with a layer and a dirty rectangle that is not empty, the
  // layer becomes dirty. EndDraw's result (1 without device context); later calls do nothing and
  // answer 0.
  uint32_t End();

 private:
  CAnnoLayerDrawSession(CAnnoLayer* layer, CAnnoDeviceContext* context);

  CAnnoLayer* layer_;            // not owned
  CAnnoDeviceContext* context_;  // not owned; the layer's, when there is a layer
  uint32_t begin_result_ = 1;
  const AnnoShapeTemplateTable* shape_templates_ = AnnoDefaultShapeTemplates();
  bool ended_ = false;
};
