// The annotation application: start-up and teardown of its views, documents and tools, the host
// operations that drive them, the view-event table and the canvas frame.
#include "engine/anno_app.h"

#include <array>
#include <cmath>
#include <limits>

#include "anno/doc/anno_float_convert.h"
#include "anno/tools/anno_tool_format.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "engine/anno_ref_ptr.h"
#include "render/anno_bitmap.h"
#include "port/rt/thread_id.h"
#include "port/ui/view.h"
#include "port/sys/platform_facts.h"

namespace {

constexpr uint32_t kFailed = 1;

// Application modes that change what the application does.
constexpr uint32_t kModeOverSharedScreen = 0;  // hiding also hides the window and the arrows
constexpr uint32_t kModeSecondAnnotation = 1;  // the mode BeginAnnotate starts
constexpr uint32_t kModeAnyHandle = 3;         // a canvas frame may come with or without a handle
// Settings flag: saves render the document's pages even over a shared screen.
constexpr uint32_t kSettingsFlagRenderPages = 1u << 5;

// Tool-type codes the application picks itself.
constexpr int32_t kToolNone = 0;
constexpr int32_t kToolSmoothPen = 1;
constexpr uint32_t kToolSpotlight = 3;

// Document command codes.
constexpr uint32_t kCmdRemoveUserObj = 25;
constexpr uint32_t kCmdRemoveOthersObj = 26;
constexpr uint32_t kCmdRemoveAllObj = 27;
constexpr uint32_t kCmdRemoveAllObjByHost = 28;
constexpr uint32_t kCmdUndo = 29;
constexpr uint32_t kCmdRedo = 30;
constexpr uint32_t kCmdAddPage = 38;
constexpr uint32_t kCmdRemovePage = 39;
constexpr uint32_t kCmdPrevPage = 40;
constexpr uint32_t kCmdNextPage = 41;
constexpr uint32_t kCmdGotoPage = 42;
constexpr uint32_t kCmdClearUndoHistory = 43;
constexpr uint32_t kCmdHost55 = 55;
constexpr uint32_t kCmdHost56 = 56;

// Sub-codes of host event 7 (canvas window state).
constexpr uint64_t kCanvasWindowShown = 0;
constexpr uint64_t kCanvasWindowReady = 1;
constexpr uint64_t kCanvasWindowEnded = 2;
constexpr uint64_t kCanvasWindowGone = 3;
constexpr uint64_t kCanvasWindowView = 8;

constexpr uint32_t kLastViewEvent = 29;
constexpr uint32_t kNoHostEvent = 0xFFFFFFFF;

// Host event code for each view event that is relayed unchanged; kNoHostEvent where the view
// event does something else.
constexpr std::array<uint32_t, kLastViewEvent + 1> kViewToHostEvent = {
    kNoHostEvent, kNoHostEvent, 3,   4,   5,   769, 6,   kNoHostEvent, 8,   768,
    9,            12,           13,  770, kNoHostEvent, 15,  17,  18,  19,  kNoHostEvent,
    7,            11,           771, 773, 774, kNoHostEvent, kNoHostEvent, kNoHostEvent,
    kNoHostEvent, kNoHostEvent};

constexpr std::array<uint32_t, 3> kToolSubTypes = {2, 2, 3};

// SetToolProperty takes the format groups up to the line width.
constexpr uint32_t kLastToolProperty = static_cast<uint32_t>(AnnoToolFormatGroup::kLineWidth);

// The system from which the spotlight needs accessibility trust.
constexpr port::sys::OperatingSystemVersion kAccessibilityPromptSince{10, 14, 0};

bool SameRect(const tagAnnoRect& a, const tagAnnoRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsProperRect(const tagAnnoRect& rect) {
  return rect.left < rect.right && rect.top < rect.bottom;
}

// What a canvas frame may span. A canvas side is at most what the packed pointer messages can
// address (twice the largest window the platform makes), and corners and offsets lie within the
// platform's window coordinates: far beyond any screen, yet nothing past them can be shown.
constexpr int64_t kMaxCanvasSide = std::numeric_limits<int16_t>::max();
constexpr double kMaxCanvasCoordinate = port::ui::kMaxFrameCoordinate;
// Canvas scales: the zoom of a shared screen (a quarter to four times) and the backing scales of
// screens, with a wide margin each way.
constexpr float kMinCanvasScale = 0.01f;
constexpr float kMaxCanvasScale = 100.0f;

bool IsWithinCanvasCoordinates(double value) {
  return value >= -kMaxCanvasCoordinate && value <= kMaxCanvasCoordinate;
}

// Why a canvas frame cannot be taken, or null for one that can: a scale within the canvas scales
// (no number, zero and negative ones are not), finite offsets and a rectangle whose corners are
// in order (an inverted one would give the layers a negative size), all within what a screen can
// show.
const char* CanvasFrameRefusal(const tagAnnoWindow& frame) {
  if (!std::isfinite(frame.scale) || CountsAsZero(frame.scale)) {
    return "a scale that is zero or no number";
  }
  if (frame.scale < kMinCanvasScale || frame.scale > kMaxCanvasScale) {
    return "a scale no screen shows";
  }
  if (!std::isfinite(frame.offset.x) || !std::isfinite(frame.offset.y)) {
    return "an offset that is not finite";
  }
  if (!IsWithinCanvasCoordinates(frame.offset.x) || !IsWithinCanvasCoordinates(frame.offset.y)) {
    return "an offset beyond every screen";
  }
  const tagAnnoRect& rect = frame.rect;
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return "a rectangle without size or with its corners out of order";
  }
  for (int32_t coordinate : {rect.left, rect.top, rect.right, rect.bottom}) {
    if (!IsWithinCanvasCoordinates(coordinate)) return "a rectangle beyond every screen";
  }
  if (int64_t{rect.right} - rect.left > kMaxCanvasSide ||
      int64_t{rect.bottom} - rect.top > kMaxCanvasSide) {
    return "a rectangle larger than any canvas";
  }
  return nullptr;
}

// Which canvas frames a mode takes: whether a host window handle must, may or must not come.
bool HandleFitsMode(const CAnnoAppSettings& settings, const void* native_handle) {
  const bool has_handle = native_handle != nullptr;
  switch (settings.mode) {
    case kModeOverSharedScreen:
      // The sharer's canvas floats over the screen; an attendee's sits in the host's window.
      return settings.sharer ? !has_handle : has_handle;
    case kModeAnyHandle:
      return true;
    default:
      return false;
  }
}

}  // namespace

