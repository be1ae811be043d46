// The loaders from wire records to elements and objects: client and server variants, nested
// values, appends, object records, the refusals of mismatched types and rewritten identities,
// and model-to-bytes-to-model round trips.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "tests/wbsdk/proto/wb_proto_test_support.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_text_state.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::proto {
namespace {

using data::test::WBObjTest;
using namespace data;  // NOLINT: the model's holder names
using IdMap = std::map<uint64_t, std::string>;

// Feeds hand-built records to the loaders and checks the stored holders, return codes, log lines
// and events. Most checks read the element through this helper, which gives null both for a
// missing key and for a holder of another type, so tests that must prove absence ask contains()
// instead. The pointer it returns points into the holder and is good only while that holder lives.
// Client mode is a state of the shared context: a test that needs it enters it before the call
// under test, while the round trip at the end also compares the written bytes.
template <typename V>
const V* Stored(const CWBElement& element, int32_t key) {
  auto it = element.Attributes().find(key);
  if (it == element.Attributes().end()) return nullptr;
  const auto* typed = AttrDataAs<V>(it->second.get());
  return typed != nullptr ? &typed->value : nullptr;
}

// The two loader helpers call their variant directly, whatever the mode of the context; the choice
// by mode has a test of its own. They also leave the load kind at its default, so a test about
// updates passes the kind itself.
class WBDataProtoLoadTest : public WBObjTest {
 protected:
  // An object on the page, of kind 6, as the loaders meet one.
  std::shared_ptr<data::test::PlainObj> Obj(uint64_t id = 0x20) {
    auto obj = Make(id);
    // The kind decides whether an object record may reuse this object, so tests that load over it
    // send kind 6 as well.
    obj->StoreAttribute(WBAttr::kObjType, std::make_shared<WBUint32Attr>(6));
    return obj;
  }
  static bool FlagA(const CWBObj& obj) {
    // Preset to false, so a getter that writes nothing reads as a cleared flag.
    bool flag = false;
    obj.GetLocalFlagA(flag);
    return flag;
  }
  int Client(const std::shared_ptr<CWBElement>& element, const WBDataElement& record) {
    return WBDataProto::LoadWBElementFromArchiveClient(element, &record);
  }
  int Server(const std::shared_ptr<CWBElement>& element, const WBDataElement& record) {
    return WBDataProtoServer::LoadWBElementFromArchive(element, &record);
  }
};

TEST_F(WBDataProtoLoadTest, ClientStoresWhatArrivesAndLearnsTheKey) {
  auto obj = Obj();
  WBDataElement record;
  // None of these four keys is in the built-in table. Each value is stored under the type it
  // arrives with, but of the four only the string teaches the registry its key.
  Add(record, 2000)->set_val_string("hello");
  Add(record, 3000)->set_val_double(2.5);
  Add(record, 3001)->set_val_int32(-3);
  Add(record, 3002)->set_val_int64(-4);
  ASSERT_EQ(Client(obj, record), 0);
  EXPECT_EQ(*Stored<std::string>(*obj, 2000), "hello");
  EXPECT_EQ(WBDataProto::FindKnownAttrDataType(2000), WBAttrDataType::kString_t);
  EXPECT_EQ(*Stored<double>(*obj, 3000), 2.5);
  EXPECT_EQ(*Stored<int32_t>(*obj, 3001), -3);
  EXPECT_EQ(*Stored<int64_t>(*obj, 3002), -4);
  for (int32_t key : {3000, 3001, 3002}) EXPECT_FALSE(WBDataProto::FindKnownAttrDataType(key)) << key;
  // The flag of a fresh object reads true, as the next test shows with a known key, so this load
  // cleared it.
  EXPECT_FALSE(FlagA(*obj));
}

TEST_F(WBDataProtoLoadTest, ClientClearsFlagAForUnexpectedMembersOnly) {
  auto obj = Obj();
  WBDataElement known;
  Add(known, 36)->set_val_float(3.f);
  // Key 36 arrives as the float its table entry asks for, and the flag stays up.
  ASSERT_EQ(Client(obj, known), 0);
  EXPECT_TRUE(FlagA(*obj));
  EXPECT_EQ(*Stored<float>(*obj, 36), 3.f);

  WBDataElement odd;
  // A bytes member has no holder to go into. The load still returns 0; the refusal shows in the
  // cleared flag and in the log, where 8 is the member's number in the oneof.
  Add(odd, 3)->set_val_bytes("b");
  ASSERT_EQ(Client(obj, odd), 0);
  EXPECT_FALSE(FlagA(*obj));
  EXPECT_TRUE(LoggedAt(logger_, 3, "unexpected AttrDataCase: 8 "));
  EXPECT_EQ(Stored<uint32_t>(*obj, 3), nullptr);

  // A page has no flag; the value is still refused.
  WBDataElement for_page;
  Add(for_page, 3)->set_val_uint64(1);
  // Pages go through the same loader as objects, so a refused member must also be harmless on an
  // element that has no flag to clear.
  ASSERT_EQ(Client(page_, for_page), 0);
  EXPECT_FALSE(page_->Attributes().contains(3));
}

TEST_F(WBDataProtoLoadTest, ClientAppendsWithoutRecording) {
  context_.EnterClientMode();
  auto obj = Obj();
  obj->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 2, 3, 4}));
  // Drops whatever storing the vector raised, so the count below covers the load alone.
  doc_->events.clear();
  WBDataElement record;
  Add(record, 35, kAttrAppendToArray)->mutable_val_float_array()->add_val(5);
  // The second value goes into the same attribute. Two values in one attribute make one event with
  // a count of 2, not two events.
  record.mutable_attributes(0)->mutable_val_float_array()->add_val(6);
  // Append works on arrays; for a single float it neither stores a value nor raises an event.
  Add(record, 36, kAttrAppendToArray)->set_val_float(1.f);  // ignored
  ASSERT_EQ(Client(obj, record), 0);
  EXPECT_EQ(*Stored<std::vector<float>>(*obj, 35), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(obj->Attributes().contains(36));
  ASSERT_EQ(DocEvents().size(), 1u);
  EXPECT_EQ(DocEvents()[0]->type_, WBDataEventType::kAppendAttribute);
  EXPECT_EQ(DocEvents()[0]->append_count_, 2u);
  // Loaded changes come from outside and must not become undo records; the setter in the next test
  // records because its last argument asks for it.
  EXPECT_TRUE(doc_->records.empty());
}

