// Tests of the RTP header and the one-byte header extension against hand-written bytes: the
// built header, its size query and refusals, the extension block's padding and limits, and the
// element lookup, which must never read an element past the end of the block.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "net/rtp/rtp_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Preset in the size arguments, so a test can tell a size that was written from one left alone.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Element 3 with 6 data bytes and element 5 with 1, as the whiteboard channel sends them.
const Bytes kElement3 = {0x35, 0x01, 0xC0, 0x00, 0x07, 0x00, 0x00};
const Bytes kElement5 = {0x50, 0x00};

// Makes the two calls a caller needs: a null buffer asks for the size, then the same elements are
// built into a block of exactly that size. Elements are passed without lengths, since the first
// byte of each tells its own. The 0xEE filling shows up wherever the builder leaves a byte
// unwritten.
Bytes BuildBlock(const std::vector<Bytes>& elements) {
  std::vector<const uint8_t*> pointers;
  for (const Bytes& element : elements) pointers.push_back(element.data());
  uint32_t size = 0;
  EXPECT_TRUE(BuildRtpHeaderExtension(nullptr, pointers.data(),
                                      static_cast<uint32_t>(pointers.size()), &size));
  Bytes block(size, 0xEE);
  EXPECT_TRUE(BuildRtpHeaderExtension(block.data(), pointers.data(),
                                      static_cast<uint32_t>(pointers.size()), &size));
  return block;
}

// An element of id and total size (2 to 17 bytes), its data bytes all equal to id.
Bytes Element(uint8_t id, uint32_t size) {
  Bytes element(size, id);
  // The low four bits hold the number of data bytes less one, and size also counts this header
  // byte, hence size - 2: 17 bytes give 15, the most that fits.
  element[0] = static_cast<uint8_t>((id << 4) | (size - 2));
  return element;
}

RtpHeaderParams WhiteboardParams() {
  RtpHeaderParams params;
  // The field keeps the marker in its lowest bit and the type above it, the reverse of the packet:
  // 0xC9 is 100 * 2 + 1 and goes out as 0xE4, which is 0x80 plus 100.
  params.marker_and_type = 0xC9;  // marker set, payload type 100
  params.sequence = 0x1234;
  params.timestamp = 0x01020304;
  params.ssrc = 0xAABBCCDD;
  return params;
}

TEST(RtpHeader, BuildsHeaderAndExtensionAsWritten) {
  const Bytes block = BuildBlock({kElement3, kElement5});
  const Bytes payload = {0x11, 0x22, 0x33};
  Bytes packet(64, 0xEE);
  uint32_t total = 0;
  ASSERT_EQ(1u, BuildRtpHeader(packet.data(), static_cast<uint32_t>(packet.size()), WhiteboardParams(),
                               block.data(), payload.data(), 3, &total));
  EXPECT_EQ(31u, total);
  packet.resize(total);
  const Bytes expected = {0x90, 0xE4, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC,
                          0xDD, 0xBE, 0xDE, 0x00, 0x03, 0x35, 0x01, 0xC0, 0x00, 0x07, 0x00,
                          0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33};
  EXPECT_EQ(expected, packet);
  EXPECT_EQ(28u, GetRtpHeaderLength(packet.data()));
}

TEST(RtpHeader, CsrcsComeBeforeTheExtension) {
  RtpHeaderParams params;
  params.csrc_count = 2;
  params.csrc[0] = 0x01020304;
  params.csrc[1] = 0x05060708;
  params.sequence = 0xFFFF;
  const Bytes block = BuildBlock({{0x10, 0xAB}});
  // The room is exactly what is needed: 12 + 2 * 4 + 8 = 28. Byte 0 becomes 0x92, version 2 with
  // the extension bit and a CSRC count of 2.
  Bytes packet(28, 0xEE);
  uint32_t total = 0;
  ASSERT_EQ(1u, BuildRtpHeader(packet.data(), 28, params, block.data(), nullptr, 0, &total));
  EXPECT_EQ(28u, total);
  const Bytes expected = {0x92, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                          0xBE, 0xDE, 0x00, 0x01, 0x10, 0xAB, 0x00, 0x00};
  EXPECT_EQ(expected, packet);
  EXPECT_EQ(28u, GetRtpHeaderLength(packet.data()));
}

