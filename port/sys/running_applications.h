// The running applications as the system lists them: this process (name, process id, bundle
// identifier, whether it is active) and the other applications, which tests and hosts set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace port::sys {

struct RunningApplication {
  std::string bundle_identifier;
  std::string localized_name;
  int process_identifier = 0;
  bool is_active = false;

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// This process: its name (the executable's file name unless set), its process id and the bundle
// identifier set for it (empty unless set). Thread-safe, like everything in this file.
RunningApplication current_application();
int current_process_identifier();
std::string current_process_name();
// The activity of this process's entry; port::ui::Application is the place that changes it and
// posts the notifications.
void set_current_application_active(bool active);

// Every running application: this process first, then the others in the order they were set.
std::vector<RunningApplication> running_applications();
// Those with this bundle identifier, in the same order.
std::vector<RunningApplication> running_applications_with_bundle_identifier(
    std::string_view bundle_identifier);

// ---- Configuration (hosts and tests) --------------------------------------------------------
// The other applications. Entries with an empty localized name, a process id not above 0 or the
// process id of this process are refused (logged): false and nothing changed.
bool set_other_running_applications(std::vector<RunningApplication> applications);
// Makes every other application inactive (this process becoming active does so).
void deactivate_other_applications();
// An empty name means the executable's file name again.
void set_current_process_name(std::string name);
void set_current_bundle_identifier(std::string bundle_identifier);
// No other applications, this process active, its name and bundle identifier back to defaults.
void reset_running_applications();

}  // namespace port::sys
