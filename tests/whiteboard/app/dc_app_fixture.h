// A whiteboard application made over journalled stand-ins of its view, controller and clock timer
// (the tool set and canvas window are the annotation side's recording ones) and its real document,
// a host sink whose cipher leaves the bytes as they are (kind 1) and that records every packet, a
// recording engine face, and the ways a test changes the joined document as its own user or as
// another participant would.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_app_factory.h"
#include "engine/anno_transaction.h"
#include "engine/worker_thread.h"
#include "port/rt/thread_id.h"
#include "port/test/port_test.h"
#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/app/dc_app.h"
// After the application interface, which it relies on.
#include "tests/engine/recording_app_parts.h"

namespace dc_app_test {

using anno_test::Journal;

inline constexpr uint32_t kAppId = 5;
inline constexpr uint32_t kIdentityCipher = 1;

// The host's three interfaces: the identity cipher (kind 1, or the kind set), every packet and
// every report kept, from any thread.
class IdentitySink final : public AnnoHostSink {
 public:
  struct Packet {
    uint32_t channel_id;
    std::vector<uint8_t> bytes;
  };
  struct Event {
    uint32_t code;
    uint64_t data;
    uint64_t value;
    uint64_t extra;
  };

  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t size, uint8_t* out_kind,
                     uint32_t* out_size) override {
    *out_kind = cipher_kind;
    *out_size = size;
    return 0;
  }
  uint32_t Encrypt(uint32_t, const uint8_t* data, uint32_t size, uint8_t*, uint8_t* out,
                   uint32_t* out_size) override {
    if (*out_size < size) return 1;
    std::copy(data, data + size, out);
    *out_size = size;
    return 0;
  }
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) override {
    std::lock_guard lock(mutex);
    events.push_back({code, data, value, extra});
    return 0;
  }
  uint32_t OnAppCall4(uint32_t code, uint64_t, uint64_t) override {
    if (on_status) on_status(code);
    return 0;
  }
  uint32_t OnSendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }
  uint32_t QuerySize(uint32_t, uint8_t, const uint8_t*, uint32_t size, uint32_t* out_size) override {
    *out_size = size;
    return 0;
  }
  uint32_t Decrypt(uint32_t, uint8_t, const uint8_t* data, uint32_t size, uint8_t* out,
                   uint32_t* out_size) override {
    if (*out_size < size) return 1;
    std::copy(data, data + size, out);
    *out_size = size;
    return 0;
  }
  uint32_t SendPacket(uint32_t channel_id, const uint8_t* bytes, uint32_t length) override {
    std::lock_guard lock(mutex);
    packets.push_back({channel_id, std::vector<uint8_t>(bytes, bytes + length)});
    if (on_packet) on_packet();
    return 0;
  }

  std::vector<Packet> TakePackets() {
    std::lock_guard lock(mutex);
    return std::exchange(packets, {});
  }

  uint8_t cipher_kind = kIdentityCipher;
  std::function<void()> on_packet;  // runs inside SendPacket
  std::function<void(uint32_t)> on_status;  // runs inside the status report
  std::mutex mutex;
  std::vector<Packet> packets;
  std::vector<Event> events;
};

// The whiteboard messages of one-packet messages an IdentitySink was handed, in order (the
// identity cipher leaves each message as it is, after the packet's 28 header bytes).
inline constexpr size_t kIdentityPacketHeaderSize = 28;
inline std::vector<wbsdk::proto::WBMessage> Messages(
    const std::vector<IdentitySink::Packet>& packets) {
  std::vector<wbsdk::proto::WBMessage> messages;
  for (const IdentitySink::Packet& packet : packets) {
    wbsdk::proto::WBMessage message;
    EXPECT_TRUE(message.ParseFromArray(
        packet.bytes.data() + kIdentityPacketHeaderSize,
        static_cast<int>(packet.bytes.size() - kIdentityPacketHeaderSize)));
    messages.push_back(message);
  }
  return messages;
}

