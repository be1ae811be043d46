// PDU wire layout: each family's bytes against hand-written sections, byte-identical round trips,
// tolerance of longer and shorter headers, parse errors on broken bytes, the size cap, failed
// writes, and received PDUs filling the record the documents read.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_pdu_data.h"
#include "anno/view/anno_pdu.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_pdu_factory.h"
#include "engine/anno_dpi_scale.h"
#include "engine/bounded_copy.h"
#include "tests/anno/view/anno_pdu_test_support.h"

namespace anno_test {
namespace {

constexpr uint32_t kSender = 0x00012C00;
constexpr uint32_t kDoc = 0x0401;
constexpr uint32_t kPage = 0x0402;

// Copies the float's bytes as they lie in memory, to compare the backing scale in the draw
// request's acknowledgement bit for bit.
Bytes FloatBytes(float value) {
  Bytes bytes(sizeof(value));
  std::memcpy(bytes.data(), &value, sizeof(value));
  return bytes;
}

// The page id is passed in, not generated, so the expected bytes can name it.
CAnnoRefPtr<CAnnoPage> MakePage(uint32_t id, const std::wstring& name) {
  auto page = MakeAnnoRef<CAnnoPage>();
  page->InitWithId(kSender, 0, id);
  page->SetName(name);
  return page;
}

// The fields the families share. Page, object and names stay empty, and a case adds what it needs
// through its fill function.
tagAnnoDocEvent BaseEvent() {
  tagAnnoDocEvent event;
  event.user_id = kSender;
  event.doc_id = kDoc;
  event.page_id = kPage;
  return event;
}

// ---- Each family against hand-written bytes ---------------------------------------------------

struct tagWireCase {
  const char* name;
  AnnoDocEventKind kind;
  // May be empty, for a case that needs nothing beyond the shared fields.
  std::function<void(tagAnnoDocEvent&)> fill;  // what the record carries beyond BaseEvent
  // A function and not ready bytes, so it runs inside the test. The DocRequestDrawAck case needs
  // that, as it reads the current backing scale.
  std::function<Bytes()> section;              // the class section, written out by hand
  // When this is empty, the received PDU must serialise to the same bytes again. Otherwise the
  // test compares the ids it read, since an id list alone gives the receiver no object to write
  // from.
  std::vector<uint32_t> read_ids = {};         // the ids a receiver reads from an object's list
};

// The objects and pages the records point to, alive for the whole test program.
CAnnoObj* WireObject() {
  // A static inside the function is created at its first use. Events carry plain pointers, and
  // this reference keeps the object alive behind them.
  static const CAnnoRefPtr<CTestObj> object = MakeObj(kSender, 0x42);
  return object.Get();
}

CAnnoObj* WireGroup() {
  // CAnnoObjs is itself a CAnnoObj, so a record's single object pointer can carry a whole group.
  // Its PDU then lists the ids of the members, 0x51 and 0x52.
  static const CAnnoRefPtr<CAnnoObjs> group = [] {
    auto made = MakeAnnoRef<CAnnoObjs>();
    made->AddObj(MakeObj(kSender, 0x51).Get());
    made->AddObj(MakeObj(kSender, 0x52).Get());
    return made;
  }();
  return group.Get();
}

CAnnoPage* WirePage() {
  static const CAnnoRefPtr<CAnnoPage> page = MakePage(kPage, L"Page one");
  return page.Get();
}

// Two pages, the second without a name.
CAnnoPage* WirePages() {
  // CAnnoPages derives from CAnnoPage, which lets the record's page pointer hold either one page,
  // as for AddPage, or a list, as for SyncPage.
  static const CAnnoRefPtr<CAnnoPages> pages = [] {
    auto made = MakeAnnoRef<CAnnoPages>();
    made->Append(MakePage(0x0411, L"Ab").Get());
    made->Append(MakePage(0x0412, L"").Get());
    return made;
  }();
  return pages.Get();
}

class PduWireTest : public ::testing::TestWithParam<tagWireCase> {};

TEST_P(PduWireTest, WritesTheHandWrittenBytesAndReadsThemBackIdentically) {
  const tagWireCase& wire = GetParam();
  tagAnnoDocEvent event = BaseEvent();
  // Calling an empty std::function throws, hence the check.
  if (wire.fill) wire.fill(event);
  std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(wire.kind, event);
  ASSERT_NE(pdu, nullptr);
  EXPECT_EQ(pdu->Sender(), kSender);

  // The base section is rebuilt from the PDU itself because sequence and time change from run to
  // run. Only the class section is independent of the code under test.
  const Bytes expected = Concat({BaseOf(*pdu), wire.section()});
  EXPECT_EQ(EncodingOf(*pdu), expected);
  EXPECT_EQ(Reserialized(*pdu), expected) << "serialising twice gives the same bytes";

  std::unique_ptr<CAnnoPdu> received = Receive(expected);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->Type(), pdu->Type());
  // Sequence and time are the sender's, taken from the bytes. The receiver gives the PDU no id of
  // its own, as the unset id below shows.
  EXPECT_EQ(received->Sequence(), pdu->Sequence());
  EXPECT_EQ(received->Time(), pdu->Time());
  EXPECT_EQ(received->GetPduId(), CAnnoPduId::kUnsetPduId);
  if (wire.read_ids.empty()) {
    EXPECT_EQ(Reserialized(*received), expected);
  } else {
    // A received id-list PDU holds the ids it read and no object.
    tagAnnoPduData data;
    received->FillPduData(data);
    EXPECT_EQ(data.object_ids, wire.read_ids);
  }
}

// A class section starts with a 16-bit header length and a 32-bit section length, then come the
// fixed fields and the payload. Document and page id make a header of 6 + 8 = 14. Payloads begin
// with a 32-bit count, which is written even when it is 0; the PDUs without a payload, such as
// RemovePage, end after the header.
const tagWireCase kWireCases[] = {
    {"DocRequestDraw", AnnoDocEventKind::kDocRequestDraw,
     [](tagAnnoDocEvent& e) { e.user_name = L"Ann"; },
     [] { return Section(U32s({kDoc, 430}), WireString(u"Ann")); }},
    {"DocRequestDrawAck", AnnoDocEventKind::kDocRequestDrawAck,
     [](tagAnnoDocEvent& e) {
       // The target user comes first in the fixed fields, ahead of the document id. The backing
       // scale closes them as a float, and the name follows as payload.
       e.target_user_id = 0x55;
       e.reply_state = 2;
       e.user_name = L"Bo";
     },
     [] {
       return Section(Concat({U32s({0x55, kDoc, 430, 2}),
                              FloatBytes(GetDpiScale().BackingScale())}),
                      WireString(u"Bo"));
     }},
    {"AddPageWithPage", AnnoDocEventKind::kAddPage,
     [](tagAnnoDocEvent& e) { e.page = WirePage(); },
     [] { return Section(U32s({kDoc, kPage}), WireString(u"Page one")); }},
    {"AddPageWithoutPage", AnnoDocEventKind::kAddPage, nullptr,
     [] { return Section(U32s({kDoc, kPage}), U32s({0})); }},
    {"RemovePage", AnnoDocEventKind::kRemovePage, nullptr,
     [] { return Section(U32s({kDoc, kPage})); }},
    {"RestorePage", AnnoDocEventKind::kRestorePage, nullptr,
     [] { return Section(U32s({kDoc, kPage})); }},
    {"SwitchWhiteboard", AnnoDocEventKind::kSwitchWhiteboard, nullptr,
     [] { return Section(U32s({kDoc, kPage})); }},
    {"SyncPageWithList", AnnoDocEventKind::kSyncPage,
     [](tagAnnoDocEvent& e) { e.page = WirePages(); },
     [] {
       // After the count, each page is written as its id, one zero byte and its name. The unnamed
       // page still writes a name count of 0, so the entries can be read one after the other.
       return Section(U32s({kDoc, kPage}),
                      Concat({U32s({2, 0x0411}), {0}, WireString(u"Ab"), U32s({0x0412}), {0},
                              WireString(u"")}));
     }},
    {"SyncPageWithoutList", AnnoDocEventKind::kSyncPage, nullptr,
     [] { return Section(U32s({kDoc, kPage}), U32s({0})); }},
    {"AddObjWithoutObject", AnnoDocEventKind::kAddObj, nullptr,
     [] { return Section(U32s({kDoc, kPage})); }},
    {"RemoveObjOfOneObject", AnnoDocEventKind::kRemoveObj,
     [](tagAnnoDocEvent& e) { e.object = WireObject(); },
     [] { return Section(U32s({kDoc, kPage}), U32s({1, 0x42})); }, {0x42}},
    {"RestoreObjOfAGroup", AnnoDocEventKind::kRestoreObj,
     [](tagAnnoDocEvent& e) { e.object = WireGroup(); },
     [] { return Section(U32s({kDoc, kPage}), U32s({2, 0x51, 0x52})); }, {0x51, 0x52}},
    // Without an object the list is empty, whatever ids the record names.
    {"RemoveUserObjWithIdsButNoObject", AnnoDocEventKind::kRemoveUserObj,
     [](tagAnnoDocEvent& e) { e.object_ids = {7, 8, 9}; },
     [] { return Section(U32s({kDoc, kPage}), U32s({0})); }},
    {"RemoveArrowWithIdsButNoObject", AnnoDocEventKind::kRemoveArrow,
     [](tagAnnoDocEvent& e) { e.object_ids = {0x42}; },
     [] { return Section(U32s({kDoc, kPage}), U32s({0})); }},
    {"AddObjAckWithoutObject", AnnoDocEventKind::kAddObjAck,
     [](tagAnnoDocEvent& e) {
       e.ack_time = 7;
       e.object_ids = {0x42};
     },
     [] { return Section(Concat({U32s({kDoc, kPage, 7}), {10}}), U32s({0})); }},
    {"RemoveAllObjWithNothing", AnnoDocEventKind::kRemoveAllObj, nullptr,
     [] { return Section(U32s({kDoc, kPage}), U32s({0})); }},
    {"RemoveArrowOfOneArrow", AnnoDocEventKind::kRemoveArrow,
     [](tagAnnoDocEvent& e) { e.object = WireObject(); },
     [] { return Section(U32s({kDoc, kPage}), U32s({1, 0x42})); }, {0x42}},
    {"AddObjAck", AnnoDocEventKind::kAddObjAck,
     [](tagAnnoDocEvent& e) {
       // Four different byte values, so a wrong byte order would show in the comparison.
       e.ack_time = 0x01020304;
       e.object = WireObject();
     },
     [] {
       // The acknowledged time is the third word and a single byte follows it, so this header is 6
       // + 12 + 1 = 19 bytes, without padding.
       return Section(Concat({U32s({kDoc, kPage, 0x01020304}), {10}}), U32s({1, 0x42}));
     },
     {0x42}},
    {"AddArrowWithoutObject", AnnoDocEventKind::kAddArrow, nullptr,
     [] { return Section(U32s({kDoc, kPage})); }},
};

// The case name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each name to be unique.
INSTANTIATE_TEST_SUITE_P(Families, PduWireTest, ::testing::ValuesIn(kWireCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Base section -----------------------------------------------------------------------------

TEST(PduBaseTest, LocalPdusTakeSuccessiveSequencesAndReceivedOnesStartUnknown) {
  CAnnoPduRemovePage first;
  CAnnoPduRemovePage second;
  // Compared with each other and not with fixed numbers, since PDUs made by other tests in the
  // same program draw on sequences too.
  EXPECT_EQ(second.Sequence(), first.Sequence() + 1);
  EXPECT_EQ(first.GetPduId(), first.Sequence());
  // No sender is known until SetSender is called or an event supplies one.
  EXPECT_EQ(first.Sender(), kAnnoPduUnknown);

  CAnnoPduRemovePage received(AnnoPduOrigin::kReceived);
  EXPECT_EQ(received.GetPduId(), CAnnoPduId::kUnsetPduId);
  EXPECT_EQ(received.Type(), kAnnoPduUnknown);
  EXPECT_EQ(received.Sequence(), kAnnoPduUnknown);
  EXPECT_EQ(received.Time(), 0u);
  // Made after the received PDU. Its sequence follows directly on the second one's, so the
  // received PDU left no gap.
  CAnnoPduRemovePage third;
  EXPECT_EQ(third.Sequence(), second.Sequence() + 1) << "received PDUs take no sequence";
}

TEST(PduBaseTest, LongerHeadersAreSkippedAndShorterOnesLeaveFieldsUnread) {
  // A newer peer: base header 30 (8 unknown bytes), class header 18 (4 unknown bytes).
  Bytes newer_base;
  // 30 is made up of 6 bytes for the two lengths, 16 for the four known words and 8 for the two
  // unknown ones.
  AppendLE(newer_base, uint16_t{30});
  AppendLE(newer_base, uint32_t{30});
  newer_base = Concat({newer_base, U32s({kAnnoPduRemovePage, 5, kSender, 77, 0xAAAA, 0xBBBB})});
  Bytes newer_page;
  // 18 is made up of 6 for the lengths, 8 for document and page id and 4 for the unknown word.
  AppendLE(newer_page, uint16_t{18});
  AppendLE(newer_page, uint32_t{18});
  newer_page = Concat({newer_page, U32s({kDoc, kPage, 0xCCCC})});
  std::unique_ptr<CAnnoPdu> newer = Receive(Concat({newer_base, newer_page}));
  ASSERT_NE(newer, nullptr);
  tagAnnoPduData data;
  newer->FillPduData(data);
  EXPECT_EQ(data.user_id, kSender);
  EXPECT_EQ(data.time_stamp, 77u);
  // Correct only if the reader moved on by the header length given in the bytes. Going by the 22
  // bytes it knows, it would have taken 0xAAAA and 0xBBBB for the start of the class section.
  EXPECT_EQ(data.doc_id, kDoc);
  EXPECT_EQ(data.page_id, kPage);

  // An older peer's class header without the page id: it stays unset.
  Bytes older_page;
  // 6 bytes of lengths and 4 for the document id. The section ends there, so no bytes are left for
  // a page id.
  AppendLE(older_page, uint16_t{10});
  AppendLE(older_page, uint32_t{10});
  older_page = Concat({older_page, U32s({kDoc})});
  std::unique_ptr<CAnnoPdu> older =
      Receive(Concat({BaseSection(kAnnoPduRemovePage, 5, kSender, 77), older_page}));
  ASSERT_NE(older, nullptr);
  tagAnnoPduData older_data;
  older->FillPduData(older_data);
  EXPECT_EQ(older_data.doc_id, kDoc);
  EXPECT_EQ(older_data.page_id, kAnnoDocNoPage);
}

TEST(PduBaseTest, AShortClassHeaderStillCarriesItsFixedFieldsAndPayload) {
  // The class header says 6 (the lengths alone); document id, page id and the id list follow.
  Bytes short_header;
  AppendLE(short_header, uint16_t{6});
  // 6 for the lengths, 8 for document and page id, 8 for the count and one id: 22 bytes. The
  // section length covers the fixed fields although the header length leaves them out, which sets
  // this case apart from the older peer's section above, whose 10 bytes end after the document id.
  AppendLE(short_header, uint32_t{6 + 8 + 8});
  short_header = Concat({short_header, U32s({kDoc, kPage, 1, 0x42})});
  std::unique_ptr<CAnnoPdu> pdu =
      Receive(Concat({BaseSection(kAnnoPduRemoveObj, 5, kSender, 77), short_header}));
  ASSERT_NE(pdu, nullptr);
  tagAnnoPduData data;
  pdu->FillPduData(data);
  EXPECT_EQ(data.doc_id, kDoc);
  EXPECT_EQ(data.page_id, kPage);
  EXPECT_EQ(data.object_ids, std::vector<uint32_t>{0x42});
}

TEST(PduBaseTest, ToolInputCarriesItsRecordInA42ByteHeader) {
  // Built directly and encoded by hand, because no event kind makes this PDU.
  CAnnoPduToolInput pdu;
  pdu.SetSender(kSender);
  pdu.SetInput({kDoc, kPage, 3, 4, 0x201, 0x0001000200030004ull, 0x0102030405060708ull});
  ASSERT_EQ(pdu.Encode(), 0u);
  Bytes fixed = U32s({kDoc, kPage, 3, 4, 0x201});
  AppendLE(fixed, uint64_t{0x0001000200030004ull});
  AppendLE(fixed, uint64_t{0x0102030405060708ull});
  const Bytes expected = Concat({BaseOf(pdu), Section(fixed)});
  ASSERT_EQ(EncodingOf(pdu), expected);
  // The base section takes 22 bytes, so index 22 is the low byte of the class header's length. 42
  // is 6 for the lengths, 20 for five 32-bit words and 16 for two 64-bit ones.
  EXPECT_EQ(expected[22], 42u);
  std::unique_ptr<CAnnoPdu> received = Receive(expected);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(Reserialized(*received), expected);
  auto* input = dynamic_cast<CAnnoPduToolInput*>(received.get());
  ASSERT_NE(input, nullptr);
  // The last field of the record: it comes back right only if those before it were read with their
  // proper widths.
  EXPECT_EQ(input->Input().second_param, 0x0102030405060708ull);
}

// ---- Broken bytes -----------------------------------------------------------------------------

// Every prefix of a good encoding is refused, never read past.
TEST(PduParseErrorTest, EveryTruncationIsRefused) {
  // One record with a name, pages and a group serves all four kinds; each PDU writes the parts it
  // has fields for.
  tagAnnoDocEvent event = BaseEvent();
  event.user_name = L"Name";
  event.page = WirePages();
  event.object = WireGroup();
  for (const AnnoDocEventKind kind :
       {AnnoDocEventKind::kDocRequestDrawAck, AnnoDocEventKind::kSyncPage,
        AnnoDocEventKind::kRemoveObj, AnnoDocEventKind::kAddObjAck}) {
    std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(kind, event);
    ASSERT_NE(pdu, nullptr);
    const Bytes whole = EncodingOf(*pdu);
    // The whole encoding must be accepted first. Otherwise the refusals below could have another
    // cause than the cut.
    ASSERT_NE(Receive(whole), nullptr);
    for (size_t n = 0; n < whole.size(); ++n) {
      // A copy of exactly n bytes, so a reader that ran on would leave the buffer instead of
      // finding the rest of the good encoding behind it.
      const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(Receive(prefix), nullptr) << pdu->Name() << " cut to " << n << " bytes";
    }
  }
}

struct tagBrokenCase {
  const char* name;
  Bytes bytes;
};

class PduBrokenBytesTest : public ::testing::TestWithParam<tagBrokenCase> {};

TEST_P(PduBrokenBytesTest, IsAParseError) { EXPECT_EQ(Receive(GetParam().bytes), nullptr); }

// The header length stays at the true 14 while the section length is whatever the caller claims,
// so a case can state more or less than is there.
Bytes PageSectionWithLength(uint32_t section_length, const Bytes& payload) {
  Bytes bytes;
  AppendLE(bytes, uint16_t{14});
  AppendLE(bytes, section_length);
  return Concat({bytes, U32s({kDoc, kPage}), payload});
}

// Each case breaks a length or a count, leaves out a part or uses an unknown type. A header length
// of 4 is less than the 6 bytes of the two length fields themselves. IdsPastTheSectionEnd claims
// 18 bytes, which is 14 for the header and 4 for the count of 2, so ids 5 and 6 lie outside.
// PageEntryCutShort announces three units for a name and supplies the two bytes of one.
const tagBrokenCase kBrokenCases[] = {
    {"BaseSectionPastTheData",
     Concat({Section(U32s({kAnnoPduRemovePage, 1, kSender})), U32s({0})})},
    {"BaseHeaderBelowTheLengthFields",
     Concat({Bytes{4, 0, 22, 0, 0, 0}, U32s({kAnnoPduRemovePage, 1, kSender, 2})})},
    {"ClassSectionPastTheData",
     Concat({BaseSection(kAnnoPduRemovePage, 1, kSender, 2), PageSectionWithLength(40, {})})},
    {"UnknownType", Concat({BaseSection(0x3006, 1, kSender, 2), Section(U32s({kDoc, kPage}))})},
    {"NameLongerThanTheSection",
     Concat({BaseSection(kAnnoPduAddPage, 1, kSender, 2),
             Section(U32s({kDoc, kPage}), Concat({U32s({1000}), WireString(u"x")}))})},
    {"NameCountMissing",
     Concat({BaseSection(kAnnoPduDocRequestDraw, 1, kSender, 2), Section(U32s({kDoc, 430}))})},
    {"IdCountBeyondTheSection",
     Concat({BaseSection(kAnnoPduRemoveObj, 1, kSender, 2),
             Section(U32s({kDoc, kPage}), U32s({0xFFFFFFFF, 1, 2}))})},
    // The ids lie in the data, but past this section's end.
    {"IdsPastTheSectionEnd",
     Concat({BaseSection(kAnnoPduRemoveObj, 1, kSender, 2),
             PageSectionWithLength(18, U32s({2})), U32s({5, 6})})},
    {"PageCountBeyondTheSection",
     Concat({BaseSection(kAnnoPduSyncPage, 1, kSender, 2),
             Section(U32s({kDoc, kPage}), U32s({0x10000000, 1}))})},
    {"PageEntryCutShort",
     Concat({BaseSection(kAnnoPduSyncPage, 1, kSender, 2),
             Section(U32s({kDoc, kPage}), Concat({U32s({1, 0x0411}), {0}, U32s({3}), {'a', 0}}))})},
    {"NoClassSection", BaseSection(kAnnoPduRemovePage, 1, kSender, 2)},
};

INSTANTIATE_TEST_SUITE_P(Cases, PduBrokenBytesTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PduParseErrorTest, BytesOfAnotherTypeAreRefusedByAClass) {
  std::unique_ptr<CAnnoPdu> remove =
      CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kRemovePage, BaseEvent());
  ASSERT_NE(remove, nullptr);
  // Remove and restore share the same layout, document id and page id, so only the type word in
  // the base section can tell them apart.
  CAnnoPduRestorePage restore(AnnoPduOrigin::kReceived);
  const Bytes bytes = EncodingOf(*remove);
  // Storing the bytes succeeds, because the type isn't compared at this point. The mismatch comes
  // out in Decode.
  ASSERT_EQ(restore.SetEncoding(bytes.data(), bytes.size()), 0u);
  EXPECT_NE(restore.Decode(), 0u);
}

// ---- Size cap ---------------------------------------------------------------------------------

TEST(PduSizeCapTest, EncodingsUpTo65536BytesGoOutAndLongerOnesAreDropped) {
  tagAnnoDocEvent event = BaseEvent();
  // AddPage: 22 + 14 + 4 + 2 per unit.
  auto page = MakePage(kPage, std::wstring(32748, L'n'));
  // The event holds a plain pointer to the page, so the new name set further down reaches the next
  // PDU without touching the event.
  event.page = page.Get();
  std::unique_ptr<CAnnoPdu> at_cap =
      CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddPage, event);
  ASSERT_NE(at_cap, nullptr);
  // 22 + 14 + 4 + 2 * 32748 = 65536, which is still allowed.
  EXPECT_EQ(at_cap->Encoding().Length(), 65536u);
  page->SetName(std::wstring(32749, L'n'));
  // One more unit makes 65538 bytes, and the factory returns null instead of a PDU.
  EXPECT_EQ(CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddPage, event), nullptr);

