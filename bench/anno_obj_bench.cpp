// Benchmarks of the object wire form: 100,000 object sections, each with a transform, a line
// format, a fill format and a two-range text frame, written into one stream and read back; and
// the page list of a 20-page document written and read as a SyncPage carries it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_range.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

namespace {

constexpr size_t kObjectCount = 100000;
constexpr uint32_t kPageCount = 20;
constexpr uint32_t kOwner = 0x00123400;

// An object with nothing of its own beyond the object section.
class CBenchObj final : public CAnnoObj {
 public:
  CBenchObj() : CAnnoObj(AnnoObjKind::kAutoRectangle) {}
  void Destroy() override { delete this; }
  uint32_t Draw(CAnnoDeviceContext* /*dc*/) override { return 0; }
  uint32_t UpdateBounds() override { return 0; }
  uint32_t UpdateGeometry() override { return 0; }
};

CAnnoRefPtr<CAnnoTextFrame> MakeFrame(uint32_t seed) {
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  tagAnnoTextFrame& record = frame->MutableRecord();
  for (uint8_t& flag : record.text_flags) flag = 1;
  record.rect = tagAnnoRect{0, 0, 400, 80};
  for (const char16_t* text : {u"Meeting notes", u"second paragraph of the box"}) {
    CAnnoTextRange range(*frame);
    range.MutableRecord().rect = tagAnnoRect{0, 0, 400, 40};
    range.SetText(text);
    range.MutableFont().MutableRecord().size = static_cast<uint8_t>(10 + seed % 20);
    frame->AppendRange(range);
  }
  return frame;
}

CAnnoRefPtr<CBenchObj> MakeObject(uint32_t index, bool with_text) {
  auto object = MakeAnnoRef<CBenchObj>();
  object->SetObjId(index);
  object->SetOwner(kOwner, 1, 2);
  object->SetTransform(new CAnnoTransform(tagAnnoTransform{1.5f, 0, 0, 1.5f,
                                                           static_cast<float>(index), 8}));
  auto line = MakeAnnoRef<CAnnoLineFormat>();
  line->MutableRecord().color_line.width = 3;
  line->MutableRecord().color_line.color = index;
  line->MutableRecord().color_line.alpha = 1.0f;
  object->SetLineFormat(line.Get());
  auto fill = MakeAnnoRef<CAnnoFillFormat>();
  fill->MutableRecord().kind = kAnnoFillKindColor;
  fill->MutableRecord().color_fill.color = ~index;
  fill->MutableRecord().color_fill.alpha = 0.5f;
  object->SetFillFormat(fill.Get());
  if (with_text) object->SetTextFrame(MakeFrame(index).Get());
  return object;
}

// Built once: the objects, and the stream holding all their sections.
struct ObjectSet {
  explicit ObjectSet(bool with_text) {
    objects.reserve(kObjectCount);
    for (uint32_t i = 0; i < kObjectCount; ++i) objects.push_back(MakeObject(i, with_text));
    // The stream grows by the need plus a little each time, so a run of writes this long is
    // reserved up front (every object here has the same size).
    CAnnoBuf one;
    objects.front()->Serialize(one);
    written.Reserve(one.Length() * kObjectCount);
    Write(written);
  }
  // Writes every section at the start of stream; false when any fails.
  bool Write(CAnnoBuf& stream) const {
    stream.SetPosition(0);
    uint32_t result = 0;
    for (const auto& object : objects) result |= object->Serialize(stream);
    return result == 0;
  }

  std::vector<CAnnoRefPtr<CBenchObj>> objects;
  CAnnoBuf written;
};

// Argument 1: the objects carry the two-range text frame; 0: transform, line and fill only, which
// shows the cost of the object section apart from the text records.
const ObjectSet& Objects(const benchmark::State& state) {
  // Kept for the process's life.
  static const ObjectSet* with_text = new ObjectSet(true);
  static const ObjectSet* without_text = new ObjectSet(false);
  return state.range(0) != 0 ? *with_text : *without_text;
}

void ReportObjects(benchmark::State& state, uint64_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kObjectCount));
  state.counters["ns_per_obj"] = benchmark::Counter(
      static_cast<double>(kObjectCount) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_obj"] =
      static_cast<double>(bytes) / static_cast<double>(kObjectCount);
}

void BM_ObjSectionsWrite(benchmark::State& state) {
  const ObjectSet& set = Objects(state);
  CAnnoBuf stream;
  stream.Reserve(set.written.Length());  // one PDU stream, grown once
  for (auto _ : state) {
    if (!set.Write(stream)) state.SkipWithError("Serialize failed");
    benchmark::DoNotOptimize(stream.Data());
    benchmark::ClobberMemory();
  }
  ReportObjects(state, set.written.Length());
}
BENCHMARK(BM_ObjSectionsWrite)
    ->ArgName("text_frame")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

void BM_ObjSectionsRead(benchmark::State& state) {
  const ObjectSet& set = Objects(state);
  CAnnoBuf received = CAnnoBuf::FromBytes(set.written.Data(), set.written.Length());
  std::vector<CAnnoRefPtr<CBenchObj>> targets;
  targets.reserve(kObjectCount);
  for (size_t i = 0; i < kObjectCount; ++i) targets.push_back(MakeAnnoRef<CBenchObj>());
  for (auto _ : state) {
    received.SetPosition(0);
    uint32_t result = 0;
    for (const auto& target : targets) result |= target->Deserialize(received);
    if (result != 0 || received.Remaining() != 0) state.SkipWithError("Deserialize failed");
    benchmark::DoNotOptimize(targets.data());
  }
  ReportObjects(state, set.written.Length());
}
BENCHMARK(BM_ObjSectionsRead)
    ->ArgName("text_frame")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

CAnnoRefPtr<CAnnoPages> MakePageList() {
  auto pages = MakeAnnoRef<CAnnoPages>();
  for (uint32_t i = 1; i <= kPageCount; ++i) {
    auto page = MakeAnnoRef<CAnnoPage>();
    page->InitWithId(kOwner, 0, kOwner | i);
    page->SetName(L"Whiteboard page " + std::to_wstring(i));
    pages->Append(page.Get());
  }
  pages->MarkRemoved(kOwner | 7, 1);
  return pages;
}

void BM_PageListWrite(benchmark::State& state) {
  auto pages = MakePageList();
  CAnnoBuf stream;
  uint64_t bytes = 0;
  for (auto _ : state) {
    stream.SetPosition(0);
    if (pages->Serialize(stream) != 0) state.SkipWithError("Serialize failed");
    bytes = stream.Position();
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PageListWrite);

void BM_PageListRead(benchmark::State& state) {
  CAnnoBuf written;
  MakePageList()->Serialize(written);
  CAnnoBuf received = CAnnoBuf::FromBytes(written.Data(), written.Length());
  std::vector<tagAnnoPageEntry> entries;
  for (auto _ : state) {
    received.SetPosition(0);
    if (ReadAnnoPageEntries(received, entries) != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.Length()));
}
BENCHMARK(BM_PageListRead);

}  // namespace