// The engine's face: every report kept.
class RecordingObserver final : public CAnnoAppObserver {
 public:
  struct Event {
    uint32_t code;
    uint64_t data;
    uint64_t value;
    uint64_t extra;
  };
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) override {
    events.push_back({code, data, value, extra});
    if (code == CDCApp::kHostEventPageDownload && value != 0) {
      const auto* record = reinterpret_cast<const tagAnnoPageDownloadRecord*>(value);
      downloads.push_back({record->request_id, Text(record->doc_id), record->page_id,
                           Text(record->package_ref), Text(record->dcs_token),
                           Text(record->attribute59)});
    }
    if (on_event) on_event(code);
    return 0;
  }
  uint32_t OnSendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  // Host event 772's records, copied.
  struct Download {
    uint32_t request_id;
    std::string doc_id;
    uint64_t page_id;
    std::string package_ref;
    std::string dcs_token;
    std::string attribute59;
  };
  std::vector<Download> downloads;
  // The loading report, copied out of the record.
  uint32_t OnAppCall3(void* pointer, uint64_t, uint64_t) override {
    const auto* record = static_cast<const tagAnnoLoadingReport*>(pointer);
    LoadingReport report{record->code, Text(record->doc_id), Text(record->attribute59), {}};
    for (uint64_t i = 0; i < record->page_count; ++i) {
      const tagAnnoLoadedPage& page = record->pages[i];
      report.pages.push_back({page.page_id, page.state, Text(page.package_ref)});
    }
    reports.push_back(report);
    return 0;
  }
  uint32_t OnAppCall4(uint32_t code, uint64_t, uint64_t) override {
    statuses.push_back(code);
    return 0;
  }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }

  static std::string Text(const tagAnnoText& text) { return std::string(text.bytes, text.length); }
  struct LoadedPage {
    uint64_t page_id;
    uint32_t state;
    std::string package_ref;
    bool operator==(const LoadedPage&) const = default;
  };
  struct LoadingReport {
    uint32_t code;
    std::string doc_id;
    std::string attribute59;
    std::vector<LoadedPage> pages;
  };
  std::vector<LoadingReport> reports;
  std::vector<Event> events;
  std::vector<uint32_t> statuses;
  std::function<void(uint32_t)> on_event;
};

// The clock's timer, passing everything to a real one; detachment and destruction journalled.
class JournalTimer final : public CAnnoTimer {
 public:
  JournalTimer(std::unique_ptr<CAnnoTimer> inner, Journal& journal)
      : inner_(std::move(inner)), journal_(journal) {}
  ~JournalTimer() override { journal_.push_back("timer.destroyed"); }
  uint32_t SetModule(CAnnoTimerModule* module) override { return inner_->SetModule(module); }
  uint32_t ClearModule() override {
    journal_.push_back("timer.ClearModule");
    return inner_->ClearModule();
  }
  uint32_t Stop() override { return inner_->Stop(); }
  uint32_t Start() override { return inner_->Start(); }

 private:
  std::unique_ptr<CAnnoTimer> inner_;
  Journal& journal_;
};

// A transaction whose destruction is journalled; due when told.
class JournalTransaction final : public CAnnoTransaction {
 public:
  JournalTransaction(std::string name, Journal& journal)
      : CAnnoTransaction(0, 0), name_(std::move(name)), journal_(journal) {}
  uint32_t Execute() override {
    journal_.push_back(name_ + ".Execute");
    if (on_execute) on_execute();
    return 0;
  }
  bool IsDue() override { return due; }
  std::function<void()> on_execute;
  void Destroy() override {
    journal_.push_back(name_ + ".destroyed");
    delete this;
  }
  bool due = false;

 private:
  std::string name_;
  Journal& journal_;
};

class RecordingController final : public CAnnoWBController {
 public:
  explicit RecordingController(Journal& journal) : journal_(journal) {}
  uint32_t ReleaseMainProxy() override { return Note("ReleaseMainProxy"); }
  void ClearObserver() override { Note("ClearObserver"); }
  uint32_t NoteDocLoading() override { return Note("NoteDocLoading"); }
  uint32_t ResetUserState() override { return Note("ResetUserState"); }

  // Bridge: the proxy kept as given; the face is an address of the stand-in's own.
  AnnoWBBridgeObject* BridgeProxy() override { return proxy; }
  void SetBridgeProxy(AnnoWBBridgeObject* proxy) override {
    Note("SetBridgeProxy");
    this->proxy = proxy;
  }
  void* HandleApi() override { return &handle_api; }

