// The file saver: pages rendered at the observer's size and saved by kind (PNG files named per
// page, PNG bytes, PDF files and bytes through the converter), the observer told once per save
// (never for a silent one, whose buffers are freed all the same), a busy converter skipped, and a
// saver destroyed during an export telling its observer with page count 0.
#include "export/anno_file_saver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anno_ref_ptr.h"
#include "engine/worker_thread.h"
#include "port/gfx/png_codec.h"
#include "port/test/port_test.h"
#include "port/tkb/thread.h"
#include "port/ui/window.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context.h"
#include "tests/export/pdf_test_support.h"

namespace anno_test {
namespace {

// Saves three drawn test pages through one saver and checks what is left on disk, in the request
// and in the observer's log. The fixture connects a recording observer, which also supplies the 40
// x 30 page size, and DrawTestPage gives each page a colour that identifies it once the output is
// decoded. PNG results are told on the calling thread before Save returns, so those tests read the
// log at once. A finished PDF export is told on the engine worker, so its tests wait on the log,
// and a WorkerGate holds that worker where a test needs an export to stay unfinished.
constexpr int kWaitMs = 10000;
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;

// A copy of one tagAnnoSaveImage that owns its bytes, so a test can still decode it after Save has
// emptied the request's page_images.
struct SavedImage {
  uint32_t pixel_format, width, height, page_number, page_count, byte_length;
  std::string bytes;
};

// One OnSaveResult call as the observer saw it. The thread id lets a test tell a result given
// inside Save from one given later on the engine worker.
struct Told {
  uint32_t page_count = 0;
  uint32_t save_kind = 0;
  uint64_t thread = 0;
  std::vector<SavedImage> images;
};

class RecordingSaverObserver final : public CAnnoFileSaverObserver {
 public:
  uint32_t OnSaveResult(tagAnnoSaveRequest& request) override {
    // The thread id is taken here, inside the callback, because it must name the thread the saver
    // calls on and not the one that later reads the log.
    Told told{request.page_count, request.save_kind, tkb::thread_base_t::get_cur_tid(), {}};
    for (const tagAnnoSaveImage& image : request.page_images) {
      // The length is passed to the string explicitly because PNG and PDF bytes can contain zeros,
      // which would cut a C string short.
      told.images.push_back({image.pixel_format, static_cast<uint32_t>(image.width),
                             static_cast<uint32_t>(image.height), image.page_number,
                             image.page_count, image.byte_length,
                             std::string(reinterpret_cast<const char*>(image.buffer.get()),
                                         image.byte_length)});
    }
    log_.Push(std::move(told));
    return 0;
  }
  // Each page is rendered at the size given here, so 40 x 30 is also the size ExpectPage demands
  // of every decoded picture.
  uint32_t GetSaveSize(uint64_t& packed_size) override {
    packed_size = AnnoPackSize(kWidth, kHeight);
    return 0;
  }
  CAnnoTransform GetSaveTransform(float, const tagAnnoPointF&) override { return CAnnoTransform(); }

  // The n-th save, once it was told.
  Told WaitFor(size_t n) { return log_.WaitFor(n); }
  size_t Count() { return log_.Count(); }