  // AddObjAck: 22 + 19 + 4 + 4 per id; 16373 ids make 65537 bytes.
  std::vector<uint32_t> ids(16373);
  // Gives each object in the group its own id, from 0 to 16372.
  for (uint32_t index = 0; index < ids.size(); ++index) ids[index] = index;
  const CAnnoRefPtr<CAnnoObjs> over = GroupOfIds(kSender, ids);
  // 16372 ids make 45 + 65488 = 65533 bytes. With 45 fixed bytes and 4 per id this layout can't
  // reach 65536 exactly, so this is the longest list that fits.
  ids.pop_back();
  const CAnnoRefPtr<CAnnoObjs> at = GroupOfIds(kSender, ids);
  tagAnnoDocEvent ack = BaseEvent();
  ack.object = at.Get();
  EXPECT_NE(CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddObjAck, ack), nullptr);
  ack.object = over.Get();
  EXPECT_EQ(CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddObjAck, ack), nullptr);
}

TEST(PduSizeCapTest, ReceivedBytesOverTheCapAreRefused) {
  Bytes bytes = Concat({BaseSection(kAnnoPduRemovePage, 1, kSender, 2),
                        Section(U32s({kDoc, kPage}))});
  bytes.resize(65537, 0);  // trailing bytes a reader would skip
  EXPECT_EQ(Receive(bytes), nullptr);
  CAnnoPduRemovePage pdu(AnnoPduOrigin::kReceived);
  // The limit is applied when the bytes are stored, before anything is decoded.
  EXPECT_NE(pdu.SetEncoding(bytes.data(), bytes.size()), 0u);
  bytes.resize(65536);
  // The PDU itself takes 22 + 14 = 36 bytes and the rest is zeros. At the limit it is accepted, so
  // the refusal above came from the size and not from the trailing bytes.
  EXPECT_NE(Receive(bytes), nullptr);
}

