// The message factory: envelopes and builders against bytes written out by hand, the folding of
// buffered data events, parsing limits, and the process-wide draws (msg_uid, element ids).
#include "wbsdk/src/sync/wb_proto_factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "wbsdk/src/util/wb_sdk_context.h"

namespace wbsdk::sync {
namespace {

using proto::WBMessage;

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class ProtoFactoryTest : public ::testing::Test {
 protected:
  WBSdkContext context_;
  ScopedWBSdkContext scope_{context_};
};

bool InAlphabet(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

TEST_F(ProtoFactoryTest, EachTypeCreatesItsPayloadBehindAFilledHeader) {
  const struct {
    uint32_t type;
    WBMessage::ProtoMsgCase payload;
  } cases[] = {
      {0, WBMessage::kDocArchive},    {1, WBMessage::kPageArchive},
      {2, WBMessage::PROTO_MSG_NOT_SET}, {3, WBMessage::kDataEvent},
      {4, WBMessage::kUserEvent},     {5, WBMessage::kControlEvent},
      {6, WBMessage::PROTO_MSG_NOT_SET}, {1000, WBMessage::PROTO_MSG_NOT_SET},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto message = ProtoFactory::CreateWBMessage(c.type);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->proto_msg_case(), c.payload);
    ASSERT_TRUE(message->has_header());
    EXPECT_EQ(message->header().version(), 20220918u);
    EXPECT_EQ(message->header().sender_index(), 0u);
    EXPECT_EQ(message->header().status_code(), 0u);
    ASSERT_EQ(message->header().msg_uid().size(), 12u);
    for (char c : message->header().msg_uid()) EXPECT_TRUE(InAlphabet(c)) << c;
  }
}

TEST_F(ProtoFactoryTest, HeaderOnlyEnvelopeBytes) {
  auto message = ProtoFactory::CreateWBMessage(2);
  message->mutable_header()->set_msg_uid("ABCDEFGHIJKL");
  // Header (field 1, length 19): version 20220918 = 0x1348bf6 as varint f6 97 d2 09, then
  // msg_uid (field 5, length 12). The zero fields of proto3 are not written.
  EXPECT_EQ(message->SerializeAsString(),
            Bytes({0x0a, 0x13, 0x08, 0xf6, 0x97, 0xd2, 0x09, 0x2a, 0x0c}) + "ABCDEFGHIJKL");
}

TEST_F(ProtoFactoryTest, MsgUidsDifferAndFollowTheSeed) {
  SeedRandomDraws(42);
  const std::string first = GenerateRandomString(12);
  const std::string second = GenerateRandomString(12);
  EXPECT_NE(first, second);
  SeedRandomDraws(42);
  EXPECT_EQ(GenerateRandomString(12), first);
  EXPECT_EQ(GenerateRandomString(0), "");
  const std::string long_text = GenerateRandomString(2000);
  ASSERT_EQ(long_text.size(), 2000u);
  for (char c : long_text) EXPECT_TRUE(InAlphabet(c)) << c;
  // All 62 characters turn up in 2000 draws: the whole alphabet is used.
  std::string seen;
  for (char c : long_text) {
    if (seen.find(c) == std::string::npos) seen.push_back(c);
  }
  EXPECT_EQ(seen.size(), 62u);
}

TEST_F(ProtoFactoryTest, PrepareDataEventFillsTheThreeFields) {
  auto message = ProtoFactory::CreateWBMessage(3);
  ProtoFactory::PrepareDataEvent(message->mutable_data_event(), "d1", 0x0102030405060708u, 4);
  // doc_id (field 1) "d1"; page id (field 2, fixed64, little-endian); type (field 3) 4.
  EXPECT_EQ(message->data_event().SerializeAsString(),
            Bytes({0x0a, 0x02, 'd', '1', 0x11, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                   0x18, 0x04}));
  ProtoFactory::PrepareDataEvent(nullptr, "d1", 1, 1);  // nothing at all
}

// ---- Builders against hand-written bytes ----

TEST_F(ProtoFactoryTest, UserJoinBytes) {
  const auto message =
      ProtoFactory::CreateUserJoin("D", 5, "Ann", 2, "av", "u7", "e@x", "acc", 0x01020304, 9);
  ASSERT_EQ(message->user_event().user_msg_case(), proto::WBUserEvent::kUserJoin);
  // WBUserEvent: doc_id "D"; user_join (field 2) holding roaster (field 1: index 5, name "Ann",
  // role 2, avatar "av", user id "u7", e-mail "e@x", field 10 = 9), account id (field 2) "acc"
  // and field 3 as fixed32.
  const std::string roster = Bytes({0x08, 0x05, 0x12, 0x03, 'A', 'n', 'n', 0x18, 0x02, 0x22,
                                    0x02, 'a', 'v', 0x32, 0x02, 'u', '7', 0x3a, 0x03, 'e', '@',
                                    'x', 0x50, 0x09});
  ASSERT_EQ(roster.size(), 24u);
  const std::string join = Bytes({0x0a, 24}) + roster +
                           Bytes({0x12, 0x03, 'a', 'c', 'c', 0x1d, 0x04, 0x03, 0x02, 0x01});
  ASSERT_EQ(join.size(), 36u);
  EXPECT_EQ(message->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0x12, 36}) + join);
}

