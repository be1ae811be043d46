// Tests of the canvas capturer: the frame pool's recycling, pooled and snapshot captures read back
// from the frames the worker delivers, capture sizes, the hand-over that keeps only the newest
// frame, stop and restart, and pushed frames with their size limit and description checks.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "engine/anno_ref_ptr.h"
#include "port/gfx/bitmap_context.h"
#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_canvas_capturer.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Bytes4 = std::array<uint8_t, 4>;

// How long a test waits for the worker before it fails; never reached when the worker works.
constexpr std::chrono::seconds kWorkerWait{10};
// Colour conversion and scaling round by one at most.
constexpr int kColorTolerance = 1;

// Opaque colours as the frame holds them: bytes B, G, R (the fourth is unused).
struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

CAnnoRefPtr<CAnnoBitmap> MakeBitmap(int32_t width, int32_t height,
                                    uint32_t format = kAnnoPixelFormatBgra) {
  CAnnoBitmap* bitmap = nullptr;
  EXPECT_EQ(CAnnoBitmapQuartz::Create(AnnoPackSize(width, height), format, &bitmap), 0u);
  return CAnnoRefPtr<CAnnoBitmap>::AddRef(bitmap);
}

void Paint(CAnnoBitmap& bitmap, Rgb colour) {
  auto context = bitmap.RetainBitmapContext();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(context->set_fill_color({colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1}));
  ASSERT_TRUE(context->fill_rect({0, 0, double(context->width()), double(context->height())}));
}

// One delivered frame: its record and a copy of its pixels, taken during the call.
struct Delivered {
  tagAnnoContent record;
  Bytes bytes;

  Bytes4 Pixel(uint32_t x, uint32_t y) const {
    const size_t at = size_t{y} * record.bytes_per_row + size_t{x} * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
  }
  bool IsColour(uint32_t x, uint32_t y, Rgb colour) const {
    const Bytes4 pixel = Pixel(x, y);
    return std::abs(pixel[0] - colour.blue) <= kColorTolerance &&
           std::abs(pixel[1] - colour.green) <= kColorTolerance &&
           std::abs(pixel[2] - colour.red) <= kColorTolerance;
  }
};

// A frame record's fields beside its data pointer, in the record's order.
struct Description {
  uint64_t length;
  uint64_t capacity;
  uint32_t format;
  uint32_t width;
  uint32_t height;
  uint32_t bytes_per_row;
  friend bool operator==(const Description&, const Description&) = default;
};
std::ostream& operator<<(std::ostream& out, const Description& d) {
  return out << "length " << d.length << ", capacity " << d.capacity << ", format " << d.format
             << ", " << d.width << " x " << d.height << ", " << d.bytes_per_row << " per row";
}
Description Describe(const tagAnnoContent& record) {
  return {record.length, record.capacity, record.format, record.width, record.height,
          record.bytes_per_row};
}

// Records every frame on the worker. With hold_first set, the first call waits inside until the
// test releases it, so that the test can hand the capturer several frames while the worker is busy.
class FrameObserver final : public CAnnoCapturerObserver {
 public:
  CAnnoLayer* layer = nullptr;
  bool hold_first = false;

  CAnnoLayer* GetCaptureLayer() override { return layer; }
  void OnCapturedContent(tagAnnoContent* content) override {
    std::unique_lock<std::mutex> lock(mutex_);
    frames_.push_back({*content, Bytes(content->data, content->data + content->length)});
    changed_.notify_all();
    if (hold_first && frames_.size() == 1) {
      changed_.wait(lock, [this] { return released_; });
    }
  }