 private:
  // Filled from whichever thread tells the result and read from the test's thread, which can block
  // in WaitFor until the entry is there.
  WaitableLog<Told> log_;
};

// Page n is filled with kPageColors[n - 1] (0x00BBGGRR) over its left half; pages beyond the
// table are missing.
constexpr uint32_t kPageColors[] = {0x0000FF, 0x00FF00, 0xFF0000};
constexpr uint32_t kPages = 3;

// Draws one page for Save. Page 0 and pages above 3 return 1, which stands for a page that can't
// be drawn; for page 2 it fills x from 0 to 20 with green and leaves the right half as the saver
// prepared it.
uint32_t DrawTestPage(uint32_t page_number, CAnnoDeviceContext& context) {
  if (page_number == 0 || page_number > kPages) return 1;
  AnnoDCColor* color = context.CreateColor(&kPageColors[page_number - 1], 1.0f);
  if (color == nullptr) return 1;
  const uint32_t result = context.FillRectangle({0, 0, kWidth / 2.0f, kHeight}, color);
  // The colour was created by this context and is handed back to it on the success and failure of
  // the fill alike, since the result is returned only afterwards.
  context.ReleaseColor(&color);
  return result;
}

// The B, G, R, A bytes expected where page n's colour was drawn.
std::array<uint8_t, 4> PageBytes(uint32_t page_number) {
  // The table holds red in the lowest byte while pixels are read blue first. Page 1 is 0x0000FF,
  // so the shifts by 16, 8 and 0 give 0, 0, 255: blue 0, green 0, red 255.
  const uint32_t c = kPageColors[page_number - 1];
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
          255};
}
constexpr std::array<uint8_t, 4> kWhiteBytes = {255, 255, 255, 255};

class FileSaverTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The PDF tests need the worker to deliver results, and TearDown calls wait_idle on it without
    // a null check, so it has to exist before any test body runs.
    ASSERT_NE(EnsureEngineWorker(), nullptr);
    saver_ = CAnnoFileSaver::Create(false);
    saver_->SetObserver(&observer_);
  }
  void TearDown() override {
    // Messages of a running export may still refer to the saver and the observer, so the worker is
    // drained before the saver goes. A test may already have reset saver_; the second reset then
    // does nothing.
    EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
    saver_.reset();
    PortTest::TearDown();
  }

  // Builds a request for all pages, as page_numbers stays empty. An empty name leaves the path
  // empty too, which suits the kinds that return bytes.
  tagAnnoSaveRequest Request(uint32_t kind, const std::string& name) {
    tagAnnoSaveRequest request;
    request.save_kind = kind;
    request.status_word = 0x55;
    if (!name.empty()) request.path = Wide(folder_.File(name));
    return request;
  }
  // The request is passed by reference because Save changes it: the tests check its page_numbers
  // and page_images after the call.
  uint32_t Save(tagAnnoSaveRequest& request, uint32_t pages = kPages) {
    return saver_->Save(request, pages, &DrawTestPage);
  }

  // The page drawn into the decoded picture: its colour on the left, white on the right.
  static void ExpectPage(const port::gfx::Image& image, uint32_t page_number) {
    EXPECT_EQ(image.width(), kWidth);
    EXPECT_EQ(image.height(), kHeight);
    EXPECT_EQ(image.pixel_bytes(2, 2), PageBytes(page_number)) << "page " << page_number;
    // Columns 19 and 20 lie on either side of the colour's edge at x = 20. Exact values there show
    // that the page was neither scaled nor shifted nor blurred, and the bottom and top rows show
    // that the fill spans the full height.
    EXPECT_EQ(image.pixel_bytes(kWidth / 2 - 1, kHeight - 1), PageBytes(page_number));
    EXPECT_EQ(image.pixel_bytes(kWidth / 2, 0), kWhiteBytes);
    EXPECT_EQ(image.pixel_bytes(kWidth - 1, kHeight - 1), kWhiteBytes);
  }

  TempFolder folder_;
  RecordingSaverObserver observer_;
  // Declared after observer_, so it is destroyed first. That order matters because destroying a
  // saver in the middle of an export calls the observer.
  std::unique_ptr<CAnnoFileSaver> saver_;
};

TEST_F(FileSaverTest, PngFilesAreWrittenPerPageAtTheSaveSizeAndToldOnce) {
  tagAnnoSaveRequest request = Request(kAnnoSavePngFiles, "a.png");
  EXPECT_EQ(Save(request), 0u);
  for (uint32_t page = 1; page <= kPages; ++page) {
    const std::optional<port::gfx::Image> image =
        port::gfx::read_png_file(folder_.File("a-0" + std::to_string(page) + ".png"));
    ASSERT_TRUE(image) << "page " << page;
    ExpectPage(*image, page);
  }
  // The requested name is only a pattern: the pages go to a-01.png to a-03.png and no file of the
  // plain name appears.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("a.png")));
  ASSERT_EQ(observer_.Count(), 1u);
  const Told told = observer_.WaitFor(1);
  EXPECT_EQ(told.page_count, kPages);
  // PNG files are told on the thread that called Save, which is why the count above can be read
  // without waiting.
  EXPECT_EQ(told.thread, tkb::thread_base_t::get_cur_tid());
  EXPECT_TRUE(told.images.empty());
  EXPECT_TRUE(request.page_numbers.empty());
}

TEST_F(FileSaverTest, ListedPagesOnlyAreSavedAndAMissingOneIsSkipped) {
  tagAnnoSaveRequest request = Request(kAnnoSavePngFiles6, "b.png");
  request.page_numbers = {3, 7};
  // Page 7 can't be drawn, so the result is 1, yet page 3 is still written. A failing page marks
  // the whole save as failed without undoing the others.
  EXPECT_EQ(Save(request), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder_.File("b-03.png")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("b-07.png")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("b-01.png")));
  // The told count is the number of pages listed, 2, and not the number of files written, 1.
  EXPECT_EQ(observer_.WaitFor(1).page_count, 2u);
}

