// CDCToolLine: the whiteboard tool for straight lines, arrows and connectors. This is its part
// the view drives when the picker hands a connector start over (a press on an object's
// connection point): the pointer, the start object and its connection index, and the press.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool.h"

class CDCObj;

// Command 65's parameter: start a connector at an object's connection point.
struct ConnectorStartRequest {
  uint32_t pointer_id = 0;
  std::shared_ptr<CDCObj> object;
  uint32_t connection_index = 0;
};

class CDCToolLine : public CAnnoTool {
 public:
  CDCToolLine(uint32_t tool_type, const CAnnoAppSettings* settings);
  ~CDCToolLine() override;

  // ---- The connector-start hand-over ----
  // The pointer that pressed on the picker's connection point carries on with this tool.
  uint32_t HandedOverPointerId() const { return handed_over_pointer_id_; }
  void SetHandedOverPointerId(uint32_t pointer_id) { handed_over_pointer_id_ = pointer_id; }
  const std::shared_ptr<CDCObj>& StartObject() const { return start_object_; }
  void SetStartObject(std::shared_ptr<CDCObj> object) { start_object_ = std::move(object); }
  uint32_t StartIndex() const { return start_index_; }
  void SetStartIndex(uint32_t index) { start_index_ = index; }

  // A press of the left button at the page point (x, y): the drag starts there.
  uint32_t OnLButtonDown(int32_t x, int32_t y);
  tagAnnoPoint StartPoint() const { return start_point_; }

 private:
  uint32_t handed_over_pointer_id_ = kAnnoNoPointer;
  std::shared_ptr<CDCObj> start_object_;
  uint32_t start_index_ = 0;
  tagAnnoPoint start_point_{0, 0};
};
