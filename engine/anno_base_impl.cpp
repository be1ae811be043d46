// The host interface: one-to-one forwards to the active application, the capability query, the
// whiteboard life cycle, marshalling onto the worker and the sink relays. No exception leaves a
// host call: each body runs inside GuardHostCall.
#include "engine/anno_base_impl.h"

#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "engine/anno_app_factory.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_log.h"
#include "engine/bounded_copy.h"
#include "engine/live_engine_set.h"
#include "engine/worker_thread.h"
#include "port/rt/main_queue.h"
#include "port/rt/thread_id.h"
#include "render/anno_canvas_capturer.h"

namespace {

// The answer for a refused or failed call. An application can answer 1 as well, so the host cannot
// tell from the number alone which side refused.
constexpr uint32_t kFailed = 1;
// Byte offsets into the host's sink object, used by DecryptSink and PacketSink. They fix the
// layout the host has to supply: the second interface starts 8 bytes in and the third 16.
constexpr int kSecondInterfaceOffset = 8;
constexpr int kThirdInterfaceOffset = 16;

// Runs body and turns an exception into kFailed plus a log line naming the operation. Being
// noexcept, the function would end the process if anything escaped it, hence the catch-all after
// the std::exception case. Calls that hop to the main thread nest two guards: the inner one
// catches on the thread that runs the body, the outer one covers the hop itself.
template <typename Body>
uint32_t GuardHostCall(const char* operation, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    ANNO_LOG_ERROR("[AnnoBase::%s] failed: %s", operation, error.what());
  } catch (...) {
    ANNO_LOG_ERROR("[AnnoBase::%s] failed with an unknown error", operation);
  }
  return kFailed;
}

// Logs and answers kFailed, so a caller can write the null test as a single return. Many callers
// do this before entering GuardHostCall, on the host's own thread.
uint32_t RejectNull(const char* operation) {
  ANNO_LOG_WARNING("[AnnoBase::%s] null argument", operation);
  return kFailed;
}

}  // namespace

// ---- Marshalled calls -------------------------------------------------------------------------

CAnnoBaseImpl::CAnnoExecutionMsg::CAnnoExecutionMsg(CAnnoBaseImpl* engine, uint32_t code)
    : CAnnoMessage(engine->LiveKey(), engine->live_generation_), engine_(engine), code_(code) {}

// Gives back what CopyData took, whether or not the message ever ran, so a message dropped on the
// way does not shrink the worker's budget for good. A zero charge means nothing was reserved, as
// with Hide and Show messages, which do not call CopyData.
CAnnoBaseImpl::CAnnoExecutionMsg::~CAnnoExecutionMsg() {
  delete[] buffer_;
  if (queue_charge_ != 0) ReturnWorkerQueueBytes(queue_charge_);
}

// Takes a private copy of the bytes, because the host's buffer need not outlive the call that
// posts the message. A null pointer or a zero length counts as no data and still succeeds. After
// false the message must be discarded; its destructor returns any charge already made.
bool CAnnoBaseImpl::CAnnoExecutionMsg::CopyData(const uint8_t* bytes, uint32_t length) {
  if (queue_charge_ != 0) return false;  // data is taken once
  const bool has_data = bytes != nullptr && length != 0;
  if (has_data && length > kMaxBoundedCopy) return false;
  // The message's own size counts too, so that even empty messages cannot pile up without bound.
  const size_t charge = sizeof(*this) + (has_data ? length : 0);
  // Reserved before the allocation, so a full queue refuses the data without first using memory
  // for it. For 100 bytes the charge is sizeof(*this) + 100.
  if (!ReserveWorkerQueueBytes(charge)) return false;
  // Recorded before the new below: if that throws, the destructor still finds the charge and
  // returns it.
  queue_charge_ = charge;
  if (!has_data) return true;  // the application then receives (none, 0)
  // The unique_ptr owns the array until the copy has succeeded; buffer_ takes over only then, and
  // the destructor frees it with delete[].
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length]);
  if (CopyBounded(copy.get(), length, bytes, length) != 0) return false;
  buffer_ = copy.release();
  length_ = length;
  return true;
}

// The worker's half of Marshal. The applications' answers are dropped here, since the host call
// that posted the message has already returned.
void CAnnoBaseImpl::CAnnoExecutionMsg::Execute() {
  // The active application is the one at the time the message runs.
  CAnnoAppBase* active = engine_->active_;
  switch (code_) {
    case kMarshalHide:
    case kMarshalShow:
      // Whichever of the two the host asked for last.
      switch (engine_->TakePendingVisibility()) {
        case kMarshalHide:
          if (active != nullptr) active->Hide();
          break;
        case kMarshalShow:
          if (active != nullptr) active->Show();
          break;
        default:
          break;
      }
      break;
    case kMarshalWhiteboardData:
      // Bytes queued while the whiteboard was active are dropped if another application, or none,
      // is active by now. active_is_whiteboard_ is set along with active_ in SetActive.
      if (active != nullptr && engine_->active_is_whiteboard_) active->OnRtpData(buffer_, length_);
      break;
    default:
      break;
  }
}

// Runs the call at once when there is no worker or the caller already is the worker, and otherwise
// posts it. The answer therefore has two meanings: run directly, it is the application's own;
// posted, 0 says that the request was accepted, not that it was carried out.
uint32_t CAnnoBaseImpl::Marshal(uint32_t code, const uint8_t* bytes, uint32_t length) {
  tkb::thread_wrapper_t* worker = EngineWorker();
  if (worker == nullptr || worker->get_tid() == tkb::thread_base_t::get_cur_tid()) {
    return RunMarshalled(code, bytes, length);
  }
  if (code == kMarshalHide || code == kMarshalShow) return PostVisibility(*worker, code);
  if (code == kMarshalWhiteboardData) return PostWhiteboardData(bytes, length);
  // A code without a posting routine is refused, as RunMarshalled refuses an unknown one. A new
  // code needs a branch here, in RunMarshalled and in CAnnoExecutionMsg::Execute.
  return kFailed;
}

