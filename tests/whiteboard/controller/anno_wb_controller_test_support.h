// What the controller's tests share: the observer the view is, which keeps every controller
// event (tool format records copied out while they are valid) and answers every question from
// settable records.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anno_bundle_loader.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "wbsdk/src/user/wb_user_client.h"
#include "whiteboard/controller/anno_wb_controller.h"
#include "whiteboard/objs/dc_obj.h"

namespace wb_controller_test {

template <typename T>
T* Pointed(uint64_t word) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

// The observer the view is: roster and user records to hand out, every controller event kept,
// and what each asks of it counted.
class FakeControllerObserver final : public CAnnoWBControllerObserver {
 public:
  static constexpr uint32_t kOk = 0;
  static constexpr uint32_t kFailed = 1;

  uint32_t OnWBControllerEvent(uint32_t code, const AnnoWBControllerEvent& event) override {
    events.push_back({code, event});
    if (code == kAnnoWBControllerEventToolFormat && event.b != 0) {
      tool_formats.push_back({static_cast<uint32_t>(event.a), *Pointed<AnnoToolFormatChange>(event.b)});
    }
    if (on_event) on_event(code, event);
    return event_result;
  }
  uint32_t CheckRosterComplete(uint64_t a, uint64_t b) override {
    ++roster_asks;
    roster_value = Pointed<uint32_t>(b);
    if (roster != nullptr) *Pointed<std::shared_ptr<wbsdk::user::UserRoster>>(a) = roster;
    return roster_result;
  }
  uint32_t GetUserInfo(uint64_t a, uint64_t b) override {
    ++user_asks;
    const auto found = records.find(static_cast<uint32_t>(a));
    if (found == records.end()) return kFailed;
    *Pointed<wbsdk::user::UserRecord>(b) = found->second;
    return kOk;
  }
  uint32_t GetFrameAndCanvasView(tagAnnoRect*, CAnnoCanvasView**) override { return kFailed; }
  uint32_t GetPageIds(std::vector<uint64_t>&) override { return kFailed; }
  uint32_t GetPageStates(std::vector<DCPageState>&) override { return kFailed; }
  uint32_t GetPageState(uint64_t) override { return 0; }
  uint32_t RenderPageByIndex(uint32_t, uint64_t*, uint32_t*, uint64_t) override { return kFailed; }
  uint32_t RenderPageById(uint64_t, uint32_t*, uint64_t) override { return kFailed; }
  uint32_t GetViewState(DCViewState*) override { return kFailed; }
  uint32_t RequestPage(uint64_t, uint64_t) override { return kFailed; }
  uint32_t Report783(uint64_t a, uint64_t b) override { return Passed(9, a, b); }
  uint32_t GetCachedAnswer(uint64_t a, uint64_t b) override { return Passed(10, a, b); }
  uint32_t Report781(uint64_t a, uint64_t b) override { return Passed(13, a, b); }
  uint32_t AppOperation6(uint64_t a, uint64_t b) override { return Passed(14, a, b); }
  uint32_t SetIndicatorsEnabled(bool) override { return kFailed; }
  uint32_t GetIndicatorsEnabled(bool*) override { return kFailed; }
  uint32_t GetDocAttr62(bool* value) override { return Passed(17, AnnoWBBridgeWord(value), 0); }

  // The operations that only pass their words on: (slot, a, b), answered passed_result.
  struct PassedCall {
    uint32_t slot;
    uint64_t a;
    uint64_t b;
    bool operator==(const PassedCall&) const = default;
  };
  uint32_t Passed(uint32_t slot, uint64_t a, uint64_t b) {
    passed.push_back({slot, a, b});
    return passed_result;
  }
  std::vector<PassedCall> passed;
  uint32_t passed_result = 5;

  struct Event {
    uint32_t code;
    AnnoWBControllerEvent event;
  };
  std::vector<Event> events;
  // Event 4's records as they were during the call.
  struct ToolFormat {
    uint32_t tool_type;
    AnnoToolFormatChange change;
  };
  std::vector<ToolFormat> tool_formats;
  std::function<void(uint32_t, const AnnoWBControllerEvent&)> on_event;
  uint32_t event_result = 0;
  std::shared_ptr<wbsdk::user::UserRoster> roster;
  uint32_t roster_result = 0;
  uint32_t* roster_value = nullptr;
  std::map<uint32_t, wbsdk::user::UserRecord> records;
  int roster_asks = 0;
  int user_asks = 0;
};

// ---- selection helper's own ----
// A drawable of the kind's class that keeps its own formats (no data object unless given): its
// type, line style and fill colour as set, and the colour SetColor was given. It is drawn
// natively, so that the selection report takes it as the selected object.
template <typename Kind>
class FakeFormatDrawable : public Kind {
 public:
  explicit FakeFormatDrawable(uint32_t type, std::shared_ptr<wbsdk::data::IWBObj> data = nullptr)
      : Kind(std::move(data)), type(type) {}

