// The load-time tables: every key of the key-code map and keys it must not have, the font sizes,
// the style bits and the sticky-note colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/anno_load_time_tables.h"

namespace {

// One row of the expected key map. The key text only labels a failure. Two key codes may share an
// engine key, as Delete (51) and Fwd delete (117) both give 3, but no key code appears twice.
struct KeyCase {
  uint16_t mac_key_code;
  const char* key;
  uint32_t engine_key;
};

// Written out from the platform's virtual key codes and the engine's key numbers.
constexpr KeyCase kMappedKeys[] = {
    {48, "Tab", 1},        {53, "Escape", 2},       {51, "Delete", 3},
    {117, "Fwd delete", 3}, {123, "Left", 5},       {124, "Right", 6},
    {126, "Up", 7},        {125, "Down", 8},        {42, "Backslash", 9},
    {44, "Slash", 10},     {27, "Minus", 11},       {78, "Keypad minus", 11},
    {24, "Equal", 12},     {47, "Period", 13},      {43, "Comma", 15},
    {69, "Keypad plus", 16}, {49, "Space", 17},     {29, "0", 0x100},
    {18, "1", 0x101},      {19, "2", 0x102},        {0, "A", 0x261},
    {11, "B", 0x262},      {8, "C", 0x263},         {2, "D", 0x264},
    {14, "E", 0x265},      {3, "F", 0x266},         {5, "G", 0x267},
    {4, "H", 0x268},       {34, "I", 0x269},        {37, "L", 0x26C},
    {46, "M", 0x26D},      {45, "N", 0x26E},        {35, "P", 0x270},
    {15, "R", 0x272},      {1, "S", 0x273},         {17, "T", 0x274},
    {32, "U", 0x275},      {9, "V", 0x276},         {7, "X", 0x278},
    {16, "Y", 0x279},      {6, "Z", 0x27A},
};

TEST(MacKeyCodeMap, HoldsExactlyTheEngineKeys) {
  const AnnoMacKeyCodeMap& map = MacKeyCodeMap();
  // The codes in the table are all different, so an equal size together with every lookup below
  // leaves no room for an extra entry. Letters follow 0x200 plus the lower-case ASCII code: C is
  // 0x200 + 0x63 = 0x263.
  EXPECT_EQ(map.size(), std::size(kMappedKeys));
  EXPECT_LE(map.load_factor(), 1.0f);
  for (const KeyCase& c : kMappedKeys) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(TranslateMacKeyCode(c.mac_key_code), c.engine_key);
  }
}

TEST(MacKeyCodeMap, KeysWithoutEngineKeyTranslateToNone) {
  // J, K, O, Q, W; the digits from 3; Return; the modifier keys themselves; codes past the keys.
  constexpr uint16_t kUnmapped[] = {38, 40, 31, 12, 13, 20, 21, 23, 22, 26, 28, 25,
                                    36, 55, 56, 58, 59, 127, 0xFFFF};
  for (const uint16_t code : kUnmapped) {
    SCOPED_TRACE(code);
    // A missing code must give kAnnoKeyNone. The code itself cannot signal this, because 0 is a
    // real key, the letter A.
    EXPECT_EQ(TranslateMacKeyCode(code), kAnnoKeyNone);
  }
}

TEST(LoadTimeTables, FontSizesRunFromEightToThirtyTwoInSteps) {
  // Compares order and count too: thirteen sizes, each two above the one before.
  EXPECT_EQ(AnnoFontSizeList(),
            (std::vector<uint32_t>{8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32}));
}

TEST(LoadTimeTables, StyleIdsMapToTheirBits) {
  const auto& bits = RichTextStyleBitMap();
  // Each id sets one bit, 1 shifted left by id - 200, so styles can be combined: 203 gives 1 << 3
  // = 8 and 208 gives 1 << 8 = 256.
  const std::pair<uint32_t, uint32_t> kExpected[] = {{200, 1},  {201, 2},  {202, 4},
                                                     {203, 8},  {204, 16}, {205, 32},
                                                     {206, 64}, {207, 128}, {208, 256}};
  EXPECT_EQ(bits.size(), std::size(kExpected));
  for (const auto& [id, bit] : kExpected) {
    // Stops before at(), which needs the key to be present.
    ASSERT_TRUE(bits.contains(id)) << id;
    EXPECT_EQ(bits.at(id), bit) << id;
  }
  // The ids just outside both ends have no bit.
  EXPECT_FALSE(bits.contains(209));
  EXPECT_FALSE(bits.contains(199));
}

TEST(LoadTimeTables, StickyNoteColoursPairFillAndFold) {
  const std::map<uint32_t, uint32_t> expected{
      {0xFFFFEB99, 0xFFFFBF39}, {0xFFFFC699, 0xFFFF8422}, {0xFFCFB2FF, 0xFFA477FF},
      {0xFFB8E0B8, 0xFF66CC84}, {0xFF99BEFF, 0xFF2D8CFF}, {0xFFF7A1A1, 0xFFF46670},
      {0xFF444B53, 0xFF252A30}, {0xFFF5F5F5, 0xFFF7F9FA}};
  // Whole maps are compared, so a missing, extra or altered pair fails. The key is the fill colour
  // and the value its fold.
  EXPECT_EQ(StickyNoteColorMap(), expected);
}

}  // namespace
