// A cheap pass over a received message's wire form that works out, from the schema, how much
// memory protobuf's parse of it can take, so that bytes shaped to make the parse take many times
// their size (millions of empty records, say) are refused before anything is parsed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wbsdk::sync {

// The most memory a parse may take for each byte of the message, and beside that for any
// message: a message of a few bytes takes more than 16 times its size (an empty page archive of
// two bytes is a block of 80). Packages as this system writes them take up to 6 times their size.
inline constexpr uint64_t kMaxParseBytesPerMessageByte = 16;
inline constexpr uint64_t kParseBytesAllowance = 64u << 10;

// The message the bytes are read as.
enum class WireRoot { kMessage, kDataElement };

struct WireParseEstimate {
  // False for bytes protobuf refuses anyway: a truncated or overlong field, a bad wire type or
  // tag, an unmatched end of group, nesting deeper than protobuf's recursion limit.
  bool well_formed = false;
  // An upper bound on what the parse allocates, heap chunks included, while it runs (what the
  // message holds when it is done and what it freed on the way).
  uint64_t parse_bytes = 0;
};

// Reads only within [data, data + size); recursion follows the message nesting, which is bounded.
// The scan stops as soon as the estimate passes stop_above: parse_bytes is then what it had
// reached, and well_formed says only that the bytes read so far were.
WireParseEstimate EstimateParseMemory(WireRoot root, const void* data, size_t size,
                                      uint64_t stop_above = UINT64_MAX);

// The bound a message of size bytes must stay within.
inline uint64_t ParseMemoryBound(size_t size) {
  return kMaxParseBytesPerMessageByte * size + kParseBytesAllowance;
}

// Whether the bytes, read as root, are a message whose parse stays within its bound; when not,
// logs why as "[caller] ..." (bytes that are no message are refused as a parse would refuse
// them, without parsing).
bool ParseFitsMemoryBound(WireRoot root, const void* data, size_t size, const char* caller);

}  // namespace wbsdk::sync
