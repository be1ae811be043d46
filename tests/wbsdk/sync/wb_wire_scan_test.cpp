// The pre-parse memory check: hostile shapes are refused before protobuf parses them, messages as
// this system writes them pass, and the scan reads hostile bytes safely and never calls bytes
// that protobuf parses malformed.
#include "wbsdk/src/sync/wb_wire_scan.h"

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "tests/wbsdk/data/wb_test_element.h"
#include "tests/wbsdk/sync/wb_hostile_wire.h"
#include "tests/wbsdk/sync/wb_written_package.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace wbsdk::sync {
namespace {

using proto::WBMessage;
using test::Nested;

constexpr size_t kShapeBytes = 1u << 20;  // the ratios are those of the full 16 MiB

class WireScanTest : public ::testing::Test {
 protected:
  WireScanTest() { context_.SetLogger(&logger_); }
  bool Logged(const std::string& fragment) const {
    for (const auto& [level, line] : logger_.lines) {
      if (level == 3 && line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  static double Ratio(const std::string& bytes) {
    const auto estimate = EstimateParseMemory(WireRoot::kMessage, bytes.data(), bytes.size());
    EXPECT_TRUE(estimate.well_formed);
    return static_cast<double>(estimate.parse_bytes) / static_cast<double>(bytes.size());
  }

  data::test::CapturingLogger logger_;
  WBSdkContext context_;
  ScopedWBSdkContext scope_{context_};
};

// Bytes in a block of exactly their size, so that a read past the end is caught by the address
// sanitizer.
class ExactBytes {
 public:
  explicit ExactBytes(const std::string& bytes)
      : size_(bytes.size()), data_(new uint8_t[bytes.size() == 0 ? 1 : bytes.size()]) {
    std::memcpy(data_.get(), bytes.data(), bytes.size());
  }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  size_t size_;
  std::unique_ptr<uint8_t[]> data_;
};

// The parse-memory benchmark measures protobuf's parse of each shape: the refused ones take
// 20 to 52 times their size, the two packed lists 8 and 1.
TEST_F(WireScanTest, HostileShapesAreRefusedBeforeParsingAndPackedListsPass) {
  const struct {
    const char* name;
    bool refused;
  } expected[] = {
      {"empty_object_records", true}, {"empty_roasters", true},      {"empty_attributes", true},
      {"empty_nested_values", true},  {"empty_strings", true},       {"unknown_field_records", true},
      {"packed_varints", false},      {"packed_floats", false},      {"map_entries", true},
      {"deep_nested_values", true},   {"oneof_switches", true},
  };
  const auto shapes = test::HostileWireShapes(kShapeBytes);
  ASSERT_EQ(shapes.size(), std::size(expected));
  for (size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(shapes[i].name);
    ASSERT_STREQ(shapes[i].name, expected[i].name);
    const std::string& bytes = shapes[i].bytes;
    logger_.lines.clear();
    WBMessage message;
    EXPECT_EQ(ProtoFactory::ParseWBMessage(&message, bytes.data(), bytes.size()),
              !expected[i].refused);
    WBMessage loaded;
    EXPECT_EQ(proto::ParseWBMessage(bytes.data(), bytes.size(), loaded), !expected[i].refused);
    if (expected[i].refused) {
      EXPECT_TRUE(Logged("[ProtoFactory::ParseWBMessage] " + std::to_string(bytes.size()) +
                         " bytes would take more than " +
                         std::to_string(16 * bytes.size() + 65536) +
                         " bytes to parse; dropped."));
      // Nothing was parsed.
      EXPECT_EQ(message.ByteSizeLong(), 0u);
    } else {
      EXPECT_LE(Ratio(bytes), 16.0);
    }
  }
}

TEST_F(WireScanTest, AnObjectRecordOfEmptyAttributesIsRefusedWhereObjectsAreLoaded) {
  const std::string record = test::Repeat(Nested(test::kElementAttributes, ""), kShapeBytes / 2);
  ::WBDataElement element;
  EXPECT_FALSE(ProtoFactory::ParseWBDataElement(&element, record.data(), record.size()));
  EXPECT_TRUE(Logged("[ProtoFactory::ParseWBDataElement] "));
  data::CWBPage page;
  EXPECT_EQ(page.LoadWBObj(record.data(), record.size()), 1u);
  EXPECT_TRUE(Logged("[CWBPage::LoadWBObj] " + std::to_string(record.size()) +
                     " bytes would take more than"));
  EXPECT_TRUE(Logged("[CWBPage::LoadWBObj] failed to load a object binary"));
}

TEST_F(WireScanTest, PackagesAsThisSystemWritesThemPass) {
  // Near the largest a message may be with scribbles; and only shapes and text boxes, whose many
  // small attributes take protobuf five times their size.
  for (const auto& bytes :
       {test::WrittenPagePackage(10000, true), test::WrittenPagePackage(20000, false)}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_LT(Ratio(bytes), 8.0);
    WBMessage message;
    ASSERT_TRUE(ProtoFactory::ParseWBMessage(&message, bytes.data(), bytes.size()));
    EXPECT_GE(message.page_archive().obj_elements_size(), 10000);
    WBMessage loaded;
    EXPECT_TRUE(proto::ParseWBMessage(bytes.data(), bytes.size(), loaded));
  }
}

// Every message the builders write, and what the loaders write for each kind of value, stays far
// below the bound.
TEST_F(WireScanTest, EveryPayloadTheBuildersWritePasses) {
  const std::unique_ptr<WBMessage> messages[] = {
      ProtoFactory::CreateUserJoin("doc-1", 3, "A user with a long name", 1, "avatar", "user-3",
                                   "someone@example.com", "account", 7, 1),
      ProtoFactory::CreateUserLeave("doc-1", 3, "user-3"),
      ProtoFactory::CreateUserUpdate("doc-1", 3, "user-3", "new name"),
      ProtoFactory::CreateUserCursor("doc-1", 3, "name", 0x9000, 1, 2.f, 3.f),
      ProtoFactory::CreateUserViewport("doc-1", 0x9000, 3, "name", 0, 0, 100, 100),
      ProtoFactory::CreateActivitySubscription("doc-1", 3, 0, 1, {1, 2, 3}),
      ProtoFactory::CreateReqSession("doc-1", 0, 3, 4, {3, 4}, 2),
      ProtoFactory::CreateReqEndSession("doc-1", 0, 3, 4),
      ProtoFactory::CreateRespSubStatus("doc-1", 0, 3, 4),
      ProtoFactory::CreateWBMessage(2),
  };
  for (const auto& message : messages) {
    const std::string bytes = message->SerializeAsString();
    SCOPED_TRACE(bytes.size());
    WBMessage parsed;
    EXPECT_TRUE(ProtoFactory::ParseWBMessage(&parsed, bytes.data(), bytes.size()));
  }
}

// The scan refuses as malformed only what protobuf refuses too, and reads nothing beyond the
// bytes: every cut of a written message, and random changes of its bytes.
TEST_F(WireScanTest, ScanAgreesWithProtobufOnCutAndChangedBytes) {
  std::string seed = test::WrittenPagePackage(6, true);
  {  // a map value, a nested value, an unknown field and an unknown group beside the records
    std::string entry;
    test::AppendTag(entry, 1, 1);
    entry.append(8, '\x01');
    entry += Nested(2, "page version");
    std::string group;
    test::AppendTag(group, 40, 3);
    test::AppendTag(group, 1, 0);
    test::AppendVarint(group, 5);
    test::AppendTag(group, 40, 4);
    const std::string attribute =
        Nested(test::kAttributeMap, Nested(1, entry)) + group + Nested(30, "unknown");
    seed = Nested(test::kEnvelopeDataElement,
                  Nested(test::kElementAttributes, attribute) +
                      Nested(test::kElementAttributes,
                             Nested(test::kAttributeNested,
                                    Nested(test::kArrayAttributes, attribute))));
  }
  const google::protobuf::LogSilencer quiet;  // protobuf reports each broken string it meets
  const auto check = [](const std::string& bytes) {
    const ExactBytes exact(bytes);
    const auto estimate = EstimateParseMemory(WireRoot::kMessage, exact.data(), exact.size());
    WBMessage message;
    if (message.ParseFromArray(exact.data(), static_cast<int>(exact.size()))) {
      EXPECT_TRUE(estimate.well_formed) << testing::PrintToString(bytes);
    }
  };
  for (size_t cut = 0; cut <= seed.size(); ++cut) check(seed.substr(0, cut));
  std::mt19937 random(36);
  for (int round = 0; round < 4000; ++round) {
    std::string changed = seed;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      changed[random() % changed.size()] = static_cast<char>(random() & 0xff);
    }
    check(changed);
  }
}

// protobuf parses 100 levels of messages below the top and no more; so does the scan, without
// deeper recursion than that.
TEST_F(WireScanTest, NestingStopsWhereProtobufStops) {
  for (const int levels : {99, 100, 101, 5000}) {
    SCOPED_TRACE(levels);
    // The data element is level 1, its attribute level 2, then nested values (odd levels) and
    // their attributes (even levels) by turns; each is written into the field that holds it.
    std::string bytes;
    for (int level = levels; level >= 1; --level) {
      const uint32_t field = level == 1   ? test::kEnvelopeDataElement
                             : level == 2 ? test::kElementAttributes
                             : level % 2 == 1 ? test::kAttributeNested
                                              : test::kArrayAttributes;
      bytes = Nested(field, bytes);
    }
    std::string as_group;  // the same depth in unknown groups
    for (int level = 0; level < levels; ++level) {
      std::string open;
      test::AppendTag(open, 40, 3);
      std::string close;
      test::AppendTag(close, 40, 4);
      as_group = open + as_group + close;
    }
    for (const std::string& shape : {bytes, as_group}) {
      const ExactBytes exact(shape);
      WBMessage message;
      const bool parsed = message.ParseFromArray(exact.data(), static_cast<int>(exact.size()));
      EXPECT_EQ(parsed, levels <= 100);
      EXPECT_EQ(EstimateParseMemory(WireRoot::kMessage, exact.data(), exact.size()).well_formed,
                parsed);
    }
  }
}

TEST_F(WireScanTest, EmptyAndAbsentBytes) {
  EXPECT_TRUE(EstimateParseMemory(WireRoot::kMessage, nullptr, 0).well_formed);
  EXPECT_FALSE(EstimateParseMemory(WireRoot::kMessage, nullptr, 4).well_formed);
  const char tag_zero[] = {0, 0};
  EXPECT_FALSE(EstimateParseMemory(WireRoot::kMessage, tag_zero, 2).well_formed);
}

}  // namespace
}  // namespace wbsdk::sync
