// The application clock's tick and its request table. Transactions may call back into the
// application while they run (and so into this clock), so the tick never keeps an iterator or a
// bare pointer across an Execute.
#include "whiteboard/app/dc_app_clock.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/anno_ms_clock.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/app/dc_app_async_request_transaction.h"

namespace {

// Marks the clock as ticking for the length of one OnTimer.
class TickScope {
 public:
  explicit TickScope(bool& in_tick) : in_tick_(in_tick) { in_tick_ = true; }
  ~TickScope() { in_tick_ = false; }
  TickScope(const TickScope&) = delete;
  TickScope& operator=(const TickScope&) = delete;

 private:
  bool& in_tick_;
};

}  // namespace

CWbAppClock::CWbAppClock(CWbAppClockHost* host, std::unique_ptr<CAnnoTimer> timer)
    : host_(host), timer_(std::move(timer)) {
  if (timer_) timer_->SetModule(this);
}

CWbAppClock::~CWbAppClock() { Stop(); }

uint32_t CWbAppClock::OnTimer() {
  WB_ASSERT_WHITEBOARD_THREAD();
  // A tick never nests (nothing here pumps the main queue), and a stopped clock runs nothing.
  if (in_tick_ || stopped_) return 0;
  {
    TickScope scope(in_tick_);
    RunHostStep();
    if (!stopped_) RunDueRequests();
    if (!stopped_) RunCurrentWhenDue();
  }
  // Let go only now, once no step can mistake another transaction at its address for it.
  std::vector<CAnnoRefPtr<CAnnoTransaction>> ran = std::move(ran_this_tick_);
  ran_this_tick_.clear();
  return 0;
}

void CWbAppClock::RunHostStep() {
  if (host_ == nullptr || !host_->HasSdkClient()) return;
  host_->FlushSdkBuffers();
  host_->ExpireIndicators();
  for (int applied = 0; applied < kDocEntriesPerTick && !stopped_; ++applied) {
    if (!host_->ApplyNextQueuedDocEntry()) break;
  }
}

// Walks the table in ascending id order with one iterator and one reading of the millisecond
// clock, so that a table of waiting requests costs a step and a comparison per entry. Anything
// that may change the table (an Execute, or any table operation meanwhile, as the change count
// shows) sends the walk back to "the next id above the last one looked at": an Execute may add,
// remove or clear entries, and new requests get higher ids and are met in this walk. The clock is
// read again after an Execute, which may have stamped new transactions after the first reading.
void CWbAppClock::RunDueRequests() {
  tick_now_ = AnnoMsClockNow();
  auto next = requests_.begin();
  uint64_t changes_seen = table_changes_;
  std::optional<uint32_t> last_id;
  while (!stopped_) {
    if (table_changes_ != changes_seen) {
      next = last_id ? requests_.upper_bound(*last_id) : requests_.begin();
      changes_seen = table_changes_;
    }
    if (next == requests_.end()) return;
    const uint32_t id = next->first;
    last_id = id;
    if (!next->second) {
      next = requests_.erase(next);
      continue;
    }
    if (!next->second->IsDueAt(tick_now_)) {
      ++next;
      continue;
    }
    RunRequest(id, next->second);
    tick_now_ = AnnoMsClockNow();
    next = requests_.upper_bound(id);
    changes_seen = table_changes_;
  }
}

void CWbAppClock::RunRequest(uint32_t id, CAnnoRefPtr<CAnnoTransaction> running) {
  // running's count keeps the transaction alive while it runs, whatever its Execute does to the
  // table.
  running->Execute();
  // The entry went away if the Execute removed it (or cleared the table); only the one that ran
  // is erased.
  const auto entry = requests_.find(id);
  if (entry != requests_.end() && entry->second == running) {
    CAnnoRefPtr<CAnnoTransaction> dropped = std::move(entry->second);
    requests_.erase(entry);
  }
  // Held on for the rest of the tick only while something else holds it too (it may be the
  // current one); otherwise this was its last count and it goes now.
  if (running->RefCount() > 1) ran_this_tick_.push_back(std::move(running));
}