  uint32_t GetObjType() const override { return type; }
  bool IsRenderable() const override { return true; }
  tagAnnoRect GetDecorationBounds() const override { return bounds; }
  wbsdk::data::WBLineStyle GetStrokeFormat() const override { return style; }
  uint32_t SetStrokeFormat(const wbsdk::data::WBLineStyle& written) override {
    style = written;
    ++writes;
    return 0;
  }
  uint32_t GetFillColor() const override { return fill; }
  uint32_t SetFillColor(uint64_t written) override {
    fill = static_cast<uint32_t>(written);
    ++writes;
    return 0;
  }
  uint32_t SetColor(uint32_t rgb) override {
    colour = rgb;
    ++writes;
    return 0;
  }

  uint32_t type;
  tagAnnoRect bounds{0, 0, 10, 10};
  wbsdk::data::WBLineStyle style{};
  uint32_t fill = 0;
  uint32_t colour = 0;
  int writes = 0;
};
// ---- end of the selection helper's own ----

// ---- tools helper's own ----
// An observer that journals every slot it is called through with the words it was given, so
// that a test sees which slot an operation reached and with what; every call answers `answer`.
class SlotRecordingObserver final : public CAnnoWBControllerObserver {
 public:
  struct Call {
    uint32_t slot;
    std::vector<uint64_t> args;
    bool operator==(const Call&) const = default;
  };

  uint32_t OnWBControllerEvent(uint32_t code, const AnnoWBControllerEvent& event) override {
    return Record(0, {code, event.a, event.b});
  }
  uint32_t GetFrameAndCanvasView(tagAnnoRect* frame, CAnnoCanvasView** canvas_view) override {
    return Record(1, {AnnoWBBridgeWord(frame), AnnoWBBridgeWord(canvas_view)});
  }
  uint32_t GetPageIds(std::vector<uint64_t>& page_ids) override {
    return Record(2, {AnnoWBBridgeWord(&page_ids)});
  }
  uint32_t GetPageStates(std::vector<DCPageState>& states) override {
    return Record(3, {AnnoWBBridgeWord(&states)});
  }
  uint32_t GetPageState(uint64_t page_id) override { return Record(4, {page_id}); }
  uint32_t RenderPageByIndex(uint32_t index, uint64_t* page_id, uint32_t* colour,
                             uint64_t value) override {
    return Record(5, {index, AnnoWBBridgeWord(page_id), AnnoWBBridgeWord(colour), value});
  }
  uint32_t RenderPageById(uint64_t page_id, uint32_t* colour, uint64_t value) override {
    return Record(6, {page_id, AnnoWBBridgeWord(colour), value});
  }
  uint32_t GetViewState(DCViewState* view_state) override {
    return Record(7, {AnnoWBBridgeWord(view_state)});
  }
  uint32_t RequestPage(uint64_t a, uint64_t b) override { return Record(8, {a, b}); }
  uint32_t Report783(uint64_t a, uint64_t b) override { return Record(9, {a, b}); }
  uint32_t GetCachedAnswer(uint64_t a, uint64_t b) override { return Record(10, {a, b}); }
  uint32_t CheckRosterComplete(uint64_t a, uint64_t b) override { return Record(11, {a, b}); }
  uint32_t GetUserInfo(uint64_t a, uint64_t b) override { return Record(12, {a, b}); }
  uint32_t Report781(uint64_t a, uint64_t b) override { return Record(13, {a, b}); }
  uint32_t AppOperation6(uint64_t a, uint64_t b) override { return Record(14, {a, b}); }
  uint32_t SetIndicatorsEnabled(bool enabled) override { return Record(15, {enabled ? 1u : 0u}); }
  uint32_t GetIndicatorsEnabled(bool* enabled) override {
    return Record(16, {AnnoWBBridgeWord(enabled)});
  }
  uint32_t GetDocAttr62(bool* value) override { return Record(17, {AnnoWBBridgeWord(value)}); }

  std::vector<Call> calls;
  uint32_t answer = 6;

 private:
  uint32_t Record(uint32_t slot, std::vector<uint64_t> args) {
    calls.push_back({slot, std::move(args)});
    return answer;
  }
};
// ---- end of the tools helper's own ----

// A controller on the fake bundle's proxy, reporting to the fake observer; the bundle found by
// name is forgotten before and after each test.
class ControllerOnFakeBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWhiteboardBundleForTesting();
    controller_.SetBridgeProxy(bridge_.Proxy());
    controller_.SetObserver(&observer_);
  }
  void TearDown() override { ResetWhiteboardBundleForTesting(); }

  wb_bridge_test::FakeWBBridge bridge_;  // outlives the controller, which gives the proxy back
  CAnnoAppSettings settings_;
  CAnnoWBController controller_{&settings_};
  FakeControllerObserver observer_;
};

}  // namespace wb_controller_test
