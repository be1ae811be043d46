// A test application that records every call of the application interface (operation number,
// arguments as 64-bit words, calling thread) and answers 100 + the operation number, so a test
// can see exactly which operation a host call reached and with what.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/anno_app_base.h"
#include "engine/anno_app_factory.h"
#include "port/rt/thread_id.h"

namespace anno_test {

// The whiteboard operations outside the shared table get numbers of their own.
inline constexpr int kOpSendToServer = 92;
inline constexpr int kOpPushCapturedFrame = 200;
// No interface call has this number; the destructor records it. As the last entry in a log it
// shows that the engine deleted the application, and after which calls.
inline constexpr int kOpDestroyed = 1;
// Has to stay equal to the literal that BeginAnnotate passes to Note, or tests that look for this
// name find nothing.
inline constexpr int kOpBeginAnnotate = 39;

// One recorded call. Pointer arguments are kept in `args` as bare addresses, good for comparing
// with what the test passed but not for reading, since the pointee may be gone by then. Contents
// survive only where the call also fills `bytes` or `text`.
struct AppCall {
  int op;
  std::vector<uint64_t> args;
  uint64_t thread;
  std::vector<uint8_t> bytes;  // copied data, where the call carries some
  std::wstring text;           // copied strings, where the call carries one
};

// Turns one argument into the 64-bit word stored in AppCall::args; a test applies the same
// conversion to its expected value.
template <typename T>
uint64_t Word(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uint64_t>(value);
  } else if constexpr (std::is_same_v<T, float>) {
    // Keeps the bit pattern, because a numeric cast would drop the fraction: 0.5f is stored as
    // 0x3F000000, where a cast would give 0.
    return std::bit_cast<uint32_t>(value);
  } else {
    return static_cast<uint64_t>(value);
  }
}

// Serves as annotation and as whiteboard application alike. Nearly every override only forwards to
// Note and returns its answer. Output parameters are recorded as addresses and never written, so a
// caller reads back whatever it had put there.
class RecordingApp : public CAnnoWhiteboardApp {
 public:
  // Shared with the test so calls stay readable after the engine deleted the application.
  struct Log {
    // Guards the fields below, as calls may come from a different thread than the one reading the
    // log.
    std::mutex mutex;
    std::vector<AppCall> calls;
    // Not owned: the pointer from the last SetObserver, null again after RemoveObserver. A test
    // can call the engine back through it.
    CAnnoAppObserver* observer = nullptr;
    // For example {29, 0} makes Undo answer 0 instead of 129.
    std::map<int, uint32_t> results;  // answers that replace 100 + the operation number
    bool has_views = true;            // what a real application's Init would have built
  };

