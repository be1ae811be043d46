// Serialisation of the bullet format: its parameters, then its font's nested section.
#include "anno/text/anno_text_bullet.h"

#include "anno/text/anno_text_section.h"

uint32_t CAnnoBulletFormat::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, "CAnnoBulletFormat");
  writer.Put(record_.int_value1)
      .Put(record_.int_value2)
      .Put(record_.int_value3)
      .Put(record_.int_value4)
      .Put(record_.float_value)
      .Put(record_.int_value5);
  writer.EndHeader();
  writer.PutSection(font_);
  return writer.Finish();
}

uint32_t CAnnoBulletFormat::Deserialize(CAnnoBuf& stream) {
  tagAnnoBulletFormat read{};
  CAnnoFontDescriptor font;
  CAnnoSectionReader reader(stream, "CAnnoBulletFormat");
  reader.Get(read.int_value1)
      .Get(read.int_value2)
      .Get(read.int_value3)
      .Get(read.int_value4)
      .Get(read.float_value)
      .Get(read.int_value5);
  reader.EndHeader();
  if (!reader.GetSection(font) || reader.Finish() != kSectionOk) return kSectionFailed;
  read.header_length = reader.HeaderLength();
  read.section_length = reader.SectionLength();
  record_ = read;
  font_ = font;
  return kSectionOk;
}