TEST_F(WBDataProtoLoadTest, AppendSetterCreatesAMissingVectorAndRecordsWhenAsked) {
  context_.EnterClientMode();
  auto obj = Obj();
  // Key 2001 is not held yet, so the append creates the vector with both values and counts them as
  // appended.
  ASSERT_EQ(obj->AppendUint32sAttr(2001, {7, 8}, true), 0);
  EXPECT_EQ(*Stored<std::vector<uint32_t>>(*obj, 2001), (std::vector<uint32_t>{7, 8}));
  ASSERT_EQ(DocEvents().size(), 1u);
  EXPECT_EQ(DocEvents()[0]->append_count_, 2u);
  EXPECT_EQ(DocEvents()[0]->attr_operation_, static_cast<uint32_t>(AttrOperation::kAttrAppendToArray));
  ASSERT_EQ(doc_->records.size(), 1u);
  // The record has an entry for the key with a null holder, which marks the value as absent before
  // the change. at() would throw if the entry itself were missing.
  EXPECT_EQ(doc_->records[0]->attribute_before.at(2001), nullptr);
  // An entry without a holder, or of another vector type: nothing.
  obj->StoreAttribute(2002, nullptr);
  // The key is present but its holder is null. That differs from a missing key: nothing is created
  // and the call returns 2.
  EXPECT_EQ(obj->AppendUint64sAttr(2002, {1}, false), 2u);
  EXPECT_EQ(obj->AppendFloatsAttr(2001, {1.f}, false), 2u);
  // The refused float append must leave the uint32 vector as it was.
  EXPECT_EQ(*Stored<std::vector<uint32_t>>(*obj, 2001), (std::vector<uint32_t>{7, 8}));
}

