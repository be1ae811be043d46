// Tests of the pooled buffers: the guarded block layout against hand-written bytes, best-fit
// reuse, the counters, refused releases, buffers that outlive their pool, refused sizes,
// allocation failures and two threads sharing one pool under its recursive lock.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <latch>
#include <limits>
#include <list>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "engine/simple_buffer.h"
#include "engine/simple_buffer_pool.h"
#include "port/test/port_test.h"

namespace {

using Whiteboard::CHeapMem;
using Whiteboard::CSimpleBuffer;
using Whiteboard::CSimpleBufferPoolMostSharing;

// Sizes near this value make the sum of data, padding and guards wrap, which the refused layouts
// and the oversized requests below depend on.
constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();
constexpr uint8_t A = 0x4A;  // guard before the data
constexpr uint8_t B = 0x4B;  // guard after the data

// A heap block whose allocator can be told to refuse, or to deliver one byte less than asked.
class ScriptedHeapMem : public CHeapMem {
 public:
  enum class Mode { kNormal, kRefuse, kShort };
  // Alignment 0 asks for none, so a plain ScriptedHeapMem has 8 guard bytes on each side, like the
  // unaligned CHeapMem blocks below.
  explicit ScriptedHeapMem(uint64_t alignment = 0) : CHeapMem(alignment) {}
  // Public and changeable, so that one object can allocate normally first and then be made to fail
  // while it still holds that block.
  Mode mode = Mode::kNormal;

 protected:
  // The hook reports through two channels, the returned pointer and the byte count in *allocated.
  // A test can therefore break either one alone.
  void* RawAlloc(uint64_t bytes, uint64_t* allocated, uint64_t alignment) override {
    if (mode == Mode::kRefuse) {
      *allocated = 0;
      return nullptr;
    }
    void* block = CHeapMem::RawAlloc(bytes, allocated, alignment);
    // Only the reported count shrinks; the block itself has its full size. The pointer is not
    // null, so Allocate can notice this failure only by comparing the count with what it asked
    // for.
    if (mode == Mode::kShort && block != nullptr) *allocated = bytes - 1;
    return block;
  }
};

// A buffer whose allocator refuses while the flag it watches is set.
class RefusingBuffer : public CSimpleBuffer {
 public:
  // Takes the address of the flag rather than its value, so flipping it later also reaches buffers
  // that were made before.
  RefusingBuffer(uint64_t alignment, const bool* refuse) : CSimpleBuffer(alignment), refuse_(refuse) {}

 protected:
  void* RawAlloc(uint64_t bytes, uint64_t* allocated, uint64_t alignment) override {
    // Read at each allocation, so a buffer that got its first block normally can still be refused
    // a larger one.
    if (*refuse_) {
      *allocated = 0;
      return nullptr;
    }
    return CSimpleBuffer::RawAlloc(bytes, allocated, alignment);
  }

 private:
  const bool* refuse_;  // not owned; the pool outlives every test buffer
};

// A pool whose buffers all watch its one flag. Making the buffer object still works while the flag
// is set; only obtaining its block fails, so the tests reach the path where a buffer exists
// without the memory it was asked for.
class RefusingPool : public CSimpleBufferPoolMostSharing {
 public:
  RefusingPool() : CSimpleBufferPoolMostSharing("RefusingPool") {}
  bool refuse_allocation = false;

 protected:
  CSimpleBuffer* NewBuffer() override {
    // The nothrow form yields null instead of an exception when the object itself cannot be made.
    // Alignment() passes the pool's own alignment on to the buffer.
    return new (std::nothrow) RefusingBuffer(Alignment(), &refuse_allocation);
  }
};

// Copies the bytes into a vector so that a mismatch prints both sides. The caller must know that n
// bytes are readable from start; n of 0 gives an empty vector.
std::vector<uint8_t> BytesAt(const uint8_t* start, uint64_t n) { return {start, start + n}; }

// Gets one buffer per size (all out at once, so they are distinct), then releases them in order:
// the last one released is the first on the free list.
std::vector<CSimpleBuffer*> FillFreeList(CSimpleBufferPoolMostSharing& pool,
                                         const std::vector<uint64_t>& sizes) {
  std::vector<CSimpleBuffer*> buffers;
  for (uint64_t size : sizes) buffers.push_back(pool.GetBuffer(size));
  for (CSimpleBuffer* buffer : buffers) buffer->Release();
  // The returned buffers are back on the free list, at the same index as their size. They serve to
  // recognise a buffer by its address and must not be released again.
  return buffers;
}

// ---- Block layout -----------------------------------------------------------------------------

class SimpleBufferLayout : public port::test::PortTest {};

TEST_F(SimpleBufferLayout, TenBytesWithoutAlignmentHaveEightGuardBytesEachSide) {
  CHeapMem mem;
  ASSERT_TRUE(mem.Allocate(10));
  std::memcpy(mem.Data(), "0123456789", 10);

  const std::vector<uint8_t> expected = {
      A,    A,    A,    A,    A,    A,    A,    A,                                //
      0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,                 //
      B,    B,    B,    B,    B,    B,    B,    B};
  // An ASSERT, since the comparison below reads 26 bytes from the raw block (8 + 10 + 8) and would
  // run past a shorter one.
  ASSERT_EQ(mem.Allocated(), 26u);
  EXPECT_EQ(mem.Data(), mem.RawBlock() + 8);
  EXPECT_EQ(BytesAt(mem.RawBlock(), 26), expected);
  EXPECT_TRUE(mem.GuardsIntact());
}

TEST_F(SimpleBufferLayout, SixteenByteAlignmentUsesSixteenGuardBytes) {
  CHeapMem mem(16);
  ASSERT_TRUE(mem.Allocate(4));
  std::memcpy(mem.Data(), "\x01\x02\x03\x04", 4);

  const std::vector<uint8_t> expected = {
      A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A,  //
      0x01, 0x02, 0x03, 0x04,                          //
      B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B};
  // Reads from 16 before the data, not from the raw block: where the aligned data starts within
  // the slack depends on the address the allocator returned. 36 is 16 + 4 + 16.
  EXPECT_EQ(BytesAt(mem.Data() - 16, 36), expected);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mem.Data()) % 16, 0u);
  // 4 rounded up to 16, one alignment of slack, two guards.
  EXPECT_EQ(mem.Allocated(), 16u + 16u + 2 * 16u);
}