CAnnoApp::CAnnoApp(CAnnoAppPartsFactory& parts)
    : parts_(parts),
      creating_thread_(port::rt::current_thread_id()),
      main_thread_(std::make_unique<CAnnoMainThreadRelay>()) {}

CAnnoApp::~CAnnoApp() {
  main_thread_.reset();
  Uninit();
  if (observer_ != nullptr) observer_->OnAppEvent(kHostEventStopped, 0, 0, 0);
  tools_.reset();
}

// ---- Observer relays ----------------------------------------------------------------------------

uint32_t CAnnoApp::SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) {
  if (observer_ == nullptr) return kFailed;
  return observer_->OnSendData(dest_user_id, bytes, length);
}

uint32_t CAnnoApp::SetObserver(CAnnoAppObserver* observer) {
  observer_ = observer;
  return 0;
}

uint32_t CAnnoApp::RemoveObserver() {
  observer_ = nullptr;
  return 0;
}

uint32_t CAnnoApp::ReportStarted() {
  if (observer_ == nullptr) return kFailed;
  return observer_->OnAppEvent(kHostEventStarted, 0, 0, 0);
}

uint32_t CAnnoApp::ReportCanvasWindow() {
  if (observer_ == nullptr || local_view_ == nullptr || document_ == nullptr) return kFailed;
  const uint64_t number = WindowNumber();
  CAnnoWindow* window = local_view_->window.get();
  const uint64_t canvas_view =
      window != nullptr ? reinterpret_cast<uint64_t>(window->GetCanvasView()) : 0;
  uint32_t result = observer_->OnAppEvent(kHostEventCanvasWindow, kCanvasWindowShown, number, 0);
  result |= observer_->OnAppEvent(kHostEventCanvasWindow, kCanvasWindowReady, number, 0);
  result |= observer_->OnAppEvent(kHostEventCanvasWindow, kCanvasWindowView, canvas_view, 0);
  return result;
}

// ---- View events --------------------------------------------------------------------------------

uint32_t CAnnoApp::OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) {
  if (observer_ == nullptr || event_id > kLastViewEvent) return kFailed;
  if (record == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::OnViewEvent] event %u without a record", event_id);
    return kFailed;
  }
  const uint64_t data = record->data;
  const uint64_t value = record->value;
  switch (event_id) {
    case 0:
      // The canvas view in the value word; a nonzero data word announces something else.
      if (static_cast<uint32_t>(data) != 0) return 0;
      return observer_->OnAppEvent(kHostEventCanvasView, value, 0, 0);
    case 1:
      return SelectTool(static_cast<uint32_t>(data), reinterpret_cast<uint32_t*>(record));
    case 7:
      return OnDisplayScaleEvent(*record);
    case 14: {
      const auto* tool_type = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(data));
      if (tool_type != nullptr) SelectTool(*tool_type, reinterpret_cast<uint32_t*>(record));
      return 0;
    }
    case 19:
      return observer_->OnAppEvent(20, data, MapToolSubType(static_cast<uint32_t>(value)), 0);
    case 29:
      if (value == 0) return kFailed;
      return SetToolProperty(static_cast<uint32_t>(data),
                             reinterpret_cast<const tagAnnoToolProperty*>(
                                 static_cast<uintptr_t>(value)));
    default:
      break;
  }
  const uint32_t host_event = kViewToHostEvent[event_id];
  if (host_event == kNoHostEvent) return kFailed;
  return observer_->OnAppEvent(host_event, data, value, 0);
}