  // Waits until `count` frames came (and, holding, the first is being held).
  bool WaitForFrames(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kWorkerWait, [&] { return frames_.size() >= count; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<Delivered> Frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Delivered> frames_;
  bool released_ = false;
};

// A canvas layer of the size, filled with the colour.
std::unique_ptr<CAnnoLayer> FilledLayer(float width, float height, uint32_t format, Rgb colour) {
  const tagAnnoLayerDesc desc{{0, 0, width, height}, format, 0, 0xFFFFFF, 0, 0, 0};
  std::unique_ptr<CAnnoLayer> layer = CAnnoLayer::Create(nullptr, nullptr, desc);
  if (layer && layer->Target() != nullptr) Paint(*layer->Target(), colour);
  return layer;
}

class CapturerTest : public port::test::PortTest {
 protected:
  // Starts the capturer on the layer, lets one tick pass, stops it and returns what it delivered.
  std::vector<Delivered> FramesOfOneTick(CAnnoCapturer& capturer, CAnnoLayer& layer) {
    FrameObserver observer;
    observer.layer = &layer;
    EXPECT_EQ(capturer.Start(&observer), 0u);
    advance(kAnnoCapturerPeriodMs);
    EXPECT_TRUE(observer.WaitForFrames(1));
    capturer.Stop();
    return observer.Frames();
  }
};

// ---- The frame pool ---------------------------------------------------------------------------

TEST_F(CapturerTest, Pool_AFrameGivenBackIsZeroedBeforeItIsHandedOutAgain) {
  constexpr uint64_t kBlock = 64;
  CAnnoCapturer::CAnnoContentPool pool(kBlock);
  tagAnnoContent* frame = pool.Get();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->capacity, kBlock);
  EXPECT_EQ(Bytes(frame->data, frame->data + kBlock), Bytes(kBlock, 0));
  std::memset(frame->data, 0xAB, kBlock);
  *frame = {frame->data, kBlock, kBlock, 1, 4, 4, 16};

  pool.Put(frame);
  EXPECT_EQ(pool.FreeCount(), 1u);
  tagAnnoContent* again = pool.Get();
  ASSERT_EQ(again, frame);  // recycled, not made anew
  EXPECT_EQ(Bytes(again->data, again->data + kBlock), Bytes(kBlock, 0));
  EXPECT_EQ(Describe(*again), (Description{0, kBlock, 0, 0, 0, 0}));
  pool.Put(again);
}

TEST_F(CapturerTest, Pool_TakesBackOnlyItsOwnFramesAndMakesNoneOfSizeZero) {
  CAnnoCapturer::CAnnoContentPool empty(0);
  EXPECT_EQ(empty.Get(), nullptr);

  CAnnoCapturer::CAnnoContentPool pool(16);
  uint8_t foreign_block[32] = {7};
  tagAnnoContent foreign{foreign_block, 0, sizeof(foreign_block), 0, 0, 0, 0};
  pool.Put(&foreign);
  tagAnnoContent blockless{nullptr, 0, 16, 0, 0, 0, 0};
  pool.Put(&blockless);
  pool.Put(nullptr);
  EXPECT_EQ(pool.FreeCount(), 0u);
  EXPECT_EQ(foreign_block[0], 7);  // not the pool's to clear
}

// ---- Capture sizes ----------------------------------------------------------------------------

TEST_F(CapturerTest, CanvasSizes_OddSidesGrowByOne) {
  struct Case {
    tagAnnoSize canvas;
    tagAnnoSize capture;
  };
  const Case cases[] = {
      {{801, 601}, {802, 602}}, {{800, 600}, {800, 600}}, {{1, 2}, {2, 2}},
      {{0, 601}, {0, 601}},     {{801, -1}, {801, -1}},
  };
  for (const Case& c : cases) {
    const tagAnnoSize capture = AnnoCaptureSizeForCanvas(c.canvas);
    EXPECT_EQ(capture.width, c.capture.width) << c.canvas.width << " x " << c.canvas.height;
    EXPECT_EQ(capture.height, c.capture.height) << c.canvas.width << " x " << c.canvas.height;
  }
}

TEST_F(CapturerTest, Snapshot_ASizeBelowOneIsRefusedAndThePreviousSizeStays) {
  CAnnoCapturerMac capturer;
  const tagAnnoSize good{64, 48};
  ASSERT_EQ(capturer.SetCaptureSize(&good), 0);
  const tagAnnoSize refused[] = {{0, 480}, {640, 0}, {-1, 480}};
  for (const tagAnnoSize& size : refused) EXPECT_EQ(capturer.SetCaptureSize(&size), 1);
  EXPECT_EQ(capturer.SetCaptureSize(nullptr), 1);
  // The pooled base keeps no size and accepts any.
  CAnnoCapturer base(true);
  EXPECT_EQ(base.SetCaptureSize(&refused[0]), 0);

  FrameObserver observer;
  ASSERT_EQ(capturer.Start(&observer), 0u);
  auto bitmap = MakeBitmap(10, 10);
  Paint(*bitmap, kGreen);
  ASSERT_EQ(capturer.Capture(bitmap.Get()), 0);
  ASSERT_TRUE(observer.WaitForFrames(1));
  capturer.Stop();
  const Delivered frame = observer.Frames().at(0);
  EXPECT_EQ(frame.record.width, 64u);
  EXPECT_EQ(frame.record.height, 48u);
}

// ---- Captures delivered by the worker ---------------------------------------------------------

TEST_F(CapturerTest, Pooled_ATickCopiesTheLayerIntoAFrameOfFormatOne) {
  // Both layer formats come out as bytes B, G, R: the red-first one is swapped.
  for (const uint32_t format : {kAnnoPixelFormatBgra, kAnnoPixelFormatRgba}) {
    SCOPED_TRACE(format);
    std::unique_ptr<CAnnoLayer> layer = FilledLayer(5, 3, format, kRed);
    CAnnoCapturer capturer(false);
    const std::vector<Delivered> frames = FramesOfOneTick(capturer, *layer);
    ASSERT_EQ(frames.size(), 1u);
    const Delivered& frame = frames[0];
    EXPECT_EQ(Describe(frame.record),
              (Description{60, kAnnoContentPoolBufferSize, kAnnoContentFormatBgrx, 5, 3, 20}));
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 5; ++x) EXPECT_TRUE(frame.IsColour(x, y, kRed)) << x << ", " << y;
    }
  }
}