// One row of the layout table. guard is the size on one side, the larger of 8 and the alignment in
// these rows; total is the whole raw block. For Align4, 10 rounds up to 12, plus 4 of slack and 2
// * 8 of guards gives 32.
struct LayoutCase {
  const char* name;
  uint64_t alignment;
  uint64_t n;
  uint64_t guard;
  uint64_t total;
};

class SimpleBufferLayoutTable : public port::test::PortTest,
                                public ::testing::WithParamInterface<LayoutCase> {};

// Checks what must hold for any alignment: the data is aligned, and both guards touch it directly
// while lying inside the raw block, wherever the slack falls.
TEST_P(SimpleBufferLayoutTable, GuardsSurroundAlignedDataInsideTheBlock) {
  const LayoutCase& c = GetParam();
  CHeapMem mem(c.alignment);
  ASSERT_TRUE(mem.Allocate(c.n));

  EXPECT_EQ(mem.Allocated(), c.total);
  EXPECT_EQ(mem.GuardSize(), c.guard);
  EXPECT_EQ(mem.Size(), c.n);
  // Alignment 0 would make the remainder a division by zero, and 1 holds for any address.
  if (c.alignment >= 2) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mem.Data()) % c.alignment, 0u);
  }
  EXPECT_GE(mem.Data() - c.guard, mem.RawBlock());
  EXPECT_LE(mem.Data() + c.n + c.guard, mem.RawBlock() + mem.Allocated());
  EXPECT_EQ(BytesAt(mem.Data() - c.guard, c.guard), std::vector<uint8_t>(c.guard, A));
  EXPECT_EQ(BytesAt(mem.Data() + c.n, c.guard), std::vector<uint8_t>(c.guard, B));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimpleBufferLayoutTable,
    ::testing::Values(
        // total = padded + 2 * guard; padded = n without alignment, else n rounded up plus one
        // alignment.
        LayoutCase{"NoAlignment", 0, 10, 8, 26},
        LayoutCase{"AlignmentOneIsNone", 1, 10, 8, 26},
        LayoutCase{"ZeroBytes", 0, 0, 8, 16},
        LayoutCase{"Align2", 2, 10, 8, 10 + 2 + 16},
        LayoutCase{"Align4", 4, 10, 8, 12 + 4 + 16},
        LayoutCase{"Align8", 8, 10, 8, 16 + 8 + 16},
        LayoutCase{"Align16ZeroBytes", 16, 0, 16, 0 + 16 + 32},
        LayoutCase{"Align64", 64, 100, 64, 128 + 64 + 128},
        LayoutCase{"AlignPage", 4096, 1, 4096, 4096 + 4096 + 8192}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A request for which no block can be described, either because the total wraps in 64 bits or
// because the alignment is not accepted.
struct RefusedLayoutCase {
  const char* name;
  uint64_t alignment;
  uint64_t n;
};

class SimpleBufferRefusedLayout : public port::test::PortTest,
                                  public ::testing::WithParamInterface<RefusedLayoutCase> {};

// No block exists beforehand, so keeping the old state means that the raw block is still null
// after both Allocate and Reuse have failed.
TEST_P(SimpleBufferRefusedLayout, FailsLoggedAndKeepsTheOldBlock) {
  const RefusedLayoutCase& c = GetParam();
  CHeapMem mem(c.alignment);
  // Starts at 1 so that the 0 expected below proves Fits wrote to it. A request that cannot be
  // laid out reports "smaller" with difference 0 rather than a wrapped number.
  uint64_t difference = 1;
  EXPECT_EQ(mem.Fits(c.n, &difference), Whiteboard::kFitSmaller);
  EXPECT_EQ(difference, 0u);
  EXPECT_FALSE(mem.Allocate(c.n));
  EXPECT_FALSE(mem.Reuse(c.n));
  EXPECT_EQ(mem.RawBlock(), nullptr);
  EXPECT_TRUE(logs().contains("cannot lay out"));
}

// Each size hits a different step of the sum. kMaxU64 - 15 is 2^64 - 16, so two 8-byte guards wrap
// it to 0. With alignment 16, kMaxU64 - 14 wraps while rounding up; kMaxU64 - 15 is already a
// multiple of 16 and wraps when the slack is added; kMaxU64 - 47 is 2^64 - 48, survives the slack
// as 2^64 - 32, and wraps with the two 16-byte guards. Of the alignments, 4096 is still accepted
// in the table above and 8192 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, SimpleBufferRefusedLayout,
    ::testing::Values(
        RefusedLayoutCase{"LargestSize", 0, kMaxU64},
        RefusedLayoutCase{"GuardsOverflow", 0, kMaxU64 - 15},
        RefusedLayoutCase{"RoundingOverflows", 16, kMaxU64 - 14},
        RefusedLayoutCase{"SlackOverflows", 16, kMaxU64 - 15},
        RefusedLayoutCase{"AlignedGuardsOverflow", 16, kMaxU64 - 47},
        RefusedLayoutCase{"AlignmentNotAPowerOfTwo", 12, 10},
        RefusedLayoutCase{"AlignmentThree", 3, 10},
        RefusedLayoutCase{"AlignmentAboveAPage", 8192, 10}),
    [](const ::testing::TestParamInfo<RefusedLayoutCase>& info) { return info.param.name; });

