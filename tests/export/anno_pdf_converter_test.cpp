// The PDF converter: an export is written on its own thread and ends on the engine's worker with
// its observer told, also when the thread cannot start or the file cannot be written; one export
// at a time; a converter destroyed meanwhile is never called.
#include <gtest/gtest.h>

#include <future>

#include "engine/worker_thread.h"
#include "export/anno_pdf_converter.h"
#include "port/test/port_test.h"
#include "port/tkb/thread.h"
#include "tests/export/pdf_test_support.h"

namespace anno_test {
namespace {

// Drives exports through ExportPdf on one converter and compares the results with what WritePdf
// gives for the same images. The observer copies each end into a log that can be waited on,
// because the callback mostly comes from the engine's worker while the test runs on its own
// thread. The fixture creates the worker before the converter, and drains it before the converter
// goes. Tests that need an export to stay unfinished hold the worker with a gate.
constexpr int kWaitMs = 10000;

// Copies taken inside the callback, so a test can read them after the request itself is gone.
struct Told {
  uint32_t page_count = 0;
  uint32_t status_word = 0;
  uint64_t thread = 0;
  // Entries in the request when the callback came, counted before the observer clears them.
  size_t images = 0;
  std::string document;  // the bytes of an in-memory export
};

class RecordingObserver final : public CAnnoPdfConverterObserver {
 public:
  void OnPdfDone(tagAnnoSaveRequest& request) override {
    Told told{request.page_count, request.status_word, tkb::thread_base_t::get_cur_tid(),
              request.page_images.size(), ""};
    // A first entry with pixel format 0 is read as document bytes. The length is passed along
    // because a PDF may contain NUL bytes.
    if (!request.page_images.empty() && request.page_images[0].pixel_format == 0) {
      const tagAnnoSaveImage& entry = request.page_images[0];
      told.document.assign(reinterpret_cast<const char*>(entry.buffer.get()), entry.byte_length);
    }
    request.page_images.clear();  // the observer frees what it is handed
    // Pushed last, so a test released by WaitFor finds the observer finished with the request.
    log_.Push(told);
  }
  // Not recorded: an end reported through this callback would leave the log's count unchanged.
  void OnSaveDone(tagAnnoSaveRequest&) override {}

  // The record of the n-th end, once it was told.
  Told WaitFor(size_t n) { return log_.WaitFor(n); }
  // Does not wait, so a test that expects no further call drains the worker first.
  size_t Count() { return log_.Count(); }

 private:
  WaitableLog<Told> log_;
};

class PdfConverterTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ASSERT_NE(EnsureEngineWorker(), nullptr);
    converter_ = std::make_unique<CAnnoPdfConverter>(&observer_);
  }
  void TearDown() override {
    // An end message still queued runs here, while converter and observer both exist.
    EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
    converter_.reset();
    PortTest::TearDown();
  }

  // Pages are 40, 80, 120 ... pixels wide, so a lost or swapped page changes the document. The
  // status word is nonzero, to tell a kept value from the 0 of a failed start.
  static tagAnnoSaveRequest Request(uint32_t kind, const std::string& path, int pages) {
    tagAnnoSaveRequest request;
    request.page_count = static_cast<uint32_t>(pages);
    request.save_kind = kind;
    request.status_word = 0x55;
    request.path = Wide(path);
    for (int page = 1; page <= pages; ++page) request.page_images.push_back(GradientImage(40 * page, 30));
    return request;
  }

  // Must build the same images as Request, since the tests compare the documents byte for byte.
  static std::string Expected(int pages) {
    std::vector<tagAnnoSaveImage> images;
    for (int page = 1; page <= pages; ++page) images.push_back(GradientImage(40 * page, 30));
    return WritePdf(std::move(images));
  }

  TempFolder folder_;
  RecordingObserver observer_;
  std::unique_ptr<CAnnoPdfConverter> converter_;
};

TEST_F(PdfConverterTest, FileExportIsWrittenOnItsOwnThreadAndEndsOnTheWorker) {
  const std::string path = folder_.File("board.pdf");
  tagAnnoSaveRequest request = Request(kAnnoSavePdfFile, path, 2);
  ASSERT_EQ(ExportPdf(converter_.get(), request), 0u);
  EXPECT_TRUE(request.page_images.empty());  // the export owns them now
  const uint64_t writer = converter_->LastThreadId();
  EXPECT_NE(writer, 0u);
  EXPECT_NE(writer, tkb::thread_base_t::get_cur_tid());

  const Told told = observer_.WaitFor(1);
  EXPECT_EQ(told.page_count, 2u);
  EXPECT_EQ(told.status_word, 0x55u);
  EXPECT_EQ(told.thread, EngineWorker()->get_tid());
  EXPECT_EQ(told.images, 0u);
  EXPECT_EQ(ReadFile(path), Expected(2));
  // WaitFor can return while the callback is still running on the worker, so the worker is drained
  // before the converter is asked whether it is idle.
  EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
  EXPECT_TRUE(converter_->IsIdle());

  // Same path with one page instead of two: the file must be replaced, and the converter must take
  // a new export after the first.
  tagAnnoSaveRequest again = Request(kAnnoSavePdfFile, path, 1);
  ASSERT_EQ(ExportPdf(converter_.get(), again), 0u);
  EXPECT_EQ(observer_.WaitFor(2).page_count, 1u);
  EXPECT_EQ(ReadFile(path), Expected(1));
}

