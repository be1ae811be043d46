// The SDK client's context made current while the application has the document work on the data
// model outside the client's own entry points (host answers and commands); nothing without client.
#pragma once

#include <optional>

#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/wb_sdk_client.h"

class CDCAppSdkScope {
 public:
  explicit CDCAppSdkScope(wbsdk::CWBSDKClient* client) {
    if (client != nullptr) scope_.emplace(client->Context());
  }
  CDCAppSdkScope(const CDCAppSdkScope&) = delete;
  CDCAppSdkScope& operator=(const CDCAppSdkScope&) = delete;

 private:
  std::optional<wbsdk::ScopedWBSdkContext> scope_;
};