// Copies the bytes into a message for the worker. The checks go from cheap to costly: existence,
// size, then reservation and copy. Existence is enough at this point; whether the whiteboard is
// also the active application is decided when the message runs.
uint32_t CAnnoBaseImpl::PostWhiteboardData(const uint8_t* bytes, uint32_t length) {
  if (!whiteboard_exists_.load()) {
    // Nothing could take the bytes when the message runs, so they are not even copied.
    ANNO_LOG_INFO("[CAnnoBaseImpl::Marshal] no whiteboard application: %u bytes refused", length);
    return kFailed;
  }
  // CopyData applies the same limit, but testing it here lets the log name the refused length and
  // avoids building a message for nothing.
  if (bytes != nullptr && length > kMaxBoundedCopy) {
    ANNO_LOG_ERROR("[CAnnoBaseImpl::Marshal] refused to copy %u bytes of whiteboard data",
                   length);
    return kFailed;
  }
  auto message = std::make_unique<CAnnoExecutionMsg>(this, kMarshalWhiteboardData);
  // Refused only when the worker's queue is full, which the queue's bound reports itself.
  if (!message->CopyData(bytes, length)) return kFailed;
  tkb::thread_wrapper_t* worker = EngineWorker();
  // The worker is looked up again after the copy. If it has gone, the unique_ptr destroys the
  // message, which returns its queue charge, and the host is still told 0.
  if (worker == nullptr) return 0;
  worker->post_msg(message.release(), nullptr);
  return 0;
}

// Keeps at most one visibility message waiting and lets later requests overwrite its target. Hide,
// Show, Hide in quick succession post one message: the first call stores and posts, the other two
// only replace pending_visibility_, and the worker then hides once.
uint32_t CAnnoBaseImpl::PostVisibility(tkb::thread_wrapper_t& worker, uint32_t code) {
  {
    // The lock ends with this block, before post_msg. The worker needs the same mutex in
    // TakePendingVisibility and so need not wait for the posting to finish.
    std::lock_guard<std::mutex> lock(visibility_mutex_);
    const bool queued = pending_visibility_ != 0;
    pending_visibility_ = code;
    if (queued) return 0;  // the message already queued applies the request just stored
  }
  if (worker.post_msg(new CAnnoExecutionMsg(this, code), nullptr) != 0) {
    std::lock_guard<std::mutex> lock(visibility_mutex_);
    // Without this reset, pending_visibility_ would go on claiming that a message is queued, and
    // every later Hide or Show would be stored and never applied.
    pending_visibility_ = 0;  // the worker took nothing: the next request posts again
  }
  return 0;
}

// Reads and clears in one locked step, before the request is applied. A Hide or Show that arrives
// while the application is still acting on the previous one finds 0 here and posts a new message,
// so it is not lost.
uint32_t CAnnoBaseImpl::TakePendingVisibility() {
  std::lock_guard<std::mutex> lock(visibility_mutex_);
  return std::exchange(pending_visibility_, 0);
}

// The direct counterpart of CAnnoExecutionMsg::Execute. It hands the caller's bytes on without a
// copy, leaves pending_visibility_ alone and returns the application's answer, or kFailed when no
// suitable application is active.
uint32_t CAnnoBaseImpl::RunMarshalled(uint32_t code, const uint8_t* bytes, uint32_t length) {
  switch (code) {
    case kMarshalHide:
      return active_ != nullptr ? active_->Hide() : kFailed;
    case kMarshalShow:
      return active_ != nullptr ? active_->Show() : kFailed;
    case kMarshalWhiteboardData:
      return WhiteboardActive() ? whiteboard_->OnRtpData(bytes, length) : kFailed;
    default:
      return kFailed;
  }
}

// ---- Helpers ----------------------------------------------------------------------------------

template <typename Call>
uint32_t CAnnoBaseImpl::ForwardToActive(const char* operation, Call&& call) {
  // What the applications build and change is drawn by the main thread: they run there.
  return GuardHostCall(operation, [&]() -> uint32_t {
    // The bodies capture by reference, the host's arguments included, so this relies on
    // AnnoCallOnMainThread returning only once the body has run.
    return AnnoCallOnMainThread(operation, [&] {
      return GuardHostCall(operation, [&]() -> uint32_t {
        // Tested inside the main-thread body, not before the hop: the application that counts is
        // the one active when the body runs, and it may have changed since the host made the call.
        if (active_ == nullptr) return kFailed;
        return call(*active_);
      });
    });
  });
}

// Like ForwardToActive, but for operations that only the whiteboard application has. Existing is
// not enough, it must also be the active application; otherwise the host gets kFailed and call
// does not run.
template <typename Call>
uint32_t CAnnoBaseImpl::ForwardToWhiteboard(const char* operation, Call&& call) {
  // The whiteboard's state belongs to the main thread, as the annotation applications' does.
  return GuardHostCall(operation, [&]() -> uint32_t {
    return AnnoCallOnMainThread(operation, [&] {
      return GuardHostCall(operation, [&]() -> uint32_t {
        if (!WhiteboardActive()) return kFailed;
        return call(*whiteboard_);
      });
    });
  });
}

// A whiteboard can exist without being active: StartAnnotation, for instance, makes first_ active
// and leaves whiteboard_ in place. Whiteboard forwards then fail until StartWhiteboard makes it
// active again.
bool CAnnoBaseImpl::WhiteboardActive() const {
  return whiteboard_ != nullptr && active_ == whiteboard_.get();
}

