// Serialisation of the fill format with its nested colour-fill section, and the records that
// tools and objects start from.
#include "anno/doc/anno_fill_format.h"

#include "anno/doc/anno_format_section.h"
#include "anno/text/anno_text_section.h"

namespace {

uint32_t WriteColorFill(CAnnoBuf& stream, tagAnnoColorFill& fill) {
  CAnnoSectionWriter writer(stream, "CAnnoFillFormat::ColorFill");
  // Colour comes before alpha here and in ReadColorFill. Both take four bytes, so reordering one
  // side alone would swap them without a parse error.
  writer.Put(fill.color).Put(fill.alpha);
  writer.EndHeader();
  return FinishColorSection(writer, fill);
}

uint32_t ReadColorFill(CAnnoBuf& stream, tagAnnoColorFill& fill) {
  CAnnoSectionReader reader(stream, "CAnnoFillFormat::ColorFill");
  reader.Get(fill.color).Get(fill.alpha);
  reader.EndHeader();
  return FinishColorSection(reader, fill);
}

}  // namespace

CAnnoFillFormat::CAnnoFillFormat() : record_(EmptyRecord()) {}

CAnnoFillFormat::CAnnoFillFormat(const tagAnnoFillFormat& tool_format) : record_(tool_format) {
  record_.header_length = kSectionLength;
  record_.total_length = kSectionLength;
  // Any other kind keeps the colour fill the tool passed in, but Serialize leaves it out.
  if (record_.kind != kAnnoFillKindColor) return;
  // Both lengths are 14 because every field sits in the header: 2 + 4 bytes of framing, 4 of
  // colour, 4 of alpha.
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
  // Kind 1 makes total_length 10 + 14 = 24, replacing the constructor's 10.
  const bool with_color = record_.kind == kAnnoFillKindColor;
  return WriteKindSection(stream, "CAnnoFillFormat", record_, with_color, [this](CAnnoBuf& s) {
    return WriteColorFill(s, record_.color_fill);
  });
}

uint32_t CAnnoFillFormat::Deserialize(CAnnoBuf& stream) {
  // Fills the helper's temporary record, which replaces record_ whole on success, so reading kind
  // 0 over a colour format also zeroes its old colour and alpha.
  const auto read_color = [](CAnnoBuf& s, tagAnnoFillFormat& read) {
    return ReadColorFill(s, read.color_fill);
  };
  return ReadKindSection(stream, "CAnnoFillFormat", kAnnoFillKindColor, read_color, record_);
}
