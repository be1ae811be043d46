// The whiteboard application's clock: one 200 ms tick that flushes the SDK, expires indicators,
// applies queued document entries and runs the request and loading transactions that are due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/anno_ref_ptr.h"
#include "engine/anno_timer.h"
#include "engine/anno_transaction.h"

class CWbAsyncRequestTransaction;

// What a tick needs of the application; CDCApp implements it.
class CWbAppClockHost {
 public:
  virtual ~CWbAppClockHost() = default;
  virtual bool HasSdkClient() = 0;     // step 1 runs only when true
  virtual void FlushSdkBuffers() = 0;  // CWBSDKClient::FlushBuffers
  virtual void ExpireIndicators() = 0;  // view's indicator manager, when both exist
  // Applies the oldest entry of the document's pending queue as document event 17; false when
  // there is no document or the queue is empty.
  virtual bool ApplyNextQueuedDocEntry() = 0;
  virtual uint32_t ReportLoadingResult(uint32_t code) = 0;
};

// Holds one count of the current loading transaction and one of every request transaction in its
// table. Everything runs on the main thread (checked in debug builds); nothing locks.
class CWbAppClock final : public CAnnoTimerModule {
 public:
  static constexpr uint32_t kTickMs = 200;
  // At most this many queued document entries are applied per tick, so a large backlog cannot
  // stall the main thread.
  static constexpr int kDocEntriesPerTick = 4;

  // Attaches itself to timer (owned). host not owned, outlives the clock.
  CWbAppClock(CWbAppClockHost* host, std::unique_ptr<CAnnoTimer> timer);
  // Stops the clock (see Stop) when the owner has not, so that no count it holds is lost. Never
  // from inside its own tick (InTick): the owner stops it there and destroys it afterwards.
  ~CWbAppClock() override;

  CWbAppClock(const CWbAppClock&) = delete;
  CWbAppClock& operator=(const CWbAppClock&) = delete;

  // One tick, 0: the host's step (flush, indicators, up to four document entries) when it has an
  // SDK client, then the due requests in ascending id order (also those added meanwhile under
  // higher ids), then the current transaction when due. A transaction held by both runs once.
  uint32_t OnTimer() override;

  // Holds transaction (one count) in place of the present one, whose count is dropped; null only
  // clears.
  void SetCurrent(CAnnoTransaction* transaction);
  CAnnoTransaction* Current() const;

  // Drops the count of every request transaction and empties the table.
  void ClearRequests();
  // Teardown in the order the application needs: timer detached and destroyed, current dropped,
  // requests cleared. Safe to call from inside a tick (an Execute may stop the application); the
  // rest of that tick then does nothing.
  void Stop();
  bool InTick() const;  // true while OnTimer runs (the app defers its teardown)
  size_t RequestCount() const;
  CWbAppClockHost* Host() const;

  // The table itself (AddPendingRequest and its siblings below are the application's face on it).
  // 1 for a null transaction; 0 otherwise, also when the id is taken already (nothing stored,
  // no count taken).
  uint32_t AddRequest(uint32_t id, CAnnoTransaction* transaction);
  // The transaction stored under id; null when there is none.
  CAnnoTransaction* FindRequest(uint32_t id) const;
  // Drops the table's count of the transaction under id and erases the entry; nothing when absent.
  void RemoveRequest(uint32_t id);

 private:
  void RunHostStep();
  void RunDueRequests();
  // Runs the request stored under id (running holds a count of it) and erases its entry.
  void RunRequest(uint32_t id, CAnnoRefPtr<CAnnoTransaction> running);
  void RunCurrentWhenDue();
  bool RanThisTick(const CAnnoTransaction* transaction) const;

  CWbAppClockHost* host_;  // not owned
  std::unique_ptr<CAnnoTimer> timer_;
  CAnnoRefPtr<CAnnoTransaction> current_;
  std::map<uint32_t, CAnnoRefPtr<CAnnoTransaction>> requests_;
  // The requests run in the tick under way that something besides the table held, each held until
  // the tick ends: a transaction both current and in the table runs once, and no address is
  // reused within the tick.
  std::vector<CAnnoRefPtr<CAnnoTransaction>> ran_this_tick_;
  // Every change of the table counts here, so that a walk knows when its iterator may be stale.
  uint64_t table_changes_ = 0;
  // The millisecond clock as the tick read it: once for the walk, again after each run.
  uint32_t tick_now_ = 0;
  bool in_tick_ = false;
  bool stopped_ = false;
};

// The application's face on the request table. Each answers as the table's operation above; a
// null clock gives 1, null and nothing.
uint32_t AddPendingRequest(CWbAppClock* clock, uint32_t id, CAnnoTransaction* transaction);
// Null also when the entry is null or of another class than an asynchronous request.
CWbAsyncRequestTransaction* FindPendingRequest(CWbAppClock* clock, uint32_t id);
void RemovePendingRequest(CWbAppClock* clock, uint32_t id);