// Fits compares whole blocks, guards included, and gives the distance as a positive number in both
// directions: 100 bytes need 116 of the 144, leaving 28, and 200 bytes need 216, which is 72 too
// many.
TEST_F(SimpleBufferLayout, FitsComparesTheBlockWithWhatTheRequestNeeds) {
  CHeapMem mem;
  ASSERT_TRUE(mem.Allocate(128));  // a block of 144 bytes
  uint64_t difference = 99;
  EXPECT_EQ(mem.Fits(128, &difference), Whiteboard::kFitExact);
  EXPECT_EQ(difference, 0u);
  EXPECT_EQ(mem.Fits(100, &difference), Whiteboard::kFitLarger);
  EXPECT_EQ(difference, 144u - 116u);
  EXPECT_EQ(mem.Fits(200, &difference), Whiteboard::kFitSmaller);
  EXPECT_EQ(difference, 216u - 144u);
}

TEST_F(SimpleBufferLayout, ReuseInALargerBlockKeepsItAndMovesTheTailGuard) {
  CHeapMem mem;
  ASSERT_TRUE(mem.Allocate(32));
  const uint8_t* block = mem.RawBlock();
  std::memset(mem.Data(), 0xEE, 32);

  // 4 bytes need 20 of the 48-byte block, so it stays. Only the size and the tail guard change.
  ASSERT_TRUE(mem.Reuse(4));
  EXPECT_EQ(mem.RawBlock(), block);
  EXPECT_EQ(mem.Size(), 4u);
  EXPECT_TRUE(mem.GuardsIntact());
  // Data kept, the new tail guard, then the old bytes beyond it untouched.
  const std::vector<uint8_t> expected = {0xEE, 0xEE, 0xEE, 0xEE, B, B, B, B, B, B, B, B,
                                         0xEE, 0xEE};
  // 14 bytes are 4 of data, 8 of guard and 2 of the old fill, which show that Reuse writes no
  // further than the new guard.
  EXPECT_EQ(BytesAt(mem.Data(), 14), expected);

  // The block still counts as 48 bytes after the shrink, and 33 bytes need 49. One byte too many
  // is enough to force a new block of exactly the needed size.
  ASSERT_TRUE(mem.Reuse(33));
  EXPECT_EQ(mem.Allocated(), 33u + 16u);
  EXPECT_TRUE(mem.GuardsIntact());
}