// Answers 0 whatever became of it: the presenter's scale is advice, and a view has nothing to do
// about a scale that could not be used.
uint32_t CAnnoApp::OnDisplayScaleEvent(const tagAnnoViewEvent& record) {
  // A sharer's tools follow the screen's scale, set when the application started.
  if (settings_.sharer) return 0;
  const auto* scale = reinterpret_cast<const float*>(static_cast<uintptr_t>(record.data));
  if (scale == nullptr || !std::isfinite(*scale)) {
    ANNO_LOG_WARNING("[CAnnoApp::OnViewEvent] display-scale event without a usable scale");
    return 0;
  }
  if (tools_ != nullptr && tools_->SetScale(*scale) != 0) {
    ANNO_LOG_WARNING("[CAnnoApp::OnViewEvent] the tools did not take display scale %g",
                     static_cast<double>(*scale));
  }
  if (local_view_ != nullptr && local_view_->window != nullptr) {
    local_view_->window->SetDisplayScale(*scale);
  }
  return 0;
}

// ---- Start and stop -----------------------------------------------------------------------------

uint32_t CAnnoApp::Start(const tagAnnoCreateRecord* record, uint32_t flags) {
  if (Init(record, flags, 0, 0) != 0 || local_view_ == nullptr) return kFailed;
  uint32_t result = SelectToolOfType(kToolNone);
  result |= ReportStarted();
  return result;
}

uint32_t CAnnoApp::Stop() {
  uint32_t result = Uninit();
  if (observer_ != nullptr) result |= observer_->OnAppEvent(kHostEventStopped, 0, 0, 0);
  return result;
}

uint32_t CAnnoApp::Init(const tagAnnoCreateRecord* record, uint32_t flags, uint32_t second,
                        uint32_t third) {
  if (record == nullptr) {
    ANNO_LOG_ERROR("[CAnnoApp::Init] no creation record");
    return kFailed;
  }
  if (local_view_ != nullptr || document_ != nullptr) return kFailed;
  SetId(static_cast<int32_t>(record->user_id));
  settings_.flags = flags;
  settings_.second_flags = second;
  settings_.third_word = third;
  settings_.mode = record->mode;
  settings_.sharer = record->sharer;
  settings_.user_id = record->user_id;
  SetSessionUserName(settings_, record->user_name);
  settings_.host_value = record->host_value;
  settings_.host_short = record->host_short;

  // The tools come first and stay, as the host sets formats on them even before the canvas
  // exists; the views are made before either is installed, so a view that cannot be made leaves
  // the application without views.
  if (tools_ == nullptr) tools_ = parts_.CreateToolSet(settings_);
  if (tools_ == nullptr) {
    ANNO_LOG_ERROR("[CAnnoApp::Init] cannot build the tool set");
    return kFailed;
  }
  uint32_t result = tools_->CreateTools();
  if (settings_.sharer) result |= tools_->SetScale(GetDpiScale().DisplayScale());

  std::unique_ptr<CAnnoLocalView> local_view = parts_.CreateLocalView(settings_);
  std::unique_ptr<CAnnoRemoteView> remote_view = parts_.CreateRemoteView(settings_);
  if (local_view == nullptr || remote_view == nullptr) {
    ANNO_LOG_ERROR("[CAnnoApp::Init] cannot build the%s%s",
                   local_view == nullptr ? " local view" : "",
                   remote_view == nullptr ? " remote view" : "");
    return kFailed;
  }
  local_view_ = std::move(local_view);
  local_view_->observer = this;
  remote_view_ = std::move(remote_view);
  remote_view_->observer = this;
  local_view_->remote_view = remote_view_.get();
  return result | BuildDocuments();
}

uint32_t CAnnoApp::BuildDocuments() {
  document_ = std::make_unique<CAnnoDoc>(settings_.user_id, settings_.mode, settings_.sharer,
                                         settings_.second_flags);
  local_view_->document = document_.get();
  remote_view_->document = document_.get();
  uint32_t result = AttachDocument(*document_);
  if (settings_.sharer) return result;
  // A participant who does not share keeps its own strokes apart until the presenter has them.
  viewer_document_ = std::make_unique<CAnnoScreenShareViewerDoc>(settings_.user_id, settings_.mode,
                                                                 false, settings_.second_flags);
  local_view_->viewer_document = viewer_document_.get();
  remote_view_->viewer_document = viewer_document_.get();
  return result | AttachDocument(*viewer_document_);
}

uint32_t CAnnoApp::AttachDocument(CAnnoDoc& document) {
  document.AddObserver(local_view_.get());
  document.AddObserver(remote_view_.get());
  uint32_t result = document.Init();
  result |= document.SetLocalUserName(settings_.user_name);
  return result;
}

void CAnnoApp::DetachDocument(CAnnoDoc& document) {
  const std::vector<CAnnoDocObserver*> observers = document.Observers();
  for (CAnnoDocObserver* observer : observers) document.RemoveObserver(observer);
  if (local_view_ != nullptr) {
    if (local_view_->document == &document) local_view_->document = nullptr;
    if (local_view_->viewer_document == &document) local_view_->viewer_document = nullptr;
  }
  if (remote_view_ != nullptr) {
    if (remote_view_->document == &document) remote_view_->document = nullptr;
    if (remote_view_->viewer_document == &document) remote_view_->viewer_document = nullptr;
  }
}

