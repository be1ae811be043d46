// The canvas capturer: pictures of a whiteboard canvas (or frames the host pushes in) handed to an
// observer on a worker thread of the capturer's own, through a pool of large reusable frames.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "anno/anno_engine.h"
#include "engine/anno_timer.h"
#include "port/gfx/bitmap_context.h"
#include "port/gfx/image.h"
#include "port/tkb/thread.h"
#include "render/anno_draw_types.h"

class CAnnoBitmap;
class CAnnoLayer;

// The one frame format made here: 32 bits per pixel, little-endian, the top byte unused, so the
// bytes in memory are blue, green, red, unused.
inline constexpr uint32_t kAnnoContentFormatBgrx = 1;
// Every pooled frame's block: enough for 4096 × 2160 pixels of 4 bytes.
inline constexpr uint64_t kAnnoContentPoolBufferSize = uint64_t{4096} * 2160 * 4;
// The capturer's tick.
inline constexpr uint32_t kAnnoCapturerPeriodMs = 1000;

// One frame.
struct tagAnnoContent {
  uint8_t* data;
  uint64_t length;    // bytes of pixel data in use
  uint64_t capacity;  // the block's size when it belongs to the frame pool, else 0
  uint32_t format;    // kAnnoContentFormatBgrx for every frame made here
  uint32_t width;
  uint32_t height;
  uint32_t bytes_per_row;
};

// What a capturer captures and whom it tells. The capturer does not own it.
class CAnnoCapturerObserver {
 public:
  // The layer to capture, or null; called on the main thread.
  virtual CAnnoLayer* GetCaptureLayer() = 0;
  // A frame, on the capturer's worker thread. The frame and its pixels are valid during the call
  // only.
  virtual void OnCapturedContent(tagAnnoContent* content) = 0;
  virtual ~CAnnoCapturerObserver() = default;
};

// The capture size of a canvas: each odd side one larger (video encoders want even sides). A side
// below 1 leaves both as they are (the capturer then refuses the size).
tagAnnoSize AnnoCaptureSizeForCanvas(const tagAnnoSize& canvas);

// The variant-neutral capturer: the worker loop and the frame pool. By itself it is the pooled
// variant: a capture copies the bitmap's pixels into a pooled frame, and frames the host pushes are
// published the same way. Results are 0 for success and 1 for failure.
//
// Threads: Start, Stop, ticks and captures run on the main thread; PushFrame on any thread; the
// observer is called on the worker, never while the capturer's mutex is held.
class CAnnoCapturer : public CAnnoTimerModule {
 public:
  // Frames of one block size, recycled instead of allocated per frame. Blocks are freed only when
  // the pool goes.
  class CAnnoContentPool {
   public:
    explicit CAnnoContentPool(uint64_t buffer_size) : buffer_size_(buffer_size) {}
    ~CAnnoContentPool();
    CAnnoContentPool(const CAnnoContentPool&) = delete;
    CAnnoContentPool& operator=(const CAnnoContentPool&) = delete;

    // A free frame, or a new one with a zeroed block of the buffer size, length 0 and every other
    // field 0; null when the buffer size is 0 or memory runs out (logged).
    tagAnnoContent* Get();
    // Takes a frame back: its block is zeroed, its length and description cleared, and it waits
    // for the next Get. A frame of another capacity, or without block, is not the pool's: left.
    void Put(tagAnnoContent* content);

    uint64_t BufferSize() const { return buffer_size_; }
    size_t FreeCount() const;

   private:
    std::deque<tagAnnoContent*> free_;  // owned, with their blocks
    mutable std::mutex mutex_;          // guards free_
    const uint64_t buffer_size_;
  };

  // no_timer: the pushed-frame variant, which Start gives no timer.
  explicit CAnnoCapturer(bool no_timer, uint64_t pool_buffer_size = kAnnoContentPoolBufferSize);
  // Stops a capturer still running, then frees the latest frame and the pool.
  ~CAnnoCapturer() override;
  CAnnoCapturer(const CAnnoCapturer&) = delete;
  CAnnoCapturer& operator=(const CAnnoCapturer&) = delete;

  // Captures the observer's layer; 1 without observer, layer or target bitmap.
  uint32_t OnTimer() override;
  // The base keeps no size: 0.
  virtual int32_t SetCaptureSize(const tagAnnoSize* size);
  // Copies the bitmap's pixels into a pooled frame and publishes it. 1 without bitmap or free
  // frame, or when the bitmap cannot fill the frame (too large, say); the frame then goes back.
  virtual int32_t Capture(CAnnoBitmap* bitmap);

