// Named pools of CSimpleBuffer for the whiteboard's RTP paths: released buffers wait on a free list
// and are handed out again to the next request that fits; the best-fit pool picks which.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/simple_buffer.h"

namespace Whiteboard {

// The part of a pool its buffers go back to: the free list, the counters and the recursive mutex
// over the list. The pool and every buffer it has out share it, so a buffer released after its
// pool is gone still has somewhere to go (it is deleted there).
class CRecycler {
 public:
  explicit CRecycler(std::string name) : name_(std::move(name)) {}
  // Deletes every buffer still on the free list.
  ~CRecycler();

  CRecycler(const CRecycler&) = delete;
  CRecycler& operator=(const CRecycler&) = delete;

  // Holds the free list still. Recursive: the holder's thread may get and release buffers.
  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }

  // Walking the free list, newest first; the caller holds Lock().
  CSimpleBuffer* FirstFree() const { return free_head_; }
  static CSimpleBuffer* NextFree(const CSimpleBuffer* buffer) { return buffer->next_free_; }
  // Takes buffer off the free list; previous is the buffer before it in the walk (null for the
  // first). The caller holds Lock(). Returns buffer.
  CSimpleBuffer* Unlink(CSimpleBuffer* previous, CSimpleBuffer* buffer);

  // Takes back a buffer whose last reference went: buffers out − 1, then onto the free list, or
  // deleted when the pool has closed. Logs a buffer whose guards were overwritten.
  void Recycle(CSimpleBuffer* buffer);
  // The pool is going: the free list is deleted now, buffers still out are deleted on return.
  void Close();

  void CountCreated() { buffers_created_.fetch_add(1, std::memory_order_relaxed); }
  void CountOut();
  int32_t BuffersOut() const { return buffers_out_.load(std::memory_order_relaxed); }
  int32_t BuffersCreated() const { return buffers_created_.load(std::memory_order_relaxed); }
  uint32_t FreeCount();
  const std::string& Name() const { return name_; }

 private:
  static void DeleteList(CSimpleBuffer* head);

  const std::string name_;  // a copy: the caller's string may go before the last buffer returns
  std::recursive_mutex mutex_;
  CSimpleBuffer* free_head_ = nullptr;  // owned, linked through the buffers' next_free_
  uint32_t free_count_ = 0;
  bool closed_ = false;
  std::atomic<int32_t> buffers_out_{0};
  std::atomic<int32_t> buffers_created_{0};
};

// A named pool. FindFree decides which free buffer serves a request; GetBuffer makes a new one
// when none is chosen and lays the request out in it.
class CSimpleBufferPoolBase {
 public:
  // alignment: 0 or 1 for none, else a power of two up to kMaxBufferAlignment (other values make
  // every request fail, logged).
  explicit CSimpleBufferPoolBase(const char* name, uint32_t alignment = 0);
  // Deletes the free buffers. Buffers still out stay valid until their last release.
  virtual ~CSimpleBufferPoolBase();

  CSimpleBufferPoolBase(const CSimpleBufferPoolBase&) = delete;
  CSimpleBufferPoolBase& operator=(const CSimpleBufferPoolBase&) = delete;

  // A buffer of n usable bytes with one reference and length 0, or null (logged) when n exceeds
  // kMaxSimpleBufferSize or memory runs out. A reused buffer's bytes are not cleared.
  CSimpleBuffer* GetBuffer(uint64_t n);

  int32_t BuffersOut() const { return recycler_->BuffersOut(); }
  int32_t BuffersCreated() const { return recycler_->BuffersCreated(); }
  uint32_t FreeCount() const { return recycler_->FreeCount(); }
  const std::string& Name() const { return recycler_->Name(); }
  uint32_t Alignment() const { return alignment_; }

 protected:
  // Takes a free buffer off the list for a request of n bytes, or returns null for a new one.
  virtual CSimpleBuffer* FindFree(uint64_t n) = 0;
  // A new, empty buffer with the pool's alignment, or null. Pools whose buffers draw their
  // blocks from elsewhere return their own CSimpleBuffer subclass.
  virtual CSimpleBuffer* NewBuffer();

  CRecycler& Recycler() { return *recycler_; }

 private:
  const std::shared_ptr<CRecycler> recycler_;
  const uint32_t alignment_;
};

// The best-fit pool: the free buffer whose block is exactly what the request needs; else the
// larger one with the least excess; else the smaller one with the greatest shortfall, which the
// request then enlarges (the smallest block is the one least likely to fit anything later).
// Ties go to the buffer released last.
class CSimpleBufferPoolMostSharing : public CSimpleBufferPoolBase {
 public:
  explicit CSimpleBufferPoolMostSharing(const char* name, uint32_t alignment = 0)
      : CSimpleBufferPoolBase(name, alignment) {}

 protected:
  CSimpleBuffer* FindFree(uint64_t n) override;
};

// Buffers out of every pool of the process, closed pools included: a pool goes with its owner,
// so a test of a whole path (packets handed in, an application stopped with them in flight)
// reads this once the path is quiet to see that every buffer came back.
int32_t BuffersOutOfAllPools();

// Release every buffer of a list of buffer pointers (null entries are skipped), then empty it.
// The two names serve the two kinds of list the callers keep; any container of
// CSimpleBuffer* with range-for and clear() will do.
template <typename BufferList>
void ReleaseBufferList(BufferList& buffers) {
  for (CSimpleBuffer* buffer : buffers) {
    if (buffer != nullptr) buffer->Release();
  }
  buffers.clear();
}

template <typename BufferList>
void ReleasePooledBufferList(BufferList& buffers) {
  ReleaseBufferList(buffers);
}

}  // namespace Whiteboard