TEST_F(CapturerTest, Pooled_ABitmapLargerThanAFrameIsNotCaptured) {
  CAnnoCapturer capturer(true, 16);
  auto bitmap = MakeBitmap(3, 2);
  EXPECT_EQ(capturer.Capture(bitmap.Get()), 1);
  EXPECT_EQ(capturer.Capture(nullptr), 1);
  EXPECT_EQ(capturer.Pool().FreeCount(), 1u);  // the frame went back
}

TEST_F(CapturerTest, Snapshot_ACanvasOf801By601IsCapturedAt802By602) {
  std::unique_ptr<CAnnoLayer> layer = FilledLayer(801, 601, kAnnoPixelFormatBgra, kBlue);
  CAnnoCapturerMac capturer;
  const tagAnnoSize size = AnnoCaptureSizeForCanvas(layer->Size());
  ASSERT_EQ(capturer.SetCaptureSize(&size), 0);
  const std::vector<Delivered> frames = FramesOfOneTick(capturer, *layer);
  ASSERT_EQ(frames.size(), 1u);
  const Delivered& frame = frames[0];
  EXPECT_EQ(Describe(frame.record),
            (Description{602 * 802 * 4, 0, kAnnoContentFormatBgrx, 802, 602, 802 * 4}));
  EXPECT_TRUE(frame.IsColour(401, 301, kBlue));
  EXPECT_TRUE(frame.IsColour(1, 1, kBlue));
}

TEST_F(CapturerTest, Snapshot_TransparentPartsDoNotKeepThePreviousFrame) {
  CAnnoCapturerMac capturer;
  const tagAnnoSize size{4, 4};
  ASSERT_EQ(capturer.SetCaptureSize(&size), 0);
  FrameObserver observer;
  observer.hold_first = true;
  ASSERT_EQ(capturer.Start(&observer), 0u);
  auto opaque = MakeBitmap(4, 4);
  Paint(*opaque, kRed);
  ASSERT_EQ(capturer.Capture(opaque.Get()), 0);
  ASSERT_TRUE(observer.WaitForFrames(1));
  auto clear = MakeBitmap(4, 4);  // fully transparent
  ASSERT_EQ(capturer.Capture(clear.Get()), 0);
  observer.Release();
  ASSERT_TRUE(observer.WaitForFrames(2));
  capturer.Stop();
  EXPECT_TRUE(observer.Frames().at(1).IsColour(2, 2, Rgb{0, 0, 0}));
}

