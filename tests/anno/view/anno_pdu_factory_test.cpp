// The PDU factory: every event kind to its type and class (and the kinds that make none), every
// received type to an empty PDU of its class, and the refusal of unknown types and bad bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_pdu_factory.h"
#include "tests/anno/view/anno_pdu_test_support.h"

namespace anno_test {
namespace {

// One row serves both directions: kind to type and class for PDUs that are sent, type to class for
// those received.
struct tagFactoryRow {
  uint32_t kind;  // kNoKind: the tool input, which no event makes
  uint32_t type;
  std::function<bool(const CAnnoPdu&)> is_class;
};

// Not a real event kind. The test that creates PDUs from events skips rows with this value; the
// one that creates them by type uses them.
constexpr uint32_t kNoKind = 0xFFFFFFFF;

template <typename T>
bool Is(const CAnnoPdu& pdu) {
  // The pointer form of dynamic_cast yields null for another class instead of throwing. It would
  // accept a derived class too, so the tests compare the type number as well.
  return dynamic_cast<const T*>(&pdu) != nullptr;
}

// The kinds jump from 10 to 20. Several of the values between are checked further down as kinds
// that make no PDU.
const tagFactoryRow kRows[] = {
    {0, 0x2001, Is<CAnnoPduDocRequestDraw>},
    {1, 0x2002, Is<CAnnoPduDocRequestDrawAck>},
    {2, 0x3001, Is<CAnnoPduAddPage>},
    {3, 0x3002, Is<CAnnoPduRemovePage>},
    {4, 0x3003, Is<CAnnoPduRestorePage>},
    {5, 0x3004, Is<CAnnoPduSwitchWhiteboard>},
    {6, 0x3005, Is<CAnnoPduSyncPage>},
    {7, 0x10001, Is<CAnnoPduAddObj>},
    {8, 0x10002, Is<CAnnoPduAddObjAck>},
    {9, 0x10003, Is<CAnnoPduRemoveObj>},
    {10, 0x10004, Is<CAnnoPduRestoreObj>},
    {20, 0x20001, Is<CAnnoPduAddArrow>},
    {21, 0x20002, Is<CAnnoPduRemoveArrow>},
    {22, 0x20003, Is<CAnnoPduChangeArrow>},
    {23, 0x10005, Is<CAnnoPduRemoveUserObj>},
    {24, 0x10006, Is<CAnnoPduRestoreUserObj>},
    {25, 0x10007, Is<CAnnoPduRemoveOthersObj>},
    {26, 0x10008, Is<CAnnoPduRestoreOthersObj>},
    {27, 0x10009, Is<CAnnoPduRemoveAllObj>},
    {28, 0x1000a, Is<CAnnoPduRestoreAllObj>},
    {29, 0x1000b, Is<CAnnoPduRemoveAllObjByHost>},
    {30, 0x1000c, Is<CAnnoPduRestoreAllObjByHost>},
    {kNoKind, 0x21001, Is<CAnnoPduToolInput>},
};

TEST(PduFactoryTest, EveryEventKindMakesItsClassWithTheRecordsSender) {
  // Only the sender is filled in, so each kind must be able to build its PDU from a record without
  // a page, an object or names.
  tagAnnoDocEvent event;
  event.user_id = 0x4321;
  for (const tagFactoryRow& row : kRows) {
    if (row.kind == kNoKind) continue;
    const auto kind = static_cast<AnnoDocEventKind>(row.kind);
    EXPECT_EQ(CAnnoPduFactory::PduTypeOfEvent(kind), row.type) << row.kind;
    std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(kind, event);
    ASSERT_NE(pdu, nullptr) << row.kind;
    EXPECT_TRUE(row.is_class(*pdu)) << row.kind;
    EXPECT_EQ(pdu->Type(), row.type);
    EXPECT_EQ(pdu->Sender(), 0x4321u);
    // The PDU comes back already encoded, and being longer than the base section shows that a
    // class section was written too.
    EXPECT_GT(pdu->Encoding().Length(), uint64_t{CAnnoPdu::kBaseSectionSize});
  }
}

TEST(PduFactoryTest, KindsThatStayWithTheParticipantMakeNoPdu) {
  const tagAnnoDocEvent event;
  // 1000 stands far outside the table, so a number no row knows is refused in the same way as a
  // kind that stays local.
  for (uint32_t kind : {11u, 12u, 13u, 16u, 17u, 19u, 31u, 33u, 35u, 36u, 1000u}) {
    EXPECT_EQ(CAnnoPduFactory::PduTypeOfEvent(static_cast<AnnoDocEventKind>(kind)),
              kAnnoPduUnknown);
    EXPECT_EQ(CAnnoPduFactory::CreateForEvent(static_cast<AnnoDocEventKind>(kind), event),
              nullptr)
        << kind;
  }
}

TEST(PduFactoryTest, EveryTypeIsReadIntoAnEmptyPduOfItsClass) {
  for (const tagFactoryRow& row : kRows) {
    std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateReceived(row.type);
    ASSERT_NE(pdu, nullptr) << std::hex << row.type;
    EXPECT_TRUE(row.is_class(*pdu)) << std::hex << row.type;
    // ClassType belongs to the class and is known at once. Type is what the bytes say, so it stays
    // unknown until something has been decoded.
    EXPECT_EQ(pdu->ClassType(), row.type);
    EXPECT_EQ(pdu->Type(), kAnnoPduUnknown);
    EXPECT_EQ(pdu->GetPduId(), CAnnoPduId::kUnsetPduId);
  }
}

TEST(PduFactoryTest, UnknownTypesAreRefused) {
  // Most of these sit right beside a valid range, such as 0x2003 after 0x2002 or 0x1000d after
  // 0x1000c, so a range test that is off by one would show.
  for (uint32_t type : {0u, 0x2000u, 0x2003u, 0x3000u, 0x3006u, 0x10000u, 0x1000du, 0x20000u,
                        0x20004u, 0x21000u, 0x21002u, 0xFFFFFFFFu}) {
    EXPECT_EQ(CAnnoPduFactory::CreateReceived(type), nullptr) << std::hex << type;
    // The sections are well formed apart from the type, so the refusal comes from the type alone.
    const Bytes bytes = Concat({BaseSection(type, 1, 2, 3), Section(U32s({4, 5}))});
    EXPECT_EQ(CAnnoPduFactory::CreateFromBytes(bytes.data(), bytes.size(), nullptr), nullptr);
  }
}

TEST(PduFactoryTest, ReceivedBytesBecomeAnUndecodedPduOfTheirClassWithItsOwner) {
  CPduOwnerView owner;
  tagAnnoDocEvent event;
  event.user_id = 0x4321;
  event.page_id = 9;
  std::unique_ptr<CAnnoPdu> sent =
      CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kSwitchWhiteboard, event);
  ASSERT_NE(sent, nullptr);
  const Bytes bytes = EncodingOf(*sent);
  std::unique_ptr<CAnnoPdu> received =
      CAnnoPduFactory::CreateFromBytes(bytes.data(), bytes.size(), &owner);
  ASSERT_NE(received, nullptr);
  EXPECT_TRUE(Is<CAnnoPduSwitchWhiteboard>(*received));
  EXPECT_EQ(received->Owner(), &owner);
  EXPECT_EQ(EncodingOf(*received), bytes);
  EXPECT_EQ(received->Type(), kAnnoPduUnknown) << "read only when its turn comes";
  // Decode is a separate step: creating the PDU from bytes only stores them, and the sender can be
  // read from here on.
  ASSERT_EQ(received->Decode(), 0u);
  EXPECT_EQ(received->Sender(), 0x4321u);

  // A null pointer is refused even with a length, and valid data is refused with length 0.
  EXPECT_EQ(CAnnoPduFactory::CreateFromBytes(nullptr, 10, &owner), nullptr);
  EXPECT_EQ(CAnnoPduFactory::CreateFromBytes(bytes.data(), 0, &owner), nullptr);
}

}  // namespace
}  // namespace anno_test
