// CDCToolLine: the whiteboard tool for straight lines, arrows and connectors. A drag (or two
// clicks) draws a line with a live preview on the owner's feedback layer; the connector starts
// at a connection point of an object (the picker hands the press over), follows the pointer as
// a curve, and ends either on a connection point of another object or, on empty canvas, on a
// copy of the start object that it places so that the copy's facing side meets the drop point.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool.h"

class CDCObj;
class CDCObjLine;
struct DCHitTestPointExParam;
struct DuplicatePlacement;

// Command 65's parameter: start a connector at an object's connection point.
struct ConnectorStartRequest {
  uint32_t pointer_id = 0;
  std::shared_ptr<CDCObj> object;
  uint32_t connection_index = 0;
};

// Command 66's parameter: the object that can take a connector end under a point.
using ConnectorHitRequest = DCHitTestPointExParam;

// Tool-type codes 11 (line), 12 (arrow), 13 (drawn as 12, committed as 12), 20 (double arrow)
// and 42 (connector). Results follow the tools' rule: 0 done, 1 a collaborator missing or
// nothing made; HandleMessage answers a redraw mask. Main thread only.
class CDCToolLine : public CAnnoTool {
 public:
  static constexpr uint32_t kLineType = 11;
  static constexpr uint32_t kArrowType = 12;
  static constexpr uint32_t kArrowAliasType = 13;
  static constexpr uint32_t kDoubleArrowType = 20;
  static constexpr uint32_t kConnectorType = 42;

  CDCToolLine(uint32_t tool_type, const CAnnoAppSettings* settings);
  ~CDCToolLine() override;

  // ---- CAnnoTool ----
  // Ends a line in progress without making it: the preview is cleared.
  uint32_t EndEditing(CAnnoTool* next = nullptr) override;
  // The drag cursor, posted again on the next set-cursor.
  uint32_t UpdateCursor() override;
  // Solid lines 3 pixels wide (scaled), RGB 00 A2 E8, round join and cap.
  uint32_t InitFormat() override;
  // The settings' flag asks tools to clear the feedback layer when a gesture ends.
  uint32_t InitFlags() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The preview: the line or arrow from the start point to the last point, or the connector's
  // curve (with the ghost of the copy a drop on empty canvas would place).
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  // The view posts the cursor itself; the tool posts nothing.
  uint32_t OnSetCursor(bool& handled, uint64_t lparam) override;
  // ---- CAnnoToolWithFormat ----
  // A host format keeps its line width unscaled (the host gives it in its own units).
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;

  // A press of the left button at the page point (x, y): starts a line, or commits the one a
  // click left open. The view also calls it for the connector-start hand-over.
  uint32_t OnLButtonDown(int32_t x, int32_t y, bool& handled);
  // Makes the line between the start point and the last point (the connector: between the start
  // object and the end target or a new copy) and hands it to the owner.
  uint32_t CommitLine();
  // Back to the picker with end_object selected (and, for a new copy, opened for typing).
  uint32_t FinishConnector(const std::shared_ptr<CDCObj>& end_object, bool copy_made);

  // ---- The connector-start hand-over ----
  // The pointer that pressed on the picker's connection point carries on with this tool.
  uint32_t HandedOverPointerId() const { return handed_over_pointer_id_; }
  void SetHandedOverPointerId(uint32_t pointer_id) { handed_over_pointer_id_ = pointer_id; }
  const std::shared_ptr<CDCObj>& StartObject() const { return start_object_; }
  void SetStartObject(std::shared_ptr<CDCObj> object) { start_object_ = std::move(object); }
  uint32_t StartIndex() const { return start_index_; }
  void SetStartIndex(uint32_t index) { start_index_ = index; }

  tagAnnoPoint StartPoint() const { return start_point_; }
  // The object under the pointer that can take the connector's end, and whether the pointer is
  // on one of its connection points (then EndIndex names it).
  const std::shared_ptr<CDCObj>& EndTarget() const { return end_target_; }
  bool IsEndIndexValid() const { return end_index_valid_; }
  uint32_t EndIndex() const { return end_index_; }

 private:
  bool IsConnector() const { return ToolType() == kConnectorType; }
  uint32_t OnMouseMove(int32_t x, int32_t y, bool& handled);
  uint32_t OnLButtonUp(int32_t x, int32_t y, bool& handled);
  uint32_t OnShiftKey(uint64_t key, bool down, bool& handled);
  // Asks the owner for the connectable object under the pointer and which of its connection
  // points the pointer is on.
  uint32_t FindEndTarget(int32_t x, int32_t y);
  void ReleaseEndTarget();
  // Clears the feedback layer and draws the end target's connection points and the preview.
  uint32_t RedrawPreview();
  uint32_t ClearFeedbackAtEnd();
  uint32_t CommitConnector(const std::shared_ptr<CDCObj>& obj, CDCObjLine& line);
  std::shared_ptr<CDCObj> CopyStartObject(const tagAnnoPointF& offset);
  uint32_t DrawLinePreview(CAnnoLayerDrawSession& session);
  uint32_t DrawConnectorPreview(CAnnoLayerDrawSession& session);
  // The translucent copy of the start object where a drop on empty canvas would place it.
  uint32_t DrawCopyGhost(CAnnoLayerDrawSession& session, const DuplicatePlacement& placement);

  uint32_t handed_over_pointer_id_ = kAnnoNoPointer;
  std::shared_ptr<CDCObj> start_object_;
  uint32_t start_index_ = 0;
  uint32_t end_index_ = 0;
  std::shared_ptr<CDCObj> end_target_;
  bool end_index_valid_ = false;
  tagAnnoPoint start_point_{0, 0};
  bool shift_down_ = false;
  bool moved_ = false;
};