  AnnoWBBridgeObject* proxy = nullptr;
  int handle_api = 0;

  // Bridge operations.
  std::vector<uint32_t> ShapeToolTypes() const override { return shape_types; }
  std::vector<uint32_t> LineToolTypes() const override { return line_types; }
  CDCSyncMsgSink* SyncMsgSink() override { return &sync_sink; }
  uint32_t SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size) override {
    bridge_data.push_back({type, std::vector<uint8_t>(data, data + (data != nullptr ? size : 0))});
    return 0;
  }

  struct SyncSink final : CDCSyncMsgSink {
    void OnSyncMsg(int32_t code, uint64_t, uint64_t) override { codes.push_back(code); }
    std::vector<int32_t> codes;
  };
  // 51 shape types from 100 and 4 line types from 200, standing for the controller's lists.
  std::vector<uint32_t> shape_types = Sequence(100, 51);
  std::vector<uint32_t> line_types = Sequence(200, 4);
  SyncSink sync_sink;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> bridge_data;

 private:
  uint32_t Note(const std::string& what) {
    journal_.push_back("controller." + what);
    return 0;
  }
  static std::vector<uint32_t> Sequence(uint32_t first, uint32_t count) {
    std::vector<uint32_t> types;
    for (uint32_t i = 0; i < count; ++i) types.push_back(first + i);
    return types;
  }
  Journal& journal_;
};

// The view's capturer observer: no layer to capture, nothing delivered.
class NoLayerCaptureObserver final : public CAnnoCapturerObserver {
 public:
  CAnnoLayer* GetCaptureLayer() override { return nullptr; }
  void OnCapturedContent(tagAnnoContent*) override {}
};

class RecordingDCView final : public CDCView {
 public:
  struct DocEvent {
    uint32_t kind;
    DCDocEventData data;
  };
  struct Command {
    uint32_t code;
    uint64_t argument;
  };

  explicit RecordingDCView(Journal& journal) : journal_(journal), controller_(journal) {
    window_ = std::make_unique<anno_test::RecordingWindow>(journal);
  }
  ~RecordingDCView() override { journal_.push_back("view.destroyed"); }

  uint32_t OnDocEvent(uint32_t kind, const DCDocEventData& data) override {
    doc_events.push_back({kind, data});
    return 0;
  }
  tagAnnoWindow GetViewTransform() override { return view_state; }
  tagAnnoRectF GetVisiblePageRect() override { return {0, 0, 0, 0}; }
  bool IsLocalUserFlag3Set() override { return local_user_flag3; }
  DCViewState view_state;
  bool local_user_flag3 = false;
  void SetAppObserver(CAnnoViewObserver* observer) override { app_observer = observer; }
  void SetDocument(CDCDoc* document) override { this->document = document; }
  CAnnoWindow* CanvasWindow() override { return window_.get(); }
  CAnnoWBController& Controller() override { return controller_; }
  uint32_t CreateFileSaver() override {
    file_saver = true;
    return 0;
  }
  bool HasFileSaver() const override { return file_saver; }
  void DestroyFileSaver() override {
    journal_.push_back("view.DestroyFileSaver");
    file_saver = false;
  }
  uint32_t SetCurrentTool(CAnnoTool* tool) override {
    current_tool = tool;
    journal_.push_back("view.SetCurrentTool " +
                       (tool != nullptr ? std::to_string(tool->ToolType()) : std::string("none")));
    return 0;
  }
  CAnnoTool* CurrentTool() const override { return current_tool; }
  bool CanUseShortcuts() override { return can_use_shortcuts; }
  uint32_t OnCmd(uint32_t code, uint64_t argument) override {
    commands.push_back({code, argument});
    return 0;
  }
  uint32_t StopCaptureThread() override {
    if (capturer != nullptr) capturer->Stop();
    return Note("StopCaptureThread");
  }
  uint32_t EndDocLoading(uint32_t code) override { return Note("EndDocLoading " + std::to_string(code)); }
  uint32_t DestroyLayers() override { return Note("DestroyLayers"); }
  uint32_t Refresh() override { return Note("Refresh"); }
  void SetShareRect(const uint8_t* record) override {
    share_rect.assign(record, record + kShareRectRecordSize);
  }
  void SetDocId(const std::string& doc_id) override { this->doc_id = doc_id; }
  void ClearUsers() override { Note("ClearUsers"); }
  uint32_t ClearContentLayer(uint32_t color, float alpha) override {
    cleared_to.push_back({color, alpha});
    return 0;
  }
  void ExpireIndicators() override { ++expiries; }

