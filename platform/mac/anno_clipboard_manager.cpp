// The clipboard over the general pasteboard: UTF-16 units in, UTF-8 on the pasteboard, UTF-16
// units out.
#include "platform/mac/anno_clipboard_manager.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/anno_log.h"
#include "platform/mac/anno_text_conversion.h"
#include "port/ui/pasteboard.h"

// Copies text to and from the general pasteboard, converting between UTF-16 units and UTF-8 on the
// way; malformed input is replaced and logged, so it does not make either direction fail.
bool CAnnoClipboardManagerMac::SetText(const std::wstring& text) {
  size_t replaced = 0;
  const std::string utf8 = Utf16UnitsToUtf8(text, &replaced);
  if (replaced != 0) {
    ANNO_LOG_WARNING("[CAnnoClipboardManagerMac::SetText] %zu malformed UTF-16 units replaced",
                     replaced);
  }
  port::ui::Pasteboard& pasteboard = port::ui::Pasteboard::general();
  // Declaring the types clears the old contents and announces the string type, so it has to come
  // before set_string. The data follows at once, so no owner is named.
  pasteboard.declare_types({port::ui::kStringPboardType}, nullptr);
  return pasteboard.set_string(utf8, port::ui::kStringPboardType);
}

std::wstring CAnnoClipboardManagerMac::GetText() {
  const std::optional<std::string> utf8 =
      port::ui::Pasteboard::general().string_for_type(port::ui::kStringPboardType);
  // No string on the pasteboard and an empty string both come back as an empty result.
  if (!utf8.has_value()) return {};
  size_t replaced = 0;
  std::wstring units = Utf8ToUtf16Units(*utf8, &replaced);
  if (replaced != 0) {
    ANNO_LOG_WARNING("[CAnnoClipboardManagerMac::GetText] %zu ill-formed UTF-8 sequences replaced",
                     replaced);
  }
  return units;
}
