// The local view over fakes of what it owns (a canvas window with a real canvas view, a
// compositor that presents nothing, name tags), a recording observer and tool, real documents and
// a real remote view, on the manual clock. Everything the fakes are asked goes into one journal.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_viewer_doc.h"
#include "anno/tools/anno_tool.h"
#include "anno/view/anno_local_view_impl.h"
#include "anno/view/anno_remote_view_impl.h"
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"
#include "render/anno_bitmap.h"
#include "render/anno_compositor.h"
#include "render/anno_layer_draw_session.h"

namespace anno_view_test {

using Journal = std::vector<std::string>;
using Pixel = std::array<uint8_t, 4>;  // memory order: blue, green, red, alpha

inline constexpr int kCanvasWidth = 64;
inline constexpr int kCanvasHeight = 48;
inline constexpr uint32_t kRgbRed = 0x0000FF;  // 0x00BBGGRR

// ---- Fakes of what the view owns ----------------------------------------------------------------

class FakeWindow final : public CAnnoWindow {
 public:
  static constexpr int64_t kWindowNumber = 0x77;

  explicit FakeWindow(Journal& journal)
      : journal_(journal),
        canvas_view_(CAnnoCanvasView::Create({0, 0, kCanvasWidth, kCanvasHeight})) {}
  ~FakeWindow() override { Note("window.destroyed"); }

  void SetObserver(CAnnoWindowObserver* window_observer) override { observer = window_observer; }
  bool IsCanvasCreated() const override { return canvas_created; }
  uint32_t CreateCanvas(const tagAnnoWindow*) override {
    canvas_created = true;
    return Note("window.CreateCanvas");
  }
  uint32_t DisposeCanvas() override {
    canvas_created = false;
    return Note("window.DisposeCanvas");
  }
  CAnnoCanvasView* GetCanvasView() override { return canvas_view_.get(); }
  int64_t GetWindowNumber() override { return kWindowNumber; }
  tagAnnoRect GetContentRect() override { return content_rect; }
  uint32_t SetVisible(bool visible) override {
    return Note(visible ? "window.SetVisible 1" : "window.SetVisible 0");
  }
  uint32_t SetOpaqueness(bool opaque) override {
    return Note(opaque ? "window.SetOpaqueness 1" : "window.SetOpaqueness 0");
  }
  uint32_t RunInput() override { return Note("window.RunInput"); }
  uint32_t StopInput() override { return Note("window.StopInput"); }
  uint32_t SetCapture(bool capture) override {
    return Note(capture ? "window.SetCapture 1" : "window.SetCapture 0");
  }
  uint32_t MakeKey() override { return Note("window.MakeKey"); }
  uint32_t HookInput(uint32_t flags) override {
    hooked = flags;
    return Note("window.HookInput " + std::to_string(flags));
  }
  uint32_t UnhookInput() override {
    hooked = 0;
    return Note("window.UnhookInput");
  }
  // Mask 0 asks whether anything is hooked.
  bool IsInputHooked(uint32_t flags) override { return hooked != 0 && (hooked & flags) == flags; }
  uint32_t SetToolCursor(uint32_t tool_type) override {
    return Note("window.SetToolCursor " + std::to_string(tool_type));
  }
  uint32_t SetFlagData(bool flag, void*) override {
    return Note(flag ? "window.SetFlagData 1" : "window.SetFlagData 0");
  }
  void SetTitle(const wchar_t* text) override { title = text; }
  // ---- Where the whiteboard view moves the window (kept apart from the journal) ----
  uint32_t SetWindowFrame(const tagAnnoRect& rect, void* parent) override {
    frames.push_back({rect, parent});
    return 0;
  }
  struct FrameMove {
    tagAnnoRect rect;
    void* parent;
  };
  std::vector<FrameMove> frames;
  // ---- end ----

  CAnnoCanvasView* CanvasView() const { return canvas_view_.get(); }

  CAnnoWindowObserver* observer = nullptr;
  bool canvas_created = false;
  tagAnnoRect content_rect{0, 0, kCanvasWidth, kCanvasHeight};
  uint32_t hooked = 0;
  std::wstring title;

 private:
  uint32_t Note(const std::string& what) {
    journal_.push_back(what);
    return 0;
  }

  Journal& journal_;
  std::shared_ptr<CAnnoCanvasView> canvas_view_;
};

// Presents nothing and counts its cycles; the layers' dirty marks stay for the tests to read.
class QuietCompositor final : public CAnnoCompositor {
 public:
  QuietCompositor(const CAnnoAppSettings* owner, port::ui::View* view, Journal& journal)
      : CAnnoCompositor(owner, view), journal_(journal) {}

