// The utility framework's set-up calls. Nothing here changes where lines go (the host picks the
// log sink); the calls are recorded so that tests can see what the engine asked for.
#include "port/tkb/util.h"

#include <mutex>

namespace {

struct recorded_util_calls {
  std::mutex mutex;
  tkb::util_calls calls;
};

// Leaked on purpose: an engine may initialise the framework from a worker during process exit.
recorded_util_calls& recorded() {
  static auto* calls = new recorded_util_calls;
  return *calls;
}

std::string text_or_empty(const char* text) { return text != nullptr ? text : std::string(); }

}  // namespace

int util_init(int module_id, int /*flags*/, int /*reserved*/, const char* log_dir,
              int max_log_bytes, int max_log_files) {
  auto& state = recorded();
  std::lock_guard lock(state.mutex);
  ++state.calls.util_init_count;
  state.calls.module_id = module_id;
  state.calls.log_dir = text_or_empty(log_dir);
  state.calls.max_log_bytes = max_log_bytes;
  state.calls.max_log_files = max_log_files;
  return 0;
}

int register_logger(int module_id, const char* name, int level_mask, int /*flags*/,
                    int min_level) {
  auto& state = recorded();
  std::lock_guard lock(state.mutex);
  ++state.calls.register_logger_count;
  state.calls.module_id = module_id;
  state.calls.logger_name = text_or_empty(name);
  state.calls.level_mask = level_mask;
  state.calls.min_level = min_level;
  return 0;
}

namespace tkb {

util_calls last_util_calls() {
  auto& state = recorded();
  std::lock_guard lock(state.mutex);
  return state.calls;
}

}  // namespace tkb
