// Tests of the annotation object base: the object section against hand-written bytes, readers
// that honour the section lengths and refuse what runs past the data, the format mask, ids,
// part classification, line widths and the change recorder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_objs.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "tests/anno/doc/anno_obj_test_support.h"

namespace {

using anno_test::Bytes;
using anno_test::Concat;
using anno_test::CTestObj;
using anno_test::MakeFill;
using anno_test::MakeFrame;
using anno_test::MakeLine;
using anno_test::Serialized;
using anno_test::StreamBytes;
using anno_test::StreamOf;

// The two ends of the 32-bit range build a rectangle over the whole plane, whose width no longer
// fits in an int32_t, so hit tests that subtract coordinates in 32 bits would overflow on it.
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// The record bytes used by the layouts below, written out field by field.

// Transform a=2, b=0, c=0, d=3, tx=10, ty=-4.
const Bytes kTransformBytes{
    0x00, 0x00, 0x00, 0x40,  // a 2.0
    0x00, 0x00, 0x00, 0x00,  // b
    0x00, 0x00, 0x00, 0x00,  // c
    0x00, 0x00, 0x40, 0x40,  // d 3.0
    0x00, 0x00, 0x20, 0x41,  // tx 10.0
    0x00, 0x00, 0x80, 0xC0,  // ty -4.0
};
// Must hold the same six numbers as kTransformBytes, in the same order, because the layout tests
// compare what is written from this value with those bytes.
const tagAnnoTransform kTransform{2, 0, 0, 3, 10, -4};

// Colour line: dash 1, join 2, cap 3, width 5, colour 0x00332211, alpha 0.5.
const Bytes kLineBytes{
    0x0A, 0x00, 0x28, 0x00, 0x00, 0x00,  // header 10, section 40
    0x01, 0x00, 0x00, 0x00,              // kind 1
    0x1E, 0x00, 0x1E, 0x00, 0x00, 0x00,  // colour line: header 30, section 30
    0x01, 0x00, 0x00, 0x00,              // dash style
    0x02, 0x00, 0x00, 0x00,              // join
    0x03, 0x00, 0x00, 0x00,              // cap
    0x05, 0x00, 0x00, 0x00,              // width
    0x11, 0x22, 0x33, 0x00,              // colour
    0x00, 0x00, 0x00, 0x3F,              // alpha 0.5
};

// Colour fill: colour 0x00FF8040, alpha 1.0.
const Bytes kFillBytes{
    0x0A, 0x00, 0x18, 0x00, 0x00, 0x00,  // header 10, section 24
    0x01, 0x00, 0x00, 0x00,              // kind 1
    0x0E, 0x00, 0x0E, 0x00, 0x00, 0x00,  // colour fill: header 14, section 14
    0x40, 0x80, 0xFF, 0x00,              // colour
    0x00, 0x00, 0x80, 0x3F,              // alpha 1.0
};

// Gives each test its own object. Until SetObjId is called the id is 0xFFFFFFFF, as the BareObject
// layout shows, and the object already holds an identity transform.
CAnnoRefPtr<CTestObj> NewObj(AnnoObjKind kind) { return MakeAnnoRef<CTestObj>(kind); }

// Builds the object that kTransformAndLineSection describes byte for byte, so a change to a value
// here needs the same change there. Dash, join and cap are not passed, yet must come out as 1, 2
// and 3 to match kLineBytes.
CAnnoRefPtr<CTestObj> TransformAndLineObj() {
  auto object = NewObj(AnnoObjKind::kAutoRectangle);
  object->SetObjId(0x00040005);
  object->SetTransform(new CAnnoTransform(kTransform));
  // The holder returned by MakeLine is a temporary that ends with this statement, so the format
  // survives only because the object takes its own count on it.
  object->SetLineFormat(MakeLine(5, 0x00332211, 0.5f).Get());
  return object;
}

// Records follow the 18 header bytes in the order of their mask bits, transform (1) before line
// (2). The constant is built at start-up from kTransformBytes and kLineBytes, so it has to stay
// below both: constants in one file are initialised in the order they are defined, and moved up it
// would copy empty arrays.
const Bytes kTransformAndLineSection = Concat({
    {0x12, 0x00,              // header length 18
     0x52, 0x00, 0x00, 0x00,  // section length 82 = 18 + 24 + 40
     0x0C, 0x00, 0x00, 0x00,  // kind 12
     0x03, 0x00, 0x00, 0x00,  // mask: transform, line
     0x05, 0x00, 0x04, 0x00}, // id 0x00040005
    kTransformBytes,
    kLineBytes,
});

// ---- Byte layouts -----------------------------------------------------------------------------

struct LayoutCase {
  // Becomes the suffix of the test name, so it must be unique in its table and hold only letters,
  // digits and underscores, or googletest rejects the suite.
  const char* name;
  // Kind of the object that reads the bytes back. It has to equal the kind stored in the section,
  // since a section of another kind is refused.
  AnnoObjKind kind;
  // A function rather than a ready object, so that each test starts from a fresh one and no state
  // passes between tests.
  std::function<CAnnoRefPtr<CTestObj>()> build;
  // The complete section, used both as the expected output of the writer and as the input of the
  // reader.
  Bytes bytes;
};

// From the smallest section to one with two records. The bare one is 18 bytes: lengths 18 and 18,
// kind 2, mask 0 and the unset id of four 0xFF bytes.
const LayoutCase kLayouts[] = {
    {"BareObject", AnnoObjKind::kPen, [] { return NewObj(AnnoObjKind::kPen); },
     {0x12, 0x00, 0x12, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
      0xFF, 0xFF, 0xFF}},
    {"TransformAndLine", AnnoObjKind::kAutoRectangle, TransformAndLineObj,
     kTransformAndLineSection},
    {"FillOnly", AnnoObjKind::kAutoEllipse,
     [] {
       // Only the fill is set, so the mask is 4 and the fill record follows the header directly:
       // 18 + 24 = 42 bytes in all.
       auto object = NewObj(AnnoObjKind::kAutoEllipse);
       object->SetObjId(7);
       object->SetFillFormat(MakeFill(0x00FF8040, 1.0f).Get());
       return object;
     },
     Concat({{0x12, 0x00, 0x2A, 0x00, 0x00, 0x00,  // header 18, section 42
              0x0E, 0x00, 0x00, 0x00,              // kind 14
              0x04, 0x00, 0x00, 0x00,              // mask: fill
              0x07, 0x00, 0x00, 0x00},             // id 7
             kFillBytes})},
    {"IdentityTransformAndEmptyLineAreNotWritten", AnnoObjKind::kHighlighter,
     [] {
       // Both records are attached, not null, yet neither carries anything to draw with, so
       // neither sets its mask bit and the section stays at the bare 18 bytes.
       auto object = NewObj(AnnoObjKind::kHighlighter);
       object->SetObjId(0x10);
       object->SetTransform(new CAnnoTransform());
       auto empty = MakeAnnoRef<CAnnoLineFormat>();
       // Puts the record into the empty state explicitly, so the case does not depend on what a
       // new line format starts with.
       empty->ResetToEmpty();
       object->SetLineFormat(empty.Get());
       return object;
     },
     {0x12, 0x00, 0x12, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
      0x00, 0x00, 0x00}},
};

// Runs each layout once through the writer and once through the reader. Both are held against the
// same fixed bytes, so a mistake made alike on both sides cannot cancel out.
class ObjSectionLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ObjSectionLayout, WritesTheHandWrittenBytes) {
  // The built object is held only by a temporary, which lives until the whole comparison is done,
  // long enough for Serialized to read it.
  EXPECT_EQ(Serialized(*GetParam().build()), GetParam().bytes);
}

