// The annotation application: settings, observer relay, view events and the fixed answers of the
// whiteboard operations.
#include "engine/anno_app.h"

#include <array>

#include "engine/anno_log.h"
#include "port/rt/thread_id.h"

namespace {

constexpr uint32_t kHostEventStarted = 0;
constexpr uint32_t kHostEventStopped = 1;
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

int32_t RoundHalfAway(double value) {
  return static_cast<int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// The display has scale 1 until screens report their backing scale.
float CurrentDisplayScale() { return 1.0f; }

}  // namespace

CAnnoApp::CAnnoApp() : creating_thread_(port::rt::current_thread_id()) {}

CAnnoApp::~CAnnoApp() {
  Uninit();
  if (observer_ != nullptr) observer_->OnAppEvent(kHostEventStopped, 0, 0, 0);
}

uint32_t CAnnoApp::SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) {
  if (observer_ == nullptr) return 1;
  return observer_->OnSendData(dest_user_id, bytes, length);
}

uint32_t CAnnoApp::OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) {
  if (observer_ == nullptr || event_id > kLastViewEvent) return 1;
  if (record == nullptr) {
    ANNO_LOG_WARNING("[CAnnoApp::OnViewEvent] event %u without a record", event_id);
    return 1;
  }
  const uint64_t data = record->data;
  const uint64_t value = record->value;
  switch (event_id) {
    case 0:
      if (static_cast<uint32_t>(data) != 0) return 0;
      return observer_->OnAppEvent(2, value, 0, 0);
    case 1:
      return SelectTool(static_cast<uint32_t>(data), reinterpret_cast<uint32_t*>(record));
    case 7:
      // The display scale reaches the tools and the window once they exist; a sharer ignores it.
      return 0;
    case 14: {
      const auto* tool_type = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(data));
      if (tool_type != nullptr) SelectTool(*tool_type, reinterpret_cast<uint32_t*>(record));
      return 0;
    }
    case 19:
      return observer_->OnAppEvent(20, data, MapToolSubType(static_cast<uint32_t>(value)), 0);
    case 29:
      if (value == 0) return 1;
      return SetToolProperty(static_cast<uint32_t>(data),
                             reinterpret_cast<const tagAnnoToolProperty*>(
                                 static_cast<uintptr_t>(value)));
    default:
      break;
  }
  const uint32_t host_event = kViewToHostEvent[event_id];
  if (host_event == kNoHostEvent) return 1;
  return observer_->OnAppEvent(host_event, data, value, 0);
}

uint32_t CAnnoApp::SetObserver(CAnnoAppObserver* observer) {
  observer_ = observer;
  return 0;
}

uint32_t CAnnoApp::RemoveObserver() {
  observer_ = nullptr;
  return 0;
}

uint32_t CAnnoApp::Start(const tagAnnoCreateRecord* record, uint32_t flags) {
  if (Init(record, flags, 0, 0) != 0) return 1;
  // Without a local view there is nothing to show yet: the start is not complete.
  return kNeedsLocalView;
}

uint32_t CAnnoApp::Stop() {
  uint32_t result = Uninit();
  if (observer_ != nullptr) result |= observer_->OnAppEvent(kHostEventStopped, 0, 0, 0);
  return result;
}

uint32_t CAnnoApp::Hide() {
  return main_thread_.Run([this] { return HideOnMainThread(); });
}

uint32_t CAnnoApp::Show() {
  return main_thread_.Run([this] { return ShowOnMainThread(); });
}

uint32_t CAnnoApp::HideOnMainThread() { return kNoLocalViewOk; }

uint32_t CAnnoApp::ShowOnMainThread() { return kNoLocalViewOk; }

uint32_t CAnnoApp::SetCanvasFrame(const tagAnnoWindow* frame) { return ApplyCanvasFrame(frame); }

uint32_t CAnnoApp::SetCanvasRect(const tagAnnoCanvasRect* rect) {
  tagAnnoWindow frame{};
  frame.scale = 1.0f;
  return MakeCanvasFrame(rect, &frame) | ApplyCanvasFrame(&frame);
}

