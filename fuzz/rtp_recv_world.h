// The receiving side the RTP fuzz target and its seed writer share: a receive channel that is
// not started (the input places its passes), the fake host sink's test cipher as decryptor, and
// a stand-in engine worker that runs the posted messages after each pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace anno_fuzz {

// Input: one flag byte, then packets as frames of a u16 little-endian length and that many
// bytes (the last frame takes what is left). Flag bits 0 to 2: a pass after every (n + 1)
// frames, and one after the last; bit 3: after each pass, the stream of the frame before is
// removed.
inline constexpr uint8_t kPassEveryMask = 0x07;
inline constexpr uint8_t kRemoveAtPassFlag = 0x08;

struct RtpRecvOutcome {
  size_t accepted = 0;   // packets
  size_t delivered = 0;  // messages that reached the observer
  size_t held_at_stop = 0;  // messages of the last pass, waiting for the worker at the stop
};

// Feeds one input to a fresh channel and stops it. Aborts when a stream keeps more messages
// pending after a pass than its reorder window allows, when buffers are still out after the
// stop, or when a message reaches the observer after it (the last pass's messages are run only
// then).
RtpRecvOutcome RunRtpRecvInput(const uint8_t* data, size_t size);

}  // namespace anno_fuzz
