// Alignment mapping, deep copies and serialisation of the paragraph format.
#include "anno/text/anno_text_paragraph.h"

#include <utility>

#include "anno/text/anno_text_section.h"

namespace {

constexpr uint8_t kBulletFollows = 1;
constexpr uint8_t kNoBullet = 0;

}  // namespace

AnnoPlatformTextAlignment ToPlatformAlignment(int32_t code) {
  switch (code) {
    case kAnnoTextAlignCenter:
      return AnnoPlatformTextAlignment::kCenter;
    case kAnnoTextAlignRight:
      return AnnoPlatformTextAlignment::kRight;
    case kAnnoTextAlignJustified:
      return AnnoPlatformTextAlignment::kJustified;
    case kAnnoTextAlignNatural:
      return AnnoPlatformTextAlignment::kNatural;
    // Codes 0 and 4 come here along with unknown ones such as -1 or 6, so a 4 sent through both
    // mappings returns as 0.
    default:
      return AnnoPlatformTextAlignment::kLeft;
  }
}

int32_t FromPlatformAlignment(AnnoPlatformTextAlignment alignment) {
  switch (alignment) {
    case AnnoPlatformTextAlignment::kCenter:
      return kAnnoTextAlignCenter;
    case AnnoPlatformTextAlignment::kRight:
      return kAnnoTextAlignRight;
    case AnnoPlatformTextAlignment::kJustified:
      return kAnnoTextAlignJustified;
    case AnnoPlatformTextAlignment::kNatural:
      return kAnnoTextAlignNatural;
    // Left leaves the switch instead of returning, which also gives a value outside the enum a
    // defined result.
    case AnnoPlatformTextAlignment::kLeft:
      break;
  }
  return kAnnoTextAlignLeft;
}

CAnnoParagraphFormat::CAnnoParagraphFormat(const CAnnoParagraphFormat& other)
    : CAnnoSeriable(other), record_(other.record_) {
  // The bullet sits in a unique_ptr, so it has to be cloned by hand. has_bullet came over with
  // record_ and is not adjusted to whether a bullet is held.
  SetBulletFormat(other.bullet_.get());
}

CAnnoParagraphFormat& CAnnoParagraphFormat::operator=(const CAnnoParagraphFormat& other) {
  if (this == &other) return *this;
  record_ = other.record_;
  SetBulletFormat(other.bullet_.get());
  return *this;
}

void CAnnoParagraphFormat::SetBulletFormat(const CAnnoBulletFormat* bullet) {
  if (bullet == nullptr) {
    bullet_.reset();
    return;
  }
  auto copy = std::make_unique<CAnnoBulletFormat>();
  copy->MutableRecord() = bullet->Record();
  copy->MutableFont() = bullet->Font().Record();
  // The old bullet is released only here, after the copy is complete, so the argument may be the
  // very bullet this paragraph holds.
  bullet_ = std::move(copy);
}

uint32_t CAnnoParagraphFormat::Serialize(CAnnoBuf& stream) const {
  // Both parts must hold: a bullet kept while has_bullet is false is not written either, and a
  // reader of the section gets none.
  const bool writes_bullet = record_.has_bullet && bullet_ != nullptr;
  CAnnoSectionWriter writer(stream, "CAnnoParagraphFormat");
  // The 6 bytes of the two lengths, seven 4-byte fields and the flag byte make the header 6 + 28 +
  // 1 = 35 bytes.
  writer.Put(record_.alignment)
      .Put(record_.para_value1)
      .Put(record_.para_value2)
      .Put(record_.spacing_before)
      .Put(record_.spacing_after)
      .Put(record_.line_spacing)
      .Put(record_.para_value3)
      .Put(writes_bullet ? kBulletFollows : kNoBullet);
  writer.EndHeader();
  if (writes_bullet) writer.PutSection(*bullet_);
  return writer.FinishInto(record_.header_length, record_.section_length);
}

uint32_t CAnnoParagraphFormat::Deserialize(CAnnoBuf& stream) {
  // The fields and the bullet are gathered in locals and stored only after Finish succeeds, so no
  // failing return has touched record_ or bullet_.
  tagAnnoParagraphFormat read{};
  uint8_t bullet_flag = kNoBullet;
  CAnnoSectionReader reader(stream, "CAnnoParagraphFormat");
  reader.Get(read.alignment)
      .Get(read.para_value1)
      .Get(read.para_value2)
      .Get(read.spacing_before)
      .Get(read.spacing_after)
      .Get(read.line_spacing)
      .Get(read.para_value3)
      .Get(bullet_flag);
  reader.EndHeader();

  std::unique_ptr<CAnnoBulletFormat> bullet;
  // Any nonzero flag announces a bullet section, not just the 1 that Serialize writes.
  if (bullet_flag != kNoBullet) {
    bullet = std::make_unique<CAnnoBulletFormat>();
    CAnnoBulletFormat& fresh = *bullet;
    if (!reader.GetNested([&fresh](CAnnoBuf& nested) { return fresh.ReadFresh(nested); })) {
      return kSectionFailed;
    }
  }
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  read.header_length = reader.HeaderLength();
  read.section_length = reader.SectionLength();
  // Derived from the flag just read, so after a successful read has_bullet and the held bullet
  // agree.
  read.has_bullet = bullet_flag != kNoBullet;
  record_ = read;
  bullet_ = std::move(bullet);
  return kSectionOk;
}
