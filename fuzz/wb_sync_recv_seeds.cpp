// Writes the seed corpus of the sync client fuzz target (see WBSyncSeeds); each seed is first run
// through the target's receiving side and must keep every invariant.
//
// Usage: wb_sync_recv_seeds <output folder>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/wb_sync_world.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int result = 0;
  for (const auto& [name, bytes] : anno_fuzz::WBSyncSeeds()) {
    const std::string failure = anno_fuzz::RunWBSyncInput(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!failure.empty()) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.c_str());
      result = 1;
    }
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  }
  return result;
}
