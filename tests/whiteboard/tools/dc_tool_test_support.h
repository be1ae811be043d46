// What the whiteboard tool tests share: an owner that stands for the view over a real document
// (new drawables made in the data model, finished objects added to the active page, every
// command and notification recorded in order), a feedback layer to preview on, and messages sent
// through the tools' input entry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_message.h"
#include "render/anno_layer.h"
#include "tests/anno/tools/anno_tool_test_support.h"
#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_objs.h"

namespace dc_tool_test {

// The owner of the tools under test. Commands whose parameter is a drawable (1, 3, 14, 21 and
// the others that carry one) are recorded with it; command 1 also reaches the document, so the
// object lands on the active page. Command 66 is answered by connector_hit when set, else by
// the document's own hit test.
class RecordingDCOwner : public anno_test::FeedbackLayerOwner {
 public:
  struct Command {
    uint32_t code = 0;
    std::shared_ptr<CDCObj> object;  // the drawable the parameter held, if it held one
    void* parameter = nullptr;       // valid only during the call
  };
  struct Notice {
    uint32_t code = 0;
    uint32_t parameter = 0;
    uintptr_t value = 0;
  };

  uint32_t OnCmd(uint32_t code, void* parameter, bool& handled) override {
    Command recorded{code, nullptr, parameter};
    if (CarriesObject(code) && parameter != nullptr) {
      recorded.object = *static_cast<std::shared_ptr<CDCObj>*>(parameter);
    }
    if (code == kConnectorHitCommand && parameter != nullptr) {
      auto& request = *static_cast<DCHitTestPointExParam*>(parameter);
      if (connector_hit) {
        if (request.result != nullptr) *request.result = connector_hit(request);
      } else if (document != nullptr) {
        document->DoCommand(code, parameter, &handled);
      }
    }
    if (code == kAddCommand && document != nullptr && add_to_document) {
      document->DoCommand(code, parameter, &handled);
    }
    if (document != nullptr && hit_tests_from_document && IsPageHitTest(code)) {
      document->DoCommand(code, parameter, &handled);
    }
    if (code == kRemoveCommand && document != nullptr && remove_in_document) {
      document->DoCommand(code, parameter, &handled);
    }
    commands.push_back(recorded);
    return command_result;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    notices.push_back({code, parameter, value});
    if (code == kAnnoNotifyDrawingState) states.push_back(static_cast<uint32_t>(value));
    // The position lives only during the call.
    if (code == kAnnoNotifyPointerPosition && value != 0) {
      const auto* position = reinterpret_cast<const int32_t*>(value);
      pointer_positions.push_back({position[0], position[1]});
    }
    return 0;
  }
  std::shared_ptr<CDCObj> CreateDCObj(uint32_t object_type) override {
    created_types.push_back(object_type);
    if (refuse_objects || client == nullptr) return nullptr;
    std::shared_ptr<CDCObj> object = CDCDoc::CreateObj(client, object_type);
    if (object) created.push_back(object);
    return object;
  }

  // The command codes in the order they came, pointer capture and release left out.
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Command& c : commands) {
      if (c.code != kAnnoToolCmdCapturePointer && c.code != kAnnoToolCmdReleasePointer) {
        codes.push_back(c.code);
      }
    }
    return codes;
  }
  // The drawables sent with a code, in order.
  std::vector<std::shared_ptr<CDCObj>> Sent(uint32_t code) const {
    std::vector<std::shared_ptr<CDCObj>> objects;
    for (const Command& c : commands) {
      if (c.code == code) objects.push_back(c.object);
    }
    return objects;
  }
  // The notices of one code, in order.
  std::vector<Notice> NoticesOf(uint32_t code) const {
    std::vector<Notice> out;
    for (const Notice& n : notices) {
      if (n.code == code) out.push_back(n);
    }
    return out;
  }
  void ClearRecords() {
    commands.clear();
    notices.clear();
    states.clear();
    created_types.clear();
    pointer_positions.clear();
  }

  wbsdk::CWBSDKClient* client = nullptr;  // not owned; new drawables are made with it
  CDCDoc* document = nullptr;             // not owned; takes commands 1 and 66
  bool add_to_document = true;
  // Hit tests 6, 7, 8, 12 and 13 answered by the document from the active page.
  bool hit_tests_from_document = false;
  // Command 3 reaches the document, so the objects really leave the page.
  bool remove_in_document = false;
  bool refuse_objects = false;
  uint32_t command_result = 0;
  std::function<std::shared_ptr<CDCObj>(const DCHitTestPointExParam&)> connector_hit;

  std::vector<Command> commands;
  std::vector<Notice> notices;
  std::vector<uint32_t> states;  // drawing states notified, in order
  std::vector<tagAnnoPoint> pointer_positions;  // the positions reported, in order
  std::vector<uint32_t> created_types;
  std::vector<std::shared_ptr<CDCObj>> created;

 private:
  static constexpr uint32_t kAddCommand = 1;
  static constexpr uint32_t kConnectorHitCommand = 66;
  static constexpr uint32_t kRemoveCommand = 3;
  static bool IsPageHitTest(uint32_t code) {
    switch (code) {
      case 6: case 7: case 8: case 12: case 13:
        return true;
      default:
        return false;
    }
  }
  static bool CarriesObject(uint32_t code) {
    switch (code) {
      case 1: case 3: case 14: case 21: case 67: case 68:
        return true;
      default:
        return false;
    }
  }
};

