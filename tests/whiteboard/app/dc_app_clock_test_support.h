// What the clock's tests share: a journal that the fake application and the scripted transactions
// write in the order things happen, the fake application itself, and a fixture with manual time
// and a fresh application context.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "port/test/port_test.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "whiteboard/app/dc_app_async_request_transaction.h"
#include "whiteboard/app/dc_app_clock.h"

namespace wb_clock_test {

using Journal = std::vector<std::string>;

// The application's side of a tick, journalled: an SDK client that may be absent and a queue of
// document entries, numbered in the order they were queued.
class FakeClockHost final : public CWbAppClockHost {
 public:
  explicit FakeClockHost(Journal* journal) : journal_(journal) {}

  bool HasSdkClient() override { return has_sdk_client; }
  void FlushSdkBuffers() override { journal_->push_back("flush"); }
  void ExpireIndicators() override { journal_->push_back("expire"); }
  bool ApplyNextQueuedDocEntry() override {
    if (queued_entries.empty()) return false;
    journal_->push_back("apply " + std::to_string(queued_entries.front()));
    queued_entries.pop_front();
    if (on_apply) on_apply();
    return true;
  }
  uint32_t ReportLoadingResult(uint32_t code) override {
    journal_->push_back("report " + std::to_string(code));
    return 0;
  }

  void QueueEntries(int count) {
    for (int i = 0; i < count; ++i) queued_entries.push_back(next_entry_++);
  }

  bool has_sdk_client = true;
  std::deque<int> queued_entries;
  std::function<void()> on_apply;

 private:
  Journal* journal_;  // not owned
  int next_entry_ = 0;
};

// A transaction of class Base that journals its runs and its destruction, does what the test
// scripts when it runs, and is deleted when its last count goes.
template <typename Base>
class Journalled : public Base {
 public:
  template <typename... BaseArgs>
  Journalled(Journal* journal, std::string name, BaseArgs... base_args)
      : Base(base_args...), journal_(journal), name_(std::move(name)) {}

  void Destroy() override {
    journal_->push_back(name_ + " destroyed");
    delete this;
  }
  uint32_t Execute() override {
    journal_->push_back(name_ + " runs");
    if (on_execute) on_execute();
    return 0;
  }

  std::function<void()> on_execute;

 protected:
  ~Journalled() override = default;

 private:
  Journal* journal_;  // not owned
  std::string name_;
};

// Its due answer is the test's to set.
class ScriptedTransaction final : public Journalled<CAnnoTransaction> {
 public:
  ScriptedTransaction(Journal* journal, std::string name, bool due = true)
      : Journalled(journal, std::move(name), uint32_t{0}, uint32_t{0}), due_(due) {}

  bool IsDue() override { return due_; }
  void SetDue(bool due) { due_ = due; }

 private:
  ~ScriptedTransaction() override = default;

  bool due_;
};

// An asynchronous request, due once its time-out has passed on the millisecond clock.
class ScriptedRequest final : public Journalled<CWbAsyncRequestTransaction> {
 public:
  ScriptedRequest(Journal* journal, std::string name, uint32_t timeout_ms)
      : Journalled(journal, std::move(name), timeout_ms) {}

 private:
  ~ScriptedRequest() override = default;
};

// Manual time, a fresh request-id counter and a journal for every test.
class WbClockTest : public port::test::PortTest {
 protected:
  // The journal so far, emptied.
  Journal TakeJournal() {
    Journal taken;
    taken.swap(journal_);
    return taken;
  }

  Journal journal_;
  FakeClockHost host_{&journal_};

 private:
  WbAppTestContext app_context_;
};

}  // namespace wb_clock_test