  int32_t Start() override {
    journal_.push_back("compositor.Start");
    return 0;
  }
  int32_t Stop() override {
    journal_.push_back("compositor.Stop");
    return 0;
  }
  int32_t Resize(uint64_t packed_size) override {
    sizes.push_back(packed_size);
    return 0;
  }
  int32_t Present(const tagAnnoRectF&) override {
    ++presents;
    return 0;
  }

  std::vector<uint64_t> sizes;
  int presents = 0;

 private:
  Journal& journal_;
};

// What the fake canvas is made with: the window's content rectangle, whether a window is made
// at all, and where the made window and compositor are noted (none noted when null).
struct FakeCanvasSetup {
  tagAnnoRect content_rect{0, 0, 800, 600};
  bool make_window = true;
  FakeWindow** made_window = nullptr;
  QuietCompositor** made_compositor = nullptr;
};

// Points a view's window and compositor factories at the fakes: each made window journals
// "window.made" first, and both journal what they are asked into journal.
template <typename Factories>
void UseFakeCanvas(Factories& factories, Journal& journal, const FakeCanvasSetup& setup) {
  factories.window = [&journal, setup](const CAnnoAppSettings&) -> std::unique_ptr<CAnnoWindow> {
    journal.push_back("window.made");
    if (!setup.make_window) return nullptr;
    auto made = std::make_unique<FakeWindow>(journal);
    made->content_rect = setup.content_rect;
    if (setup.made_window != nullptr) *setup.made_window = made.get();
    return made;
  };
  factories.compositor = [&journal, setup](const CAnnoAppSettings* owner, port::ui::View* view) {
    auto made = std::make_unique<QuietCompositor>(owner, view, journal);
    if (setup.made_compositor != nullptr) *setup.made_compositor = made.get();
    return std::unique_ptr<CAnnoCompositor>(std::move(made));
  };
}

class FakeNameTag final : public CAnnoNameTag {
 public:
  uint32_t Show(bool auto_hide) override {
    shows.push_back(auto_hide);
    return 0;
  }
  uint32_t Hide() override {
    ++hides;
    return 0;
  }
  uint32_t MoveTo(const tagAnnoPointF& doc_point) override {
    moves.push_back(doc_point);
    return 0;
  }

  std::vector<bool> shows;
  int hides = 0;
  std::vector<tagAnnoPointF> moves;
};

// Hands out a tag only for users whose name it knows, and asks its observer once for others.
class FakeNameTagPool final : public CAnnoNameTagPool {
 public:
  FakeNameTagPool(CAnnoNameTagPoolObserver* observer, Journal& journal)
      : observer_(observer), journal_(journal) {}
  ~FakeNameTagPool() override { journal_.push_back("name_tags.destroyed"); }

  CAnnoNameTag* GetNameTag(uint32_t user_id) override {
    if (names.count(user_id) == 0 &&
        (observer_ == nullptr || observer_->RequestUserName(user_id) != 0)) {
      return nullptr;
    }
    if (names.count(user_id) == 0) return nullptr;
    return &tags[user_id];
  }
  uint32_t SetUserName(uint32_t user_id, const std::wstring& name) override {
    names[user_id] = name;
    return 0;
  }
  void Clear() override { tags.clear(); }

  std::map<uint32_t, std::wstring> names;
  std::map<uint32_t, FakeNameTag> tags;

 private:
  CAnnoNameTagPoolObserver* observer_;
  Journal& journal_;
};

// ---- The view's observer and a tool
// --------------------------------------------------------------

struct ViewEventRecord {
  uint32_t id;
  uint64_t data;
  uint64_t value;
  std::array<uint32_t, 4> words{};  // event 12: the four words its record points to

  friend bool operator==(const ViewEventRecord& a, const ViewEventRecord& b) {
    return a.id == b.id && a.data == b.data && a.value == b.value;
  }
};

class RecordingViewObserver final : public CAnnoViewObserver {
 public:
  static constexpr uint32_t kPageChanged = 12;

  explicit RecordingViewObserver(Journal& journal) : journal_(journal) {}

