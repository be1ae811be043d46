// The load-time tables, each a function-local static built from a table in code on first use, so
// that no global constructor runs when the plug-in is loaded and concurrent first uses build once.
#include "engine/anno_load_time_tables.h"

#include <array>
#include <utility>

#include "platform/mac/anno_clipboard_manager.h"

namespace {

// Hash maps of these tables keep at most one entry per bucket.
constexpr float kMaxLoadFactor = 1.0f;

constexpr uint32_t Letter(char lowercase) {
  return kAnnoKeyLetterBase + static_cast<uint32_t>(lowercase);
}
constexpr uint32_t Digit(uint32_t digit) { return kAnnoKeyDigitBase + digit; }

struct KeyEntry {
  uint16_t mac_key_code;
  uint32_t engine_key;
};

// The platform's virtual key codes (the ANSI layout's positions) of every key the engine knows.
constexpr std::array<KeyEntry, 41> kKeyEntries{{
    {48, kAnnoKeyTab},          {53, kAnnoKeyEscape},     {51, kAnnoKeyDelete},
    {117, kAnnoKeyDelete},      {123, kAnnoKeyLeft},      {124, kAnnoKeyRight},
    {126, kAnnoKeyUp},          {125, kAnnoKeyDown},      {42, kAnnoKeyBackslash},
    {44, kAnnoKeySlash},        {27, kAnnoKeyMinus},      {78, kAnnoKeyMinus},
    {24, kAnnoKeyEqual},        {47, kAnnoKeyPeriod},     {43, kAnnoKeyComma},
    {69, kAnnoKeyKeypadPlus},   {49, kAnnoKeySpace},      {29, Digit(0)},
    {18, Digit(1)},             {19, Digit(2)},           {0, Letter('a')},
    {11, Letter('b')},          {8, Letter('c')},         {2, Letter('d')},
    {14, Letter('e')},          {3, Letter('f')},         {5, Letter('g')},
    {4, Letter('h')},           {34, Letter('i')},        {37, Letter('l')},
    {46, Letter('m')},          {45, Letter('n')},        {35, Letter('p')},
    {15, Letter('r')},          {1, Letter('s')},         {17, Letter('t')},
    {32, Letter('u')},          {9, Letter('v')},         {7, Letter('x')},
    {16, Letter('y')},          {6, Letter('z')},
}};

constexpr std::array<uint32_t, 13> kFontSizes{8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32};

constexpr uint32_t kFirstStyleId = 200;
constexpr uint32_t kStyleIdCount = 9;

constexpr std::array<std::pair<uint32_t, uint32_t>, 8> kStickyNoteColors{{
    {0xFFFFEB99, 0xFFFFBF39},
    {0xFFFFC699, 0xFFFF8422},
    {0xFFCFB2FF, 0xFFA477FF},
    {0xFFB8E0B8, 0xFF66CC84},
    {0xFF99BEFF, 0xFF2D8CFF},
    {0xFFF7A1A1, 0xFFF46670},
    {0xFF444B53, 0xFF252A30},
    {0xFFF5F5F5, 0xFFF7F9FA},
}};

AnnoMacKeyCodeMap BuildKeyCodeMap() {
  AnnoMacKeyCodeMap map;
  map.max_load_factor(kMaxLoadFactor);
  map.reserve(kKeyEntries.size());
  // emplace keeps the first value of a repeated key.
  for (const KeyEntry& entry : kKeyEntries) map.emplace(entry.mac_key_code, entry.engine_key);
  return map;
}

std::unordered_map<uint32_t, uint32_t> BuildStyleBitMap() {
  std::unordered_map<uint32_t, uint32_t> map;
  map.max_load_factor(kMaxLoadFactor);
  for (uint32_t i = 0; i < kStyleIdCount; ++i) map.emplace(kFirstStyleId + i, 1u << i);
  return map;
}

std::unordered_map<uint64_t, uint64_t> BuildObjectIdMap() {
  std::unordered_map<uint64_t, uint64_t> map;
  map.max_load_factor(kMaxLoadFactor);
  return map;
}

}  // namespace

const AnnoMacKeyCodeMap& MacKeyCodeMap() {
  static const AnnoMacKeyCodeMap map = BuildKeyCodeMap();
  return map;
}

uint32_t TranslateMacKeyCode(uint16_t mac_key_code) {
  const AnnoMacKeyCodeMap& map = MacKeyCodeMap();
  const auto found = map.find(mac_key_code);
  return found == map.end() ? kAnnoKeyNone : found->second;
}

const std::vector<uint32_t>& AnnoFontSizeList() {
  static const std::vector<uint32_t> sizes(kFontSizes.begin(), kFontSizes.end());
  return sizes;
}

const std::unordered_map<uint32_t, uint32_t>& RichTextStyleBitMap() {
  static const std::unordered_map<uint32_t, uint32_t> map = BuildStyleBitMap();
  return map;
}

std::unordered_map<uint64_t, uint64_t>& WhiteboardObjectIdMap() {
  static std::unordered_map<uint64_t, uint64_t> map = BuildObjectIdMap();
  return map;
}

const std::map<uint32_t, uint32_t>& StickyNoteColorMap() {
  static const std::map<uint32_t, uint32_t> map(kStickyNoteColors.begin(), kStickyNoteColors.end());
  return map;
}

CAnnoClipboardManager& AnnoClipboard() {
  // Destroyed at process exit, which lets the pasteboard go.
  static CAnnoClipboardManagerMac clipboard;
  return clipboard;
}