TEST_P(ObjSectionLayout, ReadsBackAndWritesTheSameBytes) {
  const LayoutCase& layout = GetParam();
  CAnnoBuf stream = StreamOf(layout.bytes);
  auto read = NewObj(layout.kind);
  ASSERT_EQ(read->Deserialize(stream), 0u);
  // The reader has to stop exactly behind the section, because whatever follows in the stream is
  // read from there.
  EXPECT_EQ(stream.Position(), layout.bytes.size());
  // Writing the object again shows that no field was dropped or stored in the wrong place, without
  // naming each one.
  EXPECT_EQ(Serialized(*read), layout.bytes);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjSectionLayout, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks at single values, which a round trip cannot pin down: d is 3 and ty is -4, both different
// from the identity's 1 and 0, so values left over from a new object would not pass.
TEST(ObjSection, ReadTakesOverIdMaskAndRecords) {
  CAnnoBuf stream = StreamOf(kTransformAndLineSection);
  auto read = NewObj(AnnoObjKind::kAutoRectangle);
  ASSERT_EQ(read->Deserialize(stream), 0u);
  EXPECT_EQ(read->GetObjId(), 0x00040005u);
  EXPECT_EQ(read->FormatMask(), 3u);
  ASSERT_NE(read->Transform(), nullptr);
  EXPECT_EQ(read->Transform()->Matrix().d, 3.0f);
  EXPECT_EQ(read->Transform()->Matrix().ty, -4.0f);
  ASSERT_NE(read->LineFormat(), nullptr);
  EXPECT_EQ(read->LineFormat()->Record().color_line.width, 5u);
  EXPECT_EQ(read->LineFormat()->Record().color_line.color, 0x00332211u);
  // Reading does not recompute geometry: each class does that after its own section.
  EXPECT_EQ(read->update_geometry_calls, 0);
}

// A section with mask 0 acts differently on each record: line and fill are replaced by empty
// formats, while the transform is left as it was. The object therefore starts with all three set,
// so that each outcome can be told apart.
TEST(ObjSection, SectionWithoutLineOrFillLeavesEmptyFormats) {
  auto object = TransformAndLineObj();
  object->SetFillFormat(MakeFill(0x123456, 1.0f).Get());
  // Lengths 18 and 18, kind 12 to match the object, mask 0, id 1.
  const Bytes bare{0x12, 0x00, 0x12, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  CAnnoBuf stream = StreamOf(bare);
  ASSERT_EQ(object->Deserialize(stream), 0u);
  ASSERT_NE(object->LineFormat(), nullptr);
  const tagAnnoLineFormat& line = object->LineFormat()->Record();
  // An empty line record is its 10-byte header alone. Had the colour line part been kept,
  // total_length would still be 40, as in kLineBytes.
  EXPECT_EQ(line.header_length, 10);
  EXPECT_EQ(line.total_length, 10u);
  EXPECT_EQ(line.kind, kAnnoLineKindNone);
  // The old width was 5, so a reader that changed only the kind and left the rest of the record in
  // place would fail here.
  EXPECT_EQ(line.color_line.width, 0u);
  ASSERT_NE(object->FillFormat(), nullptr);
  EXPECT_EQ(object->FillFormat()->Record().kind, kAnnoFillKindNone);
  // Without the transform bit the transform stays.
  ASSERT_NE(object->Transform(), nullptr);
  EXPECT_EQ(object->Transform()->Matrix().a, 2.0f);
}

// The reader has to install new records instead of writing into those the object holds, since
// other holders may point to the same ones. The object is given a line and a transform that are
// also held here, and both must come through the read unchanged.
TEST(ObjSection, ReadingNeverChangesARecordThatAnotherHolderShares) {
  auto object = NewObj(AnnoObjKind::kAutoRectangle);
  auto shared_line = MakeLine(1, 0x000001, 1.0f);
  object->SetLineFormat(shared_line.Get());
  // Takes a second count on the object's first transform, so that it stays alive to be checked
  // after the read has replaced it.
  auto kept = CAnnoRefPtr<CAnnoTransform>::AddRef(object->Transform());
  CAnnoBuf stream = StreamOf(kTransformAndLineSection);
  ASSERT_EQ(object->Deserialize(stream), 0u);
  EXPECT_EQ(shared_line->Record().color_line.width, 1u);
  // The kept transform is still the identity (a = 1), while the object's new one has a = 2 from
  // the section.
  EXPECT_EQ(kept->Matrix().a, 1.0f);
  EXPECT_EQ(object->LineFormat()->Record().color_line.width, 5u);
  EXPECT_EQ(object->Transform()->Matrix().a, 2.0f);
}

TEST(ObjSection, AllFourRecordsRoundTripWithATwoRangeFrame) {
  auto object = TransformAndLineObj();
  object->SetFillFormat(MakeFill(0x00FF8040, 1.0f).Get());
  object->SetTextFrame(MakeFrame({u"first range", u"second"}).Get());
  EXPECT_EQ(object->FormatMask(), 0xFu);
  const Bytes bytes = Serialized(*object);

  CAnnoBuf stream = StreamOf(bytes);
  auto read = NewObj(AnnoObjKind::kAutoRectangle);
  ASSERT_EQ(read->Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  ASSERT_NE(read->TextFrame(), nullptr);
  // Has to stop the test on failure, because the next lines index both ranges.
  ASSERT_EQ(read->TextFrame()->Ranges().size(), 2u);
  EXPECT_EQ(read->TextFrame()->Ranges()[0].Text(), u"first range");
  EXPECT_EQ(read->TextFrame()->Ranges()[1].Text(), u"second");
  EXPECT_EQ(Serialized(*read), bytes);
}

// Guards the upper half of the 32-bit section length. The 40000 UTF-16 units take 80000 bytes,
// more than a 16-bit length can express.
TEST(ObjSection, SectionLengthPastSixtyFourKibIsWrittenWhole) {
  auto object = NewObj(AnnoObjKind::kTextbox);
  object->SetTextFrame(MakeFrame({std::u16string(40000, u'x')}).Get());
  const Bytes bytes = Serialized(*object);
  ASSERT_GT(bytes.size(), 0x10000u);  // the low half alone would say something else

  uint32_t section_length = 0;
  // The section length sits at offset 2, behind the 16-bit header length. Copying it out avoids an
  // unaligned read; the value comes out right on a little-endian host, as the stream stores the
  // low byte first.
  std::memcpy(&section_length, bytes.data() + 2, sizeof(section_length));
  EXPECT_EQ(section_length, bytes.size());

  CAnnoBuf stream = StreamOf(bytes);
  auto read = NewObj(AnnoObjKind::kTextbox);
  ASSERT_EQ(read->Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  EXPECT_EQ(Serialized(*read), bytes);
}

// Both writers must return an error code instead of reporting success, and the length checked at
// the end shows that a failed write adds nothing to the stream.
TEST(ObjSection, SerializeReportsAStreamThatCannotGrow) {
  auto object = TransformAndLineObj();
  CAnnoBuf stream;
  stream.SetPosition(CAnnoBuf::kMaxStreamEnd);  // no write can end inside the addressable range
  EXPECT_NE(object->Serialize(stream), 0u);
  EXPECT_NE(object->SerializeId(stream), 0u);
  EXPECT_EQ(stream.Length(), 0u);
}

TEST(ObjSection, IdSectionIsCountOneAndTheId) {
  auto object = NewObj(AnnoObjKind::kPen);
  object->SetObjId(0x0123ABCD);
  EXPECT_EQ(anno_test::Serialized(*object).size(), 18u);
  CAnnoBuf stream;
  ASSERT_EQ(object->SerializeId(stream), 0u);
  // A 32-bit count of 1, then the id with its low byte first: 0x0123ABCD becomes CD AB 23 01. That
  // is 8 bytes, against 18 for the whole object section.
  EXPECT_EQ(StreamBytes(stream), (Bytes{0x01, 0x00, 0x00, 0x00, 0xCD, 0xAB, 0x23, 0x01}));
}

// ---- Readers honour the lengths ---------------------------------------------------------------

const Bytes kMarker{0x0D, 0xF0, 0xFE, 0xCA};

// One section whose lengths differ from what this reader itself writes, with the state the object
// must have after reading it.
struct LengthCase {
  const char* name;
  Bytes section;          // followed by kMarker in the stream
  uint32_t expected_id;   // the object starts with id 0x55
  // The mask the object reports after the read, which can differ from the one in the stream: 0x10
  // in the section ends up as 0.
  uint32_t expected_mask;
  uint32_t expected_width;  // of the line format read (0: the empty one)
};

// Header length tells which fields are present: 18 covers kind, mask and id, 14 lacks the id and
// 10 lacks the mask too. Records start at the header length, not at a fixed 18, so in the first
// case the line is found at offset 22. Each section still has to be consumed up to its section
// length.
const LengthCase kLengthCases[] = {
    {"NewerPeerLongerHeaderIsSkipped",
     Concat({{0x16, 0x00, 0x3E, 0x00, 0x00, 0x00,  // header 22, section 62
              0x02, 0x00, 0x00, 0x00,              // kind 2
              0x02, 0x00, 0x00, 0x00,              // mask: line
              0x09, 0x00, 0x00, 0x00,              // id 9
              0xDE, 0xAD, 0xBE, 0xEF},             // a field this reader does not know
             kLineBytes}),
     9, 2, 5},
    {"OlderPeerWithoutIdKeepsTheId",
     {0x0E, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x55, 0,
     0},
    {"OlderPeerWithoutMaskReadsNoRecords",
     {0x0A, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, 0x55, 0, 0},
    {"TrailingSectionDataIsSkipped",
     Concat({{0x12, 0x00, 0x3F, 0x00, 0x00, 0x00,  // header 18, section 63 = 18 + 40 + 5
              0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00},
             kLineBytes,
             {0x01, 0x02, 0x03, 0x04, 0x05}}),
     11, 2, 5},
    {"UnknownMaskBitIsPassedOverBySectionLength",
     {0x12, 0x00, 0x16, 0x00, 0x00, 0x00,  // header 18, section 22
      0x02, 0x00, 0x00, 0x00,              // kind 2
      0x10, 0x00, 0x00, 0x00,              // a record kind this reader does not know
      0x0C, 0x00, 0x00, 0x00,              // id 12
      0xAA, 0xBB, 0xCC, 0xDD},
     12, 0, 0},
};

class ObjSectionLengths : public testing::TestWithParam<LengthCase> {};

// Every case ends in a successful read. The marker behind the section gives a reader that runs on
// something to consume, so the error shows in the position instead of being hidden by the end of
// the data.
TEST_P(ObjSectionLengths, ReadsWhatTheHeaderCarriesAndStopsAtTheSectionEnd) {
  const LengthCase& c = GetParam();
  CAnnoBuf stream = StreamOf(Concat({c.section, kMarker}));
  auto object = NewObj(AnnoObjKind::kPen);
  // Differs from the ids 9, 11 and 12 in the table, so an id that was kept cannot be mistaken for
  // one that was read.
  object->SetObjId(0x55);
  ASSERT_EQ(object->Deserialize(stream), 0u);
  // Holds even where the section contains bytes the reader did not use, such as the 5 trailing
  // ones: 18 + 40 + 5 = 63.
  EXPECT_EQ(stream.Position(), c.section.size());
  EXPECT_EQ(object->GetObjId(), c.expected_id);
  EXPECT_EQ(object->FormatMask(), c.expected_mask);
  // With no line in the section the object still has a line format, an empty one of width 0, not a
  // null pointer.
  ASSERT_NE(object->LineFormat(), nullptr);
  EXPECT_EQ(object->LineFormat()->Record().color_line.width, c.expected_width);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjSectionLengths, testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Parse errors -----------------------------------------------------------------------------

struct BadSectionCase {
  const char* name;
  Bytes bytes;
};

// Builds an 18-byte header from six raw length bytes, which may contradict each other or the data,
// followed by a well-formed kind, mask and id.
Bytes HeadOf(std::initializer_list<uint8_t> lengths, uint32_t kind, uint32_t mask) {
  Bytes bytes(lengths);
  anno_test::AppendLE(bytes, kind);
  anno_test::AppendLE(bytes, mask);
  // Differs from the id 0x00040005 of the object under test, so a reader that stored the id before
  // finding the error would be noticed.
  anno_test::AppendLE(bytes, uint32_t{0x99});
  return bytes;
}

// Each entry breaks one rule and keeps the others. Kind 12 matches the object, so apart from
// KindOfAnotherClass the failure cannot come from the kind. Lengths 0x1C = 28 leave 28 - 18 = 10
// bytes for a record, whereas 0x2A = 42 leaves the full 24, so in the not-a-number case only the
// value is at fault.
const BadSectionCase kBadSections[] = {
    {"Empty", {}},
    {"OnlyPartOfTheLengths", {0x12, 0x00, 0x12, 0x00}},
    {"SectionPastTheData", HeadOf({0x12, 0x00, 0x20, 0x00, 0x00, 0x00}, 12, 0)},
    {"HeaderShorterThanItsLengths", HeadOf({0x04, 0x00, 0x12, 0x00, 0x00, 0x00}, 12, 0)},
    {"SectionShorterThanHeader", HeadOf({0x12, 0x00, 0x10, 0x00, 0x00, 0x00}, 12, 0)},
    {"KindOfAnotherClass", HeadOf({0x12, 0x00, 0x12, 0x00, 0x00, 0x00}, 3, 0)},
    // The transform's 24 bytes exist, but only 10 of them inside the section.
    {"TransformCutBySectionLength",
     Concat({HeadOf({0x12, 0x00, 0x1C, 0x00, 0x00, 0x00}, 12, 1), kTransformBytes})},
    // The line format claims 40 bytes where the object section leaves it 10.
    {"LineRunsPastTheSection",
     Concat({HeadOf({0x12, 0x00, 0x1C, 0x00, 0x00, 0x00}, 12, 2), kLineBytes})},
    {"TransformNotANumber",
     Concat({HeadOf({0x12, 0x00, 0x2A, 0x00, 0x00, 0x00}, 12, 1),
             {0x00, 0x00, 0xC0, 0x7F},  // a = NaN
             Bytes(kTransformBytes.begin() + 4, kTransformBytes.end())})},
    {"LineBitWithoutRecord", HeadOf({0x12, 0x00, 0x12, 0x00, 0x00, 0x00}, 12, 2)},
};

class ObjSectionErrors : public testing::TestWithParam<BadSectionCase> {};

// Reading is all or nothing: the reader has to check the whole section before it changes the
// object. The object starts with an id, a transform and a line, so a partial change to any of them
// would alter its serialized bytes.
TEST_P(ObjSectionErrors, FailAndLeaveTheObjectAsItWas) {
  auto object = TransformAndLineObj();
  const Bytes before = Serialized(*object);
  CAnnoBuf stream = StreamOf(GetParam().bytes);
  EXPECT_NE(object->Deserialize(stream), 0u);
  // Does not fix where a failed read leaves the position, only that it is not beyond the data.
  EXPECT_LE(stream.Position(), stream.Length());
  EXPECT_EQ(Serialized(*object), before);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjSectionErrors, testing::ValuesIn(kBadSections),
                         [](const auto& info) { return std::string(info.param.name); });

// Cuts the section at every length from 0 to 81. A cut at 18 + 24 = 42 is the subtle one: header
// and transform are complete there, yet the transform must not be taken over because the line is
// missing.
TEST(ObjSection, EveryTruncationIsAParseErrorThatChangesNothing) {
  const Bytes whole = Concat({kTransformAndLineSection});
  for (size_t length = 0; length < whole.size(); ++length) {
    // A new object for each length, so that a change caused by one cut cannot affect the check of
    // the next.
    auto object = NewObj(AnnoObjKind::kAutoRectangle);
    object->SetObjId(0x77);
    const Bytes before = Serialized(*object);
    CAnnoBuf stream = anno_test::StreamOf(Bytes(whole.begin(), whole.begin() + length));
    EXPECT_NE(object->Deserialize(stream), 0u) << "length " << length;
    EXPECT_EQ(Serialized(*object), before) << "length " << length;
  }
}

// ---- Format mask ------------------------------------------------------------------------------

TEST(ObjFormats, TransformBitFollowsIdentityAndNullKeepsTheMask) {
  auto object = NewObj(AnnoObjKind::kPen);
  object->SetTransform(new CAnnoTransform(kTransform));
  EXPECT_EQ(object->FormatMask(), CAnnoObj::kFormatTransform);
  // Setting a transform recomputes the geometry once, unlike reading a section.
  EXPECT_EQ(object->update_geometry_calls, 1);

  object->SetTransform(new CAnnoTransform());
  // An identity transform clears the bit, since there is nothing worth writing.
  EXPECT_EQ(object->FormatMask(), 0u);

  object->SetTransform(new CAnnoTransform(kTransform));
  // Null removes the transform but leaves the mask alone, so bit and record disagree from here on
  // and the writer has to look at both.
  object->SetTransform(nullptr);
  EXPECT_EQ(object->FormatMask(), CAnnoObj::kFormatTransform);
  EXPECT_EQ(object->Transform(), nullptr);
  // A bit without its record is not written: the reader would look for bytes that are not there.
  EXPECT_EQ(Serialized(*object).size(), 18u);
}

// For line, fill and text frame the bit depends on the kind of the record or on there being text,
// not on the values: colour 0 still counts as a line or a fill. The mask is 2 + 4 + 8 = 0xE.
TEST(ObjFormats, LineFillAndFrameBitsFollowTheirKinds) {
  auto object = NewObj(AnnoObjKind::kAutoRectangle);
  object->SetLineFormat(MakeLine(1, 0, 1.0f).Get());
  object->SetFillFormat(MakeFill(0, 1.0f).Get());
  object->SetTextFrame(MakeFrame({u"t"}).Get());
  EXPECT_EQ(object->FormatMask(), 0xEu);

  auto no_fill = MakeAnnoRef<CAnnoFillFormat>();  // kind 0
  object->SetFillFormat(no_fill.Get());
  auto no_text = MakeAnnoRef<CAnnoTextFrame>();  // carries no text
  object->SetTextFrame(no_text.Get());
  // A null line clears its bit, in contrast to a null transform, which keeps it.
  object->SetLineFormat(nullptr);
  EXPECT_EQ(object->FormatMask(), 0u);
}

// Attaching a record adds one count, and the end of the object gives it back. The inner scope
// destroys the object so that the final count of 1 belongs to this test's own holder.
TEST(ObjFormats, RecordsAreCountedWhileAttached) {
  auto line = MakeLine(2, 0, 1.0f);
  {
    auto object = NewObj(AnnoObjKind::kPen);
    object->SetLineFormat(line.Get());
    EXPECT_EQ(line->RefCount(), 2u);
    // Setting the record that is already attached must neither leak a count nor drop the last one
    // on the way.
    object->SetLineFormat(line.Get());  // the same record keeps its count
    EXPECT_EQ(line->RefCount(), 2u);
  }
  EXPECT_EQ(line->RefCount(), 1u);
}

// The line has the colour to replace and the fill another, so one call shows both outcomes.
TEST(ObjFormats, ReplaceColorChangesOnlyMatchingColours) {
  auto object = NewObj(AnnoObjKind::kAutoRectangle);
  object->SetLineFormat(MakeLine(1, 0x0000FF, 1.0f).Get());
  object->SetFillFormat(MakeFill(0x00FF00, 1.0f).Get());
  EXPECT_EQ(object->ReplaceColor(0x0000FF, 0xFFFFFF, 0, 0.0f), 0u);
  EXPECT_EQ(object->LineFormat()->Record().color_line.color, 0xFFFFFFu);
  EXPECT_EQ(object->FillFormat()->Record().color_fill.color, 0x00FF00u);
}

// ---- Ids and state ----------------------------------------------------------------------------

TEST(ObjIds, SetOwnerPacksTheAuthorBitsAboveTheSerial) {
  auto object = NewObj(AnnoObjKind::kPen);
  // Fits in the low 18 bits, the serial part of an id, so SetOwner has to carry it over unchanged.
  object->SetObjId(0x2ABCD);
  // Three separate parts: bit 24, the number 0x8D3 from bit 10 upwards, and 0x155 in the low ten
  // bits, which leaves no trace in the author bits checked below.
  const uint32_t owner = (1u << 24) | (0x8D3u << 10) | 0x155;
  EXPECT_EQ(object->SetOwner(owner, 0x21, 0x31), 0u);
  // A = 0x8D3 mod 1023 = 213 = 0xD5, B = 1: the top 14 bits hold 0x4D5.
  EXPECT_EQ(object->GetObjId() >> 18, 0x4D5u);
  EXPECT_EQ(object->GetObjId() & 0x3FFFF, 0x2ABCDu);
  EXPECT_EQ(object->OwnerUserId(), owner);
  EXPECT_EQ(object->DocId(), 0x21u);
  EXPECT_EQ(object->PageId(), 0x31u);
}

// Compares two ids taken one after the other instead of expecting fixed numbers, because the
// counter may already have moved before this test. The masks allow for the 18-bit serial wrapping
// from 0x3FFFF to 0.
TEST(ObjIds, FreshIdsCountUpUnderTheOwnersAuthorBits) {
  const uint32_t owner = 5u << 10;
  const uint32_t first = NextAnnoObjId(owner);
  const uint32_t second = NextAnnoObjId(owner);
  EXPECT_EQ(first >> 18, 5u);
  EXPECT_EQ(second & 0x3FFFF, ((first & 0x3FFFF) + 1) & 0x3FFFF);
}

TEST(ObjState, SetRemovedFlagWritesOnlyTheRemovalBit) {
  auto object = NewObj(AnnoObjKind::kPen);
  object->SetStateFlags(CAnnoObj::kStateEditing | CAnnoObj::kStateAcknowledged);
  // The two flags set above make 12 and the removal bit adds 1. The call returns the new state.
  EXPECT_EQ(object->SetRemovedFlag(1), 13u);
  EXPECT_TRUE(object->IsRemoved());
  EXPECT_EQ(object->SetRemovedFlag(0), 12u);
  // Using the argument as a bit pattern would give 12 + 0x40 = 76; it has to count only as zero or
  // non-zero.
  EXPECT_EQ(object->SetRemovedFlag(0x40), 13u);  // any non-zero flag means removed, nothing else
}

// ---- Tests and rectangles ---------------------------------------------------------------------

TEST(ObjHitTests, PointAndRectangleTestsIncludeTheEdges) {
  auto object = NewObj(AnnoObjKind::kPen);
  EXPECT_FALSE(object->HitTestPoint({0, 0}));  // rectangles start empty
  // An empty rectangle is hit by nothing, not even by a rectangle that covers the whole plane.
  EXPECT_FALSE(object->HitTestRect({kMin32, kMin32, kMax32, kMax32}));
  object->SetRects({10, 10, 20, 20});
  EXPECT_TRUE(object->HitTestPoint({20, 20}));
  EXPECT_TRUE(object->HitTestPoint({10, 10}));
  EXPECT_FALSE(object->HitTestPoint({21, 20}));
  // Once its corners are put in order the rectangle spans x 20 to 25 and y 5 to 25, so it shares
  // only the line x = 20 with the object.
  EXPECT_TRUE(object->HitTestRect({25, 25, 20, 5}));  // corners reversed, touching at x 20
  EXPECT_FALSE(object->HitTestRect({21, 0, 30, 30}));
  // An equal rectangle counts as containing the object; moving its left edge by 1 in the next
  // check is enough to lose it.
  EXPECT_TRUE(object->IsInsideRect({10, 10, 20, 20}));
  EXPECT_FALSE(object->IsInsideRect({11, 10, 20, 20}));
  // The label point is the left end of the bottom edge, x = 10 and y = 20.
  EXPECT_EQ(object->GetLabelPoint().x, 10.0f);
  EXPECT_EQ(object->GetLabelPoint().y, 20.0f);
}

// A point tested against a selection rectangle, with the part it must fall on and the fixed corner
// that is reported for resizing.
struct PartCase {
  const char* name;
  tagAnnoRect selection;
  tagAnnoPoint point;
  // A set bit switches a handle off. Bit 0 belongs to the top left one, as the two masked cases
  // show.
  uint32_t handle_mask;
  AnnoObjKind kind;
  uint32_t part;
  tagAnnoPoint anchor;  // {-1, -1}: not written
};

constexpr tagAnnoRect kSel{100, 100, 200, 160};  // middles 150 and 130
// Not an anchor that any case expects as a real result, so it reveals whether HitTestPart wrote to
// its output.
constexpr tagAnnoPoint kUnwritten{-1, -1};
constexpr AnnoObjKind kPen = AnnoObjKind::kPen;

// Points up to 10 from a handle hit it, 15 outside the rectangle is still the body and 21 outside
// is a miss. The anchor is a corner on the side opposite the handle. In the odd case (0 + 101) / 2
// = 50.5 becomes 51, which puts x = 61 exactly 10 away; with 50 it would be 11. In the small
// rectangle the point is within reach of the top left handle too, so masking that one lets the top
// middle one be found.
const PartCase kParts[] = {
    {"TopLeft", kSel, {100, 100}, 0, kPen, CAnnoObj::kPartTopLeft, {200, 160}},
    {"TopMiddle", kSel, {150, 95}, 0, kPen, CAnnoObj::kPartTopMiddle, {200, 160}},
    {"TopRight", kSel, {205, 100}, 0, kPen, CAnnoObj::kPartTopRight, {100, 160}},
    {"RightMiddle", kSel, {200, 130}, 0, kPen, CAnnoObj::kPartRightMiddle, {100, 100}},
    {"BottomRight", kSel, {210, 170}, 0, kPen, CAnnoObj::kPartBottomRight, {100, 100}},
    {"BottomMiddle", kSel, {140, 160}, 0, kPen, CAnnoObj::kPartBottomMiddle, {100, 100}},
    {"BottomLeft", kSel, {100, 160}, 0, kPen, CAnnoObj::kPartBottomLeft, {200, 100}},
    {"LeftMiddle", kSel, {90, 130}, 0, kPen, CAnnoObj::kPartLeftMiddle, {200, 100}},
    {"InsideIsTheBody", kSel, {150, 130}, 0, kPen, CAnnoObj::kPartBody, kUnwritten},
    {"FifteenOutsideIsTheBody", kSel, {85, 130}, 0, kPen, CAnnoObj::kPartBody, kUnwritten},
    {"TwentyOneOutsideMisses", kSel, {79, 130}, 0, kPen, CAnnoObj::kPartNone, kUnwritten},
    {"MaskedHandleIsTheBody", kSel, {100, 100}, 1, kPen, CAnnoObj::kPartBody, kUnwritten},
    {"MaskSkipsToTheNextHandle", {0, 0, 10, 10}, {5, 0}, 1, kPen, CAnnoObj::kPartTopMiddle,
     {10, 10}},
    {"StampCornerIsTheBodyButAnchors", kSel, {100, 100}, 0, AnnoObjKind::kStamp1,
     CAnnoObj::kPartBody, {200, 160}},
    {"OddMiddleRoundsAwayFromZero", {0, 0, 101, 40}, {61, 0}, 0, kPen, CAnnoObj::kPartTopMiddle,
     {101, 40}},
    {"EmptyRectangleMisses", kAnnoEmptyRect, {0, 0}, 0, kPen, CAnnoObj::kPartNone, kUnwritten},
    {"WholePlaneCornerDoesNotOverflow", {kMin32, kMin32, kMax32, kMax32}, {kMin32, kMin32}, 0,
     kPen, CAnnoObj::kPartTopLeft, {kMax32, kMax32}},
};

class ObjHitTestPart : public testing::TestWithParam<PartCase> {};

TEST_P(ObjHitTestPart, ClassifiesThePoint) {
  const PartCase& c = GetParam();
  auto object = NewObj(c.kind);
  object->SetRects(c.selection);
  object->SetHandleMask(c.handle_mask);
  // Set beforehand so that the cases without an anchor can check that the call left it untouched.
  tagAnnoPoint anchor = kUnwritten;
  EXPECT_EQ(object->HitTestPart(c.point, &anchor), c.part);
  EXPECT_EQ(anchor, c.anchor);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjHitTestPart, testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.name); });

struct WidthCase {
  const char* name;
  AnnoObjKind kind;
  bool with_line;
  float width;
};

// All cases with a line store a width of 3, so 30 shows the tenfold kinds and 0 shows that a
// textbox ignores its line.
const WidthCase kWidths[] = {
    {"PenWidthAsStored", AnnoObjKind::kPen, true, 3.0f},
    {"AutoArrowTenfold", AnnoObjKind::kAutoArrow1, true, 30.0f},
    {"TriangleTenfold", AnnoObjKind::kAutoTriangle, true, 30.0f},
    {"TextboxAlwaysZero", AnnoObjKind::kTextbox, true, 0.0f},
    {"NoLineFormatZero", AnnoObjKind::kPen, false, 0.0f},
};

class ObjLineWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(ObjLineWidth, FollowsTheKind) {
  auto object = NewObj(GetParam().kind);
  if (GetParam().with_line) object->SetLineFormat(MakeLine(3, 0, 1.0f).Get());
  // Exact comparison is fine for these floats, as 3, 30 and 0 are represented without rounding.
  EXPECT_EQ(object->GetLineWidth(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjLineWidth, testing::ValuesIn(kWidths),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Change recorder --------------------------------------------------------------------------

constexpr tagAnnoTransform kMoved{1, 0, 0, 1, 5, 6};

TEST(ObjChangeRecorder, ScalingStartsFromTheKeptTransformEveryTime) {
  auto object = NewObj(AnnoObjKind::kAutoRectangle);
  object->SetTransform(new CAnnoTransform(kMoved));
  // A plain pointer is enough here, because the recorder holds the old transform from the first
  // ScaleFromKept on.
  CAnnoTransform* before = object->Transform();

  // Arguments are the offset in x and y, then the scale in x and y. The first call keeps the
  // current transform and gives the object a different one for the result.
  object->CmdHandler().ScaleFromKept(10, 20, 2, 3);
  EXPECT_EQ(object->CmdHandler().KeptTransform(), before);
  ASSERT_NE(object->Transform(), before);
  const tagAnnoTransform& scaled = object->Transform()->Matrix();
  EXPECT_EQ(scaled.a, 2.0f);
  EXPECT_EQ(scaled.d, 3.0f);
  EXPECT_EQ(scaled.tx, 20.0f);  // 5 * 2 + 10
  EXPECT_EQ(scaled.ty, 38.0f);  // 6 * 3 + 20
  EXPECT_NE(object->StateFlags() & CAnnoObj::kStateTransformChanged, 0u);

  // Works from the kept tx of 5 again: 5 * 1 + 0 = 5. Starting from the previous result would give
  // 20.
  object->CmdHandler().ScaleFromKept(0, 0, 1, 1);  // back to the start, not compounded
  EXPECT_EQ(object->Transform()->Matrix().tx, 5.0f);
  EXPECT_EQ(object->Transform()->Matrix().a, 1.0f);
  EXPECT_EQ(before->Matrix().tx, 5.0f);  // the kept transform was never written to
  // One bounds update for each of the two scaling calls.
  EXPECT_EQ(object->update_bounds_calls, 2);
}

// After MarkModified(nullptr) the object and the recorder share one transform. Scaling must then
// put the result into a separate one, or it would overwrite the starting point it needs for the
// next step.
TEST(ObjChangeRecorder, ScalingAfterMarkModifiedLeavesTheKeptTransformAlone) {
  auto object = NewObj(AnnoObjKind::kAutoRectangle);
  object->SetTransform(new CAnnoTransform(kMoved));
  object->CmdHandler().MarkModified(nullptr);  // keeps the current transform itself
  CAnnoTransform* kept = object->CmdHandler().KeptTransform();
  ASSERT_EQ(kept, object->Transform());

  object->CmdHandler().ScaleFromKept(1, 1, 2, 2);
  object->CmdHandler().ScaleFromKept(1, 1, 2, 2);
  EXPECT_EQ(kept->Matrix().tx, 5.0f);
  EXPECT_EQ(kept->Matrix().a, 1.0f);
  // A compounded second step would give 11 * 2 + 1 = 23.
  EXPECT_EQ(object->Transform()->Matrix().tx, 11.0f);  // 5 * 2 + 1 both times
}

// The object starts with an identity, whose bit is clear. The move by 4 makes it worth writing, so
// scaling has to set the bit as well, or the change would be missing from the serialized section.
TEST(ObjChangeRecorder, ScaledIdentityIsWrittenWithItsBit) {
  auto object = NewObj(AnnoObjKind::kAutoRectangle);
  object->CmdHandler().ScaleFromKept(4, 0, 1, 1);
  EXPECT_EQ(object->FormatMask() & CAnnoObj::kFormatTransform, CAnnoObj::kFormatTransform);
  EXPECT_EQ(Serialized(*object).size(), 18u + CAnnoTransform::kWireSize);
}

TEST(ObjChangeRecorder, MarkModifiedInstallsTheNewTransformAndCommitReleasesTheKept) {
  auto object = NewObj(AnnoObjKind::kPen);
  auto old_transform = CAnnoRefPtr<CAnnoTransform>::AddRef(object->Transform());
  auto new_transform = MakeAnnoRef<CAnnoTransform>(kMoved);
  object->CmdHandler().MarkModified(new_transform.Get());
  EXPECT_EQ(object->Transform(), new_transform.Get());
  EXPECT_EQ(object->CmdHandler().KeptTransform(), old_transform.Get());
  // One count is this test's and the other the recorder's; the object gave up its own when the new
  // transform was installed.
  EXPECT_EQ(old_transform->RefCount(), 2u);

  object->CmdHandler().Commit();
  EXPECT_EQ(object->CmdHandler().KeptTransform(), nullptr);
  // Commit drops the recorder's count, which leaves only the holder in this test.
  EXPECT_EQ(old_transform->RefCount(), 1u);
  EXPECT_EQ(object->StateFlags() & 0xF0u, 0u);
}

// Of several replacements before a commit only the frame from before the first one is kept; the
// middle frame "b" is not. That way the recorder holds the state from before the whole edit.
TEST(ObjChangeRecorder, ReplaceTextFrameKeepsTheFirstFrameUntilCommit) {
  auto object = NewObj(AnnoObjKind::kTextbox);
  auto first = MakeFrame({u"a"});
  object->SetTextFrame(first.Get());
  object->CmdHandler().ReplaceTextFrame(MakeFrame({u"b"}).Get());
  object->CmdHandler().ReplaceTextFrame(MakeFrame({u"c"}).Get());
  EXPECT_EQ(object->CmdHandler().KeptTextFrame(), first.Get());
  EXPECT_EQ(object->TextFrame()->Ranges()[0].Text(), u"c");
  EXPECT_NE(object->StateFlags() & CAnnoObj::kStateTextChanged, 0u);
  object->CmdHandler().Commit();
  EXPECT_EQ(object->CmdHandler().KeptTextFrame(), nullptr);
  // The object let go of the frame when it was replaced and the recorder at the commit, so only
  // this test still holds it.
  EXPECT_EQ(first->RefCount(), 1u);
}

// Marking the group has to reach the recorder of each member, so that each keeps its own
// transform, and the map form then gives members individual transforms.
TEST(ObjChangeRecorder, GroupMarksEveryMember) {
  auto a = NewObj(AnnoObjKind::kPen);
  auto b = NewObj(AnnoObjKind::kPen);
  a->SetObjId(1);
  b->SetObjId(2);
  auto group = MakeAnnoRef<CAnnoObjs>();
  group->AddObj(a.Get());
  group->AddObj(b.Get());
  group->CmdHandler().MarkModified(nullptr);
  for (CTestObj* member : {a.Get(), b.Get()}) {
    EXPECT_NE(member->StateFlags() & CAnnoObj::kStateTransformChanged, 0u);
    // No new transform was passed, so each member keeps the very one it is still using.
    EXPECT_EQ(member->CmdHandler().KeptTransform(), member->Transform());
  }
  // Keyed by member. The null entry for b stands for a member without a transform to install.
  std::map<CAnnoObj*, CAnnoRefPtr<CAnnoTransform>> undo{
      {a.Get(), MakeAnnoRef<CAnnoTransform>(kMoved)}, {b.Get(), nullptr}};
  CAnnoObj::MarkTransformsModified(*group, undo);
  EXPECT_EQ(a->Transform()->Matrix().tx, 5.0f);
  // b still has its identity, with tx = 0, while a took over tx = 5 from kMoved.
  EXPECT_EQ(b->Transform()->Matrix().tx, 0.0f);  // an entry without transform is left out
}

}  // namespace
