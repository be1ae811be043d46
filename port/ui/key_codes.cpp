// The key that types each printable ASCII character on the ANSI keyboard: one table, indexed by
// character, of virtual key codes and whether Shift is held.
#include "port/ui/key_codes.h"

#include <array>

namespace port::ui {
namespace {

struct CharacterKey {
  char character;
  uint16_t key_code;
  bool shift;
};

constexpr std::array<CharacterKey, 97> kCharacterKeys{{
    // Letters: the key of the lower-case letter, with Shift for the upper case one.
    {'a', 0, false},   {'s', 1, false},   {'d', 2, false},   {'f', 3, false},
    {'h', 4, false},   {'g', 5, false},   {'z', 6, false},   {'x', 7, false},
    {'c', 8, false},   {'v', 9, false},   {'b', 11, false},  {'q', 12, false},
    {'w', 13, false},  {'e', 14, false},  {'r', 15, false},  {'y', 16, false},
    {'t', 17, false},  {'o', 31, false},  {'u', 32, false},  {'i', 34, false},
    {'p', 35, false},  {'l', 37, false},  {'j', 38, false},  {'k', 40, false},
    {'n', 45, false},  {'m', 46, false},
    {'A', 0, true},    {'S', 1, true},    {'D', 2, true},    {'F', 3, true},
    {'H', 4, true},    {'G', 5, true},    {'Z', 6, true},    {'X', 7, true},
    {'C', 8, true},    {'V', 9, true},    {'B', 11, true},   {'Q', 12, true},
    {'W', 13, true},   {'E', 14, true},   {'R', 15, true},   {'Y', 16, true},
    {'T', 17, true},   {'O', 31, true},   {'U', 32, true},   {'I', 34, true},
    {'P', 35, true},   {'L', 37, true},   {'J', 38, true},   {'K', 40, true},
    {'N', 45, true},   {'M', 46, true},
    // The digit row, and the symbols Shift gives on it.
    {'1', 18, false},  {'2', 19, false},  {'3', 20, false},  {'4', 21, false},
    {'6', 22, false},  {'5', 23, false},  {'9', 25, false},  {'7', 26, false},
    {'8', 28, false},  {'0', 29, false},
    {'!', 18, true},   {'@', 19, true},   {'#', 20, true},   {'$', 21, true},
    {'^', 22, true},   {'%', 23, true},   {'(', 25, true},   {'&', 26, true},
    {'*', 28, true},   {')', 29, true},
    // Punctuation of the main block.
    {'=', 24, false},  {'+', 24, true},   {'-', 27, false},  {'_', 27, true},
    {']', 30, false},  {'}', 30, true},   {'[', 33, false},  {'{', 33, true},
    {'\'', 39, false}, {'"', 39, true},   {';', 41, false},  {':', 41, true},
    {'\\', 42, false}, {'|', 42, true},   {',', 43, false},  {'<', 43, true},
    {'/', 44, false},  {'?', 44, true},   {'.', 47, false},  {'>', 47, true},
    {'`', 50, false},  {'~', 50, true},
    // White space.
    {' ', kVirtualKeySpace, false}, {'\t', kVirtualKeyTab, false},
    {'\n', kVirtualKeyReturn, false},
}};

}  // namespace

std::optional<KeyStroke> key_stroke_for_ascii(char character) {
  for (const CharacterKey& key : kCharacterKeys) {
    if (key.character == character) return KeyStroke{key.key_code, key.shift};
  }
  return std::nullopt;
}

}  // namespace port::ui