// ---- Failed writes ----------------------------------------------------------------------------

// An object whose own serialisation cannot be written.
class CUnwritableObj final : public CAnnoObj {
 public:
  CUnwritableObj() : CAnnoObj(AnnoObjKind::kPen) {}
  // The object deletes itself here, so it has to be created on the heap, as MakeAnnoRef does for
  // the test below.
  void Destroy() override { delete this; }
  uint32_t Draw(CAnnoDeviceContext* /*dc*/) override { return 0; }
  uint32_t UpdateBounds() override { return 0; }
  uint32_t UpdateGeometry() override { return 0; }
  // Both ways of writing fail: the full form that AddObj and ChangeArrow embed, and the id form
  // that goes into the list of RemoveObj.
  uint32_t Serialize(CAnnoBuf& /*stream*/) const override { return 1; }
  uint32_t SerializeId(CAnnoBuf& /*stream*/) const override { return 1; }
};

TEST(PduWriteFailureTest, SerializeFailsWhenTheStreamCannotGrow) {
  tagAnnoDocEvent event = BaseEvent();
  event.user_name = L"Ann";
  event.page = WirePages();
  event.object = WireObject();
  // Runs through all numbers from 0 to 30. Those that make no PDU are skipped by the null check.
  for (uint32_t kind = 0; kind <= 30; ++kind) {
    std::unique_ptr<CAnnoPdu> pdu =
        CAnnoPduFactory::CreateForEvent(static_cast<AnnoDocEventKind>(kind), event);
    if (!pdu) continue;
    CAnnoBuf full;
    full.SetPosition(kMaxBoundedCopy);  // any write would pass the largest stream
    // The factory has already encoded this PDU successfully, so the failure comes from the full
    // stream and not from the contents.
    EXPECT_NE(pdu->Serialize(full), 0u) << pdu->Name();
  }
}

