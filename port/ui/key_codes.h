// macOS virtual key codes (the ANSI keyboard's layout-independent key numbers) that the window
// server's key events carry, and the key that types each printable ASCII character.
#pragma once

#include <cstdint>
#include <optional>

namespace port::ui {

inline constexpr uint16_t kVirtualKeyReturn = 36;
inline constexpr uint16_t kVirtualKeyTab = 48;
inline constexpr uint16_t kVirtualKeySpace = 49;
inline constexpr uint16_t kVirtualKeyDelete = 51;
inline constexpr uint16_t kVirtualKeyEscape = 53;
inline constexpr uint16_t kVirtualKeyCommand = 55;
inline constexpr uint16_t kVirtualKeyShift = 56;
inline constexpr uint16_t kVirtualKeyCapsLock = 57;
inline constexpr uint16_t kVirtualKeyOption = 58;
inline constexpr uint16_t kVirtualKeyControl = 59;
inline constexpr uint16_t kVirtualKeyKeypadPlus = 69;
inline constexpr uint16_t kVirtualKeyKeypadMinus = 78;
inline constexpr uint16_t kVirtualKeyForwardDelete = 117;
inline constexpr uint16_t kVirtualKeyLeftArrow = 123;
inline constexpr uint16_t kVirtualKeyRightArrow = 124;
inline constexpr uint16_t kVirtualKeyDownArrow = 125;
inline constexpr uint16_t kVirtualKeyUpArrow = 126;

// The key that types an ASCII character on the ANSI keyboard, and whether Shift is needed for
// it: letters (upper case with Shift), digits, space, tab, return and the punctuation of the
// main block. None for other characters (control characters, bytes above 0x7F).
struct KeyStroke {
  uint16_t key_code = 0;
  bool shift = false;
};
std::optional<KeyStroke> key_stroke_for_ascii(char character);

}  // namespace port::ui
