// The PDF converter: starts one export at a time on a thread of its own and reports its end, on
// the engine's worker thread, to its observer (the file saver).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anno_message.h"
#include "export/anno_save_request.h"

class CAnnoPdfConverter;

class CAnnoPdfConverterObserver {
 public:
  // The end of an export, on the engine's worker thread (or at once on the caller's thread when
  // the export cannot start). A page count of 0 says that no document was produced.
  virtual void OnPdfDone(tagAnnoSaveRequest& request) = 0;
  // The end of a PNG save, called by the saver itself.
  virtual void OnSaveDone(tagAnnoSaveRequest& request) = 0;

 protected:
  virtual ~CAnnoPdfConverterObserver() = default;
};

// The end message of an export. The writing thread fills it and posts it to the engine's worker,
// where it runs only while its converter is still in the live set.
class CAnnoPdfMsg final : public CAnnoMessage {
 public:
  CAnnoPdfMsg(CAnnoPdfConverter* converter, uint64_t generation, tagAnnoSaveRequest request);
  ~CAnnoPdfMsg() override = default;

  // The worker's end of the export: the converter is idle again and its observer is told.
  void Execute() override { Run(); }
  void Run();

  CAnnoPdfConverter* Converter() const { return converter_; }
  tagAnnoSaveRequest& Request() { return request_; }

  // Set by the writing thread.
  bool failed = false;                   // no document was produced
  std::unique_ptr<uint8_t[]> result;     // the document of an in-memory export
  uint32_t result_length = 0;
  tkb::thread_wrapper_t* worker = nullptr;  // not owned: the engine worker, which never ends

 private:
  CAnnoPdfConverter* converter_;  // not owned; used only while it is in the live set
  tagAnnoSaveRequest request_;    // owns the page images while the document is written
};

class CAnnoPdfConverter {
 public:
  // An idle converter, registered in the live set. observer is not owned and outlives it.
  explicit CAnnoPdfConverter(CAnnoPdfConverterObserver* observer);
  // Leaves the live set first, so a running export's end message does nothing.
  ~CAnnoPdfConverter();
  CAnnoPdfConverter(const CAnnoPdfConverter&) = delete;
  CAnnoPdfConverter& operator=(const CAnnoPdfConverter&) = delete;

  bool IsIdle() const { return idle_.load() == kIdle; }
  // The copy of the last export's request that the observer is told with.
  tagAnnoSaveRequest& LastRequest() { return request_; }
  uint64_t LastThreadId() const { return thread_id_; }

 private:
  static constexpr int32_t kIdle = 1;
  static constexpr int32_t kBusy = 0;

  friend uint32_t ExportPdf(CAnnoPdfConverter* converter, tagAnnoSaveRequest& request);
  friend class CAnnoPdfMsg;

  bool MarkBusy();
  void MarkIdle();

  std::atomic<int32_t> idle_{kIdle};
  uint64_t thread_id_ = 0;
  CAnnoPdfConverterObserver* observer_;  // not owned
  tagAnnoSaveRequest request_;
  uint64_t generation_;
};

// Starts writing the request's page images as a PDF document on a new thread: kind 2 writes it
// to the request's path, kind 4 returns its bytes as the one page image of the request the
// observer is told with. The page images pass to the export. 0 when the thread was started; 1
// when the request has no page images or the converter is busy (nothing happens), or when the
// export cannot start (the observer is then told at once with page count and status word 0, and
// the page images are handed back in that request).
uint32_t ExportPdf(CAnnoPdfConverter* converter, tagAnnoSaveRequest& request);

// The writing thread's body: writes the document, frees the page images, delivers the output
// and posts the message to the engine's worker (a failed output posts it too, marked failed).
void WritePdfDocument(CAnnoPdfMsg* message);