// A recording owner whose new drawables are all of one object type, whatever a tool asks for:
// how a tool meets an object of the wrong kind.
class OneKindOwner : public RecordingDCOwner {
 public:
  std::shared_ptr<CDCObj> CreateDCObj(uint32_t object_type) override {
    created_types.push_back(object_type);
    if (client == nullptr) return nullptr;
    std::shared_ptr<CDCObj> object = CDCDoc::CreateObj(client, made_type);
    if (object) created.push_back(object);
    return object;
  }

  uint32_t made_type = 1;  // a shape
};

// A document with one active page (the drawables' fixture), a recording owner over it and a
// clear feedback layer of kLayerWidth × kLayerHeight.
class DCToolTest : public dc_obj_test::DCObjTest {
 protected:
  static constexpr int kLayerWidth = 400;
  static constexpr int kLayerHeight = 300;

  void SetUp() override {
    DCObjTest::SetUp();
    settings_.mode = 2;
    layer_ = CAnnoLayer::Create(nullptr, nullptr,
                                {{0, 0, kLayerWidth, kLayerHeight}, kAnnoPixelFormatBgra, 4, 0,
                                 0.0f, 0, 0});
    ASSERT_NE(layer_, nullptr);
    owner_.feedback_layer = layer_.get();
    owner_.client = client_.get();
    owner_.document = &doc_;
  }
  void TearDown() override {
    owner_.feedback_layer = nullptr;
    DCObjTest::TearDown();
  }

  // A tool made and set up as the tool set does (update cursor, format, flags), owned by owner_.
  template <typename Tool, typename... Args>
  std::unique_ptr<Tool> MakeTool(Args&&... args) {
    auto tool = std::make_unique<Tool>(std::forward<Args>(args)...);
    tool->SetOwner(&owner_);
    tool->UpdateCursor();
    tool->InitFormat();
    tool->InitFlags();
    return tool;
  }

  // A mouse message at (x, y) through the tool's input entry (which keeps the pressed flag).
  static uint32_t Send(CAnnoTool& tool, uint32_t message, int32_t x, int32_t y,
                       bool* handled_out = nullptr) {
    return anno_test::SendToTool(tool, message, x, y, handled_out);
  }
  // A key message (0x100 down, 0x101 up) with the key code as its parameter.
  static uint32_t SendKey(CAnnoTool& tool, uint32_t message, uint64_t key,
                          bool* handled_out = nullptr) {
    bool handled = false;
    const uint32_t result = tool.HandleMouseEvent({message, key, 0}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }
  // A press, moves through the points and a release at the last one.
  static void Drag(CAnnoTool& tool, const std::vector<tagAnnoPoint>& points) {
    ASSERT_FALSE(points.empty());
    Send(tool, kAnnoMsgLButtonDown, points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) Send(tool, kAnnoMsgMouseMove, points[i].x, points[i].y);
    Send(tool, kAnnoMsgLButtonUp, points.back().x, points.back().y);
  }
  // Pixels of the feedback layer that are not transparent.
  int PaintedPixels() { return anno_test::PaintedPixels(*layer_); }

  std::unique_ptr<CAnnoLayer> layer_;
  RecordingDCOwner owner_;
  CAnnoAppSettings settings_{};
};

}  // namespace dc_tool_test
