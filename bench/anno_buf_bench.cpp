// Benchmarks of the serialisation stream: runs of small writes into a fresh stream (u32s, points,
// wide strings) and reading them back from a stream built over the received bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anno_buf.h"

namespace {

// Times CAnnoBuf in both directions, with a fixed count of small values per stream or a point list
// of chosen length. The write benchmarks build a new stream inside the timed loop, so its growth
// from empty is part of the result. The read benchmarks serialise once before the loop and then
// time only building a stream over those bytes and reading it. Pointers and values are handed to
// DoNotOptimize so that the compiler cannot discard the work.
constexpr int kValuesPerStream = 1000;
const std::wstring kName = L"Participant name";  // a typical name-tag or page-name string

// Fixes the record layout for both mixed benchmarks: number, point, string. BM_ReadMixedRecords
// reads in this order, so a change here needs the same change there.
void WriteMixedRecord(CAnnoBuf& stream, int i) {
  stream.WriteValue(static_cast<uint32_t>(i))
      .WritePoint({i, -i})
      .WriteWString(kName);
}

void BM_WriteU32s(benchmark::State& state) {
  for (auto _ : state) {
    CAnnoBuf stream;
    for (int i = 0; i < kValuesPerStream; ++i) stream.WriteValue(static_cast<uint32_t>(i));
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValuesPerStream);
  // Counts payload only: 1000 values of 4 bytes make 4000 bytes per iteration.
  state.SetBytesProcessed(state.iterations() * kValuesPerStream * sizeof(uint32_t));
}
BENCHMARK(BM_WriteU32s);

void BM_WritePoints(benchmark::State& state) {
  for (auto _ : state) {
    CAnnoBuf stream;
    for (int i = 0; i < kValuesPerStream; ++i) stream.WritePoint({i, i + 1});
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValuesPerStream);
}
BENCHMARK(BM_WritePoints);

void BM_WriteWStrings(benchmark::State& state) {
  for (auto _ : state) {
    CAnnoBuf stream;
    for (int i = 0; i < kValuesPerStream; ++i) stream.WriteWString(kName);
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValuesPerStream);
}
BENCHMARK(BM_WriteWStrings);

void BM_WritePointList(benchmark::State& state) {
  // A scribble stroke's points go out as one list.
  std::vector<tagAnnoPoint> stroke(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < stroke.size(); ++i) stroke[i] = {static_cast<int32_t>(i), 2};
  for (auto _ : state) {
    CAnnoBuf stream;
    stream.WritePoints(stroke);
    benchmark::DoNotOptimize(stream.Data());
  }
  // Items are points, not lists, so the rates of the short and the long list can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WritePointList)->Arg(64)->Arg(7001);

void BM_WriteMixedRecords(benchmark::State& state) {
  for (auto _ : state) {
    CAnnoBuf stream;
    for (int i = 0; i < kValuesPerStream; ++i) WriteMixedRecord(stream, i);
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValuesPerStream);
}
BENCHMARK(BM_WriteMixedRecords);

void BM_ReadMixedRecords(benchmark::State& state) {
  CAnnoBuf written;
  for (int i = 0; i < kValuesPerStream; ++i) WriteMixedRecord(written, i);
  for (auto _ : state) {
    // A new stream per iteration starts reading at the first record again; its construction is
    // included in the time.
    CAnnoBuf stream = CAnnoBuf::FromBytes(written.Data(), written.Length());
    uint32_t value = 0;
    tagAnnoPoint point{};
    std::wstring text;
    for (int i = 0; i < kValuesPerStream; ++i) {
      stream.ReadValue(value);
      stream.ReadPoint(point);
      stream.ReadWString(text);
    }
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(point);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kValuesPerStream);
  // Uses the length of the serialised stream, so whatever the format adds around the values is
  // counted too.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(written.Length()));
}
BENCHMARK(BM_ReadMixedRecords);

void BM_ReadPointList(benchmark::State& state) {
  CAnnoBuf written;
  written.WritePoints(std::vector<tagAnnoPoint>(static_cast<size_t>(state.range(0)), {1, 2}));
  std::vector<tagAnnoPoint> points;
  for (auto _ : state) {
    CAnnoBuf stream = CAnnoBuf::FromBytes(written.Data(), written.Length());
    // Clearing keeps the vector's capacity, so later iterations need not pay for its growth again.
    points.clear();
    stream.ReadPoints(points);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadPointList)->Arg(64)->Arg(7001);

}  // namespace
