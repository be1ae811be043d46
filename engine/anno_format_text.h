// Fixed-size number formatting for labels: a decimal into 10 chars and two digits into 16 wide
// chars, always NUL-terminated, truncating rather than overrunning.
#pragma once

// "%d" of value: at most 9 characters and the NUL (INT_MIN keeps its first 9 characters).
void FormatDecimal(char (&out)[10], int value);

// "%02d" of value: at most 15 characters and the NUL.
void FormatTwoDigitsW(wchar_t (&out)[16], int value);