TEST_F(PdfConverterTest, MemoryExportHandsTheDocumentBackAsOneEntry) {
  tagAnnoSaveRequest request = Request(kAnnoSavePdfBytes, "", 3);
  ASSERT_EQ(ExportPdf(converter_.get(), request), 0u);
  const Told told = observer_.WaitFor(1);
  EXPECT_EQ(told.page_count, 3u);
  // Three page images went in; a single entry with the whole document comes back.
  EXPECT_EQ(told.images, 1u);
  EXPECT_EQ(told.document, Expected(3));
}

TEST_F(PdfConverterTest, SecondExportWhileOneRunsIsRefused) {
  const std::string path = folder_.File("a.pdf");
  {
    // While the gate stands, the first export cannot end, however fast its thread writes, so the
    // converter is surely busy for the second request.
    WorkerGate gate;
    tagAnnoSaveRequest first = Request(kAnnoSavePdfFile, path, 1);
    ASSERT_EQ(ExportPdf(converter_.get(), first), 0u);
    tagAnnoSaveRequest second = Request(kAnnoSavePdfFile, folder_.File("b.pdf"), 2);
    EXPECT_EQ(ExportPdf(converter_.get(), second), 1u);
    EXPECT_EQ(second.page_images.size(), 2u);  // untouched
    EXPECT_FALSE(converter_->IsIdle());
    tagAnnoSaveRequest empty = Request(kAnnoSavePdfFile, path, 0);
    EXPECT_EQ(ExportPdf(converter_.get(), empty), 1u);
  }
  // One page identifies the first export, as the refused one had two.
  EXPECT_EQ(observer_.WaitFor(1).page_count, 1u);
  EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
  // Refusals are reported by the return value alone; the observer hears nothing of them.
  EXPECT_EQ(observer_.Count(), 1u);
  tagAnnoSaveRequest third = Request(kAnnoSavePdfFile, folder_.File("c.pdf"), 1);
  EXPECT_EQ(ExportPdf(converter_.get(), third), 0u);
  observer_.WaitFor(2);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("b.pdf")));
}

TEST_F(PdfConverterTest, WriterThreadThatCannotStartTellsTheObserverAtOnce) {
  tkb::thread_t::fail_next_start();
  tagAnnoSaveRequest request = Request(kAnnoSavePdfFile, folder_.File("a.pdf"), 2);
  EXPECT_EQ(ExportPdf(converter_.get(), request), 1u);
  // Count rather than WaitFor: the call must already have happened when ExportPdf returns.
  ASSERT_EQ(observer_.Count(), 1u);  // at once, on this thread
  const Told told = observer_.WaitFor(1);
  // The request went in with 2 pages and status word 0x55; both come back as 0.
  EXPECT_EQ(told.page_count, 0u);
  EXPECT_EQ(told.status_word, 0u);
  EXPECT_EQ(told.thread, tkb::thread_base_t::get_cur_tid());
  EXPECT_TRUE(converter_->IsIdle());
  EXPECT_EQ(converter_->LastThreadId(), 0u);
  EXPECT_TRUE(logs().contains("[ExportPdf] the writing thread could not be started"));

  tagAnnoSaveRequest again = Request(kAnnoSavePdfFile, folder_.File("a.pdf"), 1);
  EXPECT_EQ(ExportPdf(converter_.get(), again), 0u);
  EXPECT_EQ(observer_.WaitFor(2).page_count, 1u);
}

// Without the end message the converter would stay busy and refuse every later export.
TEST_F(PdfConverterTest, FileThatCannotBeWrittenEndsTheExportWithPageCountZero) {
  tagAnnoSaveRequest request = Request(kAnnoSavePdfFile, folder_.File("missing/a.pdf"), 2);
  // Starting succeeds, because the bad path shows up only once the thread writes the file. The
  // failure therefore reaches the observer through the worker.
  ASSERT_EQ(ExportPdf(converter_.get(), request), 0u);
  const Told told = observer_.WaitFor(1);
  EXPECT_EQ(told.page_count, 0u);
  EXPECT_EQ(told.thread, EngineWorker()->get_tid());
  EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
  EXPECT_TRUE(converter_->IsIdle());

  tagAnnoSaveRequest again = Request(kAnnoSavePdfFile, folder_.File("a.pdf"), 1);
  EXPECT_EQ(ExportPdf(converter_.get(), again), 0u);
  EXPECT_EQ(observer_.WaitFor(2).page_count, 1u);
  EXPECT_EQ(ReadFile(folder_.File("a.pdf")), Expected(1));
}

TEST_F(PdfConverterTest, ConverterDestroyedDuringAnExportIsNeverCalled) {
  {
    WorkerGate gate;
    tagAnnoSaveRequest request = Request(kAnnoSavePdfBytes, "", 1);
    ASSERT_EQ(ExportPdf(converter_.get(), request), 0u);
    // The writing thread ends once its end message waits at the gate.
    InitWorkerThreadGlobals().export_jobs.at(converter_->LastThreadId())->Run();
    // The end message is now queued for a converter that no longer exists.
    converter_.reset();
  }
  EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
  // Checked after the drain, when the waiting message has been handled and no late call can
  // follow.
  EXPECT_EQ(observer_.Count(), 0u);
}

}  // namespace
}  // namespace anno_test