TEST(PduWriteFailureTest, AnObjectThatCannotBeWrittenMakesNoPdu) {
  auto object = MakeAnnoRef<CUnwritableObj>();
  tagAnnoDocEvent event = BaseEvent();
  event.object = object.Get();
  // A failed encoding leads to no PDU at all, so a half-written one can't be sent.
  EXPECT_EQ(CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddObj, event), nullptr);
  EXPECT_EQ(CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kRemoveObj, event), nullptr);
  EXPECT_EQ(CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kChangeArrow, event), nullptr);
}

// ---- Received objects and arrows --------------------------------------------------------------

class PduObjectTest : public ::testing::Test {
 protected:
  // Gives each test a document for the local user, watched by the owner view that received PDUs
  // are handed. The test makers stand ready to build the embedded objects.
  PduObjectTest() : doc(kLocalUser, 0, 1, 0), makers(kTestMakers) {
    doc.AddObserver(&owner);
    EXPECT_EQ(doc.Init(), 0u);
    owner.document = &doc;
    // Init may already have reported events. Clearing them lets a test count from zero what its
    // own PDUs cause.
    owner.kinds.clear();
    owner.events.clear();
  }
  // The owner is detached while both it and the document still exist; the members are destroyed
  // after this body has run.
  ~PduObjectTest() override { doc.RemoveObserver(&owner); }

