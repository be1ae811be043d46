// The drawable of a connector line: its end objects and the connection point index at each end,
// its points and line type, and following its attached objects when they move or go.
#pragma once

#include <memory>
#include <vector>

#include "whiteboard/objs/dc_obj_kinds.h"

class CDCObjLine : public CDCObjText {
 public:
  using CDCObjText::CDCObjText;

  bool IsTextEditable() const override { return false; }
  bool HasConnectionPoints() const override { return false; }
  bool HasRotateHandle() const override { return false; }
  int32_t GetMinWidth() const override { return 0; }
  int32_t GetMinHeight() const override { return 0; }

  // The drawables of the attached objects; empty for a free end.
  std::shared_ptr<CDCObj> GetStartObj() const;
  std::shared_ptr<CDCObj> GetEndObj() const;
  // Attaches an end to the object; an empty object detaches it.
  uint32_t AttachStart(const std::shared_ptr<CDCObj>& obj);
  uint32_t AttachEnd(const std::shared_ptr<CDCObj>& obj);
  // The connection point index used at each end (attributes 54 and 55).
  uint32_t GetStartPointIndex() const;
  uint32_t GetEndPointIndex() const;
  uint32_t SetStartPointIndex(uint32_t index);
  uint32_t SetEndPointIndex(uint32_t index);

  // The connector's points in its own frame.
  virtual uint32_t GetPoints(std::vector<tagAnnoPointF>& points) const;
  // Two or more points.
  virtual uint32_t SetPoints(const std::vector<tagAnnoPointF>& points);
  // 1 straight, 2 elbow, 3 curve (attribute 29); 0 when unknown.
  virtual uint32_t GetLineType() const;
  virtual uint32_t SetLineType(uint32_t type);

  // After an attached object moved or went: recompute the points and end state, route the
  // connector between its attached objects (written at once when commit is set), and re-read
  // the attached objects.
  virtual void RefreshGeometry();
  virtual void Reroute(bool commit);
  virtual void UpdateAttachments();

  // ---- format writes ----
  // Whether the connector is between RefreshGeometry and UpdateAttachments (its points a local
  // copy not yet written back). Outside that mode the geometry is written as it changes, so
  // never here.
  virtual bool IsInLocalPointsMode() const { return false; }
  // ---- end of the format writes ----
};
