// The client's messages on the wire (archives, data events, user and control events, the
// envelope), against bytes written out by hand.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbsdk::proto {
namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A length-delimited field: key, one-byte length, content.
std::string Field(unsigned char key, const std::string& content) {
  return std::string(1, static_cast<char>(key)) + static_cast<char>(content.size()) + content;
}

TEST(WBSdkProtoWire, FixedAndVarintScalarsAsTheSchemaTypesThem) {
  WBUserJoin join;
  join.set_app_id(7);  // fixed32: key 0x1d and four little-endian bytes, never a varint
  EXPECT_EQ(join.SerializeAsString(), Bytes({0x1d, 0x07, 0x00, 0x00, 0x00}));

  WBUserRoaster role;
  role.set_user_role(300);  // varint 300 = 0xac 0x02
  EXPECT_EQ(role.SerializeAsString(), Bytes({0x18, 0xac, 0x02}));

  // An open enum of -1 is sign-extended to 64 bits: ten varint bytes after key 0x48.
  WBUserRoaster aux;
  aux.set_aux_enum_1(static_cast<WBUserAuxType>(-1));
  EXPECT_EQ(aux.SerializeAsString(),
            Bytes({0x48, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}));
  WBUserRoaster back;
  ASSERT_TRUE(back.ParseFromString(aux.SerializeAsString()));
  EXPECT_EQ(static_cast<int>(back.aux_enum_1()), -1);

  WBUserRoaster mask;
  mask.mutable_update_mask();  // present but empty: an empty nested message
  EXPECT_EQ(mask.SerializeAsString(), Bytes({0x42, 0x00}));
}

TEST(WBSdkProtoWire, FloatsAreWrittenByTheirBitPattern) {
  WBUserCursor origin;
  origin.set_x(0.0f);
  origin.set_y(0.0f);
  EXPECT_EQ(origin.SerializeAsString(), "");

  WBUserCursor negative;
  negative.set_x(-0.0f);  // bit pattern 0x80000000: written
  negative.set_y(5.0f);   // 0x40a00000
  EXPECT_EQ(negative.SerializeAsString(),
            Bytes({0x25, 0x00, 0x00, 0x00, 0x80, 0x2d, 0x00, 0x00, 0xa0, 0x40}));
}