  // A stroke with a transform, a line and a fill, as another participant drew it.
  static CAnnoRefPtr<CTestObj> Stroke(uint32_t id) {
    // Made in the other user's name, so the object belongs to a participant who isn't the local
    // one.
    CAnnoRefPtr<CTestObj> object = MakeObj(kOtherUser, id);
    auto transform = MakeAnnoRef<CAnnoTransform>();
    transform->SetMatrix({2.0f, 0.0f, 0.0f, 3.0f, 40.0f, 50.0f});
    object->SetTransform(transform.Get());
    object->SetLineFormat(MakeLine(5, 0x00112233, 0.5f).Get());
    object->SetFillFormat(MakeFill(0x00445566, 0.25f).Get());
    return object;
  }

  // Plays the remote sender: builds the event, lets the factory encode it and returns the bytes
  // for Receive. A null object gives a PDU without a payload.
  Bytes SentBy(AnnoDocEventKind kind, CAnnoObj* object, uint32_t sender = kOtherUser) {
    tagAnnoDocEvent event;
    event.user_id = sender;
    event.doc_id = kDoc;
    // The document's own current page, so that the page a PDU names exists when the document
    // handles it.
    event.page_id = doc.CurrentPageId();
    event.object = object;
    std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(kind, event);
    // An ASSERT can't be used in a function that returns a value, so the test goes on after a
    // failure here and the lines below have to cope with null.
    EXPECT_NE(pdu, nullptr);
    // Holds the time of the latest call only; a second call overwrites it.
    sent_time = pdu ? pdu->Time() : 0;
    return pdu ? EncodingOf(*pdu) : Bytes{};
  }

