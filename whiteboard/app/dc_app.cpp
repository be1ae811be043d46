// The whiteboard application: start and stop, the shared application operations, joining,
// leaving and loading a document, the RTP send and receive paths and the SDK's faces.
#include "whiteboard/app/dc_app.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "anno/doc/anno_float_convert.h"
#include "anno/tools/anno_tool_format.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "engine/live_engine_set.h"
#include "port/rt/main_queue.h"
#include "port/rt/thread_id.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/app/dc_app_host_call_scope.h"
#include "whiteboard/app/dc_app_sdk_scope.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr uint32_t kClockPeriodMs = CWbAppClock::kTickMs;

constexpr uint32_t kToolNone = 0;
// The bundle's operations a leave calls: the main object's 4 (with 1, 2, 3) and 10, the object
// panel's 11.
constexpr uint32_t kBridgeMainLeaving = 4;
constexpr uint32_t kBridgeMainUsersLeft = 10;
constexpr uint32_t kToolFirstPen = 1;
// The mode BeginAnnotate starts.
constexpr uint32_t kModeSecondAnnotation = 1;

// Document and view command codes.
constexpr uint32_t kCmdUndo = 29;
constexpr uint32_t kCmdRedo = 30;
constexpr uint32_t kCmdAddPage = 38;
constexpr uint32_t kCmdRemovePage = 39;
constexpr uint32_t kCmdPrevPage = 40;
constexpr uint32_t kCmdNextPage = 41;
constexpr uint32_t kCmdGotoPage = 42;
constexpr uint32_t kCmdGroupObjs = 55;
constexpr uint32_t kCmdUngroupObjs = 56;

// Sub-codes of host event 7 (canvas window state).
constexpr uint64_t kCanvasWindowCreated = 0;
constexpr uint64_t kCanvasWindowShown = 1;
constexpr uint64_t kCanvasWindowEnded = 2;
constexpr uint64_t kCanvasWindowStopped = 3;
constexpr uint64_t kCanvasWindowView = 8;

// The view event that reports a new window title.
constexpr uint32_t kViewEventTitle = 22;
// The title record kind of the canvas window.
constexpr uint32_t kCanvasWindowTitle = 1;

// What a join record's role word and texts may hold: a text longer than this is no id, name or
// address a meeting gives, and refusing it keeps a bad record from being copied at any length.
constexpr uint64_t kMaxJoinTextLength = 64 * 1024;
// The extra value the join's own roster entry carries.
constexpr uint32_t kJoinUserExtra = 3;

constexpr std::array<uint32_t, 3> kToolSubTypes = {2, 2, 3};

// UpdateToolFormat takes every group of the format.
constexpr uint32_t kLastToolFormatGroup = static_cast<uint32_t>(AnnoToolFormatGroup::kFillColor);

// A text of the host's join record; false (logged) when it claims bytes it does not point at or
// is longer than any such text can be.
bool ReadHostText(const tagAnnoText& text, const char* what, std::string* out) {
  if (text.length == 0) {
    out->clear();
    return true;
  }
  if (text.bytes == nullptr || text.length > kMaxJoinTextLength) {
    ANNO_LOG_WARNING("[CDCApp::JoinDoc] refused a join record whose %s claims %" PRIu64
                     " bytes%s",
                     what, text.length, text.bytes == nullptr ? " without data" : "");
    return false;
  }
  out->assign(text.bytes, static_cast<size_t>(text.length));
  return true;
}

}  // namespace

bool CDCApp::ReadJoinTexts(const tagAnnoJoinRecord& record, JoinTexts* texts) {
  return ReadHostText(record.doc_id, "document id", &texts->doc_id) &&
         ReadHostText(record.string1, "account", &texts->account) &&
         ReadHostText(record.string2, "name", &texts->name) &&
         ReadHostText(record.string3, "e-mail", &texts->email) &&
         ReadHostText(record.string4, "avatar", &texts->avatar);
}

namespace {

// Destroys what a stop may not destroy under a call of its own still on the stack: later, from
// the main queue (at once when there is no main thread).
template <typename Owner>
void DestroyLater(Owner object) {
  port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  if (!queue.is_attached()) return;  // object goes here: nothing runs concurrently without one
  auto held = std::make_shared<Owner>(std::move(object));
  queue.post([held] { held->reset(); });
}

}  // namespace

void CDCApp::SdkClientDeleter::operator()(wbsdk::CWBSDKClient* client) const {
  wbsdk::DestroyWBSDKClient(client);
}

CDCApp::CDCApp(const CAnnoAppSettings& settings, uint64_t creating_thread,
               CDCAppPartsFactory& parts)
    : parts_(parts),
      app_id_(settings.user_id),
      settings_(settings),
      creating_thread_(creating_thread),
      receive_gate_(std::make_shared<ReceiveGate>()) {
  SetId(static_cast<int32_t>(app_id_));
}