// The one place that changes active_, keeping active_is_whiteboard_ and push_app_ in step with it.
// The order is the live-engine mutex first, then push_mutex_; code that needs both must take them
// the same way round. Waiting for push_mutex_ also means that a frame being pushed is finished
// before push_app_ changes, which RetireWhiteboard depends on before it destroys the whiteboard.
void CAnnoBaseImpl::SetActive(CAnnoAppBase* app) {
  std::lock_guard<std::recursive_mutex> lock(LiveEngineMutex());
  active_ = app;
  active_is_whiteboard_ = app != nullptr && app == whiteboard_.get();
  std::lock_guard<std::mutex> push_lock(push_mutex_);
  push_app_ = active_is_whiteboard_ ? whiteboard_.get() : nullptr;
}

// Compares addresses without following the pointer, so it can be asked about an application that
// may already have been destroyed. The null test is needed because an empty slot's get() is null
// too and would match.
bool CAnnoBaseImpl::IsOwnedApp(const CAnnoAppBase* app) const {
  return app != nullptr &&
         (app == first_.get() || app == second_.get() || app == whiteboard_.get());
}

// Puts nothing in the application's place: after the active one stops, active_ is null even if
// another application still exists, and the host's forwards answer kFailed until something is
// started.
void CAnnoBaseImpl::ClearActiveIf(const CAnnoAppBase* app) {
  // Stopping one application leaves another active application active.
  if (active_ == app) SetActive(nullptr);
}

// Creates the slot's application on first use and attaches its link to this engine exactly then. A
// slot that is still filled is reused, so a repeated start talks to the same object.
// StopAnnotation empties first_, so the start after it builds a new one.
CAnnoAppBase* CAnnoBaseImpl::AttachNewAnnotationApp(std::unique_ptr<CAnnoAppBase>& slot) {
  if (slot == nullptr) {
    slot = AnnoAppFactory().CreateAnnotationApp();
    app_links_.Attach(*slot, this);
  }
  return slot.get();
}

CAnnoRtpDecryptSink* CAnnoBaseImpl::DecryptSink() const {
  // Null has to be kept apart: adding the offset to a null sink would give address 8, which the
  // whiteboard's communicator could not tell from a real interface.
  if (sink_ == nullptr) return nullptr;
  // The host's three interfaces lie one after another in its sink object.
  return reinterpret_cast<CAnnoRtpDecryptSink*>(reinterpret_cast<char*>(sink_) +
                                                kSecondInterfaceOffset);
}

// Same rule as DecryptSink, with the third interface 16 bytes in. The offset is in bytes, hence
// the step through char*.
CAnnoRtpPacketSink* CAnnoBaseImpl::PacketSink() const {
  if (sink_ == nullptr) return nullptr;
  return reinterpret_cast<CAnnoRtpPacketSink*>(reinterpret_cast<char*>(sink_) +
                                               kThirdInterfaceOffset);
}

// ---- Reference count --------------------------------------------------------------------------

uint32_t CAnnoBaseImpl::Release() {
  // The last release may end the engine, so from here on only the local value is used.
  const uint32_t remaining = ReleaseRef();
  // The host sees the low 16 bits of the count: 3 stays 3, while 0x10001 would be reported as 1.
  return remaining & 0xFFFF;
}

// ---- Annotation applications ------------------------------------------------------------------

uint32_t CAnnoBaseImpl::StartAnnotation(const tagAnnoCreateRecord* record, uint32_t flags) {
  if (record == nullptr) return RejectNull("StartAnnotation");
  return GuardHostCall("StartAnnotation", [&] {
    return AnnoCallOnMainThread("StartAnnotation", [&] {
      return GuardHostCall("StartAnnotation", [&]() -> uint32_t {
        CAnnoAppBase* app = AttachNewAnnotationApp(first_);
        // Made active before Start, so that calls the host makes in answer to the start's
        // notifications find this application. It stays active whatever Start answers; only
        // BeginAnnotate puts an earlier application back.
        SetActive(app);
        return app->Start(record, flags);
      });
    });
  });
}

// Stopping when nothing was started counts as success here, whereas EndAnnotate and StopWhiteboard
// answer kFailed in that case.
uint32_t CAnnoBaseImpl::StopAnnotation() {
  return GuardHostCall("StopAnnotation", [&]() -> uint32_t {
    if (first_ == nullptr) return 0;
    // Has to come before the move below, which empties first_; from this point calls through
    // active_ no longer reach the application being stopped.
    ClearActiveIf(first_.get());
    // Torn down on the main thread, and never under the host's own sink call.
    return app_links_.Stop(std::move(first_));
  });
}

// With a worker running and the caller on another thread, 0 means that the request is stored. A
// ShowAnnotation that follows before the worker gets to it replaces it.
uint32_t CAnnoBaseImpl::HideAnnotation() {
  return GuardHostCall("HideAnnotation", [&] { return Marshal(kMarshalHide, nullptr, 0); });
}

uint32_t CAnnoBaseImpl::ShowAnnotation() {
  return GuardHostCall("ShowAnnotation", [&] { return Marshal(kMarshalShow, nullptr, 0); });
}

uint32_t CAnnoBaseImpl::BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) {
  return GuardHostCall("BeginAnnotate", [&]() -> uint32_t {
    if (record == nullptr) return RejectNull("BeginAnnotate");
    // Remembered as a bare address, because the host may stop this application from inside a
    // notification of the start. It is checked with IsOwnedApp before being made active again.
    CAnnoAppBase* const before = active_;
    CAnnoAppBase* app = AttachNewAnnotationApp(second_);
    // Active while it starts, so that what the host does on its notifications reaches it.
    SetActive(app);
    // A local weak reference to a member of the engine. Once the engine is gone it reads as
    // expired, and testing it touches no engine memory, which is what makes the check after
    // BeginAnnotate possible.
    const std::weak_ptr<const bool> alive = lifetime_;
    const uint32_t result = app->BeginAnnotate(record, value);
    // The host may have released the engine from inside a notification of the start.
    if (alive.expired()) return result;
    // The answer ORs every step, so 1 may come from a step that did not stop the start: only a
    // start refused outright leaves the running application in charge (unless the host ended
    // that one meanwhile).
    if (active_ == app && !app->BeginAnnotateTookEffect(record)) {
      // With first_ active and the new start refused, first_ becomes active again; if the host
      // called StopAnnotation meanwhile, IsOwnedApp fails and nothing is active. If second_ was
      // already the active one, before and app are the same and it simply stays. The condition on
      // active_ leaves alone any other application the host made active during the start.
      SetActive(IsOwnedApp(before) ? before : nullptr);
    }
    return result;
  });
}

