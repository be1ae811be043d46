// Benchmarks of the in-canvas text box: one keystroke at the end of a text of 1000 characters
// in 50 runs, as the box handles it between two frames. Without layout the character rectangles
// are handed in as the device context would hand them; with layout the device context lays the
// text out, measures it and draws selection, glyphs and caret. Each iteration types one
// character and undoes it, so the text stays the same size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "anno/text/anno_text_box_impl.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_device_context_quartz.h"
#include "tests/anno/text/text_box_fakes.h"

namespace {

constexpr size_t kRuns = 50;
constexpr size_t kChars = 999;  // the keystroke makes 1000
constexpr int kSide = 1000;
constexpr int kPerLine = 50;

// kChars characters of words and spaces in kRuns runs.
void FillRuns(CAnnoTextBoxImpl& box) {
  const std::wstring words = L"lorem ipsum dolor sit amet ";
  std::wstring text;
  while (text.size() < kChars) text += words;
  text.resize(kChars);
  const size_t per_run = kChars / kRuns;
  for (size_t i = 0; i < kRuns; ++i) {
    const size_t from = i * per_run;
    const size_t count = i + 1 == kRuns ? kChars - from : per_run;
    box.AppendRun(AnnoNewTextRun(text.substr(from, count)));
  }
}

// Rectangles of n characters, kPerLine to a line, 10 by 20 each.
std::vector<tagAnnoRectF> Grid(size_t n) {
  std::vector<tagAnnoRectF> rects;
  rects.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<float>(i % kPerLine) * 10;
    const auto y = static_cast<float>(i / kPerLine) * 20;
    rects.push_back({x, y, x + 10, y + 20});
  }
  return rects;
}

void Keystroke(CAnnoTextBoxImpl& box) {
  box.SetCaret(box.TextLength());
  box.OnKeyChar('x');
}

void Undo(CAnnoTextBoxImpl& box) {
  box.OnKeyDown(17, 1);
  box.OnKeyChar('z');
  box.OnKeyDown(17, 0);
}

void BM_TextBoxKeystrokeWithoutLayout(benchmark::State& state) {
  CAnnoTextBoxImpl box(nullptr);
  FillRuns(box);
  const std::vector<tagAnnoRectF> rects = Grid(kChars + 1);
  std::vector<tagAnnoRectF> selection;
  for (auto _ : state) {
    Keystroke(box);
    box.SetCharRects(rects);
    box.SetSelection(900, 100);
    box.GetSelectionRects(selection);
    benchmark::DoNotOptimize(box.HitTest(AnnoTextBoxPoint(495, 395)));
    box.SetSelection(0, 0);
    Undo(box);
    benchmark::DoNotOptimize(selection.data());
  }
  state.counters["chars"] = static_cast<double>(box.TextLength() + 1);
}
BENCHMARK(BM_TextBoxKeystrokeWithoutLayout)->Unit(benchmark::kMicrosecond);

// range(0): 1 also draws, 0 lays out and measures only.
void BM_TextBoxKeystrokeWithLayout(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  ResetDpiScaleForTesting();
  GetDpiScale().Initialise(1.0f);
  CAnnoDeviceContextQuartz dc;
  CAnnoBitmap* bitmap = nullptr;
  if (dc.CreateBitmap(AnnoPackSize(kSide, kSide), kAnnoPixelFormatBgra, &bitmap) != 0 ||
      dc.SetTarget(bitmap) != 0) {
    state.SkipWithError("no bitmap");
    return;
  }
  auto object = std::make_shared<anno_test::FakeTextBoxObject>();
  object->text_rect_i = {0, 0, kSide, kSide};
  object->font_size = 16;
  CAnnoTextBoxImpl box(object);
  // The object's text came in as one run; the benchmark's text is in 50.
  box.DeleteRange(0, box.TextLength());
  FillRuns(box);
  const uint32_t black = 0;
  AnnoDCColor* color = dc.CreateColor(&black, 1.0f);
  for (auto _ : state) {
    Keystroke(box);
    dc.UpdateTextLayout(&box);
    box.SetSelection(900, 100);
    if (draw) {
      dc.DrawTextSelection(&box);
      dc.DrawTextLayout(&box, color, box.GetTextLayout());
      dc.DrawTextCaret(&box, box.GetTextLayout());
    }
    benchmark::DoNotOptimize(box.HitTest(AnnoTextBoxPoint(495, 395)));
    box.SetSelection(0, 0);
    Undo(box);
  }
  state.counters["chars"] = static_cast<double>(box.GetCharCount());
  AnnoDCTextLayout* layout = box.GetTextLayout();
  box.SetTextLayout(nullptr);
  dc.ReleaseTextLayout(&layout);
  dc.ReleaseColor(&color);
}
BENCHMARK(BM_TextBoxKeystrokeWithLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