TEST_F(WBDataProtoLoadTest, ClientLogsTheCasesItDoesNotApply) {
  auto obj = Obj();
  WBDataElement record;
  // Overwriting with an empty map is logged but still applied, so the key ends up with an empty
  // map.
  Add(record, 52)->mutable_val_mapfixed64_string();
  // A map cannot be appended to: even with an entry in it, key 53 is not created.
  Add(record, 53, kAttrAppendToArray)->mutable_val_mapfixed64_string()->mutable_val_kv()->insert({1, "a"});
  // Appending to an id list is reported in the log as not implemented, while the load as a whole
  // still returns 0.
  Add(record, 7, kAttrAppendToArray)->mutable_val_fixed64_list()->add_val(1);
  ASSERT_EQ(Client(obj, record), 0);
  EXPECT_TRUE(LoggedAt(logger_, 3, "empty AttrDataCase: kValMapfixed64String "));
  ASSERT_NE(Stored<IdMap>(*obj, 52), nullptr);
  EXPECT_TRUE(Stored<IdMap>(*obj, 52)->empty());
  EXPECT_FALSE(obj->Attributes().contains(53));
  EXPECT_TRUE(LoggedAt(logger_, 3, "AttrDataCase::kValFixed64List, AttrOperation::kAttrAppendToArray not implemented."));

  obj->StoreAttribute(7, std::make_shared<WBListUint64Attr>(std::list<uint64_t>{1, 2, 3}));
  WBDataElement front;
  Add(front, 7, kAttrReorderArray)->mutable_val_fixed64_array_reorder()->add_val(1);
  // The ids to move and the direction sit in the same message. Moving 1 to the right end turns 1,
  // 2, 3 into 2, 3, 1.
  front.mutable_attributes(0)->mutable_val_fixed64_array_reorder()->set_move_to_right_most(true);
  ASSERT_EQ(Client(obj, front), 0);
  EXPECT_EQ(*Stored<std::list<uint64_t>>(*obj, 7), (std::list<uint64_t>{2, 3, 1}));

  // This element has no key 7. A reorder works on an existing list and must not create an empty
  // one.
  auto bare = MakeElement(0x77);
  WBDataElement reorder;
  Add(reorder, 7, kAttrReorderArray)->mutable_val_fixed64_array_reorder()->set_move_to_left_most(true);
  ASSERT_EQ(Client(bare, reorder), 0);
  EXPECT_FALSE(bare->Attributes().contains(7));
  EXPECT_TRUE(LoggedAt(logger_, 3, "attr_id: 7 has no list to reorder."));
}

TEST_F(WBDataProtoLoadTest, ServerGoesByTheTableAndLearnsNothing) {
  auto obj = Obj();
  WBDataElement record;
  // A member that does not fit the table's type stores that type's zero, here 0 for a uint32. The
  // client variant refuses such a value and stores nothing.
  Add(record, 19)->set_val_string("six");     // type 4: the zero value
  Add(record, 64)->mutable_val_attribute_array();
  // The server has no use for a key outside the table: it is logged and dropped, where the client
  // would store the string and learn the key.
  Add(record, 2000)->set_val_string("x");
  Add(record, 36)->set_val_float(1.5f);
  Add(record, 52)->set_val_bool(true);         // another member: an empty map
  ASSERT_EQ(Server(obj, record), 0);
  EXPECT_EQ(*Stored<uint32_t>(*obj, 19), 0u);
  EXPECT_FALSE(obj->Attributes().contains(64));
  EXPECT_FALSE(obj->Attributes().contains(2000));
  EXPECT_EQ(*Stored<float>(*obj, 36), 1.5f);
  EXPECT_TRUE(Stored<IdMap>(*obj, 52)->empty());
  EXPECT_TRUE(LoggedAt(logger_, 3, "unexpected attribute data type: 19 "));
  EXPECT_TRUE(LoggedAt(logger_, 3, "[WBDataProto::LoadWBElementFromArchive] unexpected attr_id: 2000 "));
  EXPECT_TRUE(LoggedAt(logger_, 3, "empty attribute type: kMapFixed64String_t "));
  // Key 2000 came by as a string, yet the registry stays empty. Learning belongs to the client
  // variant.
  EXPECT_TRUE(WBDataProto::GetRegisteredAttrDataTypeMap().empty());
  EXPECT_EQ(WBDataProto::LoadWBElementFromArchiveClient(nullptr, &record), 2);
  EXPECT_EQ(WBDataProtoServer::LoadWBElementFromArchive(obj, nullptr), 2);
}

