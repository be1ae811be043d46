// The whiteboard view over a fake canvas window (800 × 600 points by default, the backing scale
// the test sets) and a compositor that presents nothing, a real document bound to a real SDK
// client with one active page, stand-in drawables that fill their box (so redraws can be read
// back as pixels), a recording view observer, tool and bundle bridge, on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/anno_device_context.h"
#include "render/anno_layer_draw_session.h"
#include "tests/anno/view/anno_local_view_fixture.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/doc/dc_doc_test_support.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/tools/dc_tool_line.h"
#include "whiteboard/tools/dc_tool_pan.h"
#include "whiteboard/view/dc_view.h"

namespace dc_view_test {

using anno_view_test::FakeWindow;
using anno_view_test::Journal;
using anno_view_test::Pixel;
using anno_view_test::QuietCompositor;
using anno_view_test::RecordingViewObserver;
using wb_bridge_test::BridgeCall;
using wb_bridge_test::FakeWBBridge;

inline constexpr int kFrameWidth = 800;
inline constexpr int kFrameHeight = 600;

// ---- Stand-in drawables ---------------------------------------------------------------------

// The built-in kind of an object whose drawing fills its box (the transformed oriented bounds) in
// the maker's colour and whose marks are journalled; its outline can be set by the test.
template <typename Kind>
class StandIn final : public Kind {
 public:
  template <typename... Args>
  StandIn(Journal* journal, uint32_t rgb, Args&&... args)
      : Kind(std::forward<Args>(args)...), journal_(journal), rgb_(rgb) {}

  uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, bool decorations,
                               const uint32_t* hovered_point) override {
    journal_->push_back("draw " + std::to_string(this->GetObjID()) + " " +
                        (decorations ? "1" : "0") + " " + (hovered_point != nullptr ? "1" : "0"));
    return FillBox(session);
  }
  uint32_t DrawInteractive(CAnnoLayerDrawSession&, bool decorations_only, const uint32_t*,
                           bool) override {
    journal_->push_back("marks " + std::to_string(this->GetObjID()) + " " +
                        (decorations_only ? "1" : "0"));
    return 0;
  }

 private:
  uint32_t FillBox(CAnnoLayerDrawSession& session) {
    CAnnoDeviceContext* context = session.DeviceContext();
    const CDCObjOutline box = this->GetTransformedOrientedBounds();
    if (context == nullptr || box.points.size() < 4) return 1;
    const tagAnnoRectF rect{box.points[0].x, box.points[0].y, box.points[2].x, box.points[2].y};
    AnnoDCColor* color = context->CreateColor(&rgb_, 1.0f);
    const uint32_t result = context->FillRectangle(rect, color);
    context->InvalidateDrawnRect(rect, 0);
    context->ReleaseColor(&color);
    return result;
  }

  Journal* journal_;
  uint32_t rgb_;
};

// Makes stand-ins of every built-in kind (so kind checks such as "is a line" still hold).
class StandInMaker final : public CDCObjMaker {
 public:
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                               uint32_t type) override {
    return dc_obj_test::MakeWrappedDCObj<StandIn>(obj, type, &journal, rgb);
  }

  Journal journal;
  uint32_t rgb = 0x0000FF;  // 0x00BBGGRR: red
};

// ---- Tools that record what the view asks of them ------------------------------------------

// What reached a recording tool's input handlers.
struct ToolInputLog {
  std::vector<AnnoToolMessage> messages;      // mouse and key messages, as HandleMessage saw them
  std::vector<AnnoPointerEvent> touches;      // touch records of tools that take them
  // Whether the tool was pressed when each message arrived (after the entry kept it in step).
  std::vector<bool> pressed_at_message;
};

// Any tool class with input recorded and its state settable; Base is CAnnoTool or one of the
// whiteboard tools the view knows by class.
template <typename Base>
class Recording : public Base {
 public:
  template <typename... Args>
  Recording(Journal& journal, Args&&... args) : Base(std::forward<Args>(args)...), journal_(journal) {}

