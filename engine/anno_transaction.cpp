// The transaction's due test and the merge that runs a requested transaction once per tick.
#include "engine/anno_transaction.h"

#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"

namespace {

constexpr uint32_t kNotPending = 0;
constexpr uint32_t kPending = 1;

}  // namespace

CAnnoTransaction::CAnnoTransaction(uint32_t interval_ms)
    : CAnnoTransaction(interval_ms, AnnoMsClockNow()) {}

bool CAnnoTransaction::IntervalElapsed() const { return IntervalElapsedAt(AnnoMsClockNow()); }

bool CAnnoTransaction::IntervalElapsedAt(uint32_t now_ms) const {
  return AnnoMsElapsedBetween(start_stamp_, now_ms) >= interval_ms_;
}

CAnnoTransactionMerge::CAnnoTransactionMerge(CAnnoTransaction* target, uint32_t period_ms)
    : target_(target), timer_(CreateAnnoTimer(period_ms)) {
  if (target_ == nullptr) {
    ANNO_LOG_WARNING("[CAnnoTransactionMerge::CAnnoTransactionMerge] no transaction; runs nothing");
  }
  timer_->SetModule(this);
}

CAnnoTransactionMerge::~CAnnoTransactionMerge() { Stop(); }

void CAnnoTransactionMerge::Stop() {
  if (!timer_) return;
  timer_->ClearModule();
  timer_.reset();
}

uint32_t CAnnoTransactionMerge::OnTimer() {
  // Cleared before the run, so that a request made while the target runs is kept for the next
  // tick rather than wiped out afterwards.
  uint32_t expected = kPending;
  if (!pending_.compare_exchange_strong(expected, kNotPending, std::memory_order_acq_rel)) return 0;
  if (target_ != nullptr) target_->Execute();
  return 0;
}

void CAnnoTransactionMerge::SetPending() {
  uint32_t expected = kNotPending;
  pending_.compare_exchange_strong(expected, kPending, std::memory_order_acq_rel);
}
