// The process-wide tables and singletons other subsystems read: the key-code map, the font-size
// list, the rich-text style bits, the whiteboard object-id map, the sticky-note colours and the
// clipboard. Each is built on first use (thread-safe) and kept for the life of the process.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class CAnnoClipboardManager;

// The platform's virtual key code (the Carbon codes) to the engine's key code (AnnoKeyCode).
using AnnoMacKeyCodeMap = std::unordered_map<uint16_t, uint32_t>;
// Engine key codes the map produces.
inline constexpr uint32_t kAnnoKeyTab = 1;
inline constexpr uint32_t kAnnoKeyEscape = 2;
inline constexpr uint32_t kAnnoKeyDelete = 3;  // backspace and forward delete alike
inline constexpr uint32_t kAnnoKeyLeft = 5;
inline constexpr uint32_t kAnnoKeyRight = 6;
inline constexpr uint32_t kAnnoKeyUp = 7;
inline constexpr uint32_t kAnnoKeyDown = 8;
inline constexpr uint32_t kAnnoKeyBackslash = 9;
inline constexpr uint32_t kAnnoKeySlash = 10;
inline constexpr uint32_t kAnnoKeyMinus = 11;  // main and keypad minus alike
inline constexpr uint32_t kAnnoKeyEqual = 12;
inline constexpr uint32_t kAnnoKeyPeriod = 13;
inline constexpr uint32_t kAnnoKeyComma = 15;
inline constexpr uint32_t kAnnoKeyKeypadPlus = 16;
inline constexpr uint32_t kAnnoKeySpace = 17;
inline constexpr uint32_t kAnnoKeyDigitBase = 0x100;   // + the digit (0, 1, 2 are mapped)
inline constexpr uint32_t kAnnoKeyLetterBase = 0x200;  // + the lowercase ASCII letter
// The engine key for an unmapped platform key.
inline constexpr uint32_t kAnnoKeyNone = 0;
// The engine keys of a lowercase ASCII letter and of a digit.
constexpr uint32_t AnnoLetterKey(char lowercase) {
  return kAnnoKeyLetterBase + static_cast<uint32_t>(lowercase);
}
constexpr uint32_t AnnoDigitKey(uint32_t digit) { return kAnnoKeyDigitBase + digit; }

// 41 keys: Tab, Escape, both deletes, the arrows, \ / - = . , space, keypad minus and plus, the
// digits 0 to 2 and every letter but j, k, o, q and w. Read without a lock once built.
const AnnoMacKeyCodeMap& MacKeyCodeMap();
// The engine key for a platform key code; kAnnoKeyNone when the key is not in the map.
uint32_t TranslateMacKeyCode(uint16_t mac_key_code);

// The font sizes a text box offers, smallest first: 8 to 32 in steps of 2.
const std::vector<uint32_t>& AnnoFontSizeList();

// Rich-text style id (200 to 208) to its bit (1 << (id - 200)).
const std::unordered_map<uint32_t, uint32_t>& RichTextStyleBitMap();

// Whiteboard object ids (64-bit) to what the object factory registers under them; empty until
// it registers something. Main thread only, like the factory.
std::unordered_map<uint64_t, uint64_t>& WhiteboardObjectIdMap();

// A sticky note's fill colour (ARGB) to the colour of its darker fold.
const std::map<uint32_t, uint32_t>& StickyNoteColorMap();

// The one clipboard, over the general pasteboard.
CAnnoClipboardManager& AnnoClipboard();