// Ends the session but keeps the object in second_, unlike StopAnnotation, which gives its
// application up. The next BeginAnnotate reuses it, and DestroyApplications disposes of it.
uint32_t CAnnoBaseImpl::EndAnnotate() {
  return GuardHostCall("EndAnnotate", [&]() -> uint32_t {
    if (second_ == nullptr) return kFailed;
    // Cleared first, so calls the host makes while the session is ending do not land in the
    // application that is ending it.
    ClearActiveIf(second_.get());
    return second_->EndAnnotate();
  });
}

// Goes to second_ whether or not it is the active application, and runs on the caller's thread, as
// SetWindowTitle does. Its 0 only says that there was an application to tell.
uint32_t CAnnoBaseImpl::MarkCanvasPlaced(uint64_t a, uint64_t b) {
  return GuardHostCall("MarkCanvasPlaced", [&]() -> uint32_t {
    if (second_ == nullptr) return kFailed;
    second_->MarkCanvasPlaced(a, b);
    return 0;
  });
}

uint32_t CAnnoBaseImpl::SetWindowTitle(const tagAnnoTitle* title) {
  return GuardHostCall("SetWindowTitle", [&]() -> uint32_t {
    if (title == nullptr) return RejectNull("SetWindowTitle");
    // The application gets a copy that lasts for this call, not the host's record. A title record
    // with a null text still passes its kind on and leaves the copy's text at its default.
    CAnnoTitleCopy copy;
    copy.kind = title->kind;
    if (title->title != nullptr) copy.title = title->title;
    return second_ != nullptr ? second_->SetWindowTitle(&copy) : kFailed;
  });
}

// ---- One-to-one forwards to the active application ----------------------------------------------

uint32_t CAnnoBaseImpl::SetUserName(const wchar_t* name) {
  // A null name is passed on and not refused, unlike in SetAttendeeName, where a string is built
  // from it.
  return ForwardToActive("SetUserName", [&](CAnnoAppBase& app) { return app.SetUserName(name); });
}

uint32_t CAnnoBaseImpl::SetWindowFlag(bool flag) {
  return ForwardToActive("SetWindowFlag", [&](CAnnoAppBase& app) { return app.SetWindowFlag(flag); });
}

uint32_t CAnnoBaseImpl::SetPageBackground(uint32_t color, uint32_t a, uint32_t b, float opacity) {
  return ForwardToActive("SetPageBackground", [&](CAnnoAppBase& app) {
    return app.SetPageBackground(color, a, b, opacity);
  });
}

uint32_t CAnnoBaseImpl::GetPageBackground(uint32_t* color, float* value) {
  // Both results are required: without this test the application could be given one valid and one
  // null place to write to.
  if (color == nullptr || value == nullptr) return RejectNull("GetPageBackground");
  return ForwardToActive("GetPageBackground",
                         [&](CAnnoAppBase& app) { return app.GetPageBackground(color, value); });
}

uint32_t CAnnoBaseImpl::SetCanvasFrame(const tagAnnoWindow* frame) {
  if (frame == nullptr) return RejectNull("SetCanvasFrame");
  return ForwardToActive("SetCanvasFrame", [&](CAnnoAppBase& app) { return app.SetCanvasFrame(frame); });
}

uint32_t CAnnoBaseImpl::OpenBridge(const tagAnnoBridgeWindow* window) {
  if (window == nullptr) return RejectNull("OpenBridge");
  return ForwardToActive("OpenBridge", [&](CAnnoAppBase& app) { return app.OpenBridge(window); });
}

uint32_t CAnnoBaseImpl::SetCanvasRect(const tagAnnoCanvasRect* rect) {
  if (rect == nullptr) return RejectNull("SetCanvasRect");
  return ForwardToActive("SetCanvasRect", [&](CAnnoAppBase& app) { return app.SetCanvasRect(rect); });
}

uint32_t CAnnoBaseImpl::SetTool(uint32_t tool_type, const tagAnnoRect* size,
                                const tagAnnoToolFormat* format) {
  // Only format is required; size may be null and is passed on as it is. GetToolFormat treats its
  // two pointers the same way.
  if (format == nullptr) return RejectNull("SetTool");
  return ForwardToActive("SetTool",
                         [&](CAnnoAppBase& app) { return app.SetTool(tool_type, size, format); });
}

uint32_t CAnnoBaseImpl::GetToolFormat(uint32_t tool_type, tagAnnoRect* size,
                                      tagAnnoToolFormat* format) {
  if (format == nullptr) return RejectNull("GetToolFormat");
  return ForwardToActive("GetToolFormat",
                         [&](CAnnoAppBase& app) { return app.GetToolFormat(tool_type, size, format); });
}

uint32_t CAnnoBaseImpl::Forward22() {
  return ForwardToActive("Forward22", [&](CAnnoAppBase& app) { return app.Op22(); });
}

uint32_t CAnnoBaseImpl::SelectTool(uint32_t tool_type, uint32_t* value) {
  return ForwardToActive("SelectTool", [&](CAnnoAppBase& app) { return app.SelectTool(tool_type, value); });
}

uint32_t CAnnoBaseImpl::GetCurrentToolType(uint32_t* out) {
  if (out == nullptr) return RejectNull("GetCurrentToolType");
  return ForwardToActive("GetCurrentToolType", [&](CAnnoAppBase& app) { return app.GetCurrentToolType(out); });
}

