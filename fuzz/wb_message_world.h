// The receiving side of the whiteboard message fuzz target and its seed writer: bytes parsed as an
// envelope, and every data element the envelope holds loaded into fresh objects on a page, then
// applied again to them as updates.
//
// Input: the first byte chooses the side, bit 0 the client (else the service side); the rest is
// the envelope's bytes. A run aborts when a sanitizer finds an error, when the pre-parse memory
// scan calls bytes malformed that protobuf parses, when an object's id is not
// the id the page holds it under, when an object reports bounds that are not finite, or when an
// object written back does not parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace anno_fuzz {

void RunWBMessageInput(const uint8_t* data, size_t size);

}  // namespace anno_fuzz
