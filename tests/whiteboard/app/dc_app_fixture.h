// A whiteboard application over its real view (with a fake canvas window and a compositor that
// presents nothing), a journalled clock timer, the annotation side's recording tool set and its
// real document, a host sink whose cipher leaves the bytes as they are (kind 1) and that records
// every packet, a recording engine face, and the ways a test changes the joined document as its
// own user or as another participant would.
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
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/rt/thread_id.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"
#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/app/dc_app.h"
// After the application interface, which it relies on.
#include "tests/engine/recording_app_parts.h"
#include "tests/anno/view/anno_local_view_fixture.h"

namespace dc_app_test {

using anno_test::Journal;
using anno_view_test::FakeWindow;
using anno_view_test::QuietCompositor;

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

// Forwards what the document reports to its view (the real one) and keeps the events: what the
// document told the view. Installed by a test in the view's place as the document's observer.
class DocEventTap final : public CDCDocObserver {
 public:
  struct DocEvent {
    uint32_t kind;
    DCDocEventData data;
  };
  explicit DocEventTap(CDCView* view) : view_(view) {}
  tagAnnoWindow GetViewTransform() override { return view_->GetViewTransform(); }
  uint32_t OnDocEvent(uint32_t kind, const DCDocEventData& data) override {
    events.push_back({kind, data});
    return view_->OnDocEvent(kind, data);
  }
  tagAnnoRectF GetVisiblePageRect() override { return view_->GetVisiblePageRect(); }
  bool IsLocalUserFlag3Set() override { return view_->IsLocalUserFlag3Set(); }

  std::vector<DocEvent> events;

 private:
  CDCView* view_;
};

// What a test sees in the view's place as the controller's observer: the controller events kept
// (tool formats and handed-back id lists copied out), every other question answered 1.
class RecordingControllerObserver final : public CAnnoWBControllerObserver {
 public:
  struct ToolFormat {
    uint32_t tool_type;
    AnnoToolFormatChange change;
  };
  uint32_t OnWBControllerEvent(uint32_t code, const AnnoWBControllerEvent& event) override {
    codes.push_back(code);
    if (code == kAnnoWBControllerEventToolFormat) {
      const auto* change = reinterpret_cast<const AnnoToolFormatChange*>(event.b);
      tool_formats.push_back({static_cast<uint32_t>(event.a), *change});
    }
    if (code == CDCApp::kControllerEventBridgeIds) {
      const auto* list = reinterpret_cast<const CDCApp::DCBridgeIdList*>(event.b);
      byte_lengths.push_back(event.a);
      handed_back_ids.assign(list->ids, list->ids + list->byte_length / sizeof(uint32_t));
    }
    return 0;
  }
  uint32_t GetFrameAndCanvasView(tagAnnoRect*, CAnnoCanvasView**) override { return 1; }
  uint32_t GetPageIds(std::vector<uint64_t>&) override { return 1; }
  uint32_t GetPageStates(std::vector<DCPageState>&) override { return 1; }
  uint32_t GetPageState(uint64_t) override { return 1; }
  uint32_t RenderPageByIndex(uint32_t, uint64_t*, uint32_t*, uint64_t) override { return 1; }
  uint32_t RenderPageById(uint64_t, uint32_t*, uint64_t) override { return 1; }
  uint32_t GetViewState(DCViewState*) override { return 1; }
  uint32_t RequestPage(uint64_t, uint64_t) override { return 1; }
  uint32_t Report783(uint64_t, uint64_t) override { return 1; }
  uint32_t GetCachedAnswer(uint64_t, uint64_t) override { return 1; }
  uint32_t CheckRosterComplete(uint64_t, uint64_t) override { return 1; }
  uint32_t GetUserInfo(uint64_t, uint64_t) override { return 1; }
  uint32_t Report781(uint64_t, uint64_t) override { return 1; }
  uint32_t AppOperation6(uint64_t, uint64_t) override { return 1; }
  uint32_t SetIndicatorsEnabled(bool) override { return 1; }
  uint32_t GetIndicatorsEnabled(bool*) override { return 1; }
  uint32_t GetDocAttr62(bool* value) override {
    if (!attr62.has_value()) return 1;
    *value = *attr62;
    return 0;
  }