TEST_F(SimpleBufferLayout, RefusedAllocationKeepsTheOldBlockUsable) {
  ScriptedHeapMem mem;
  ASSERT_TRUE(mem.Allocate(64));
  const uint8_t* block = mem.RawBlock();
  uint8_t* data = mem.Data();

  // 100 bytes need 116 and the block has 80, so both calls have to go to the allocator. The old
  // block may be given up only once the new one is there; otherwise a failure would lose the data.
  // The loop ends in kShort, so the last Reuse(20), which needs 36 bytes, succeeds although the
  // allocator would still fail.
  for (ScriptedHeapMem::Mode mode : {ScriptedHeapMem::Mode::kRefuse, ScriptedHeapMem::Mode::kShort}) {
    mem.mode = mode;
    EXPECT_FALSE(mem.Allocate(100));
    EXPECT_FALSE(mem.Reuse(100));
    EXPECT_EQ(mem.RawBlock(), block);
    EXPECT_EQ(mem.Data(), data);
    EXPECT_EQ(mem.Size(), 64u);
    EXPECT_EQ(mem.Allocated(), 80u);
    EXPECT_TRUE(mem.GuardsIntact());
  }
  EXPECT_TRUE(logs().contains("no memory"));
  // A request the block already holds needs no allocator.
  EXPECT_TRUE(mem.Reuse(20));
}

TEST_F(SimpleBufferLayout, OverwrittenGuardsAreDetected) {
  CHeapMem mem;
  ASSERT_TRUE(mem.Allocate(10));
  // Index 10 is the first byte of the tail guard, so the write damages the guard but stays inside
  // the 26-byte block.
  mem.Data()[10] = 0;
  EXPECT_FALSE(mem.GuardsIntact());
  ASSERT_TRUE(mem.Reuse(10));  // rewrites the guards
  EXPECT_TRUE(mem.GuardsIntact());
  // The last byte of the front guard, which shows that both sides are checked.
  mem.Data()[-1] = 0;
  EXPECT_FALSE(mem.GuardsIntact());
}

TEST_F(SimpleBufferLayout, FreeClearsAllButTheAlignment) {
  CHeapMem mem(16);
  ASSERT_TRUE(mem.Allocate(10));
  mem.Free();
  EXPECT_EQ(mem.RawBlock(), nullptr);
  EXPECT_EQ(mem.Data(), nullptr);
  EXPECT_EQ(mem.Size(), 0u);
  EXPECT_EQ(mem.Allocated(), 0u);
  // The alignment belongs to the object and not to the block, so a later Allocate would lay out
  // its block in the same way.
  EXPECT_EQ(mem.Alignment(), 16u);
  // With no block there are no guards to be damaged, and the check answers true instead of reading
  // through null.
  EXPECT_TRUE(mem.GuardsIntact());
}

// ---- Best fit ---------------------------------------------------------------------------------

struct BestFitCase {
  const char* name;
  std::vector<uint64_t> free_sizes;  // released in this order
  uint64_t request;
  int chosen;                        // index into free_sizes, -1 for a new buffer
  uint64_t block_after;              // the chosen buffer's raw block after the request
};

class SimpleBufferBestFit : public port::test::PortTest,
                            public ::testing::WithParamInterface<BestFitCase> {};

// The walk prefers an exact block, then the larger one with the least excess, and enlarges a
// smaller one only when nothing else is free. For 100 bytes, 116 are needed: the 64 buffer has 80
// and is too small, the 128 one has 144 (28 over), the 4096 one has 4112 (3996 over), so the 128
// one is chosen. Among smaller ones the smallest is enlarged, which leaves the bigger one for
// later requests.
TEST_P(SimpleBufferBestFit, HandsOutTheChosenBuffer) {
  const BestFitCase& c = GetParam();
  CSimpleBufferPoolMostSharing pool("BestFitPool");
  const std::vector<CSimpleBuffer*> released = FillFreeList(pool, c.free_sizes);
  // FillFreeList has created buffers already, so only the change from here on tells reuse from a
  // new buffer.
  const int32_t created_before = pool.BuffersCreated();

  CSimpleBuffer* buffer = pool.GetBuffer(c.request);
  ASSERT_NE(buffer, nullptr);
  if (c.chosen < 0) {
    EXPECT_EQ(pool.BuffersCreated(), created_before + 1);
  } else {
    EXPECT_EQ(buffer, released[c.chosen]);
    EXPECT_EQ(pool.BuffersCreated(), created_before);
  }
  // Capacity follows the request while Allocated keeps the real block: 100 bytes served from the
  // 128 buffer give 100 and 144. Later fits compare against the block, so a small request does not
  // shrink a buffer for good.
  EXPECT_EQ(buffer->Capacity(), c.request);
  EXPECT_EQ(buffer->Allocated(), c.block_after);
  EXPECT_EQ(buffer->Length(), 0u);
  EXPECT_EQ(buffer->RefCount(), 1);
  EXPECT_TRUE(buffer->GuardsIntact());
  EXPECT_EQ(pool.BuffersOut(), 1);
  // A reused buffer leaves the free list, while a new one was never on it.
  EXPECT_EQ(pool.FreeCount(), c.free_sizes.size() - (c.chosen < 0 ? 0 : 1));
  buffer->Release();
}

