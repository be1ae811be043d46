// Serialisation of the fill format with its nested colour-fill section, and the records that
// tools and objects start from.
#include "anno/doc/anno_fill_format.h"

#include "anno/text/anno_text_section.h"

namespace {

uint32_t WriteColorFill(CAnnoBuf& stream, const tagAnnoColorFill& fill) {
  CAnnoSectionWriter writer(stream, "CAnnoFillFormat::ColorFill");
  writer.Put(fill.color).Put(fill.alpha);
  writer.EndHeader();
  return writer.Finish();
}

uint32_t ReadColorFill(CAnnoBuf& stream, tagAnnoColorFill& fill) {
  CAnnoSectionReader reader(stream, "CAnnoFillFormat::ColorFill");
  reader.Get(fill.color).Get(fill.alpha);
  reader.EndHeader();
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  fill.header_length = reader.HeaderLength();
  fill.data_length = reader.SectionLength();
  return kSectionOk;
}

}  // namespace

CAnnoFillFormat::CAnnoFillFormat() : record_(EmptyRecord()) {}

CAnnoFillFormat::CAnnoFillFormat(const tagAnnoFillFormat& tool_format) : record_(tool_format) {
  record_.header_length = kSectionLength;
  record_.total_length = kSectionLength;
  if (record_.kind != kAnnoFillKindColor) return;
  record_.color_fill.header_length = kColorFillLength;
  record_.color_fill.data_length = kColorFillLength;
}

tagAnnoFillFormat CAnnoFillFormat::EmptyRecord() {
  tagAnnoFillFormat record{};
  record.header_length = kSectionLength;
  record.total_length = kSectionLength;
  return record;
}

uint32_t CAnnoFillFormat::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, "CAnnoFillFormat");
  writer.Put(record_.kind);
  writer.EndHeader();
  if (record_.kind == kAnnoFillKindColor) {
    writer.PutNested([this](CAnnoBuf& s) { return WriteColorFill(s, record_.color_fill); });
  }
  return writer.Finish();
}

uint32_t CAnnoFillFormat::Deserialize(CAnnoBuf& stream) {
  tagAnnoFillFormat read{};
  CAnnoSectionReader reader(stream, "CAnnoFillFormat");
  reader.Get(read.kind);
  reader.EndHeader();
  if (read.kind == kAnnoFillKindColor &&
      !reader.GetNested([&read](CAnnoBuf& s) { return ReadColorFill(s, read.color_fill); })) {
    return kSectionFailed;
  }
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  read.header_length = reader.HeaderLength();
  read.total_length = reader.SectionLength();
  record_ = read;
  return kSectionOk;
}
