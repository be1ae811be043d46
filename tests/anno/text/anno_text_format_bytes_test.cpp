// Byte layouts of the format records against sections written out by hand, and the read-back of
// each layout to the identical bytes.
#include <gtest/gtest.h>

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/text/anno_font_descriptor.h"
#include "anno/text/anno_text_frame.h"
#include "tests/anno/text/text_fixtures.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::Written;

Bytes DefaultLineFormat() { return Written(CAnnoLineFormat()); }
Bytes DefaultFillFormat() { return Written(CAnnoFillFormat()); }

// The name's 9 UTF-16 units take 18 bytes after the 43-byte header, which gives the expected
// section length of 61. A longer or shorter name changes both that length and the first count.
Bytes HelveticaFont() {
  tagAnnoFontDescriptor plain{};
  plain.size = 14;
  plain.field12 = 0x000000FF;  // red
  plain.field16 = 1.0f;
  plain.field20 = 0.4f;
  // The two flags combine to 0x09 in the expected bytes.
  plain.field24 = kFontStyleItalic | kFontStyleUnderline;
  anno_test::SetName(plain.face_name, u"Helvetica");
  return Written(CAnnoFontDescriptor(plain));
}

// The frame's content comes from the shared fixture, so it must stay in step with
// TwoRangeFrameBytes(), which supplies the expected side.
Bytes TwoRangeFrame() {
  CAnnoTextFrame frame;
  anno_test::FillTwoRangeFrame(frame);
  return Written(frame);
}

// A fresh record reads the bytes (all of them, result 0) and writes itself again.
template <typename Record>
Bytes ReadAndRewrite(const Bytes& bytes) {
  // Starting from a default-constructed record means the rewritten values can only come from the
  // defaults or from the bytes just read.
  Record record;
  CAnnoBuf stream = Received(bytes);
  EXPECT_EQ(record.Deserialize(stream), 0u);
  // Catches a reader that returns 0 but stops early or runs past the section. The check is
  // non-fatal, so the rewrite is still compared afterwards.
  EXPECT_EQ(stream.Position(), bytes.size());
  return Written(record);
}

struct LayoutCase {
  const char* name;
  // Plain function pointers let unrelated record types share one table, with each ReadAndRewrite
  // instantiation fixing the type.
  Bytes (*write)();
  Bytes (*reread)(const Bytes&);
  Bytes expected;
};

// Lengths are little-endian and the section length includes the header: in the default line
// format, 10 header bytes plus a 30-byte colour line make 40 (0x28).
const LayoutCase kLayouts[] = {
    {"default line format: kind 1 with a zero colour line", DefaultLineFormat,
     ReadAndRewrite<CAnnoLineFormat>,
     {0x0A, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // header 10, section 40, kind 1
      0x1E, 0x00, 0x1E, 0x00, 0x00, 0x00,                          // colour line 30, 30
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"default fill format: kind 0, no data", DefaultFillFormat, ReadAndRewrite<CAnnoFillFormat>,
     {0x0A, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"font descriptor Helvetica 14", HelveticaFont, ReadAndRewrite<CAnnoFontDescriptor>,
     {0x2B, 0x00, 0x3D, 0x00, 0x00, 0x00,  // header 43, section 61
      0x0E,                                // size 14
      0xFF, 0x00, 0x00, 0x00,              // colour: red in the low byte
      0x00, 0x00, 0x80, 0x3F,              // alpha 1.0
      0xCD, 0xCC, 0xCC, 0x3E,              // weight 0.4
      0x09, 0x00, 0x00, 0x00,              // italic, underline
      0x00, 0x00, 0x00, 0x00,              // reserved
      0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // counts 9, 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // counts 0, 0
      'H', 0, 'e', 0, 'l', 0, 'v', 0, 'e', 0, 't', 0, 'i', 0, 'c', 0, 'a', 0}},
    {"text frame with two ranges, a bullet and a ruler", TwoRangeFrame,
     ReadAndRewrite<CAnnoTextFrame>, anno_test::TwoRangeFrameBytes()},
};

TEST(TextFormatBytes, EachRecordWritesItsHandWrittenLayout) {
  for (const LayoutCase& c : kLayouts) {
    EXPECT_EQ(c.write(), c.expected) << c.name;
  }
}

TEST(TextFormatBytes, EachLayoutReadsBackAndRewritesByteIdentical) {
  for (const LayoutCase& c : kLayouts) {
    // Names the layout when an expectation inside ReadAndRewrite fails, since that template does
    // not know which case it runs.
    SCOPED_TRACE(c.name);
    // Reads the handwritten bytes, not the output of write, so reading is tested even when the
    // writing test fails.
    EXPECT_EQ(c.reread(c.expected), c.expected);
  }
}

}  // namespace