// Without alignment a block for n bytes is n + 16 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Table, SimpleBufferBestFit,
    ::testing::Values(
        BestFitCase{"ExactSize", {64, 128, 4096}, 128, 1, 144},
        BestFitCase{"SmallestLargerOne", {64, 128, 4096}, 100, 1, 144},
        BestFitCase{"SmallestLargerOneWhateverTheOrder", {4096, 64, 128}, 100, 2, 144},
        BestFitCase{"ExactBeatsALargerOneFoundFirst", {100, 128}, 100, 0, 116},
        BestFitCase{"OnlySmallerOneIsEnlarged", {64}, 100, 0, 116},
        BestFitCase{"SmallestOfTheSmallerOnesIsEnlarged", {32, 64}, 100, 0, 116},
        BestFitCase{"TieGoesToTheLastReleased", {128, 128}, 100, 1, 144},
        BestFitCase{"EmptyPoolMakesANewBuffer", {}, 100, -1, 116}),
    [](const ::testing::TestParamInfo<BestFitCase>& info) { return info.param.name; });

// ---- Counters and references ------------------------------------------------------------------

class SimpleBufferPool : public port::test::PortTest {};

// BuffersOut counts buffers and not references, so the extra AddRef below changes no counter.
TEST_F(SimpleBufferPool, CountsBuffersOutCreatedAndFree) {
  CSimpleBufferPoolMostSharing pool("CountingPool");
  EXPECT_EQ(pool.Name(), "CountingPool");
  CSimpleBuffer* first = pool.GetBuffer(10);
  CSimpleBuffer* second = pool.GetBuffer(20);
  CSimpleBuffer* third = pool.GetBuffer(30);
  EXPECT_EQ(pool.BuffersOut(), 3);
  EXPECT_EQ(pool.BuffersCreated(), 3);
  EXPECT_EQ(pool.FreeCount(), 0u);

  // A shared buffer goes home only at its last reference.
  ASSERT_TRUE(second->AddRef());
  EXPECT_EQ(second->RefCount(), 2);
  EXPECT_TRUE(second->Release());
  EXPECT_EQ(pool.BuffersOut(), 3);
  EXPECT_EQ(pool.FreeCount(), 0u);
  EXPECT_TRUE(second->Release());
  EXPECT_EQ(pool.BuffersOut(), 2);
  EXPECT_EQ(pool.FreeCount(), 1u);

  // Reuse creates nothing and starts the buffer afresh.
  CSimpleBuffer* again = pool.GetBuffer(20);
  // second is the only buffer on the free list, and its block fits 20 bytes exactly.
  EXPECT_EQ(again, second);
  EXPECT_EQ(pool.BuffersCreated(), 3);
  EXPECT_EQ(pool.BuffersOut(), 3);
  EXPECT_EQ(pool.FreeCount(), 0u);

  first->Release();
  again->Release();
  third->Release();
  EXPECT_EQ(pool.BuffersOut(), 0);
  EXPECT_EQ(pool.FreeCount(), 3u);
}

TEST_F(SimpleBufferPool, LengthStaysWithinTheCapacityAndIsClearedOnHandOut) {
  CSimpleBufferPoolMostSharing pool("LengthPool");
  CSimpleBuffer* buffer = pool.GetBuffer(16);
  EXPECT_TRUE(buffer->SetLength(16));
  EXPECT_EQ(buffer->Length(), 16u);
  // One past the capacity is refused, and the length keeps its last accepted value instead of
  // being cut to 16.
  EXPECT_FALSE(buffer->SetLength(17));
  EXPECT_EQ(buffer->Length(), 16u);
  EXPECT_TRUE(logs().contains("exceeds the capacity"));

  buffer->Release();
  CSimpleBuffer* again = pool.GetBuffer(16);
  // If another buffer came back here, its length of 0 would say nothing about clearing the old
  // one.
  ASSERT_EQ(again, buffer);
  EXPECT_EQ(again->Length(), 0u);
  again->Release();
}

// The pool keeps a free buffer alive, so calls through the old pointer reach a real object and can
// be refused by its count of 0.
TEST_F(SimpleBufferPool, SecondReleaseIsRefusedAndLeavesTheBufferOnTheListOnce) {
  CSimpleBufferPoolMostSharing pool("DoubleReleasePool");
  CSimpleBuffer* buffer = pool.GetBuffer(64);
  EXPECT_TRUE(buffer->Release());
  EXPECT_FALSE(buffer->Release());
  EXPECT_FALSE(buffer->AddRef());  // a free buffer cannot be brought back by a stale pointer
  EXPECT_EQ(buffer->RefCount(), 0);
  EXPECT_EQ(pool.BuffersOut(), 0);
  EXPECT_EQ(pool.FreeCount(), 1u);
  EXPECT_TRUE(logs().contains("[CSimpleBuffer::Release] refused"));
  EXPECT_TRUE(logs().contains("[CSimpleBuffer::AddRef] refused"));

  // Were it on the list twice, two owners would now share one buffer.
  CSimpleBuffer* first = pool.GetBuffer(64);
  CSimpleBuffer* second = pool.GetBuffer(64);
  EXPECT_NE(first, second);
  // The first request takes the one free buffer. The second finds the list empty and has to create
  // one.
  EXPECT_EQ(pool.BuffersCreated(), 2);
  first->Release();
  second->Release();
}

