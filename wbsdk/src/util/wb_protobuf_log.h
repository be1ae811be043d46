// protobuf's own log lines (a string field that is not UTF-8, a message over the size limit)
// routed through the SDK logger, a few of each kind at a time: left to protobuf, hostile bytes
// write a line to standard error for every bad string they hold.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <string>

namespace wbsdk::util {

// Installs the route for the process at the first call; later calls do nothing. The first SDK
// context made calls it.
void RouteProtobufLogThroughSdk();

// The route itself: the line goes to the current context's logger as "[protobuf] file:line text"
// (level 3, or 0 for protobuf's information lines). Of the lines from one place in protobuf,
// the first kLogRepeatBurst of an interval of kLogRepeatIntervalMs (the port clock's) are
// logged; the first line after the interval logs how many were held back before it.
void LogProtobufLine(google::protobuf::LogLevel level, const char* filename, int line,
                     const std::string& message);

}  // namespace wbsdk::util