TEST_F(CapturerTest, TicksWithoutObserverLayerOrBitmapCaptureNothing) {
  CAnnoCapturer capturer(true);
  EXPECT_EQ(capturer.OnTimer(), 1u);  // no observer
  FrameObserver observer;
  ASSERT_EQ(capturer.Start(&observer), 0u);
  EXPECT_EQ(capturer.OnTimer(), 1u);  // no layer
  observer.layer = FilledLayer(0, 0, kAnnoPixelFormatBgra, kRed).release();
  std::unique_ptr<CAnnoLayer> owned(observer.layer);
  ASSERT_NE(observer.layer, nullptr);
  EXPECT_EQ(capturer.OnTimer(), 1u);  // a layer without bitmap
  capturer.Stop();
  EXPECT_TRUE(observer.Frames().empty());
  // The snapshot variant takes bitmap contexts only.
  CAnnoCapturerMac snapshot;
  EXPECT_EQ(snapshot.Capture(nullptr), 1);
  CAnnoBitmap* image_bitmap = nullptr;
  const uint8_t pixel[4] = {1, 2, 3, 255};
  ASSERT_EQ(CAnnoBitmapCGImage::CreateFromPixels(1, 1, 4, kAnnoPixelFormatBgra, pixel, 4, &image_bitmap), 0u);
  auto held = CAnnoRefPtr<CAnnoBitmap>::AddRef(image_bitmap);
  EXPECT_EQ(snapshot.Capture(held.Get()), 1);
}

// The two variants as a test sees them: a capturer ready to take bitmaps of 4 × 4.
struct Variant {
  const char* name;
  std::unique_ptr<CAnnoCapturer> (*make)();
};
const Variant kVariants[] = {
    {"pooled", [] { return std::make_unique<CAnnoCapturer>(true); }},
    {"snapshot",
     []() -> std::unique_ptr<CAnnoCapturer> {
       auto capturer = std::make_unique<CAnnoCapturerMac>();
       const tagAnnoSize size{4, 4};
       capturer->SetCaptureSize(&size);
       return capturer;
     }},
};

TEST_F(CapturerTest, TwoCapturesBeforeTheWorkerWakesDeliverOnlyTheSecond) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    std::unique_ptr<CAnnoCapturer> capturer = variant.make();
    FrameObserver observer;
    observer.hold_first = true;
    ASSERT_EQ(capturer->Start(&observer), 0u);
    auto bitmap = MakeBitmap(4, 4);
    Paint(*bitmap, kRed);
    ASSERT_EQ(capturer->Capture(bitmap.Get()), 0);
    ASSERT_TRUE(observer.WaitForFrames(1));  // the worker is inside the first delivery
    Paint(*bitmap, kGreen);
    ASSERT_EQ(capturer->Capture(bitmap.Get()), 0);
    Paint(*bitmap, kBlue);
    ASSERT_EQ(capturer->Capture(bitmap.Get()), 0);
    observer.Release();
    ASSERT_TRUE(observer.WaitForFrames(2));
    capturer->Stop();
    const std::vector<Delivered> frames = observer.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].IsColour(1, 1, kRed));
    EXPECT_TRUE(frames[1].IsColour(1, 1, kBlue));
  }
}

TEST_F(CapturerTest, StopJoinsTheWaitingWorkerAndAStoppedCapturerStartsAgain) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    std::unique_ptr<CAnnoCapturer> capturer = variant.make();
    FrameObserver observer;
    ASSERT_EQ(capturer->Start(&observer), 0u);
    EXPECT_EQ(capturer->Start(&observer), 1u);  // running already
    capturer->Stop();  // the worker waits on its one-second wait: woken, joined
    EXPECT_FALSE(capturer->IsRunning());
    capturer->Stop();  // nothing more to stop

    ASSERT_EQ(capturer->Start(&observer), 0u);
    auto bitmap = MakeBitmap(4, 4);
    Paint(*bitmap, kGreen);
    ASSERT_EQ(capturer->Capture(bitmap.Get()), 0);
    ASSERT_TRUE(observer.WaitForFrames(1));
    capturer->Stop();
    EXPECT_TRUE(observer.Frames().at(0).IsColour(0, 0, kGreen));
  }
}

