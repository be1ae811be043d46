// The drawable of a connector line: a straight, elbow or curved line between two points or two
// objects, with a head or a dot at each end and a label at its middle. Its own selection marks
// are two round end handles. While a gesture runs it keeps its points, end objects and
// connection point indices in a local copy (the local points mode), so that it follows its
// attached objects on screen at every step without writing to the data model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "whiteboard/objs/dc_obj_text.h"

class CDCObjLine : public CDCObjText {
 public:
  using CDCObjText::CDCObjText;
  ~CDCObjLine() override;

  // ==== Overrides: kind, drawing, marks and geometry (dc_obj_line_draw.cpp) ====
  bool IsTextEditable() const override { return false; }
  bool HasConnectionPoints() const override { return false; }
  bool HasRotateHandle() const override { return false; }
  int32_t GetMinWidth() const override { return 0; }
  int32_t GetMinHeight() const override { return 0; }
  bool IsStraightLine() const override;
  bool IsRotated() const override;
  // The stroke colour only.
  uint32_t GetColor(uint32_t* colour) const override;
  uint32_t SetColor(uint32_t rgb) override;
  // The points' box under a pending turn or in the local points mode, else the base's.
  tagAnnoRectF GetBoundsRect() const override;
  tagAnnoRect GetInvalidateBounds() const override;
  // Grown for heads that reach past a short line and for the heads themselves.
  tagAnnoRect GetDecorationBounds() const override;
  CDCObjOutline GetPaddedOutline() const override;
  // The points' box in the line's own frame, its corners mapped by the world transform.
  CDCObjOutline GetSelectionOutline() const override;
  CDCObjOutline GetTransformedOrientedBounds() const override;
  // Two round end handles instead of the selection frame.
  uint32_t DrawSelectionOutline(CAnnoLayerDrawSession& session,
                                const CDCObjOutline& outline) override;
  // 11 the start (anchor the end), 12 the end (anchor the start), 1 the body, 0 none.
  uint32_t HitTestHandle(tagAnnoPoint pt, tagAnnoPoint* anchor, bool outside) const override;
  // The label square: 100 × 100 about the line's middle point; empty without a label.
  tagAnnoRect GetTextBounds() const override;
  uint32_t Draw(CAnnoLayerDrawSession& session) override;

  // ==== Overrides: the gesture (dc_obj_line_local.cpp) ====
  // An elbow connector enters the local points mode; the others open a pending transform.
  uint32_t BeginLocalTransform() override;
  // In the local points mode an elbow connector with attached ends reroutes and a free one moves
  // its local points; the others refuse. Outside it, the pending transform moves.
  uint32_t ApplyMemberTransform(const tagAnnoTransform& m) override;
  // In the local points mode an elbow connector writes its local state back and leaves the
  // mode; the others refuse. Outside it, the pending transform is written.
  uint32_t CommitLocalTransform() override;
  // Refused while the local points mode is on: the two exclude each other.
  uint32_t StartLocalTransform() override;

  // ==== Accessors: the local copy while the mode is on, else the data model (dc_obj_line_local.cpp) ====
  // The points in the line's own frame.
  virtual uint32_t GetPoints(std::vector<tagAnnoPointF>& points) const;
  // Two or more points.
  virtual uint32_t SetPoints(const std::vector<tagAnnoPointF>& points);
  uint32_t GetEndPoints(tagAnnoPointF& start, tagAnnoPointF& end) const;
  // The drawables of the attached objects; empty for a free end.
  std::shared_ptr<CDCObj> GetStartObj() const;
  std::shared_ptr<CDCObj> GetEndObj() const;
  // Attaches an end to the object; an empty object detaches it.
  uint32_t AttachStart(const std::shared_ptr<CDCObj>& obj);
  uint32_t AttachEnd(const std::shared_ptr<CDCObj>& obj);
  // The connection point index used at each end (attributes 54 and 55): 0 and the index, 1 when
  // none is stored (or, in the mode, none was read or set).
  uint32_t GetStartPointIndex(uint32_t& index) const;
  uint32_t GetEndPointIndex(uint32_t& index) const;
  uint32_t SetStartPointIndex(uint32_t index);
  uint32_t SetEndPointIndex(uint32_t index);

  // ==== Mode-independent (dc_obj_line_local.cpp) ====
  // 1 straight, 2 elbow, 3 cubic curve, 4 quadratic curve (attribute 29); 0 without data object
  // or line face.
  static uint32_t GetLineType(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
  virtual uint32_t GetLineType() const { return GetLineType(obj_); }
  virtual uint32_t SetLineType(uint32_t type);

  // The gesture: RefreshGeometry enters the local points mode, Reroute moves attached ends to
  // their objects' connection points and routes between them (the transforms read again first
  // with reload_transform), UpdateAttachments writes everything back and leaves the mode.
  virtual uint32_t RefreshGeometry();
  virtual uint32_t Reroute(bool reload_transform);
  virtual uint32_t UpdateAttachments();
  // ---- format writes ----
  // Whether the connector is between RefreshGeometry and UpdateAttachments.
  virtual bool IsInLocalPointsMode() const { return local_points_mode_; }
  // ---- end of the format writes ----

 protected:
  friend uint32_t SetObjLineEndPoints(CDCObjLine& line, const tagAnnoPointF& start,
                                      const tagAnnoPointF& end);

  // The local connector state.
  bool local_points_mode_ = false;
  std::vector<tagAnnoPointF> local_points_;
  // The inverse of the last gesture matrix applied to a free elbow connector's local points.
  tagAnnoTransform local_undo_transform_ = kAnnoIdentityTransform;
  std::shared_ptr<CDCObj> start_obj_;
  std::shared_ptr<CDCObj> end_obj_;
  bool start_index_valid_ = false;
  uint32_t start_index_ = 0;
  bool end_index_valid_ = false;
  uint32_t end_index_ = 0;
};

// a and d within 1e-6 of 1, b, c, tx and ty within 1e-6 of 0.
bool IsIdentityTransform(const tagAnnoTransform& m);

// The connector's first and last points: in the local copy while the mode is on (1 with fewer
// than two points), else written to the data model (1 without data object or line face).
uint32_t SetObjLineEndPoints(CDCObjLine& line, const tagAnnoPointF& start,
                             const tagAnnoPointF& end);
