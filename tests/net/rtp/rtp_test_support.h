// What the tests of the whiteboard's RTP link share: message bytes from a seed, and the
// application's face that keeps each message arriving, on whichever thread it arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

#include "net/rtp/anno_rtp_interfaces.h"

namespace rtp_test {

using Bytes = std::vector<uint8_t>;

// Only a failsafe: every wait ends as soon as its condition holds.
inline constexpr std::chrono::milliseconds kFailsafe{10000};

inline Bytes Pattern(uint32_t length, uint32_t seed) {
  Bytes bytes(length);
  std::mt19937 random(seed);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

class Application final : public CAnnoRtpCommunicatorObserver {
 public:
  uint32_t OnRecvFromServer(uint32_t stream_id, const uint8_t* data, uint32_t length,
                            uint32_t) override {
    {
      const std::lock_guard lock(mutex_);
      streams_.push_back(stream_id);
      messages_.emplace_back(data, data + length);
    }
    arrived_.notify_all();
    return result;
  }
  bool WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kFailsafe, [&] { return messages_.size() >= count; });
  }
  std::vector<Bytes> Messages() {
    const std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<uint32_t> Streams() {
    const std::lock_guard lock(mutex_);
    return streams_;
  }
  uint32_t result = 0;  // what each delivery answers

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Bytes> messages_;
  std::vector<uint32_t> streams_;
};

}  // namespace rtp_test