TEST_F(ProtoFactoryTest, UserUpdateCarriesTheNameMask) {
  const auto message = ProtoFactory::CreateUserUpdate("D", 3, "u", "Bo");
  // user_update (field 4) > roaster (field 1): index 3, name "Bo", user id "u", mask (field 8)
  // with the path "user_name".
  const std::string roster = Bytes({0x08, 0x03, 0x12, 0x02, 'B', 'o', 0x32, 0x01, 'u', 0x42,
                                    0x0b, 0x0a, 0x09}) + "user_name";
  EXPECT_EQ(message->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0x22, static_cast<unsigned char>(roster.size() + 2), 0x0a,
                   static_cast<unsigned char>(roster.size())}) + roster);
}

TEST_F(ProtoFactoryTest, CursorBytes) {
  const auto message = ProtoFactory::CreateUserCursor("D", 7, "N", 0x10, 3, 1.5f, -2.0f);
  // activity (field 8) > cursors (field 1): page id fixed64 0x10, index 7, name "N",
  // x 1.5 = 0x3fc00000, y -2 = 0xc0000000, field 6 = 3.
  const std::string cursor = Bytes({0x09, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x07, 0x1a, 0x01,
                                    'N', 0x25, 0x00, 0x00, 0xc0, 0x3f, 0x2d, 0x00, 0x00, 0x00,
                                    0xc0, 0x30, 0x03});
  ASSERT_EQ(cursor.size(), 26u);
  EXPECT_EQ(message->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0x42, 28, 0x0a, 26}) + cursor);
}

TEST_F(ProtoFactoryTest, SessionRequestBytesWithAPackedList) {
  const auto message = ProtoFactory::CreateReqSession("D", 2, 4, 9, {4, 300}, 2);
  // req_session (field 14, key 0x72): kind 2, initiator 4, target 9, members packed (field 4:
  // 04, ac 02), action 2.
  const std::string request =
      Bytes({0x08, 0x02, 0x10, 0x04, 0x18, 0x09, 0x22, 0x03, 0x04, 0xac, 0x02, 0x28, 0x02});
  EXPECT_EQ(message->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0x72, 13}) + request);

  const auto subscription = ProtoFactory::CreateActivitySubscription("D", 4, 0, 1, {1});
  // activity_subscription (field 12, key 0x62): subscriber 4, kind 0 (not written), action 1,
  // targets packed [1].
  EXPECT_EQ(subscription->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0x62, 0x07, 0x08, 0x04, 0x18, 0x01, 0x22, 0x01, 0x01}));

  const auto end = ProtoFactory::CreateReqEndSession("D", 2, 4, 4);
  EXPECT_EQ(end->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0x82, 0x01, 0x06, 0x08, 0x02, 0x10, 0x04, 0x18, 0x04}));
  const auto status = ProtoFactory::CreateRespSubStatus("D", 2, 5, 9);
  EXPECT_EQ(status->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0xa2, 0x01, 0x06, 0x08, 0x02, 0x10, 0x05, 0x18, 0x09}));
}