TEST(RtpHeader, PlainHeaderIsTwelveBytesWithVersionTwoAndNoPadding) {
  // Filled with ones, so 0x80 in byte 0 proves that the padding, extension and count bits are
  // cleared rather than kept from the buffer.
  Bytes packet(12, 0xFF);
  uint32_t total = 0;
  ASSERT_EQ(1u, BuildRtpHeader(packet.data(), 12, WhiteboardParams(), nullptr, nullptr, 0, &total));
  EXPECT_EQ(12u, total);
  EXPECT_EQ(0x80, packet[0]);
  EXPECT_EQ(12u, GetRtpHeaderLength(packet.data()));
}

// The size query succeeds with no payload bytes to read: 12 + 16 + 1200 = 1228. A buffer one byte
// short of 28 fails, but the total is still reported and the buffer left as it was, so a caller
// can come back with enough room.
TEST(RtpHeader, SizeQueryAndTooSmallCapacityReportTheTotal) {
  const Bytes block = BuildBlock({kElement3, kElement5});
  uint32_t total = kUntouched;
  EXPECT_EQ(1u, BuildRtpHeader(nullptr, 0, WhiteboardParams(), block.data(), nullptr, 1200, &total));
  EXPECT_EQ(1228u, total);

  Bytes packet(27, 0xEE);
  total = kUntouched;
  EXPECT_EQ(0u, BuildRtpHeader(packet.data(), 27, WhiteboardParams(), block.data(), nullptr, 0, &total));
  EXPECT_EQ(28u, total);
  EXPECT_EQ(Bytes(27, 0xEE), packet);
}

TEST(RtpHeader, SixteenCsrcsFailWithSizeUntouched) {
  RtpHeaderParams params = WhiteboardParams();
  // The CSRC count has four bits in the header, so 15 is the most it can say. Unlike a buffer that
  // is too small, this fails with no total reported, in the size query too.
  params.csrc_count = 16;
  Bytes packet(128, 0xEE);
  uint32_t total = kUntouched;
  EXPECT_EQ(0u, BuildRtpHeader(packet.data(), 128, params, nullptr, nullptr, 0, &total));
  EXPECT_EQ(kUntouched, total);
  EXPECT_EQ(0u, BuildRtpHeader(nullptr, 0, params, nullptr, nullptr, 0, &total));
  EXPECT_EQ(kUntouched, total);
  EXPECT_EQ(Bytes(128, 0xEE), packet);
}

