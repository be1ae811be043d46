// Frames the host pushes, from AnnoBase::PushWhiteboardBuffer through the whiteboard application to
// a running capturer's worker: the largest frame arrives whole, anything larger never arrives, and
// the host hears 0 either way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "render/anno_canvas_capturer.h"
#include "tests/engine/engine_fixture.h"

namespace anno_test {
namespace {

// A whiteboard application whose view's capturer takes the pushed frames.
class CapturingApp final : public RecordingApp {
 public:
  CapturingApp(std::shared_ptr<Log> log, CAnnoCapturer* capturer)
      : RecordingApp(std::move(log)), capturer_(capturer) {}
  uint32_t PushCapturedFrame(const tagAnnoBufferRecord& frame) override {
    return capturer_->PushFrame(frame);
  }

 private:
  CAnnoCapturer* capturer_;  // not owned
};

class CapturingAppFactory final : public RecordingAppFactory {
 public:
  explicit CapturingAppFactory(CAnnoCapturer* capturer) : capturer_(capturer) {}
  std::unique_ptr<CAnnoWhiteboardApp> CreateWhiteboardApp(const CAnnoAppSettings&, uint64_t) override {
    whiteboard_logs.push_back(std::make_shared<RecordingApp::Log>());
    return std::make_unique<CapturingApp>(whiteboard_logs.back(), capturer_);
  }

 private:
  CAnnoCapturer* capturer_;
};

// Counts frames on the worker and keeps the length and first byte of the last.
class CountingObserver final : public CAnnoCapturerObserver {
 public:
  CAnnoLayer* GetCaptureLayer() override { return nullptr; }
  void OnCapturedContent(tagAnnoContent* content) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    last_length_ = content->length;
    last_first_byte_ = content->data[0];
    changed_.notify_all();
  }
  bool WaitForCount(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= count; });
  }
  int Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  uint64_t LastLength() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_length_;
  }
  uint8_t LastFirstByte() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_first_byte_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
  uint64_t last_length_ = 0;
  uint8_t last_first_byte_ = 0;
};

class PushFrameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetAnnoAppFactory(&capturing_factory_);
    tagAnnoCreateRecord record{};
    record.mode = 2;
    record.user_id = 9;
    base_->StartWhiteboard(&record, nullptr);
  }
  void TearDown() override {
    capturer_.Stop();
    EngineTest::TearDown();
  }

  CAnnoCapturer capturer_{true};
  CapturingAppFactory capturing_factory_{&capturer_};
};

TEST_F(PushFrameTest, TheLargestFrameArrivesAndOneByteMoreIsDroppedWithResultZero) {
  CountingObserver observer;
  ASSERT_EQ(capturer_.Start(&observer), 0u);
  std::vector<uint8_t> bytes(kMaxPushedFrameBytes + 1, 0x42);
  tagAnnoBufferRecord record{bytes.data(), kMaxPushedFrameBytes, {}, {}};
  const uint32_t description[4] = {1, 4096, 2160, 4096 * 4};
  std::memcpy(record.description, description, sizeof(description));

  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 0u);
  ASSERT_TRUE(observer.WaitForCount(1));
  EXPECT_EQ(observer.LastLength(), kMaxPushedFrameBytes);
  EXPECT_EQ(observer.LastFirstByte(), 0x42);

  record.size = kMaxPushedFrameBytes + 1;
  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 0u);
  EXPECT_TRUE(logs().contains("[AnnoBase::PushWhiteboardBuffer] dropped a frame of 35389441 bytes"))
      << logs().text();
  // A frame with a description that does not fit its bytes is dropped too, still with 0.
  record.size = 64;
  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 0u);
  capturer_.Stop();
  EXPECT_EQ(observer.Count(), 1);
}

TEST_F(PushFrameTest, AFrameForACapturerNotRunningIsDroppedWithResultZero) {
  std::vector<uint8_t> bytes(16, 1);
  tagAnnoBufferRecord record{bytes.data(), bytes.size(), {}, {}};
  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 0u);
  EXPECT_EQ(capturer_.Pool().FreeCount(), 0u);  // no frame was even taken
}

TEST_F(PushFrameTest, AFrameWithoutBytesIsDroppedWithResultZeroAndTheReasonLogged) {
  CountingObserver observer;
  ASSERT_EQ(capturer_.Start(&observer), 0u);
  tagAnnoBufferRecord record{nullptr, 64, {}, {}};
  const uint32_t description[4] = {1, 4, 4, 16};
  std::memcpy(record.description, description, sizeof(description));
  EXPECT_EQ(base_->PushWhiteboardBuffer(&record), 0u);
  EXPECT_TRUE(logs().contains("[AnnoBase::PushWhiteboardBuffer] dropped a frame of 64 bytes"
                              " without data"))
      << logs().text();
  capturer_.Stop();
  EXPECT_EQ(observer.Count(), 0);
}

// The host may push from a thread of its own while the main thread stops and starts the
// whiteboard: a push must never reach an application being torn down (ThreadSanitizer and
// AddressSanitizer watch).
TEST_F(PushFrameTest, PushesFromAnotherThreadWhileTheWhiteboardStopsAndStarts) {
  CountingObserver observer;
  ASSERT_EQ(capturer_.Start(&observer), 0u);
  std::vector<uint8_t> bytes(64, 0x42);
  tagAnnoBufferRecord record{bytes.data(), bytes.size(), {}, {}};
  const uint32_t description[4] = {1, 4, 4, 16};
  std::memcpy(record.description, description, sizeof(description));
  std::atomic<bool> done{false};
  // The pusher yields between pushes, as a host pushing at frame rate does: std::mutex is not
  // fair, and a pusher spinning on it can starve the stops on a loaded machine for minutes.
  std::thread pusher([&] {
    while (!done.load()) {
      base_->PushWhiteboardBuffer(&record);
      std::this_thread::yield();
    }
  });
  tagAnnoCreateRecord create{};
  create.mode = 2;
  create.user_id = 9;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EQ(base_->StopWhiteboard(), 0u);
    base_->StartWhiteboard(&create, nullptr);
  }
  done.store(true);
  pusher.join();
  capturer_.Stop();  // before the observer goes
}

}  // namespace
}  // namespace anno_test