  // The log must not be null; Note and the observer calls use it unchecked.
  explicit RecordingApp(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  // The log is still held while this body runs, and the test's own reference keeps the entry
  // readable afterwards.
  ~RecordingApp() override { Note(kOpDestroyed, {}); }

  std::shared_ptr<Log> log() const { return log_; }

  uint32_t OnViewEvent(uint32_t id, tagAnnoViewEvent* r) override { return Note(2, {Word(id), Word(r)}); }
  uint32_t SendData(uint32_t d, const uint8_t* b, uint32_t n) override { return Note(3, {Word(d), Word(b), Word(n)}); }
  uint32_t WhiteboardOp4() override { return Note(4, {}); }
  uint32_t WhiteboardOp5() override { return Note(5, {}); }
  uint32_t WhiteboardOp6() override { return Note(6, {}); }
  uint32_t WhiteboardOp7() override { return Note(7, {}); }
  uint32_t WhiteboardOp8() override { return Note(8, {}); }
  uint32_t WhiteboardOp9() override { return Note(9, {}); }
  uint32_t WhiteboardOp10() override { return Note(10, {}); }
  uint32_t SetObserver(CAnnoAppObserver* o) override {
    {
      // The inner scope ends the lock before Note takes the same mutex. std::mutex is not
      // recursive, so holding it across that call would hang the thread.
      std::lock_guard<std::mutex> lock(log_->mutex);
      log_->observer = o;
    }
    return Note(11, {Word(o)});
  }
  uint32_t RemoveObserver() override {
    {
      // Released before Note for the same reason as in SetObserver.
      std::lock_guard<std::mutex> lock(log_->mutex);
      log_->observer = nullptr;
    }
    return Note(12, {});
  }
  uint32_t Start(const tagAnnoCreateRecord* r, uint32_t f) override { return Note(13, {Word(r), Word(f)}); }
  uint32_t Stop() override { return Note(14, {}); }
  uint32_t Hide() override { return Note(15, {}); }
  uint32_t Show() override { return Note(16, {}); }
  uint32_t SetWindowFlag(bool f) override { return Note(17, {Word(f)}); }
  // The opacity is the only float here and arrives in the last word as its bit pattern, so compare
  // it with Word(0.5f) and not with a number.
  uint32_t SetPageBackground(uint32_t c, uint32_t a, uint32_t b, float o) override {
    return Note(18, {Word(c), Word(a), Word(b), Word(o)});
  }
  uint32_t GetPageBackground(uint32_t* c, float* v) override { return Note(19, {Word(c), Word(v)}); }
  uint32_t SetCanvasFrame(const tagAnnoWindow* w) override { return Note(20, {Word(w)}); }
  uint32_t SetCanvasRect(const tagAnnoCanvasRect* r) override { return Note(21, {Word(r)}); }
  uint32_t Op22() override { return Note(22, {}); }
  uint32_t SetTool(uint32_t t, const tagAnnoRect* s, const tagAnnoToolFormat* f) override {
    return Note(23, {Word(t), Word(s), Word(f)});
  }
  uint32_t SetToolProperty(uint32_t t, const tagAnnoToolProperty* p) override { return Note(24, {Word(t), Word(p)}); }
  uint32_t GetToolFormat(uint32_t t, tagAnnoRect* s, tagAnnoToolFormat* f) override {
    return Note(25, {Word(t), Word(s), Word(f)});
  }
  uint32_t SelectTool(uint32_t t, uint32_t* v) override { return Note(26, {Word(t), Word(v)}); }
  uint32_t GetCurrentToolType(uint32_t* o) override { return Note(27, {Word(o)}); }
  uint32_t GetToolSubType(uint32_t t, uint32_t* o) override { return Note(28, {Word(t), Word(o)}); }
  uint32_t Undo() override { return Note(29, {}); }
  uint32_t Redo() override { return Note(30, {}); }
  uint32_t DocCommand56() override { return Note(31, {}); }
  uint32_t DocCommand55() override { return Note(32, {}); }
  uint32_t RemoveUserAnnoObj(uint32_t u, uint32_t x) override { return Note(33, {Word(u), Word(x)}); }
  uint32_t RemoveOthersAnnoObj(uint32_t u, uint32_t x) override { return Note(34, {Word(u), Word(x)}); }
  uint32_t RemoveAllAnnoObj() override { return Note(35, {}); }
  // Records the address and the length only. The content has to be checked while the sender's
  // buffer still exists; OnRtpData, by contrast, keeps a copy.
  uint32_t ReceiveData(const uint8_t* b, uint32_t n) override { return Note(36, {Word(b), Word(n)}); }
  uint32_t SetUserName(const wchar_t* n) override { return Note(37, {Word(n)}); }
  uint32_t GetUserName(std::wstring* o) override { return Note(38, {Word(o)}); }
  uint32_t BeginAnnotate(const tagAnnoCreateRecord* r, uint32_t* v) override { return Note(39, {Word(r), Word(v)}); }
  // As a real application: a second start takes effect in mode 1 once the views exist.
  bool BeginAnnotateTookEffect(const tagAnnoCreateRecord* r) const override {
    // Leaves no entry in the log. The lock is needed because a test may change has_views while the
    // engine asks.
    std::lock_guard<std::mutex> lock(log_->mutex);
    return r != nullptr && r->mode == 1 && log_->has_views;
  }
  uint32_t EndAnnotate() override { return Note(40, {}); }
  uint32_t Op41() override { return Note(41, {}); }
  uint32_t MarkCanvasPlaced(uint64_t a, uint64_t b) override { return Note(42, {a, b}); }
  uint32_t SetOptionBits(bool on) override { return Note(43, {Word(on)}); }
  // The name is copied because the caller's string may not outlive the call. A null name and an
  // empty one both give empty text.
  uint32_t SetAttendeeName(uint32_t u, const std::wstring* n) override {
    return Note(44, {Word(u)}, {}, n != nullptr ? *n : L"");
  }
  uint32_t RenderAnnotations(void* q, void* c) override { return Note(45, {Word(q), Word(c)}); }
  uint32_t AddPage() override { return Note(46, {}); }
  uint32_t RemovePage(uint32_t p) override { return Note(47, {Word(p)}); }
  uint32_t PrevPage() override { return Note(48, {}); }
  uint32_t NextPage() override { return Note(49, {}); }
  uint32_t GotoPage(uint32_t p) override { return Note(50, {Word(p)}); }
  uint32_t RenderPageImage(uint32_t n, uint32_t* id, uint32_t* c, void* ctx) override {
    return Note(51, {Word(n), Word(id), Word(c), Word(ctx)});
  }
  uint32_t RequestDraw() override { return Note(52, {}); }
  uint32_t SetUserId(uint32_t u) override { return Note(53, {Word(u)}); }
  // A null title is recorded as kind 0 with empty text, the same entry as a real title of kind 0
  // without text.
  uint32_t SetWindowTitle(const CAnnoTitleCopy* t) override {
    return Note(54, {Word(t != nullptr ? t->kind : 0u)}, {}, t != nullptr ? t->title : L"");
  }
  // Copies the whole fixed-size record, so a non-null pointer must have kShareRectRecordSize
  // readable bytes. Null leaves `bytes` empty, which tells it apart from any real record.
  uint32_t SetShareRect(const uint8_t* r) override {
    return Note(55, {}, r != nullptr ? std::vector<uint8_t>(r, r + kShareRectRecordSize) : std::vector<uint8_t>{});
  }
  uint32_t StartRtpCommunicator(CAnnoHostNotifySink* e, CAnnoRtpDecryptSink* d, CAnnoRtpPacketSink* p) override {
    return Note(56, {Word(e), Word(d), Word(p)});
  }
  uint32_t StopRtpCommunicator() override { return Note(57, {}); }
  uint32_t StartWhiteboard() override { return Note(58, {}); }
  uint32_t StopWhiteboard() override { return Note(59, {}); }
  uint32_t JoinDoc(const uint8_t* r) override { return Note(60, {Word(r)}); }
  uint32_t WhiteboardOp61(const uint8_t* r) override { return Note(61, {Word(r)}); }
  uint32_t LoadDoc() override { return Note(62, {}); }
  uint32_t OpenBridge(const tagAnnoBridgeWindow* w) override { return Note(63, {Word(w)}); }
  uint32_t WhiteboardOp64(void* p) override { return Note(64, {Word(p)}); }
  // Copies the packet, since its buffer may be reused after the call. With a null pointer the
  // length is still recorded as given, but `bytes` stays empty.
  uint32_t OnRtpData(const uint8_t* b, uint32_t n) override {
    return Note(65, {Word(b), Word(n)}, b != nullptr ? std::vector<uint8_t>(b, b + n) : std::vector<uint8_t>{});
  }
  uint32_t WhiteboardOp66(void* p) override { return Note(66, {Word(p)}); }
  uint32_t SetWhiteboardFlag(bool f) override { return Note(67, {Word(f)}); }
  uint32_t StartCapturer() override { return Note(68, {}); }
  uint32_t WhiteboardOp69() override { return Note(69, {}); }
  uint32_t OnAsyncResponse(void* r) override { return Note(70, {Word(r)}); }
  uint32_t SaveToFile(void* r) override { return Note(71, {Word(r)}); }
  uint32_t WhiteboardOp72(bool f) override { return Note(72, {Word(f)}); }
  uint32_t WhiteboardOp73(bool f) override { return Note(73, {Word(f)}); }
  uint32_t SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size) override {
    return Note(74, {type, Word(data), size});
  }
  uint32_t WhiteboardOp75(uint64_t first, uint64_t second) override { return Note(75, {first, second}); }
  uint32_t WhiteboardOp76(void* p) override { return Note(76, {Word(p)}); }
  uint32_t WhiteboardOp77(void* p) override { return Note(77, {Word(p)}); }
  uint32_t OnServerMessage(uint32_t c, const uint8_t* b, uint32_t n) override {
    return Note(78, {Word(c), Word(b), Word(n)});
  }
  // Returns nothing, so an entry for 79 in `results` has no effect.
  void WhiteboardOp79() override { Note(79, {}); }
  uint32_t Init(const tagAnnoCreateRecord* r, uint32_t f, uint32_t s, uint32_t t) override {
    return Note(80, {Word(r), Word(f), Word(s), Word(t)});
  }
  uint32_t Uninit() override { return Note(81, {}); }
  uint32_t ApplyCanvasFrame(const tagAnnoWindow* w) override { return Note(82, {Word(w)}); }
  uint32_t MakeCanvasFrame(const tagAnnoCanvasRect* r, tagAnnoWindow* o) override { return Note(83, {Word(r), Word(o)}); }
  uint32_t MapToolSubType(uint32_t n) override { return Note(84, {Word(n)}); }
  uint32_t IsAccessibilityTrusted(uint32_t* t) override { return Note(85, {Word(t)}); }
  uint32_t ReportStarted() override { return Note(86, {}); }
  uint32_t ReportCanvasWindow() override { return Note(87, {}); }
  uint32_t SendToServer(const uint8_t* b, uint32_t n, uint32_t f) override {
    return Note(kOpSendToServer, {Word(b), Word(n), Word(f)});
  }
  // Keeps the address and size of the frame, not its pixels.
  uint32_t PushCapturedFrame(const tagAnnoBufferRecord& frame) override {
    return Note(kOpPushCapturedFrame, {Word(frame.bytes), frame.size});
  }
  // This answer and StopSending are not recorded, so a test cannot find them in the log. Teardown
  // is never put off on account of this application.
  bool MayTearDownNow() const override { return true; }
  void StopSending() override {}

