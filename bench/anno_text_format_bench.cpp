// Benchmarks of the classic text and style formats as an object section carries them: a line
// format, a fill format and a text frame with two styled ranges, written into a fresh stream and
// read back from the received bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/text/anno_text_frame.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

namespace {

void SetFaceName(tagAnnoFontDescriptor& font, std::u16string_view name) {
  std::memset(font.face_name, 0, sizeof(font.face_name));
  for (size_t i = 0; i < name.size() && i < CAnnoFontDescriptor::kMaxNameUnits; ++i) {
    font.face_name[i] = static_cast<uint16_t>(name[i]);
  }
}

// A typical typed text box: two lines of text in Helvetica, the second with a bullet.
void FillFrame(CAnnoTextFrame& frame) {
  tagAnnoTextFrame& record = frame.MutableRecord();
  for (uint8_t& flag : record.text_flags) flag = 1;
  record.margin_left = 5.0f;
  record.margin_top = 2.0f;
  record.margin_right = 5.0f;
  record.rect = {100, 100, 400, 180};

  tagAnnoFontDescriptor font{};
  font.size = 16;
  font.field16 = 1.0f;
  SetFaceName(font, u"Helvetica");

  CAnnoTextRange first(frame);
  first.MutableRecord().rect = {5, 2, 300, 40};
  first.MutableRecord().short_value = 1;
  first.SetText(u"Agenda for the design review");
  first.MutableFont() = font;
  frame.AppendRange(first);

  CAnnoTextRange second(frame);
  second.MutableRecord().rect = {5, 40, 300, 80};
  second.MutableRecord().short_value = 1;
  second.SetText(u"Open questions on the wire format");
  second.MutableParagraph().MutableRecord().has_bullet = true;
  CAnnoBulletFormat bullet;
  bullet.MutableFont() = font;
  second.MutableParagraph().SetBulletFormat(&bullet);
  second.MutableFont() = font;
  frame.AppendRange(second);
}

struct Formats {
  CAnnoRefPtr<CAnnoLineFormat> line = MakeAnnoRef<CAnnoLineFormat>();
  CAnnoRefPtr<CAnnoFillFormat> fill = MakeAnnoRef<CAnnoFillFormat>();
  CAnnoRefPtr<CAnnoTextFrame> frame = MakeAnnoRef<CAnnoTextFrame>();

  // Fresh formats, as a reader of an object section makes them.
  Formats() = default;

  // A 3-wide red line, a half-transparent black fill and the two-range frame.
  static Formats Sample() {
    Formats formats;
    formats.Fill();
    return formats;
  }

  void Fill() {
    tagAnnoColorLine& line_data = line->MutableRecord().color_line;
    line_data.width = 3;
    line_data.color = 0x000000FF;
    line_data.alpha = 1.0f;
    fill->MutableRecord().kind = kAnnoFillKindColor;
    fill->MutableRecord().color_fill.alpha = 0.5f;
    FillFrame(*frame);
  }

  uint32_t Write(CAnnoBuf& stream) const {
    return line->Serialize(stream) | fill->Serialize(stream) | frame->Serialize(stream);
  }
};

void BM_SerializeTextFormats(benchmark::State& state) {
  const Formats formats = Formats::Sample();
  uint64_t bytes = 0;
  for (auto _ : state) {
    CAnnoBuf stream;
    benchmark::DoNotOptimize(formats.Write(stream));
    bytes = stream.Length();
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerializeTextFormats);

void BM_DeserializeTextFormats(benchmark::State& state) {
  const Formats formats = Formats::Sample();
  CAnnoBuf written;
  if (formats.Write(written) != 0) {
    state.SkipWithError("the formats could not be written");
    return;
  }
  const std::vector<uint8_t> received(written.Data(), written.Data() + written.Length());
  for (auto _ : state) {
    CAnnoBuf stream = CAnnoBuf::FromBytes(received.data(), received.size());
    Formats read;
    benchmark::DoNotOptimize(read.line->Deserialize(stream) | read.fill->Deserialize(stream) |
                             read.frame->Deserialize(stream));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * received.size()));
}
BENCHMARK(BM_DeserializeTextFormats);

}  // namespace
