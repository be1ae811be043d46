// The canvas capturer's frame pool, its worker loop with the hand-over under one mutex and
// condition variable, pushed frames, and the snapshot variant that scales on the worker.
#include "render/anno_canvas_capturer.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "engine/anno_log.h"
#include "engine/anno_ref_ptr.h"
#include "engine/bounded_copy.h"
#include "render/anno_bitmap.h"
#include "render/anno_layer.h"

namespace {

// Hands pixels from the producing thread to one observer on a worker thread and keeps just the
// newest picture, so a slow observer misses frames instead of queueing them. A timer tick captures
// the observer's layer, or a host pushes bytes; both fill a pooled frame, which is published under
// the mutex and picked up by the worker loop. The observer is called with the mutex free. The
// snapshot variant keeps the same start, stop and wait, but hands over an image that its own loop
// scales. The observer pointer is set before the worker starts and cleared after it is joined, so
// the worker reads it without locking.
constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 1;
constexpr int kBytesPerPixel = 4;
// The worker checks running at least this often even when nobody wakes it.
constexpr std::chrono::seconds kIdleWait{1};

// Blocks are zeroed only within the sizes the bounded copy accepts.
void ZeroBlock(uint8_t* data, uint64_t size) {
  if (size >= 1 && size <= kMaxBoundedCopy) std::memset(data, 0, size);
}

// The description bytes of a pushed frame: format, width, height, bytes per row.
struct PushedDescription {
  uint32_t format;
  uint32_t width;
  uint32_t height;
  uint32_t bytes_per_row;
};
// PushFrame copies sizeof(PushedDescription) bytes out of the record; a difference in size would
// read past the description or miss part of it.
static_assert(sizeof(PushedDescription) == sizeof(tagAnnoBufferRecord::description));

}  // namespace

tagAnnoSize AnnoCaptureSizeForCanvas(const tagAnnoSize& canvas) {
  if (canvas.width < 1 || canvas.height < 1) return canvas;
  // 1919 x 1080 becomes 1920 x 1080. The largest i32, 2147483647, is odd but stays, because adding
  // 1 would overflow.
  auto even = [](int32_t side) { return side % 2 == 0 || side == std::numeric_limits<int32_t>::max() ? side : side + 1; };
  return {even(canvas.width), even(canvas.height)};
}

// ---- The frame pool ---------------------------------------------------------------------------

CAnnoCapturer::CAnnoContentPool::~CAnnoContentPool() {
  // Frees just the frames that lie in the free list. A frame still handed out would later be put
  // back into a destroyed pool, so every shared reference must be gone by now.
  for (tagAnnoContent* content : free_) {
    delete[] content->data;
    delete content;
  }
}

tagAnnoContent* CAnnoCapturer::CAnnoContentPool::Get() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock covers the list alone; allocating and zeroing a new block below happens without it,
    // so another thread's Get or Put does not wait for that.
    while (!free_.empty()) {
      tagAnnoContent* content = free_.front();
      free_.pop_front();
      if (content != nullptr) return content;
    }
  }
  if (buffer_size_ == 0) return nullptr;
  uint8_t* data = new (std::nothrow) uint8_t[buffer_size_];
  // If the block was allocated but the frame struct was not, the branch below frees the block;
  // deleting a null block does nothing.
  auto* content = data != nullptr ? new (std::nothrow) tagAnnoContent{} : nullptr;
  if (content == nullptr) {
    delete[] data;
    ANNO_LOG_ERROR("[CAnnoContentPool::Get] no memory for a frame of %llu bytes",
                   static_cast<unsigned long long>(buffer_size_));
    return nullptr;
  }
  ZeroBlock(data, buffer_size_);
  content->data = data;
  content->capacity = buffer_size_;
  return content;
}

void CAnnoCapturer::CAnnoContentPool::Put(tagAnnoContent* content) {
  if (content == nullptr || content->data == nullptr || content->capacity != buffer_size_) return;
  // Clearing comes before the lock: a default block is 35,389,440 bytes, and the frame is not in
  // the list yet, so no other thread can get it half cleared.
  ZeroBlock(content->data, content->capacity);
  content->length = 0;
  content->format = 0;
  content->width = 0;
  content->height = 0;
  content->bytes_per_row = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(content);
}

