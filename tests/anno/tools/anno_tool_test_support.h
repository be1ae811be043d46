// What the tool tests share: an owner that offers only the feedback layer, an owner that keeps a
// page of objects and records the commands it gets, and the count of the pixels a tool painted
// on a layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/doc/anno_transform.h"
#include "anno/text/anno_text_frame.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_message.h"
#include "anno/tools/anno_tool_format.h"
#include "render/anno_bitmap.h"
#include "render/anno_layer.h"

namespace anno_test {

// A tool owner whose only layer is the feedback layer: it creates no layers, has no window or
// name tags, and its document and view coordinates are the same. Tests add what they record.
class FeedbackLayerOwner : public CAnnoCmdObserver {
 public:
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t) override { return nullptr; }
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc&) override { return nullptr; }
  void* GetWindowHandle() override { return nullptr; }
  tagAnnoWindow GetViewTransform() override { return {}; }
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t) override {
    return layer_number == kAnnoFeedbackLayer ? feedback_layer : nullptr;
  }
  CAnnoNameTag* GetNameTag(uint32_t) override { return nullptr; }
  void DocToView(tagAnnoPoint&) override {}
  void ViewToDoc(tagAnnoPoint&) override {}

  CAnnoLayer* feedback_layer = nullptr;  // not owned
};

// The eraser's and picker's tests use the same owner under the name that says how they use it.
using QuietToolOwner = FeedbackLayerOwner;

// An owner that stands for a view over one page: point queries find the topmost object whose
// selection rectangle holds the point, the editing commands mark objects (and the page mark
// their text frames) as the document does, new objects are made by kind, and every command and
// notification is recorded.
class PageOwner : public FeedbackLayerOwner {
 public:
  struct Command {
    uint32_t code;
    CAnnoObj* object;                  // the object argument; null for queries
    std::optional<tagAnnoPoint> point;  // the point of a query
  };

  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    Command recorded{command, nullptr, std::nullopt};
    if (IsPointQuery(command)) {
      auto* query = static_cast<tagAnnoDocQuery*>(parameter);
      if (query->point != nullptr) {
        recorded.point = *query->point;
        query->answer = Topmost(*query->point);
      }
    } else if (command < kAnnoToolCmdCapturePointer || command == kAnnoToolCmdRedraw) {
      recorded.object = static_cast<CAnnoObj*>(parameter);
      Apply(command, recorded.object);
    }
    commands.push_back(recorded);
    return 0;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    notices.push_back({code, parameter, static_cast<uint32_t>(value)});
    if (code == kAnnoNotifyDrawingState) states.push_back(static_cast<uint32_t>(value));
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override {
    created_types.push_back(object_type);
    if (refuse_objects) return nullptr;
    CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(static_cast<int32_t>(object_type));
    if (object && new_transform) object->SetTransform(new CAnnoTransform(*new_transform));
    if (object) created.push_back(object);
    return object;
  }
  void* GetWindowHandle() override { return window_handle; }
  tagAnnoWindow GetViewTransform() override { return view; }