CDCApp::~CDCApp() {
  EndAnnotate();
  Uninit();
  const bool busy = !MayTearDownNow();
  DestroyClock(busy);
  DestroySdkClient(busy);
  StopRtpCommunicator();
}

bool CDCApp::RelayMode() const {
  return settings_.mode == kAnnoModeWhiteboard && (settings_.third_word & kRelayModeFlag) != 0;
}

bool CDCApp::OnCreatingThread() const {
  return port::rt::current_thread_id() == creating_thread_;
}

// ---- Reports to the host ------------------------------------------------------------------------

uint32_t CDCApp::Report(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) {
  if (observer_ == nullptr || sending_stopped_) return kFailed;
  const CHostCallScope scope(host_call_depth_);
  return observer_->OnAppEvent(code, data, value, extra);
}

uint32_t CDCApp::SetObserver(CAnnoAppObserver* observer) {
  observer_ = observer;
  return 0;
}

uint32_t CDCApp::RemoveObserver() {
  observer_ = nullptr;
  return 0;
}

uint32_t CDCApp::SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) {
  if (observer_ == nullptr || sending_stopped_) return kFailed;
  const CHostCallScope scope(host_call_depth_);
  return observer_->OnSendData(dest_user_id, bytes, length);
}

uint32_t CDCApp::ReportStarted() { return Report(kHostEventStarted, 0, 0); }

uint64_t CDCApp::WindowNumber() {
  CAnnoWindow* window = view_ != nullptr ? view_->CanvasWindow() : nullptr;
  return window != nullptr ? static_cast<uint64_t>(window->GetWindowNumber()) : 0;
}

uint32_t CDCApp::ReportCanvasWindow() {
  if (observer_ == nullptr || view_ == nullptr || doc_ == nullptr) return kFailed;
  const uint64_t number = WindowNumber();
  CAnnoWindow* window = view_->CanvasWindow();
  const uint64_t canvas_view =
      window != nullptr ? reinterpret_cast<uint64_t>(window->GetCanvasView()) : 0;
  uint32_t result = Report(kHostEventCanvasWindow, kCanvasWindowCreated, number);
  result |= Report(kHostEventCanvasWindow, kCanvasWindowShown, number);
  result |= Report(kHostEventCanvasWindow, kCanvasWindowView, canvas_view);
  return result;
}

// ---- Building and tearing down ------------------------------------------------------------------

uint32_t CDCApp::BuildTools() {
  if (tools_ != nullptr) return 0;
  tools_ = parts_.CreateToolSet(settings_);
  if (tools_ == nullptr) {
    ANNO_LOG_ERROR("[CDCApp::StartWhiteboard] cannot build the tool set");
    return kFailed;
  }
  uint32_t result = tools_->CreateTools();
  InitDpiScale();
  result |= tools_->SetScale(GetDpiScale().DisplayScale());
  return result;
}

uint32_t CDCApp::BuildView(bool with_file_saver) {
  view_ = parts_.CreateView(settings_);
  if (view_ == nullptr) {
    ANNO_LOG_ERROR("[CDCApp::StartWhiteboard] cannot build the view");
    return kFailed;
  }
  view_->SetAppObserver(this);
  return with_file_saver ? view_->CreateFileSaver() : 0;
}

uint32_t CDCApp::BuildDocument() {
  doc_ = parts_.CreateDoc(app_id_);
  if (doc_ == nullptr) {
    ANNO_LOG_ERROR("[CDCApp::StartWhiteboard] cannot build the document");
    return kFailed;
  }
  if (view_ != nullptr) {
    view_->SetDocument(doc_.get());
    doc_->SetObserver(view_.get());
  }
  return 0;
}

uint32_t CDCApp::BuildSdkClient() {
  sdk_client_.reset(wbsdk::CreateWBSDKClient(this, this, this, this, &logger_));
  if (sdk_client_ == nullptr) {
    ANNO_LOG_ERROR("[CDCApp::StartWhiteboard] cannot create the SDK client");
    return kFailed;
  }
  return 0;
}

uint32_t CDCApp::BuildClock() {
  std::unique_ptr<CAnnoTimer> timer = parts_.CreateClockTimer(kClockPeriodMs);
  if (timer == nullptr) {
    ANNO_LOG_ERROR("[CDCApp::StartWhiteboard] cannot create the clock's timer");
    return kFailed;
  }
  clock_ = std::make_unique<CWbAppClock>(this, std::move(timer));
  return 0;
}

void CDCApp::DestroyClock(bool busy) {
  if (clock_ == nullptr) return;
  clock_->Stop();  // timer, current transaction, requests: safe inside a tick
  // A tick that stopped the application is still on the stack: the clock outlives it.
  if (busy) {
    DestroyLater(std::move(clock_));
  } else {
    clock_.reset();
  }
}