  CPduOwnerView owner;
  CAnnoDoc doc;
  CScopedPduMakers makers;
  uint32_t sent_time = 0;
};

TEST_F(PduObjectTest, AReceivedAddObjRebuildsTheObjectAndTheDocumentTakesIt) {
  CAnnoRefPtr<CTestObj> sent = Stroke(0x77);
  const Bytes bytes = SentBy(AnnoDocEventKind::kAddObj, sent.Get());
  std::unique_ptr<CAnnoPdu> received = Receive(bytes, &owner);
  ASSERT_NE(received, nullptr);
  // Unlike a received id list, an AddObj holds the rebuilt object and can therefore be written
  // again byte for byte.
  EXPECT_EQ(Reserialized(*received), bytes);

  tagAnnoPduData data;
  received->FillPduData(data);
  ASSERT_NE(data.object, nullptr);
  EXPECT_EQ(data.object->Kind(), AnnoObjKind::kPen);
  EXPECT_EQ(data.object->GetObjId(), 0x77u);
  EXPECT_EQ(data.object->FormatMask(), sent->FormatMask());
  EXPECT_EQ(data.object->LineFormat()->Record().color_line.width, 5u);
  EXPECT_EQ(data.object->FillFormat()->Record().color_fill.color, 0x00445566u);
  EXPECT_FLOAT_EQ(data.object->Transform()->Matrix().tx, 40.0f);
  // Compares the complete serialised form, which also covers parts the single checks above don't
  // mention.
  EXPECT_EQ(Serialized(*data.object), Serialized(*sent));
  EXPECT_EQ(data.user_id, kOtherUser);
  EXPECT_EQ(data.time_stamp, sent_time);
  EXPECT_EQ(data.page_id, doc.CurrentPageId());

  uint8_t handled = 0;
  EXPECT_EQ(doc.HandleObjPdu(kAnnoPduAddObj, &data, handled), 0u);
  EXPECT_EQ(handled, 1u);
  // The page finds the object under its id combined with its author, so 0x77 alone wouldn't be the
  // key to look for.
  EXPECT_NE(doc.CurrentPage()->Objects()->FindObj(kOtherUser, AnnoObjIdWithAuthor(0x77, kOtherUser)),
            nullptr);

  // The document's acknowledgement goes out as an AddObjAck carrying the AddObj's time stamp.
  ASSERT_EQ(owner.kinds.size(), 1u);
  ASSERT_EQ(owner.kinds[0], AnnoDocEventKind::kAddObjAck);
  std::unique_ptr<CAnnoPdu> ack =
      CAnnoPduFactory::CreateForEvent(owner.kinds[0], owner.events[0]);
  ASSERT_NE(ack, nullptr);
  // No owner is passed: the acknowledgement carries ids only, so there is no object to build.
  std::unique_ptr<CAnnoPdu> ack_received = Receive(EncodingOf(*ack));
  ASSERT_NE(ack_received, nullptr);
  tagAnnoPduData ack_data;
  ack_received->FillPduData(ack_data);
  // The time stamp has made the full round: from the AddObj into the document's event, from there
  // into the acknowledgement and back to the reader. That lets the sender match the answer to its
  // PDU.
  EXPECT_EQ(ack_data.time_stamp, sent_time);
  EXPECT_EQ(ack_data.value, CAnnoPduAddObjAck::kAckCode);
  EXPECT_EQ(ack_data.user_id, kLocalUser);
  EXPECT_EQ(ack_data.object_ids.size(), 1u);
}