TEST_F(WBDataProtoLoadTest, LoadElementFromArchivePicksTheLoaderByClientMode) {
  auto obj = Obj();
  WBDataElement record;
  Add(record, 2000)->set_val_string("x");
  // The same record is loaded twice and only the mode changes in between, so the difference in
  // outcome comes from the choice of loader.
  WBDataProto::LoadElementFromArchive(obj, &record);
  EXPECT_FALSE(obj->Attributes().contains(2000));  // server: refused
  context_.EnterClientMode();
  WBDataProto::LoadElementFromArchive(obj, &record);
  EXPECT_EQ(*Stored<std::string>(*obj, 2000), "x");
}

TEST_F(WBDataProtoLoadTest, NestedValuesAndTextFormatEntries) {
  WBAttribute attribute;
  attribute.set_attr_id(1301);
  auto* members = attribute.mutable_val_attribute_array();
  auto* text = members->add_attributes();
  text->set_attr_id(1302);
  text->set_val_string("a");
  // A bytes member without a key becomes a child with key -1, type 0 and no value. It still takes
  // its place, so the children after it keep their positions.
  members->add_attributes()->set_val_bytes("z");
  auto* odd = members->add_attributes();  // 1303 should be a uint64
  odd->set_attr_id(1303);
  odd->set_val_string("not a number");
  auto* other = members->add_attributes();
  other->set_attr_id(9999);
  other->set_val_fixed32(4);

  AttrUnion value;
  WBDataProto::AttrUnionFromProto(attribute, value);
  EXPECT_EQ(value.id, 1301u);
  EXPECT_EQ(value.type, static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t));
  // Conversion keeps all four members, fitting or not; sorting out the unusable ones is left to
  // the text decoder below.
  ASSERT_EQ(value.children.size(), 4u);
  EXPECT_EQ(value.children[1]->id, 0xFFFFFFFFu);  // key -1
  EXPECT_EQ(value.children[1]->type, 0u);
  EXPECT_EQ(value.children[1]->value, nullptr);

  std::vector<data::WBTextRun> entries;
  // The decoder has to cope with a child without a value, a string under 1303 and the unknown key
  // 9999. Just the 1302 string reaches the entry, whose other fields stay at their defaults.
  data::DecodeTextFormatAttrs(value, entries);
  ASSERT_EQ(entries.size(), 1u);
  data::WBTextRun expected;
  expected.font_name = "a";
  EXPECT_EQ(entries[0], expected);
}