uint32_t CAnnoApp::Uninit() {
  if (viewer_document_ != nullptr) {
    DetachDocument(*viewer_document_);
    viewer_document_.reset();
  }
  if (document_ != nullptr) {
    DetachDocument(*document_);
    document_.reset();
  }
  if (remote_view_ != nullptr) {
    if (local_view_ != nullptr) local_view_->remote_view = nullptr;
    remote_view_->observer = nullptr;
    remote_view_.reset();
  }
  if (local_view_ == nullptr) {
    if (tools_ != nullptr) tools_->Clear();
    return 0;
  }
  return TearDownLocalView();
}

uint32_t CAnnoApp::TearDownLocalView() {
  CAnnoLocalView& view = *local_view_;
  uint32_t result = 0;
  if (settings_.mode == kModeSecondAnnotation) {
    result |= observer_ != nullptr ? observer_->OnAppEvent(kHostEventCanvasWindow,
                                                           kCanvasWindowGone, WindowNumber(), 0)
                                   : kFailed;
  }
  view.menu.reset();
  if (view.window != nullptr) result |= TearDownCanvas(view);
  if (view.file_saver != nullptr) {
    view.file_saver->ClearObserver();
    view.file_saver.reset();
  } else {
    result |= kFailed;
  }
  view.observer = nullptr;
  local_view_.reset();
  if (tools_ != nullptr) tools_->Clear();
  return result;
}

uint32_t CAnnoApp::TearDownCanvas(CAnnoLocalView& view) {
  uint32_t result = 0;
  if (CAnnoTool* tool = view.current_tool; tool != nullptr) {
    result |= tool->EndEditing();
    result |= tool->Deactivate();
    result |= tool->Reset();
    tool->ClearEditingFields();
  }
  parts_.ClearTextInputOwner();
  view.current_tool = nullptr;
  if (settings_.sharer && view.observer != nullptr) {
    // The host learns that the canvas view is gone (host event 2 with no view).
    tagAnnoViewEvent no_canvas{0, 0};
    result |= view.observer->OnViewEvent(0, &no_canvas);
  }
  if (view.name_tags != nullptr) {
    view.name_tags->Clear();
    view.name_tags.reset();
  }
  for (uint32_t layer_id : view.layer_ids) view.RemoveLayer(layer_id);
  view.layer_ids.fill(CAnnoLocalView::kNoLayer);
  if (view.HasCompositor()) view.DisposeCompositor();
  view.window->DisposeCanvas();
  view.window->SetObserver(nullptr);
  view.window.reset();
  return result;
}

// ---- Second application -------------------------------------------------------------------------

uint32_t CAnnoApp::BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) {
  if (record == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::BeginAnnotate] no creation record");
    return kFailed;
  }
  if (!AcceptsBeginAnnotate(*record)) return kFailed;
  if (local_view_ == nullptr || document_ == nullptr) {
    const uint32_t init = Init(record, 0, value != nullptr ? *value : 0, 0);
    if (init != 0) return init;
  }
  CAnnoLocalView& view = *local_view_;
  view.stopped = false;
  uint32_t result = SelectToolOfType(kToolSmoothPen);
  result |= view.window != nullptr ? view.window->SetVisible(true) : kFailed;
  if (view.menu == nullptr && settings_.sharer && settings_.mode == kModeSecondAnnotation) {
    view.menu = parts_.CreatePageMenu(view);
    if (view.menu != nullptr && view.window != nullptr) {
      const tagAnnoMenuPlacement placement{view.window->GetCanvasView(), view.canvas_frame.rect,
                                           view.canvas_frame.native_window};
      result |= view.menu->Init(placement);
    }
  }
  if (view.menu != nullptr) result |= view.menu->Show();
  result |= ReportCanvasWindow();
  if (document_ == nullptr) return result | kFailed;
  if (CAnnoPage* page = document_->CurrentPage(); page != nullptr) {
    tagAnnoDocEvent event;
    event.user_id = document_->LocalUserId();
    event.doc_id = document_->GetDocId();
    event.page_id = page->GetPageId();
    event.scale = 1.0f;
    result |= document_->NotifyLocalViews(AnnoDocEventKind::kSwitchWhiteboard, event);
    result |= page->UpdateEmptyState(true);
  }
  return result;
}

bool CAnnoApp::AcceptsBeginAnnotate(const tagAnnoCreateRecord& record) const {
  return port::rt::current_thread_id() == creating_thread_ &&
         record.mode == kModeSecondAnnotation;
}

bool CAnnoApp::BeginAnnotateTookEffect(const tagAnnoCreateRecord* record) const {
  return record != nullptr && AcceptsBeginAnnotate(*record) && local_view_ != nullptr &&
         document_ != nullptr;
}

uint32_t CAnnoApp::EndAnnotate() {
  if (local_view_ == nullptr) return 0;
  CAnnoLocalView& view = *local_view_;
  view.stopped = true;
  uint32_t result = SelectToolOfType(kToolNone);
  result |= view.window != nullptr ? view.window->SetVisible(false) : kFailed;
  result |= observer_ != nullptr ? observer_->OnAppEvent(kHostEventCanvasWindow,
                                                          kCanvasWindowEnded, WindowNumber(), 0)
                                 : kFailed;
  if (view.menu != nullptr) result |= view.menu->Hide();
  return result;
}