TEST_F(PduObjectTest, AnAddObjWithoutOwnerOrPayloadHoldsNoObject) {
  CAnnoRefPtr<CTestObj> sent = Stroke(0x78);
  std::unique_ptr<CAnnoPdu> no_owner = Receive(SentBy(AnnoDocEventKind::kAddObj, sent.Get()));
  ASSERT_NE(no_owner, nullptr);
  std::unique_ptr<CAnnoPdu> no_payload = Receive(SentBy(AnnoDocEventKind::kAddObj, nullptr), &owner);
  ASSERT_NE(no_payload, nullptr);
  // Both PDUs were accepted. Neither a null owner nor an absent object section is a parse error;
  // they only leave the object null.
  for (const CAnnoPdu* pdu : {no_owner.get(), no_payload.get()}) {
    tagAnnoPduData data;
    pdu->FillPduData(data);
    EXPECT_EQ(data.object, nullptr);
  }
}

// An object that cannot be made leaves the PDU without one; the document then refuses the
// AddObj (logged) and adds nothing.
TEST_F(PduObjectTest, AnObjectNoClassMakesLeavesThePduWithoutObjectForTheDocument) {
  // The group kind is one the test makers build nothing for, although the bytes themselves are
  // well formed.
  CAnnoRefPtr<CTestObj> group_kind = MakeObj(kOtherUser, 0x79, AnnoObjKind::kGroup);
  CAnnoRefPtr<CTestObj> pen = Stroke(0x7A);
  const Bytes group_bytes = SentBy(AnnoDocEventKind::kAddObj, group_kind.Get());
  const Bytes pen_bytes = SentBy(AnnoDocEventKind::kAddObj, pen.Get());
  std::unique_ptr<CAnnoPdu> unknown_kind = Receive(group_bytes, &owner);
  std::unique_ptr<CAnnoPdu> no_classes;
  {
    const tagAnnoPduObjMakers none{nullptr, nullptr};
    // Lives only to the end of this block, so the empty makers are in force while these bytes are
    // received. The bytes were written beforehand.
    CScopedPduMakers without(none);
    no_classes = Receive(pen_bytes, &owner);
  }
  const size_t objects_before = doc.CurrentPage()->Objects()->EntryCount();
  for (const CAnnoPdu* pdu : {unknown_kind.get(), no_classes.get()}) {
    ASSERT_NE(pdu, nullptr);
    tagAnnoPduData data;
    pdu->FillPduData(data);
    EXPECT_EQ(data.object, nullptr);
    EXPECT_EQ(data.user_id, kOtherUser);
    uint8_t handled = 0;
    // The result 1 reports the refusal, while handled is set all the same: the document recognised
    // the type as its own and nobody else needs to look at the PDU.
    EXPECT_EQ(doc.HandleObjPdu(kAnnoPduAddObj, &data, handled), 1u);
    EXPECT_EQ(handled, 1u);
  }
  EXPECT_EQ(doc.CurrentPage()->Objects()->EntryCount(), objects_before);
  EXPECT_TRUE(owner.kinds.empty()) << "nothing is acknowledged";
}

TEST_F(PduObjectTest, ABrokenEmbeddedObjectIsAParseError) {
  CAnnoRefPtr<CTestObj> sent = Stroke(0x7B);
  Bytes bytes = SentBy(AnnoDocEventKind::kAddObj, sent.Get());
  // The object section claims more bytes than the PDU section holds.
  const size_t object_start = 22 + 14;
  // The size of the whole PDU. The object starts at byte 36, so this length is always more than
  // what remains from there.
  const uint32_t too_long = static_cast<uint32_t>(bytes.size());
  // Adding 2 steps over the object's 16-bit header length to its 32-bit section length.
  std::memcpy(&bytes[object_start + 2], &too_long, sizeof(too_long));
  EXPECT_EQ(Receive(bytes, &owner), nullptr);
}