TEST_F(WBDataProtoLoadTest, ObjectRecordsNeedAKind) {
  struct Case {
    const char* what;
    // Each case fills its own fresh record, so no attribute leaks from one case into the next.
    std::function<void(WBDataElement&)> fill;
    const char* log;
  };
  // A kind of the wrong wire type has a message of its own. A kind of 0, a record without a kind
  // and a record without attributes share the other one.
  const Case cases[] = {
      {"kind as fixed64", [](WBDataElement& r) { Add(r, 19)->set_val_fixed64(6); },
       "objtype should be Fixed32"},
      {"kind 0", [](WBDataElement& r) { Add(r, 19)->set_val_fixed32(0); }, "objtype is incorrect"},
      {"no kind", [](WBDataElement& r) { Add(r, 36)->set_val_float(1); }, "objtype is incorrect"},
      {"no attributes", [](WBDataElement&) {}, "objtype is incorrect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WBDataElement record;
    c.fill(record);
    std::shared_ptr<CWBObj> obj;
    // Without a usable kind there is no class to create, so the call returns 6 and the caller's
    // pointer stays null.
    EXPECT_EQ(WBDataProto::LoadWBObjFromArchive(obj, &record), 6);
    EXPECT_EQ(obj, nullptr);
    EXPECT_TRUE(LoggedAt(logger_, 3, c.log));
  }
  std::shared_ptr<CWBObj> obj;
  // A missing record is told apart from a bad one: 2 here against 6 above.
  EXPECT_EQ(WBDataProto::LoadWBObjFromArchive(obj, nullptr), 2);
}

TEST_F(WBDataProtoLoadTest, ObjectRecordsReuseAnObjectOfTheirKindOnly) {
  WBDataElement record;
  Add(record, 1)->set_val_fixed64(0x30);
  Add(record, 19)->set_val_fixed32(6);
  Add(record, 2000)->set_val_string("x");
  std::shared_ptr<CWBObj> obj;
  // The pointer is null, so the object is created from the kind and takes its id from key 1. Key
  // 2000 is not a known one, which leaves the flag down.
  ASSERT_EQ(WBDataProto::LoadWBObjFromArchive(obj, &record), 0);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetID(), 0x30u);
  EXPECT_FALSE(FlagA(*obj));
  // Kept for comparing identity only; it owns nothing and must not be used once obj points
  // elsewhere.
  const CWBObj* first = obj.get();
  EXPECT_NE(dynamic_cast<const CWBObjScribble*>(first), nullptr);  // the factory's own kind

  WBDataElement again;
  Add(again, 19)->set_val_fixed32(6);
  Add(again, 36)->set_val_float(2);
  ASSERT_EQ(WBDataProto::LoadWBObjFromArchive(obj, &again), 0);
  EXPECT_EQ(obj.get(), first);
  // The same object read false after the first load. A load with nothing unexpected in it raises
  // the flag again, so it speaks for the latest load and not for the object's whole past.
  EXPECT_TRUE(FlagA(*obj));

  WBDataElement group;
  Add(group, 19)->set_val_fixed32(5);
  // Kind 5 does not match the held object of kind 6, so the pointer is replaced by a new group
  // instead of being filled over.
  ASSERT_EQ(WBDataProto::LoadWBObjFromArchive(obj, &group), 0);
  EXPECT_NE(obj.get(), first);
  EXPECT_NE(obj->QueryGroup(), nullptr);

  // The factory makes a generic object for a kind without a class of its own.
  WBDataElement unknown_kind;
  Add(unknown_kind, 19)->set_val_fixed32(77);
  std::shared_ptr<CWBObj> generic;
  EXPECT_EQ(WBDataProto::LoadWBObjFromArchive(generic, &unknown_kind), 0);
  uint32_t kind = 0;
  ASSERT_NE(generic, nullptr);
  // A generic object still keeps the number it was sent with, so the kind is not lost.
  generic->GetObjType(kind);
  EXPECT_EQ(kind, 77u);
}

TEST_F(WBDataProtoLoadTest, LocalStateFollowsTheLoadedKeysInClientModeOnly) {
  auto obj = Obj();
  WBDataElement record;
  Add(record, 21)->mutable_val_float_array();
  // The mode is looked at before the arguments: outside client mode even a null record gives 0 and
  // no log line.
  EXPECT_EQ(WBDataProto::InitLocalAttrFromArchive(obj, nullptr), 0);  // not client mode: nothing
  EXPECT_TRUE(logger_.lines.empty());
  context_.EnterClientMode();
  EXPECT_EQ(WBDataProto::InitLocalAttrFromArchive(obj, nullptr), 2);
  EXPECT_EQ(WBDataProto::InitLocalAttrFromArchive(nullptr, &record), 2);
  EXPECT_TRUE(LoggedAt(logger_, 3, "[WBDataProto::InitLocalAttrFromArchive] obj not found"));
  EXPECT_EQ(WBDataProto::InitLocalAttrFromArchive(obj, &record), 0);
  EXPECT_EQ(WBDataProto::UpdateLocalAttrFromArchive(nullptr, obj, &record), 2);
  EXPECT_TRUE(LoggedAt(logger_, 3, "[WBDataProto::UpdateLocalAttrFromArchive] page not found"));
  // Starts the count afresh, so the next call has to reindex exactly once.
  page_->reindexed.clear();
  // Key 21 is in the record, so the object's place on the page is updated. The decision rests on
  // which keys the record names; here its float array is empty.
  EXPECT_EQ(WBDataProto::UpdateLocalAttrFromArchive(page_, obj, &record), 0);
  EXPECT_EQ(page_->reindexed.size(), 1u);
  WBDataElement other;
  Add(other, 36)->set_val_float(1);
  EXPECT_EQ(WBDataProto::UpdateLocalAttrFromArchive(page_, obj, &other), 0);
  EXPECT_EQ(page_->reindexed.size(), 1u);  // key 36 moves nothing
}

