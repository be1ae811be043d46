// The process-wide system facts behind port/sys/platform_facts.h, guarded by one mutex so that a
// test may set them while other threads read.
#include "port/sys/platform_facts.h"

#include <mutex>

#include "port/tkb/logger.h"

namespace port::sys {
namespace {

constexpr char kLoggerName[] = "PORT";

// The initial values are the same defaults that reset_platform_facts restores, so a process that
// sets nothing reads the same facts as one that has just reset them.
struct PlatformFacts {
  std::mutex mutex;
  OperatingSystemVersion version = kDefaultOperatingSystemVersion;
  int metal_devices = kDefaultMetalDeviceCount;
};

// Leaked on purpose: readers may run during the process's exit handlers.
PlatformFacts& facts() {
  static auto* made = new PlatformFacts;
  return *made;
}

// Only negative parts are refused; 0.0.0 is accepted.
bool is_valid_version(const OperatingSystemVersion& version) {
  return version.major_version >= 0 && version.minor_version >= 0 && version.patch_version >= 0;
}

}  // namespace

OperatingSystemVersion operating_system_version() {
  PlatformFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.version;
}

bool is_operating_system_at_least_version(OperatingSystemVersion version) {
  // Compares a copy after the getter has released the mutex. Calling this with the mutex held
  // would lock it twice on one thread, which std::mutex does not allow.
  return operating_system_version() >= version;
}

int metal_device_count() {
  PlatformFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.metal_devices;
}

bool set_operating_system_version(OperatingSystemVersion version) {
  // Checked before the lock is taken, so a refused version leaves the previous one in force and
  // logging happens without the mutex held.
  if (!is_valid_version(version)) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[PlatformFacts::set_operating_system_version] refused version %d.%d.%d",
              version.major_version, version.minor_version, version.patch_version);
    return false;
  }
  PlatformFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.version = version;
  return true;
}

bool set_metal_device_count(int count) {
  // 0 is a valid count, which lets a test present a system with no Metal device.
  if (count < 0) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[PlatformFacts::set_metal_device_count] refused count %d", count);
    return false;
  }
  PlatformFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.metal_devices = count;
  return true;
}

// Both facts change under one lock, but each getter locks separately: a reader that asks for the
// version and then the device count may get one from before the reset and one from after.
void reset_platform_facts() {
  PlatformFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.version = kDefaultOperatingSystemVersion;
  state.metal_devices = kDefaultMetalDeviceCount;
}

}  // namespace port::sys