void CDCApp::DestroySdkClient(bool busy) {
  if (sdk_client_ == nullptr) return;
  if (!busy) {
    sdk_client_.reset();
    return;
  }
  // The client's flush may be below on the stack: it goes later, and since it may outlive this
  // object it sends and reports to it no more.
  sdk_client_->SetCommWrapper(nullptr);
  if (wbsdk::user::IWBUserClient* users = sdk_client_->GetUserClient(); users != nullptr) {
    wbsdk::ScopedWBSdkContext scope(sdk_client_->Context());
    users->SetUserObserver(nullptr);
  }
  DestroyLater(std::move(sdk_client_));
}

void CDCApp::DestroyDocument() {
  if (doc_ == nullptr) return;
  doc_->SetObserver(nullptr);
  if (view_ != nullptr) view_->SetDocument(nullptr);
  doc_.reset();
}

uint32_t CDCApp::TearDownView() {
  if (view_ == nullptr) return 0;
  CAnnoWBController& controller = view_->Controller();
  controller.releaseMainProxy();
  controller.ClearObserver();
  uint32_t result = view_->DestroyLayers();
  if (!view_->HasFileSaver()) result = kFailed;
  view_->DestroyFileSaver();
  view_->SetAppObserver(nullptr);
  view_.reset();
  return result;
}

uint32_t CDCApp::StartWhiteboard() {
  if (communicator_ == nullptr) {
    ANNO_LOG_WARNING("[CDCApp::StartWhiteboard] no RTP communicator: start it first");
    return kFailed;
  }
  if (RelayMode()) return view_ != nullptr ? 0 : BuildView(false);
  uint32_t result = 0;
  if (view_ == nullptr) {
    result |= BuildTools();
    result |= BuildView(true);
  }
  if (doc_ == nullptr) result |= BuildDocument();
  if (sdk_client_ == nullptr) result |= BuildSdkClient();
  if (clock_ == nullptr) result |= BuildClock();
  return result;
}

uint32_t CDCApp::StopWhiteboard() {
  // Asked from inside a tick or a call into the host, the clock and the SDK client are below on
  // the stack.
  const bool busy = !MayTearDownNow();
  DestroyClock(busy);
  DestroySdkClient(busy);
  if (view_ != nullptr) view_->SetCurrentTool(nullptr);
  DestroyDocument();
  if (view_ != nullptr) {
    Report(kHostEventCanvasWindow, kCanvasWindowStopped, WindowNumber());
    view_->StopCaptureThread();
    view_->EndDocLoading(0);
    TearDownView();
  }
  if (tools_ != nullptr) tools_->Clear();
  return 0;
}

uint32_t CDCApp::Init(const tagAnnoCreateRecord* record, uint32_t flags, uint32_t second,
                      uint32_t third) {
  if (record == nullptr) {
    ANNO_LOG_ERROR("[CDCApp::Init] no creation record");
    return kFailed;
  }
  if (view_ != nullptr || doc_ != nullptr) return kFailed;
  settings_.flags = flags;
  settings_.second_flags = second;
  settings_.third_word = third;
  settings_.mode = record->mode;
  settings_.sharer = record->sharer;
  settings_.user_id = record->user_id;
  SetSessionUserName(settings_, record->user_name);
  settings_.host_value = record->host_value;
  settings_.host_short = record->host_short;
  app_id_ = record->user_id;
  SetId(static_cast<int32_t>(app_id_));
  uint32_t result = BuildTools();
  result |= BuildView(true);
  result |= BuildDocument();
  return result;
}

uint32_t CDCApp::Uninit() {
  DestroyDocument();
  if (view_ == nullptr) {
    if (tools_ != nullptr) tools_->Clear();
    return 0;
  }
  const uint32_t result = TearDownView();
  if (tools_ != nullptr) tools_->Clear();
  return result;
}

uint32_t CDCApp::Start(const tagAnnoCreateRecord* record, uint32_t flags) {
  if (Init(record, flags, 0, 0) != 0 || view_ == nullptr) return kFailed;
  return SelectToolOfType(kToolNone) | ReportStarted();
}

uint32_t CDCApp::Stop() {
  uint32_t result = Uninit();
  result |= Report(kHostEventStopped, 0, 0);
  return result;
}

uint32_t CDCApp::BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) {
  if (record == nullptr || !OnCreatingThread() || record->mode != kModeSecondAnnotation) {
    return kFailed;
  }
  uint32_t result = 0;
  if (view_ == nullptr || doc_ == nullptr) {
    result |= Init(record, 0, value != nullptr ? *value : 0, 0);
    if (view_ == nullptr) return kFailed;
  }
  result |= SelectToolOfType(kToolFirstPen);
  if (CAnnoWindow* window = view_->CanvasWindow(); window != nullptr) {
    result |= window->SetVisible(true);
  }
  result |= ReportCanvasWindow();
  return result;
}

