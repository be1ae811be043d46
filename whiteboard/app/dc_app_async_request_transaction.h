// The base of the application's asynchronous host requests: a transaction that waits for the
// host's answer and runs its time-out delivery when none comes in time.
#pragma once

#include <cstdint>

#include "engine/anno_transaction.h"

class CWbAsyncRequestTransaction : public CAnnoTransaction {
 public:
  // How long a request waits for the host's answer.
  static constexpr uint32_t kTimeoutMs = 30000;

  // 0 while unset.
  uint32_t RequestKind() const { return request_kind_; }

  // Due once the time-out has passed since the start stamp, across the clock's wrap.
  bool IsDue() override { return IntervalElapsed(); }
  void Destroy() override { delete this; }

 protected:
  // Stamped now on the millisecond clock.
  explicit CWbAsyncRequestTransaction(uint32_t timeout_ms = kTimeoutMs)
      : CAnnoTransaction(timeout_ms) {}
  CWbAsyncRequestTransaction(uint32_t timeout_ms, uint32_t start_stamp)
      : CAnnoTransaction(timeout_ms, start_stamp) {}
  ~CWbAsyncRequestTransaction() override = default;

  void SetRequestKind(uint32_t kind) { request_kind_ = kind; }

 private:
  uint32_t request_kind_ = 0;
};