  // ---- Asynchronous requests and follow-mode steps ----
  // One delivery of ForwardAsyncResult: which result kind and what it carried.
  struct AsyncResult {
    std::string kind;  // "key", "list 2", "list 4", "list 5", "pair", "text list", "plain"
    uint32_t code = 0;
    std::wstring value;
    std::string text;
    DCAsyncRequestItems list;
    std::vector<std::string> texts;
    uint32_t value_a = 0;
    uint32_t value_b = 0;
  };
  void ForwardAsyncResult(uint32_t code, const std::wstring& value,
                          const std::string& key) override {
    AsyncResult& result = NewAsyncResult("key", code);
    result.value = value;
    result.text = key;
  }
  void ForwardAsyncResult(DCAsyncRequestKind which, uint32_t code,
                          const DCAsyncRequestItems& list) override {
    NewAsyncResult("list " + std::to_string(which), code).list = list;
  }
  void ForwardAsyncResult(uint32_t code, const std::string& text, uint32_t value_a,
                          uint32_t value_b) override {
    AsyncResult& result = NewAsyncResult("pair", code);
    result.text = text;
    result.value_a = value_a;
    result.value_b = value_b;
  }
  void ForwardAsyncResult(uint32_t code, const std::string& text,
                          const std::vector<std::string>& texts) override {
    AsyncResult& result = NewAsyncResult("text list", code);
    result.text = text;
    result.texts = texts;
  }
  void ForwardAsyncResult(uint32_t code) override { NewAsyncResult("plain", code); }
  AsyncResult& NewAsyncResult(const std::string& kind, uint32_t code) {
    AsyncResult& result = async_results.emplace_back();
    result.kind = kind;
    result.code = code;
    return result;
  }
  void SetLeading(bool leading) override {
    Note(std::string("SetLeading ") + (leading ? "true" : "false"));
  }
  void EnterFollowMode(const wbsdk::user::UserInfo_s* user) override {
    Note(user != nullptr ? "EnterFollowMode " + std::to_string(user->user_index)
                         : std::string("EnterFollowMode none"));
  }
  std::vector<AsyncResult> async_results;

  // Bridge operations.
  void SetHostWindow(uint64_t window, const tagAnnoRect& frame) override {
    host_windows.push_back({window, frame});
  }
  uint32_t CreateLayers() override {
    canvas_set_up = true;
    return Note("CreateLayers");
  }
  bool CanvasSetUp() override { return canvas_set_up; }
  void LinkControllerObserver() override { Note("LinkControllerObserver"); }
  uint32_t OnControllerEvent(uint32_t event, const void* record) override {
    if (event == kDCControllerEventToolFormat) {
      tool_formats.push_back(*static_cast<const DCControllerToolFormat*>(record));
    }
    if (event == kDCControllerEventBridgeIds) {
      const auto& list = *static_cast<const DCControllerIdList*>(record);
      handed_back_ids.assign(list.ids, list.ids + list.byte_length / sizeof(uint32_t));
    }
    controller_events.push_back(event);
    return 0;
  }
  bool IsDocLoading() override { return doc_loading; }
  void SetBridgeIds(std::vector<uint32_t> ids) override { bridge_ids = std::move(ids); }
  const std::vector<uint32_t>& BridgeIds() const override { return bridge_ids; }
  // Users and follow mode: the state as the tests set it, every call journalled.
  bool HasLocalUser() const override { return has_local_user; }
  std::set<uint32_t>& PendingUserIndices() override { return pending_user_indices; }
  void SetLastRosterIndex(uint32_t roster_index) override { last_roster_index = roster_index; }
  void SetLocalUser(const wbsdk::user::UserInfo_s& user) override {
    Note("SetLocalUser " + std::to_string(user.user_index));
    local_user = user;
  }
  void OnUsersAdded(const std::vector<wbsdk::user::UserRecord>& users) override {
    Note("OnUsersAdded" + IndexList(users));
  }
  void OnUsersRemoved(const std::vector<uint32_t>& user_indexes) override {
    std::string list;
    for (uint32_t index : user_indexes) list += " " + std::to_string(index);
    Note("OnUsersRemoved" + list);
  }
  void OnUsersChanged(const std::vector<wbsdk::user::UserRecord>& users) override {
    Note("OnUsersChanged" + IndexList(users));
  }
  uint32_t ShowPageRect(uint64_t page_id, const float (&rect)[4]) override {
    shown_rects.push_back({page_id, {rect[0], rect[1], rect[2], rect[3]}});
    return 0;
  }
  Geometry CanvasGeometry() override { return geometry; }
  uint32_t SaveToFile(tagAnnoSaveRequest& request, CDCDoc* document) override {
    saves.push_back({request.save_kind, request.path, document});
    return save_result;
  }
  CAnnoCapturer* Capturer() override { return capturer.get(); }
  void SetCapturer(std::unique_ptr<CAnnoCapturer> made) override {
    ++capturers_made;
    capturer = std::move(made);
  }
  CAnnoCapturerObserver* CapturerObserver() override { return &capture_observer; }
  uint32_t ResizeCapture() override { return Note("ResizeCapture"); }
  uint32_t SetCaptureParameter(uint64_t first, uint64_t second) override {
    capture_parameters.push_back({first, second});
    return 0;
  }