 private:
  // Appends the call and picks the answer under one lock, so entries from several threads never
  // interleave. Without an override the answer is 100 plus the number: SelectTool, 26, gives 126.
  // Callers must not hold the mutex already.
  uint32_t Note(int op, std::vector<uint64_t> args, std::vector<uint8_t> bytes = {},
                std::wstring text = {}) {
    std::lock_guard<std::mutex> lock(log_->mutex);
    // The thread is read here, in the call itself, so it is the one the engine used. The values
    // follow the field order of AppCall.
    log_->calls.push_back({op, std::move(args), port::rt::current_thread_id(), std::move(bytes),
                           std::move(text)});
    const auto answer = log_->results.find(op);
    return answer != log_->results.end() ? answer->second : 100 + static_cast<uint32_t>(op);
  }

  std::shared_ptr<Log> log_;
};

// Makes recording applications for the engine; the logs outlive the applications.
class RecordingAppFactory : public CAnnoAppFactory {
 public:
  // Each application gets a new log, so annotation_logs[i] belongs to the i-th one made, counted
  // from 0.
  std::unique_ptr<CAnnoAppBase> CreateAnnotationApp() override {
    annotation_logs.push_back(std::make_shared<RecordingApp::Log>());
    // A copy: later changes to annotation_results reach only applications made afterwards. To
    // change the answers of a living one, edit its log's own `results` under the mutex.
    annotation_logs.back()->results = annotation_results;
    annotation_logs.back()->has_views = annotation_has_views;
    return std::make_unique<RecordingApp>(annotation_logs.back());
  }
  std::unique_ptr<CAnnoWhiteboardApp> CreateWhiteboardApp(const CAnnoAppSettings& settings,
                                                          uint64_t thread) override {
    // Settings and thread are those of the latest call; a second whiteboard application overwrites
    // them. Its log starts with the default answers, as annotation_results is not applied here.
    whiteboard_settings = settings;
    whiteboard_thread = thread;
    whiteboard_logs.push_back(std::make_shared<RecordingApp::Log>());
    return std::make_unique<RecordingApp>(whiteboard_logs.back());
  }