  uint32_t EndEditing(CAnnoTool* next = nullptr) override {
    return Note("EndEditing " + (next != nullptr ? std::to_string(next->ToolType())
                                                 : std::string("none")));
  }
  uint32_t EndTextEditing() override { return Note("EndTextEditing"); }
  uint32_t SelectAll() override { return Note("SelectAll"); }
  uint32_t ClearSelection() override { return Note("ClearSelection"); }
  uint32_t BeginTextEditing(const std::shared_ptr<CDCObj>& object) override {
    begun_text.push_back(object);
    return Note("BeginTextEditing");
  }
  uint32_t Activate() override { return Note("Activate"); }
  uint32_t Deactivate() override { return Note("Deactivate"); }
  uint32_t Reset() override { return Note("Reset"); }
  uint32_t SelectObjects(const std::shared_ptr<CDCObj>& objects) override {
    selected.push_back(objects);
    return Note("SelectObjects");
  }
  uint32_t OnObjectRemoved(uint64_t element_id) override {
    removed.push_back(element_id);
    return Note("OnObjectRemoved " + std::to_string(element_id));
  }
  uint32_t OnConnectorAdded(const std::shared_ptr<CDCObjLine>& line, bool& handled) override {
    connectors.push_back(line);
    handled = takes_connectors;
    return Note("OnConnectorAdded");
  }
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override {
    input.messages.push_back(message);
    input.pressed_at_message.push_back(this->IsPressed());
    if (on_message) on_message(message);
    handled = handles_input;
    return message_result;
  }
  uint32_t HandlePointerMessage(const AnnoPointerEvent& event, bool& handled) override {
    input.touches.push_back(event);
    handled = handles_input;
    return message_result;
  }
  // Presses the tool as a button down does.
  void SetPressedForTest() {
    bool handled = false;
    this->HandleMouseEvent({0x201, 0, 0}, handled);
  }
  // The drawing state (3: editing text), as the tool's own work would set it.
  void SetStateForTest(uint32_t state) { this->SetDrawingState(state); }

  bool takes_connectors = false;
  bool handles_input = false;
  uint32_t message_result = 0;
  std::function<void(const AnnoToolMessage&)> on_message;
  ToolInputLog input;
  std::vector<std::shared_ptr<CDCObj>> selected;
  std::vector<std::shared_ptr<CDCObj>> begun_text;
  std::vector<uint64_t> removed;
  std::vector<std::shared_ptr<CDCObjLine>> connectors;

 private:
  uint32_t Note(const std::string& what) {
    journal_.push_back("tool" + std::to_string(this->ToolType()) + "." + what);
    return 0;
  }
  Journal& journal_;
};

class RecordingWBTool final : public Recording<CAnnoTool> {
 public:
  RecordingWBTool(uint32_t type, Journal& journal) : Recording(journal, type, nullptr) {}
};
// The connector line tool (42) and the pan tool (43), as the view finds them by class.
class RecordingLineTool final : public Recording<CDCToolLine> {
 public:
  explicit RecordingLineTool(Journal& journal, uint32_t type = 42)
      : Recording(journal, type, nullptr) {}
};
class RecordingPanTool final : public Recording<CDCToolPan> {
 public:
  explicit RecordingPanTool(Journal& journal) : Recording(journal, nullptr) {}
};

// ---- The fixture -----------------------------------------------------------------------------

struct DCViewSetup {
  double backing_scale = 1.0;
  tagAnnoRect content_rect{0, 0, kFrameWidth, kFrameHeight};
  bool make_window = true;
  uint32_t mode = kAnnoModeWhiteboard;
  uint32_t session_flags = 0;  // the settings' third word
  uint32_t user_id = 0x1C00;
};