TEST(WBSdkProtoWire, UnpackedRepeatedScalarsParseAndAreWrittenPacked) {
  WBUserRemoveRoaster removed;
  ASSERT_TRUE(removed.ParseFromString(Bytes({0x08, 0x05, 0x08, 0x06})));
  ASSERT_EQ(removed.user_indices_size(), 2);
  EXPECT_EQ(removed.user_indices(0), 5u);
  EXPECT_EQ(removed.user_indices(1), 6u);
  EXPECT_EQ(removed.SerializeAsString(), Bytes({0x0a, 0x02, 0x05, 0x06}));

  // element_ids one fixed64 per tag (key 0x29), then packed (key 0x2a, 16 bytes).
  WBDataEvent event;
  ASSERT_TRUE(event.ParseFromString(Bytes({0x29, 1, 0, 0, 0, 0, 0, 0, 0, 0x29, 2, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(event.SerializeAsString(),
            Bytes({0x2a, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));

  CompFloatArray floats;  // 1.0f unpacked (key 0x0d), then 2.0f packed
  ASSERT_TRUE(floats.ParseFromString(Bytes({0x0d, 0, 0, 0x80, 0x3f, 0x0a, 0x04, 0, 0, 0, 0x40})));
  ASSERT_EQ(floats.val_size(), 2);
  EXPECT_EQ(floats.SerializeAsString(), Bytes({0x0a, 0x08, 0, 0, 0x80, 0x3f, 0, 0, 0, 0x40}));
}

TEST(WBSdkProtoWire, UserEventFramesItsMemberAfterTheDocumentId) {
  WBUserEvent event;
  event.set_doc_id("x");
  event.mutable_user_leave();
  EXPECT_EQ(event.SerializeAsString(), Bytes({0x0a, 0x01, 0x78, 0x1a, 0x00}));

  WBUserEvent bare;
  bare.set_doc_id("x");
  EXPECT_EQ(bare.SerializeAsString(), Bytes({0x0a, 0x01, 0x78}));
  EXPECT_EQ(bare.user_msg_case(), WBUserEvent::USER_MSG_NOT_SET);

  // The same member twice merges: one cursor, then one viewport.
  const std::string twice = Field(0x42, Field(0x0a, "")) + Field(0x42, Field(0x1a, ""));
  WBUserEvent merged;
  ASSERT_TRUE(merged.ParseFromString(twice));
  EXPECT_EQ(merged.activity().cursors_size(), 1);
  EXPECT_EQ(merged.activity().viewports_size(), 1);
}

TEST(WBSdkProtoWire, DataEventWithOnlyItsDocumentIdReadsAsAddDoc) {
  WBDataEvent event;
  event.set_doc_id("d");
  EXPECT_EQ(event.SerializeAsString(), Bytes({0x0a, 0x01, 'd'}));
  WBDataEvent back;
  ASSERT_TRUE(back.ParseFromString(event.SerializeAsString()));
  EXPECT_EQ(back.data_event_type(), 0u);

  WBDataDocArchive archive;
  ASSERT_TRUE(archive.ParseFromString(Bytes({0x0a, 0x01, 'd'})));
  EXPECT_EQ(archive.page_archives_size(), 0);
}

TEST(WBSdkProtoWire, InvalidUtf8InAnyStringFailsTheWholeParse) {
  const std::string bad = Bytes({0xc3, 0x28});  // a lead byte without its continuation
  WBMessage holder;
  struct Case {
    const char* what;
    std::string message;  // bytes of a WBMessage
  };
  WBAttribute string_attr;
  string_attr.set_val_string("ok");
  WBAttribute map_attr;
  (*map_attr.mutable_val_mapfixed64_string()->mutable_val_kv())[1] = "ok";
  auto in_event = [](const std::string& attribute) {
    // WBMessage.data_event (0x32) > elements (0x22) > attributes (0x12)
    return Field(0x32, Field(0x22, Field(0x12, attribute)));
  };
  std::string string_wire = string_attr.SerializeAsString();
  string_wire.replace(string_wire.size() - 2, 2, bad);
  std::string map_wire = map_attr.SerializeAsString();
  map_wire.replace(map_wire.size() - 2, 2, bad);
  const Case cases[] = {
      {"data event doc_id", Field(0x32, Field(0x0a, bad))},
      {"val_string", in_event(string_wire)},
      {"val_kv value", in_event(map_wire)},
      // WBMessage.user_event (0x3a) > join_res (0x52) > doc_init_meta (0x12) > page_versions
      {"page_versions value",
       Field(0x3a, Field(0x52, Field(0x12, Field(0x12, Bytes({0x09, 1, 0, 0, 0, 0, 0, 0, 0}) +
                                                          Field(0x12, bad)))))},
      // WBMessage.user_event > remove_roaster (0x32) > user_id (0x12)
      {"remove_roaster user_id", Field(0x3a, Field(0x32, Field(0x12, bad)))},
      {"close reason", Field(0x42, Field(0x12, Field(0x12, bad)))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string good = c.message;
    good.replace(good.find(bad), bad.size(), "ok");
    EXPECT_TRUE(holder.ParseFromString(good));
    EXPECT_FALSE(holder.ParseFromString(c.message));
  }
}

TEST(WBSdkProtoWire, UndeclaredFieldsSurviveARoundTrip) {
  // WBMessage field 2 (fixed64, key 0x11) is not declared; header version 1 first.
  const std::string envelope = Bytes({0x0a, 0x02, 0x08, 0x01, 0x11, 9, 0, 0, 0, 0, 0, 0, 0});
  WBMessage message;
  ASSERT_TRUE(message.ParseFromString(envelope));
  EXPECT_EQ(message.SerializeAsString(), envelope);

  // A WBAttribute field above 29 inside an element stays in place after the declared fields.
  const std::string attribute = Bytes({0x08, 0x03, 0x25, 1, 0, 0, 0, 0xf0, 0x01, 0x05});
  WBDataElement element;
  ASSERT_TRUE(element.ParseFromString(Field(0x12, attribute)));
  EXPECT_EQ(element.SerializeAsString(), Field(0x12, attribute));
}

TEST(WBSdkProtoWire, TheLastOneofMemberWins) {
  // doc_archive (field 3), then data_event (field 6), both empty.
  WBMessage message;
  ASSERT_TRUE(message.ParseFromString(Bytes({0x1a, 0x00, 0x32, 0x00})));
  EXPECT_EQ(message.proto_msg_case(), WBMessage::kDataEvent);
  EXPECT_EQ(message.SerializeAsString(), Bytes({0x32, 0x00}));

  WBAttribute attribute;  // val_fixed32 then val_string
  ASSERT_TRUE(attribute.ParseFromString(Bytes({0x25, 1, 0, 0, 0, 0x3a, 0x01, 'a'})));
  EXPECT_EQ(attribute.attr_data_case(), WBAttribute::kValString);
  EXPECT_EQ(attribute.val_string(), "a");
}

TEST(WBSdkProtoWire, OneofMembersAtZeroAreWritten) {
  WBControlCloseConnection all;
  all.set_disconnect_all(false);
  EXPECT_EQ(all.SerializeAsString(), Bytes({0x20, 0x00}));
  EXPECT_EQ(all.disconnect_target_case(), WBControlCloseConnection::kDisconnectAll);

  WBMessage header_only;
  header_only.mutable_header()->set_version(20220918);  // varint f6 97 d2 09
  EXPECT_EQ(header_only.SerializeAsString(), Bytes({0x0a, 0x05, 0x08, 0xf6, 0x97, 0xd2, 0x09}));
  EXPECT_EQ(header_only.proto_msg_case(), WBMessage::PROTO_MSG_NOT_SET);
}

TEST(WBSdkProtoWire, ParseRefusesEmptyAndOversizedInput) {
  WBMessage message;
  const std::string bytes = Bytes({0x32, 0x00});
  EXPECT_TRUE(ParseWBMessage(bytes.data(), bytes.size(), message));
  EXPECT_FALSE(ParseWBMessage(bytes.data(), 0, message));
  EXPECT_FALSE(ParseWBMessage(nullptr, 2, message));
  EXPECT_FALSE(ParseWBMessage(bytes.data(), WBWireLimits::kMaxMessageBytes + 1, message));
  EXPECT_FALSE(ParseWBMessage("\x32\x05", 2, message));  // truncated
}

}  // namespace
}  // namespace wbsdk::proto