  uint32_t OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) override {
    ViewEventRecord entry{event_id, record->data, record->value};
    if (event_id == kPageChanged) {
      const auto* words = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(record->data));
      for (size_t i = 0; i < entry.words.size(); ++i) entry.words[i] = words[i];
      entry.data = 0;  // a pointer into the view's stack
    }
    events.push_back(entry);
    journal_.push_back("event " + std::to_string(event_id));
    if (on_event) on_event(event_id, *record);
    return result;
  }
  uint32_t SendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t ViewObserverOp2(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp3(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp4(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp5(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp6(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp7(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp8(uint64_t, uint64_t) override { return 1; }
  uint32_t ViewObserverOp9(uint64_t, uint64_t) override { return 1; }

  std::vector<ViewEventRecord> Of(uint32_t event_id) const {
    std::vector<ViewEventRecord> found;
    for (const ViewEventRecord& entry : events) {
      if (entry.id == event_id) found.push_back(entry);
    }
    return found;
  }

  std::vector<ViewEventRecord> events;
  uint32_t result = 0;
  std::function<void(uint32_t, const tagAnnoViewEvent&)> on_event;

 private:
  Journal& journal_;
};

// A tool of any type code that records what reaches it and can claim to be drawing.
class RecordingTool final : public CAnnoTool {
 public:
  RecordingTool(uint32_t type, Journal& journal) : CAnnoTool(type, nullptr), journal_(journal) {
    flags_ |= kAnnoToolTakesPointerMessages;  // touch records arrive as they are
  }

  uint32_t EndEditing(CAnnoTool* = nullptr) override { return Note("EndEditing"); }
  uint32_t Activate() override { return Note("Activate"); }
  uint32_t Deactivate() override { return Note("Deactivate"); }
  uint32_t Reset() override { return Note("Reset"); }
  uint32_t HandleMessage(const AnnoToolMessage& message, bool&) override {
    messages.push_back(message);
    return 0;
  }
  uint32_t OnSetCursor(bool&, uint64_t lparam) override {
    messages.push_back({kAnnoMsgSetCursor, 0, lparam});
    return 0;
  }
  uint32_t HandlePointerMessage(const AnnoPointerEvent& event, bool&) override {
    pointer_events.push_back(event);
    return 0;
  }
  // Enters or leaves the drawing state as a tool does while a stroke goes on.
  void SetDrawing(bool drawing) { SetDrawingState(drawing ? kAnnoToolDrawing : kAnnoToolIdle); }

  std::vector<AnnoToolMessage> messages;
  std::vector<AnnoPointerEvent> pointer_events;

 private:
  uint32_t Note(const std::string& what) {
    journal_.push_back("tool" + std::to_string(ToolType()) + "." + what);
    return 0;
  }

  Journal& journal_;
};

// ---- The fixture
// ----------------------------------------------------------------------------------

struct ViewSetup {
  uint32_t mode = 0;
  bool sharer = true;
  uint32_t user_id = 0x1C00;
  uint32_t flags = 0;
  bool make_window = true;
  bool make_name_tags = true;
  double backing_scale = 1.0;
  tagAnnoRect content_rect{0, 0, kCanvasWidth, kCanvasHeight};
};

class LocalViewTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
  }
  void TearDown() override {
    Destroy();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // The view, its documents and remote view as the application builds them; no canvas yet.
  void Build(const ViewSetup& setup = {}) {
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(setup.backing_scale));
    settings_.mode = setup.mode;
    settings_.sharer = setup.sharer ? 1 : 0;
    settings_.user_id = setup.user_id;
    settings_.flags = setup.flags;
    tagAnnoLocalViewFactories factories;
    UseFakeCanvas(factories, journal_,
                  {setup.content_rect, setup.make_window, &window_, &compositor_});
    factories.name_tags = [this, setup](
                              CAnnoNameTagPoolObserver* observer, CAnnoCompositor*,
                              const CAnnoAppSettings*) -> std::unique_ptr<CAnnoNameTagPool> {
      if (!setup.make_name_tags) return nullptr;
      auto made = std::make_unique<FakeNameTagPool>(observer, journal_);
      name_tags_ = made.get();
      return made;
    };
    view_ = std::make_unique<CAnnoLocalViewImpl>(settings_, factories);
    view_->observer = &observer_;
    remote_ = std::make_unique<CAnnoRemoteViewImpl>(settings_);
    remote_->observer = &observer_;
    view_->remote_view = remote_.get();
    document_ = std::make_unique<CAnnoDoc>(settings_.user_id, settings_.mode, settings_.sharer, 0);
    view_->document = document_.get();
    remote_->document = document_.get();
    Attach(*document_);
    if (!setup.sharer) {
      viewer_ =
          std::make_unique<CAnnoScreenShareViewerDoc>(settings_.user_id, settings_.mode, false, 0);
      view_->viewer_document = viewer_.get();
      remote_->viewer_document = viewer_.get();
      Attach(*viewer_);
    }
    Forget();
  }

  // Build, then the canvas window with its layers.
  void BuildWithCanvas(const ViewSetup& setup = {}) {
    Build(setup);
    ASSERT_EQ(view_->CreateWindow(false), 0u);
    Forget();
  }

  void Forget() {
    journal_.clear();
    observer_.events.clear();
  }

  void Destroy() {
    for (CAnnoDoc* doc : {static_cast<CAnnoDoc*>(viewer_.get()), document_.get()}) {
      if (doc == nullptr) continue;
      doc->RemoveObserver(view_.get());
      doc->RemoveObserver(remote_.get());
    }
    view_.reset();
    remote_.reset();
    viewer_.reset();
    document_.reset();
    tools_.clear();
    held_tools_.clear();
  }

  CAnnoLocalViewImpl& View() { return *view_; }
  CAnnoLayer* Layer(size_t index) { return view_->ViewLayer(index); }

  // Keeps a tool alive until the view has gone.
  template <typename T>
  T* Hold(T* tool) {
    held_tools_.push_back(CAnnoRefPtr<CAnnoTool>::AddRef(tool));
    return tool;
  }

  RecordingTool& Tool(uint32_t type) {
    auto& slot = tools_[type];
    if (!slot) slot = CAnnoRefPtr<RecordingTool>::AddRef(new RecordingTool(type, journal_));
    return *slot;
  }

  // Clears the dirty marks the way a compositor's cycle does.
  static void Consume(CAnnoLayer* layer) {
    ASSERT_NE(layer, nullptr);
    layer->ClearDirty();
  }

  static Pixel PixelOf(CAnnoLayer* layer, int x, int y) {
    if (layer == nullptr || layer->Target() == nullptr) return {9, 9, 9, 9};
    auto context = layer->Target()->RetainBitmapContext();
    if (!context) return {9, 9, 9, 9};
    return context->pixel_bytes(x, y);
  }
  static bool Painted(CAnnoLayer* layer, int x, int y) { return PixelOf(layer, x, y)[3] > 127; }

  // Paints a square of the layer opaque, as a tool's feedback would, and clears its dirty mark.
  static void Smudge(CAnnoLayer* layer, float x, float y) {
    ASSERT_NE(layer, nullptr);
    {
      CAnnoLayerDrawSession session(layer);
      CAnnoDeviceContext* context = session.DeviceContext();
      const uint32_t rgb = 0x00FF00;
      AnnoDCColor* color = context->CreateColor(&rgb, 1.0f);
      context->FillRectangle({x - 2, y - 2, x + 2, y + 2}, color);
      context->InvalidateDrawnRect({x - 2, y - 2, x + 2, y + 2}, 0);
      context->ReleaseColor(&color);
    }
    layer->ClearDirty();
  }

  // A red pen stroke of width 4 along the points, with an id of its own, not on any page.
  static CAnnoRefPtr<CAnnoObj> Stroke(const std::vector<tagAnnoPoint>& points,
                                      AnnoObjKind kind = AnnoObjKind::kPen, float alpha = 1.0f) {
    CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(static_cast<int32_t>(kind));
    object->SetObjId(NextAnnoObjId(0));
    auto line = MakeAnnoRef<CAnnoLineFormat>();
    tagAnnoColorLine& colour = line->MutableRecord().color_line;
    colour.width = 4;
    colour.color = kRgbRed;
    colour.alpha = alpha;
    colour.cap = 1;
    colour.join = 1;
    object->SetLineFormat(line.Get());
    tagAnnoPointRecord record;
    record.points = points;
    static_cast<CAnnoObjScribble*>(object.Get())->SetPoints(record);
    return object;
  }

  CAnnoAppSettings settings_;
  Journal journal_;
  RecordingViewObserver observer_{journal_};
  std::map<uint32_t, CAnnoRefPtr<RecordingTool>> tools_;
  std::vector<CAnnoRefPtr<CAnnoTool>> held_tools_;
  std::unique_ptr<CAnnoDoc> document_;
  std::unique_ptr<CAnnoScreenShareViewerDoc> viewer_;
  std::unique_ptr<CAnnoRemoteViewImpl> remote_;
  std::unique_ptr<CAnnoLocalViewImpl> view_;
  // Made by the view, owned by it.
  FakeWindow* window_ = nullptr;
  QuietCompositor* compositor_ = nullptr;
  FakeNameTagPool* name_tags_ = nullptr;

 private:
  void Attach(CAnnoDoc& doc) {
    doc.AddObserver(view_.get());
    doc.AddObserver(remote_.get());
    // Views of some modes refuse the first page's events: the page is made all the same.
    doc.Init();
  }
};

}  // namespace anno_view_test