class DCViewTest : public port::test::PortTest, protected dc_doc_test::DCDocHarness {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
    SetDCObjMaker(&maker_);
  }
  void TearDown() override {
    if (view_ != nullptr) doc_->SetObserver(nullptr);
    view_.reset();
    forwarder_.document = nullptr;
    doc_.reset();
    SetDCObjMaker(nullptr);
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // The document "doc-1" with one active page, and the view over it (no canvas yet). The
  // view's frame is the window's content rectangle.
  void Build(const DCViewSetup& setup = {}) {
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(setup.backing_scale));
    settings_.mode = setup.mode;
    settings_.third_word = setup.session_flags;
    settings_.user_id = setup.user_id;
    BuildDocument();
    tagDCViewFactories factories;
    anno_view_test::UseFakeCanvas(factories, journal_,
                                  {setup.content_rect, setup.make_window, &window_, &compositor_});
    if (file_saver_factory_) factories.file_saver = file_saver_factory_;
    view_ = std::make_unique<CDCView>(settings_, factories);
    view_->SetAppObserver(&observer_);
    observer_.on_event = [this](uint32_t event_id, const tagAnnoViewEvent& record) {
      if (event_id == kSelectToolEvent) SwitchTool(static_cast<uint32_t>(record.data));
    };
    view_->SetDocument(doc_.get());
    doc_->SetObserver(view_.get());
    DCViewState state(setup.content_rect.left, setup.content_rect.top, setup.content_rect.right,
                      setup.content_rect.bottom);
    view_->SetViewState(state);
    Forget();
  }
  // Build, then the canvas window with its layers.
  void BuildWithCanvas(const DCViewSetup& setup = {}) {
    Build(setup);
    ASSERT_EQ(view_->CreateLayers(), 0u);
    Forget();
  }
  // The bundle's proxy given to the view's controller (the recording bridge).
  void ConnectBridge() { view_->Controller().SetBridgeProxy(bridge_.Proxy()); }

  void Forget() {
    journal_.clear();
    observer_.events.clear();
    maker_.journal.clear();
    bridge_.calls.clear();
  }

  CDCView& View() { return *view_; }
  CAnnoLayer* Layer(uint32_t id) const {
    return compositor_ != nullptr ? compositor_->FindLayer(id) : nullptr;
  }
  CAnnoLayer* ContentLayer() const { return Layer(view_->ContentLayerId()); }
  CAnnoLayer* FeedbackLayer() const { return Layer(view_->FeedbackLayerId()); }
  // The layer's pixel at (x, y) of its bitmap context; {9, 9, 9, 9} without one.
  static Pixel PixelOf(CAnnoLayer* layer, int x, int y) {
    if (layer == nullptr || layer->Target() == nullptr) return {9, 9, 9, 9};
    auto context = layer->Target()->RetainBitmapContext();
    if (!context) return {9, 9, 9, 9};
    return context->pixel_bytes(x, y);
  }

  // ---- The document ----
  static uint64_t IdOf(const std::shared_ptr<wbsdk::data::IWBObj>& obj) { return ObjId(obj); }
  // A tool kept alive for the fixture's life.
  RecordingWBTool& Tool(uint32_t type) {
    tools_.push_back(std::make_unique<RecordingWBTool>(type, journal_));
    return *tools_.back();
  }

  void BuildDocument() {
    doc_ = std::make_unique<CDCDoc>(0x12345400);
    OpenDocument(*doc_);
  }

  std::unique_ptr<CDCDoc> doc_;

  Journal journal_;
  StandInMaker maker_;
  FakeWBBridge bridge_;
  RecordingViewObserver observer_{journal_};
  CAnnoAppSettings settings_;
  std::vector<std::unique_ptr<RecordingWBTool>> tools_;
  std::map<uint32_t, std::unique_ptr<CAnnoTool>> tool_set_;
  FakeWindow* window_ = nullptr;            // owned by the view
  QuietCompositor* compositor_ = nullptr;  // owned by the view
  std::unique_ptr<CDCView> view_;

  // ---- Tool switching as the application does it ----
  static constexpr uint32_t kSelectToolEvent = 1;
  // The one tool of that type the fixture's tool set holds: the line tool for 42, the pan tool
  // for 43, a recording tool otherwise.
  CAnnoTool& ToolOfType(uint32_t type) {
    auto found = tool_set_.find(type);
    if (found != tool_set_.end()) return *found->second;
    std::unique_ptr<CAnnoTool> tool;
    if (type == 42) {
      tool = std::make_unique<RecordingLineTool>(journal_);
    } else if (type == 43) {
      tool = std::make_unique<RecordingPanTool>(journal_);
    } else {
      tool = std::make_unique<RecordingWBTool>(type, journal_);
    }
    return *tool_set_.emplace(type, std::move(tool)).first->second;
  }
  RecordingWBTool& RecordingToolOfType(uint32_t type) {
    return static_cast<RecordingWBTool&>(ToolOfType(type));
  }
  RecordingLineTool& LineTool() { return static_cast<RecordingLineTool&>(ToolOfType(42)); }
  RecordingPanTool& PanTool() { return static_cast<RecordingPanTool&>(ToolOfType(43)); }
  // Event 1 as the application takes it: a user without the shortcut right gets tool 0.
  void SwitchTool(uint32_t type) {
    View().SetCurrentTool(&ToolOfType(View().CanUseShortcuts() ? type : 0));
  }
  // The local user (index 1) with the shortcut right, or without it.
  void SetLocalUserWithShortcuts(bool allowed = true) {
    wbsdk::user::UserInfo_s user;
    user.user_index = 1;
    user.privileges[3] = allowed ? (1u << 1) : 0;
    View().SetLocalUser(user);
  }
  // The current tool as the fixture's recording tool of that type (it must be current).
  RecordingWBTool& CurrentRecordingTool() {
    return static_cast<RecordingWBTool&>(*View().CurrentTool());
  }

  // ---- Shared view-state set-up ----
  // The view seen at scale from offset (x, y), its frame kept; what SetViewState answered.
  uint32_t SeeAt(float scale, float x, float y) {
    DCViewState state = View().ViewState();
    state.offset.x = x;
    state.offset.y = y;
    state.scale = scale;
    return View().SetViewState(state);
  }

  // ---- The navigation helper's: the saver the view's CreateFileSaver makes (unset: the
  // platform's) ----
  std::function<std::unique_ptr<CAnnoFileSaver>()> file_saver_factory_;
  // ---- end of the navigation helper's ----
};

}  // namespace dc_view_test
