// Gives a test of the whiteboard application process-wide values of its own: a fresh application
// context (request ids from 0) is current while the object lives. Fixtures hold one as a member.
#pragma once

#include "whiteboard/app/dc_app_request_ids.h"

class WbAppTestContext {
 public:
  WbAppTestContext() = default;
  WbAppTestContext(const WbAppTestContext&) = delete;
  WbAppTestContext& operator=(const WbAppTestContext&) = delete;

  CWbAppContext& Context() { return context_; }

 private:
  CWbAppContext context_;
  ScopedWbAppContext scope_{context_};
};