bool CDCApp::BeginAnnotateTookEffect(const tagAnnoCreateRecord* record) const {
  return record != nullptr && OnCreatingThread() && record->mode == kModeSecondAnnotation &&
         view_ != nullptr && doc_ != nullptr;
}

uint32_t CDCApp::EndAnnotate() {
  if (view_ == nullptr) return 0;
  uint32_t result = view_->StopCaptureThread();
  result |= SelectToolOfType(kToolNone);
  if (CAnnoWindow* window = view_->CanvasWindow(); window != nullptr) {
    result |= window->SetVisible(false);
  }
  result |= Report(kHostEventCanvasWindow, kCanvasWindowEnded, WindowNumber());
  return result;
}

uint32_t CDCApp::WhiteboardOp69() {
  return view_ != nullptr ? view_->StopCaptureThread() : kFailed;
}

// ---- Canvas and window --------------------------------------------------------------------------

uint32_t CDCApp::SetWindowFlag(bool /*flag*/) {
  if (view_ == nullptr) return 0;
  CAnnoWindow* window = view_->CanvasWindow();
  if (window == nullptr) return kFailed;
  window->Reserved19();  // the window takes no action on the flag on this platform
  return 0;
}

uint32_t CDCApp::SetPageBackground(uint32_t color, uint32_t /*a*/, uint32_t /*b*/, float opacity) {
  if (view_ == nullptr) return 0;
  if (doc_ == nullptr) return kFailed;
  uint32_t result = 0;
  if (CAnnoWindow* window = view_->CanvasWindow(); window != nullptr) {
    result |= window->SetOpaqueness(!CountsAsZero(opacity));
  }
  doc_->SetDefaultPageBackground(color, opacity);
  result |= view_->Refresh();
  return result;
}

uint32_t CDCApp::GetPageBackground(uint32_t* color, float* value) {
  if (doc_ == nullptr || color == nullptr || value == nullptr) return kFailed;
  doc_->GetPageBackground(color, value);
  return 0;
}

uint32_t CDCApp::SetCanvasFrame(const tagAnnoWindow* frame) { return ApplyCanvasFrame(frame); }

uint32_t CDCApp::SetCanvasRect(const tagAnnoCanvasRect* rect) {
  tagAnnoWindow frame{};
  frame.scale = 1.0f;
  return MakeCanvasFrame(rect, &frame) | ApplyCanvasFrame(&frame);
}

uint32_t CDCApp::ApplyCanvasFrame(const tagAnnoWindow* frame) {
  if (view_ == nullptr || frame == nullptr) return kFailed;
  const tagAnnoRect& rect = frame->rect;
  if (!std::isfinite(frame->scale) || CountsAsZero(frame->scale) || rect.right <= rect.left ||
      rect.bottom <= rect.top) {
    return kFailed;
  }
  // Tools belong to the thread that made the application; elsewhere their input is left alone.
  if (!OnCreatingThread()) return 0;
  uint32_t tool_type = 0;
  GetCurrentToolType(&tool_type);
  return EndToolInput();
}

uint32_t CDCApp::MakeCanvasFrame(const tagAnnoCanvasRect* rect, tagAnnoWindow* out) {
  if (rect == nullptr || out == nullptr) return kFailed;
  out->rect = rect->rect;
  out->scale = GetDpiScale().DisplayScale();
  return 0;
}

uint32_t CDCApp::MarkCanvasPlaced(uint64_t /*a*/, uint64_t /*b*/) { return 0; }

uint32_t CDCApp::SetWindowTitle(const CAnnoTitleCopy* title) {
  if (title == nullptr) return kFailed;
  if (title->kind != kCanvasWindowTitle || view_ == nullptr) return 0;
  if (CAnnoWindow* window = view_->CanvasWindow(); window != nullptr) {
    window->SetTitle(title->title.c_str());
  }
  tagAnnoViewEvent event{reinterpret_cast<uint64_t>(&title->title), 0};
  return OnViewEvent(kViewEventTitle, &event);
}

uint32_t CDCApp::SetShareRect(const uint8_t* record48) {
  if (view_ == nullptr) return 0;
  if (record48 == nullptr) return kFailed;
  view_->SetShareRect(record48);
  return 0;
}

uint32_t CDCApp::SetUserId(uint32_t user_id) {
  app_id_ = user_id;
  settings_.user_id = user_id;
  SetId(static_cast<int32_t>(user_id));
  if (doc_ == nullptr) return kFailed;
  doc_->SetUserId(user_id);
  return 0;
}