uint32_t CAnnoApp::MarkCanvasPlaced(uint64_t a, uint64_t b) {
  canvas_placed_ = true;
  if (local_view_ == nullptr) return 0;
  if (local_view_->window == nullptr) return kFailed;
  return local_view_->window->SetCanvasPlaced(a, b);
}

// ---- Hide and show ------------------------------------------------------------------------------

// Hide and show share the relay's newest-only slot: only the last of them matters.
uint32_t CAnnoApp::Hide() {
  return main_thread_->RunNewest([this] { return HideOnMainThread(); });
}

uint32_t CAnnoApp::Show() {
  return main_thread_->RunNewest([this] { return ShowOnMainThread(); });
}

uint32_t CAnnoApp::HideOnMainThread() {
  if (local_view_ == nullptr) return 0;
  CAnnoLocalView& view = *local_view_;
  view.hidden = true;
  if (settings_.mode != kModeOverSharedScreen) return 0;
  uint32_t result = view.window != nullptr ? view.window->SetVisible(false) : kFailed;
  if (document_ == nullptr) {
    result |= kFailed;
  } else if (CAnnoPage* page = document_->CurrentPage(); page != nullptr) {
    // Remote pointers shown over a hidden canvas would point at nothing.
    uint32_t removed = 0;
    result |= document_->RemovePageArrows(*page, removed);
  } else {
    result |= kFailed;
  }
  return result | view.Refresh();
}

uint32_t CAnnoApp::ShowOnMainThread() {
  if (local_view_ == nullptr) return 0;
  local_view_->hidden = false;
  if (local_view_->window == nullptr) return kFailed;
  return local_view_->window->SetVisible(true);
}

// ---- Window and page background -----------------------------------------------------------------

uint32_t CAnnoApp::SetWindowFlag(bool flag) {
  if (local_view_ == nullptr) return 0;
  if (local_view_->window == nullptr) return kFailed;
  return local_view_->window->SetWindowFlag(!flag);
}

uint32_t CAnnoApp::SetPageBackground(uint32_t color, uint32_t a, uint32_t b, float opacity) {
  // Pages carry their background to the peers: an opacity no page can have is not taken.
  if (!(opacity >= 0.0f && opacity <= 1.0f)) {
    ANNO_LOG_WARNING("[CAnnoApp::SetPageBackground] refused an opacity of %g, not within 0 to 1",
                     static_cast<double>(opacity));
    return kFailed;
  }
  if (local_view_ == nullptr) return 0;
  return local_view_->SetWindowOpacity(color, a, b, opacity);
}

uint32_t CAnnoApp::GetPageBackground(uint32_t* color, float* value) {
  if (local_view_ == nullptr) return 0;
  if (color == nullptr || value == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::GetPageBackground] null out argument");
    return kFailed;
  }
  CAnnoPage* page = document_ != nullptr ? document_->CurrentPage() : nullptr;
  if (page == nullptr) return kFailed;
  *color = page->Color();
  *value = page->FloatValue();
  return 0;
}

uint32_t CAnnoApp::SetWindowTitle(const CAnnoTitleCopy* title) {
  if (local_view_ == nullptr) return 0;
  if (title == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::SetWindowTitle] no title record");
    return kFailed;
  }
  local_view_->SetWindowTitle(title->kind, title->title);
  return 0;
}

uint32_t CAnnoApp::SetShareRect(const uint8_t* record48) {
  if (local_view_ == nullptr) return 0;
  if (record48 == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::SetShareRect] no share rectangle record");
    return kFailed;
  }
  local_view_->SetShareRect(record48);
  return 0;
}

// ---- Tools --------------------------------------------------------------------------------------

CAnnoTool* CAnnoApp::FindTool(uint32_t tool_type) const {
  if (tools_ == nullptr) return nullptr;
  return tools_->FindTool(static_cast<int32_t>(tool_type));
}

uint32_t CAnnoApp::SelectToolOfType(int32_t tool_type) {
  if (local_view_ == nullptr) return kFailed;
  return local_view_->SetCurrentTool(FindTool(static_cast<uint32_t>(tool_type)));
}

uint32_t CAnnoApp::SetTool(uint32_t tool_type, const tagAnnoRect* size,
                           const tagAnnoToolFormat* format) {
  if (size == nullptr || format == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::SetTool] tool %u without size or format", tool_type);
    return kFailed;
  }
  if (tools_ == nullptr) return kFailed;
  return tools_->SetToolFormat(static_cast<int32_t>(tool_type), *size, *format);
}

uint32_t CAnnoApp::GetToolFormat(uint32_t tool_type, tagAnnoRect* size,
                                 tagAnnoToolFormat* format) {
  if (size == nullptr || format == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::GetToolFormat] tool %u without place for the answer", tool_type);
    return kFailed;
  }
  if (tools_ == nullptr) return kFailed;
  tools_->UnscaleRect(static_cast<int32_t>(tool_type), *size, *format);
  return 0;
}

