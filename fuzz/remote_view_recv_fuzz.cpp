// libFuzzer target: bytes from another participant reach the remote view of a presenter or an
// attendee, whole and cut into several PDUs; a receiver tick applies them to the documents, which
// are then drawn as the local view would draw them.
//
// Input: one flag byte (see remote_view_world.h: the role and annoMode), then the payload. The
// payload goes to OnRecvData once as it is, then again as frames of u16 little-endian length and
// that many bytes (the last frame takes what is left), so that several PDUs wait in the queue.
#include <cstddef>
#include <cstdint>

#include "fuzz/remote_view_world.h"

namespace {

// More frames than this are not queued: a receiver tick applies up to 500, and a longer queue
// only repeats what the fuzzer already reaches with fewer.
constexpr size_t kMaxFrames = 64;
constexpr size_t kFrameLengthSize = 2;

void FeedFrames(CAnnoRemoteViewImpl& view, const uint8_t* bytes, size_t size) {
  size_t frames = 0;
  while (size >= kFrameLengthSize && frames < kMaxFrames) {
    const size_t declared = static_cast<size_t>(bytes[0]) | (static_cast<size_t>(bytes[1]) << 8);
    bytes += kFrameLengthSize;
    size -= kFrameLengthSize;
    const size_t length = declared < size ? declared : size;
    view.OnRecvData(bytes, static_cast<uint32_t>(length));
    bytes += length;
    size -= length;
    ++frames;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  anno_fuzz::CReceiverProcess::Instance();
  const uint8_t flags = data[0];
  const uint8_t* payload = data + 1;
  const size_t payload_size = size - 1;
  // OnRecvData takes a u32 length; libFuzzer's inputs are far shorter than that.
  if (payload_size > UINT32_MAX) return 0;

  // A fresh participant per input: nothing one input leaves behind changes how the next is read,
  // and a crash reproduces from its input alone.
  {
    anno_fuzz::CReceiverWorld world(anno_fuzz::RoleOfFlags(flags));
    CAnnoRemoteViewImpl& view = world.View();
    view.OnRecvData(payload_size > 0 ? payload : nullptr, static_cast<uint32_t>(payload_size));
    FeedFrames(view, payload, payload_size);
    world.RunTicks();
    world.CheckSettled();
    world.DrawDocuments();
  }
  anno_fuzz::CReceiverProcess::Instance().CheckNothingLeft();
  return 0;
}
