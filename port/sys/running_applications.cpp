// The running-application facts behind port/sys/running_applications.h, under one mutex: this
// process's entry (name from /proc/self/comm unless set) and the other applications tests set.
#include "port/sys/running_applications.h"

#include <unistd.h>

#include <fstream>
#include <mutex>

#include "port/tkb/logger.h"

namespace port::sys {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr char kProcessNameFile[] = "/proc/self/comm";
constexpr char kFallbackProcessName[] = "anno";

struct ApplicationFacts {
  std::mutex mutex;
  std::string name;  // empty: the executable's name
  std::string bundle_identifier;
  bool active = true;
  std::vector<RunningApplication> others;
};

// Leaked on purpose: readers may run during the process's exit handlers.
ApplicationFacts& facts() {
  static auto* made = new ApplicationFacts;
  return *made;
}

std::string executable_name() {
  static const std::string name = [] {
    std::ifstream comm(kProcessNameFile);
    std::string line;
    if (comm && std::getline(comm, line) && !line.empty()) return line;
    return std::string(kFallbackProcessName);
  }();
  return name;
}

RunningApplication current_locked(const ApplicationFacts& state) {
  return {state.bundle_identifier, state.name.empty() ? executable_name() : state.name,
          current_process_identifier(), state.active};
}

bool is_acceptable(const RunningApplication& app) {
  return !app.localized_name.empty() && app.process_identifier > 0 &&
         app.process_identifier != current_process_identifier();
}

}  // namespace

int current_process_identifier() { return static_cast<int>(getpid()); }

std::string current_process_name() { return current_application().localized_name; }

RunningApplication current_application() {
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  return current_locked(state);
}

void set_current_application_active(bool active) {
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.active = active;
}

std::vector<RunningApplication> running_applications() {
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::vector<RunningApplication> all{current_locked(state)};
  all.insert(all.end(), state.others.begin(), state.others.end());
  return all;
}

std::vector<RunningApplication> running_applications_with_bundle_identifier(
    std::string_view bundle_identifier) {
  std::vector<RunningApplication> found;
  for (RunningApplication& app : running_applications()) {
    if (app.bundle_identifier == bundle_identifier) found.push_back(std::move(app));
  }
  return found;
}

bool set_other_running_applications(std::vector<RunningApplication> applications) {
  for (const RunningApplication& app : applications) {
    if (!is_acceptable(app)) {
      tkb::logf(kLoggerName, tkb::log_level::warning,
                "[RunningApplications::set_other_running_applications] refused entry \"%s\" "
                "with process id %d",
                app.localized_name.c_str(), app.process_identifier);
      return false;
    }
  }
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.others = std::move(applications);
  return true;
}

void deactivate_other_applications() {
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (RunningApplication& app : state.others) app.is_active = false;
}

void set_current_process_name(std::string name) {
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.name = std::move(name);
}

void set_current_bundle_identifier(std::string bundle_identifier) {
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.bundle_identifier = std::move(bundle_identifier);
}

void reset_running_applications() {
  ApplicationFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.name.clear();
  state.bundle_identifier.clear();
  state.active = true;
  state.others.clear();
}

}  // namespace port::sys