// ---- Refusals ----

TEST_F(WBDataProtoLoadTest, ValuesOfAnotherTypeThanTheKeysAreRefused) {
  context_.EnterClientMode();
  auto obj = Obj();
  obj->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 2}));
  WBDataElement seed;
  // Gives keys 3000 and 2000 a type without the built-in table: the first through its stored
  // holder, the second through the registry.
  Add(seed, 3000)->set_val_double(1.0);
  Add(seed, 2000)->set_val_string("s");
  ASSERT_EQ(Client(obj, seed), 0);
  // The seed may have logged lines of its own, and the count below has to cover the second record
  // alone.
  logger_.lines.clear();

  WBDataElement record;
  Add(record, 36)->set_val_string("not a float");                            // built-in type 6
  Add(record, 22)->mutable_val_float_array()->add_val(1);                    // type 8, not 10
  Add(record, 35, kAttrAppendToArray)->mutable_val_fixed32_array()->add_val(1);
  Add(record, 3000)->set_val_string("not a double");                         // stored as double
  Add(record, 2000)->set_val_float(1);                                       // learned as string
  Add(record, 6)->set_val_fixed64(0x9000);                                   // agrees: applied
  // The type to check against comes from the table for 36, 22 and 35, from the stored holder for
  // 3000 and from the registry for 2000. A refusal skips one attribute and the load goes on to the
  // next, still returning 0.
  ASSERT_EQ(Client(obj, record), 0);
  EXPECT_FALSE(obj->Attributes().contains(36));
  EXPECT_FALSE(obj->Attributes().contains(22));
  EXPECT_EQ(*Stored<std::vector<float>>(*obj, 35), (std::vector<float>{1, 2}));
  EXPECT_EQ(*Stored<double>(*obj, 3000), 1.0);
  EXPECT_EQ(*Stored<std::string>(*obj, 2000), "s");
  // Six attributes, five refusals: the fitting value for key 6 is the one not counted.
  EXPECT_EQ(CountLogged(logger_, "refused."), 5u);
  EXPECT_TRUE(LoggedAt(logger_, 3, "attr_id: 36 is of type 6, the record carries type 9; refused."));
  EXPECT_EQ(WBDataProto::FindKnownAttrDataType(2000), WBAttrDataType::kString_t);

  // Whatever arrived, the writers still read every key as its type.
  WBDataElement out;
  // Key 36 was refused, so there is no holder for the writer to meet and the key is missing from
  // the output.
  ASSERT_EQ(WBDataProto::ToProto(obj.get(), &out, nullptr), 0);
  for (const WBAttribute& attribute : out.attributes()) {
    EXPECT_NE(attribute.attr_id(), 36u);
  }
}

TEST_F(WBDataProtoLoadTest, UpdatesNeverRewriteIdOrKind) {
  context_.EnterClientMode();
  auto obj = Obj(0x20);
  // Both loaders share one signature, so the same rule is checked for each through a function
  // pointer.
  for (auto load : {&WBDataProto::LoadWBElementFromArchiveClient,
                    &WBDataProtoServer::LoadWBElementFromArchive}) {
    logger_.lines.clear();
    WBDataElement record;
    // Key 1 is the id and key 0 the element type. Both are refused, hence two log lines, while key
    // 36 in the same record is applied.
    Add(record, 1)->set_val_fixed64(0x666);
    Add(record, 0)->set_val_fixed32(0);
    Add(record, 36)->set_val_float(4);
    ASSERT_EQ(load(obj, &record, WBLoadKind::kUpdate), 0);
    EXPECT_EQ(obj->GetID(), 0x20u);
    EXPECT_EQ(obj->GetElementTypeValue(), 2u);
    EXPECT_EQ(*Stored<float>(*obj, 36), 4.f);
    EXPECT_EQ(CountLogged(logger_, "an update may not change attr_id"), 2u);
    // Puts the float back to 0, so the second loader has to write 4 itself and cannot pass on the
    // value left by the first.
    obj->StoreAttribute(36, std::make_shared<WBFloatAttr>(0.f));
  }
  // The update form always carries the id: the same id passes silently.
  logger_.lines.clear();
  WBDataElement same;
  // The writer adds key 1 with the object's own id. If an equal id were refused too, every
  // ordinary update would log an error.
  WBDataProto::ToProtoUpdateAttr(obj.get(), &same, {36});
  ASSERT_EQ(Client(obj, same), 0);
  EXPECT_EQ(CountLogged(logger_, "an update may not change"), 0u);
  // An object record loaded into the object it names is an update too.
  WBDataElement record;
  Add(record, 1)->set_val_fixed64(0x666);
  Add(record, 19)->set_val_fixed32(6);
  std::shared_ptr<CWBObj> existing = obj;
  // Kind 6 matches, so the object is reused, and the id 0x666 in the record must not rename it.
  ASSERT_EQ(WBDataProto::LoadWBObjFromArchive(existing, &record), 0);
  EXPECT_EQ(existing, obj);
  EXPECT_EQ(obj->GetID(), 0x20u);
}

