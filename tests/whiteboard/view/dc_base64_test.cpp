// Base64 decoding of exported pictures: whole and partial groups, padding, the two last letters
// of the alphabet, and what lies outside the alphabet skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whiteboard/view/dc_base64.h"

namespace {

struct Base64Case {
  const char* text;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(DCBase64Test, DecodesTheStandardAlphabetAndSkipsEverythingElse) {
  const Base64Case cases[] = {
      {"", {}},
      {"TWFu", Bytes("Man")},
      {"TWE=", Bytes("Ma")},
      {"TQ==", Bytes("M")},
      {"TWE", Bytes("Ma")},       // padding left out
      {"TQ", Bytes("M")},
      {"T", {}},                  // six bits make no byte
      {"aGVsbG8=", Bytes("hello")},
      {"aGVs\r\nbG8=", Bytes("hello")},
      {" aG\tVs bG8 =\n", Bytes("hello")},
      {"aGVs*bG8-", Bytes("hello")},  // '-' and '*' belong to no standard alphabet
      {"+/8=", {0xFB, 0xFF}},
      {"AAEC/w==", {0x00, 0x01, 0x02, 0xFF}},
      {"TQ==TWFu", Bytes("M")},   // nothing after the padding
      {"====", {}},
  };
  for (const Base64Case& c : cases) {
    EXPECT_EQ(DecodeBase64(c.text), c.bytes) << '"' << c.text << '"';
  }
}

TEST(DCBase64Test, BytesAboveSevenBitsAreNoLetters) {
  const std::string text = std::string("TW") + static_cast<char>(0xC3) + static_cast<char>(0xA9) +
                           "Fu" + static_cast<char>(0xFF);
  EXPECT_EQ(DecodeBase64(text), Bytes("Man"));
}

}  // namespace