size_t CAnnoCapturer::CAnnoContentPool::FreeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return free_.size();
}

// ---- The capturer -----------------------------------------------------------------------------

CAnnoCapturer::CAnnoCapturer(bool no_timer, uint64_t pool_buffer_size)
    : pool_(pool_buffer_size), no_timer_(no_timer) {}

CAnnoCapturer::~CAnnoCapturer() {
  // The worker must be joined first, as it may be using the latest frame. Dropping that frame then
  // runs its deleter, which needs pool_ alive.
  Stop();
  latest_frame_.reset();
}

uint32_t CAnnoCapturer::OnTimer() {
  if (observer_ == nullptr) return kFailed;
  CAnnoLayer* layer = observer_->GetCaptureLayer();
  if (layer == nullptr || layer->DeviceContext() == nullptr) return kFailed;
  // Held for the capture: the observer's drawing could replace the layer's target meanwhile.
  const CAnnoRefPtr<CAnnoBitmap> target = CAnnoRefPtr<CAnnoBitmap>::AddRef(layer->DeviceContext()->Target());
  if (!target) return kFailed;
  // Capture is virtual, so the same tick serves both the pooled and the snapshot variant.
  return static_cast<uint32_t>(Capture(target.Get()));
}

int32_t CAnnoCapturer::SetCaptureSize(const tagAnnoSize*) { return kDone; }

std::shared_ptr<tagAnnoContent> CAnnoCapturer::TakeFrame() {
  tagAnnoContent* content = pool_.Get();
  if (content == nullptr) return nullptr;
  // The deleter keeps a bare pointer to this capturer, so no reference to a frame may outlive it.
  // On each early return of a caller the frame goes back to the pool by itself.
  return std::shared_ptr<tagAnnoContent>(content, [this](tagAnnoContent* frame) { pool_.Put(frame); });
}

int32_t CAnnoCapturer::Capture(CAnnoBitmap* bitmap) {
  if (bitmap == nullptr) return kFailed;
  std::shared_ptr<tagAnnoContent> frame = TakeFrame();
  if (!frame) return kFailed;
  if (bitmap->FillContent(frame.get()) != kDone) return kFailed;
  Publish(std::move(frame));
  return kDone;
}

void CAnnoCapturer::Publish(std::shared_ptr<tagAnnoContent> frame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A frame the worker has not taken yet is replaced here: of two frames published during one
    // observer call, only the second is delivered. If the worker still holds the replaced frame,
    // it returns to the pool when the worker lets go.
    latest_frame_.swap(frame);
    new_frame_ = true;
    Wake();
  }
  // `frame` now holds the replaced one; its last reference returns it to the pool out here.
}

uint32_t CAnnoCapturer::PushFrame(const tagAnnoBufferRecord& record) {
  if (!IsRunning()) return kFailed;
  if (record.size > pool_.BufferSize()) {
    ANNO_LOG_WARNING("[CAnnoCapturer::PushFrame] dropped a frame of %llu bytes (at most %llu)",
                     static_cast<unsigned long long>(record.size),
                     static_cast<unsigned long long>(pool_.BufferSize()));
    return kFailed;
  }
  PushedDescription description;
  // Copied bytewise, so the record's description needs no alignment for u32 access.
  std::memcpy(&description, record.description, sizeof(description));
  // Both products fit in 64 bits: each factor is a u32.
  const uint64_t row_bytes = uint64_t{description.width} * kBytesPerPixel;
  const uint64_t rows_bytes = uint64_t{description.height} * description.bytes_per_row;
  // For 1920 x 1080, a row needs at least 1920 × 4 = 7680 bytes, and with rows of 7680 the record
  // must hold 7680 × 1080 = 8,294,400 bytes.
  if (description.bytes_per_row < row_bytes || record.size < rows_bytes) {
    ANNO_LOG_WARNING("[CAnnoCapturer::PushFrame] dropped a frame of %u x %u with %u bytes per row"
                     " in %llu bytes",
                     description.width, description.height, description.bytes_per_row,
                     static_cast<unsigned long long>(record.size));
    return kFailed;
  }
  std::shared_ptr<tagAnnoContent> frame = TakeFrame();
  if (!frame) return kFailed;
  if (CopyBounded(frame->data, frame->capacity, record.bytes, record.size) != kBoundedCopyDone) {
    ANNO_LOG_WARNING("[CAnnoCapturer::PushFrame] dropped a frame of %llu bytes: the copy was refused",
                     static_cast<unsigned long long>(record.size));
    return kFailed;
  }
  // The length is the whole pushed size, which may exceed height × bytes per row when the record
  // has trailing bytes.
  frame->length = record.size;
  frame->format = description.format;
  frame->width = description.width;
  frame->height = description.height;
  frame->bytes_per_row = description.bytes_per_row;
  Publish(std::move(frame));
  return kDone;
}