TEST_F(WBDataProtoLoadTest, CountsAndSizesAreBoundedBeforeUse) {
  context_.EnterClientMode();
  auto obj = Obj();
  obj->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::vector<float>(10)));
  WBDataElement record;
  auto* floats = Add(record, 37)->mutable_val_float_array()->mutable_val();
  // One float over the limit, the smallest size that has to be skipped.
  floats->Resize(static_cast<int>(WBWireLimits::kMaxFloats) + 1, 0.f);
  auto* tail = Add(record, 35, kAttrAppendToArray)->mutable_val_float_array()->mutable_val();
  // This tail would be allowed on its own. With the 10 floats already stored the total comes to
  // the limit plus 5, so the check has to use the sum.
  tail->Resize(static_cast<int>(WBWireLimits::kMaxFloats) - 5, 0.f);  // 10 + this is too many
  auto* ids = Add(record, 23)->mutable_val_fixed64_array()->mutable_val();
  ids->Resize(static_cast<int>(WBWireLimits::kMaxIds) + 1, 1);
  auto* map = Add(record, 52)->mutable_val_mapfixed64_string()->mutable_val_kv();
  // The loop includes its upper bound, which gives one entry more than allowed.
  for (uint64_t i = 0; i <= WBWireLimits::kMaxMapEntries; ++i) (*map)[i] = "";
  WBAttribute* nested = Add(record, 64);
  for (size_t depth = 0; depth <= WBWireLimits::kMaxNestedDepth; ++depth) {
    // Each turn goes one level further down, one level past the limit in the end. The inner
    // attributes carry no key, so the log names the outer key 64.
    nested = nested->mutable_val_attribute_array()->add_attributes();
  }
  ASSERT_EQ(Client(obj, record), 0);
  for (int32_t key : {37, 23, 52, 64}) EXPECT_FALSE(obj->Attributes().contains(key)) << key;
  EXPECT_EQ(Stored<std::vector<float>>(*obj, 35)->size(), 10u);
  // Keys 37, 35, 23 and 52 share this message; the nesting limit has its own, checked next.
  EXPECT_EQ(CountLogged(logger_, "allowed; skipped."), 4u);
  EXPECT_TRUE(LoggedAt(logger_, 3, "attr_id: 64 nests too deep"));
}

// ---- Round trips ----

