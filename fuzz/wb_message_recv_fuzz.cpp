// libFuzzer target: bytes from the whiteboard service parsed as an envelope, every data element
// it holds loaded into fresh objects and applied again as updates; see wb_message_world.h for the
// input and what aborts a run.
#include <cstddef>
#include <cstdint>

#include "fuzz/wb_message_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  anno_fuzz::RunWBMessageInput(data, size);
  return 0;
}