uint32_t CAnnoCapturer::Start(CAnnoCapturerObserver* observer) {
  // A frame published while nothing ran (a push that raced a stop, a capture before the start)
  // belongs to no observer of this run; it goes back to the pool once the mutex is let go.
  std::shared_ptr<tagAnnoContent> stale;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) {
      ANNO_LOG_WARNING("[CAnnoCapturer::Start] running already");
      return kFailed;
    }
    // Set before the thread exists, because the worker loop tests it first and would end at once.
    // Setting it in the same locked section as the test also lets only one of two competing starts
    // through.
    running_ = true;
    stale = std::move(latest_frame_);
    latest_frame_.reset();
    new_frame_ = false;
    DropPendingWorkLocked();
  }
  stale.reset();
  observer_ = observer;
  if (!no_timer_) {
    timer_ = CreateAnnoTimer(kAnnoCapturerPeriodMs);
    timer_->SetModule(this);
  }
  if (worker_.start(&CAnnoCapturer::ThreadMain, this, 0, 0) == 0) {
    ANNO_LOG_ERROR("[CAnnoCapturer::Start] the worker thread did not start");
    {
      // Undoes the start, so that pushes are refused again and a later Start can succeed.
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
    }
    if (timer_) timer_->ClearModule();
    timer_.reset();
    observer_ = nullptr;
    return kFailed;
  }
  return kDone;
}

void CAnnoCapturer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    running_ = false;
    Wake();
  }
  // The mutex must be free during the join: the worker takes it again after an observer call
  // before it can see that running_ is false. The join also waits for a call in progress, so the
  // observer must not call Stop from its callback or wait there for the stopping thread.
  worker_.stop();
  if (timer_) timer_->ClearModule();
  timer_.reset();
  observer_ = nullptr;
}

bool CAnnoCapturer::IsRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

void* CAnnoCapturer::ThreadMain(void* capturer) {
  // Run is virtual, so the thread executes the loop of the variant that was started.
  static_cast<CAnnoCapturer*>(capturer)->Run();
  return nullptr;
}

bool CAnnoCapturer::WaitForWork(std::unique_lock<std::mutex>& lock) {
  // The monotonic clock: a change of the wall clock neither stretches nor cuts the wait. The
  // predicate keeps a wake that came before the wait began from being lost.
  wake_.wait_until(lock, std::chrono::steady_clock::now() + kIdleWait,
                   [this] { return !running_ || HasNewWork(); });
  // A timeout also gives true while running; the loop then finds nothing new and waits again.
  return running_;
}

void CAnnoCapturer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (running_) {
    std::shared_ptr<tagAnnoContent> frame;
    if (new_frame_) {
      // Copied, not moved: the capturer keeps its own reference, so a delivered frame stays out of
      // the pool until a newer one replaces it. Clearing the flag is what prevents a second
      // delivery.
      frame = latest_frame_;
      new_frame_ = false;
    }
    lock.unlock();
    if (frame && frame->data != nullptr && observer_ != nullptr) observer_->OnCapturedContent(frame.get());
    // This can be the last reference if a newer frame was published during the call; dropping it
    // before locking keeps the zeroing of the block out of the mutex.
    frame.reset();
    lock.lock();
    if (!WaitForWork(lock)) return;
  }
}

// ---- The snapshot variant ---------------------------------------------------------------------

CAnnoCapturerMac::~CAnnoCapturerMac() {
  // The worker runs this variant's loop over its fields: it must end before they go.
  Stop();
}