  struct HostWindow {
    uint64_t window;
    tagAnnoRect frame;
  };
  struct ShownRect {
    uint64_t page_id;
    std::array<float, 4> rect;
  };
  struct Save {
    uint32_t save_kind;
    std::wstring path;
    CDCDoc* document;
  };
  std::vector<HostWindow> host_windows;
  bool canvas_set_up = false;
  std::vector<uint32_t> controller_events;
  std::vector<DCControllerToolFormat> tool_formats;
  bool doc_loading = false;
  std::vector<uint32_t> bridge_ids;
  std::vector<uint32_t> handed_back_ids;  // controller event 28's list
  std::vector<ShownRect> shown_rects;
  Geometry geometry;
  std::vector<Save> saves;
  uint32_t save_result = 0;
  NoLayerCaptureObserver capture_observer;
  std::unique_ptr<CAnnoCapturer> capturer;
  int capturers_made = 0;
  std::vector<std::pair<uint64_t, uint64_t>> capture_parameters;
  uint32_t FollowState() const override { return follow_state; }
  std::optional<uint32_t> FollowedUserIndex() const override { return followed_user; }
  CWbIndicatorMgr* IndicatorMgr() override { return indicator_mgr; }
  // Loading: the controller observer's flag, journalled when read.
  std::optional<uint8_t> ControllerObserverFlag() override {
    Note("ControllerObserverFlag");
    return controller_observer_flag;
  }
  std::optional<uint8_t> controller_observer_flag;

  anno_test::RecordingWindow& Window() { return *window_; }

  CAnnoViewObserver* app_observer = nullptr;
  CDCDoc* document = nullptr;
  bool file_saver = false;
  CAnnoTool* current_tool = nullptr;
  bool can_use_shortcuts = true;
  std::vector<DocEvent> doc_events;
  std::vector<Command> commands;
  std::vector<uint8_t> share_rect;
  std::string doc_id;
  std::vector<std::pair<uint32_t, float>> cleared_to;
  int expiries = 0;
  // Users and follow mode.
  bool has_local_user = false;
  std::set<uint32_t> pending_user_indices;
  uint32_t last_roster_index = 0;
  wbsdk::user::UserInfo_s local_user;
  uint32_t follow_state = kDCFollowNone;
  std::optional<uint32_t> followed_user;
  CWbIndicatorMgr* indicator_mgr = nullptr;  // not owned

 private:
  static std::string IndexList(const std::vector<wbsdk::user::UserRecord>& users) {
    std::string list;
    for (const wbsdk::user::UserRecord& user : users) {
      list += " " + (user != nullptr ? std::to_string(user->user_index) : std::string("null"));
    }
    return list;
  }
  uint32_t Note(const std::string& what) {
    journal_.push_back("view." + what);
    return 0;
  }
  Journal& journal_;
  RecordingController controller_;
  std::unique_ptr<anno_test::RecordingWindow> window_;
};

