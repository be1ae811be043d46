// A gate that holds the engine worker, so that tests can queue messages behind it and decide when
// they run.
#pragma once

#include <future>

#include "engine/worker_thread.h"

namespace anno_test {

// Holds the engine worker until Open() (or the gate's end), so that messages pile up behind it.
class WorkerGate {
 public:
  WorkerGate() { EngineWorker()->post_msg(new Blocker(open_.get_future().share()), nullptr); }
  ~WorkerGate() { Open(); }
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

  void Open() {
    if (!opened_) open_.set_value();
    opened_ = true;
  }

 private:
  class Blocker final : public tkb::msg_it {
   public:
    explicit Blocker(std::shared_future<void> opened)
        : tkb::msg_it(0, 1, 0xFFFFFFFF, false), opened_(opened) {}
    void run() override { opened_.wait(); }

   private:
    std::shared_future<void> opened_;
  };

  std::promise<void> open_;
  bool opened_ = false;
};

}  // namespace anno_test
