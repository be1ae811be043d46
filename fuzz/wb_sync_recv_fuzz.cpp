// libFuzzer target: whiteboard messages received by an SDK client with one joined document, after
// local changes the input chooses; see wb_sync_world.h for the input and what aborts a run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/wb_sync_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = anno_fuzz::RunWBSyncInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "wb_sync_recv: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
