// Benchmarks of the pooled buffers against plain new/delete: one get and release at a time, a
// burst of packet-sized buffers held together (the free list grows, so the best-fit walk does),
// and two threads sharing one pool.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/simple_buffer_pool.h"

namespace {

using Whiteboard::CSimpleBuffer;
using Whiteboard::CSimpleBufferPoolMostSharing;

// A burst like one received message: packets of at most 1200 bytes and the assembled message.
constexpr std::array<uint64_t, 8> kBurstSizes = {1200, 1200, 1200, 1200, 1200, 640, 96, 5536};
constexpr int kBurstsHeld = 4;

void BM_PoolGetRelease(benchmark::State& state) {
  const auto n = static_cast<uint64_t>(state.range(0));
  CSimpleBufferPoolMostSharing pool("BM_PoolGetRelease");
  for (auto _ : state) {
    CSimpleBuffer* buffer = pool.GetBuffer(n);
    benchmark::DoNotOptimize(buffer->Data());
    buffer->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolGetRelease)->Arg(64)->Arg(1200)->Arg(65536);

void BM_NewDelete(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    auto* bytes = new uint8_t[n];
    benchmark::DoNotOptimize(bytes);
    delete[] bytes;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewDelete)->Arg(64)->Arg(1200)->Arg(65536);

void BM_PoolBurst(benchmark::State& state) {
  CSimpleBufferPoolMostSharing pool("BM_PoolBurst");
  std::vector<CSimpleBuffer*> held;
  held.reserve(kBurstSizes.size() * kBurstsHeld);
  for (auto _ : state) {
    for (int burst = 0; burst < kBurstsHeld; ++burst) {
      for (uint64_t n : kBurstSizes) held.push_back(pool.GetBuffer(n));
    }
    benchmark::DoNotOptimize(held.data());
    Whiteboard::ReleaseBufferList(held);
  }
  state.SetItemsProcessed(state.iterations() * kBurstSizes.size() * kBurstsHeld);
}
BENCHMARK(BM_PoolBurst);

void BM_NewDeleteBurst(benchmark::State& state) {
  std::vector<uint8_t*> held;
  held.reserve(kBurstSizes.size() * kBurstsHeld);
  for (auto _ : state) {
    for (int burst = 0; burst < kBurstsHeld; ++burst) {
      for (uint64_t n : kBurstSizes) held.push_back(new uint8_t[n]);
    }
    benchmark::DoNotOptimize(held.data());
    for (uint8_t* bytes : held) delete[] bytes;
    held.clear();
  }
  state.SetItemsProcessed(state.iterations() * kBurstSizes.size() * kBurstsHeld);
}
BENCHMARK(BM_NewDeleteBurst);

// One pool for every benchmark thread, as the receive channel's pool is shared by the network
// and main threads.
CSimpleBufferPoolMostSharing& SharedPool() {
  static CSimpleBufferPoolMostSharing pool("BM_PoolSharedByThreads");
  return pool;
}

void BM_PoolGetReleaseThreads(benchmark::State& state) {
  CSimpleBufferPoolMostSharing& pool = SharedPool();
  for (auto _ : state) {
    CSimpleBuffer* buffer = pool.GetBuffer(1200);
    benchmark::DoNotOptimize(buffer->Data());
    buffer->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolGetReleaseThreads)->Threads(1)->Threads(2)->UseRealTime();

void BM_NewDeleteThreads(benchmark::State& state) {
  for (auto _ : state) {
    auto* bytes = new uint8_t[1200];
    benchmark::DoNotOptimize(bytes);
    delete[] bytes;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewDeleteThreads)->Threads(1)->Threads(2)->UseRealTime();

}  // namespace