uint32_t CAnnoApp::GetCurrentToolType(uint32_t* out) {
  if (out == nullptr) return 1;
  *out = 0;
  return 0;
}

uint32_t CAnnoApp::GetToolSubType(uint32_t, uint32_t* out) {
  if (out == nullptr) return 1;
  *out = 0;
  return 1;  // no current tool
}

uint32_t CAnnoApp::SetUserName(const wchar_t* name) {
  SetSessionUserName(settings_, name);
  return kNeedsDocument;
}

uint32_t CAnnoApp::GetUserName(std::wstring* out) {
  if (out == nullptr) return 1;
  *out = settings_.user_name;
  return 0;
}

uint32_t CAnnoApp::BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) {
  if (record == nullptr) return 1;
  if (port::rt::current_thread_id() != creating_thread_ || record->mode != 1) return 1;
  if (!initialised_) {
    const uint32_t result = Init(record, 0, value != nullptr ? *value : 0, 0);
    if (result != 0) return result;
  }
  return kNeedsLocalView;  // no canvas window to show
}

uint32_t CAnnoApp::MarkCanvasPlaced(uint64_t, uint64_t) {
  canvas_placed_ = true;
  return kNoLocalViewOk;
}

uint32_t CAnnoApp::SetOptionBits(bool on) {
  constexpr uint32_t kFlagsBit = 1u << 9;
  constexpr uint32_t kSecondFlagsBit = 1u << 7;
  settings_.flags = on ? (settings_.flags | kFlagsBit) : (settings_.flags & ~kFlagsBit);
  settings_.second_flags =
      on ? (settings_.second_flags | kSecondFlagsBit) : (settings_.second_flags & ~kSecondFlagsBit);
  return 0;
}

uint32_t CAnnoApp::RequestDraw() {
  if (settings_.sharer) return 0;
  return kNeedsDocument;  // no viewer document
}

uint32_t CAnnoApp::SetUserId(uint32_t user_id) {
  SetId(static_cast<int32_t>(user_id));
  settings_.user_id = user_id;
  return kNeedsDocument;
}

uint32_t CAnnoApp::Init(const tagAnnoCreateRecord* record, uint32_t flags, uint32_t second,
                        uint32_t third) {
  if (record == nullptr) {
    ANNO_LOG_ERROR("[CAnnoApp::Init] no creation record");
    return 1;
  }
  if (initialised_) return 1;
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
  initialised_ = true;
  return 0;
}

uint32_t CAnnoApp::Uninit() {
  initialised_ = false;
  return 0;
}

uint32_t CAnnoApp::ApplyCanvasFrame(const tagAnnoWindow* frame) {
  canvas_placed_ = true;
  if (settings_.mode == 1) return 0;
  if (frame == nullptr) return 1;
  return kNeedsLocalView;
}

uint32_t CAnnoApp::MakeCanvasFrame(const tagAnnoCanvasRect* rect, tagAnnoWindow* out) {
  if (rect == nullptr || out == nullptr) return 1;
  if (rect->origin_x == 0 && rect->origin_y == 0) {
    out->rect = rect->rect;
    return 0;
  }
  const double scale = CurrentDisplayScale();
  const double shift = scale <= 1.0 ? 1.0 - scale : 0.0;
  auto place = [&](int32_t coordinate, int32_t origin) {
    return RoundHalfAway(scale * coordinate + shift * origin);
  };
  out->scale = static_cast<float>(scale);
  out->rect.left = place(rect->rect.left, rect->origin_x);
  out->rect.right = place(rect->rect.right, rect->origin_x);
  out->rect.top = place(rect->rect.top, rect->origin_y);
  out->rect.bottom = place(rect->rect.bottom, rect->origin_y);
  return 0;
}

uint32_t CAnnoApp::MapToolSubType(uint32_t n) {
  if (n < 1 || n > kToolSubTypes.size()) return 1;
  return kToolSubTypes[n - 1];
}

uint32_t CAnnoApp::ReportStarted() {
  if (observer_ == nullptr) return 1;
  return observer_->OnAppEvent(kHostEventStarted, 0, 0, 0);
}