  // Sets the observer (not owned; it must outlive Stop), drops any frame or image left from
  // before, makes the 1000 ms timer unless this is the pushed-frame variant, and starts the worker. 1 (logged) when already running or the thread
  // cannot start (nothing is left running then).
  uint32_t Start(CAnnoCapturerObserver* observer);
  // Wakes the worker at once and joins it, detaches from the timer and drops it, and forgets the
  // observer. Nothing when not running.
  void Stop();
  bool IsRunning() const;

  // A frame the host pushed: the record's bytes and size, its 16 description bytes read as format,
  // width, height and bytes per row (u32 each, in this order). Copied into a pooled frame and
  // published as a capture is. 1 (logged, nothing published) when not running, when the size
  // exceeds the pool's block, when the rows are shorter than width × 4 bytes or the bytes fewer
  // than height rows, when no frame is free or the copy is refused.
  virtual uint32_t PushFrame(const tagAnnoBufferRecord& frame);

  CAnnoContentPool& Pool() { return pool_; }

 protected:
  // The worker loop.
  virtual void Run();
  // Waits on the condition variable (lock held) until woken with something to do: a new frame
  // (or image) is waiting, the capturer stops, or one second of the monotonic clock has passed.
  // True while running.
  bool WaitForWork(std::unique_lock<std::mutex>& lock);
  // Whether the variant has something new for the worker; the caller holds the mutex.
  virtual bool HasNewWork() const { return new_frame_; }
  // Forgets what the variant keeps for the worker (Start: nothing from before it reaches the new
  // observer); the caller holds the mutex. The base's latest frame is handled by Start itself.
  virtual void DropPendingWorkLocked() {}
  CAnnoCapturerObserver* Observer() const { return observer_; }
  // Wakes every waiter; the caller holds the mutex.
  void Wake() { wake_.notify_all(); }
  // The caller holds the mutex.
  bool RunningLocked() const { return running_; }

  // Guards the latest frame, the new-frame flag, running and what a variant adds.
  mutable std::mutex mutex_;

 private:
  static void* ThreadMain(void* capturer);
  // Makes the frame the latest one and wakes the worker; the replaced frame goes back to the pool
  // after the mutex is let go (zeroing a block is not done under it).
  void Publish(std::shared_ptr<tagAnnoContent> frame);
  // A pooled frame in a shared reference that gives it back to the pool; null when none is free.
  std::shared_ptr<tagAnnoContent> TakeFrame();

  CAnnoContentPool pool_;
  CAnnoCapturerObserver* observer_ = nullptr;  // not owned; set while running
  const bool no_timer_;
  std::unique_ptr<CAnnoTimer> timer_;
  tkb::thread_t worker_;
  bool running_ = false;  // guarded by mutex_
  std::shared_ptr<tagAnnoContent> latest_frame_;  // guarded by mutex_
  bool new_frame_ = false;                        // guarded by mutex_
  std::condition_variable wake_;
};

// The snapshot variant: a capture only makes an image of the canvas bitmap on the main thread; the
// worker scales it into a frame of the capture size, in a bitmap context it keeps while the size
// stays the same, and hands that frame (not pooled) to the observer.
class CAnnoCapturerMac : public CAnnoCapturer {
 public:
  CAnnoCapturerMac() : CAnnoCapturer(false) {}
  ~CAnnoCapturerMac() override;

  // 1 for a width or height below 1 (the previous size stays); else stored, 0.
  int32_t SetCaptureSize(const tagAnnoSize* size) override;
  // 1 without bitmap, for a bitmap that is no bitmap context, or when no image can be made.
  int32_t Capture(CAnnoBitmap* bitmap) override;
  // 1 (logged): this variant's worker delivers snapshots only, so a pushed frame would never
  // reach the observer.
  uint32_t PushFrame(const tagAnnoBufferRecord& frame) override;

 protected:
  void Run() override;
  bool HasNewWork() const override { return new_image_; }
  void DropPendingWorkLocked() override;

 private:
  // Scales the image into the capture context (made anew when the size changed) and tells the
  // observer. Nothing for a size below 1 or when no context can be made.
  void DeliverImage(const port::gfx::Image& image, const tagAnnoSize& size);

  tagAnnoSize capture_size_{0, 0};            // guarded by mutex_
  std::optional<port::gfx::Image> latest_image_;  // guarded by mutex_
  bool new_image_ = false;                        // guarded by mutex_
  std::unique_ptr<port::gfx::BitmapContext> capture_context_;  // the worker's
};