uint32_t CAnnoBaseImpl::GetToolSubType(uint32_t tool_type, uint32_t* out) {
  if (out == nullptr) return RejectNull("GetToolSubType");
  return ForwardToActive("GetToolSubType",
                         [&](CAnnoAppBase& app) { return app.GetToolSubType(tool_type, out); });
}

uint32_t CAnnoBaseImpl::Undo() {
  return ForwardToActive("Undo", [&](CAnnoAppBase& app) { return app.Undo(); });
}

uint32_t CAnnoBaseImpl::Redo() {
  return ForwardToActive("Redo", [&](CAnnoAppBase& app) { return app.Redo(); });
}

uint32_t CAnnoBaseImpl::RemoveUserAnnoObj(uint32_t user_id, uint32_t reserved) {
  return ForwardToActive("RemoveUserAnnoObj",
                         [&](CAnnoAppBase& app) { return app.RemoveUserAnnoObj(user_id, reserved); });
}

uint32_t CAnnoBaseImpl::RemoveOthersAnnoObj(uint32_t user_id, uint32_t reserved) {
  return ForwardToActive("RemoveOthersAnnoObj",
                         [&](CAnnoAppBase& app) { return app.RemoveOthersAnnoObj(user_id, reserved); });
}

uint32_t CAnnoBaseImpl::RemoveAllAnnoObj() {
  return ForwardToActive("RemoveAllAnnoObj", [&](CAnnoAppBase& app) { return app.RemoveAllAnnoObj(); });
}

uint32_t CAnnoBaseImpl::ReceiveData(const uint8_t* bytes, uint32_t length) {
  // A null pointer with length 0 is allowed as an empty delivery; null with any other length is
  // refused, because there would be nothing to read.
  if (bytes == nullptr && length != 0) return RejectNull("ReceiveData");
  // Runs on the caller's thread: a host's network thread may hand bytes over while the main
  // thread runs (the received queue is locked).
  return GuardHostCall("ReceiveData", [&]() -> uint32_t {
    if (active_ == nullptr) return kFailed;
    return active_->ReceiveData(bytes, length);
  });
}

uint32_t CAnnoBaseImpl::Forward41() {
  return ForwardToActive("Forward41", [&](CAnnoAppBase& app) { return app.Op41(); });
}

uint32_t CAnnoBaseImpl::RenderAnnotations(void* request, void* context) {
  if (request == nullptr) return RejectNull("RenderAnnotations");
  return ForwardToActive("RenderAnnotations",
                         [&](CAnnoAppBase& app) { return app.RenderAnnotations(request, context); });
}

uint32_t CAnnoBaseImpl::SetOptionBits(bool on) {
  return ForwardToActive("SetOptionBits", [&](CAnnoAppBase& app) { return app.SetOptionBits(on); });
}

uint32_t CAnnoBaseImpl::SetAttendeeName(uint32_t user_id, const wchar_t* name) {
  if (name == nullptr) return RejectNull("SetAttendeeName");
  return ForwardToActive("SetAttendeeName", [&](CAnnoAppBase& app) {
    // The application takes a pointer to a std::wstring, so one is built from the host's
    // characters. It lives only until the lambda returns.
    const std::wstring copy(name);
    return app.SetAttendeeName(user_id, &copy);
  });
}

uint32_t CAnnoBaseImpl::AddPage() {
  return ForwardToActive("AddPage", [&](CAnnoAppBase& app) { return app.AddPage(); });
}

uint32_t CAnnoBaseImpl::RemovePage(uint32_t page) {
  return ForwardToActive("RemovePage", [&](CAnnoAppBase& app) { return app.RemovePage(page); });
}

uint32_t CAnnoBaseImpl::PrevPage() {
  return ForwardToActive("PrevPage", [&](CAnnoAppBase& app) { return app.PrevPage(); });
}

uint32_t CAnnoBaseImpl::NextPage() {
  return ForwardToActive("NextPage", [&](CAnnoAppBase& app) { return app.NextPage(); });
}

uint32_t CAnnoBaseImpl::GotoPage(uint32_t page) {
  return ForwardToActive("GotoPage", [&](CAnnoAppBase& app) { return app.GotoPage(page); });
}

uint32_t CAnnoBaseImpl::RenderPageImage(uint32_t page_number, void* context, uint32_t* page_id,
                                        uint32_t* color) {
  if (page_id == nullptr || color == nullptr) return RejectNull("RenderPageImage");
  // The host's second argument, the context, goes last.
  return ForwardToActive("RenderPageImage", [&](CAnnoAppBase& app) {
    return app.RenderPageImage(page_number, page_id, color, context);
  });
}

uint32_t CAnnoBaseImpl::RequestDraw() {
  return ForwardToActive("RequestDraw", [&](CAnnoAppBase& app) { return app.RequestDraw(); });
}

uint32_t CAnnoBaseImpl::SetUserId(uint32_t user_id) {
  return ForwardToActive("SetUserId", [&](CAnnoAppBase& app) { return app.SetUserId(user_id); });
}

uint32_t CAnnoBaseImpl::SetWhiteboardFlag(bool flag) {
  return ForwardToActive("SetWhiteboardFlag", [&](CAnnoAppBase& app) { return app.SetWhiteboardFlag(flag); });
}

uint32_t CAnnoBaseImpl::SetShareRect(const void* record48) {
  if (record48 == nullptr) return RejectNull("SetShareRect");
  return ForwardToActive("SetShareRect", [&](CAnnoAppBase& app) {
    // Exactly kShareRectRecordSize bytes are read, so the host's record must be at least that long
    // and must stay valid until this call returns. The application works on the local copy, whose
    // address is good only during SetShareRect.
    uint8_t copy[kShareRectRecordSize];
    std::memcpy(copy, record48, sizeof copy);
    return app.SetShareRect(copy);
  });
}

uint32_t CAnnoBaseImpl::WhiteboardOp64(void* pointer) {
  if (pointer == nullptr) return RejectNull("WhiteboardOp64");
  return ForwardToActive("WhiteboardOp64", [&](CAnnoAppBase& app) { return app.WhiteboardOp64(pointer); });
}