  // The codes received, capture and release of the pointer left out.
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Command& c : commands) {
      if (c.code != kAnnoToolCmdCapturePointer && c.code != kAnnoToolCmdReleasePointer) {
        codes.push_back(c.code);
      }
    }
    return codes;
  }
  // The objects sent with a code.
  std::vector<CAnnoObj*> Sent(uint32_t code) const {
    std::vector<CAnnoObj*> objects;
    for (const Command& c : commands) {
      if (c.code == code) objects.push_back(c.object);
    }
    return objects;
  }

  std::vector<CAnnoRefPtr<CAnnoObj>> page;  // drawing order: last on top
  std::vector<Command> commands;
  std::vector<std::vector<uint32_t>> notices;
  std::vector<uint32_t> states;  // drawing states notified, in order
  std::vector<uint32_t> created_types;
  std::vector<CAnnoRefPtr<CAnnoObj>> created;
  std::optional<tagAnnoTransform> new_transform;  // given to every object made
  bool refuse_objects = false;
  void* window_handle = nullptr;
  tagAnnoWindow view{};

 private:
  static bool IsPointQuery(uint32_t command) {
    return command == kAnnoToolCmdHitTestObj || command == kAnnoToolCmdHitTestObjBounds;
  }
  CAnnoRefPtr<CAnnoObj> Topmost(const tagAnnoPoint& p) const {
    for (auto it = page.rbegin(); it != page.rend(); ++it) {
      const tagAnnoRect r = (*it)->GetSelectionRect();
      if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return *it;
    }
    return nullptr;
  }
  static void Apply(uint32_t command, CAnnoObj* object) {
    if (object == nullptr) return;
    switch (command) {
      case kAnnoToolCmdBeginEditObj:
      case kAnnoToolCmdEndEditObj:
        object->SetEditingFlag(command == kAnnoToolCmdBeginEditObj);
        break;
      case kAnnoToolCmdMarkPageObj:
      case kAnnoToolCmdUnmarkPageObj:
        object->SetEditingFlag(command == kAnnoToolCmdMarkPageObj);
        if (CAnnoTextFrame* frame = object->TextFrame()) {
          frame->SetMarked(command == kAnnoToolCmdMarkPageObj);
        }
        break;
      default:
        break;
    }
  }
};

// A pointer message at (x, y) through the tool's input entry; handled_out (when given) receives
// the handled flag.
inline uint32_t SendToTool(CAnnoTool& tool, uint32_t message, int32_t x, int32_t y,
                           bool* handled_out = nullptr) {
  bool handled = false;
  const uint32_t result = tool.HandleMouseEvent({message, 0, AnnoPackMessagePoint(x, y)}, handled);
  if (handled_out != nullptr) *handled_out = handled;
  return result;
}

// A rectangle as its four values (left, top, right, bottom), for comparisons that print.
inline std::vector<int32_t> Corners(const tagAnnoRect& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

// The object carries copies of the tool format's line and fill parts, framed as object sections:
// 10 and 10 for each, 30 and 30 for a colour line, 14 and 14 for a colour fill.
inline void ExpectFramedToolFormats(const CAnnoObj& object, const tagAnnoToolFormat& format) {
  ASSERT_NE(object.LineFormat(), nullptr);
  const tagAnnoLineFormat& line = object.LineFormat()->Record();
  EXPECT_EQ(line.header_length, 10);
  EXPECT_EQ(line.total_length, 10u);
  EXPECT_EQ(line.kind, format.line.kind);
  if (line.kind == 1) {
    EXPECT_EQ(line.color_line.header_length, 30);
    EXPECT_EQ(line.color_line.data_length, 30u);
  }
  EXPECT_EQ(line.color_line.width, format.line.color_line.width);
  EXPECT_EQ(line.color_line.color, format.line.color_line.color);
  ASSERT_NE(object.FillFormat(), nullptr);
  const tagAnnoFillFormat& fill = object.FillFormat()->Record();
  EXPECT_EQ(fill.header_length, 10);
  EXPECT_EQ(fill.total_length, 10u);
  EXPECT_EQ(fill.kind, format.fill.kind);
  if (fill.kind == 1) {
    EXPECT_EQ(fill.color_fill.header_length, 14);
    EXPECT_EQ(fill.color_fill.data_length, 14u);
  }
  EXPECT_EQ(fill.color_fill.color, format.fill.color_fill.color);
  EXPECT_EQ(fill.color_fill.alpha, format.fill.color_fill.alpha);
}

// Pixels of the layer whose alpha is not zero (a layer starts fully transparent); -1 when the
// layer has no pixels to read.
inline int PaintedPixels(CAnnoLayer& layer) {
  std::unique_ptr<uint8_t[]> pixels;
  uint32_t size = 0;
  if (layer.Target() == nullptr || layer.Target()->CopyPixels(pixels, size) != 0) return -1;
  int painted = 0;
  for (uint32_t i = 3; i < size; i += 4) painted += pixels[i] != 0 ? 1 : 0;
  return painted;
}

}  // namespace anno_test
