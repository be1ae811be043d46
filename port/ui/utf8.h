// UTF-8 checks for text that reaches the window server from outside (titles, key characters,
// pasteboard strings).
#pragma once

#include <string_view>

namespace port::ui {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short.
bool is_valid_utf8(std::string_view text);

}  // namespace port::ui
