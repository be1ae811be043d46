// Reading the host's record texts and page ids.
#include "whiteboard/app/dc_host_texts.h"

#include <cinttypes>
#include <limits>

#include "engine/anno_log.h"

// Turns the host's length-counted texts into strings and its decimal page ids into numbers,
// refusing what does not fit. An empty text succeeds even with a null pointer, because its length
// is tested first.
bool ReadHostRecordText(const tagAnnoText& text, const char* what, std::string* out) {
  if (text.length == 0) {
    out->clear();
    return true;
  }
  if (text.bytes == nullptr || text.length > kMaxHostRecordTextLength) {
    ANNO_LOG_WARNING("[ReadHostRecordText] refused a %s that claims %" PRIu64 " bytes%s", what,
                     text.length, text.bytes == nullptr ? " without data" : "");
    return false;
  }
  out->assign(text.bytes, static_cast<size_t>(text.length));
  return true;
}

bool ParseHostPageId(std::string_view text, uint64_t* page_id) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  if (text.empty()) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as unsigned arithmetic would wrap silently. After
    // 1844674407370955161 a digit 5 still passes and gives the maximum, refused below; a 6 stops
    // here.
    if (value > (kMax - digit) / 10) return false;  // would not fit in 64 bits
    value = value * 10 + digit;
  }
  if (value == kMax) return false;
  *page_id = value;
  return true;
}
