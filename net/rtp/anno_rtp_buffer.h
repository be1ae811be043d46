// The message buffers of the whiteboard's RTP channel: a serialisation stream of a given length
// for the host's cipher to fill (enciphered messages on the way out, deciphered ones on the way
// in), and the cap on the sizes the host's cipher may ask for.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/anno_buf.h"
#include "net/rtp/rtp_framing.h"

// Room kept beyond the asked size (and the least block a buffer has).
inline constexpr uint64_t kRtpBufferSlack = 128;
// No enciphered or deciphered message larger than a message may be: the host's cipher names the
// size of the block the engine allocates, and a wrong answer must not make it allocate gigabytes.
inline constexpr uint32_t kRtpMaxCipherOutputSize = kRtpMaxMessageSize;

// A stream of length size (zeroed), position 0, with a block of at least size + 128 bytes; null
// when the block cannot be had.
std::unique_ptr<CAnnoBuf> CreateRtpBuffer(uint32_t size);

// Whether the host's cipher may have a block of size bytes. The first refusal for which *logged
// is still false is logged (as "[where] ... the <who> asked for N bytes"), and sets it.
bool RtpCipherSizeAllowed(uint32_t size, const char* where, const char* who, bool* logged);