// The number is padded to at least two digits and grows beyond that: 1 gives 01, 12 stays 12 and
// 100 stays 100. A path whose file name has no dot gives no name at all.
TEST_F(FileSaverTest, FileNamesTakeThePageNumberBeforeTheFileNamesLastDot) {
  const struct {
    const wchar_t* path;
    uint32_t page;
    std::optional<std::wstring> name;
  } cases[] = {
      {L"/tmp/board.png", 1, L"/tmp/board-01.png"},
      {L"/tmp/board.png", 12, L"/tmp/board-12.png"},
      {L"/tmp/board.png", 100, L"/tmp/board-100.png"},
      {L"/tmp/board.v2.png", 3, L"/tmp/board.v2-03.png"},
      {L"a.png", 2, L"a-02.png"},
      {L"/tmp/my.folder/board.png", 1, L"/tmp/my.folder/board-01.png"},
      // A dot in a folder name is not the file name's: nothing is saved.
      {L"/tmp/my.folder/board", 1, std::nullopt},
      {L"/tmp/board", 1, std::nullopt},
      {L"", 1, std::nullopt},
  };
  // The streamed text narrows each path character by character, which works because the paths in
  // the table are plain ASCII.
  for (const auto& c : cases) {
    EXPECT_EQ(CAnnoFileSaver::MakeFileName(c.path, c.page), c.name)
        << std::string(c.path, c.path + std::wcslen(c.path));
  }
}