TEST_F(CapturerTest, AFrameLeftFromBeforeAStartIsNotDeliveredToTheNewObserver) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    std::unique_ptr<CAnnoCapturer> capturer = variant.make();
    auto bitmap = MakeBitmap(4, 4);
    // A capture nobody was running for (as a push that raced a stop would leave one).
    Paint(*bitmap, kRed);
    ASSERT_EQ(capturer->Capture(bitmap.Get()), 0);
    FrameObserver observer;
    ASSERT_EQ(capturer->Start(&observer), 0u);
    Paint(*bitmap, kGreen);
    ASSERT_EQ(capturer->Capture(bitmap.Get()), 0);
    ASSERT_TRUE(observer.WaitForFrames(1));
    capturer->Stop();
    for (const Delivered& frame : observer.Frames()) EXPECT_TRUE(frame.IsColour(1, 1, kGreen));
  }
}

TEST_F(CapturerTest, AWorkerThatCannotStartLeavesNothingRunning) {
  CAnnoCapturer capturer(false);
  FrameObserver observer;
  tkb::thread_t::fail_next_start();
  EXPECT_EQ(capturer.Start(&observer), 1u);
  EXPECT_FALSE(capturer.IsRunning());
  EXPECT_TRUE(logs().contains("[CAnnoCapturer::Start]")) << logs().text();
  EXPECT_EQ(capturer.Start(&observer), 0u);
  capturer.Stop();
}

TEST_F(CapturerTest, Snapshot_SizesChangedWhileTheWorkerScalesGiveWholeFrames) {
  CAnnoCapturerMac capturer;
  const tagAnnoSize sizes[] = {{8, 6}, {16, 12}};
  ASSERT_EQ(capturer.SetCaptureSize(&sizes[0]), 0);
  FrameObserver observer;
  ASSERT_EQ(capturer.Start(&observer), 0u);
  auto bitmap = MakeBitmap(4, 4);
  Paint(*bitmap, kRed);
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(capturer.SetCaptureSize(&sizes[round % 2]), 0);
    ASSERT_EQ(capturer.Capture(bitmap.Get()), 0);
  }
  // Settle on the last size and wait until a frame of it came.
  ASSERT_EQ(capturer.Capture(bitmap.Get()), 0);
  ASSERT_TRUE(observer.WaitForFrames(1));
  capturer.Stop();
  for (const Delivered& frame : observer.Frames()) {
    const bool small = frame.record.width == 8 && frame.record.height == 6;
    const bool large = frame.record.width == 16 && frame.record.height == 12;
    EXPECT_TRUE(small || large) << frame.record.width << " x " << frame.record.height;
    EXPECT_EQ(frame.record.bytes_per_row, frame.record.width * 4);
    EXPECT_EQ(frame.record.length, uint64_t{frame.record.height} * frame.record.bytes_per_row);
    EXPECT_TRUE(frame.IsColour(frame.record.width - 1, frame.record.height - 1, kRed));
  }
}

// ---- Pushed frames ----------------------------------------------------------------------------

// A pushed frame record over `bytes` with the description (format, width, height, bytes per row).
tagAnnoBufferRecord PushRecord(const Bytes& bytes, uint64_t size, std::array<uint32_t, 4> description) {
  tagAnnoBufferRecord record{bytes.data(), size, {}, {}};
  std::memcpy(record.description, description.data(), sizeof(record.description));
  return record;
}

