// libFuzzer target: packets from the host's whiteboard channel reach the RTP receive channel's
// acceptance, with a pass (reassembly, deciphering through the test cipher, delivery) every few
// packets; see rtp_recv_world.h for the input and what aborts a run.
#include <cstddef>
#include <cstdint>

#include "fuzz/rtp_recv_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  anno_fuzz::RunRtpRecvInput(data, size);
  return 0;
}
