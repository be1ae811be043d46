// The engine's log lines go to the utility framework's logger registered as "ANNO", written as
// "[Class::Method] text"; values that must stay out of logs go between "{E}" and "{/E}".
#pragma once

#include "port/tkb/logger.h"

inline constexpr const char kAnnoLoggerName[] = "ANNO";

#define ANNO_LOG_ERROR(...) ::tkb::logf(kAnnoLoggerName, ::tkb::log_level::error, __VA_ARGS__)
#define ANNO_LOG_WARNING(...) ::tkb::logf(kAnnoLoggerName, ::tkb::log_level::warning, __VA_ARGS__)
#define ANNO_LOG_INFO(...) ::tkb::logf(kAnnoLoggerName, ::tkb::log_level::info, __VA_ARGS__)
