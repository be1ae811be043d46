// The PDF converter: one export at a time, written on a thread of the utility framework and
// ended on the engine's worker thread. Every export ends with its observer told, whether the
// document was produced or not, so the converter never stays busy.
#include "export/anno_pdf_converter.h"

#include <mutex>
#include <new>

#include "engine/anno_log.h"
#include "engine/live_engine_set.h"
#include "engine/worker_thread.h"
#include "export/anno_file_stream.h"
#include "export/anno_pdf.h"
#include "port/tkb/thread.h"

namespace {

constexpr size_t kWriterStackBytes = 2097152;

// A writing thread kept in the process-wide record of export threads until the next export of
// its converter (or the end of the process) retires it.
class CAnnoPdfThreadJob final : public CAnnoWorkerJob {
 public:
  explicit CAnnoPdfThreadJob(std::unique_ptr<tkb::thread_t> thread) : thread_(std::move(thread)) {}
  CAnnoPdfThreadJob(const CAnnoPdfThreadJob&) = delete;
  CAnnoPdfThreadJob& operator=(const CAnnoPdfThreadJob&) = delete;

  // Waits for the writing thread to end.
  uint32_t Run() override {
    thread_->stop();
    return 0;
  }
  void Release() override {
    Run();
    delete this;
  }

 private:
  ~CAnnoPdfThreadJob() override = default;
  std::unique_ptr<tkb::thread_t> thread_;
};

void* WriterThreadMain(void* message) {
  WritePdfDocument(static_cast<CAnnoPdfMsg*>(message));
  return nullptr;
}

// Takes the job of thread id tid out of the record (none when absent). The caller retires it
// outside the live-set lock: the thread may still be on its way out.
CAnnoWorkerJob* TakeThreadJob(CAnnoWorkerThreadRecord& record, uint64_t tid) {
  if (tid == 0) return nullptr;
  const auto entry = record.export_jobs.find(tid);
  if (entry == record.export_jobs.end()) return nullptr;
  CAnnoWorkerJob* job = entry->second;
  record.export_jobs.erase(entry);
  return job;
}

void Retire(CAnnoWorkerJob* job) {
  if (job != nullptr) job->Release();
}

// Writes the document's bytes where the request's kind says. False (logged) when they could not
// be delivered.
bool DeliverDocument(CAnnoFileStream& stream, CAnnoPdfMsg& message) {
  tagAnnoSaveRequest& request = message.Request();
  switch (request.save_kind) {
    case kAnnoSavePdfFile:
      return stream.WriteToFile(request.path) == 0;
    case kAnnoSavePdfBytes: {
      const uint64_t length = stream.TotalLength();
      std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length + 1]);
      if (bytes == nullptr || stream.CopyOut(bytes.get(), length + 1) != 0) {
        ANNO_LOG_ERROR("[WritePdfDocument] the document (%llu bytes) could not be copied out",
                       static_cast<unsigned long long>(length));
        return false;
      }
      message.result = std::move(bytes);
      message.result_length = static_cast<uint32_t>(length);  // the stream's bound fits
      return true;
    }
    default:
      return true;  // other kinds want no document
  }
}

}  // namespace

CAnnoPdfMsg::CAnnoPdfMsg(CAnnoPdfConverter* converter, uint64_t generation, tagAnnoSaveRequest request)
    : CAnnoMessage(converter, generation), converter_(converter), request_(std::move(request)) {}

void CAnnoPdfMsg::Run() {
  CAnnoPdfConverter& converter = *converter_;
  converter.MarkIdle();
  tagAnnoSaveRequest& told = converter.request_;
  if (failed) {
    told.page_count = 0;
    told.status_word = 0;
  } else if (result != nullptr) {
    tagAnnoSaveImage document;
    document.buffer = std::move(result);
    document.byte_length = result_length;
    told.page_images.push_back(std::move(document));
  }
  if (converter.observer_ != nullptr) converter.observer_->OnPdfDone(told);
}

CAnnoPdfConverter::CAnnoPdfConverter(CAnnoPdfConverterObserver* observer)
    : observer_(observer), generation_(RegisterLiveEngine(this)) {}

CAnnoPdfConverter::~CAnnoPdfConverter() { UnregisterLiveEngine(this); }

bool CAnnoPdfConverter::MarkBusy() {
  int32_t expected = kIdle;
  return idle_.compare_exchange_strong(expected, kBusy);
}

void CAnnoPdfConverter::MarkIdle() {
  int32_t expected = kBusy;
  idle_.compare_exchange_strong(expected, kIdle);
}

uint32_t ExportPdf(CAnnoPdfConverter* converter, tagAnnoSaveRequest& request) {
  if (converter == nullptr || request.page_images.empty()) return 1;
  if (!converter->MarkBusy()) {
    ANNO_LOG_WARNING("[ExportPdf] an export is still running; refused");
    return 1;
  }
  CAnnoWorkerThreadRecord& record = InitWorkerThreadGlobals();
  {
    std::unique_lock<std::recursive_mutex> lock(LiveEngineMutex());
    CAnnoWorkerJob* previous = TakeThreadJob(record, converter->thread_id_);
    lock.unlock();
    Retire(previous);
  }

  // The end message needs the worker; the writing thread is given it and takes no lock.
  tkb::thread_wrapper_t* const worker = EnsureEngineWorker();
  auto message = std::make_unique<CAnnoPdfMsg>(converter, converter->generation_, request.CopyWithoutImages());
  message->Request().page_images = std::move(request.page_images);
  message->worker = worker;
  // Set before the thread starts: its end may arrive before this call returns.
  converter->request_ = request.CopyWithoutImages();

  // The lock keeps the end message (which takes it) from running before the thread is recorded.
  std::unique_lock<std::recursive_mutex> lock(LiveEngineMutex());
  auto thread = std::make_unique<tkb::thread_t>();
  const uint64_t tid =
      worker != nullptr ? thread->start(WriterThreadMain, message.get(), kWriterStackBytes, 0) : 0;
  if (tid == 0) {
    converter->thread_id_ = 0;
    converter->MarkIdle();
    lock.unlock();
    ANNO_LOG_ERROR("[ExportPdf] the writing thread could not be started");
    request.page_images = std::move(message->Request().page_images);
    request.page_count = 0;
    request.status_word = 0;
    if (converter->observer_ != nullptr) converter->observer_->OnPdfDone(request);
    return 1;
  }
  message.release();  // the thread owns it now
  // A thread id the system gave again belongs to a thread that has ended.
  CAnnoWorkerJob* reused = TakeThreadJob(record, tid);
  record.export_jobs[tid] = new CAnnoPdfThreadJob(std::move(thread));
  converter->thread_id_ = tid;
  lock.unlock();
  Retire(reused);
  return 0;
}

void WritePdfDocument(CAnnoPdfMsg* message) {
  if (message == nullptr) return;
  tagAnnoSaveRequest& request = message->Request();
  if (!request.page_images.empty()) {
    CAnnoFileStream stream;
    CAnnoPdf pdf(&stream);
    pdf.WriteDocument(request.page_images);
    message->failed = pdf.Failed() || !DeliverDocument(stream, *message);
  }
  if (message->worker == nullptr) {
    ANNO_LOG_ERROR("[WritePdfDocument] no worker thread: the end of the export is lost");
    message->release();
    return;
  }
  message->worker->post_msg(message, nullptr);  // released by the worker, or at once on failure
}
