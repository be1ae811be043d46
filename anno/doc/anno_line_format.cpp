// Serialisation of the line format with its nested colour-line section, and the records that
// tools and objects start from.
#include "anno/doc/anno_line_format.h"

#include "anno/doc/anno_format_section.h"
#include "anno/text/anno_text_section.h"

namespace {

// Put order is the wire layout and must match the Get order in ReadColorLine; 6 framing bytes plus
// six 4-byte fields make the 30 of kColorLineLength.
uint32_t WriteColorLine(CAnnoBuf& stream, tagAnnoColorLine& line) {
  CAnnoSectionWriter writer(stream, "CAnnoLineFormat::ColorLine");
  writer.Put(line.dash_style)
      .Put(line.join)
      .Put(line.cap)
      .Put(line.width)
      .Put(line.color)
      .Put(line.alpha);
  writer.EndHeader();
  return FinishColorSection(writer, line);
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
  return FinishColorSection(reader, line);
}

}  // namespace

// Unlike EmptyRecord, whose kind is 0, a new format has kind 1, so Serialize writes a colour line
// even if no field was set.
CAnnoLineFormat::CAnnoLineFormat() : record_(EmptyRecord()) { record_.kind = kAnnoLineKindColor; }

// The tool's framing can describe the in-memory record, as BuildStrokeStyle's 44 and 0 do, so it
// is replaced by 10 and 10.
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
  const bool with_color = record_.kind == kAnnoLineKindColor;
  // record_ is mutable, so this const method can pass it on for its framing fields to be updated.
  return WriteKindSection(stream, "CAnnoLineFormat", record_, with_color, [this](CAnnoBuf& s) {
    return WriteColorLine(s, record_.color_line);
  });
}

uint32_t CAnnoLineFormat::Deserialize(CAnnoBuf& stream) {
  // Fills the record it is handed, not record_, so a colour line that fails to parse cannot leave
  // this format half changed.
  const auto read_color = [](CAnnoBuf& s, tagAnnoLineFormat& read) {
    return ReadColorLine(s, read.color_line);
  };
  return ReadKindSection(stream, "CAnnoLineFormat", kAnnoLineKindColor, read_color, record_);
}
