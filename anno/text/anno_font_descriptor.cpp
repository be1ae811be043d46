// Serialisation and assignment of the font descriptor: four counted names after the fixed part,
// each kept NUL-terminated inside its 64-unit array.
#include "anno/text/anno_font_descriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"

namespace {

using Names = std::array<uint16_t*, CAnnoFontDescriptor::kNameCount>;
using ConstNames = std::array<const uint16_t*, CAnnoFontDescriptor::kNameCount>;

static_assert(sizeof(tagAnnoFontDescriptor::face_name) ==
                  CAnnoFontDescriptor::kNameArrayUnits * sizeof(uint16_t),
              "each name array holds 64 units");

constexpr size_t kNamesOffset = offsetof(tagAnnoFontDescriptor, face_name);
constexpr size_t kNamesSize =
    sizeof(tagAnnoFontDescriptor::face_name) + sizeof(tagAnnoFontDescriptor::extra_names);
static_assert(offsetof(tagAnnoFontDescriptor, extra_names) ==
                      kNamesOffset + sizeof(tagAnnoFontDescriptor::face_name) &&
                  kNamesOffset + kNamesSize == sizeof(tagAnnoFontDescriptor),
              "the names lie back to back at the end of the record");

Names NameArrays(tagAnnoFontDescriptor& font) {
  return {font.face_name, font.extra_names[0], font.extra_names[1], font.extra_names[2]};
}

ConstNames NameArrays(const tagAnnoFontDescriptor& font) {
  return {font.face_name, font.extra_names[0], font.extra_names[1], font.extra_names[2]};
}

// Units before the first NUL, never more than a name may keep.
uint32_t NameLength(const uint16_t* name) {
  uint32_t length = 0;
  while (length < CAnnoFontDescriptor::kMaxNameUnits && name[length] != 0) ++length;
  return length;
}

}  // namespace

CAnnoFontDescriptor& CAnnoFontDescriptor::operator=(const tagAnnoFontDescriptor& plain) {
  record_ = plain;
  for (uint16_t* name : NameArrays(record_)) name[kMaxNameUnits] = 0;
  return *this;
}

size_t CAnnoFontDescriptor::FaceNameLength() const { return NameLength(record_.face_name); }

bool CAnnoFontDescriptor::operator==(const CAnnoFontDescriptor& other) const {
  // Every member of the plain record is a named field; there is no padding to differ.
  return std::memcmp(&record_, &other.record_, sizeof(record_)) == 0;
}

uint32_t CAnnoFontDescriptor::Serialize(CAnnoBuf& stream) const {
  const tagAnnoFontDescriptor& record = record_;
  const ConstNames names = NameArrays(record);
  std::array<uint32_t, kNameCount> counts{};
  std::transform(names.begin(), names.end(), counts.begin(), NameLength);
  CAnnoSectionWriter writer(stream, "CAnnoFontDescriptor");
  writer.Put(record.size)
      .Put(record.field12)
      .Put(record.field16)
      .Put(record.field20)
      .Put(record.field24)
      .Put(record.field28);
  for (const uint32_t count : counts) writer.Put(count);
  writer.EndHeader();
  for (size_t i = 0; i < kNameCount; ++i) writer.PutUnits(names[i], counts[i]);
  return writer.FinishInto(record_.length, record_.field4);
}

uint32_t CAnnoFontDescriptor::Deserialize(CAnnoBuf& stream) {
  // The fixed part is read aside and every count checked against the section before the record
  // is touched, so a section that does not parse leaves the descriptor as it was; after the
  // check nothing can fail, and the names go straight into their arrays.
  // The fixed fields as locals: a whole plain record would be 544 bytes to clear first.
  struct {
    uint8_t size = 0;
    uint32_t field12 = 0;
    float field16 = 0;
    float field20 = 0;
    uint32_t field24 = 0;
    float field28 = 0;
  } fixed;
  std::array<uint32_t, kNameCount> counts{};
  CAnnoSectionReader reader(stream, "CAnnoFontDescriptor");
  reader.Get(fixed.size)
      .Get(fixed.field12)
      .Get(fixed.field16)
      .Get(fixed.field20)
      .Get(fixed.field24)
      .Get(fixed.field28);
  for (uint32_t& count : counts) reader.Get(count);
  reader.EndHeader();
  uint64_t units = 0;
  for (const uint32_t count : counts) units += count;
  if (!reader.CheckCount(units, sizeof(uint16_t), "name unit")) return kSectionFailed;

  record_.length = reader.HeaderLength();
  record_.reserved0 = 0;
  record_.field4 = reader.SectionLength();
  record_.size = fixed.size;
  std::memset(record_.reserved1, 0, sizeof(record_.reserved1));
  record_.field12 = fixed.field12;
  record_.field16 = fixed.field16;
  record_.field20 = fixed.field20;
  record_.field24 = fixed.field24;
  record_.field28 = fixed.field28;
  // Every unit lies inside the section (checked above), so the names are copied straight out of
  // the stream.
  // The four name arrays lie back to back at the end of the record and are cleared in one go,
  // then each name goes over its array.
  std::memset(reinterpret_cast<unsigned char*>(&record_) + kNamesOffset, 0, kNamesSize);
  const Names names = NameArrays(record_);
  const uint8_t* units_at = stream.Data() + stream.Position();
  for (size_t i = 0; i < kNameCount; ++i) {
    // The array keeps what fits before its NUL; the rest of a longer name is passed over so that
    // the next name is found.
    const uint32_t kept = std::min<uint32_t>(counts[i], kMaxNameUnits);
    std::memcpy(names[i], units_at, kept * sizeof(uint16_t));
    units_at += uint64_t{counts[i]} * sizeof(uint16_t);
  }
  stream.SetPosition(stream.Position() + units * sizeof(uint16_t));
  return reader.Finish();
}

bool AnnoFontIsDrawable(const CAnnoFontDescriptor& font, const char* caller) {
  if (font.Size() == 0) {
    ANNO_LOG_WARNING("[%s] a font of size 0; its text is not drawn", caller);
    return false;
  }
  if (!std::isfinite(font.Alpha()) || !std::isfinite(font.Weight())) {
    ANNO_LOG_WARNING("[%s] a font whose alpha or weight is not finite; its text is not drawn",
                     caller);
    return false;
  }
  return true;
}
