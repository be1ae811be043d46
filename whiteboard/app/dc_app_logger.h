// The logger the whiteboard application hands to its SDK client: it keeps nothing.
#pragma once

#include <cstdarg>

#include "wbsdk/src/util/wb_sdk_logger.h"

class CWbAppLogger final : public wbsdk::util::IWBSdkLogger {
 public:
  void LogV(int /*level*/, const char* /*format*/, std::va_list /*args*/) override {}
  // No level is kept, so callers skip building the texts of their lines.
  bool IsLevelOn(int /*level*/) const override { return false; }
};