TEST_F(ProtoFactoryTest, LeaveAndViewportFillTheirFields) {
  const auto leave = ProtoFactory::CreateUserLeave("D", 6, "u6");
  EXPECT_EQ(leave->user_event().SerializeAsString(),
            Bytes({0x0a, 0x01, 'D', 0x1a, 0x06, 0x08, 0x06, 0x12, 0x02, 'u', '6'}));
  const auto viewport = ProtoFactory::CreateUserViewport("D", 8, 2, "V", 1, 2, 3, 4);
  const proto::WBUserViewport& v = viewport->user_event().activity().viewports(0);
  EXPECT_EQ(v.page_id(), 8u);
  EXPECT_EQ(v.user_index(), 2u);
  EXPECT_EQ(v.user_name(), "V");
  EXPECT_EQ(std::vector<float>({v.left(), v.top(), v.right(), v.bottom()}),
            std::vector<float>({1, 2, 3, 4}));
}

// ---- Folding buffered data events ----

std::unique_ptr<WBMessage> DataEvent(const std::string& doc, uint64_t page, uint32_t type,
                                     std::initializer_list<uint64_t> ids) {
  auto message = ProtoFactory::CreateWBMessage(3);
  ProtoFactory::PrepareDataEvent(message->mutable_data_event(), doc, page, type);
  for (uint64_t id : ids) message->mutable_data_event()->add_elements()->set_id(id);
  return message;
}

std::vector<uint64_t> Ids(const WBMessage& message) {
  std::vector<uint64_t> ids;
  for (const auto& element : message.data_event().elements()) ids.push_back(element.id());
  return ids;
}

TEST_F(ProtoFactoryTest, MergeKeepsTheOrderOfTheMergedElements) {
  auto buffered = DataEvent("d", 7, 4, {100});
  const std::string uid = buffered->header().msg_uid();
  auto incoming = DataEvent("d", 7, 4, {1, 2, 3});
  ASSERT_TRUE(ProtoFactory::MergeDataEvent(buffered, incoming));
  EXPECT_EQ(Ids(*buffered), (std::vector<uint64_t>{100, 1, 2, 3}));
  EXPECT_EQ(incoming->data_event().elements_size(), 0);
  EXPECT_EQ(buffered->header().msg_uid(), uid);

  auto empty = DataEvent("d", 7, 4, {});
  EXPECT_TRUE(ProtoFactory::MergeDataEvent(buffered, empty));
  EXPECT_EQ(Ids(*buffered), (std::vector<uint64_t>{100, 1, 2, 3}));
}

