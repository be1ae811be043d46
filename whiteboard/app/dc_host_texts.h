// Texts and page ids in the host's whiteboard records: read only as far as they really go.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "anno/anno_engine.h"

// The longest text a host record of the bridge operations may carry (ids and file paths).
inline constexpr uint64_t kMaxHostRecordTextLength = 64 * 1024;

// The record's text into `out`; false (logged, naming `what`) when it claims bytes it does not
// point at or is longer than kMaxHostRecordTextLength.
bool ReadHostRecordText(const tagAnnoText& text, const char* what, std::string* out);

// A page id as the host writes it: unsigned decimal digits only, within 64 bits, and not all ones
// (which stands for no page). False for anything else, leaving `page_id` as it was.
bool ParseHostPageId(std::string_view text, uint64_t* page_id);
