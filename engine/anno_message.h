// The base of every message the engine posts to its worker thread. A message runs its work only
// while its owner is in the live-engine set under the generation the message was built with, so
// owners may die while their messages wait, and a new owner at a dead one's address is not taken
// for it.
#pragma once

#include <cstdint>

#include "port/tkb/thread_mgr.h"

class CAnnoMessage : public tkb::msg_it {
 public:
  // generation: what RegisterLiveEngine gave owner.
  CAnnoMessage(const void* owner, uint64_t generation);

  // Called by the worker: Execute() when the owner still lives. The live-set lock is held
  // throughout, so the owner cannot be destroyed while its work runs.
  void run() override;
  // OnRelease(), then the framework frees the message.
  void release() override;
  int reserved4() override { return 0; }
  ~CAnnoMessage() override = default;

  virtual void Execute() = 0;
  virtual void OnRelease() {}

  const void* Owner() const { return owner_; }

 private:
  uint64_t reserved_ = 0;
  const void* owner_;  // not owned
  uint64_t generation_;
};
