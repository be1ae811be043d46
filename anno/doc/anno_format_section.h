// Section framing the line and fill formats share: an i32 kind and, for the colour kind alone,
// one nested colour section whose record keeps the lengths it was read with.
#pragma once

#include <cstdint>

#include "anno/text/anno_text_section.h"
#include "engine/anno_buf.h"

// Writes the record's kind, then, when with_color, the nested section write_color(stream) -> 0
// or 1 writes, and stores the lengths written in the record (header_length, total_length). 0, or
// 1 when the stream could not take the section.
template <typename Record, typename WriteColor>
uint32_t WriteKindSection(CAnnoBuf& stream, const char* name, Record& record, bool with_color,
                          WriteColor write_color) {
  CAnnoSectionWriter writer(stream, name);
  writer.Put(record.kind);
  writer.EndHeader();
  if (with_color) writer.PutNested(write_color);
  return writer.FinishInto(record.header_length, record.total_length);
}

// Reads the section into a zeroed Record (kind, header_length, total_length); for color_kind the
// nested colour section is read by read_color(stream, record) -> 0 or 1. out takes the record
// only when the whole section parsed, so a parse error (1) leaves it as it was.
template <typename Record, typename ReadColor>
uint32_t ReadKindSection(CAnnoBuf& stream, const char* record, int32_t color_kind,
                         ReadColor read_color, Record& out) {
  Record read{};
  CAnnoSectionReader reader(stream, record);
  reader.Get(read.kind);
  reader.EndHeader();
  if (read.kind == color_kind &&
      !reader.GetNested([&](CAnnoBuf& nested) { return read_color(nested, read); })) {
    return kSectionFailed;
  }
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  read.header_length = reader.HeaderLength();
  read.total_length = reader.SectionLength();
  out = read;
  return kSectionOk;
}

// Ends a nested colour section that writer has written from color, and stores its lengths
// (header_length, data_length) in it. 0, or 1 when the stream could not take it.
template <typename ColorRecord>
uint32_t FinishColorSection(CAnnoSectionWriter& writer, ColorRecord& color) {
  return writer.FinishInto(color.header_length, color.data_length);
}

// Ends a nested colour section whose fields reader has read into color, and keeps its lengths
// (header_length, data_length) in it. 0, or 1 on a parse error.
template <typename ColorRecord>
uint32_t FinishColorSection(CAnnoSectionReader& reader, ColorRecord& color) {
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  color.header_length = reader.HeaderLength();
  color.data_length = reader.SectionLength();
  return kSectionOk;
}