// The real document, its destruction journalled.
class JournalDCDoc final : public CDCDoc {
 public:
  JournalDCDoc(uint32_t app_id, Journal& journal) : CDCDoc(app_id), journal_(journal) {}
  ~JournalDCDoc() override { journal_.push_back("doc.destroyed"); }

 private:
  Journal& journal_;
};

// Every data event an SDK client's registry reports to its document observers, kept: what the
// application's document-observer face hears.
class DataEventRecorder final : public wbsdk::data::IWBDocObserver {
 public:
  void OnDocumentEvent(const std::shared_ptr<wbsdk::data::CWBData_Event>& event) override {
    events.push_back(event);
  }
  void OnDocSizeLimit(uint64_t) override {}
  std::vector<std::shared_ptr<wbsdk::data::CWBData_Event>> events;
};

class RecordingDCAppParts final : public CDCAppPartsFactory {
 public:
  std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings&) override {
    ++tool_sets_made;
    auto set = std::make_unique<anno_test::RecordingToolSet>(tool_codes, journal);
    tools = set.get();
    return set;
  }
  std::unique_ptr<CDCView> CreateView(const CAnnoAppSettings&) override {
    ++views_made;
    auto made = std::make_unique<RecordingDCView>(journal);
    view = made.get();
    return made;
  }
  std::unique_ptr<CDCDoc> CreateDoc(uint32_t app_id) override {
    ++docs_made;
    auto made = std::make_unique<JournalDCDoc>(app_id, journal);
    doc = made.get();
    return made;
  }
  std::unique_ptr<CAnnoTimer> CreateClockTimer(uint32_t period_ms) override {
    if (!make_timer) return nullptr;
    ++timers_made;
    timer_periods.push_back(period_ms);
    return std::make_unique<JournalTimer>(CreateAnnoTimer(period_ms), journal);
  }
  bool StartCommunicator(CAnnoRtpCommunicator& communicator, CAnnoRtpEncryptor* encryptor,
                         CAnnoRtpDecryptor* decryptor, CAnnoRtpPacketSender* sender) override {
    ++channel_starts;
    if (fail_receive_thread) return false;  // as when the receive thread cannot be made
    return communicator.Start(encryptor, decryptor, sender, EngineWorker());
  }

  Journal journal;
  std::vector<uint32_t> tool_codes = {0, 1, 9};
  bool fail_receive_thread = false;
  bool make_timer = true;
  int tool_sets_made = 0;
  int views_made = 0;
  int docs_made = 0;
  int timers_made = 0;
  int channel_starts = 0;
  std::vector<uint32_t> timer_periods;
  anno_test::RecordingToolSet* tools = nullptr;
  RecordingDCView* view = nullptr;
  CDCDoc* doc = nullptr;
};

inline CAnnoAppSettings WhiteboardSettings(uint32_t app_id, uint32_t flags = 0) {
  CAnnoAppSettings settings;
  settings.mode = kAnnoModeWhiteboard;
  settings.user_id = app_id;
  settings.third_word = flags;
  return settings;
}

// A join record over texts that live as long as it does.
class JoinRequest {
 public:
  JoinRequest(uint32_t channel_id, std::string doc_id, std::string account = "u-1",
              std::string name = "Ann", std::string email = "a@x", uint32_t role = 2,
              std::string avatar = "av")
      : doc_id_(std::move(doc_id)),
        account_(std::move(account)),
        name_(std::move(name)),
        email_(std::move(email)),
        avatar_(std::move(avatar)) {
    record_.channel_id = channel_id;
    record_.doc_id = Text(doc_id_);
    record_.string1 = Text(account_);
    record_.string2 = Text(name_);
    record_.string3 = Text(email_);
    record_.role = role;
    record_.string4 = Text(avatar_);
  }
  JoinRequest(const JoinRequest&) = delete;
  JoinRequest& operator=(const JoinRequest&) = delete;

  tagAnnoJoinRecord& Record() { return record_; }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(&record_); }

 private:
  static tagAnnoText Text(const std::string& text) { return {text.data(), text.size(), 0}; }

  std::string doc_id_, account_, name_, email_, avatar_;
  tagAnnoJoinRecord record_{};
};

class DCAppTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ASSERT_NE(EnsureEngineWorker(), nullptr);
  }
  void TearDown() override {
    app_.reset();
    pump();
    PortTest::TearDown();
  }

  // A whiteboard application of kAppId with the host's three interfaces (or none).
  CDCApp& MakeApp(uint32_t flags = 0, bool with_sink = true) {
    app_ = std::make_unique<CDCApp>(WhiteboardSettings(kAppId, flags), port::rt::current_thread_id(),
                                    parts_);
    app_->SetObserver(&observer_);
    if (with_sink) {
      app_->StartRtpCommunicator(&sink_, &sink_, &sink_);
    } else {
      app_->StartRtpCommunicator(nullptr, nullptr, nullptr);
    }
    return *app_;
  }
  CDCApp& StartApp(uint32_t flags = 0, bool with_sink = true) {
    CDCApp& app = MakeApp(flags, with_sink);
    EXPECT_EQ(app.StartWhiteboard(), 0u);
    return app;
  }

  // Lets every packet handed in so far through the receive thread and the engine worker, then
  // runs the main queue.
  void Settle() { Settle(app_.get()); }
  void Settle(CDCApp* app) {
    if (app != nullptr && app->Communicator() != nullptr &&
        app->Communicator()->RecvChannel() != nullptr) {
      ASSERT_TRUE(app->Communicator()->RecvChannel()->WaitForAcceptedPackets(
          std::chrono::milliseconds(10000)));
    }
    ASSERT_TRUE(EngineWorker()->wait_idle(10000));
    pump();
  }

  // ---- The application's document ----
  // The SDK client makes document doc_id and the application's document takes it, as a join
  // hands it over (without the user's join and the joining step); false when that fails.
  bool OpenDocument(CDCApp& app, const std::string& doc_id = "doc-1") {
    if (app.SdkClient() == nullptr || app.Document() == nullptr) return false;
    wbsdk::data::DocMeta_s meta;
    meta.doc_id = doc_id;
    std::shared_ptr<wbsdk::data::IWBDoc> document;
    if (app.SdkClient()->CreateDocument(meta, document) != 0 || document == nullptr) return false;
    app.Document()->BindSDKDocument(app.SdkClient(), document);
    return true;
  }
  // The SDK document the application's document holds, as the data model's; null without one.
  std::shared_ptr<wbsdk::data::CWBDoc> DataDoc() const {
    return parts_.doc != nullptr
               ? std::dynamic_pointer_cast<wbsdk::data::CWBDoc>(parts_.doc->SDKDocument())
               : nullptr;
  }
  // The application's SDK client's context, current for the scope the result lives in.
  wbsdk::ScopedWBSdkContext SdkScope() const {
    return wbsdk::ScopedWBSdkContext(app_->SdkClient()->Context());
  }
  // A change of the SDK document made as received changes are: the data model reports it to the
  // application as another participant's.
  template <typename Change>
  void AsRemote(Change&& change) {
    const std::shared_ptr<wbsdk::data::CWBDoc> document = DataDoc();
    ASSERT_NE(document, nullptr);
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    document->SetReceivingRemoteEvent(true);
    change(*document);
    document->SetReceivingRemoteEvent(false);
  }
  // Another participant's change of the element of the open document, handed to the application
  // as the sync client hands it on, without the data model changing.
  void HandRemoteEvent(wbsdk::data::WBDataEventType type, uint64_t element_id,
                       std::set<uint32_t> keys = {}, uint64_t page_id = 0) {
    auto event = std::make_shared<wbsdk::data::CWBData_Event>(type, element_id, nullptr, 0);
    event->attr_keys_ = std::move(keys);
    event->page_id_ = page_id;
    event->remote_ = true;
    event->doc_id_ = GetWBDocId(parts_.doc->SDKDocument());
    app_->OnDocumentEvent(event);
  }
  // The document's page order, package table and attribute 59 as another participant's change
  // of them sets them (the pages in the order need not be held).
  void SetRemotePageOrder(const std::list<uint64_t>& pages) {
    AsRemote([&](wbsdk::data::CWBDoc& document) { document.SetChildren(pages, false); });
  }
  void SetRemotePackageTable(const std::map<uint64_t, std::string>& table) {
    AsRemote([&](wbsdk::data::CWBDoc& document) {
      document.UpdateMapAttr(kPackageTableKey, table, false);
    });
  }
  void SetRemoteAttribute59(const std::string& value) {
    AsRemote([&](wbsdk::data::CWBDoc& document) {
      document.UpdateStringAttr(kAttribute59Key, value, false);
    });
  }
  // The pages' content arrived (their page-added events, the pages themselves not held).
  void MarkPagesLoaded(std::initializer_list<uint64_t> pages) {
    for (uint64_t page : pages) HandRemoteEvent(wbsdk::data::WBDataEventType::kAddPage, page);
  }
  // A page of that id added by the local user and made the active one.
  void ShowPage(uint64_t page_id) {
    const std::shared_ptr<wbsdk::data::CWBDoc> document = DataDoc();
    ASSERT_NE(document, nullptr);
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    std::shared_ptr<wbsdk::data::IWBPage> page;
    if (document->GetPageByID(page_id, page) != 0 || page == nullptr) {
      ASSERT_EQ(document->CreateAndAddPageWithID(page_id), 0u);
    }
    ASSERT_EQ(document->SetActivePage(page_id), 0u);
  }
  // An object of the type on the page, made through the SDK client's registry (with that id
  // unless it is 0) by the local user.
  std::shared_ptr<wbsdk::data::CWBObj> AddDataObj(uint32_t type, uint64_t page_id,
                                                  uint64_t id = 0) {
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    std::shared_ptr<wbsdk::data::IWBObj> made;
    EXPECT_EQ(parts_.doc->DataRegistry()->CreateWBObj(type, made), 0u);
    auto object = std::dynamic_pointer_cast<wbsdk::data::CWBObj>(made);
    if (object == nullptr) return nullptr;
    if (id != 0) object->SetElementID(id);
    std::shared_ptr<wbsdk::data::IWBPage> page;
    EXPECT_EQ(DataDoc()->GetPageByID(page_id, page), 0u);
    auto data_page = std::dynamic_pointer_cast<wbsdk::data::CWBPage>(page);
    if (data_page == nullptr) return nullptr;
    EXPECT_EQ(data_page->AddObj(made), 0u);
    return object;
  }
  // The same, of a kind the drawables do not draw themselves (as one loaded with attributes this
  // client does not know): its picture is made outside.
  std::shared_ptr<wbsdk::data::CWBObj> AddFallbackDrawnObj(uint64_t page_id, uint64_t id = 0) {
    std::shared_ptr<wbsdk::data::CWBObj> object = AddDataObj(kShapeObjType, page_id, id);
    if (object != nullptr) object->SetLocalFlagA(false);
    return object;
  }
  static constexpr uint32_t kShapeObjType = 3;
  static constexpr int32_t kPackageTableKey = 52;
  static constexpr int32_t kAttribute59Key = 59;

  RecordingDCAppParts parts_;
  IdentitySink sink_;
  RecordingObserver observer_;
  std::unique_ptr<CDCApp> app_;
};

// An engine made through AnnoEngineCreate whose whiteboard application is the real one over the
// stand-in parts, with the identity sink set.
class DCAppEngineTest : public DCAppTest {
 protected:
  void SetUp() override {
    DCAppTest::SetUp();
    SetDCAppPartsFactory(&parts_);
    SetAnnoAppFactory(nullptr);
    ASSERT_EQ(AnnoEngineCreate(&engine_), 0u);
    ASSERT_EQ(engine_->GetAnnoBase(&base_), 0u);
    base_->SetSink(&sink_);
  }
  void TearDown() override {
    base_->Release();
    EXPECT_EQ(engine_->Release(), 0u);
    pump();
    SetDCAppPartsFactory(nullptr);
    DCAppTest::TearDown();
  }

  uint32_t StartWhiteboard(uint32_t id = kAppId) {
    tagAnnoCreateRecord record{};
    record.mode = kAnnoModeWhiteboard;
    record.user_id = id;
    uint32_t flags = 0;
    return base_->StartWhiteboard(&record, &flags);
  }

  AnnoEngine* engine_ = nullptr;
  AnnoBase* base_ = nullptr;
};

}  // namespace dc_app_test