  std::optional<bool> attr62;  // what operation 17 reads; unreadable while unset
  std::vector<uint32_t> codes;
  std::vector<ToolFormat> tool_formats;
  std::vector<uint64_t> byte_lengths;
  std::vector<uint32_t> handed_back_ids;  // the last event 28's list
};

// Journals an entry when the last holder lets go of it: riding in the view's factories, it marks
// the view's destruction.
class DestructionMark {
 public:
  DestructionMark(Journal& journal, std::string entry)
      : journal_(journal), entry_(std::move(entry)) {}
  ~DestructionMark() { journal_.push_back(entry_); }
  DestructionMark(const DestructionMark&) = delete;
  DestructionMark& operator=(const DestructionMark&) = delete;

 private:
  Journal& journal_;
  std::string entry_;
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
  // The canvas window's content: 800 × 600 points.
  static constexpr tagAnnoRect kCanvasContentRect{0, 0, 800, 600};

  std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings&) override {
    ++tool_sets_made;
    auto set = std::make_unique<anno_test::RecordingToolSet>(tool_codes, journal);
    tools = set.get();
    return set;
  }
  // The real view over a fake canvas window and a compositor that presents nothing, both made
  // when the view makes its layers.
  std::unique_ptr<CDCView> CreateView(CAnnoAppSettings& settings) override {
    ++views_made;
    auto mark = std::make_shared<DestructionMark>(journal, "view.destroyed");
    tagDCViewFactories factories;
    anno_view_test::UseFakeCanvas(factories, journal, {.content_rect = kCanvasContentRect});
    // The mark goes with the factories, so the view's end is journalled.
    factories.window = [make_window = std::move(factories.window), mark](
                           const CAnnoAppSettings& owner) { return make_window(owner); };
    auto made = std::make_unique<CDCView>(settings, std::move(factories));
    view = made.get();
    return made;
  }
  // The view's canvas window and compositor while they exist; null otherwise.
  FakeWindow* Window() const {
    return view != nullptr ? static_cast<FakeWindow*>(view->CanvasWindow()) : nullptr;
  }
  QuietCompositor* Compositor() const {
    return view != nullptr ? static_cast<QuietCompositor*>(view->Compositor()) : nullptr;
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
  CDCView* view = nullptr;  // the application's, while it has one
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
    // The canvas's pixels are its points: backing scale 1.
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(1.0));
  }
  void TearDown() override {
    app_.reset();
    pump();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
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

  // ---- The real view ----
  // The local user the view knows, with the right to change tools (bit 1 of the fourth privilege
  // value) or without it.
  void MakeLocalUser(bool may_change_tools = true, uint32_t user_index = 1) {
    wbsdk::user::UserInfo_s user;
    user.user_index = user_index;
    user.user_name = "Ann";
    user.privileges[3] = may_change_tools ? 2u : 0u;
    parts_.view->SetLocalUser(user);
  }
  // The content layer's pixel at (x, y), memory order blue, green, red, alpha; {9, 9, 9, 9}
  // without the layer or its bitmap.
  std::array<uint8_t, 4> ContentPixel(int x, int y) const {
    CAnnoLayer* layer = parts_.Compositor() != nullptr
                            ? parts_.Compositor()->FindLayer(parts_.view->ContentLayerId())
                            : nullptr;
    if (layer == nullptr || layer->Target() == nullptr) return {9, 9, 9, 9};
    auto context = layer->Target()->RetainBitmapContext();
    if (!context) return {9, 9, 9, 9};
    return context->pixel_bytes(x, y);
  }

  // From now on the document's reports to the view are kept (they still reach the view); the
  // events told so far are forgotten.
  DocEventTap& TapDocEvents() {
    auto tap = std::make_unique<DocEventTap>(parts_.view);
    parts_.doc->SetObserver(tap.get());
    doc_tap_ = std::move(tap);
    return *doc_tap_;
  }
  // The document events the view was told since the tap, by kind, in order.
  std::vector<const DocEventTap::DocEvent*> Told(uint32_t kind) const {
    std::vector<const DocEventTap::DocEvent*> told;
    if (doc_tap_ == nullptr) return told;
    for (const DocEventTap::DocEvent& event : doc_tap_->events) {
      if (event.kind == kind) told.push_back(&event);
    }
    return told;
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
  // Put in the view's place as the controller's observer by the tests that read controller
  // events; outlives the application.
  RecordingControllerObserver controller_observer_;
  // The document's reports to the view, kept from the last TapDocEvents on; outlives the
  // application.
  std::unique_ptr<DocEventTap> doc_tap_;
  std::unique_ptr<CDCApp> app_;
};

// An engine made through AnnoEngineCreate whose whiteboard application is the real one over the
// fixture's parts, with the identity sink set.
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
