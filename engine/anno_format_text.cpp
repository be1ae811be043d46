// Number formatting into fixed buffers through the bounded printf family.
#include "engine/anno_format_text.h"

#include <cstdio>
#include <cwchar>

void FormatDecimal(char (&out)[10], int value) {
  // snprintf truncates to fit and always terminates.
  if (std::snprintf(out, sizeof(out), "%d", value) < 0) out[0] = '\0';
}

void FormatTwoDigitsW(wchar_t (&out)[16], int value) {
  // swprintf reports truncation as a negative result; an int never needs more than 11 chars,
  // so that only guards against a failing C library.
  if (std::swprintf(out, sizeof(out) / sizeof(out[0]), L"%02d", value) < 0) out[0] = L'\0';
}
