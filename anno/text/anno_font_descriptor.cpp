// Serialisation and assignment of the font descriptor: four counted names after the fixed part,
// each kept NUL-terminated inside its 64-unit array.
#include "anno/text/anno_font_descriptor.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "anno/text/anno_text_section.h"

namespace {

using Names = std::array<uint16_t*, CAnnoFontDescriptor::kNameCount>;
using ConstNames = std::array<const uint16_t*, CAnnoFontDescriptor::kNameCount>;

static_assert(sizeof(tagAnnoFontDescriptor::face_name) ==
                  CAnnoFontDescriptor::kNameArrayUnits * sizeof(uint16_t),
              "each name array holds 64 units");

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
  const ConstNames names = NameArrays(record_);
  std::array<uint32_t, kNameCount> counts{};
  std::transform(names.begin(), names.end(), counts.begin(), NameLength);

  CAnnoSectionWriter writer(stream, "CAnnoFontDescriptor");
  writer.Put(record_.size)
      .Put(record_.field12)
      .Put(record_.field16)
      .Put(record_.field20)
      .Put(record_.field24)
      .Put(record_.field28);
  for (const uint32_t count : counts) writer.Put(count);
  writer.EndHeader();
  for (size_t i = 0; i < kNameCount; ++i) writer.PutUnits(names[i], counts[i]);
  return writer.Finish();
}

uint32_t CAnnoFontDescriptor::Deserialize(CAnnoBuf& stream) {
  tagAnnoFontDescriptor read{};
  std::array<uint32_t, kNameCount> counts{};
  CAnnoSectionReader reader(stream, "CAnnoFontDescriptor");
  reader.Get(read.size)
      .Get(read.field12)
      .Get(read.field16)
      .Get(read.field20)
      .Get(read.field24)
      .Get(read.field28);
  for (uint32_t& count : counts) reader.Get(count);
  reader.EndHeader();

  const Names names = NameArrays(read);
  for (size_t i = 0; i < kNameCount; ++i) {
    // The count comes from outside: the array keeps what fits before its NUL, the rest is
    // passed over so that the next name is found.
    const uint32_t kept = std::min<uint32_t>(counts[i], kMaxNameUnits);
    if (!reader.GetUnits(names[i], kept) || !reader.SkipUnits(counts[i] - kept)) {
      return kSectionFailed;
    }
  }
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  read.length = reader.HeaderLength();
  read.field4 = reader.SectionLength();
  record_ = read;
  return kSectionOk;
}
