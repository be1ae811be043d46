// Serialisation of the bullet format: its parameters, then its font's nested section.
#include "anno/text/anno_text_bullet.h"

#include "anno/text/anno_text_section.h"

uint32_t CAnnoBulletFormat::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, "CAnnoBulletFormat");
  // The order of these calls is the wire order and must match ReadFresh; with the two lengths the
  // header takes 2 + 4 + 4 x 4 + 4 + 4 = 30 bytes.
  writer.Put(record_.int_value1)
      .Put(record_.int_value2)
      .Put(record_.int_value3)
      .Put(record_.int_value4)
      .Put(record_.float_value)
      .Put(record_.int_value5);
  writer.EndHeader();
  writer.PutSection(font_);
  return writer.FinishInto(record_.header_length, record_.section_length);
}

uint32_t CAnnoBulletFormat::Deserialize(CAnnoBuf& stream) {
  // Reading goes into a separate bullet, so a font section that fails after the six parameters
  // were read leaves this one untouched.
  CAnnoBulletFormat staged;
  if (staged.ReadFresh(stream) != kSectionOk) return kSectionFailed;
  *this = staged;
  return kSectionOk;
}

uint32_t CAnnoBulletFormat::ReadFresh(CAnnoBuf& stream) {
  CAnnoSectionReader reader(stream, "CAnnoBulletFormat");
  reader.Get(record_.int_value1)
      .Get(record_.int_value2)
      .Get(record_.int_value3)
      .Get(record_.int_value4)
      .Get(record_.float_value)
      .Get(record_.int_value5);
  reader.EndHeader();
  // Finish runs only once the font has been read, and the framing lengths are stored only after
  // both succeed.
  if (!reader.GetSection(font_) || reader.Finish() != kSectionOk) return kSectionFailed;
  record_.header_length = reader.HeaderLength();
  record_.section_length = reader.SectionLength();
  return kSectionOk;
}
