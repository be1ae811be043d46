// The route of protobuf's log lines into the SDK logger and the limit on their repeats.
#include "wbsdk/src/util/wb_protobuf_log.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "port/rt/clock.h"
#include "port/tkb/logger.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::util {
namespace {

constexpr int kLogError = 3;
constexpr int kLogInfo = 0;
// Places in protobuf that log are few; past this many, lines of new places are not limited.
constexpr size_t kMaxPlaces = 64;

// One place's interval: when it began, the lines logged in it and those held back.
struct Interval {
  int64_t start = 0;
  int shown = 0;
  uint64_t held = 0;
};

class RepeatLimit {
 public:
  // Whether the line is logged; *held_before is the count of the place's interval that ended
  // with this line (0 when none did).
  bool Admit(const char* filename, int line, int64_t now, uint64_t* held_before) {
    const std::lock_guard<std::mutex> lock(mutex_);
    *held_before = 0;
    auto place = intervals_.find({filename, line});
    if (place == intervals_.end()) {
      if (intervals_.size() >= kMaxPlaces) return true;
      place = intervals_.emplace(std::pair{filename, line}, Interval{now, 0, 0}).first;
    }
    Interval& interval = place->second;
    // A clock set back (a test's) ends the interval too.
    if (now < interval.start || now - interval.start >= tkb::kLogRepeatIntervalMs) {
      *held_before = interval.held;
      interval = Interval{now, 0, 0};
    }
    if (interval.shown < tkb::kLogRepeatBurst) {
      ++interval.shown;
      return true;
    }
    ++interval.held;
    return false;
  }

 private:
  std::mutex mutex_;  // protobuf may log on any thread
  std::map<std::pair<const char*, int>, Interval> intervals_;
};

RepeatLimit& Limit() {
  static auto* limit = new RepeatLimit;  // left for lines logged while the process exits
  return *limit;
}

}  // namespace

void LogProtobufLine(google::protobuf::LogLevel level, const char* filename, int line,
                     const std::string& message) {
  const int sdk_level = level == google::protobuf::LOGLEVEL_INFO ? kLogInfo : kLogError;
  uint64_t held_before = 0;
  const bool shown = Limit().Admit(filename, line, port::rt::clock().now_ms(), &held_before);
  if (held_before > 0) {
    SdkLog(sdk_level, "[protobuf] %s:%d: %llu more lines held back", filename, line,
           static_cast<unsigned long long>(held_before));
  }
  if (shown) SdkLog(sdk_level, "[protobuf] %s:%d: %s", filename, line, message.c_str());
}

void RouteProtobufLogThroughSdk() {
  static const bool installed = [] {
    google::protobuf::SetLogHandler(&LogProtobufLine);
    return true;
  }();
  (void)installed;
}

}  // namespace wbsdk::util