uint32_t CDCApp::ReceiveData(const uint8_t*, uint32_t) { return view_ != nullptr ? 0 : kFailed; }

// ---- Tools --------------------------------------------------------------------------------------

CAnnoTool* CDCApp::FindTool(uint32_t tool_type) const {
  return tools_ != nullptr ? tools_->FindTool(static_cast<int32_t>(tool_type)) : nullptr;
}

uint32_t CDCApp::SelectToolOfType(uint32_t tool_type) {
  if (view_ == nullptr) return kFailed;
  return view_->SetCurrentTool(FindTool(tool_type));
}

uint32_t CDCApp::SetTool(uint32_t tool_type, const tagAnnoRect* size,
                         const tagAnnoToolFormat* format) {
  if (size == nullptr || format == nullptr || tools_ == nullptr) return kFailed;
  return tools_->SetToolFormat(static_cast<int32_t>(tool_type), *size, *format);
}

uint32_t CDCApp::GetToolFormat(uint32_t tool_type, tagAnnoRect* size, tagAnnoToolFormat* format) {
  if (size == nullptr || format == nullptr || tools_ == nullptr) return kFailed;
  tools_->UnscaleRect(static_cast<int32_t>(tool_type), *size, *format);
  return 0;
}

uint32_t CDCApp::SetToolProperty(uint32_t tool_type, const tagAnnoToolProperty* property) {
  if (property == nullptr) return kFailed;
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  tagAnnoRect size{};
  const uint32_t result = GetToolFormat(tool_type, &size, &format);
  if (property->selector > kLastToolFormatGroup) return result;
  TakeToolFormatGroup(static_cast<AnnoToolFormatGroup>(property->selector), property->format, format);
  SetTool(tool_type, &size, &format);
  return result;
}

uint32_t CDCApp::SelectTool(uint32_t tool_type, uint32_t* /*value*/) {
  if (view_ == nullptr) return kFailed;
  // A user whose privileges do not allow tool changes is left with no tool.
  const bool allowed = view_->CanUseShortcuts();
  CAnnoTool* tool = FindTool(allowed ? tool_type : kToolNone);
  if (tool == nullptr) return kFailed;
  return view_->SetCurrentTool(tool);
}

uint32_t CDCApp::GetCurrentToolType(uint32_t* out) {
  if (out == nullptr || view_ == nullptr) return kFailed;
  CAnnoTool* tool = view_->CurrentTool();
  *out = tool != nullptr ? tool->ToolType() : 0;
  return 0;
}

uint32_t CDCApp::GetToolSubType(uint32_t tool_type, uint32_t* out) {
  if (out == nullptr || view_ == nullptr) return kFailed;
  CAnnoTool* tool = view_->CurrentTool();
  *out = tool != nullptr && tool->ToolType() == tool_type ? MapToolSubType(tool->SubMode()) : 1;
  return 0;
}

uint32_t CDCApp::MapToolSubType(uint32_t n) {
  if (n < 1 || n > kToolSubTypes.size()) return 1;
  return kToolSubTypes[n - 1];
}

uint32_t CDCApp::EndToolInput() {
  if (view_ == nullptr || view_->CurrentTool() == nullptr) return 0;
  return view_->CurrentTool()->EndEditing();
}

uint32_t CDCApp::EndInputThenViewCommand(uint32_t code, uint64_t argument) {
  if (view_ == nullptr) return kFailed;
  uint32_t result = EndToolInput();
  result |= view_->OnCmd(code, argument);
  return result;
}

uint32_t CDCApp::AddPage() { return EndInputThenViewCommand(kCmdAddPage, 0); }
uint32_t CDCApp::RemovePage(uint32_t page) { return EndInputThenViewCommand(kCmdRemovePage, page); }
uint32_t CDCApp::PrevPage() { return EndInputThenViewCommand(kCmdPrevPage, 0); }
uint32_t CDCApp::NextPage() { return EndInputThenViewCommand(kCmdNextPage, 0); }
uint32_t CDCApp::GotoPage(uint32_t page) { return EndInputThenViewCommand(kCmdGotoPage, page); }

// The host's document commands take no parameter; whether the document took one does not matter
// to the host.
uint32_t CDCApp::DocumentCommand(uint32_t code) {
  if (doc_ == nullptr) return kFailed;
  const CDCAppSdkScope scope(doc_->SDKClient());
  bool handled = false;
  return doc_->DoCommand(code, nullptr, &handled);
}

uint32_t CDCApp::Undo() { return DocumentCommand(kCmdUndo); }
uint32_t CDCApp::Redo() { return DocumentCommand(kCmdRedo); }
uint32_t CDCApp::DocCommand56() { return DocumentCommand(kCmdUngroupObjs); }
uint32_t CDCApp::DocCommand55() { return DocumentCommand(kCmdGroupObjs); }


