// The utility framework's set-up calls: util_init prepares the framework's logging for a module,
// register_logger names a logger. Their numeric arguments are recorded but change nothing here;
// where lines go is chosen by the host through the log sink (port/tkb/logger.h).
#pragma once

#include <cstdint>
#include <string>

int util_init(int module_id, int flags, int reserved, const char* log_dir, int max_log_bytes,
              int max_log_files);
int register_logger(int module_id, const char* name, int level_mask, int flags, int min_level);

namespace tkb {

// What the last util_init / register_logger calls were given, and how often each was made.
struct util_calls {
  int util_init_count = 0;
  int register_logger_count = 0;
  int module_id = 0;
  std::string log_dir;
  int max_log_bytes = 0;
  int max_log_files = 0;
  std::string logger_name;
  int level_mask = 0;
  int min_level = 0;
};
util_calls last_util_calls();

}  // namespace tkb
