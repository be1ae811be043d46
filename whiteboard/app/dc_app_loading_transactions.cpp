// The loading steps' due test and time-out report.
#include "whiteboard/app/dc_app_loading_transactions.h"

#include "whiteboard/app/dc_app_clock.h"

// Supplies what the loading steps share: the base class's interval tests decide when a step is
// due, and a time-out goes to the owner as a result code.
CWbLoadingTransaction::CWbLoadingTransaction(uint32_t kind, CWbAppClockHost* owner,
                                             uint32_t timeout_ms)
    : CAnnoTransaction(timeout_ms), kind_(kind), owner_(owner) {}

CWbLoadingTransaction::CWbLoadingTransaction(uint32_t kind, CWbAppClockHost* owner,
                                             uint32_t timeout_ms, uint32_t start_stamp)
    : CAnnoTransaction(timeout_ms, start_stamp), kind_(kind), owner_(owner) {}

bool CWbLoadingTransaction::IsDue() { return IntervalElapsed(); }

bool CWbLoadingTransaction::IsDueAt(uint32_t now_ms) { return IntervalElapsedAt(now_ms); }

// The owner's answer is dropped, so a null owner and a failed report both give 0.
uint32_t CWbLoadingTransaction::ReportTimeout(uint32_t code) {
  if (owner_ != nullptr) owner_->ReportLoadingResult(code);
  return 0;
}