// ---- The RTP communicator -----------------------------------------------------------------------

uint32_t CDCApp::StartRtpCommunicator(CAnnoHostNotifySink* encrypt, CAnnoRtpDecryptSink* decrypt,
                                      CAnnoRtpPacketSink* packets) {
  const bool all_interfaces = encrypt != nullptr && decrypt != nullptr && packets != nullptr;
  if (communicator_ != nullptr) {
    // A communicator made before the host had a sink has no channels; once the host starts
    // again with its three interfaces it gets them, or it would never send.
    if (!all_interfaces || communicator_->RecvChannel() != nullptr) return 0;
    return StartChannels(encrypt, decrypt, packets);
  }
  auto communicator = std::make_unique<CAnnoRtpCommunicator>(app_id_, this);
  {
    // OnRtpData reads the pointer on the engine worker under this lock.
    const std::lock_guard live(LiveEngineMutex());
    communicator_ = std::move(communicator);
  }
  receive_gate_->generation.fetch_add(1);
  if (!all_interfaces) return 0;
  return StartChannels(encrypt, decrypt, packets);
}

uint32_t CDCApp::StartChannels(CAnnoHostNotifySink* encrypt, CAnnoRtpDecryptSink* decrypt,
                               CAnnoRtpPacketSink* packets) {
  if (!parts_.StartCommunicator(*communicator_, encrypt, decrypt, packets)) {
    ANNO_LOG_ERROR("[CDCApp::StartRtpCommunicator] thread constructor failed: the whiteboard "
                   "neither sends nor receives");
    return kFailed;
  }
  return 0;
}

uint32_t CDCApp::StopRtpCommunicator() {
  if (communicator_ == nullptr) return 0;
  // Messages posted to the main queue and not yet delivered are dropped from here on.
  receive_gate_->generation.fetch_add(1);
  communicator_->ClearObserver();
  std::unique_ptr<CAnnoRtpCommunicator> communicator;
  {
    const std::lock_guard live(LiveEngineMutex());
    communicator = std::move(communicator_);
  }
  if (host_call_depth_ > 0) {
    // The host stopped it from inside one of its packet sends: the send below on the stack still
    // uses the channel, which goes once it has returned. A delivery under way on the engine
    // worker holds the live-engine lock: once it is released here, none reaches this object.
    { const std::lock_guard live(LiveEngineMutex()); }
    DestroyLater(std::move(communicator));
    return 0;
  }
  communicator->Stop();
  return 0;
}

uint32_t CDCApp::SendToServer(const uint8_t* bytes, uint32_t length, uint32_t /*flag*/) {
  return SendToServer(bytes, length);
}

uint32_t CDCApp::SendWBMessage(const void* data, uint32_t size, bool /*join_or_leave*/) {
  return SendToServer(static_cast<const uint8_t*>(data), size);
}

uint32_t CDCApp::SendToServer(const uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr || size == 0) return kFailed;
  if (communicator_ == nullptr || sending_stopped_) return size;
  RtpSendResult result;
  {
    const CHostCallScope scope(host_call_depth_);
    result = communicator_->SendMessage(channel_id_, bytes, size);
  }
  // The SDK does not look at the answer: a message that did not go is only counted.
  if (result != RtpSendResult::kSent && result != RtpSendResult::kNoSendChannel) {
    ANNO_LOG_INFO("[CDCApp::SendToServer] a message of %" PRIu32 " bytes for channel %" PRIu32
                  " not sent: %s",
                  size, channel_id_, RtpSendResultName(result));
  }
  ++sent_count_;
  return size;
}

uint32_t CDCApp::OnRtpData(const uint8_t* bytes, uint32_t length) {
  if (receive_paused_.load()) return 0;
  if (bytes == nullptr || length == 0) return kFailed;
  // StartRtpCommunicator and StopRtpCommunicator change the pointer on the main thread.
  const std::lock_guard live(LiveEngineMutex());
  if (communicator_ == nullptr) return kFailed;
  return communicator_->AcceptPacket(bytes, length) == kRtpPacketAccepted ? 0 : kFailed;
}

uint32_t CDCApp::OnRecvFromServer(uint32_t stream_id, const uint8_t* data, uint32_t length,
                                  uint32_t time_ms) {
  if (data == nullptr || length == 0) return kFailed;
  port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  if (!queue.is_attached() || queue.is_main_thread()) {
    return DeliverFromServer(stream_id, data, length, time_ms);
  }
  // The whiteboard's state belongs to the main thread: the message goes there as a copy, and
  // is dropped if the communicator stops (or a new one starts) before it runs.
  const std::shared_ptr<ReceiveGate> gate = receive_gate_;
  const uint64_t generation = gate->generation.load();
  auto copy = std::make_shared<std::vector<uint8_t>>(data, data + length);
  queue.post([this, gate, generation, stream_id, copy, time_ms] {
    if (gate->generation.load() != generation) return;
    DeliverFromServer(stream_id, copy->data(), static_cast<uint32_t>(copy->size()), time_ms);
  });
  return 0;
}