// ---- Sink -------------------------------------------------------------------------------------

// The relays read the sink on the main thread: it changes there too.
uint32_t CAnnoBaseImpl::SetSink(AnnoHostSink* sink) {
  return GuardHostCall("SetSink", [&] {
    return AnnoCallOnMainThread("SetSink", [&] {
      // The engine keeps the host's pointer without owning it. A whiteboard communicator that is
      // already started got its sink pointers in StartWhiteboardHere and is not told of the new
      // one here.
      sink_ = sink;
      return 0u;
    });
  });
}

uint32_t CAnnoBaseImpl::ClearSink() {
  return GuardHostCall("ClearSink", [&] {
    return AnnoCallOnMainThread("ClearSink", [&] {
      return GuardHostCall("ClearSink", [&]() -> uint32_t {
        // The communicator was handed pointers into the sink when it started, so capture and
        // communicator stop before the sink is let go. This happens for any existing whiteboard,
        // active or not; the application itself remains, and StartWhiteboard can start its
        // communicator again.
        if (whiteboard_ != nullptr) {
          whiteboard_->WhiteboardOp69();
          whiteboard_->StopRtpCommunicator();
        }
        sink_ = nullptr;
        return 0;
      });
    });
  });
}

uint32_t CAnnoBaseImpl::QueryCapability(uint64_t version, uint32_t kind, uint32_t,
                                        tagAnnoCapabilityQuery* query, void* p) {
  if (query == nullptr || p == nullptr) return RejectNull("QueryCapability");
  // The answer travels in query->answer, while the return value is 0 for every non-null query.
  // Kind 1 always gets 0, kind 0 is looked up in the table, and any other kind leaves
  // query->answer as the host set it.
  if (kind == 1) {
    query->answer = 0;
  } else if (kind == 0) {
    // The range test guards the index used on the next line. sizeof counts bytes, so it equals the
    // number of entries only as long as each entry is one byte. A version below
    // kMinCapabilityVersion gets 0 for every feature.
    const bool known = version >= kMinCapabilityVersion && query->feature < sizeof kCapabilityTable;
    query->answer = known ? kCapabilityTable[query->feature] : 0;
  }
  return 0;
}

// ---- Whiteboard application -----------------------------------------------------------------

uint32_t CAnnoBaseImpl::ReceiveWhiteboardData(const uint8_t* bytes, uint32_t length) {
  // Takes the worker's route through Marshal, not the main-thread route of the other whiteboard
  // calls. When posted, 0 means that the bytes were queued; if the whiteboard stops being active
  // before the message runs, they are dropped without word to the host.
  return GuardHostCall("ReceiveWhiteboardData",
                       [&] { return Marshal(kMarshalWhiteboardData, bytes, length); });
}

uint32_t CAnnoBaseImpl::StartWhiteboard(const tagAnnoCreateRecord* record, uint32_t* flags) {
  if (record == nullptr) return RejectNull("StartWhiteboard");
  return GuardHostCall("StartWhiteboard", [&] {
    return AnnoCallOnMainThread("StartWhiteboard", [&] {
      return GuardHostCall("StartWhiteboard", [&] { return StartWhiteboardHere(*record, flags); });
    });
  });
}

// The main-thread part of StartWhiteboard. The record fills the settings only when the application
// is created: a second start with a whiteboard still in place reuses it, and the new record's
// user, name and flags are not applied.
uint32_t CAnnoBaseImpl::StartWhiteboardHere(const tagAnnoCreateRecord& record, uint32_t* flags) {
  // The mode must be 2, kAnnoModeWhiteboard, and user id 0 is refused. This comes before anything
  // is created or made active, so a refused record leaves the running application as it was.
  if (record.mode != kAnnoModeWhiteboard || record.user_id == 0) return kFailed;
  if (whiteboard_ == nullptr) {
    CAnnoAppSettings settings;
    // An input despite being a pointer: it is read once, and a null one counts as 0.
    settings.third_word = flags != nullptr ? *flags : 0;
    settings.mode = record.mode;
    settings.sharer = record.sharer;
    settings.user_id = record.user_id;
    // Must follow the assignment of sharer, which decides the default name: a record with a null
    // name and sharer 0 yields "Attendee", and any other sharer value yields "Sharer".
    SetSessionUserName(settings, record.user_name);
    settings.host_value = record.host_value;
    settings.host_short = record.host_short;
    whiteboard_ = AnnoAppFactory().CreateWhiteboardApp(settings, port::rt::current_thread_id());
    // whiteboard_ is still null here and nothing else has changed, so a later start tries the
    // factory again.
    if (whiteboard_ == nullptr) {
      ANNO_LOG_WARNING("[CAnnoBaseImpl::StartWhiteboard] no whiteboard application available");
      return kFailed;
    }
    whiteboard_->SetObserver(this);
    // Opens PostWhiteboardData to other threads, so it is set only after the application exists
    // and reports to this engine. RetireWhiteboard clears it before taking the application away.
    whiteboard_exists_.store(true);
  }
  SetActive(whiteboard_.get());
  // A statement of its own, because the operands of | have no fixed order and the communicator has
  // to start before the whiteboard. The second step runs even if the first failed, and the host
  // gets 0 only when both answered 0.
  const uint32_t rtp = whiteboard_->StartRtpCommunicator(sink_, DecryptSink(), PacketSink());
  return rtp | whiteboard_->StartWhiteboard();
}

uint32_t CAnnoBaseImpl::StopWhiteboard() {
  return GuardHostCall("StopWhiteboard", [&] {
    return AnnoCallOnMainThread("StopWhiteboard", [&] {
      return GuardHostCall("StopWhiteboard", [&]() -> uint32_t {
        if (whiteboard_ == nullptr) return kFailed;
        RetireWhiteboard(/*engine_going=*/false);
        return 0;
      });
    });
  });
}

