// Serialisation of the line format with its nested colour-line section, and the records that
// tools and objects start from.
#include "anno/doc/anno_line_format.h"

#include "anno/text/anno_text_section.h"

namespace {

uint32_t WriteColorLine(CAnnoBuf& stream, const tagAnnoColorLine& line) {
  CAnnoSectionWriter writer(stream, "CAnnoLineFormat::ColorLine");
  writer.Put(line.dash_style)
      .Put(line.join)
      .Put(line.cap)
      .Put(line.width)
      .Put(line.color)
      .Put(line.alpha);
  writer.EndHeader();
  return writer.Finish();
}

uint32_t ReadColorLine(CAnnoBuf& stream, tagAnnoColorLine& line) {
  CAnnoSectionReader reader(stream, "CAnnoLineFormat::ColorLine");
  reader.Get(line.dash_style)
      .Get(line.join)
      .Get(line.cap)
      .Get(line.width)
      .Get(line.color)
      .Get(line.alpha);
  reader.EndHeader();
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  line.header_length = reader.HeaderLength();
  line.data_length = reader.SectionLength();
  return kSectionOk;
}

}  // namespace

CAnnoLineFormat::CAnnoLineFormat() : record_(EmptyRecord()) { record_.kind = kAnnoLineKindColor; }

CAnnoLineFormat::CAnnoLineFormat(const tagAnnoLineFormat& tool_format) : record_(tool_format) {
  record_.header_length = kSectionLength;
  record_.total_length = kSectionLength;
  if (record_.kind != kAnnoLineKindColor) return;
  record_.color_line.header_length = kColorLineLength;
  record_.color_line.data_length = kColorLineLength;
}

tagAnnoLineFormat CAnnoLineFormat::EmptyRecord() {
  tagAnnoLineFormat record{};
  record.header_length = kSectionLength;
  record.total_length = kSectionLength;
  return record;
}

uint32_t CAnnoLineFormat::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, "CAnnoLineFormat");
  writer.Put(record_.kind);
  writer.EndHeader();
  if (record_.kind == kAnnoLineKindColor) {
    writer.PutNested([this](CAnnoBuf& s) { return WriteColorLine(s, record_.color_line); });
  }
  return writer.Finish();
}

uint32_t CAnnoLineFormat::Deserialize(CAnnoBuf& stream) {
  tagAnnoLineFormat read{};
  CAnnoSectionReader reader(stream, "CAnnoLineFormat");
  reader.Get(read.kind);
  reader.EndHeader();
  if (read.kind == kAnnoLineKindColor &&
      !reader.GetNested([&read](CAnnoBuf& s) { return ReadColorLine(s, read.color_line); })) {
    return kSectionFailed;
  }
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  read.header_length = reader.HeaderLength();
  read.total_length = reader.SectionLength();
  record_ = read;
  return kSectionOk;
}