uint32_t CAnnoApp::SetToolProperty(uint32_t tool_type, const tagAnnoToolProperty* property) {
  if (property == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::SetToolProperty] tool %u without a property record", tool_type);
    return kFailed;
  }
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  tagAnnoRect size{};
  const uint32_t result = GetToolFormat(tool_type, &size, &format);
  if (property->selector > kLastToolProperty) return result;
  TakeToolFormatGroup(static_cast<AnnoToolFormatGroup>(property->selector), property->format, format);
  // The host hears whether the current format could be read; a tool without format refuses the
  // new one on its own.
  SetTool(tool_type, &size, &format);
  return result;
}

uint32_t CAnnoApp::SelectTool(uint32_t tool_type, uint32_t* /*value*/) {
  if (local_view_ == nullptr) return kFailed;
  if (local_view_->hidden) return 0;
  IsAccessibilityTrusted(&tool_type);
  CAnnoTool* tool = FindTool(tool_type);
  if (tool == nullptr) return kFailed;
  return local_view_->SetCurrentTool(tool);
}

uint32_t CAnnoApp::IsAccessibilityTrusted(uint32_t* tool_type) {
  if (tool_type == nullptr || *tool_type != kToolSpotlight) return 0;
  if (settings_.mode != kModeOverSharedScreen) return 0;
  if (!port::sys::is_operating_system_at_least_version(kAccessibilityPromptSince)) return 0;
  // The spotlight follows the pointer across the screen; without trust it cannot.
  if (!parts_.IsAccessibilityTrusted(true)) *tool_type = static_cast<uint32_t>(kToolNone);
  return 0;
}

uint32_t CAnnoApp::GetCurrentToolType(uint32_t* out) {
  if (out == nullptr) return kFailed;
  *out = 0;
  CAnnoTool* tool = local_view_ != nullptr ? local_view_->current_tool : nullptr;
  if (tool != nullptr) *out = tool->ToolType();
  return 0;
}

uint32_t CAnnoApp::GetToolSubType(uint32_t tool_type, uint32_t* out) {
  if (out == nullptr) return kFailed;
  *out = 0;
  CAnnoTool* tool = local_view_ != nullptr ? local_view_->current_tool : nullptr;
  if (tool == nullptr || tool->ToolType() != tool_type) return kFailed;
  *out = MapToolSubType(tool->SubMode());
  return 0;
}

uint32_t CAnnoApp::MapToolSubType(uint32_t n) {
  if (n < 1 || n > kToolSubTypes.size()) return 1;
  return kToolSubTypes[n - 1];
}

uint32_t CAnnoApp::EndToolInput() {
  if (local_view_ == nullptr || local_view_->current_tool == nullptr) return 0;
  return local_view_->current_tool->EndEditing();
}

// ---- Document and view commands -----------------------------------------------------------------

uint32_t CAnnoApp::DocumentCommand(uint32_t code) {
  if (document_ == nullptr) return kFailed;
  uint8_t handled = 0;
  return document_->DoCommand(code, 0, handled);
}

uint32_t CAnnoApp::Undo() { return DocumentCommand(kCmdUndo); }
uint32_t CAnnoApp::Redo() { return DocumentCommand(kCmdRedo); }
uint32_t CAnnoApp::DocCommand56() { return DocumentCommand(kCmdHost56); }
uint32_t CAnnoApp::DocCommand55() { return DocumentCommand(kCmdHost55); }

uint32_t CAnnoApp::ViewCommand(uint32_t code, uint32_t argument) {
  uint8_t flag = 0;
  return local_view_->DoCommand(code, argument, flag);
}

uint32_t CAnnoApp::EndInputThenViewCommand(uint32_t code, uint32_t argument) {
  if (local_view_ == nullptr) return kFailed;
  const uint32_t result = EndToolInput();
  return result | ViewCommand(code, argument);
}

uint32_t CAnnoApp::RemoveUserAnnoObj(uint32_t user_id, uint32_t) {
  return EndInputThenViewCommand(kCmdRemoveUserObj, user_id);
}

uint32_t CAnnoApp::RemoveOthersAnnoObj(uint32_t user_id, uint32_t) {
  return EndInputThenViewCommand(kCmdRemoveOthersObj, user_id);
}

uint32_t CAnnoApp::RemoveAllAnnoObj() {
  // A sharer removes everything on the page; an attendee asks the presenter's side to.
  return EndInputThenViewCommand(settings_.sharer ? kCmdRemoveAllObj : kCmdRemoveAllObjByHost, 0);
}

uint32_t CAnnoApp::AddPage() { return EndInputThenViewCommand(kCmdAddPage, 0); }
uint32_t CAnnoApp::RemovePage(uint32_t page) {
  return EndInputThenViewCommand(kCmdRemovePage, page);
}
uint32_t CAnnoApp::PrevPage() { return EndInputThenViewCommand(kCmdPrevPage, 0); }
uint32_t CAnnoApp::NextPage() { return EndInputThenViewCommand(kCmdNextPage, 0); }
uint32_t CAnnoApp::GotoPage(uint32_t page) { return EndInputThenViewCommand(kCmdGotoPage, page); }

