// The drawable of a freehand stroke: a polyline, a polyline smoothed through its segments'
// midpoints, or a filled outline of variable width from per-point half widths, by the stroke's
// kind. It keeps the last path it built for the smoothed and variable-width kinds.
#pragma once

#include <cstdint>
#include <memory>

#include "render/anno_path_geometry.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "whiteboard/objs/dc_obj.h"

class CDCObjScribble : public CDCObj {
 public:
  using CDCObj::CDCObj;
  ~CDCObjScribble() override;

  // ==== Overrides (dc_obj_scribble.cpp) ====
  bool HasConnectionPoints() const override { return false; }
  int32_t GetMinWidth() const override { return 1; }
  int32_t GetMinHeight() const override { return 1; }
  // The stroke colour only.
  uint32_t GetColor(uint32_t* colour) const override;
  uint32_t SetColor(uint32_t rgb) override;
  // The stroke's box with the rotation taken out, following a pending transform.
  DCObjCorners GetUnrotatedCorners() const override;
  // Also for a renderable stroke of fewer than two points.
  uint32_t UsesFallbackImage() const override;
  uint32_t Draw(CAnnoLayerDrawSession& session) override;

  // The path the last smoothed or variable-width draw built; null before one, and after one that
  // had no points or values that are not numbers.
  const CAnnoPathGeometry* CachedPath() const { return cached_path_.get(); }

 private:
  // Kinds 2 to 4: rebuilds the cached path (a variable-width outline, or the smoothed polyline)
  // and fills or strokes it.
  uint32_t DrawCachedPath(CAnnoLayerDrawSession& session, wbsdk::data::IWBObjScribble& face,
                          bool outline);

  std::unique_ptr<CAnnoPathGeometry> cached_path_;
};
