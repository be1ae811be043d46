// The logger of the whiteboard SDK: the host (or a test) installs one in the SDK context; while
// none is installed nothing is logged.
#pragma once

#include <cstdarg>

namespace wbsdk::util {

class IWBSdkLogger {
 public:
  virtual ~IWBSdkLogger() = default;
  // level: 3 errors, 0 information; format and args as for vprintf.
  virtual void LogV(int level, const char* format, std::va_list args) = 0;
  // Whether lines of this level are kept; callers skip building costly texts for levels that are
  // not.
  virtual bool IsLevelOn(int /*level*/) const { return true; }
};

// Whether a line of this level would be logged: a logger is installed and keeps the level.
bool SdkLogOn(int level);

// Logs through the current context's logger, when it has one.
void SdkLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace wbsdk::util