// The last dot of the whole path sits in the folder's name here. Splitting there would produce
// my-01.folder/board, so the test looks for that name and also checks that the folder is still the
// only entry.
TEST_F(FileSaverTest, PathWhoseFileNameHasNoDotSavesNothingBesideADottedFolder) {
  std::filesystem::create_directory(folder_.File("my.folder"));
  tagAnnoSaveRequest request = Request(kAnnoSavePngFiles, "my.folder/board");
  EXPECT_EQ(Save(request, 1), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("my-01.folder/board")));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.File("my.folder")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FileSaverTest, PathThatIsNoValidTextIsRefusedWithAReason) {
  tagAnnoSaveRequest request = Request(kAnnoSavePngFiles, "");
  // 0xD800 is a lone surrogate, which isn't a valid character, so the path has no valid UTF-8 form
  // although it is neither empty nor without a dot.
  request.path = Wide(folder_.File("x")) + std::wstring(1, static_cast<wchar_t>(0xD800)) + L".png";
  EXPECT_EQ(Save(request, 1), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
  EXPECT_TRUE(logs().contains("[CAnnoFileSaver::SavePng] the path is empty or not a valid text"));
}

TEST_F(FileSaverTest, SaveKindOutsideOneToSevenDoesNothing) {
  // 0 and 8 are the nearest values outside the range, and 0xFFFFFFFF would slip through if the
  // kind were compared as a signed number against the upper bound alone.
  for (uint32_t kind : {0u, 8u, 0xFFFFFFFFu}) {
    tagAnnoSaveRequest request = Request(kind, "a.png");
    int drawn = 0;
    EXPECT_EQ(saver_->Save(request, kPages,
                           [&](uint32_t, CAnnoDeviceContext&) {
                             ++drawn;
                             return 0u;
                           }),
              1u)
        << kind;
    // The draw callback has not run even once, so the kind is refused before any rendering.
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(request.page_numbers.empty());
  }
  EXPECT_EQ(observer_.Count(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(FileSaverTest, PngBytesCarryEachPageAndSilentRequestsAreFreedUntold) {
  for (uint32_t kind : {kAnnoSavePngBytes, kAnnoSavePngBytes5, kAnnoSavePngBytes7}) {
    tagAnnoSaveRequest request = Request(kind, "");
    EXPECT_EQ(Save(request), 0u);
    // The buffers are gone from the request when Save returns; an observer that needs the bytes
    // has to copy them during its call.
    EXPECT_TRUE(request.page_images.empty());
  }
  ASSERT_EQ(observer_.Count(), 3u);
  const Told told = observer_.WaitFor(3);
  EXPECT_EQ(told.save_kind, kAnnoSavePngBytes7);
  ASSERT_EQ(told.images.size(), kPages);
  for (uint32_t page = 1; page <= kPages; ++page) {
    const SavedImage& image = told.images[page - 1];
    EXPECT_EQ(image.pixel_format, 0u);
    EXPECT_EQ(image.width, uint32_t{kWidth});
    EXPECT_EQ(image.height, uint32_t{kHeight});
    EXPECT_EQ(image.page_number, page);
    EXPECT_EQ(image.page_count, kPages);
    const std::optional<port::gfx::Image> decoded = port::gfx::decode_png(
        std::span(reinterpret_cast<const uint8_t*>(image.bytes.data()), image.bytes.size()));
    ASSERT_TRUE(decoded);
    ExpectPage(*decoded, page);
  }

  tagAnnoSaveRequest silent = Request(kAnnoSavePngBytes, "");
  silent.silent = 1;
  // A silent save still succeeds and empties the request. The count stays at the 3 from the loop
  // above.
  EXPECT_EQ(Save(silent), 0u);
  EXPECT_EQ(observer_.Count(), 3u);
  EXPECT_TRUE(silent.page_images.empty());
  EXPECT_TRUE(silent.page_numbers.empty());
}

TEST_F(FileSaverTest, PdfFileIsWrittenFromTheRenderedPagesAndToldOnTheWorker) {
  tagAnnoSaveRequest request = Request(kAnnoSavePdfFile, "board.pdf");
  EXPECT_EQ(Save(request), 0u);
  const Told told = observer_.WaitFor(1);
  EXPECT_EQ(told.page_count, kPages);
  EXPECT_EQ(told.thread, EngineWorker()->get_tid());
  // Waiting for the worker to finish its queue gives a second telling the chance to show up before
  // the count is checked.
  EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
  EXPECT_EQ(observer_.Count(), 1u);
  const std::string document = ReadFile(folder_.File("board.pdf"));
  // rfind with position 0 can match only at the very start, so this tests for a prefix. The /Count
  // entry is the number of pages in the PDF's page tree.
  EXPECT_EQ(document.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(document.find("/Count 3"), std::string::npos);
}

// Two pages become one document, so the images list has one entry. The page count is found on the
// request; the entry's own size and page fields stay 0.
TEST_F(FileSaverTest, PdfBytesAreOneEntryWithOnlyBufferAndLength) {
  tagAnnoSaveRequest request = Request(kAnnoSavePdfBytes, "");
  EXPECT_EQ(Save(request, 2), 0u);
  const Told told = observer_.WaitFor(1);
  EXPECT_EQ(told.page_count, 2u);
  ASSERT_EQ(told.images.size(), 1u);
  const SavedImage& entry = told.images[0];
  EXPECT_EQ(entry.pixel_format, 0u);
  EXPECT_EQ(entry.width, 0u);
  EXPECT_EQ(entry.height, 0u);
  EXPECT_EQ(entry.page_number, 0u);
  EXPECT_EQ(entry.page_count, 0u);
  EXPECT_EQ(entry.byte_length, entry.bytes.size());
  EXPECT_EQ(entry.bytes.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(entry.bytes.find("/Count 2"), std::string::npos);
}

TEST_F(FileSaverTest, PdfSaveWhileAnExportRunsSkipsTheExport) {
  {
    // With the worker held, the first export can't be completed, so the converter stays busy for
    // the whole block. Leaving the block opens the gate and lets that export finish.
    WorkerGate gate;
    tagAnnoSaveRequest first = Request(kAnnoSavePdfFile, "a.pdf");
    EXPECT_EQ(Save(first), 0u);
    tagAnnoSaveRequest file = Request(kAnnoSavePdfFile, "b.pdf");
    EXPECT_EQ(Save(file), 0u);  // the rendering went well; the export is skipped
    EXPECT_TRUE(file.page_images.empty());
    tagAnnoSaveRequest bytes = Request(kAnnoSavePdfBytes, "");
    EXPECT_EQ(Save(bytes), 0u);
    EXPECT_TRUE(bytes.page_images.empty());
    tagAnnoSaveRequest direct = Request(kAnnoSavePdfBytes, "");
    direct.page_images.push_back(GradientImage(8, 8));
    // Calling the converter directly shows the refusal that Save hides: it returns 1 and leaves
    // the images with the caller, whereas Save returns 0 and empties its request.
    EXPECT_EQ(ExportPdf(&saver_->Converter(), direct), 1u);
    EXPECT_EQ(direct.page_images.size(), 1u);  // refused untouched
  }
  EXPECT_EQ(observer_.WaitFor(1).page_count, kPages);
  EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
  // Three PDF saves were made, but only the first is told; a skipped export gives the observer no
  // result.
  EXPECT_EQ(observer_.Count(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("b.pdf")));
}

TEST_F(FileSaverTest, SaverDestroyedDuringAnExportTellsOnceWithPageCountZero) {
  {
    WorkerGate gate;
    tagAnnoSaveRequest request = Request(kAnnoSavePdfBytes, "");
    EXPECT_EQ(Save(request), 0u);
    // The writing thread ends once its end message waits at the gate.
    InitWorkerThreadGlobals().export_jobs.at(saver_->Converter().LastThreadId())->Run();
    // The export's end message is still queued behind the gate, so the destructor itself has to
    // tell the observer, and it does so before it returns.
    saver_.reset();
    ASSERT_EQ(observer_.Count(), 1u);
    EXPECT_EQ(observer_.WaitFor(1).page_count, 0u);
  }
  EXPECT_TRUE(EngineWorker()->wait_idle(kWaitMs));
  // Once the gate is open the late end message runs with its saver gone; the count still being 1
  // shows that it doesn't tell the observer again.
  EXPECT_EQ(observer_.Count(), 1u);
}

TEST_F(FileSaverTest, WriterThatCannotStartIsToldWithPageCountZero) {
  // Makes the next thread start fail, which is the one for the PDF writer. Without a writer no end
  // message will come, so the result is told inside Save on the calling thread.
  tkb::thread_t::fail_next_start();
  tagAnnoSaveRequest request = Request(kAnnoSavePdfFile, "a.pdf");
  EXPECT_EQ(Save(request), 1u);
  ASSERT_EQ(observer_.Count(), 1u);
  const Told told = observer_.WaitFor(1);
  EXPECT_EQ(told.page_count, 0u);
  EXPECT_EQ(told.thread, tkb::thread_base_t::get_cur_tid());
  EXPECT_TRUE(request.page_images.empty());
  // The converter must return to idle after a failed start, or later exports would be skipped as
  // if one were still running.
  EXPECT_TRUE(saver_->Converter().IsIdle());
}

TEST_F(FileSaverTest, SaverWithoutObserverSavesNothing) {
  saver_->ClearObserver();
  tagAnnoSaveRequest request = Request(kAnnoSavePngFiles, "a.png");
  EXPECT_EQ(Save(request), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(FileSaverTest, CaptureTakesWhatLiesBehindTheCanvasOrEverythingVisibleThere) {
  const port::ui::ScreenRect frame{100, 100, kWidth, kHeight};
  const std::shared_ptr<port::ui::Window> screen = port::ui::Window::create(frame);
  const std::shared_ptr<port::ui::Window> canvas = port::ui::Window::create(frame);
  ASSERT_TRUE(screen && canvas);
  ASSERT_TRUE(screen->set_background_color({1, 0, 0, 1}));
  ASSERT_TRUE(canvas->set_background_color({0, 1, 0, 1}));
  screen->order_front();
  // Ordered to the front last, the green canvas covers the red screen window of the same frame, so
  // the captured colour reveals which of the two was taken.
  canvas->order_front();
  const struct {
    bool under_canvas;
    std::array<uint8_t, 4> bgra;
  } cases[] = {{false, {0, 0, 255, 255}}, {true, {0, 255, 0, 255}}};
  for (const auto& c : cases) {
    const std::unique_ptr<CAnnoFileSaver> saver = CAnnoFileSaver::Create(c.under_canvas);
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(saver->CaptureWindow(canvas->window_number(), &bitmap), 0u);
    const CAnnoRefPtr<CAnnoBitmap> held = CAnnoRefPtr<CAnnoBitmap>::AddRef(bitmap);
    ASSERT_NE(held.Get(), nullptr);
    EXPECT_EQ(held->Kind(), kAnnoBitmapKindImage);
    const std::optional<port::gfx::Image> image = held->SnapshotImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), kWidth);
    EXPECT_EQ(image->height(), kHeight);
    EXPECT_EQ(image->pixel_bytes(5, 5), c.bgra) << c.under_canvas;
  }
  CAnnoBitmap* none = nullptr;
  // Window number 0 names no canvas: the call fails, leaves the output pointer null and logs the
  // reason.
  EXPECT_EQ(saver_->CaptureWindow(0, &none), 1u);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(logs().contains("[CAnnoFileSaver::CaptureWindow] no canvas window to capture under"));
}

}  // namespace
}  // namespace anno_test