// A current transaction that was also in the table and ran there this tick does not run again; it
// leaves the slot all the same, as a timed-out current does. The slot is cleared only while it
// still holds the one that ran: an Execute that installs a new current keeps it.
void CWbAppClock::RunCurrentWhenDue() {
  if (!current_ || !current_->IsDueAt(tick_now_)) return;
  CAnnoRefPtr<CAnnoTransaction> running = current_;
  if (!RanThisTick(running.Get())) running->Execute();
  if (current_ == running) current_.Reset();
}

bool CWbAppClock::RanThisTick(const CAnnoTransaction* transaction) const {
  return std::any_of(ran_this_tick_.begin(), ran_this_tick_.end(),
                     [transaction](const auto& ran) { return ran.Get() == transaction; });
}

void CWbAppClock::SetCurrent(CAnnoTransaction* transaction) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The new count is taken before the old one is dropped, so setting the current one again
  // cannot destroy it on the way.
  CAnnoRefPtr<CAnnoTransaction> previous =
      std::exchange(current_, CAnnoRefPtr<CAnnoTransaction>::AddRef(transaction));
}

CAnnoTransaction* CWbAppClock::Current() const { return current_.Get(); }

void CWbAppClock::ClearRequests() {
  WB_ASSERT_WHITEBOARD_THREAD();
  // Emptied before any count is dropped: a transaction destroyed here finds the table empty.
  std::map<uint32_t, CAnnoRefPtr<CAnnoTransaction>> dropped;
  dropped.swap(requests_);
  ++table_changes_;
  for (auto& entry : dropped) entry.second.Reset();  // in ascending id order
}

void CWbAppClock::Stop() {
  WB_ASSERT_WHITEBOARD_THREAD();
  stopped_ = true;
  if (timer_) {
    timer_->ClearModule();
    timer_.reset();
  }
  SetCurrent(nullptr);
  ClearRequests();
}

bool CWbAppClock::InTick() const { return in_tick_; }

size_t CWbAppClock::RequestCount() const { return requests_.size(); }

CWbAppClockHost* CWbAppClock::Host() const { return host_; }

uint32_t CWbAppClock::AddRequest(uint32_t id, CAnnoTransaction* transaction) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (transaction == nullptr) return 1;
  // Checked before any count is taken: a count taken and given back would destroy a new
  // transaction (count 0) that the caller still means to use.
  if (requests_.contains(id)) return 0;
  requests_.emplace(id, CAnnoRefPtr<CAnnoTransaction>::AddRef(transaction));
  ++table_changes_;
  return 0;
}

CAnnoTransaction* CWbAppClock::FindRequest(uint32_t id) const {
  const auto entry = requests_.find(id);
  return entry != requests_.end() ? entry->second.Get() : nullptr;
}

void CWbAppClock::RemoveRequest(uint32_t id) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const auto entry = requests_.find(id);
  if (entry == requests_.end()) return;
  // Erased before the count is dropped, for the same reason as in ClearRequests.
  CAnnoRefPtr<CAnnoTransaction> dropped = std::move(entry->second);
  requests_.erase(entry);
  ++table_changes_;
}

uint32_t AddPendingRequest(CWbAppClock* clock, uint32_t id, CAnnoTransaction* transaction) {
  if (clock == nullptr) return 1;
  return clock->AddRequest(id, transaction);
}

CWbAsyncRequestTransaction* FindPendingRequest(CWbAppClock* clock, uint32_t id) {
  if (clock == nullptr) return nullptr;
  return dynamic_cast<CWbAsyncRequestTransaction*>(clock->FindRequest(id));
}

void RemovePendingRequest(CWbAppClock* clock, uint32_t id) {
  if (clock != nullptr) clock->RemoveRequest(id);
}
