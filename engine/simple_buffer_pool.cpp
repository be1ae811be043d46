// The pools' free list and counters, handing buffers out and taking them back, and the best-fit
// choice among the free buffers.
#include "engine/simple_buffer_pool.h"

#include <atomic>
#include <cinttypes>
#include <new>
#include <utility>

#include "engine/anno_log.h"

namespace Whiteboard {

namespace {

// A free buffer the best-fit walk may take, with its predecessor for unlinking.
struct Candidate {
  CSimpleBuffer* previous = nullptr;
  CSimpleBuffer* buffer = nullptr;
  uint64_t difference = 0;
};

// The process-wide total moves in step with each recycler's own buffers_out_: CountOut raises both
// and Recycle lowers both. Relaxed order is enough because the number guards no other memory.
std::atomic<int32_t> g_buffers_out_of_all_pools{0};

}  // namespace

int32_t BuffersOutOfAllPools() { return g_buffers_out_of_all_pools.load(std::memory_order_relaxed); }

// ---- CRecycler --------------------------------------------------------------------------------

CRecycler::~CRecycler() { DeleteList(free_head_); }

// The list is singly linked, so previous must still stand directly before buffer. That holds only
// if the lock taken for the walk is still held here.
CSimpleBuffer* CRecycler::Unlink(CSimpleBuffer* previous, CSimpleBuffer* buffer) {
  if (previous == nullptr) {
    free_head_ = buffer->next_free_;
  } else {
    previous->next_free_ = buffer->next_free_;
  }
  // Clearing the link keeps a buffer that is out from pointing into a list that changes behind it.
  buffer->next_free_ = nullptr;
  --free_count_;
  return buffer;
}

void CRecycler::CountOut() {
  buffers_out_.fetch_add(1, std::memory_order_relaxed);
  g_buffers_out_of_all_pools.fetch_add(1, std::memory_order_relaxed);
}

void CRecycler::Recycle(CSimpleBuffer* buffer) {
  buffers_out_.fetch_sub(1, std::memory_order_relaxed);
  g_buffers_out_of_all_pools.fetch_sub(1, std::memory_order_relaxed);
  // The guards are checked while no other thread can obtain the buffer, before it joins the list.
  // A damaged buffer is logged and then takes the same path as any other.
  if (!buffer->GuardsIntact()) {
    ANNO_LOG_ERROR("[CRecycler::Recycle] a buffer of pool %s was written past its ends",
                   name_.c_str());
  }
  std::unique_lock lock(mutex_);
  // closed_ is read under the mutex that Close sets it under. A returning buffer therefore either
  // joins the list before Close detaches it, or sees closed_ and is deleted here; it cannot be
  // stranded on a list nobody empties.
  if (closed_) {
    // Unlocking first keeps the freeing of the block outside the mutex.
    lock.unlock();
    delete buffer;
    return;
  }
  buffer->next_free_ = free_head_;
  free_head_ = buffer;
  ++free_count_;
}

void CRecycler::Close() {
  CSimpleBuffer* head = nullptr;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    // The list is detached under the lock and deleted after it, so other threads wait only for the
    // exchange. The null head also leaves the destructor nothing to delete a second time.
    head = std::exchange(free_head_, nullptr);
    free_count_ = 0;
  }
  DeleteList(head);
}

uint32_t CRecycler::FreeCount() {
  const std::lock_guard lock(mutex_);
  return free_count_;
}

void CRecycler::DeleteList(CSimpleBuffer* head) {
  while (head != nullptr) {
    // The link lives inside the buffer, so it has to be read before the delete.
    CSimpleBuffer* next = head->next_free_;
    delete head;
    head = next;
  }
}

// ---- CSimpleBufferPoolBase --------------------------------------------------------------------

CSimpleBufferPoolBase::CSimpleBufferPoolBase(const char* name, uint32_t alignment)
    : recycler_(std::make_shared<CRecycler>(name != nullptr ? name : "")),
      alignment_(alignment) {
  if (!IsValidBufferAlignment(alignment)) {
    ANNO_LOG_ERROR("[CSimpleBufferPoolBase::CSimpleBufferPoolBase] pool %s: alignment %u is not a "
                   "power of two up to %" PRIu64 "; every request will fail",
                   Name().c_str(), alignment, kMaxBufferAlignment);
  }
}