TEST(RtpHeaderExtension, PadsTheElementsToWholeWords) {
  const Bytes expected = {0xBE, 0xDE, 0x00, 0x03, 0x35, 0x01, 0xC0, 0x00,
                          0x07, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(expected, BuildBlock({kElement3, kElement5}));
}

// Eleven 17-byte elements (ids 1 to 11) and then elements of ids 12 and 13 of these sizes.
struct BlockLimitCase {
  uint32_t size12;
  uint32_t size13;
  bool fits;
  uint32_t block_size;
};

class RtpHeaderExtensionLimit : public ::testing::TestWithParam<BlockLimitCase> {};

// The eleven elements take 187 bytes. With 4 and 2 more that is 193, padded to 196, and 200 with
// the block's own 4-byte header; with 8 and 2 it is 197, padded to 200, and over the limit at 204.
// The size query succeeds and reports 204 all the same, so a caller learns of the limit only from
// the build itself.
TEST_P(RtpHeaderExtensionLimit, BlocksUpTo200BytesAreBuilt) {
  const BlockLimitCase& c = GetParam();
  std::vector<Bytes> elements;
  for (uint8_t id = 1; id <= 11; ++id) elements.push_back(Element(id, 17));
  elements.push_back(Element(12, c.size12));
  elements.push_back(Element(13, c.size13));
  std::vector<const uint8_t*> pointers;
  for (const Bytes& element : elements) pointers.push_back(element.data());

  uint32_t size = kUntouched;
  EXPECT_TRUE(BuildRtpHeaderExtension(nullptr, pointers.data(), 13, &size));
  EXPECT_EQ(c.block_size, size);
  Bytes block(256, 0xEE);
  size = kUntouched;
  EXPECT_EQ(c.fits, BuildRtpHeaderExtension(block.data(), pointers.data(), 13, &size));
  EXPECT_EQ(c.block_size, size);
  if (c.fits) {
    EXPECT_EQ(0x00, block[2]);
    EXPECT_EQ(49, block[3]);  // 196 bytes of body
    EXPECT_EQ(0xEE, block[200]);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RtpHeaderExtensionLimit,
                         ::testing::Values(BlockLimitCase{4, 2, true, 200},     // 193 bytes
                                           BlockLimitCase{7, 2, true, 200},     // 196 bytes
                                           BlockLimitCase{8, 2, false, 204},    // 197 bytes
                                           BlockLimitCase{17, 17, false, 228})); // 221 bytes

TEST(RtpHeaderExtension, RefusesRepeatedIdsAndIdsThatCannotBeSent) {
  const struct {
    std::vector<Bytes> elements;
    bool ok;
  } cases[] = {
      {{kElement3, kElement3}, false},
      {{kElement3, kElement5}, true},
      {{kElement5, kElement3}, true},
      // Id 0 reads as padding to a receiver, id 15 stops its walk.
      {{Element(0, 3)}, false},
      {{kElement3, Element(15, 2)}, false},
      {{Element(14, 17)}, true},
  };
  // Ids may come in any order, as 5 before 3 shows, but not twice. A list refused for its ids
  // leaves the size unwritten, unlike a block that is over the size limit.
  for (const auto& c : cases) {
    std::vector<const uint8_t*> pointers;
    for (const Bytes& element : c.elements) pointers.push_back(element.data());
    uint32_t size = kUntouched;
    Bytes block(64, 0xEE);
    EXPECT_EQ(c.ok, BuildRtpHeaderExtension(block.data(), pointers.data(),
                                            static_cast<uint32_t>(pointers.size()), &size))
        << "first element byte " << int{c.elements[0][0]};
    if (!c.ok) {
      EXPECT_EQ(kUntouched, size);
    }
  }
  const uint8_t* none[] = {nullptr};
  uint32_t size = kUntouched;
  EXPECT_FALSE(BuildRtpHeaderExtension(nullptr, none, 1, &size));
  EXPECT_FALSE(BuildRtpHeaderExtension(nullptr, none, 0, &size));
  EXPECT_EQ(kUntouched, size);
}

TEST(RtpHeaderExtension, FindsElementsAcrossPadding) {
  // pad, element 3, pad, element 5, pad
  const Bytes block = {0xBE, 0xDE, 0x00, 0x03, 0x00, 0x35, 0x01, 0xC0, 0x00, 0x07,
                       0x00, 0x00, 0x00, 0x50, 0x00, 0x00};
  uint8_t size = 0xFF;
  // The result points at the element's header byte and the size counts that byte with the data.
  // Element 3 fills bytes 5 to 11, a pad follows at 12, and element 5 takes bytes 13 and 14.
  EXPECT_EQ(block.data() + 13, FindRtpHeaderExtensionElement(block.data(), 5, &size));
  EXPECT_EQ(2, size);
  EXPECT_EQ(block.data() + 5, FindRtpHeaderExtensionElement(block.data(), 3, &size));
  EXPECT_EQ(7, size);
  EXPECT_EQ(block.data() + 5, FindRtpHeaderExtensionElement(block.data(), 3, nullptr));
  size = 0xFF;
  EXPECT_EQ(nullptr, FindRtpHeaderExtensionElement(block.data(), 7, &size));
  EXPECT_EQ(0, size);
}

TEST(RtpHeaderExtension, LookupStopsAtTheBodysEndAndAtIdFifteen) {
  const struct {
    const char* what;
    Bytes bytes;  // the block and the packet bytes after it
    uint8_t id;
  } cases[] = {
      // Element 3 claims 6 data bytes but the body ends after 3: the rest is payload.
      {"element past the body", {0xBE, 0xDE, 0x00, 0x01, 0x35, 0x01, 0xC0, 0x00, 0xAA, 0xBB, 0xCC}, 3},
      // The body's last byte starts an element of two bytes.
      {"element header as last byte", {0xBE, 0xDE, 0x00, 0x01, 0x00, 0x00, 0x00, 0x50}, 5},
      // Id 15 ends the walk: what follows it is not an element.
      {"id 15", {0xBE, 0xDE, 0x00, 0x02, 0xF0, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00}, 5},
  };
  // In the first case the body holds 4 bytes while element 3 needs 7, so a result would take in 3
  // payload bytes. In the last, 0x50 lies inside the 8-byte body and would be found if the walk
  // went on past id 15.
  for (const auto& c : cases) {
    uint8_t size = 0xFF;
    EXPECT_EQ(nullptr, FindRtpHeaderExtensionElement(c.bytes.data(), c.id, &size)) << c.what;
    EXPECT_EQ(0, size) << c.what;
  }
}

}  // namespace