namespace {

// The engine's stop of the whiteboard, in its order: capture, leave, the application's own
// stop, then the communicator.
void StopWhiteboardApp(CAnnoWhiteboardApp& app) {
  app.WhiteboardOp69();
  // JoinWhiteboardDoc passes the join record to this same operation; the null record is the leave
  // step.
  app.WhiteboardOp61(nullptr);
  app.StopWhiteboard();
  app.StopRtpCommunicator();
  // Comes last, so that what the application reports during the steps above still reaches the
  // engine. When the teardown was put off by RetireWhiteboard, the observer has already been
  // removed and this repeats it.
  app.RemoveObserver();
}

// The engine's own teardown order differs: the communicator stops first.
void DisposeWhiteboardApp(CAnnoWhiteboardApp& app) {
  app.WhiteboardOp69();
  app.StopRtpCommunicator();
  app.WhiteboardOp61(nullptr);
  app.StopWhiteboard();
  app.RemoveObserver();
}

}  // namespace

// Takes the whiteboard out of the engine and tears it down now or later. whiteboard_ must not be
// null; both callers check that. engine_going selects the order of the teardown steps.
void CAnnoBaseImpl::RetireWhiteboard(bool engine_going) {
  // Comes first so that push_app_ is null and any push in progress has finished before the
  // application is touched. It must also precede the move, which leaves whiteboard_ null and the
  // comparison without a match.
  ClearActiveIf(whiteboard_.get());
  whiteboard_exists_.store(false);
  std::unique_ptr<CAnnoWhiteboardApp> app = std::move(whiteboard_);
  const auto tear_down = engine_going ? DisposeWhiteboardApp : StopWhiteboardApp;
  // Both conditions matter: the application must not be busy itself, and no call into the host's
  // sink may be under way, since either would return into an object already destroyed. In this
  // branch the local unique_ptr destroys the application on return.
  if (app->MayTearDownNow() && !AnnoInsideSinkCall()) {
    tear_down(*app);
    return;
  }
  // A tick or a call into the host is under way below on this stack (the host stopped the
  // whiteboard from inside it): the application goes quiet now and is torn down once that call
  // has returned. The engine may be gone by then, so nothing of its teardown reaches it.
  app->StopSending();
  app->RemoveObserver();
  // A lambda that owned the unique_ptr itself could not be copied; the shared_ptr around it makes
  // the posted task copyable while there is still one owner. The task captures no engine pointer,
  // so it can run after the engine has gone.
  auto held = std::make_shared<std::unique_ptr<CAnnoWhiteboardApp>>(std::move(app));
  port::rt::MainQueue::instance().post([held, tear_down] {
    tear_down(**held);
    // Destroys the application right after its teardown, on the main queue, and not whenever the
    // last copy of the task happens to be released.
    held->reset();
  });
}

uint32_t CAnnoBaseImpl::WhiteboardOp66(void* pointer) {
  if (pointer == nullptr) return RejectNull("WhiteboardOp66");
  return ForwardToWhiteboard("WhiteboardOp66", [&](CAnnoWhiteboardApp& app) { return app.WhiteboardOp66(pointer); });
}

uint32_t CAnnoBaseImpl::JoinWhiteboardDoc(const uint8_t* join_record) {
  if (join_record == nullptr) return RejectNull("JoinWhiteboardDoc");
  return ForwardToWhiteboard("JoinWhiteboardDoc", [&](CAnnoWhiteboardApp& app) {
    // The record goes to WhiteboardOp61 first, then the optional load, then the join, and only the
    // join's answer reaches the host. The record must be long enough to hold the byte at
    // kJoinRecordLoadFlagOffset.
    app.WhiteboardOp61(join_record);
    if (join_record[kJoinRecordLoadFlagOffset] != 0) app.LoadDoc();
    return app.JoinDoc(join_record);
  });
}

uint32_t CAnnoBaseImpl::StartCapturer() {
  return ForwardToWhiteboard("StartCapturer", [&](CAnnoWhiteboardApp& app) { return app.StartCapturer(); });
}

uint32_t CAnnoBaseImpl::WhiteboardOp69() {
  return ForwardToWhiteboard("WhiteboardOp69", [&](CAnnoWhiteboardApp& app) { return app.WhiteboardOp69(); });
}

uint32_t CAnnoBaseImpl::OnAsyncResponse(void* record) {
  if (record == nullptr) return RejectNull("OnAsyncResponse");
  return ForwardToWhiteboard("OnAsyncResponse", [&](CAnnoWhiteboardApp& app) {
    // The application's method has no result to pass on, so 0 means no more than that an active
    // whiteboard was given the record. WhiteboardOp79 and SendToServer answer in the same way.
    app.OnAsyncResponse(record);
    return 0u;
  });
}

uint32_t CAnnoBaseImpl::SaveToFile(void* record) {
  if (record == nullptr) return RejectNull("SaveToFile");
  return ForwardToWhiteboard("SaveToFile", [&](CAnnoWhiteboardApp& app) { return app.SaveToFile(record); });
}

uint32_t CAnnoBaseImpl::WhiteboardOp72(bool flag) {
  return ForwardToWhiteboard("WhiteboardOp72", [&](CAnnoWhiteboardApp& app) { return app.WhiteboardOp72(flag); });
}

uint32_t CAnnoBaseImpl::WhiteboardOp73(bool flag) {
  return ForwardToWhiteboard("WhiteboardOp73", [&](CAnnoWhiteboardApp& app) { return app.WhiteboardOp73(flag); });
}

// The data pointer and size are not checked here but passed on as given; the same holds for
// WhiteboardOp78.
uint32_t CAnnoBaseImpl::WhiteboardOp74(uint32_t type, const uint8_t* data, uint32_t size) {
  return ForwardToWhiteboard("WhiteboardOp74", [&](CAnnoWhiteboardApp& app) {
    return app.SetBridgeData(type, data, size);
  });
}

