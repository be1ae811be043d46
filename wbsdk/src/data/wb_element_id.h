// Element ids and the local user index. An id carries the low 16 bits of the local user index
// in bits 48 to 63, the low 32 bits of the id counter in bits 16 to 47 and zeros below, so
// that ids made by different participants never meet.
#pragma once

#include <cstdint>

namespace wbsdk::data {

uint64_t GenerateElementID();
void SetMyUserIndex(uint32_t index);
uint32_t GetMyUserIndex();

}  // namespace wbsdk::data