uint32_t CAnnoApp::ReceiveData(const uint8_t* bytes, uint32_t length) {
  if (local_view_ == nullptr || remote_view_ == nullptr) return kFailed;
  if (bytes == nullptr && length != 0) {
    ANNO_LOG_WARNING("[CAnnoApp::ReceiveData] %u bytes announced without data", length);
    return kFailed;
  }
  return remote_view_->OnRecvData(bytes, length);
}

// ---- Users --------------------------------------------------------------------------------------

uint32_t CAnnoApp::SetUserName(const wchar_t* name) {
  SetSessionUserName(settings_, name);
  if (document_ == nullptr) return kFailed;
  uint32_t result = document_->SetLocalUserName(settings_.user_name);
  if (viewer_document_ != nullptr) {
    result |= viewer_document_->SetLocalUserName(settings_.user_name);
  }
  return result;
}

uint32_t CAnnoApp::GetUserName(std::wstring* out) {
  if (out == nullptr) return kFailed;
  *out = settings_.user_name;
  return 0;
}

uint32_t CAnnoApp::SetAttendeeName(uint32_t user_id, const std::wstring* name) {
  if (local_view_ == nullptr) return kFailed;
  if (name == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::SetAttendeeName] no name for user {E}%u{/E}", user_id);
    return kFailed;
  }
  if (local_view_->name_tags == nullptr) return kFailed;
  return local_view_->name_tags->SetUserName(user_id, *name);
}

uint32_t CAnnoApp::SetUserId(uint32_t user_id) {
  SetId(static_cast<int32_t>(user_id));
  settings_.user_id = user_id;
  if (document_ == nullptr) return kFailed;
  // Only the main document changes hands: the viewer document's strokes are the user's anyway.
  uint32_t result = document_->ChangeLocalUserId(user_id);
  uint8_t handled = 0;
  result |= document_->DoCommand(kCmdClearUndoHistory, 0, handled);
  return result;
}

uint32_t CAnnoApp::RequestDraw() {
  if (settings_.sharer) return 0;
  if (viewer_document_ == nullptr) return kFailed;
  return viewer_document_->RequestDraw();
}

uint32_t CAnnoApp::SetOptionBits(bool on) {
  constexpr uint32_t kFlagsBit = 1u << 9;
  constexpr uint32_t kSecondFlagsBit = 1u << 7;
  settings_.flags = on ? (settings_.flags | kFlagsBit) : (settings_.flags & ~kFlagsBit);
  settings_.second_flags =
      on ? (settings_.second_flags | kSecondFlagsBit) : (settings_.second_flags & ~kSecondFlagsBit);
  return 0;
}

// ---- Canvas frame -------------------------------------------------------------------------------

uint32_t CAnnoApp::SetCanvasFrame(const tagAnnoWindow* frame) { return ApplyCanvasFrame(frame); }

uint32_t CAnnoApp::SetCanvasRect(const tagAnnoCanvasRect* rect) {
  tagAnnoWindow frame{};
  frame.scale = 1.0f;
  return MakeCanvasFrame(rect, &frame) | ApplyCanvasFrame(&frame);
}

uint32_t CAnnoApp::ApplyCanvasFrame(const tagAnnoWindow* frame) {
  canvas_placed_ = true;
  if (settings_.mode == kModeSecondAnnotation) return 0;
  if (local_view_ == nullptr) return kFailed;
  if (frame == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::ApplyCanvasFrame] no canvas frame");
    return kFailed;
  }
  if (const char* refusal = CanvasFrameRefusal(*frame); refusal != nullptr) {
    ANNO_LOG_WARNING(
        "[CAnnoApp::ApplyCanvasFrame] refused a canvas frame with %s: (%d, %d, %d, %d), offset "
        "(%g, %g), scale %g",
        refusal, frame->rect.left, frame->rect.top, frame->rect.right, frame->rect.bottom,
        static_cast<double>(frame->offset.x), static_cast<double>(frame->offset.y),
        static_cast<double>(frame->scale));
    return kFailed;
  }
  CAnnoLocalView& view = *local_view_;
  uint32_t result = 0;
  // Tools belong to the thread that made the application; elsewhere their input is left alone.
  if (port::rt::current_thread_id() == creating_thread_) result |= EndToolInput();
  if (!HandleFitsMode(settings_, frame->native_window)) {
    ANNO_LOG_WARNING("[CAnnoApp::ApplyCanvasFrame] a host window handle does not fit mode %u",
                     settings_.mode);
    return kFailed;
  }
  const bool unchanged =
      !IsProperRect(frame->rect) || SameRect(frame->rect, view.canvas_frame.rect);
  view.canvas_frame = *frame;
  view.canvas_frame.reserved = 0;
  result |= GetDpiScale().SetLineWidthDivisor(frame->scale);
  if (view.HasCompositor()) {
    const tagAnnoTransform transform = view.GetTransform();
    for (uint32_t layer_id : view.layer_ids) view.SetLayerTransform(transform, layer_id);
    result |= view.Relayout();
  }
  if (view.window != nullptr && !unchanged) {
    result |= view.window->SetWindowFrame(frame->rect, frame->native_window);
  }
  return result;
}