TEST_F(ProtoFactoryTest, MergeRefusesEventsThatDifferOrGroup) {
  const struct {
    const char* what;
    std::string doc;
    uint64_t page;
    uint32_t type;
    uint32_t buffered_type;
  } cases[] = {
      {"type", "doc", 7, 5, 4},
      {"page", "doc", 8, 4, 4},
      {"one byte of doc_id", "dod", 7, 4, 4},
      {"doc_id length", "doc1", 7, 4, 4},
      // The first element of a group or ungroup event is the group: never two in one event.
      {"group", "doc", 7, 7, 7},
      {"ungroup", "doc", 7, 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto buffered = DataEvent("doc", 7, c.buffered_type, {10, 11});
    auto incoming = DataEvent(c.doc, c.page, c.type, {20, 21});
    EXPECT_FALSE(ProtoFactory::MergeDataEvent(buffered, incoming));
    EXPECT_EQ(Ids(*buffered), (std::vector<uint64_t>{10, 11}));
    EXPECT_EQ(Ids(*incoming), (std::vector<uint64_t>{20, 21}));
  }
  auto data = DataEvent("doc", 7, 4, {1});
  auto user = ProtoFactory::CreateWBMessage(4);
  EXPECT_FALSE(ProtoFactory::MergeDataEvent(data, user));
  EXPECT_FALSE(ProtoFactory::MergeDataEvent(user, data));
  std::unique_ptr<WBMessage> none;
  EXPECT_FALSE(ProtoFactory::MergeDataEvent(none, data));
}

// ---- Parsing ----

TEST_F(ProtoFactoryTest, ParseRefusesNothingTooMuchAndBrokenBytes) {
  const std::string bytes = DataEvent("d", 7, 4, {1, 2})->SerializeAsString();
  WBMessage message;
  EXPECT_FALSE(ProtoFactory::ParseWBMessage(&message, bytes.data(), 0));
  EXPECT_FALSE(ProtoFactory::ParseWBMessage(&message, nullptr, bytes.size()));
  EXPECT_FALSE(ProtoFactory::ParseWBMessage(nullptr, bytes.data(), bytes.size()));
  // The size is refused before a byte is read.
  EXPECT_FALSE(ProtoFactory::ParseWBMessage(&message, bytes.data(),
                                            ProtoFactory::kMaxParseBytes + 1));
  EXPECT_FALSE(ProtoFactory::ParseWBMessage(&message, bytes.data(), uint64_t{1} << 40));
  EXPECT_FALSE(ProtoFactory::ParseWBMessage(&message, bytes.data(), bytes.size() - 1));

  WBMessage parsed;
  ASSERT_TRUE(ProtoFactory::ParseWBMessage(&parsed, bytes.data(), bytes.size()));
  EXPECT_EQ(Ids(parsed), (std::vector<uint64_t>{1, 2}));

  ::WBDataElement element;
  const std::string element_bytes = Bytes({0x09, 0x05, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(ProtoFactory::ParseWBDataElement(&element, element_bytes.data(),
                                               element_bytes.size()));
  EXPECT_EQ(element.id(), 5u);
  EXPECT_FALSE(ProtoFactory::ParseWBDataElement(&element, element_bytes.data(), 4));
  EXPECT_FALSE(ProtoFactory::ParseWBDataElement(&element, element_bytes.data(), 0));
}

// ---- Element ids ----

TEST_F(ProtoFactoryTest, ElementIdsCarryTheUserIndexAndTheCounter) {
  SetMyUserIndex(0x12345);
  EXPECT_EQ(GetMyUserIndex(), 0x12345u);
  const uint64_t now_ms = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::system_clock::now().time_since_epoch()).count());
  const uint64_t first = GenerateElementID();
  const uint64_t second = GenerateElementID();
  EXPECT_EQ(first >> 48, 0x2345u);
  EXPECT_EQ(first & 0xFFFFu, 0u);
  EXPECT_EQ(second - first, 0x10000u);
  // The counter started from the wall clock (within a second of it).
  const uint64_t counter = (first >> 16) & 0xFFFFFFFFu;
  EXPECT_LE((counter - (now_ms & 0xFFFFFFFFu)) & 0xFFFFFFFFu, 1000u);

  SetMyUserIndex(1);
  EXPECT_EQ(GenerateElementID() >> 48, 1u);
}

TEST_F(ProtoFactoryTest, UserIndexBelongsToTheCurrentContext) {
  SetMyUserIndex(9);
  {
    WBSdkContext other;
    ScopedWBSdkContext scope(other);
    EXPECT_EQ(GetMyUserIndex(), 0u);
  }
  EXPECT_EQ(GetMyUserIndex(), 9u);
}

}  // namespace
}  // namespace wbsdk::sync
