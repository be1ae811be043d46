// The wire speed of a full page: a page of 1,000 pen strokes of 200 points each (every stroke with
// its line format, every fourth also with a transform) written as its page entry followed by each
// stroke's own serialisation, and rebuilt from those bytes as a receiver does it (each object made
// by the kind its section names, read back and added to a fresh page). Reported in bytes per
// second of the page's wire form.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "anno/doc/anno_transform.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

namespace {

constexpr uint32_t kStrokeCount = 1000;
constexpr uint32_t kPointsPerStroke = 200;
constexpr uint32_t kOwner = 0x00123400;
constexpr uint32_t kDocId = 0x00123401;
constexpr uint32_t kPageId = 0x00123402;
constexpr uint32_t kTransformEvery = 4;

CAnnoRefPtr<CAnnoObjPen> MakeStroke(uint32_t index) {
  auto stroke = MakeAnnoRef<CAnnoObjPen>();
  tagAnnoPointRecord record;
  record.points.reserve(kPointsPerStroke);
  const auto base = static_cast<int32_t>(index % 100) * 17;
  for (uint32_t i = 0; i < kPointsPerStroke; ++i) {
    const auto step = static_cast<int32_t>(i);
    record.points.push_back({base + step * 5, base / 2 + (step * 7) % 90});
  }
  auto line = MakeAnnoRef<CAnnoLineFormat>();
  tagAnnoColorLine& colour = line->MutableRecord().color_line;
  colour.join = 1;
  colour.cap = 1;
  colour.width = 2 + index % 6;
  colour.color = 0x00102030u + index;
  colour.alpha = 1.0f;
  stroke->SetLineFormat(line.Get());
  if (index % kTransformEvery == 0) {
    auto transform = MakeAnnoRef<CAnnoTransform>();
    transform->SetMatrix({1.25f, 0.0f, 0.0f, 1.25f, static_cast<float>(index), 4.0f});
    stroke->SetTransform(transform.Get());
  }
  stroke->SetPoints(record);
  stroke->SetObjId(index);
  stroke->SetOwner(kOwner, kDocId, kPageId);
  return stroke;
}

CAnnoRefPtr<CAnnoPage> MakeFullPage() {
  auto page = MakeAnnoRef<CAnnoPage>();
  page->InitWithId(kOwner, 0, kPageId);
  page->SetName(L"Whiteboard page");
  for (uint32_t i = 0; i < kStrokeCount; ++i) page->AddObj(MakeStroke(i).Get());
  return page;
}

// The page entry, then the objects' serialisations back to back. 0, or 1 on a failed write.
uint32_t WritePage(const CAnnoPage& page, CAnnoBuf& stream) {
  return page.Serialize(stream) | page.Objects()->Serialize(stream);
}

// The kind named by the object section at the stream's position; the position is kept.
uint32_t PeekKind(CAnnoBuf& stream) {
  const uint64_t start = stream.Position();
  auto kind = static_cast<uint32_t>(AnnoObjKind::kDummy);
  {
    CAnnoSectionReader head(stream, "CAnnoObj");
    head.Get(kind);
  }
  stream.SetPosition(start);
  return kind;
}

// Rebuilds the page the bytes describe: its entry, then objects until the bytes end. Null on a
// parse error.
CAnnoRefPtr<CAnnoPage> ReadPage(CAnnoBuf& stream) {
  std::vector<tagAnnoPageEntry> entries;
  if (ReadAnnoPageEntries(stream, entries) != 0 || entries.size() != 1) return nullptr;
  auto page = MakeAnnoRef<CAnnoPage>();
  page->InitWithId(kOwner, 0, entries[0].page_id);
  page->SetName(entries[0].name);
  while (stream.Remaining() > 0) {
    CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(static_cast<int32_t>(PeekKind(stream)));
    if (!object || object->Deserialize(stream) != 0) return nullptr;
    page->AddObj(object.Get());
  }
  return page;
}

uint64_t WireSize(const CAnnoPage& page) {
  CAnnoBuf stream;
  WritePage(page, stream);
  return stream.Length();
}

// Arg 0: a fresh stream grown by the writes themselves (each growth at least doubles the block, so
// a megabyte-sized page is copied over some fourteen times); arg 1: a fresh stream reserved for
// the page's size first, which leaves the writers' own cost.
void BM_PageSerialise(benchmark::State& state) {
  const bool reserved = state.range(0) != 0;
  const CAnnoRefPtr<CAnnoPage> page = MakeFullPage();
  const uint64_t size = WireSize(*page);
  for (auto _ : state) {
    CAnnoBuf stream;
    if (reserved && stream.Reserve(size) != 0) return state.SkipWithError("no memory");
    if (WritePage(*page, stream) != 0) return state.SkipWithError("the page was not written");
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStrokeCount));
  state.counters["page_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PageSerialise)->ArgName("reserved")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PageDeserialise(benchmark::State& state) {
  CAnnoBuf written;
  WritePage(*MakeFullPage(), written);
  for (auto _ : state) {
    written.SetPosition(0);
    CAnnoRefPtr<CAnnoPage> page = ReadPage(written);
    if (!page || page->Objects()->EntryCount() != kStrokeCount) {
      return state.SkipWithError("the page was not read back");
    }
    benchmark::DoNotOptimize(page.Get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.Length()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStrokeCount));
}
BENCHMARK(BM_PageDeserialise)->Unit(benchmark::kMillisecond);

}  // namespace