uint32_t CDCApp::DeliverFromServer(uint32_t stream_id, const uint8_t* data, uint32_t size,
                                   uint32_t time_ms) {
  if (sending_stopped_) return kFailed;
  ++received_count_;
  if (stream_id != channel_id_) return kFailed;  // another session's message
  if (RelayMode()) {
    tagAnnoWhiteboardMessage message{channel_id_, 0, data, size, 0};
    return Report(kHostEventRelayedMessage, 0, reinterpret_cast<uint64_t>(&message), time_ms);
  }
  if (sdk_client_ == nullptr) return kFailed;
  sdk_client_->OnRecvWBMessage(channel_id_, data, size, time_ms);
  return 0;
}

uint32_t CDCApp::OnServerMessage(uint32_t channel_id, const uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr || size == 0) return kFailed;
  ++received_count_;
  if (channel_id != channel_id_ || sdk_client_ == nullptr) return kFailed;
  sdk_client_->OnRecvWBMessage(channel_id, bytes, size, AnnoMsClockNow());
  return 0;
}

bool CDCApp::MayTearDownNow() const {
  return host_call_depth_ == 0 && (clock_ == nullptr || !clock_->InTick());
}

void CDCApp::StopSending() { sending_stopped_ = true; }

// ---- Joining, leaving, loading ------------------------------------------------------------------

void CDCApp::DropReceiveState(uint32_t channel_id) {
  if (communicator_ == nullptr) return;
  if (CAnnoRtpRecvChannel* channel = communicator_->RecvChannel(); channel != nullptr) {
    channel->RemoveStream(channel_id);
  }
}

uint32_t CDCApp::JoinDoc(const uint8_t* join_record) {
  if (join_record == nullptr) return kFailed;
  const auto& record = *reinterpret_cast<const tagAnnoJoinRecord*>(join_record);
  JoinTexts texts;
  if (!ReadJoinTexts(record, &texts)) return kFailed;
  if (RelayMode()) {
    if (communicator_ == nullptr) return kFailed;
    DropReceiveState(record.channel_id);
    channel_id_ = record.channel_id;
    return 0;
  }
  if (texts.doc_id.empty() || communicator_ == nullptr) {
    ANNO_LOG_WARNING("[CDCApp::JoinDoc] refused: %s", communicator_ == nullptr
                                                          ? "no RTP communicator"
                                                          : "no document id");
    return kFailed;
  }
  // A rejoined channel starts its stream afresh.
  DropReceiveState(record.channel_id);
  channel_id_ = record.channel_id;
  return JoinSdkDocument(record.role, texts);
}

uint32_t CDCApp::JoinSdkDocument(uint32_t role, const JoinTexts& texts) {
  if (sdk_client_ == nullptr) return kFailed;
  wbsdk::data::DocMeta_s meta;
  meta.doc_id = texts.doc_id;
  meta.attr10 = texts.name;
  meta.attr2 = texts.account;
  std::shared_ptr<wbsdk::data::IWBDoc> document;
  if (sdk_client_->CreateDocument(meta, document) != 0 || document == nullptr) {
    ANNO_LOG_WARNING("[CDCApp::JoinDoc] the SDK made no document");
    return kFailed;
  }
  wbsdk::user::IWBUserClient* users = sdk_client_->GetUserClient();
  if (users == nullptr) return kFailed;
  wbsdk::user::UserInfo_s me;
  me.user_index = 0;
  me.user_name = texts.name;
  me.avatar = texts.avatar;
  me.user_id = texts.account;
  me.role = role;
  me.email = texts.email;
  me.extra_3 = kJoinUserExtra;
  if (users->Join(me, texts.account, app_id_) != 0) {
    ANNO_LOG_WARNING("[CDCApp::JoinDoc] the user client did not join");
    return kFailed;
  }
  sdk_client_->FlushBuffers();
  uint32_t result = kFailed;
  if (doc_ != nullptr) {
    doc_->BindSDKDocument(sdk_client_.get(), document);
    result = 0;
  }
  if (clock_ != nullptr) clock_->SetCurrent(new CWbDocJoiningTransaction(this));
  if (view_ == nullptr) return kFailed;
  view_->SetDocId(texts.doc_id);
  result |= Report(kHostEventJoining, 0, 0);
  return result;
}

uint32_t CDCApp::WhiteboardOp61(const uint8_t* /*join_record*/) { return LeaveDoc(); }