// Eight threads release a buffer that has one reference. Testing the count and lowering it must be
// one atomic step; were they separate, several threads could each see 1 and put the buffer on the
// list more than once.
TEST_F(SimpleBufferPool, RacingReleasesOfOneReferenceRecycleItOnce) {
  constexpr int kThreads = 8;
  CSimpleBufferPoolMostSharing pool("RacingReleasePool");
  CSimpleBuffer* buffer = pool.GetBuffer(64);

  std::atomic<int> accepted{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      // Holds each thread until all eight have arrived, so that the releases overlap as closely as
      // possible.
      start.arrive_and_wait();
      if (buffer->Release()) accepted.fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(accepted.load(), 1);
  EXPECT_EQ(pool.BuffersOut(), 0);
  EXPECT_EQ(pool.FreeCount(), 1u);
  CSimpleBuffer* first = pool.GetBuffer(64);
  CSimpleBuffer* second = pool.GetBuffer(64);
  EXPECT_NE(first, second);
  first->Release();
  second->Release();
}

TEST_F(SimpleBufferPool, BuffersOutliveTheirPool) {
  // The name comes from a temporary string that is gone after this statement. The close message
  // below still prints it, so the pool must keep a copy rather than the pointer.
  auto pool = std::make_unique<CSimpleBufferPoolMostSharing>(std::string("ShortLivedPool").c_str());
  CSimpleBuffer* kept = pool->GetBuffer(32);
  CSimpleBuffer* shared = pool->GetBuffer(16);
  CSimpleBuffer* freed = pool->GetBuffer(8);
  // Back on the free list before the pool closes, so it is not among the 2 buffers reported as
  // out. shared counts once there despite its two references.
  freed->Release();
  ASSERT_TRUE(shared->AddRef());
  std::memset(kept->Data(), 0x5A, 32);

  pool.reset();
  EXPECT_TRUE(logs().contains("pool ShortLivedPool closes with 2 buffers out"));

  // Still whole and writable; every release after the pool is gone frees without harm
  // (the sanitizer build would report a use after free or a leak).
  EXPECT_EQ(BytesAt(kept->Data(), 32), std::vector<uint8_t>(32, 0x5A));
  std::memset(kept->Data(), 0x33, 32);
  EXPECT_TRUE(kept->GuardsIntact());
  EXPECT_TRUE(kept->Release());
  EXPECT_TRUE(shared->Release());
  // Reading the count is allowed because one reference is left. The list release below drops it,
  // and with no pool to go home to, that frees the buffer.
  EXPECT_EQ(shared->RefCount(), 1);
  std::vector<CSimpleBuffer*> list = {shared};
  Whiteboard::ReleaseBufferList(list);
  EXPECT_TRUE(list.empty());
}

TEST_F(SimpleBufferPool, TheCountOfAllPoolsFollowsEveryBufferAlsoPastItsPool) {
  // The count spans all pools of the process, so the test compares with its value at the start and
  // does not assume 0.
  const int32_t before = Whiteboard::BuffersOutOfAllPools();
  CSimpleBufferPoolMostSharing lasting("LastingPool");
  auto going = std::make_unique<CSimpleBufferPoolMostSharing>("GoingPool");
  CSimpleBuffer* kept = lasting.GetBuffer(16);
  CSimpleBuffer* outliving = going->GetBuffer(16);
  EXPECT_EQ(lasting.GetBuffer(Whiteboard::kMaxSimpleBufferSize + 1), nullptr);
  EXPECT_EQ(Whiteboard::BuffersOutOfAllPools(), before + 2) << "a refused request counts nothing";

  ASSERT_TRUE(kept->AddRef());
  EXPECT_TRUE(kept->Release());
  EXPECT_EQ(Whiteboard::BuffersOutOfAllPools(), before + 2) << "a reference is still held";
  // Closing the pool must not take its buffers off the count; outliving leaves it only at its own
  // release.
  going.reset();
  EXPECT_EQ(Whiteboard::BuffersOutOfAllPools(), before + 2) << "out until released, pool or not";

  EXPECT_TRUE(outliving->Release());
  EXPECT_TRUE(kept->Release());
  EXPECT_EQ(Whiteboard::BuffersOutOfAllPools(), before);
  // Reuse from the free list counts as a hand-out like a new buffer.
  CSimpleBuffer* again = lasting.GetBuffer(16);
  EXPECT_EQ(again, kept);
  EXPECT_EQ(Whiteboard::BuffersOutOfAllPools(), before + 1);
  again->Release();
  EXPECT_EQ(Whiteboard::BuffersOutOfAllPools(), before);
}

TEST_F(SimpleBufferPool, OversizedRequestsAreRefusedBeforeAnyAllocation) {
  CSimpleBufferPoolMostSharing pool("SizeCheckPool");
  // The first size is one above the limit. kMaxU64 - 15 would wrap to a tiny total once 16 guard
  // bytes were added, so the limit must be tested on the plain size before any sum.
  for (uint64_t n : {Whiteboard::kMaxSimpleBufferSize + 1, kMaxU64 - 15, kMaxU64}) {
    EXPECT_EQ(pool.GetBuffer(n), nullptr) << n;
  }
  // Not even an empty buffer object was made, unlike after a failed allocation.
  EXPECT_EQ(pool.BuffersCreated(), 0);
  EXPECT_EQ(pool.BuffersOut(), 0);
  EXPECT_EQ(pool.FreeCount(), 0u);
  EXPECT_TRUE(logs().contains("exceed the limit"));
}

// The free buffer has a block of 80 bytes and the request needs 116, so the pool tries to enlarge
// it and is refused. It goes back to the list, and no new buffer is tried in its place.
TEST_F(SimpleBufferPool, FailedEnlargementReturnsNoneAndKeepsTheBufferPooled) {
  RefusingPool pool;
  CSimpleBuffer* small = pool.GetBuffer(64);
  small->Release();
  pool.refuse_allocation = true;

  EXPECT_EQ(pool.GetBuffer(100), nullptr);
  EXPECT_EQ(pool.BuffersOut(), 0);
  EXPECT_EQ(pool.BuffersCreated(), 1);
  EXPECT_EQ(pool.FreeCount(), 1u);
  EXPECT_TRUE(logs().contains("no memory"));

  // Its old block survived: the same request as before is served without the allocator.
  CSimpleBuffer* again = pool.GetBuffer(64);
  // The flag is still set here, so success proves that the old block was reused as it was.
  EXPECT_EQ(again, small);
  EXPECT_TRUE(again->GuardsIntact());
  again->Release();
}

// The buffer object is created before its block, so a refused first allocation still counts as
// created and leaves a buffer without a block on the free list.
TEST_F(SimpleBufferPool, FailedFirstAllocationReturnsNoneAndPoolsTheEmptyBuffer) {
  RefusingPool pool;
  pool.refuse_allocation = true;
  EXPECT_EQ(pool.GetBuffer(10), nullptr);
  EXPECT_EQ(pool.BuffersOut(), 0);
  EXPECT_EQ(pool.BuffersCreated(), 1);
  EXPECT_EQ(pool.FreeCount(), 1u);

  pool.refuse_allocation = false;
  CSimpleBuffer* buffer = pool.GetBuffer(10);
  ASSERT_NE(buffer, nullptr);
  // Still 1: the empty buffer was found as the smaller one to enlarge and received its first block
  // now.
  EXPECT_EQ(pool.BuffersCreated(), 1);
  EXPECT_EQ(buffer->Capacity(), 10u);
  buffer->Release();
}

TEST_F(SimpleBufferPool, AlignedPoolAlignsEveryBufferAndBadAlignmentFailsLogged) {
  CSimpleBufferPoolMostSharing aligned("AlignedPool", 32);
  CSimpleBuffer* buffer = aligned.GetBuffer(50);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Alignment(), 32u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->Data()) % 32, 0u);
  EXPECT_EQ(buffer->GuardSize(), 32u);
  buffer->Release();

  // The constructor only logs the bad alignment. The pool exists and can be asked for buffers, but
  // each request fails when its block is laid out.
  CSimpleBufferPoolMostSharing odd("OddPool", 24);
  EXPECT_TRUE(logs().contains("pool OddPool: alignment 24 is not a power of two"));
  EXPECT_EQ(odd.GetBuffer(50), nullptr);
  EXPECT_EQ(odd.BuffersOut(), 0);
}

