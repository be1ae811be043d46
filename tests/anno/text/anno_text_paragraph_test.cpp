// Paragraph formats and their bullets: the bullet flag on the wire, deep copies, and the
// mapping of alignment codes to the platform's alignments.
#include <gtest/gtest.h>

#include "anno/text/anno_text_bullet.h"
#include "anno/text/anno_text_paragraph.h"
#include "tests/anno/text/text_fixtures.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::WireBytes;
using anno_test::Written;

CAnnoBulletFormat SampleBullet() {
  CAnnoBulletFormat bullet;
  bullet.MutableRecord() = {0, 0, 1, 2, 3, 4, 0.5f, -6};
  bullet.MutableFont() = anno_test::ArialFont();
  return bullet;
}

// 35 + 30 + 53 = 118 bytes: a justified paragraph with the sample bullet.
Bytes ParagraphWithBulletBytes() {
  return WireBytes()
      .Head(35, 118)
      .I32(3).I32(0).I32(0).F32(0.0f).F32(0.0f).F32(0.0f).I32(0)
      .U8(1)
      .Head(30, 83)
      .I32(1).I32(2).I32(3).I32(4).F32(0.5f).I32(-6)
      .Append(anno_test::ArialFontBytes());
}

TEST(ParagraphFormat, WritesItsBulletAfterTheFixedPartAndReadsItBack) {
  CAnnoParagraphFormat paragraph;
  paragraph.MutableRecord().alignment = kAnnoTextAlignJustified;
  paragraph.MutableRecord().has_bullet = true;
  const CAnnoBulletFormat bullet = SampleBullet();
  paragraph.SetBulletFormat(&bullet);
  EXPECT_EQ(Written(paragraph), ParagraphWithBulletBytes());

  CAnnoParagraphFormat read;
  CAnnoBuf stream = Received(ParagraphWithBulletBytes());
  ASSERT_EQ(read.Deserialize(stream), 0u);
  ASSERT_NE(read.BulletFormat(), nullptr);
  EXPECT_TRUE(read.Record().has_bullet);
  EXPECT_EQ(read.BulletFormat()->Record().int_value5, -6);
  EXPECT_EQ(read.BulletFormat()->Record().float_value, 0.5f);
  EXPECT_EQ(read.BulletFormat()->Font().FaceNameLength(), 5u);
  EXPECT_EQ(Written(read), ParagraphWithBulletBytes());
}

TEST(ParagraphFormat, AFlagWithoutABulletIsWrittenClearSoTheNextRecordIsNotTakenForOne) {
  CAnnoParagraphFormat paragraph;
  paragraph.MutableRecord().has_bullet = true;  // set, but the bullet was removed
  const Bytes expected = WireBytes()
                             .Head(35, 35)
                             .I32(0).I32(0).I32(0).F32(0.0f).F32(0.0f).F32(0.0f).I32(0)
                             .U8(0);
  EXPECT_EQ(Written(paragraph), expected);
  EXPECT_TRUE(paragraph.Record().has_bullet) << "the flag in memory is left as it was";
}

TEST(ParagraphFormat, RemovingTheBulletLeavesTheFlag) {
  CAnnoParagraphFormat paragraph;
  paragraph.MutableRecord().has_bullet = true;
  const CAnnoBulletFormat bullet = SampleBullet();
  paragraph.SetBulletFormat(&bullet);
  paragraph.SetBulletFormat(nullptr);
  EXPECT_EQ(paragraph.BulletFormat(), nullptr);
  EXPECT_TRUE(paragraph.Record().has_bullet);
}

TEST(ParagraphFormat, RejectsASetFlagWithoutBulletData) {
  // Flag 1, but the section ends at its header: no bullet to read.
  const Bytes bytes = WireBytes()
                          .Head(35, 35)
                          .I32(1).I32(0).I32(0).F32(0.0f).F32(0.0f).F32(0.0f).I32(0)
                          .U8(1);
  CAnnoParagraphFormat paragraph;
  paragraph.MutableRecord().alignment = kAnnoTextAlignNatural;
  CAnnoBuf stream = Received(bytes);
  EXPECT_NE(paragraph.Deserialize(stream), 0u);
  EXPECT_EQ(paragraph.Record().alignment, kAnnoTextAlignNatural);
}

TEST(ParagraphFormat, ACopyOwnsItsOwnBullet) {
  CAnnoParagraphFormat source;
  source.MutableRecord().has_bullet = true;
  const CAnnoBulletFormat bullet = SampleBullet();
  source.SetBulletFormat(&bullet);

  CAnnoParagraphFormat copy(source);
  CAnnoParagraphFormat assigned;
  assigned = source;
  ASSERT_NE(copy.BulletFormat(), nullptr);
  ASSERT_NE(assigned.BulletFormat(), nullptr);
  EXPECT_NE(copy.BulletFormat(), source.BulletFormat());
  EXPECT_NE(assigned.BulletFormat(), source.BulletFormat());

  source.SetBulletFormat(nullptr);
  EXPECT_EQ(copy.BulletFormat()->Record().int_value1, 1);
  EXPECT_EQ(Written(copy), Written(assigned));
}

TEST(BulletFormat, ACopiedBulletHasItsFontNamesTerminated) {
  CAnnoBulletFormat bullet;
  for (uint16_t& unit : bullet.MutableFont().MutableRecord().face_name) unit = u'q';
  CAnnoParagraphFormat paragraph;
  paragraph.SetBulletFormat(&bullet);
  EXPECT_EQ(paragraph.BulletFormat()->Font().FaceNameLength(), 63u);
  EXPECT_EQ(paragraph.BulletFormat()->Font().Record().face_name[63], 0);
}

TEST(TextAlignment, CodesMapToThePlatformAndBack) {
  struct AlignmentCase {
    int32_t code;
    AnnoPlatformTextAlignment platform;
    int32_t back;
  };
  const AlignmentCase cases[] = {
      {0, AnnoPlatformTextAlignment::kLeft, 0},
      {1, AnnoPlatformTextAlignment::kCenter, 1},
      {2, AnnoPlatformTextAlignment::kRight, 2},
      {3, AnnoPlatformTextAlignment::kJustified, 3},
      {4, AnnoPlatformTextAlignment::kLeft, 0},  // the second left never comes back
      {5, AnnoPlatformTextAlignment::kNatural, 5},
      {6, AnnoPlatformTextAlignment::kLeft, 0},
      {-1, AnnoPlatformTextAlignment::kLeft, 0},
  };
  for (const AlignmentCase& c : cases) {
    EXPECT_EQ(ToPlatformAlignment(c.code), c.platform) << c.code;
    EXPECT_EQ(FromPlatformAlignment(ToPlatformAlignment(c.code)), c.back) << c.code;
  }
}

}  // namespace
