// Facts about the system the engine runs on, in the platform's terms: the operating-system
// version and the number of Metal devices. Fixed defaults on Linux; hosts and tests may set them.
#pragma once

#include <compare>

namespace port::sys {

// An operating-system version in the platform's numbering, compared part by part.
struct OperatingSystemVersion {
  int major_version = 0;
  int minor_version = 0;
  int patch_version = 0;

  friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// The version this port reports unless set otherwise: a current system (15.0.0), so that the
// engine takes the paths of current systems.
inline constexpr OperatingSystemVersion kDefaultOperatingSystemVersion{15, 0, 0};
// The port offers one Metal device, its software device.
inline constexpr int kDefaultMetalDeviceCount = 1;

OperatingSystemVersion operating_system_version();
// True when the running version is the given one or later.
bool is_operating_system_at_least_version(OperatingSystemVersion version);
// How many Metal devices the system has now (never negative).
int metal_device_count();

// ---- Configuration (hosts and tests) --------------------------------------------------------
// A version with a negative part, or a negative device count, is refused: logged, nothing changed.
bool set_operating_system_version(OperatingSystemVersion version);
bool set_metal_device_count(int count);
// Back to the defaults above.
void reset_platform_facts();

}  // namespace port::sys