TEST_F(PduObjectTest, ArrowsFromOneSenderUpdateOneArrowAndTheFirstCreatesIt) {
  auto sent = MakeAnnoRef<CTestArrow>();
  sent->SetObjId(0x90);
  sent->SetLineFormat(MakeLine(3, 0x00ABCDEF, 1.0f).Get());
  std::unique_ptr<CAnnoPdu> first =
      Receive(SentBy(AnnoDocEventKind::kChangeArrow, sent.Get()), &owner);
  ASSERT_NE(first, nullptr);
  // The document hasn't been given the PDU yet. Decoding it with the owner is enough to create the
  // sender's arrow in the arrow factory.
  CAnnoObj* arrow = doc.ArrowFactory().FindArrow(kOtherUser);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(static_cast<CAnnoPduObj*>(first.get())->Object(), arrow);

  sent->SetLineFormat(MakeLine(9, 0x00ABCDEF, 1.0f).Get());
  std::unique_ptr<CAnnoPdu> second =
      Receive(SentBy(AnnoDocEventKind::kChangeArrow, sent.Get()), &owner);
  ASSERT_NE(second, nullptr);
  // The second PDU refers to the arrow that already exists. Since arrows are found by sender, its
  // new width of 9 replaces the 3 in place.
  EXPECT_EQ(static_cast<CAnnoPduObj*>(second.get())->Object(), arrow);
  EXPECT_EQ(arrow->LineFormat()->Record().color_line.width, 9u);
  EXPECT_EQ(doc.ArrowFactory().Count(), 1u);
}

TEST_F(PduObjectTest, AFirstArrowPduWhoseArrowCannotBeMadeGoesOnWithoutObject) {
  // An ordinary pen object inside an arrow PDU. The PDU is still accepted, but no arrow is created
  // for its sender.
  CAnnoRefPtr<CTestObj> pen = Stroke(0x91);
  std::unique_ptr<CAnnoPdu> not_an_arrow =
      Receive(SentBy(AnnoDocEventKind::kAddArrow, pen.Get()), &owner);
  EXPECT_EQ(doc.ArrowFactory().FindArrow(kOtherUser), nullptr);
  // Keeps the maker for ordinary objects and drops the one for arrows, so only making the arrow
  // can fail.
  const tagAnnoPduObjMakers no_arrows{&MakeTestObjByKind, nullptr};
  CScopedPduMakers without(no_arrows);
  auto arrow = MakeAnnoRef<CTestArrow>();
  std::unique_ptr<CAnnoPdu> not_made =
      Receive(SentBy(AnnoDocEventKind::kChangeArrow, arrow.Get()), &owner);
  EXPECT_EQ(doc.ArrowFactory().Count(), 0u);
  // Goes in step with the array below: the type at index i belongs to the PDU at index i.
  const uint32_t types[] = {kAnnoPduAddArrow, kAnnoPduChangeArrow};
  const CAnnoPdu* pdus[] = {not_an_arrow.get(), not_made.get()};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_NE(pdus[i], nullptr);
    EXPECT_EQ(static_cast<const CAnnoPduObj*>(pdus[i])->Object(), nullptr);
    tagAnnoPduData data;
    pdus[i]->FillPduData(data);
    uint8_t handled = 0;
    // As with AddObj, the document claims the PDU and refuses it, and the page below ends up
    // without arrows.
    EXPECT_EQ(doc.HandleObjPdu(types[i], &data, handled), 1u);
    EXPECT_EQ(handled, 1u);
  }
  EXPECT_TRUE(doc.CurrentPage()->Arrows()->EntryCount() == 0);
}

// ---- Draw requests through a document ---------------------------------------------------------

TEST_F(PduObjectTest, ADrawRequestIsAnsweredWithPdusTheRequesterCanRead) {
  tagAnnoDocEvent request;
  request.user_id = kOtherUser;
  request.doc_id = kDoc;
  request.user_name = L"Requester";
  // The PDU behind the dereferenced pointer is a temporary that lives until the end of this
  // statement, by which time its bytes have been copied out for Receive.
  std::unique_ptr<CAnnoPdu> asked = Receive(
      EncodingOf(*CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kDocRequestDraw, request)));
  ASSERT_NE(asked, nullptr);
  tagAnnoPduData data;
  asked->FillPduData(data);
  EXPECT_EQ(data.user_id, kOtherUser);
  EXPECT_EQ(data.user_name, L"Requester");
  uint8_t handled = 0;
  // Has to be set before the request is handled, because the reply is recorded during that call
  // and carries this name.
  doc.SetLocalUserName(L"Presenter");
  EXPECT_EQ(doc.HandleDrawPdu(kAnnoPduDocRequestDraw, &data, handled), 0u);

  // One request leads to two answers: first the acknowledgement, then the page list.
  ASSERT_EQ(owner.kinds.size(), 2u);
  std::vector<tagAnnoPduData> answers(2);
  for (size_t i = 0; i < 2; ++i) {
    // Turns each recorded event into a PDU and reads it back, so the checks below see what the
    // requester would see and not the document's own record.
    std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(owner.kinds[i], owner.events[i]);
    ASSERT_NE(pdu, nullptr);
    std::unique_ptr<CAnnoPdu> read = Receive(EncodingOf(*pdu));
    ASSERT_NE(read, nullptr);
    read->FillPduData(answers[i]);
  }
  EXPECT_EQ(answers[0].user_id, kLocalUser);
  EXPECT_EQ(answers[0].reply_state, 1u);
  EXPECT_EQ(answers[0].user_name, L"Presenter");
  EXPECT_EQ(answers[0].doc_id, doc.GetDocId());
  // A new document has one page, so the list holds a single entry, and it is the current page.
  ASSERT_EQ(answers[1].page_entries.size(), 1u);
  EXPECT_EQ(answers[1].page_entries[0].page_id, doc.CurrentPageId());
  EXPECT_EQ(answers[1].page_id, doc.CurrentPageId());
}

}  // namespace
}  // namespace anno_test