TEST_F(SimpleBufferPool, WritingPastTheEndIsLoggedOnRelease) {
  CSimpleBufferPoolMostSharing pool("OverrunPool");
  CSimpleBuffer* buffer = pool.GetBuffer(10);
  buffer->Data()[10] = 0;  // inside the guard, so still inside the block
  // The guards are examined at release, so an overrun is noticed only when its writer gives the
  // buffer back, not at the moment of writing.
  buffer->Release();
  EXPECT_TRUE(logs().contains("a buffer of pool OverrunPool was written past its ends"));
  // Handing it out again rewrites the guards.
  CSimpleBuffer* again = pool.GetBuffer(10);
  EXPECT_TRUE(again->GuardsIntact());
  again->Release();
}

TEST_F(SimpleBufferPool, ReleasingListsReleasesEveryBufferAndEmptiesThem) {
  CSimpleBufferPoolMostSharing pool("ListPool");
  // The null entry must be skipped; it was never a buffer, which is why 4 and not 5 are out.
  std::vector<CSimpleBuffer*> packets = {pool.GetBuffer(10), nullptr, pool.GetBuffer(20)};
  std::list<CSimpleBuffer*> messages = {pool.GetBuffer(30), pool.GetBuffer(40)};
  ASSERT_EQ(pool.BuffersOut(), 4);

  Whiteboard::ReleaseBufferList(packets);
  Whiteboard::ReleasePooledBufferList(messages);
  EXPECT_TRUE(packets.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(pool.BuffersOut(), 0);
  EXPECT_EQ(pool.FreeCount(), 4u);
}

// ---- Two threads, one pool --------------------------------------------------------------------

// Takes the pool's lock again around the best-fit walk, and swaps buffers as one step under it,
// so that every get and release below locks recursively on its own thread while the other thread
// contends for the same mutex.
class LockNestingPool : public CSimpleBufferPoolMostSharing {
 public:
  LockNestingPool() : CSimpleBufferPoolMostSharing("LockNestingPool") {}

  // Releases old and gets a buffer of n bytes while holding the lock (three levels deep by the
  // time the free list is walked).
  CSimpleBuffer* Swap(CSimpleBuffer* old, uint64_t n) {
    // The named lock lasts to the end of the function, so no other thread can take old between the
    // two steps. Release and GetBuffer lock again inside it, which would hang on a mutex that is
    // not recursive.
    const auto lock = Recycler().Lock();
    // From here on old belongs to the pool. The caller may use only the returned pointer, which
    // can be the same buffer again.
    old->Release();
    return GetBuffer(n);
  }

 protected:
  CSimpleBuffer* FindFree(uint64_t n) override {
    const auto lock = Recycler().Lock();
    // The result is determined before the lock goes, so this level covers the whole walk.
    return CSimpleBufferPoolMostSharing::FindFree(n);
  }
};

// Compares up to the capacity, which is the size last asked for and not the raw block; bytes
// beyond it may hold guards or older data.
bool HoldsOnly(const CSimpleBuffer& buffer, uint8_t fill) {
  for (uint64_t i = 0; i < buffer.Capacity(); ++i) {
    if (buffer.Data()[i] != fill) return false;
  }
  return true;
}

TEST_F(SimpleBufferPool, TwoThreadsShareAPoolUnderItsRecursiveLock) {
  constexpr int kRounds = 3000;
  // Small and large sizes mixed, so that blocks get reused as well as enlarged. Five sizes against
  // the alternation of two ways to exchange means each size goes both ways within ten rounds.
  constexpr std::array<uint64_t, 5> kSizes = {1, 100, 1200, 64, 4000};
  LockNestingPool pool;
  std::atomic<int> faults{0};
  std::latch start(2);

  auto work = [&](uint8_t fill) {
    start.arrive_and_wait();
    CSimpleBuffer* buffer = pool.GetBuffer(kSizes[0]);
    bool sound = buffer != nullptr;
    // Stops at the first fault, so a damaged buffer is not written to for the remaining rounds.
    for (int round = 0; sound && round < kRounds; ++round) {
      const uint64_t n = kSizes[round % kSizes.size()];
      if (round % 2 == 0) {
        buffer = pool.Swap(buffer, n);
      } else {
        // Here the lock is free between release and get, so the other thread may take this very
        // buffer in between. Swap rules that out, and the two paths together cover both kinds of
        // contention.
        buffer->Release();
        buffer = pool.GetBuffer(n);
      }
      if (buffer == nullptr) break;
      // Were the buffer handed to both threads, the other's fill would show here.
      std::memset(buffer->Data(), fill, n);
      // Checked after the whole fill, so a write by the other thread in the meantime, damaged
      // guards or a second reference each end the loop as a fault.
      sound = HoldsOnly(*buffer, fill) && buffer->GuardsIntact() && buffer->RefCount() == 1;
    }
    // A null buffer leaves the loop with sound still true, and this line turns it into a fault.
    // Otherwise it returns the thread's last buffer, so that BuffersOut can be 0 at the end.
    if (buffer == nullptr || !buffer->Release()) sound = false;
    if (!sound) faults.fetch_add(1);
  };
  std::thread first(work, uint8_t{0x11});
  std::thread second(work, uint8_t{0x22});
  first.join();
  second.join();

  // Read after both joins, since the worker threads only count faults and leave the reporting to
  // the test's own thread.
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(pool.BuffersOut(), 0);
  // A buffer is made only when every buffer is out, and each thread holds at most one.
  EXPECT_LE(pool.BuffersCreated(), 2);
  // With nothing out, each buffer created must be on the free list exactly once; a lost or doubled
  // one would make the two numbers differ.
  EXPECT_EQ(pool.FreeCount(), static_cast<uint32_t>(pool.BuffersCreated()));
}

}  // namespace