uint32_t CAnnoBaseImpl::WhiteboardOp75(uint64_t first, uint64_t second) {
  return ForwardToWhiteboard("WhiteboardOp75", [&](CAnnoWhiteboardApp& app) {
    return app.WhiteboardOp75(first, second);
  });
}

uint32_t CAnnoBaseImpl::WhiteboardOp76(void* pointer) {
  if (pointer == nullptr) return RejectNull("WhiteboardOp76");
  return ForwardToWhiteboard("WhiteboardOp76", [&](CAnnoWhiteboardApp& app) { return app.WhiteboardOp76(pointer); });
}

uint32_t CAnnoBaseImpl::WhiteboardOp77(void* pointer) {
  if (pointer == nullptr) return RejectNull("WhiteboardOp77");
  return ForwardToWhiteboard("WhiteboardOp77", [&](CAnnoWhiteboardApp& app) { return app.WhiteboardOp77(pointer); });
}

uint32_t CAnnoBaseImpl::WhiteboardOp78(uint32_t channel_id, const uint8_t* bytes, uint32_t size) {
  return ForwardToWhiteboard("WhiteboardOp78", [&](CAnnoWhiteboardApp& app) {
    return app.OnServerMessage(channel_id, bytes, size);
  });
}

uint32_t CAnnoBaseImpl::WhiteboardOp79() {
  return ForwardToWhiteboard("WhiteboardOp79", [&](CAnnoWhiteboardApp& app) {
    app.WhiteboardOp79();
    return 0u;
  });
}

uint32_t CAnnoBaseImpl::SendToServer(const uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr && length != 0) return RejectNull("SendToServer");
  return ForwardToWhiteboard("SendToServer", [&](CAnnoWhiteboardApp& app) {
    app.SendToServer(bytes, length, 0);
    return 0u;
  });
}

// The host's limit is what one pooled capture frame holds.
static_assert(kMaxPushedFrameBytes == kAnnoContentPoolBufferSize);

uint32_t CAnnoBaseImpl::PushWhiteboardBuffer(const tagAnnoBufferRecord* buffer) {
  if (buffer == nullptr) return RejectNull("PushWhiteboardBuffer");
  return GuardHostCall("PushWhiteboardBuffer", [&]() -> uint32_t {
    // Any thread: the whiteboard is reached only through push_app_, under its mutex.
    std::lock_guard<std::mutex> lock(push_mutex_);
    // The only refusal the host sees once it has passed a record: no whiteboard is active. Bad
    // frames below are logged and answered with 0.
    if (push_app_ == nullptr) return kFailed;
    CAnnoWhiteboardApp& app = *push_app_;
    // From here on the host learns nothing of the outcome: a dropped frame is not an error.
    if (buffer->size > kMaxPushedFrameBytes) {
      ANNO_LOG_WARNING("[AnnoBase::PushWhiteboardBuffer] dropped a frame of %llu bytes",
                       static_cast<unsigned long long>(buffer->size));
      return 0u;
    }
    // A null pointer with size 0 is let through to PushCapturedFrame; only a frame that claims
    // bytes it does not have is dropped.
    if (buffer->bytes == nullptr && buffer->size != 0) {
      ANNO_LOG_WARNING("[AnnoBase::PushWhiteboardBuffer] dropped a frame of %llu bytes without data",
                       static_cast<unsigned long long>(buffer->size));
      return 0u;
    }
    // push_mutex_ is still held, which keeps the application alive for the whole call because
    // SetActive has to wait. In turn, PushCapturedFrame must not lead back to SetActive or another
    // push on this thread: std::mutex is not recursive.
    app.PushCapturedFrame(*buffer);
    return 0u;
  });
}

// ---- Relays to the host's sink ----------------------------------------------------------------

uint32_t CAnnoBaseImpl::OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) {
  // With no sink the application is told 1. With one, the sink's own answer to an event is ignored
  // and 0 means delivered; OnSendData works the same way.
  if (sink_ == nullptr) return kFailed;
  sink_->OnAppEvent(code, data, value, extra);
  return 0;
}

uint32_t CAnnoBaseImpl::OnSendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) {
  if (sink_ == nullptr) return kFailed;
  sink_->OnSendData(dest_user_id, bytes, length);
  return 0;
}

uint32_t CAnnoBaseImpl::OnAppRequest(void* record, uint64_t a, uint64_t b) {
  // Without a record there is nothing to ask the host about, so this fails before the sink is
  // called. Unlike the event and data relays, the request relays return the host's answer to the
  // application.
  if (record == nullptr || sink_ == nullptr) return kFailed;
  return sink_->OnAppRequest(record, a, b);
}

uint32_t CAnnoBaseImpl::OnAppCall3(void* pointer, uint64_t a, uint64_t b) {
  if (pointer == nullptr || sink_ == nullptr) return kFailed;
  return sink_->OnAppCall3(pointer, a, b);
}

uint32_t CAnnoBaseImpl::OnAppCall4(uint32_t code, uint64_t a, uint64_t b) {
  if (sink_ == nullptr) return kFailed;
  return sink_->OnAppCall4(code, a, b);
}

uint32_t CAnnoBaseImpl::OnAppCall5(uint64_t a, uint64_t b) {
  if (sink_ == nullptr) return kFailed;
  return sink_->OnAppCall5(a, b);
}

// ---- Teardown ---------------------------------------------------------------------------------

void CAnnoBaseImpl::DestroyApplications() {
  // Nothing is active from here on, so forwards and pushed frames find no application while the
  // three are taken apart one by one.
  SetActive(nullptr);
  if (whiteboard_ != nullptr) RetireWhiteboard(/*engine_going=*/true);
  app_links_.Dispose(std::move(second_));
  app_links_.Dispose(std::move(first_));
  // Dropped last, because the applications may still report through the relays while they are
  // being torn down.
  sink_ = nullptr;
}

CAnnoBaseImpl::~CAnnoBaseImpl() = default;