TEST_F(CapturerTest, Pushed_AFrameOfTheWholeBlockIsTakenAndOneByteMoreIsDropped) {
  CAnnoCapturer capturer(true);
  FrameObserver observer;
  observer.hold_first = true;
  const Bytes small(16, 0x11);
  Bytes whole(kAnnoContentPoolBufferSize + 1, 0);
  whole.front() = 0x5A;
  whole[kAnnoContentPoolBufferSize - 1] = 0xA5;
  const std::array<uint32_t, 4> uhd{1, 4096, 2160, 4096 * 4};
  EXPECT_EQ(capturer.PushFrame(PushRecord(small, 16, {1, 2, 2, 8})), 1u);  // not running yet
  ASSERT_EQ(capturer.Start(&observer), 0u);
  ASSERT_EQ(capturer.PushFrame(PushRecord(small, 16, {1, 2, 2, 8})), 0u);
  ASSERT_TRUE(observer.WaitForFrames(1));
  // While the worker is busy: the whole block waits, and a byte more must not replace it.
  EXPECT_EQ(capturer.PushFrame(PushRecord(whole, kAnnoContentPoolBufferSize, uhd)), 0u);
  EXPECT_EQ(capturer.PushFrame(PushRecord(whole, kAnnoContentPoolBufferSize + 1, uhd)), 1u);
  EXPECT_TRUE(logs().contains("[CAnnoCapturer::PushFrame] dropped a frame of 35389441 bytes"))
      << logs().text();
  observer.Release();
  ASSERT_TRUE(observer.WaitForFrames(2));
  capturer.Stop();
  const std::vector<Delivered> frames = observer.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].record.length, 16u);
  EXPECT_EQ(frames[0].bytes, small);
  EXPECT_EQ(Describe(frames[1].record),
            (Description{kAnnoContentPoolBufferSize, kAnnoContentPoolBufferSize, 1, 4096, 2160,
                         4096 * 4}));
  EXPECT_EQ(frames[1].bytes.front(), 0x5A);
  EXPECT_EQ(frames[1].bytes.back(), 0xA5);
}

TEST_F(CapturerTest, Pushed_FramesWhoseDescriptionOrCopyFailsAreNotPublished) {
  struct Case {
    const char* name;
    uint64_t size;
    std::array<uint32_t, 4> description;
    bool null_bytes;
  };
  const Case cases[] = {
      {"rows shorter than width x 4", 64, {1, 4, 4, 15}, false},
      {"fewer bytes than the rows", 63, {1, 4, 4, 16}, false},
      {"rows whose product passes 32 bits", 64, {1, 1, 0x80000000u, 0x40000000u}, false},
      {"width x 4 beyond 32 bits", 64, {1, 0x40000000u, 1, 0}, false},
      {"no bytes to copy", 0, {1, 0, 0, 0}, false},
      {"no pointer to copy from", 64, {1, 4, 4, 16}, true},
  };
  const Bytes good(64, 0x33);
  const Bytes bad(64, 0xEE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoCapturer capturer(true);
    FrameObserver observer;
    observer.hold_first = true;
    ASSERT_EQ(capturer.Start(&observer), 0u);
    ASSERT_EQ(capturer.PushFrame(PushRecord(good, 64, {1, 4, 4, 16})), 0u);
    ASSERT_TRUE(observer.WaitForFrames(1));
    // A good frame waits; the bad one after it must not take its place.
    ASSERT_EQ(capturer.PushFrame(PushRecord(good, 64, {1, 4, 4, 16})), 0u);
    tagAnnoBufferRecord record = PushRecord(bad, c.size, c.description);
    if (c.null_bytes) record.bytes = nullptr;
    logs().clear();
    EXPECT_EQ(capturer.PushFrame(record), 1u);
    EXPECT_TRUE(logs().contains("[CAnnoCapturer::PushFrame] dropped")) << logs().text();
    observer.Release();
    ASSERT_TRUE(observer.WaitForFrames(2));
    capturer.Stop();
    const std::vector<Delivered> frames = observer.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bytes, good);
    EXPECT_EQ(frames[1].record.width, 4u);
  }
}

TEST_F(CapturerTest, Snapshot_RefusesPushedFramesItsWorkerWouldNeverDeliver) {
  CAnnoCapturerMac capturer;
  FrameObserver observer;
  ASSERT_EQ(capturer.Start(&observer), 0u);
  const Bytes bytes(64, 0x33);
  logs().clear();
  EXPECT_EQ(capturer.PushFrame(PushRecord(bytes, 64, {1, 4, 4, 16})), 1u);
  EXPECT_TRUE(logs().contains("[CAnnoCapturerMac::PushFrame] dropped")) << logs().text();
  EXPECT_EQ(capturer.Pool().FreeCount(), 0u);  // no frame was even taken
  capturer.Stop();
  EXPECT_TRUE(observer.Frames().empty());
}

}  // namespace
