// The loading steps the application watches with its clock's current transaction: each gives up
// after 30,000 ms and reports its failure code to the application.
#pragma once

#include <cstdint>

#include "engine/anno_transaction.h"

class CWbAppClockHost;

// One loading step of a kind, owned by the clock's counts; Destroy deletes it.
class CWbLoadingTransaction : public CAnnoTransaction {
 public:
  static constexpr uint32_t kTimeoutMs = 30000;

  uint32_t Kind() const { return kind_; }
  CWbAppClockHost* Owner() const { return owner_; }

  // Due once the time-out has passed since the start stamp, across the clock's wrap.
  bool IsDue() override;
  bool IsDueAt(uint32_t now_ms) override;
  void Destroy() override { delete this; }

 protected:
  // owner not owned, outlives the transaction. Stamped now on the millisecond clock.
  CWbLoadingTransaction(uint32_t kind, CWbAppClockHost* owner, uint32_t timeout_ms);
  CWbLoadingTransaction(uint32_t kind, CWbAppClockHost* owner, uint32_t timeout_ms,
                        uint32_t start_stamp);
  ~CWbLoadingTransaction() override = default;

  // Reports code to the owner; 0 (the step's time-out is not a failure of the transaction).
  uint32_t ReportTimeout(uint32_t code);

 private:
  uint32_t kind_;
  CWbAppClockHost* owner_;  // not owned
};

// A loading step whose time-out reports code: its kind and code as template arguments.
template <uint32_t kStepKind, uint32_t kStepTimeoutCode>
class CWbTimeoutReportingTransaction : public CWbLoadingTransaction {
 public:
  static constexpr uint32_t kKind = kStepKind;
  static constexpr uint32_t kTimeoutCode = kStepTimeoutCode;

  // owner not owned, outlives the transaction. Stamped now, or at start_stamp.
  explicit CWbTimeoutReportingTransaction(CWbAppClockHost* owner)
      : CWbLoadingTransaction(kKind, owner, kTimeoutMs) {}
  CWbTimeoutReportingTransaction(CWbAppClockHost* owner, uint32_t start_stamp)
      : CWbLoadingTransaction(kKind, owner, kTimeoutMs, start_stamp) {}

  uint32_t Execute() override { return ReportTimeout(kTimeoutCode); }
};

// The document's content did not arrive in time.
class CWbDocLoadingTransaction final : public CWbTimeoutReportingTransaction<1, 124001> {
 public:
  using CWbTimeoutReportingTransaction::CWbTimeoutReportingTransaction;
};

// Joining the document did not finish in time.
class CWbDocJoiningTransaction final : public CWbTimeoutReportingTransaction<2, 124002> {
 public:
  using CWbTimeoutReportingTransaction::CWbTimeoutReportingTransaction;
};