int32_t CAnnoCapturerMac::SetCaptureSize(const tagAnnoSize* size) {
  if (size == nullptr || size->width < 1 || size->height < 1) return kFailed;
  std::lock_guard<std::mutex> lock(mutex_);
  // Nobody is woken: the new size applies to the next image the worker takes. Until a first size
  // is stored it is 0 x 0, and images are dropped.
  capture_size_ = *size;
  return kDone;
}

int32_t CAnnoCapturerMac::Capture(CAnnoBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->Kind() != kAnnoBitmapKindContext ||
      bitmap->RetainBitmapContext() == nullptr) {
    return kFailed;
  }
  // Taken on the calling thread, so the worker never touches the bitmap and later drawing does not
  // change the picture it scales.
  std::optional<port::gfx::Image> image = bitmap->SnapshotImage();
  if (!image) return kFailed;
  std::lock_guard<std::mutex> lock(mutex_);
  latest_image_ = std::move(image);
  new_image_ = true;
  Wake();
  return kDone;
}

uint32_t CAnnoCapturerMac::PushFrame(const tagAnnoBufferRecord& frame) {
  ANNO_LOG_WARNING("[CAnnoCapturerMac::PushFrame] dropped a frame of %llu bytes: the snapshot"
                   " capturer takes no pushed frames",
                   static_cast<unsigned long long>(frame.size));
  return kFailed;
}

void CAnnoCapturerMac::DropPendingWorkLocked() {
  latest_image_.reset();
  new_image_ = false;
}

void CAnnoCapturerMac::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (RunningLocked()) {
    std::optional<port::gfx::Image> image;
    if (new_image_) {
      image = std::move(latest_image_);
      // A moved-from optional still counts as holding a value, so it is emptied explicitly. Unlike
      // the pooled loop, nothing is kept here, and the image's memory is released right after
      // delivery.
      latest_image_.reset();
      new_image_ = false;
    }
    // Copied under the mutex, since the size may be changed while the worker is scaling.
    const tagAnnoSize size = capture_size_;
    lock.unlock();
    if (image && Observer() != nullptr) DeliverImage(*image, size);
    image.reset();
    lock.lock();
    // Leaves the loop instead of returning, so that the context below is released on the worker
    // that used it.
    if (!WaitForWork(lock)) break;
  }
  lock.unlock();
  capture_context_.reset();
}

void CAnnoCapturerMac::DeliverImage(const port::gfx::Image& image, const tagAnnoSize& size) {
  if (size.width < 1 || size.height < 1) return;
  if (capture_context_ &&
      (capture_context_->width() != size.width || capture_context_->height() != size.height)) {
    capture_context_.reset();
  }
  if (!capture_context_) {
    // If this fails the pointer stays null, and the next image tries again.
    capture_context_ = port::gfx::BitmapContext::create(size.width, size.height,
                                                        port::gfx::PixelFormat::kNoneSkipFirst32Little);
    if (!capture_context_) return;
  }
  const port::gfx::Rect rect{0, 0, static_cast<double>(size.width), static_cast<double>(size.height)};
  // The context is reused: without clearing, what the last frame left would show through the
  // transparent parts of this one.
  capture_context_->clear_rect(rect);
  // The image fills the whole rectangle, so a capture size with other proportions than the canvas
  // stretches it.
  if (!capture_context_->draw_image(rect, image)) return;
  // Pending drawing has to reach the context's memory before the observer reads it through the
  // data pointer.
  capture_context_->flush();
  tagAnnoContent content{};
  // Borrowed from the context, not copied: the next image overwrites these bytes, and a size
  // change frees them.
  content.data = capture_context_->data();
  content.bytes_per_row = static_cast<uint32_t>(capture_context_->bytes_per_row());
  content.width = static_cast<uint32_t>(capture_context_->width());
  content.height = static_cast<uint32_t>(capture_context_->height());
  // The context's own row length counts, padding included. Widening the height first keeps the
  // product in 64 bits.
  content.length = uint64_t{content.height} * content.bytes_per_row;
  // Marks the block as not pooled; the pool's Put would leave such a frame alone.
  content.capacity = 0;
  content.format = kAnnoContentFormatBgrx;
  Observer()->OnCapturedContent(&content);
}