// The bundle's panels forget the document: the main object hears 1, 2 and 3 on its operation 4
// and the object panel closes.
void CDCApp::TellBridgeOfLeaving() {
  CAnnoWBController& controller = view_->Controller();
  if (AnnoWBBridgeObject* main = controller.BridgePart(AnnoWBBridgePart::kMain)) {
    for (uint64_t which : {1, 2, 3}) AnnoWBBridgeCall(main, kBridgeMainLeaving, {which});
  }
  AnnoWBBridgeCall(controller.BridgePart(AnnoWBBridgePart::kObjectPanel), kBridgePanelClose);
}

// Once the users are gone the main object hears of it, and the controller's recent tools go back
// to the view's controller observer.
void CDCApp::HandBackBridgeIds() {
  AnnoWBBridgeCall(view_->Controller().BridgePart(AnnoWBBridgePart::kMain), kBridgeMainUsersLeft);
  const std::vector<uint32_t>& ids = view_->Controller().RecentTools();
  if (ids.empty()) return;
  CAnnoWBControllerObserver* observer = view_->Controller().Observer();
  if (observer == nullptr) return;
  const DCBridgeIdList list{static_cast<uint32_t>(ids.size() * sizeof(uint32_t)), ids.data()};
  observer->OnWBControllerEvent(kControllerEventBridgeIds,
                                {list.byte_length, AnnoWBBridgeWord(&list)});
}

uint32_t CDCApp::LeaveDoc() {
  if (RelayMode()) {
    channel_id_ = 0;
    return 0;
  }
  if (view_ != nullptr) {
    SelectToolOfType(kToolNone);
    view_->Controller().ResetUserState();
    TellBridgeOfLeaving();
    view_->ClearUsers();
    HandBackBridgeIds();
    uint32_t color = 0xFFFFFF;
    float alpha = 0.0f;
    if (doc_ != nullptr) doc_->GetPageBackground(&color, &alpha);
    view_->ClearContentLayer(color, alpha);
  }
  if (sdk_client_ != nullptr) {
    if (wbsdk::user::IWBUserClient* users = sdk_client_->GetUserClient(); users != nullptr) {
      users->UnsubscribeActivity(0, {});
      users->Leave();
      users->ClearUsers();
    }
  }
  if (doc_ != nullptr) {
    const std::shared_ptr<wbsdk::data::IWBDoc> document = doc_->SDKDocument();
    doc_->ForgetSDKDocument();
    if (sdk_client_ != nullptr && document != nullptr) sdk_client_->CloseDocumentOf(document);
  } else if (sdk_client_ != nullptr) {
    // Without a document to hold it, the joined SDK document is known only to the client.
    sdk_client_->CloseDocuments();
  }
  if (clock_ != nullptr) {
    clock_->ClearRequests();
    clock_->SetCurrent(nullptr);
  }
  dcs_token_.clear();
  connection_id_.clear();
  channel_id_ = 0;
  sent_count_ = 0;
  received_count_ = 0;
  expected_page_ = kNoPage;
  roster_request_ = false;
  pending_answer_keys_.clear();
  cached_answers_.clear();
  download_table_.clear();
  return 0;
}

uint32_t CDCApp::LoadDoc() {
  if (view_ == nullptr) return kFailed;
  view_->Controller().NotifyDocLoading();
  if (clock_ == nullptr) return kFailed;
  clock_->SetCurrent(new CWbDocLoadingTransaction(this));
  return 0;
}

// ---- The SDK's faces and the clock's host -------------------------------------------------------

void CDCApp::OnDocumentEvent(const std::shared_ptr<wbsdk::data::CWBData_Event>& event) {
  if (doc_ != nullptr) doc_->ApplySyncChanges(event);
}

void CDCApp::OnDocSizeLimit(uint64_t size) {
  if (doc_ == nullptr) return;
  CDCDoc::NotifyDocSizeLimit(doc_->Observer(), static_cast<uint32_t>(size >> 20));  // MiB
}

void CDCApp::FlushSdkBuffers() {
  if (sdk_client_ != nullptr) sdk_client_->FlushBuffers();
}

void CDCApp::ExpireIndicators() {
  if (view_ != nullptr) view_->ExpireIndicators();
}

bool CDCApp::ApplyNextQueuedDocEntry() {
  if (doc_ == nullptr || doc_->QueuedRenderRequestCount() == 0) return false;
  DCDocEventData data;
  data.entry = doc_->OldestRenderRequest();
  if (CDCDocObserver* observer = doc_->Observer(); observer != nullptr) {
    observer->OnDocEvent(kDCDocEventQueuedEntry, data);
  }
  // The view may have closed the document meanwhile.
  if (doc_ != nullptr) doc_->PopRenderRequest();
  return true;
}