CSimpleBufferPoolBase::~CSimpleBufferPoolBase() {
  const int32_t out = recycler_->BuffersOut();
  if (out > 0) {
    ANNO_LOG_WARNING("[CSimpleBufferPoolBase::~CSimpleBufferPoolBase] pool %s closes with %d "
                     "buffers out; each is freed at its last release",
                     Name().c_str(), out);
  }
  // Buffers still out share the recycler, so it outlives this pool and its closed_ flag decides
  // their fate on return.
  recycler_->Close();
}

CSimpleBuffer* CSimpleBufferPoolBase::GetBuffer(uint64_t n) {
  if (n > kMaxSimpleBufferSize) {
    ANNO_LOG_ERROR("[CSimpleBufferPoolBase::GetBuffer] pool %s: %" PRIu64 " bytes exceed the "
                   "limit of %" PRIu64,
                   Name().c_str(), n, kMaxSimpleBufferSize);
    return nullptr;
  }
  CSimpleBuffer* buffer = FindFree(n);
  if (buffer == nullptr) {
    buffer = NewBuffer();
    if (buffer == nullptr) {
      ANNO_LOG_ERROR("[CSimpleBufferPoolBase::GetBuffer] pool %s: no memory for a new buffer",
                     Name().c_str());
      return nullptr;
    }
    recycler_->CountCreated();
  }
  // Counted before the layout is tried: if Reuse fails, the Release below goes through Recycle,
  // which subtracts one. Without this step first, the counters would drop below the true number.
  recycler_->CountOut();
  buffer->HandOut(recycler_);
  // A buffer from NewBuffer has no block yet and gets its first one here; a free one keeps its
  // block when that is large enough.
  if (buffer->Reuse(n)) return buffer;
  // The reason is logged by the layout; the buffer keeps its old block and waits in the pool.
  buffer->Release();
  return nullptr;
}

CSimpleBuffer* CSimpleBufferPoolBase::NewBuffer() {
  // The nothrow form turns a failed allocation into the null that GetBuffer tests for.
  return new (std::nothrow) CSimpleBuffer(alignment_);
}

// ---- CSimpleBufferPoolMostSharing -------------------------------------------------------------

CSimpleBuffer* CSimpleBufferPoolMostSharing::FindFree(uint64_t n) {
  CRecycler& recycler = Recycler();
  // Held from the walk to the Unlink in the return statement, so two threads cannot choose the
  // same buffer and the remembered predecessors stay true.
  const auto lock = recycler.Lock();
  Candidate larger;   // least excess
  Candidate smaller;  // greatest shortfall
  CSimpleBuffer* previous = nullptr;
  for (CSimpleBuffer* buffer = recycler.FirstFree(); buffer != nullptr;
       previous = buffer, buffer = CRecycler::NextFree(buffer)) {
    uint64_t difference = 0;
    const int32_t fit = buffer->Fits(n, &difference);
    if (fit == kFitExact) return recycler.Unlink(previous, buffer);
    // Strict comparisons: the first buffer found keeps a tie.
    if (fit == kFitLarger && (larger.buffer == nullptr || difference < larger.difference)) {
      larger = {previous, buffer, difference};
    } else if (fit == kFitSmaller && (smaller.buffer == nullptr || difference > smaller.difference)) {
      // When n cannot be laid out, each buffer reports a shortfall of 0, so the first one is
      // taken; Reuse then refuses it and GetBuffer puts it back.
      smaller = {previous, buffer, difference};
    }
  }
  // If a request needs 1,000 raw bytes and blocks of 1,200, 1,100 and 600 are free, the 1,100 one
  // wins with an excess of 100. With only 800 and 600 free, the 600 one wins with a shortfall of
  // 400 and is given a larger block.
  const Candidate& chosen = larger.buffer != nullptr ? larger : smaller;
  if (chosen.buffer == nullptr) return nullptr;
  return recycler.Unlink(chosen.previous, chosen.buffer);
}

}  // namespace Whiteboard