  // Given to every annotation application made from now on.
  std::map<int, uint32_t> annotation_results;
  // With false, BeginAnnotateTookEffect answers false even for mode 1.
  bool annotation_has_views = true;
  std::vector<std::shared_ptr<RecordingApp::Log>> annotation_logs;
  std::vector<std::shared_ptr<RecordingApp::Log>> whiteboard_logs;
  CAnnoAppSettings whiteboard_settings;
  uint64_t whiteboard_thread = 0;
};

// The operation numbers a log saw, in order.
inline std::vector<int> Ops(const std::shared_ptr<RecordingApp::Log>& log) {
  std::lock_guard<std::mutex> lock(log->mutex);
  std::vector<int> ops;
  for (const AppCall& call : log->calls) ops.push_back(call.op);
  return ops;
}

// Returns a copy, made before the lock is released, so the test can inspect it while the engine
// goes on calling.
inline std::vector<AppCall> Calls(const std::shared_ptr<RecordingApp::Log>& log) {
  std::lock_guard<std::mutex> lock(log->mutex);
  return log->calls;
}

// Empties the calls only; the observer, the answers and has_views stay, so a test can drop the
// start-up calls and check just what follows.
inline void ClearCalls(const std::shared_ptr<RecordingApp::Log>& log) {
  std::lock_guard<std::mutex> lock(log->mutex);
  log->calls.clear();
}

}  // namespace anno_test
