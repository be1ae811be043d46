// Tests of the object factories: the class each kind makes (and the kinds that make none), every
// creatable kind through the wire and back as a received object is (serialised, its kind probed,
// made by that kind, read and written again byte for byte), the probe itself, and the arrow
// factory's choice between plain and window arrows.
#include "anno/doc/anno_obj_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "anno/doc/anno_obj_arrow.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_obj_textbox.h"
#include "anno/doc/anno_obj_thickness_scribble.h"
#include "engine/anno_buf.h"
#include "tests/anno/doc/anno_obj_test_support.h"

namespace {

using anno_test::Bytes;
using anno_test::MakeFill;
using anno_test::MakeLine;
using anno_test::Serialized;
using anno_test::StreamBytes;
using anno_test::StreamOf;

// Checks the object factories by exact runtime class, and the wire format by a round trip. One
// table of kinds and expected classes drives both the creation test and the round-trip test, so a
// creatable kind added there is covered by both. In the round trip an object is filled, serialised
// and probed, and the probed kind goes back to the factory before the bytes are read. The arrow
// factory is tested apart, from mode and flags, with a null canvas view.
struct KindCase {
  int32_t kind;
  const std::type_info* type;  // null: the kind makes nothing
};

// Rows with a null type include negative numbers, gaps inside the range such as 24, and 1000 far
// beyond it. Kinds 17 to 19 and 21 to 23 share CAnnoObjAutoStamp, so the class alone cannot tell
// them apart.
const std::vector<KindCase>& KindTable() {
  static const std::vector<KindCase> table{
      {-2, nullptr},
      {-1, nullptr},
      {0, nullptr},
      {1, nullptr},
      {2, &typeid(CAnnoObjPen)},
      {3, &typeid(CAnnoObjSmoothPen)},
      {4, &typeid(CAnnoObjHighlighter)},
      {5, nullptr},
      {6, nullptr},
      {7, nullptr},
      {8, &typeid(CAnnoObjTextbox)},
      {9, &typeid(CAnnoObjAutoLine)},
      {10, &typeid(CAnnoObjAutoArrow1)},
      {11, &typeid(CAnnoObjAutoArrow2)},
      {12, &typeid(CAnnoObjAutoRectangle)},
      {13, &typeid(CAnnoObjAutoRoundedRectangle)},
      {14, &typeid(CAnnoObjAutoEllipse)},
      {15, &typeid(CAnnoObjAutoDoubleArrow)},
      {16, &typeid(CAnnoObjAutoDiamond)},
      {17, &typeid(CAnnoObjAutoStamp)},
      {18, &typeid(CAnnoObjAutoStamp)},
      {19, &typeid(CAnnoObjAutoStamp)},
      {20, &typeid(CAnnoObjThicknessScribble)},
      {21, &typeid(CAnnoObjAutoStamp)},
      {22, &typeid(CAnnoObjAutoStamp)},
      {23, &typeid(CAnnoObjAutoStamp)},
      {24, nullptr},
      {25, &typeid(CAnnoObFadePen)},
      {26, nullptr},
      {27, nullptr},
      {28, &typeid(CAnnoObjAutoTriangle)},
      {29, nullptr},
      {1000, nullptr},
  };
  return table;
}

TEST(ObjFactoryTest, EveryKindMakesItsClassOrNothing) {
  for (const KindCase& c : KindTable()) {
    SCOPED_TRACE(c.kind);
    const CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjByKind(c.kind);
    if (c.type == nullptr) {
      EXPECT_FALSE(made);
      continue;
    }
    // Stops the test here on failure, because the next lines dereference the reference.
    ASSERT_TRUE(made);
    // Bound to a reference so that typeid gives the object's dynamic class, not the type of the
    // smart pointer. The comparison is exact: a class derived from the expected one would fail it.
    const CAnnoObj& object = *made;
    EXPECT_EQ(typeid(object), *c.type);
    // Stamps keep the kind they were made with.
    EXPECT_EQ(static_cast<int32_t>(made->Kind()), c.kind);
    EXPECT_EQ(made->RefCount(), 1u);  // the one reference handed out
  }
}

// An object of the kind as a participant would send it: an id, an owner, a line and a fill.
CAnnoRefPtr<CAnnoObj> Filled(int32_t kind) {
  CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(kind);
  // A kind that makes nothing comes back empty here, before a setter could be called through it.
  if (!object) return object;
  object->SetOwner(0x1C00, 7, 3);
  object->SetObjId(0x1C000042);
  object->SetLineFormat(MakeLine(3, 0x00224466, 0.75f).Get());
  object->SetFillFormat(MakeFill(0x00AA8844, 0.5f).Get());
  return object;
}

TEST(ObjFactoryTest, EveryCreatableKindSurvivesTheWireByteForByte) {
  for (const KindCase& c : KindTable()) {
    if (c.type == nullptr) continue;
    SCOPED_TRACE(c.kind);
    const CAnnoRefPtr<CAnnoObj> sent = Filled(c.kind);
    ASSERT_TRUE(sent);
    const Bytes bytes = Serialized(*sent);
    ASSERT_FALSE(bytes.empty());

    // Made anew for each kind, so a kind left from the row before cannot pass for a fresh result.
    CAnnoObjDummy probe;
    ASSERT_EQ(probe.Probe(bytes.data(), bytes.size()), 0u);
    ASSERT_EQ(static_cast<int32_t>(probe.Kind()), c.kind);

    // Uses the probed kind, not c.kind, since a receiver has only the bytes to go by.
    const CAnnoRefPtr<CAnnoObj> received = CreateAnnoObjByKind(static_cast<int32_t>(probe.Kind()));
    ASSERT_TRUE(received);
    CAnnoBuf stream = StreamOf(bytes);
    ASSERT_EQ(received->Deserialize(stream), 0u);
    // A reader that stopped early would leave the next object's reading to start in the wrong
    // place.
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(Serialized(*received), bytes);
  }
}

TEST(ObjDummyTest, TakesTheKindOfTheObjectSectionAndWritesNothing) {
  const CAnnoRefPtr<CAnnoObj> stamp = Filled(17);
  const Bytes bytes = Serialized(*stamp);
  CAnnoObjDummy probe;
  EXPECT_EQ(probe.Kind(), AnnoObjKind::kDummy);
  ASSERT_EQ(probe.Probe(bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(static_cast<int32_t>(probe.Kind()), 17);
  EXPECT_EQ(probe.GetObjId(), 0x1C000042u);
  EXPECT_TRUE(Serialized(probe).empty());
  EXPECT_EQ(probe.Draw(nullptr), 0u);
  EXPECT_FALSE(probe.HitTestPoint({0, 0}));
  EXPECT_FALSE(probe.HitTestRect({-1000, -1000, 1000, 1000}));
}

TEST(ObjDummyTest, BytesWithoutAnObjectSectionLeaveTheKindUnknown) {
  // Both lengths say 18, yet only 7 bytes are there. The last one, 0x11, is the low byte of kind
  // 17, which the probe must not take from a section that is cut short.
  const Bytes truncated{0x12, 0x00, 0x12, 0x00, 0x00, 0x00, 0x11};
  CAnnoObjDummy probe;
  EXPECT_EQ(probe.Probe(truncated.data(), truncated.size()), 1u);
  EXPECT_EQ(probe.Kind(), AnnoObjKind::kDummy);
  EXPECT_EQ(probe.Probe(nullptr, 4), 1u);
  EXPECT_EQ(probe.Kind(), AnnoObjKind::kDummy);
}

// ---- Arrows -------------------------------------------------------------------------------------

TEST(ArrowFactoryTest, ModesAndFlagsChooseThePlainArrowWithoutCanvasView) {
  struct Case {
    uint32_t mode;
    uint32_t flags;
    bool plain;
  };
  // Modes 1 and 2 give the plain arrow with no flags set. Mode 0 needs the bit of value 8, so
  // flags 7 do not help, and in mode 3 that bit makes no difference.
  for (const Case& c : {Case{1, 0, true}, Case{2, 0, true}, Case{0, 8, true}, Case{0, 0, false},
                        Case{0, 7, false}, Case{3, 8, false}, Case{0xFFFFFFFF, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flags " << c.flags);
    const CAnnoArrowFactory factory(1, c.mode, c.flags);
    const CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjFromDesc(factory, nullptr);
    if (!c.plain) {
      EXPECT_FALSE(made);
      continue;
    }
    ASSERT_TRUE(made);
    const CAnnoObj& object = *made;
    EXPECT_EQ(typeid(object), typeid(CAnnoObjArrow));
    EXPECT_EQ(made->Kind(), AnnoObjKind::kArrow);
  }
}

}  // namespace