uint32_t CAnnoApp::MakeCanvasFrame(const tagAnnoCanvasRect* rect, tagAnnoWindow* out) {
  if (rect == nullptr || out == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::MakeCanvasFrame] null argument");
    return kFailed;
  }
  if (rect->origin_x == 0 && rect->origin_y == 0) {
    out->rect = rect->rect;
    return 0;
  }
  const float scale = GetDpiScale().DisplayScale();
  // Below scale 1 the screen's origin moves towards the canvas by the part the scale takes away.
  const double shift = scale <= 1.0f ? 1.0 - scale : 0.0;
  auto place = [&](int32_t coordinate, int32_t origin) {
    return FloatToInt32(static_cast<double>(scale) * coordinate + shift * origin);
  };
  const auto left = place(rect->rect.left, rect->origin_x);
  const auto top = place(rect->rect.top, rect->origin_y);
  const auto right = place(rect->rect.right, rect->origin_x);
  const auto bottom = place(rect->rect.bottom, rect->origin_y);
  if (!left || !top || !right || !bottom) {
    ANNO_LOG_WARNING("[CAnnoApp::MakeCanvasFrame] canvas rectangle out of range at scale %f",
                     static_cast<double>(scale));
    return kFailed;
  }
  out->scale = scale;
  out->rect = {*left, *top, *right, *bottom};
  return 0;
}

// ---- Page rendering -----------------------------------------------------------------------------

CAnnoPage* CAnnoApp::FindShownPage(uint32_t page_number) const {
  CAnnoPages* pages = document_ != nullptr ? document_->Pages() : nullptr;
  if (pages == nullptr || page_number == 0) return nullptr;
  CAnnoPage* found = nullptr;
  uint32_t shown = 0;
  pages->ForEachPage([&](CAnnoPage& page) {
    if (found != nullptr || page.IsRemoved()) return;
    if (++shown == page_number) found = &page;
  });
  return found;
}

uint32_t CAnnoApp::RenderPageImage(uint32_t page_number, uint32_t* page_id, uint32_t* color,
                                   void* context) {
  if (local_view_ == nullptr) return kFailed;
  uint32_t result = EndToolInput();
  CAnnoPage* page = FindShownPage(page_number);
  if (page == nullptr) return result | kFailed;
  if (page_id != nullptr) *page_id = page->GetPageId();
  if (color != nullptr) *color = page->Color();
  CAnnoFileSaver* saver = local_view_->file_saver.get();
  if (saver == nullptr) return result | kFailed;
  return result | saver->RenderPageImage(page_number, SavePageDrawer(), SavePageView(), context);
}

uint32_t CAnnoApp::RenderAnnotations(void* request, void* /*context*/) {
  if (local_view_ == nullptr) return kFailed;
  uint32_t result = EndToolInput();
  CAnnoFileSaver* saver = local_view_->file_saver.get();
  if (saver == nullptr || request == nullptr) return result | kFailed;
  tagAnnoSaveRequest& save = *static_cast<tagAnnoSaveRequest*>(request);
  if (!IsAnnoSaveKind(save.save_kind)) {
    ANNO_LOG_WARNING("[CAnnoApp::RenderAnnotations] save kind %u is unknown", save.save_kind);
    return result | kFailed;
  }
  if (RendersPagesForSave()) {
    return result | saver->Save(save, ShownPageCount(), SavePageDrawer(), SavePageView());
  }
  // A shared screen: the host's picture of it, or what lies under the canvas.
  CAnnoBitmap* picture = nullptr;
  if (save.source_image != nullptr) {
    result |= saver->ConvertImage(save.source_image, &picture);
  } else {
    result |= saver->CaptureWindow(static_cast<int64_t>(WindowNumber()), &picture);
  }
  if (picture == nullptr) return result | kFailed;
  const CAnnoRefPtr<CAnnoBitmap> held = CAnnoRefPtr<CAnnoBitmap>::AddRef(picture);
  return result | saver->SaveImage(save, held.Get());
}

bool CAnnoApp::RendersPagesForSave() const {
  return settings_.mode == kModeSecondAnnotation || settings_.mode == kAnnoModeWhiteboard ||
         (settings_.flags & kSettingsFlagRenderPages) != 0;
}

uint32_t CAnnoApp::ShownPageCount() const {
  CAnnoPages* pages = document_ != nullptr ? document_->Pages() : nullptr;
  uint32_t shown = 0;
  if (pages != nullptr) {
    pages->ForEachPage([&](CAnnoPage& page) { shown += page.IsRemoved() ? 0 : 1; });
  }
  return shown;
}

AnnoSavePageDrawer CAnnoApp::SavePageDrawer() const {
  return [this](uint32_t page_number, CAnnoDeviceContext& context) {
    return CAnnoFileSaver::RenderAnnoPage(&context, FindShownPage(page_number));
  };
}

tagAnnoSavePageView CAnnoApp::SavePageView() const {
  if (local_view_ == nullptr) return {};
  return {local_view_->canvas_frame.scale, local_view_->canvas_frame.offset};
}

// ---- Helpers ------------------------------------------------------------------------------------

uint64_t CAnnoApp::WindowNumber() const {
  if (local_view_ == nullptr || local_view_->window == nullptr) return 0;
  return static_cast<uint64_t>(local_view_->window->GetWindowNumber());
}
