// Base64 decoding over the standard alphabet, skipping what lies outside it.
#include "whiteboard/view/dc_base64.h"

#include <array>

namespace {

constexpr int8_t kNotInAlphabet = -1;
constexpr char kPadding = '=';

// The 6-bit value of each character of the alphabet; kNotInAlphabet for every other byte.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  table.fill(kNotInAlphabet);
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return table;
}
constexpr std::array<int8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::vector<uint8_t> DecodeBase64(std::string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t bits = 0;     // the sextets not yet written, newest in the low bits
  int pending_bits = 0;  // how many of them there are (0 to 18 between bytes)
  for (char c : text) {
    if (c == kPadding) break;
    const int8_t value = kDecodeTable[static_cast<uint8_t>(c)];
    if (value == kNotInAlphabet) continue;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    pending_bits += 6;
    if (pending_bits >= 8) {
      pending_bits -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> pending_bits));
      bits &= (1u << pending_bits) - 1;
    }
  }
  return bytes;
}