TEST_F(WBDataProtoLoadTest, EveryObjectKindSurvivesModelBytesModel) {
  context_.EnterClientMode();  // the service side keeps no nested values (key 64)
  auto plain = Obj(0x40);
  auto group = Make<CWBObjGroup>(0x41);
  group->StoreAttribute(WBAttr::kObjType, std::make_shared<WBUint32Attr>(5));
  std::vector<std::shared_ptr<CWBObj>> sources{plain, group};
  for (uint32_t kind = 1; kind <= 10; ++kind) {  // every kind the factory makes, and a generic
    // Kinds without a class of their own come back as generic objects, so the cast is expected to
    // work for each number in the range.
    auto made = std::dynamic_pointer_cast<CWBObj>(data::WBDataFactory::CreateWBObj(kind));
    ASSERT_NE(made, nullptr);
    made->SetElementID(0x50 + kind);
    sources.push_back(made);
  }
  for (const std::shared_ptr<CWBObj>& source : sources) {
    // typeid on a reference to a polymorphic object gives the class of the object itself, so the
    // trace names the derived kind.
    const CWBObj& traced = *source;
    SCOPED_TRACE(typeid(traced).name());
    // Deliberately unsorted: a loader that sorted the ids would be caught.
    source->StoreAttribute(7, std::make_shared<WBListUint64Attr>(std::list<uint64_t>{3, 1, 2}));
    source->StoreAttribute(8, std::make_shared<WBUint32Attr>(4));
    source->StoreAttribute(13, std::make_shared<WBBoolAttr>(false));
    // Key 22 needs exactly five floats. The -0.f equals 0.f in a float comparison but has other
    // bytes, so a lost sign shows up in the byte comparison below.
    source->StoreAttribute(22, std::make_shared<WBFloatVectorAttr>(std::vector<float>{0.5f, 1, 2, -0.f, 4}));
    source->StoreAttribute(23, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
    source->StoreAttribute(24, std::make_shared<WBUint64Attr>(0xff0000ffu));
    source->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::vector<float>{1.5f, -2.5f}));
    // The smallest denormal turns into zero if any step flushes or rounds it.
    source->StoreAttribute(36, std::make_shared<WBFloatAttr>(std::numeric_limits<float>::denorm_min()));
    source->StoreAttribute(38, std::make_shared<WBStringAttr>("text\nlines \xc3\xa9"));
    source->StoreAttribute(39, std::make_shared<WBUint32PairAttr>(std::pair<uint32_t, uint32_t>{1, 2}));
    source->StoreAttribute(52, std::make_shared<WBMapAttr>(std::map<uint64_t, std::string>{{2, "b"}, {1, "a"}}));
    AttrUnion rich;
    rich.id = 64;
    rich.type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
    rich.children.push_back(Scalar(1302, WBAttrDataType::kString_t, std::make_shared<WBStringAttr>("x")));
    rich.children.push_back(Scalar(5, WBAttrDataType::kInt64_t, std::make_shared<WBInt64Attr>(-7)));
    source->StoreAttribute(64, std::make_shared<WBAttrUnionAttr>(rich));
    // Zero is a value like any other here. It has to come back as a stored key and not vanish as a
    // default.
    source->StoreAttribute(906, std::make_shared<WBUint32Attr>(0));

    WBMessage message;
    WBDataPageArchive* archive = message.mutable_page_archive();
    ASSERT_EQ(WBDataProto::ToProto(source.get(), archive->add_obj_elements(), nullptr), 0);
    // Protobuf does not fix the order of map entries when serializing, so key 52 needs the
    // deterministic form to give comparable bytes.
    const std::string bytes = Deterministic(message);
    WBMessage parsed;
    ASSERT_TRUE(ParseWBMessage(bytes.data(), bytes.size(), parsed));
    // Starts out null, so the loader has to create the object from the bytes alone.
    std::shared_ptr<CWBObj> loaded;
    ASSERT_EQ(WBDataProto::LoadWBObjFromArchive(loaded, &parsed.page_archive().obj_elements(0)), 0);
    ASSERT_NE(loaded, nullptr);

    WBDataElement before;
    WBDataElement after;
    WBDataProto::ToProto(source.get(), &before, nullptr);
    WBDataProto::ToProto(loaded.get(), &after, nullptr);
    // Writing both objects again compares every attribute the writer knows at once, without a
    // check per type.
    EXPECT_EQ(Deterministic(after), Deterministic(before));
    // The writer can leave a key out of both outputs, and the bytes would still agree. Comparing
    // the number of stored attributes catches such a loss.
    EXPECT_EQ(loaded->Attributes().size(), source->Attributes().size());
    uint32_t kind = 0;
    loaded->GetObjType(kind);
    uint32_t source_kind = 0;
    source->GetObjType(source_kind);
    EXPECT_EQ(kind, source_kind);
    EXPECT_TRUE(FlagA(*loaded));
    // The plain object is a test class. The factory builds its own class for kind 6, so the types
    // cannot match for that one source.
    if (source != plain) {
      const CWBObj& made = *loaded;
      const CWBObj& original = *source;
      EXPECT_EQ(typeid(made), typeid(original));  // the factory's class
    }
  }
}

}  // namespace
}  // namespace wbsdk::proto
