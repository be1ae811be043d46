// The one copy routine for caller-sized data: it refuses, copying nothing, whenever the sizes or
// the pointers could make a plain memcpy write out of bounds or read its own output.
#pragma once

#include <cstdint>

// The largest block any copy (and therefore any stream block) may have.
inline constexpr uint64_t kMaxBoundedCopy = 1048576000;

inline constexpr uint32_t kBoundedCopyDone = 0;
inline constexpr uint32_t kBoundedCopyRefused = 1;

// Copies count bytes from src to dest and returns kBoundedCopyDone. Returns kBoundedCopyRefused
// and copies nothing when a pointer is null, when dest_size or count lies outside 1 to
// kMaxBoundedCopy, when count exceeds dest_size, or when the two count-byte ranges overlap (the
// same address included).
uint32_t CopyBounded(void* dest, uint64_t dest_size, const void* src, uint64_t count);
